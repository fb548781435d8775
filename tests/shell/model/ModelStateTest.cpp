// The model's settings at creation, selection, overview dials, finish, appearance and focus shortcuts.
#include "tests/shell/model/ModelFixture.h"

#include "app/desk/DeskSessions.h"
#include "app/focus/FocusCycleController.h"
#include "app/panel/PanelServices.h"

#include <QSignalSpy>

using namespace vesk;
using vesk::test::ModelFixture;

namespace {

std::vector<Module> dials(const VeskModel& model)
{
    return model.overviewLayout().modules();
}

// The default dials in their default order. The order matters, because missing places are filled
// from the front of this list.
const std::vector<Module> instruments{Module::audio, Module::power, Module::network, Module::storage};

} // namespace

using ModelState = ModelFixture;

// Each case writes its settings before a new model is made and then compares what the model took
// from them.
TEST_F(ModelState, StoredSettingsAreReadAtCreationWithTheirDefaults)
{
    // An absent optional means the key is not stored at all, which is a different case from a
    // stored empty list or an unknown text.
    struct Case {
        const char* what;
        std::optional<QStringList> dials;
        std::optional<QString> finish;
        std::optional<QString> appearance;
        std::vector<Module> expectedDials;
        VeskFinish expectedFinish;
        VeskAppearance expectedAppearance;
    };
    // In the last case storage keeps its first place and radio is dropped. The defaults not yet
    // present then fill up in order: storage, audio, power, network.
    const std::vector<Case> cases{
        {"nothing stored", std::nullopt, std::nullopt, std::nullopt, instruments, VeskFinish::graphite,
            VeskAppearance::system},
        {"empty list and unknown raw values", QStringList{}, QStringLiteral("chrome"), QStringLiteral("dusk"),
            instruments, VeskFinish::graphite, VeskAppearance::system},
        {"storage and a text that names no module", QStringList{QStringLiteral("storage"), QStringLiteral("radio")},
            QStringLiteral("monochrome"), QStringLiteral("dark"),
            {Module::storage, Module::audio, Module::power, Module::network}, VeskFinish::monochrome,
            VeskAppearance::dark},
    };
    for (const Case& c : cases) {
        // The cases share one settings store, so values left by the case before have to go first.
        defaults->remove(VeskModel::overviewDialsKey);
        defaults->remove(VeskModel::finishKey);
        defaults->remove(VeskModel::appearanceKey);
        if (c.dials)
            defaults->setTextList(VeskModel::overviewDialsKey, *c.dials);
        if (c.finish)
            defaults->setText(VeskModel::finishKey, *c.finish);
        if (c.appearance)
            defaults->setText(VeskModel::appearanceKey, *c.appearance);
        const VeskModel& model = make();
        EXPECT_EQ(dials(model), c.expectedDials) << c.what;
        EXPECT_EQ(model.finish(), c.expectedFinish) << c.what;
        EXPECT_EQ(model.appearance(), c.expectedAppearance) << c.what;
        // Module, desk page and sheet start the same in each case, whatever the stored settings
        // are.
        EXPECT_EQ(model.module(), Module::overview);
        EXPECT_EQ(model.deskPage(), DeskPage::desk);
        EXPECT_EQ(model.dashboardSheet(), std::nullopt);
    }
}

// Leaving a state in which network is shown clears the traffic history, and the spy counts those
// clearings. A selection that keeps network in view, as module or in the panel, must not clear it.
TEST_F(ModelState, SelectingAModuleSetsTheDeskPageAndClearsTrafficUnlessNetworkIsShown)
{
    VeskModel& model = make();
    QSignalSpy traffic(&model, &VeskModel::trafficChanged);

    model.select(Module::audio);
    EXPECT_EQ(model.deskPage(), DeskPage::library);
    EXPECT_EQ(traffic.count(), 1) << "clearing announces even an empty history";

    // Network is now the shown module, so the count stays at 1; going back to overview below
    // clears again.
    model.select(Module::network);
    EXPECT_EQ(traffic.count(), 1);

    model.select(Module::overview);
    EXPECT_EQ(model.deskPage(), DeskPage::desk);
    EXPECT_EQ(traffic.count(), 2);

    model.setQuickPanelVisible(true, {Module::network, Module::audio});
    // Resets the spy, so a signal sent while the panel opened cannot be mistaken for one from the
    // selection.
    traffic.clear();
    model.select(Module::audio);
    EXPECT_EQ(traffic.count(), 0) << "the open notch panel shows the network";
}

// Follows the layout through a refused change, a swap, a partial list and the defaults, checking
// the stored setting along the way.
TEST_F(ModelState, OverviewDialsSwapAndAreWrittenOnlyWhenTheyChange)
{
    VeskModel& model = make();
    QSignalSpy changed(&model, &VeskModel::overviewLayoutChanged);

    // The four dials have places 0 to 3. A request for place 4 changes nothing, writes nothing and
    // sends no signal.
    model.selectOverviewDial(Module::music, 4);
    EXPECT_FALSE(defaults->contains(VeskModel::overviewDialsKey));
    EXPECT_EQ(changed.count(), 0);

    // Storage moves from place 3 to place 0 and audio, which was there, takes place 3. Swapping
    // keeps a module from appearing twice.
    model.selectOverviewDial(Module::storage, 0);
    const std::vector<Module> swapped{Module::storage, Module::power, Module::network, Module::audio};
    EXPECT_EQ(dials(model), swapped);
    EXPECT_EQ(defaults->textList(VeskModel::overviewDialsKey),
        QStringList(
            {QStringLiteral("storage"), QStringLiteral("power"), QStringLiteral("network"), QStringLiteral("audio")}));

    // Two modules are too few, so the first defaults not yet in the list follow: cpu, gpu, audio,
    // power.
    model.restoreDeskDials({Module::cpu, Module::gpu});
    EXPECT_EQ(dials(model), std::vector<Module>({Module::cpu, Module::gpu, Module::audio, Module::power}));
    model.restoreOverviewDials();
    EXPECT_EQ(dials(model), instruments);
    // One signal each for the swap, the desk's dials and the return to the defaults.
    EXPECT_EQ(changed.count(), 3);

    // The key is removed without the model's knowledge, so any write by the next call would make
    // it reappear.
    defaults->remove(VeskModel::overviewDialsKey);
    model.restoreOverviewDials();
    EXPECT_FALSE(defaults->contains(VeskModel::overviewDialsKey)) << "an equal layout writes nothing";
}

// Follows a change of finish to the setting, the shared store, the widgets and the stored
// snapshot. Appearance differs in that the model leaves its setting alone.
TEST_F(ModelState, FinishAndAppearanceGoToTheirSettingTheStoreAndTheWidgets)
{
    VeskModel& model = make();
    // Leaves a snapshot on disk, whose finish is checked after the change. The requests made by
    // this refresh are cleared so that they don't count below.
    model.refresh();
    settle();
    widgets.clear();
    QSignalSpy finish(&model, &VeskModel::finishChanged);

    // Graphite is already the finish, as nothing was stored, so neither a write nor a request may
    // follow.
    model.setFinish(VeskFinish::graphite);
    EXPECT_EQ(finish.count(), 0);
    EXPECT_FALSE(defaults->contains(VeskModel::finishKey));
    EXPECT_EQ(store.read<VeskFinish>(DesktopMusicStore::Key::finish), std::nullopt);
    EXPECT_TRUE(widgets.requests().isEmpty());

    model.setFinish(VeskFinish::monochrome);
    EXPECT_EQ(finish.count(), 1);
    EXPECT_EQ(defaults->text(VeskModel::finishKey), QStringLiteral("monochrome"));
    EXPECT_EQ(store.read<VeskFinish>(DesktopMusicStore::Key::finish), VeskFinish::monochrome);
    EXPECT_EQ(widgets.requests(), QStringList{Widgets::all});
    EXPECT_EQ(VeskSnapshot::read()->finish, VeskFinish::monochrome);

    widgets.clear();
    model.setAppearance(VeskAppearance::light);
    EXPECT_EQ(store.read<VeskAppearance>(DesktopMusicStore::Key::appearance), VeskAppearance::light);
    EXPECT_FALSE(defaults->contains(VeskModel::appearanceKey)) << "its callers write the setting";
    EXPECT_EQ(widgets.requests(), QStringList{Widgets::all});
}

// Runs two sessions, one ended by hand and one by its deadline, with refused starts around them.
TEST_F(ModelState, FocusShortcutsStartOnlyAllowedLengthsAndReachDeskSessionsAndTheNotch)
{
    VeskModel& model = make();
    // Records each announced session; an empty entry stands for an end.
    std::vector<std::optional<FocusSession>> reported;
    QObject::connect(&model, &VeskModel::sessionChanged,
        [&](const std::optional<FocusSession>& session) { reported.push_back(session); });
    const InstrumentReading idle{QStringLiteral("—"), QStringLiteral("Ready"), std::nullopt, {}};
    EXPECT_EQ(model.reading(Module::timer), idle);

    model.startFocus(20);
    EXPECT_EQ(model.focusSession(), std::nullopt);
    // 25 minutes are 1500 seconds, which fixes both the end time and the 25:00 shown at the start.
    model.startFocus(25);
    ASSERT_TRUE(model.focusSession());
    EXPECT_EQ(model.focusSession()->end, clock.now().adding(1500));
    EXPECT_EQ(model.reading(Module::timer).value, QStringLiteral("25:00"));
    EXPECT_FALSE(model.startDeskFocus(QStringLiteral("Studio"), {90, false, true})) << "a timer already runs";
    model.endFocus();
    EXPECT_EQ(model.focusSession(), std::nullopt);

    // Only the length differs from the accepted call below, so the refusal is due to the 45
    // minutes.
    EXPECT_FALSE(model.startDeskFocus(QStringLiteral("Studio"), {45, false, true}));
    EXPECT_TRUE(model.startDeskFocus(QStringLiteral("Studio"), {90, false, true}));
    EXPECT_EQ(model.focusSession()->deskName, QStringLiteral("Studio"));
    EXPECT_TRUE(model.deskSessions().assertion());
    EXPECT_EQ(assertions.held().size(), 1u);

    // 90 minutes are 5400 seconds, so the clock lands exactly on the deadline. The end must also
    // release the assertion and bring back the idle reading.
    advance(5400);
    EXPECT_EQ(model.focusSession(), std::nullopt) << "a single focus timer ends at its deadline";
    EXPECT_EQ(model.deskSessions().assertion(), std::nullopt);
    EXPECT_TRUE(assertions.held().empty());
    EXPECT_EQ(model.reading(Module::timer), idle);
    // Start and end of the 25-minute timer, then start and end of the 90-minute one. The three
    // refused starts must not be reported.
    ASSERT_EQ(reported.size(), 4u);
    EXPECT_TRUE(reported[0] && reported[2]);
    EXPECT_FALSE(reported[1] || reported[3]);
}

// Sends the same signal through a helper model and a main model; only the main one may turn it
// into widget requests.
TEST_F(ModelState, TheHelperConnectsNoWidgetCallbackAndPublishesNothing)
{
    VeskModel& helper = make(true);
    emit helper.services().widgetsStale();
    helper.refresh();
    // Waits out the publish delay, so the missing file shows that nothing was scheduled and not
    // just that it was too early.
    advance(VeskModel::servicesPublishDelay);
    EXPECT_FALSE(QFile::exists(*VeskSnapshot::file()));
    EXPECT_TRUE(widgets.requests().isEmpty());

    VeskModel& main = make(false);
    // The main model's own first publishing has to be finished and cleared away, so that a request
    // seen at the end can only follow from the signal.
    main.refresh();
    settle();
    advance(VeskModel::soundPublishDelay);
    widgets.clear();
    emit main.services().widgetsStale();
    advance(VeskModel::servicesPublishDelay);
    EXPECT_FALSE(widgets.requests().isEmpty()) << "the main program's services reach the publisher";
}
