/*
 * Checks how the panel's layouts are loaded, changed, stored and switched automatically, working
 * on the controller without the editor. Each test prepares the stored defaults, makes a panel that
 * reads them, changes it through layouts(), and compares what it holds with what was stored.
 * Signals show which further steps a change caused, and a second makePanel stands for a restart.
 * The defaults outlive the panels, so the order matters: values to be loaded go in before the
 * panel is made, and loops clear or overwrite what an earlier case left.
 */
#include "app/desk/DeskSessions.h"
#include "app/desk/SmartLayoutSettings.h"
#include "app/settings/DeskShortcuts.h"

#include "tests/notch/LayoutsFixture.h"

#include <QSignalSpy>

#include <functional>
#include <utility>

namespace vesk::test {
namespace {

using Layouts = LayoutsFixture;

// A vector copy, so that it compares directly with a manual layout. These are the modules a panel
// starts with when nothing is stored.
const std::vector<Module> instruments{modules::instruments.begin(), modules::instruments.end()};

// A change has three separate effects: storing the presets, switching the desk, and laying the
// modules out again. Each case names those it needs, and the checks also demand that the others do
// not happen.
TEST_F(Layouts, UpdatePathRunsOnlyTheStepsAChangeNeeds)
{
    struct Case {
        const char* name;
        std::function<void(QuickPanelController&)> change;
        bool stores;
        bool switchesScene;
        bool laysOut;
    };
    // The start is the manual layout in use, with the same modules as C1. Selecting C1 therefore
    // stores and switches but lays nothing out, and so does saving a new name, which selects a
    // copy of the current modules. Updating C1 to the modules it has still stores, because it
    // selects C1. Moving or toggling keeps the manual layout in use, so no desk switches. Refused
    // changes, such as a taken name or an unknown id, do nothing at all.
    const std::vector<Case> cases{
        {"select a layout with other modules", [](auto& p) { p.layouts().selectPreset(QStringLiteral("work")); }, true,
            true, true},
        {"select a layout with the same modules", [](auto& p) { p.layouts().selectPreset(QStringLiteral("C1")); }, true,
            true, false},
        {"select the manual layout again", [](auto& p) { p.layouts().selectPreset(std::nullopt); }, false, false,
            false},
        {"select an unknown id", [](auto& p) { p.layouts().selectPreset(QStringLiteral("gone")); }, false, false,
            false},
        {"save under a new name", [](auto& p) { p.layouts().savePreset(QStringLiteral("  Evening   Desk ")); }, true,
            true, false},
        {"save under a taken name", [](auto& p) { p.layouts().savePreset(QStringLiteral("déep work")); }, false, false,
            false},
        {"rename a custom layout",
            [](auto& p) { p.layouts().renamePreset(QStringLiteral("C1"), QStringLiteral("Studio")); }, true, false,
            false},
        {"rename to a built-in name",
            [](auto& p) { p.layouts().renamePreset(QStringLiteral("C1"), QStringLiteral("LAPTOP")); }, false, false,
            false},
        {"rename a built-in layout",
            [](auto& p) { p.layouts().renamePreset(QStringLiteral("work"), QStringLiteral("Focus")); }, false, false,
            false},
        {"toggle a module", [](auto& p) { p.layouts().toggleModule(Module::music); }, true, false, true},
        {"toggle a module no panel holds", [](auto& p) { p.layouts().toggleModule(Module::overview); }, false, false,
            false},
        {"move the first module later", [](auto& p) { p.layouts().moveModule(Module::audio, 1); }, true, false, true},
        {"move the first module earlier", [](auto& p) { p.layouts().moveModule(Module::audio, -1); }, false, false,
            false},
        {"update a built-in layout", [](auto& p) { p.layouts().updatePreset(QStringLiteral("work")); }, false, false,
            false},
        {"update a layout to the modules it has", [](auto& p) { p.layouts().updatePreset(QStringLiteral("C1")); }, true,
            true, false},
        {"desk modules",
            [](auto& p) {
                // Music is listed twice; the whole replacement must still come to one store and
                // one new layout.
                p.layouts().replaceDeskModules({Module::music, Module::audio, Module::music});
            },
            true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Stored anew and read by a new panel for each case, so no case sees the changes of the
        // one before.
        storePresets(withDeepWork());
        auto& panel = makePanel();
        // A copy, so it keeps the state from before the change.
        const auto before = panel.layouts().presets();
        // With desks remembered, every switch to another layout stores the memory once.
        QSignalSpy switched(&rememberDesks(panel), &DeskSceneLibrary::memoryChanged);
        // The spies are attached after the panel is made, so what loading does is not counted.
        // Exact counts catch a step that runs twice as well as one left out.
        QSignalSpy laidOut(&panel.layouts(), &NotchLayouts::layoutChanged);
        QSignalSpy changed(&panel.layouts(), &NotchLayouts::presetsChanged);

        c.change(panel);

        EXPECT_EQ(changed.count(), c.stores ? 1 : 0);
        // Storage must follow memory after a change and stay as it was after a refusal.
        EXPECT_EQ(storedPresets(), c.stores ? panel.layouts().presets() : before);
        EXPECT_EQ(panel.layouts().presets() != before, c.stores);
        EXPECT_EQ(switched.count(), c.switchesScene ? 1 : 0);
        EXPECT_EQ(laidOut.count(), c.laysOut ? 1 : 0);
        EXPECT_EQ(panel.layouts().layout() != before.layout(), c.laysOut);
    }
}

// Editing never alters the selected layout itself. The edited modules become the manual layout and
// the selection is cleared; only updatePreset writes them back, and only into a custom layout.
TEST_F(Layouts, EditingASelectedLayoutKeepsItAndOnlyACustomOneIsWrittenBack)
{
    storePresets(withDeepWork());
    auto& panel = makePanel();
    panel.layouts().selectPreset(QStringLiteral("work"));
    const auto work = panel.layouts().presets().selected()->modules;

    panel.layouts().toggleModule(Module::gpu);
    // toggleModule appends a module that the layout lacks, so the expected list is Work's own with
    // gpu at the end.
    auto edited = work;
    edited.push_back(Module::gpu);
    EXPECT_EQ(panel.layouts().presets().selectedID, std::nullopt);
    EXPECT_EQ(panel.layouts().presets().manual, edited);
    // Work stands at index 1 of all() and must still have its original modules.
    EXPECT_EQ(panel.layouts().presets().all()[1].modules, work);

    // Refused for a built-in layout, so the selection stays empty. The same call on C1 stores the
    // edited modules and selects it.
    panel.layouts().updatePreset(QStringLiteral("work"));
    EXPECT_EQ(panel.layouts().presets().selectedID, std::nullopt);
    panel.layouts().updatePreset(QStringLiteral("C1"));
    EXPECT_EQ(panel.layouts().presets().selectedID, QStringLiteral("C1"));
    EXPECT_EQ(panel.layouts().presets().custom.front().modules, edited);

    EXPECT_EQ(panel.layouts().layout().modules(), edited);
    // A restart reads what the changes stored.
    EXPECT_EQ(makePanel().layouts().presets().custom.front().modules, edited);
}

// Stored presets are tried first, then the older list, then the instruments. Presets that cannot
// be decoded count as absent.
TEST_F(Layouts, LoadingFallsBackToTheOlderModuleListAndLeavesIt)
{
    struct Case {
        const char* name;
        std::optional<QByteArray> presets;
        std::optional<QStringList> older;
        std::vector<Module> manual;
    };
    // Of these five names only audio and the first music survive loading: radio, the second music
    // and overview are dropped.
    const QStringList older{QStringLiteral("audio"), QStringLiteral("music"), QStringLiteral("radio"),
        QStringLiteral("music"), QStringLiteral("overview")};
    // An empty older list differs from a missing one: it gives an empty layout, while a missing
    // one gives the instruments. In the undecodable case the JSON itself is valid, but manual is a
    // string where a list of modules belongs.
    const std::vector<Case> cases{
        {"nothing stored", std::nullopt, std::nullopt, instruments},
        {"only the older list", std::nullopt, older, {Module::audio, Module::music}},
        {"undecodable presets", QByteArray(R"({"custom":[],"manual":"audio"})"), older, {Module::audio, Module::music}},
        {"presets that are not JSON", QByteArray("{"), std::nullopt, instruments},
        {"an empty older list", std::nullopt, QStringList{}, {}},
        {"stored presets win", encode(NotchPresets(PanelLayout({Module::gpu}))), older, {Module::gpu}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both keys go first, since a value left by the previous case would decide what this one
        // loads.
        defaults->remove(NotchLayouts::presetsKey);
        defaults->remove(NotchLayouts::olderModulesKey);
        if (c.presets)
            defaults->setData(NotchLayouts::presetsKey, *c.presets);
        if (c.older)
            defaults->setTextList(NotchLayouts::olderModulesKey, *c.older);

        auto& panel = makePanel();
        EXPECT_EQ(panel.layouts().presets().manual, c.manual);
        EXPECT_TRUE(panel.layouts().presets().custom.empty());
        EXPECT_EQ(panel.layouts().presets().selectedID, std::nullopt);
        // Loading writes nothing back, even when the stored bytes could not be decoded.
        EXPECT_EQ(defaults->data(NotchLayouts::presetsKey), c.presets);

        // The first real change stores the presets, and the older list still stays as it was.
        panel.layouts().selectPreset(QStringLiteral("laptop"));
        EXPECT_EQ(storedPresets(), panel.layouts().presets());
        EXPECT_EQ(defaults->textList(NotchLayouts::olderModulesKey), c.older);
    }
}

// Shortcuts, automatic rules, the focus session and output choices are all kept by layout id.
// Removing a custom layout must clear each of them for that id alone, while a built-in or unknown
// id must leave everything as it was.
TEST_F(Layouts, RemovalForgetsWhatIsKeptOnlyForARemovedCustomLayout)
{
    struct Case {
        const char* id;
        bool removed;
    };
    for (const auto& c : {Case{"C1", true}, Case{"work", false}, Case{"gone", false}}) {
        SCOPED_TRACE(c.id);
        const QString id = QString::fromLatin1(c.id);
        // The outputs assigned in the previous round would otherwise be loaded into this one.
        defaults->remove(NotchLayouts::outputLayoutsKey);
        storePresets(withDeepWork());
        // The entry for music is the control: it must survive whichever id is removed.
        const std::map<QString, std::vector<AppShortcut>> shortcuts{
            {id, {{QStringLiteral("org.gnome.Evolution.desktop"), QStringLiteral("Mail")}}},
            {QStringLiteral("music"), {{QStringLiteral("mpv.desktop"), QStringLiteral("mpv")}}}};
        defaults->setData(DeskShortcuts::key, encode(shortcuts));
        // Two rules point at the id under test and the battery rule at laptop, so a removal has to
        // clear the first two and keep the third.
        SmartLayoutPreferences rules{true, id, id, QStringLiteral("laptop")};
        defaults->setData(NotchLayouts::smartLayoutsKey, encode(rules));
        auto& panel = installPanel();
        model->deskSessions().save(DeskSessionRecipe{90, true, true}, id);
        if (c.removed)
            panel.layouts().selectPreset(id);
        // Three outputs share the id, so forgetting only the first match would show. For "gone"
        // these calls store nothing, as the layout does not exist.
        for (const char* uid : {"speakers", "headphones", "hdmi"})
            panel.layouts().setOutputLayout(id, QString::fromLatin1(uid));
        panel.layouts().setOutputLayout(QStringLiteral("music"), QStringLiteral("usb"));
        const auto outputsBefore = panel.layouts().outputLayouts();
        const auto layoutBefore = panel.layouts().layout();

        panel.layouts().removePreset(id);

        EXPECT_EQ(panel.layouts().presets().custom.empty(), c.removed);
        // C1 was selected before its removal, and its modules stay on show although the layout
        // itself is gone.
        EXPECT_EQ(panel.layouts().layout(), layoutBefore);
        EXPECT_EQ(panel.layouts().shortcuts().items(id).empty(), c.removed);
        EXPECT_EQ(panel.layouts().shortcuts().items(QStringLiteral("music")).size(), 1u);
        // A forgotten session falls back to the default of 25 minutes; a kept one still has the 90
        // saved above.
        EXPECT_EQ(model->deskSessions().recipe(id).minutes, c.removed ? 25 : 90);
        const auto kept = panel.layouts().smartLayouts().preferences();
        EXPECT_EQ(kept.focus, c.removed ? std::nullopt : std::optional(id));
        EXPECT_EQ(kept.externalDisplay, c.removed ? std::nullopt : std::optional(id));
        EXPECT_EQ(kept.battery, QStringLiteral("laptop"));
        // Only "work" still resolves here: C1 was removed, and "gone" was never assigned.
        for (const char* uid : {"speakers", "headphones", "hdmi"})
            EXPECT_EQ(panel.layouts().outputLayouts().preset(QString::fromLatin1(uid), withDeepWork()).has_value(),
                !c.removed && id != QLatin1String("gone"));
        EXPECT_EQ(
            panel.layouts().outputLayouts().preset(QStringLiteral("usb"), withDeepWork()), QStringLiteral("music"));
        if (!c.removed) {
            EXPECT_EQ(panel.layouts().outputLayouts(), outputsBefore);
        }

        // Stored as well: a restart sees the same.
        const auto outputs = panel.layouts().outputLayouts();
        auto& again = makePanel();
        EXPECT_EQ(again.layouts().outputLayouts(), outputs);
        EXPECT_EQ(again.layouts().shortcuts().items(id).empty(), c.removed);
        EXPECT_EQ(again.layouts().smartLayouts().preferences(), kept);
    }
}

// Selecting a layout announces the desk switch while the selection is still under way, and a
// listener may change the layouts again from there. That inner change must build on the new
// presets and must not be overwritten when the outer call goes on.
TEST_F(Layouts, ADeskAppliedDuringTheSwitchStartsFromTheNewPresets)
{
    storePresets(withDeepWork());
    auto& panel = makePanel();
    // A change of the notch modules made while the desk switches, as an applied desk's owner may.
    bool once = false;
    // The exchange returns the old value, so only the first signal gets through; one raised by the
    // replacement itself returns at once instead of recursing.
    QObject::connect(&rememberDesks(panel), &DeskSceneLibrary::memoryChanged, &panel, [&panel, &once] {
        if (std::exchange(once, true))
            return;
        panel.layouts().replaceDeskModules({Module::music, Module::calendar});
    });

    panel.layouts().selectPreset(QStringLiteral("C1"));

    // The inner change has the last word: its modules are the manual layout, C1 is no longer
    // selected, and the custom layouts are untouched.
    EXPECT_EQ(panel.layouts().presets().manual, (std::vector{Module::music, Module::calendar}));
    EXPECT_EQ(panel.layouts().presets().selectedID, std::nullopt);
    EXPECT_EQ(panel.layouts().presets().custom, withDeepWork().custom);
    EXPECT_EQ(storedPresets(), panel.layouts().presets());
}

// Outputs are matched by uid, and a layout assigned to the current one is selected after a delay.
// A choice made by hand then holds until the output changes.
TEST_F(Layouts, TheCurrentOutputsLayoutIsSelectedAndAHandChoiceStays)
{
    const auto speakers = addOutput(QStringLiteral("Speakers"));
    const auto headphones = addOutput(QStringLiteral("Headphones"), 0.5f, false);
    auto& panel = installPanel();
    // An automatic change needs a desk to show.
    rememberDesks(panel);
    model->startObservingAudioOutput();
    settle();
    ASSERT_TRUE(model->audio().device());
    const QString speakersUID = model->audio().device()->uid;
    // The uid is known only for the output in use, so the default moves to the headphones to read
    // theirs and then back to the speakers.
    switchDefault(headphones);
    settle();
    const QString headphonesUID = model->audio().device()->uid;
    switchDefault(speakers);
    advance(1);
    EXPECT_FALSE(panel.layouts().smartLayouts().preferences().enabled);

    // An unknown layout is not assigned, and the attempt does not turn automatic switching on.
    panel.layouts().setOutputLayout(QStringLiteral("nothing"), speakersUID);
    EXPECT_TRUE(panel.layouts().outputLayouts().isEmpty());
    EXPECT_FALSE(panel.layouts().smartLayouts().preferences().enabled);

    panel.layouts().setOutputLayout(QStringLiteral("work"), speakersUID);
    panel.layouts().setOutputLayout(QStringLiteral("music"), headphonesUID);
    // The first valid assignment turns automatic switching on. Nothing is selected yet, as the
    // choice waits for reviewDelay to pass.
    EXPECT_TRUE(panel.layouts().smartLayouts().preferences().enabled);
    EXPECT_EQ(panel.layouts().presets().selectedID, std::nullopt);
    advance(NotchSmartLayouts::reviewDelay);
    EXPECT_EQ(panel.layouts().presets().selectedID, QStringLiteral("work"));

    switchDefault(headphones);
    settle();
    advance(NotchSmartLayouts::reviewDelay);
    EXPECT_EQ(panel.layouts().presets().selectedID, QStringLiteral("music"));

    panel.layouts().selectPreset(QStringLiteral("laptop"));
    // A volume change concerns the same output, so it must not bring back music over the laptop
    // layout chosen by hand.
    model->setVolume(0.2);
    advance(1);
    EXPECT_EQ(panel.layouts().presets().selectedID, QStringLiteral("laptop"));

    // Clearing one output's layout leaves automatic switching on and the speakers' assignment in
    // place, so returning to them selects work again.
    panel.layouts().setOutputLayout(std::nullopt, headphonesUID);
    EXPECT_TRUE(panel.layouts().smartLayouts().preferences().enabled);
    switchDefault(speakers);
    settle();
    advance(NotchSmartLayouts::reviewDelay);
    EXPECT_EQ(panel.layouts().presets().selectedID, QStringLiteral("work"));
    // Copied before the new panel is made, so the comparison does not depend on the old one.
    const auto outputs = panel.layouts().outputLayouts();
    EXPECT_EQ(makePanel().layouts().outputLayouts(), outputs);
}

} // namespace
} // namespace vesk::test
