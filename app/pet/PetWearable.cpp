/*
 * Makes display titles by raising the first letter of the raw name, with none spelt out.
 */
#include "app/pet/PetWearable.h"

#include "shared/Json.h"

namespace vesk {

QString title(PetWearable wearable)
{
    if (wearable == PetWearable::none)
        return QStringLiteral("None");
    QString raw = rawText(wearable);
    raw[0] = raw[0].toUpper();
    return raw;
}

} // namespace vesk
