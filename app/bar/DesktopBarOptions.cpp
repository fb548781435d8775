#include "app/bar/DesktopBarOptions.h"

#include "shared/Json.h"

namespace vesk::desktopBar {

namespace {

// The raw value with its first letter capitalised.
template <typename E>
QString capitalised(E value)
{
    QString text = json::rawText(value);
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

} // namespace

QString title(DesktopBarMode mode)
{
    // The floating mode takes the place the taskbar holds on this desktop.
    return mode == DesktopBarMode::dock ? QStringLiteral("Taskbar") : QStringLiteral("Desktop");
}

QString title(DesktopBarOrientation orientation)
{
    return capitalised(orientation);
}

QString title(DesktopBarPlacement placement)
{
    return capitalised(placement);
}

QString title(DesktopBarDisplay display)
{
    switch (display) {
    case DesktopBarDisplay::notch:
        return QStringLiteral("Same as notch");
    case DesktopBarDisplay::builtIn:
        return QStringLiteral("Built-in display");
    case DesktopBarDisplay::primary:
        return QStringLiteral("Main system display");
    }
    return {};
}

} // namespace vesk::desktopBar
