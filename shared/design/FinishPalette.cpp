/*
 * Turns a finish, and for some colours the scheme too, into concrete colours, and an appearance
 * into its title and scheme. Graphite draws on the fixed colours, while monochrome takes greys
 * from Finish. Nothing is cached here, so a caller sees a change by asking again.
 */
#include "shared/design/FinishPalette.h"

namespace vesk {

namespace {

QColor eightBit(int red, int green, int blue)
{
    // The 255.0 keeps the division in floating point; whole-number division would turn 43 / 255
    // into 0.
    return QColor::fromRgbF(float(red / 255.0), float(green / 255.0), float(blue / 255.0), 1.0f);
}

} // namespace

QColor VeskFinishColors::gray()
{
    return eightBit(43, 45, 49);
}
QColor VeskFinishColors::silver()
{
    return eightBit(217, 218, 220);
}
QColor VeskFinishColors::yellow()
{
    return eightBit(255, 201, 60);
}

QColor chassis(VeskFinish finish)
{
    return finish == VeskFinish::graphite ? VeskFinishColors::gray() : Finish::grey(0.17);
}

QColor metal(VeskFinish finish)
{
    return finish == VeskFinish::graphite ? VeskFinishColors::silver() : Finish::grey(0.94);
}

QColor signal(VeskFinish finish)
{
    return finish == VeskFinish::graphite ? VeskFinishColors::yellow() : Finish::grey(1.0);
}

QColor accent(VeskFinish finish, ColorScheme scheme)
{
    if (finish == VeskFinish::monochrome)
        return Finish::text(scheme);
    // The fixed yellow serves only the dark scheme; light gets a darker tone of its own.
    return scheme == ColorScheme::dark ? VeskFinishColors::yellow() : QColor::fromRgbF(0.6f, 0.4f, 0.0f, 1.0f);
}

QColor activeFill(VeskFinish finish, ColorScheme scheme)
{
    return finish == VeskFinish::graphite ? VeskFinishColors::yellow() : Finish::text(scheme);
}

// Pair this with activeFill for the same finish and scheme. In dark monochrome that sets ink of
// 0.104 on a fill of 0.965.
QColor activeInk(VeskFinish finish, ColorScheme scheme)
{
    return finish == VeskFinish::graphite ? VeskFinishColors::gray() : Finish::surface(scheme);
}

QString title(VeskAppearance appearance)
{
    switch (appearance) {
    case VeskAppearance::system:
        return QStringLiteral("System");
    case VeskAppearance::light:
        return QStringLiteral("Light");
    case VeskAppearance::dark:
        return QStringLiteral("Dark");
    }
    return {};
}

std::optional<ColorScheme> scheme(VeskAppearance appearance)
{
    switch (appearance) {
    case VeskAppearance::system:
        return std::nullopt;
    case VeskAppearance::light:
        return ColorScheme::light;
    case VeskAppearance::dark:
        return ColorScheme::dark;
    }
    // A value outside the enumerators is treated like system.
    return std::nullopt;
}

} // namespace vesk
