/*
 * Maps each widget size to its dimensions and its title.
 */
#include "platform/widgets/WidgetFamily.h"

#include <QString>

namespace platform::widgets {

QSizeF familySize(WidgetFamily family)
{
    switch (family) {
    case WidgetFamily::small:
        return {170, 170};
    case WidgetFamily::medium:
        return {364, 170};
    case WidgetFamily::large:
        return {364, 382};
    }
    // Reached only by a value outside the three enumerators, which is given the small size;
    // familyTitle answers it with an empty string.
    return {170, 170};
}

QString familyTitle(WidgetFamily family)
{
    switch (family) {
    case WidgetFamily::small:
        return QStringLiteral("Small");
    case WidgetFamily::medium:
        return QStringLiteral("Medium");
    case WidgetFamily::large:
        return QStringLiteral("Large");
    }
    return {};
}

} // namespace platform::widgets
