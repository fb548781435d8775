/*
 * Holds what each starter consists of and turns one into a change of the live desk. The text and
 * module functions are plain lookups by starter; arrangement() lays them over an existing desk
 * without touching anything live. apply() ties them together: it takes a snapshot, builds the
 * target from it, then switches the notch layout and applies the target inside one history step.
 */
#include "app/dashboard/DeskStarter.h"

#include "app/desk/DeskSceneLibrary.h"
#include "app/mydesk/DeskEditHistory.h"
#include "app/notch/NotchLayouts.h"
#include "app/notch/QuickPanelController.h"
#include "platform/defaults/WriteBatch.h"
#include "shared/Json.h"

namespace vesk::deskStarters {

QString title(DeskStarter starter)
{
    switch (starter) {
    case DeskStarter::music:
        return QStringLiteral("Music");
    case DeskStarter::work:
        return QStringLiteral("Work");
    case DeskStarter::minimal:
        return QStringLiteral("Minimal");
    }
    // Reached only by a value outside the enum. The switches have no default, so a compiler can
    // warn when a new starter lacks a case.
    return {};
}

QString icon(DeskStarter starter)
{
    switch (starter) {
    case DeskStarter::music:
        return QStringLiteral("opticaldisc");
    case DeskStarter::work:
        return QStringLiteral("timer");
    case DeskStarter::minimal:
        return QStringLiteral("circle.lefthalf.filled");
    }
    return {};
}

QString subtitle(DeskStarter starter)
{
    switch (starter) {
    case DeskStarter::music:
        return QStringLiteral("A little listening room.");
    case DeskStarter::work:
        return QStringLiteral("Room for your next good idea.");
    case DeskStarter::minimal:
        return QStringLiteral("Just the essentials.");
    }
    return {};
}

QString detail(DeskStarter starter)
{
    switch (starter) {
    case DeskStarter::music:
        return QStringLiteral("Music + Sound in the notch, a compact live player and a listening bar.");
    case DeskStarter::work:
        return QStringLiteral("Calendar + Focus in the notch, with your session and clock along the desktop.");
    case DeskStarter::minimal:
        return QStringLiteral("A small clock and sound bar. The notch and live player stay hidden.");
    }
    return {};
}

// apply() passes this list on only for minimal. For music and work the preset of the same name
// decides the live notch, so a change here must be matched there.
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
    // A desk without a bar starts from a default configuration; otherwise bar settings not named
    // below carry over from `base`.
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

bool apply(DeskStarter starter, QuickPanelController& panel, DeskEditHistory& history)
{
    DeskSceneLibrary& scenes = panel.deskScenes();
    // Read before anything changes, so returning early on failure leaves no half-made desk and no
    // undo step.
    const std::optional<DeskArrangement> live = scenes.snapshot();
    if (!live)
        return false;
    // Built from the desk as it was before the layout switch, so the parts a starter does not set
    // come from the user's desk and not from one the switch loads.
    const DeskArrangement target = arrangement(starter, *live);
    // Every owner stores its part of the desk in the settings: one write for the whole change.
    const platform::defaults::WriteBatch batch;
    // The layout switch and the desk change share one step, so a single undo takes back both. The
    // lambda borrows `target` and the batch is still open around it.
    history.perform(panel, [starter, &panel, &scenes, &target] {
        NotchLayouts& layouts = panel.layouts();
        if (starter == DeskStarter::minimal) {
            // Minimal goes to the manual layout. The preset is deselected first, so that the
            // modules replaced next are those of the manual layout.
            layouts.selectPreset(std::nullopt, false);
            layouts.replaceDeskModules(modules(starter));
        } else {
            // The raw name doubles as the preset id, as in "music" or "work"; renaming one without
            // the other breaks the match.
            layouts.selectPreset(rawText(starter), false);
        }
        // After the layout switch, so the starter's desk wins over one the switch brought in.
        scenes.apply(target);
        // Comes last, so that what is remembered for the selected layout is the starter's desk and
        // not the one in place before it was applied.
        scenes.captureCurrent();
    });
    return true;
}

} // namespace vesk::deskStarters
