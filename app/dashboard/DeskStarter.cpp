#include "app/dashboard/DeskStarter.h"

namespace vesk::deskStarters {

std::vector<Module> modules(DeskStarter starter)
{
    switch (starter) {
    case DeskStarter::music:
        return {Module::music, Module::audio};
    case DeskStarter::work:
        return {Module::calendar, Module::cpu};
    case DeskStarter::minimal:
        return {Module::audio, Module::power};
    }
    return {};
}

std::vector<Module> dials(DeskStarter starter)
{
    switch (starter) {
    case DeskStarter::music:
        return {Module::audio, Module::power, Module::cpu, Module::storage};
    case DeskStarter::work:
        return {Module::cpu, Module::network, Module::power, Module::storage};
    case DeskStarter::minimal:
        return {Module::power, Module::audio, Module::storage, Module::cpu};
    }
    return {};
}

bool showsNotch(DeskStarter starter)
{
    return starter != DeskStarter::minimal;
}

std::vector<DesktopBarModule> barModules(DeskStarter starter)
{
    switch (starter) {
    case DeskStarter::music:
        return {DesktopBarModule::music, DesktopBarModule::sound, DesktopBarModule::clock};
    case DeskStarter::work:
        return {DesktopBarModule::session, DesktopBarModule::clock, DesktopBarModule::smart};
    case DeskStarter::minimal:
        return {DesktopBarModule::clock, DesktopBarModule::sound};
    }
    return {};
}

DeskArrangement arrangement(DeskStarter starter, const DeskArrangement& base)
{
    DeskArrangement desk = base;
    desk.playerEnabled = starter == DeskStarter::music;
    desk.playerLayout = DesktopMusicLayout::vertical;
    desk.playerScale = 1.0;
    desk.notchEnabled = showsNotch(starter);
    desk.dials = dials(starter);
    DesktopBarConfiguration bar = base.bar.value_or(DesktopBarConfiguration());
    bar.enabled = true;
    bar.mode = DesktopBarMode::desktop;
    bar.modules = barModules(starter);
    bar.scale = 1.0;
    bar.orientation = DesktopBarOrientation::horizontal;
    desk.bar = std::move(bar);
    desk.dashboard.reset();
    return desk;
}

} // namespace vesk::deskStarters
