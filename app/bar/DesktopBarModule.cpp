/*
 * Answers title, symbol and size queries for a module from one table-like switch, so a module's
 * four values stay together in a single place.
 */
#include "app/bar/DesktopBarModule.h"

namespace vesk::desktopBarModule {

namespace {

// The pointers refer to string literals, which live for the whole program, so a record can be
// returned by value.
struct Facts {
    const char* title;
    const char* icon;
    double width;
    double height;
};

Facts facts(DesktopBarModule module)
{
    switch (module) {
    case DesktopBarModule::apps:
        return {"Apps", "square.grid.2x2", 156, 170};
    case DesktopBarModule::clock:
        return {"Clock", "clock", 88, 76};
    case DesktopBarModule::music:
        return {"Music", "music.note", 180, 110};
    case DesktopBarModule::sound:
        return {"Sound", "speaker.wave.2", 124, 82};
    case DesktopBarModule::power:
        return {"Power", "battery.75percent", 75, 62};
    case DesktopBarModule::session:
        return {"Session", "timer", 96, 66};
    case DesktopBarModule::smart:
        return {"Smart", "sparkles", 152, 88};
    }
    // Reached just for a value outside the enumerators. Empty strings instead of null pointers let
    // the accessors convert the result as usual.
    return {"", "", 0, 0};
}

} // namespace

QString title(DesktopBarModule module)
{
    return QString::fromLatin1(facts(module).title);
}

QString icon(DesktopBarModule module)
{
    return QString::fromLatin1(facts(module).icon);
}

double preferredWidth(DesktopBarModule module)
{
    return facts(module).width;
}

double preferredHeight(DesktopBarModule module)
{
    return facts(module).height;
}

} // namespace vesk::desktopBarModule
