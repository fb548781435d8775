/*
 * Hands back the screen's own id, unchanged.
 */
#include "app/pet/CompanionID.h"

namespace vesk {

QString companionID(const platform::screens::Screen& screen)
{
    return screen.id;
}

} // namespace vesk
