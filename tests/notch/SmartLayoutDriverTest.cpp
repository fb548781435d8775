// Automatic layouts driven by the panel over the real desk scene library, the manual clock and
// simulated power, screens and sound.
#include "app/bar/DesktopBarController.h"
#include "app/desk/SmartLayoutSettings.h"
#include "app/focus/FocusCycleController.h"
#include "app/notch/NotchSmartLayouts.h"
#include "app/pet/DeskCompanion.h"
#include "platform/power/linux/LinuxPower.h"

#include "tests/desk/DeskFixture.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>

namespace vesk::test {
namespace {

using Rule = SmartLayoutSettings::Rule;
namespace key = platform::power::key;

class SmartLayouts : public DeskFixture {
protected:
    // The panel goes before power sources of the test's own.
    ~SmartLayouts() override { panel.reset(); }

    NotchSmartLayouts& smart() const { return panel->automaticLayouts(); }
    SmartLayoutSettings& rules() const { return panel->smartLayouts(); }

    // The internal battery providing power, or the adapter.
    void setBattery(bool discharging)
    {
        power.setSources(std::vector<std::optional<platform::power::Description>>{
            platform::power::Description{{key::transportType, platform::power::internalTransport},
                {key::powerSourceState, discharging ? platform::power::batteryPower : platform::power::acPower}}});
        power.fireChange();
        settle();
    }

    void setSecondDisplay(bool connected)
    {
        std::vector<platform::screens::Screen> displays{platform::screens::SimulatedScreens::builtInDisplay()};
        if (connected) {
            platform::screens::Screen external;
            external.id = QStringLiteral("HDMI-1");
            external.connector = QStringLiteral("HDMI-1");
            external.displayNumber = 2;
            external.frame = Rect::make(1512, 0, 1920, 1080);
            external.visibleFrame = external.frame;
            displays.push_back(external);
        }
        screens.setDisplays(displays);
        settle();
    }

    void startFocus() { ASSERT_TRUE(model->focusCycle().startSingle(clock.now().adding(1500))); }

    void review() { advance(NotchSmartLayouts::reviewDelay); }

    // A new panel over the same model and player, as a relaunch reads what the defaults hold.
    void reopen()
    {
        makePanel().install(*model, [](Module) {});
        panel->deskScenes().install(*panel, *model, *player);
        settle();
    }

    std::optional<QString> selected() const { return panel->layouts().presets().selectedID; }

    std::unique_ptr<platform::power::LinuxPower> laptop;
    SmartLayoutNotice notice() const { return panel->smartNotice().value_or(SmartLayoutNotice{"none", "none"}); }
};

const SmartLayoutNotice previousBack{
    "Your previous desk is back", "The automatic condition ended. Your saved layouts are unchanged."};
const SmartLayoutNotice leftoverBack{"Your previous desk is back", "The automatic condition has ended."};

TEST_F(SmartLayouts, ABurstOfTriggersGivesOneReviewAfterTheLast)
{
    installDesk();
    rules().assign(QStringLiteral("laptop"), Rule::battery);
    rules().setEnabled(true);
    review();
    QSignalSpy notices(&smart(), &NotchSmartLayouts::smartNoticeChanged);

    power.setSources(std::vector<std::optional<platform::power::Description>>{
        platform::power::Description{{key::transportType, platform::power::internalTransport},
            {key::powerSourceState, platform::power::batteryPower}}});
    for (int i = 0; i < 3; ++i) {
        power.fireChange();
        advance(0.05);
    }
    // The last trigger came 0.05 s ago: its review is due 0.13 s from now, not before.
    advance(0.12);
    EXPECT_EQ(selected(), std::nullopt);
    advance(0.02);
    EXPECT_EQ(selected(), QStringLiteral("laptop"));
    EXPECT_EQ(notices.count(), 1);
    EXPECT_EQ(notice(), (SmartLayoutNotice{"Laptop applied automatically", "Your computer is running on battery."}));
    advance(1);
    EXPECT_EQ(notices.count(), 1);
}

TEST_F(SmartLayouts, PowerChangesAreHeardOnlyWhileTheRulesAreOn)
{
    installDesk();
    review();
    EXPECT_FALSE(smart().watchesPower());
    rules().setEnabled(true);
    EXPECT_FALSE(smart().watchesPower());
    review();
    EXPECT_TRUE(smart().watchesPower());
    EXPECT_EQ(power.notificationCount(), 1u);
    rules().setEnabled(false);
    review();
    EXPECT_FALSE(smart().watchesPower());
    EXPECT_EQ(power.notificationCount(), 0u);

    // A refused registration is asked for again at the next review.
    power.setNotificationsAvailable(false);
    rules().setEnabled(true);
    review();
    EXPECT_FALSE(smart().watchesPower());
    power.setNotificationsAvailable(true);
    panel->scheduleSmartLayoutReview();
    review();
    EXPECT_TRUE(smart().watchesPower());
}

TEST_F(SmartLayouts, AnAutomaticChangeIsUndoneResumedAndEndedWithItsNotices)
{
    installDesk();
    setBattery(false);
    rules().assign(QStringLiteral("work"), Rule::battery);
    rules().setEnabled(true);
    review();
    const DeskCheckpoint before = *DeskCheckpoint::capture(*panel);

    setBattery(true);
    review();
    EXPECT_EQ(selected(), QStringLiteral("work"));
    EXPECT_EQ(notice(), (SmartLayoutNotice{"Work applied automatically", "Your computer is running on battery."}));
    EXPECT_TRUE(panel->canUndoSmartLayout());
    EXPECT_TRUE(defaults->contains(NotchSmartLayouts::checkpointKey));

    panel->undoSmartLayout();
    EXPECT_EQ(selected(), std::nullopt);
    EXPECT_EQ(notice(),
        (SmartLayoutNotice{
            "Previous desk restored", "Automatic changes wait until this condition changes, or you choose Resume."}));
    EXPECT_FALSE(panel->canUndoSmartLayout());
    EXPECT_TRUE(panel->automaticLayoutsPaused());
    EXPECT_FALSE(defaults->contains(NotchSmartLayouts::checkpointKey));
    EXPECT_EQ(live(), before.arrangement);
    panel->scheduleSmartLayoutReview();
    review();
    EXPECT_EQ(selected(), std::nullopt);

    panel->resumeSmartLayouts();
    EXPECT_FALSE(panel->automaticLayoutsPaused());
    review();
    EXPECT_EQ(selected(), QStringLiteral("work"));

    setBattery(false);
    review();
    EXPECT_EQ(selected(), std::nullopt);
    EXPECT_EQ(notice(), previousBack);
    EXPECT_EQ(library().memory(), before.memory);

    panel->dismissSmartNotice();
    EXPECT_EQ(panel->smartNotice(), std::nullopt);
}

TEST_F(SmartLayouts, AHandChangeTakesPriorityAndKeepsTheDesk)
{
    installDesk();
    rememberDesks(*panel);
    rules().assign(QStringLiteral("work"), Rule::focus);
    rules().setEnabled(true);
    review();

    // Without an automatic change a hand choice says nothing.
    panel->layouts().selectPreset(QStringLiteral("music"));
    EXPECT_EQ(panel->smartNotice(), std::nullopt);
    panel->layouts().selectPreset(std::nullopt);

    startFocus();
    review();
    ASSERT_EQ(selected(), QStringLiteral("work"));
    panel->layouts().selectPreset(QStringLiteral("laptop"));
    EXPECT_EQ(notice(),
        (SmartLayoutNotice{"Your choice takes priority",
            "Automatic changes wait until this condition changes, or you choose Resume."}));
    EXPECT_FALSE(panel->canUndoSmartLayout());
    EXPECT_TRUE(panel->automaticLayoutsPaused());
    panel->scheduleSmartLayoutReview();
    review();
    EXPECT_EQ(selected(), QStringLiteral("laptop"));

    // The hold ends with its condition, and nothing is put back.
    model->endFocus();
    review();
    EXPECT_EQ(selected(), QStringLiteral("laptop"));
    EXPECT_FALSE(panel->automaticLayoutsPaused());
    EXPECT_EQ(notice().title, QStringLiteral("Your choice takes priority"));
}

TEST_F(SmartLayouts, FocusBeatsADisplayWhoseLayoutFollowsWithoutASecondCheckpoint)
{
    installDesk();
    rules().assign(QStringLiteral("work"), Rule::focus);
    rules().assign(QStringLiteral("music"), Rule::externalDisplay);
    rules().setEnabled(true);
    review();
    const DeskCheckpoint before = *DeskCheckpoint::capture(*panel);

    startFocus();
    review();
    EXPECT_EQ(selected(), QStringLiteral("work"));
    setSecondDisplay(true);
    review();
    EXPECT_EQ(selected(), QStringLiteral("work"));
    EXPECT_EQ(notice().detail, QStringLiteral("Your focus session is active."));

    model->endFocus();
    review();
    EXPECT_EQ(selected(), QStringLiteral("music"));
    EXPECT_EQ(notice(), (SmartLayoutNotice{"Music applied automatically", "An external display is connected."}));
    ASSERT_TRUE(smart().smartCheckpoint());
    EXPECT_EQ(smart().smartCheckpoint()->presets, before.presets);

    setSecondDisplay(false);
    review();
    EXPECT_EQ(selected(), std::nullopt);
    EXPECT_EQ(notice(), previousBack);
}

TEST_F(SmartLayouts, AnotherOutputsLayoutKeepsTheFirstUndoPoint)
{
    const auto speakers = addOutput(QStringLiteral("Speakers"));
    const auto headphones = addOutput(QStringLiteral("Headphones"), 0.5f, false);
    installDesk();
    model->startObservingAudioOutput();
    settle();
    const QString speakersUID = model->audio().device()->uid;
    switchDefault(headphones);
    settle();
    const QString headphonesUID = model->audio().device()->uid;
    switchDefault(speakers);
    settle();
    const DeskCheckpoint before = *DeskCheckpoint::capture(*panel);

    panel->layouts().setOutputLayout(QStringLiteral("work"), speakersUID);
    panel->layouts().setOutputLayout(QStringLiteral("music"), headphonesUID);
    review();
    EXPECT_EQ(selected(), QStringLiteral("work"));
    EXPECT_EQ(notice().detail, QStringLiteral("Your audio output has a saved layout."));
    switchDefault(headphones);
    settle();
    review();
    EXPECT_EQ(selected(), QStringLiteral("music"));
    panel->undoSmartLayout();
    EXPECT_EQ(selected(), before.presets.selectedID);
}

TEST_F(SmartLayouts, AKeptCheckpointIsPutBackByTheFirstReviewWithoutAChoice)
{
    installDesk();
    const DeskCheckpoint before = *DeskCheckpoint::capture(*panel);
    panel->layouts().selectPreset(QStringLiteral("laptop"));
    defaults->setData(NotchSmartLayouts::checkpointKey, encode(before));

    reopen();
    EXPECT_TRUE(panel->canUndoSmartLayout());
    EXPECT_EQ(selected(), QStringLiteral("laptop"));
    review();
    EXPECT_EQ(selected(), std::nullopt);
    EXPECT_EQ(notice(), leftoverBack);
    EXPECT_FALSE(panel->canUndoSmartLayout());
    EXPECT_FALSE(defaults->contains(NotchSmartLayouts::checkpointKey));
}

TEST_F(SmartLayouts, CheckpointDataPastItsLimitIsNeitherReadNorWritten)
{
    installDesk();
    const QByteArray large(NotchSmartLayouts::checkpointLimit + 1, ' ');
    defaults->setData(NotchSmartLayouts::checkpointKey, encode(*DeskCheckpoint::capture(*panel)) + large);
    reopen();
    EXPECT_FALSE(panel->canUndoSmartLayout());

    // A desk whose checkpoint grows past the limit: a layout name of 600 KB.
    panel->layouts().saveModulesAsPreset(QString(600 * 1024, QLatin1Char('n')), {Module::cpu});
    const QString big = panel->layouts().presets().custom.front().id;
    panel->layouts().selectPreset(std::nullopt);
    setBattery(true);
    rules().assign(QStringLiteral("laptop"), Rule::battery);
    rules().setEnabled(true);
    review();
    EXPECT_EQ(selected(), QStringLiteral("laptop"));
    EXPECT_TRUE(panel->canUndoSmartLayout());
    EXPECT_FALSE(defaults->contains(NotchSmartLayouts::checkpointKey));
    panel->undoSmartLayout();
    EXPECT_EQ(selected(), std::nullopt);
    EXPECT_EQ(panel->layouts().presets().custom.front().id, big);
}

TEST_F(SmartLayouts, UnreadableCheckpointDataIsKeptAsideAndReadsAsNone)
{
    defaults->setData(NotchSmartLayouts::checkpointKey, "{\"arrangement\":1}");
    installDesk();
    EXPECT_FALSE(panel->canUndoSmartLayout());
    review();
    EXPECT_EQ(panel->smartNotice(), std::nullopt);
    setBattery(true);
    rules().assign(QStringLiteral("laptop"), Rule::battery);
    rules().setEnabled(true);
    review();
    EXPECT_EQ(defaults->data(NotchSmartLayouts::checkpointKey + QStringLiteral("-unreadable")),
        QByteArray("{\"arrangement\":1}"));
    EXPECT_TRUE(decode<DeskCheckpoint>(*defaults->data(NotchSmartLayouts::checkpointKey)));
}

TEST_F(SmartLayouts, ARememberedDeskWithAPlacementLeavesTheDashboardWhereItIs)
{
    installDesk();
    QWidget& window = openDashboard(Rect::make(100, 100, 700, 500));
    rememberDesks(*panel);
    // Work remembers a desk whose dashboard sits elsewhere.
    DeskSceneMemory memory = library().memory();
    DeskArrangement elsewhere = live();
    elsewhere.dashboard = DeskWindowPlacement{Size{900, 600}, DeskDisplayAnchor{screens.screens().front().id, 1, 1}};
    memory.arrangements.insert_or_assign(QStringLiteral("work"), elsewhere);
    library().restoreMemory(memory);
    const Rect frame = dashboardFrame();

    rules().assign(QStringLiteral("work"), Rule::focus);
    rules().setEnabled(true);
    startFocus();
    review();
    EXPECT_EQ(selected(), QStringLiteral("work"));
    EXPECT_EQ(dashboardFrame(), frame);
    panel->undoSmartLayout();
    EXPECT_EQ(dashboardFrame(), frame);
    EXPECT_EQ(library().memory(), memory);
    (void)window;
}

TEST_F(SmartLayouts, AChoiceWithoutADeskChangesNothingAndItsEndSaysNothing)
{
    // Without the library attached no layout has a desk.
    LayoutsFixture::installPanel();
    rules().assign(QStringLiteral("work"), Rule::focus);
    rules().setEnabled(true);
    startFocus();
    review();
    EXPECT_EQ(selected(), std::nullopt);
    EXPECT_EQ(smart().smartPolicy(), SmartLayoutPolicy());
    model->endFocus();
    review();
    EXPECT_EQ(panel->smartNotice(), std::nullopt);
}

TEST_F(SmartLayouts, BarAndPetEditsTakeManualControlOutsideAReview)
{
    for (const bool bar : {true, false}) {
        SCOPED_TRACE(bar ? "bar" : "pet");
        installDesk();
        const auto edit = [this, bar] {
            if (bar)
                emit panel->desktopBar().userEdited();
            else
                emit panel->pet().userEdited();
        };
        rules().assign(QStringLiteral("work"), Rule::focus);
        rules().setEnabled(true);
        startFocus();
        review();
        ASSERT_TRUE(panel->canUndoSmartLayout());

        // An edit the review's own desk change causes is not the user's.
        QObject::connect(&panel->layouts(), &NotchLayouts::presetsChanged, panel.get(), edit, Qt::SingleShotConnection);
        rules().assign(QStringLiteral("music"), Rule::focus);
        review();
        EXPECT_EQ(selected(), QStringLiteral("music"));
        EXPECT_TRUE(panel->canUndoSmartLayout());

        edit();
        EXPECT_FALSE(panel->canUndoSmartLayout());
        EXPECT_EQ(notice().title, QStringLiteral("Your choice takes priority"));
        EXPECT_EQ(selected(), QStringLiteral("music"));
        model->endFocus();
        review();
    }
}

// A laptop's power_supply tree: the adapter going offline brings the battery layout, online
// again the desk from before, heard through the backend's own poll.
TEST_F(SmartLayouts, TheAdapterOfARealPowerSupplyTreeSwitchesTheBatteryLayout)
{
    const QString machine = TestEnvironment::current().makeFolder(QStringLiteral("thinkpad"));
    ASSERT_EQ(QProcess::execute(QStringLiteral("cp"),
                  {QStringLiteral("-a"),
                      QStringLiteral(VESK_TEST_SOURCE_DIR "/platform/power/fixtures/thinkpad-battery/."), machine}),
        0);
    const QString supplies = machine + QStringLiteral("/sys/class/power_supply/");
    const auto plug = [&](bool online) {
        for (const auto& [file, from, to] :
            {std::tuple{QStringLiteral("AC/uevent"), QByteArray("ONLINE=") + (online ? "0" : "1"),
                 QByteArray("ONLINE=") + (online ? "1" : "0")},
                std::tuple{QStringLiteral("BAT0/uevent"), QByteArray(online ? "=Discharging" : "=Charging"),
                    QByteArray(online ? "=Charging" : "=Discharging")}}) {
            QFile uevent(supplies + file);
            ASSERT_TRUE(uevent.open(QIODevice::ReadOnly));
            QByteArray text = uevent.readAll();
            uevent.close();
            ASSERT_TRUE(text.contains(from)) << file.toStdString();
            text.replace(from, to);
            ASSERT_TRUE(uevent.open(QIODevice::WriteOnly | QIODevice::Truncate));
            uevent.write(text);
        }
    };
    plug(true);
    laptop = std::make_unique<platform::power::LinuxPower>(clock, machine);
    panelPower = laptop.get();
    installDesk();
    rules().assign(QStringLiteral("laptop"), Rule::battery);
    rules().setEnabled(true);
    review();
    ASSERT_TRUE(smart().watchesPower());
    EXPECT_EQ(selected(), std::nullopt);

    plug(false);
    advance(6);
    EXPECT_EQ(selected(), QStringLiteral("laptop"));
    EXPECT_EQ(notice().detail, QStringLiteral("Your computer is running on battery."));
    plug(true);
    advance(6);
    EXPECT_EQ(selected(), std::nullopt);
    EXPECT_EQ(notice(), previousBack);
}

} // namespace
} // namespace vesk::test
