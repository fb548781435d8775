#include "app/desk/DeskSessions.h"
#include "app/desk/SmartLayoutSettings.h"
#include "app/settings/DeskShortcuts.h"

#include "tests/notch/LayoutsFixture.h"

#include <QSignalSpy>

#include <functional>

namespace vesk::test {
namespace {

using Layouts = LayoutsFixture;

const std::vector<Module> instruments{modules::instruments.begin(), modules::instruments.end()};

TEST_F(Layouts, UpdatePathRunsOnlyTheStepsAChangeNeeds)
{
    struct Case {
        const char* name;
        std::function<void(QuickPanelController&)> change;
        bool stores;
        bool switchesScene;
        bool laysOut;
    };
    const std::vector<Case> cases{
        {"select a layout with other modules", [](auto& p) { p.selectPreset(QStringLiteral("work")); }, true, true,
            true},
        {"select a layout with the same modules", [](auto& p) { p.selectPreset(QStringLiteral("C1")); }, true, true,
            false},
        {"select the manual layout again", [](auto& p) { p.selectPreset(std::nullopt); }, false, false, false},
        {"select an unknown id", [](auto& p) { p.selectPreset(QStringLiteral("gone")); }, false, false, false},
        {"save under a new name", [](auto& p) { p.savePreset(QStringLiteral("  Evening   Desk ")); }, true, true,
            false},
        {"save under a taken name", [](auto& p) { p.savePreset(QStringLiteral("déep work")); }, false, false, false},
        {"rename a custom layout", [](auto& p) { p.renamePreset(QStringLiteral("C1"), QStringLiteral("Studio")); },
            true, false, false},
        {"rename to a built-in name", [](auto& p) { p.renamePreset(QStringLiteral("C1"), QStringLiteral("LAPTOP")); },
            false, false, false},
        {"rename a built-in layout", [](auto& p) { p.renamePreset(QStringLiteral("work"), QStringLiteral("Focus")); },
            false, false, false},
        {"toggle a module", [](auto& p) { p.toggleModule(Module::music); }, true, false, true},
        {"toggle a module no panel holds", [](auto& p) { p.toggleModule(Module::overview); }, false, false, false},
        {"move the first module later", [](auto& p) { p.moveModule(Module::audio, 1); }, true, false, true},
        {"move the first module earlier", [](auto& p) { p.moveModule(Module::audio, -1); }, false, false, false},
        {"update a built-in layout", [](auto& p) { p.updatePreset(QStringLiteral("work")); }, false, false, false},
        {"update a layout to the modules it has", [](auto& p) { p.updatePreset(QStringLiteral("C1")); }, true, true,
            false},
        {"desk modules",
            [](auto& p) {
                p.replaceDeskModules({Module::music, Module::audio, Module::music});
            },
            true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        storePresets(withDeepWork());
        auto& panel = makePanel();
        const auto before = panel.presets();
        int switched = 0;
        QObject::connect(&panel.deskScenes(), &DeskSceneLibrary::switching, &panel, [&switched] { ++switched; });
        QSignalSpy laidOut(&panel, &QuickPanelController::layoutChanged);
        QSignalSpy changed(&panel, &QuickPanelController::presetsChanged);

        c.change(panel);

        EXPECT_EQ(changed.count(), c.stores ? 1 : 0);
        EXPECT_EQ(storedPresets(), c.stores ? panel.presets() : before);
        EXPECT_EQ(panel.presets() != before, c.stores);
        EXPECT_EQ(switched, c.switchesScene ? 1 : 0);
        EXPECT_EQ(laidOut.count(), c.laysOut ? 1 : 0);
        EXPECT_EQ(panel.layout() != before.layout(), c.laysOut);
    }
}

TEST_F(Layouts, EditingASelectedLayoutKeepsItAndOnlyACustomOneIsWrittenBack)
{
    storePresets(withDeepWork());
    auto& panel = makePanel();
    panel.selectPreset(QStringLiteral("work"));
    const auto work = panel.presets().selected()->modules;

    panel.toggleModule(Module::gpu);
    auto edited = work;
    edited.push_back(Module::gpu);
    EXPECT_EQ(panel.presets().selectedID, std::nullopt);
    EXPECT_EQ(panel.presets().manual, edited);
    EXPECT_EQ(panel.presets().all()[1].modules, work);

    panel.updatePreset(QStringLiteral("work"));
    EXPECT_EQ(panel.presets().selectedID, std::nullopt);
    panel.updatePreset(QStringLiteral("C1"));
    EXPECT_EQ(panel.presets().selectedID, QStringLiteral("C1"));
    EXPECT_EQ(panel.presets().custom.front().modules, edited);

    EXPECT_EQ(panel.layout().modules(), edited);
    // A restart reads what the changes stored.
    EXPECT_EQ(makePanel().presets().custom.front().modules, edited);
}

TEST_F(Layouts, LoadingFallsBackToTheOlderModuleListAndLeavesIt)
{
    struct Case {
        const char* name;
        std::optional<QByteArray> presets;
        std::optional<QStringList> older;
        std::vector<Module> manual;
    };
    const QStringList older{QStringLiteral("audio"), QStringLiteral("music"), QStringLiteral("radio"),
        QStringLiteral("music"), QStringLiteral("overview")};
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
        defaults->remove(QuickPanelController::presetsKey);
        defaults->remove(QuickPanelController::olderModulesKey);
        if (c.presets)
            defaults->setData(QuickPanelController::presetsKey, *c.presets);
        if (c.older)
            defaults->setTextList(QuickPanelController::olderModulesKey, *c.older);

        auto& panel = makePanel();
        EXPECT_EQ(panel.presets().manual, c.manual);
        EXPECT_TRUE(panel.presets().custom.empty());
        EXPECT_EQ(panel.presets().selectedID, std::nullopt);
        EXPECT_EQ(defaults->data(QuickPanelController::presetsKey), c.presets);

        panel.selectPreset(QStringLiteral("laptop"));
        EXPECT_EQ(storedPresets(), panel.presets());
        EXPECT_EQ(defaults->textList(QuickPanelController::olderModulesKey), c.older);
    }
}

TEST_F(Layouts, RemovalForgetsWhatIsKeptOnlyForARemovedCustomLayout)
{
    struct Case {
        const char* id;
        bool removed;
    };
    for (const auto& c : {Case{"C1", true}, Case{"work", false}, Case{"gone", false}}) {
        SCOPED_TRACE(c.id);
        const QString id = QString::fromLatin1(c.id);
        defaults->remove(QuickPanelController::outputLayoutsKey);
        storePresets(withDeepWork());
        const std::map<QString, std::vector<AppShortcut>> shortcuts{
            {id, {{QStringLiteral("org.gnome.Evolution.desktop"), QStringLiteral("Mail")}}},
            {QStringLiteral("music"), {{QStringLiteral("mpv.desktop"), QStringLiteral("mpv")}}}};
        defaults->setData(DeskShortcuts::key, encode(shortcuts));
        SmartLayoutPreferences rules{true, id, id, QStringLiteral("laptop")};
        defaults->setData(QuickPanelController::smartLayoutsKey, encode(rules));
        auto& panel = installPanel();
        model->deskSessions().setRecipe(id, DeskSessionRecipe{90, true, true});
        if (c.removed)
            panel.selectPreset(id);
        for (const char* uid : {"speakers", "headphones", "hdmi"})
            panel.setOutputLayout(id, QString::fromLatin1(uid));
        panel.setOutputLayout(QStringLiteral("music"), QStringLiteral("usb"));
        const auto outputsBefore = panel.outputLayouts();
        const auto layoutBefore = panel.layout();

        panel.removePreset(id);

        EXPECT_EQ(panel.presets().custom.empty(), c.removed);
        EXPECT_EQ(panel.layout(), layoutBefore);
        EXPECT_EQ(panel.shortcuts().items(id).empty(), c.removed);
        EXPECT_EQ(panel.shortcuts().items(QStringLiteral("music")).size(), 1u);
        EXPECT_EQ(model->deskSessions().recipe(id).minutes, c.removed ? 25 : 90);
        const auto kept = panel.smartLayouts().preferences();
        EXPECT_EQ(kept.focus, c.removed ? std::nullopt : std::optional(id));
        EXPECT_EQ(kept.externalDisplay, c.removed ? std::nullopt : std::optional(id));
        EXPECT_EQ(kept.battery, QStringLiteral("laptop"));
        for (const char* uid : {"speakers", "headphones", "hdmi"})
            EXPECT_EQ(panel.outputLayouts().preset(QString::fromLatin1(uid), withDeepWork()).has_value(),
                !c.removed && id != QLatin1String("gone"));
        EXPECT_EQ(panel.outputLayouts().preset(QStringLiteral("usb"), withDeepWork()), QStringLiteral("music"));
        if (!c.removed) {
            EXPECT_EQ(panel.outputLayouts(), outputsBefore);
        }

        // Stored as well: a restart sees the same.
        const auto outputs = panel.outputLayouts();
        auto& again = makePanel();
        EXPECT_EQ(again.outputLayouts(), outputs);
        EXPECT_EQ(again.shortcuts().items(id).empty(), c.removed);
        EXPECT_EQ(again.smartLayouts().preferences(), kept);
    }
}

TEST_F(Layouts, ADeskAppliedDuringTheSwitchStartsFromTheNewPresets)
{
    storePresets(withDeepWork());
    auto& panel = makePanel();
    // The desk of the new layout carries its own notch modules, as an applied desk does.
    QObject::connect(&panel.deskScenes(), &DeskSceneLibrary::switching, &panel, [&panel] {
        panel.replaceDeskModules({Module::music, Module::calendar});
    });

    panel.selectPreset(QStringLiteral("C1"));

    EXPECT_EQ(panel.presets().manual, (std::vector{Module::music, Module::calendar}));
    EXPECT_EQ(panel.presets().selectedID, std::nullopt);
    EXPECT_EQ(panel.presets().custom, withDeepWork().custom);
    EXPECT_EQ(storedPresets(), panel.presets());
}

TEST_F(Layouts, TheCurrentOutputsLayoutIsSelectedAndAHandChoiceStays)
{
    const auto speakers = addOutput(QStringLiteral("Speakers"));
    const auto headphones = addOutput(QStringLiteral("Headphones"), 0.5f, false);
    auto& panel = installPanel();
    model->startObservingAudioOutput();
    settle();
    ASSERT_TRUE(model->audio().device());
    const QString speakersUID = model->audio().device()->uid;
    switchDefault(headphones);
    settle();
    const QString headphonesUID = model->audio().device()->uid;
    switchDefault(speakers);
    advance(1);
    EXPECT_FALSE(panel.smartLayouts().preferences().enabled);

    panel.setOutputLayout(QStringLiteral("nothing"), speakersUID);
    EXPECT_TRUE(panel.outputLayouts().isEmpty());
    EXPECT_FALSE(panel.smartLayouts().preferences().enabled);

    panel.setOutputLayout(QStringLiteral("work"), speakersUID);
    panel.setOutputLayout(QStringLiteral("music"), headphonesUID);
    EXPECT_TRUE(panel.smartLayouts().preferences().enabled);
    EXPECT_EQ(panel.presets().selectedID, std::nullopt);
    advance(QuickPanelController::smartReviewDelay);
    EXPECT_EQ(panel.presets().selectedID, QStringLiteral("work"));

    switchDefault(headphones);
    settle();
    advance(QuickPanelController::smartReviewDelay);
    EXPECT_EQ(panel.presets().selectedID, QStringLiteral("music"));

    panel.selectPreset(QStringLiteral("laptop"));
    model->setVolume(0.2);
    advance(1);
    EXPECT_EQ(panel.presets().selectedID, QStringLiteral("laptop"));

    panel.setOutputLayout(std::nullopt, headphonesUID);
    EXPECT_TRUE(panel.smartLayouts().preferences().enabled);
    switchDefault(speakers);
    settle();
    advance(QuickPanelController::smartReviewDelay);
    EXPECT_EQ(panel.presets().selectedID, QStringLiteral("work"));
    const auto outputs = panel.outputLayouts();
    EXPECT_EQ(makePanel().outputLayouts(), outputs);
}

} // namespace
} // namespace vesk::test
