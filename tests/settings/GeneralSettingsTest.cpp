// The General tab over its owners on simulated backends: every control reaches the object that owns
// its setting and follows it, the login switch follows the desktop's status, and the order of
// effects the dashboard relies on.
#include "tests/settings/SettingsFixture.h"

#include "app/settings/SupportContact.h"
#include "app/shell/VeskModel.h"
#include "app/tools/clipboard/ClipboardHistory.h"
#include "app/tools/launcher/LauncherController.h"
#include "app/tools/timer/TimerAlert.h"
#include "app/tools/timer/TimerSoundSetting.h"
#include "platform/keys/MediaKeyEvents.h"
#include "platform/updates/StandardUpdaterController.h"
#include "platform/updates/Updater.h"
#include "shared/design/ControlButton.h"
#include "shared/design/SectionLabel.h"

#include <QLayout>
#include <QSignalSpy>

namespace vesk::test {
namespace {

using Status = platform::login::LoginItems::Status;

// Adds to the shared settings fixture one lookup for a label that cannot be reached by id.
class General : public SettingsFixture {
protected:
    // The failure line has no id of its own; it is found by its text.
    bool failureLineShown() const
    {
        // isVisibleTo asks whether the label would show if the window did, so the answer holds for
        // a window that is not on screen.
        for (const auto* label : settings->findChildren<QLabel*>())
            if (label->text()
                == QStringLiteral("Another app already uses Alt+Space. The Launcher still opens from the tray menu."))
                return label->isVisibleTo(settings.get());
        // A label that is not found fails the test instead of counting as hidden. Otherwise a
        // change of its wording would let each check for a hidden line pass.
        ADD_FAILURE() << "no failure line";
        return false;
    }
};

TEST_F(General, TheEightSectionsStandInTheirOrder)
{
    open();
    const auto* form = control("settings-general-form").layout();
    QStringList titles;
    // Layout items without a widget give null, which qobject_cast passes through as null. So just
    // the section labels placed directly in the form are gathered, in layout order.
    for (int i = 0; i < form->count(); ++i)
        if (auto* label = qobject_cast<SectionLabel*>(form->itemAt(i)->widget()))
            titles << label->title();
    EXPECT_EQ(titles,
        (QStringList{QStringLiteral("Launcher"), QStringLiteral("Notch"), QStringLiteral("Startup"),
            QStringLiteral("Appearance"), QStringLiteral("Taskbar"), QStringLiteral("Your desk"),
            QStringLiteral("Updates"), QStringLiteral("Support")}));
}

TEST_F(General, EachSwitchReachesItsOwnerAndKeyAndFollowsChangesMadeElsewhere)
{
    open();
    struct Case {
        const char* id;
        QString key;
        std::function<bool()> owner;
        std::function<void(bool)> elsewhere;
    };
    // Each row reads and writes the owner directly, past the tab. The last one has no owner object
    // here: the stored value itself plays that part, and a missing value counts as off.
    const std::vector<Case> cases{
        {"settings-clipboard", ClipboardHistory::key, [&] { return launcher.history().enabled(); },
            [&](bool on) { launcher.history().setEnabled(on); }},
        {"settings-notch-controls", NotchControls::wantedKey, [&] { return notchControls.wanted(); },
            [&](bool on) { notchControls.setWanted(on); }},
        {"settings-downloads", DownloadWatcher::enabledKey, [&] { return downloads.enabled(); },
            [&](bool on) { downloads.setEnabled(on); }},
        {"settings-headphones", HeadphonesWatcher::enabledKey, [&] { return headphones.enabled(); },
            [&](bool on) { headphones.setEnabled(on); }},
        {"settings-timer-sound", TimerSoundSetting::key, [&] { return model->timerAlert().playsSound(); },
            [&](bool on) { model->timerAlert().setPlaysSound(on); }},
        {"settings-keep-in-dock", VeskLifecycle::keepInDockKey,
            [&] { return defaults->boolean(VeskLifecycle::keepInDockKey).value_or(false); },
            [&](bool on) { defaults->setBoolean(VeskLifecycle::keepInDockKey, on); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        auto& box = toggle(c.id);
        EXPECT_EQ(box.isChecked(), c.owner());
        // Both values are taken before the loop body runs. An owner that starts on is therefore
        // driven to off and then back to on, which leaves it as it was found.
        for (const bool on : {!c.owner(), c.owner()}) {
            // What the user's click leaves the switch at, it passes on.
            box.setChecked(!on);
            // A click flips the box, so it has to stand at the opposite first: for on it is set to
            // off, and the click leaves it on. The owner must end at that value rather than flip
            // its own.
            box.click();
            EXPECT_EQ(c.owner(), on);
            // The stored value is optional, so a key that was not written fails here even when off
            // is expected.
            EXPECT_EQ(defaults->boolean(c.key), on);
        }
        // The owner is back at its starting value, so this call is a real change, made without
        // touching the switch.
        c.elsewhere(!c.owner());
        EXPECT_EQ(box.isChecked(), c.owner()) << "the switch follows its owner";
    }
}

// The hot-key switch from each state the program may be in when the window is made: what it shows,
// what it stores and whether Alt+Space is ours, at opening and after each of two clicks.
TEST_F(General, TheHotKeySwitchStoresAndGrabsAndShowsTheLineWhileAnotherAppHoldsAltSpace)
{
    // What one moment should look like: the switch, the failure line, and whether this program
    // holds Alt+Space.
    struct State {
        bool on;
        bool line;
        bool grabbed;
    };
    // The three steps are the opening, the first click and the second click. Held elsewhere and
    // stored on, the switch opens on with the line and no grab, goes off without the line, then
    // comes on with the line again.
    const struct {
        const char* name;
        bool stored;
        bool heldElsewhere;
        State steps[3];
    } cases[] = {
        {"on", true, false, {{true, false, true}, {false, false, false}, {true, false, true}}},
        {"off", false, false, {{false, false, false}, {true, false, true}, {false, false, false}}},
        {"on, held elsewhere", true, true, {{true, true, false}, {false, false, false}, {true, true, false}}},
        {"off, held elsewhere", false, true, {{false, false, false}, {true, true, false}, {false, false, false}}},
    };
    open();
    // Opening the window writes no preference; the switch shows on purely as the default.
    EXPECT_FALSE(defaults->contains(LauncherController::hotKeyPreference));
    EXPECT_TRUE(toggle("settings-launcher-hotkey").isChecked()) << "nothing stored opens on";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The order matters. Who holds the key must be settled before the launcher tries to take
        // it, and the window is remade last because it copies the launcher's state when it is
        // made.
        keys.setHeldElsewhere(altSpace, c.heldElsewhere);
        launcher.setHotKeyEnabled(c.stored);
        remake();
        // Looked up again in each case, since the switch of the earlier window went with it.
        auto& hotKey = toggle("settings-launcher-hotkey");
        for (int step = 0; step < 3; ++step) {
            SCOPED_TRACE(step);
            if (step > 0)
                hotKey.click();
            const State& want = c.steps[step];
            EXPECT_EQ(hotKey.isChecked(), want.on);
            EXPECT_EQ(settings->general().launcherHotKey(), want.on);
            // The stored value is the user's wish, not the result: it stays true when the grab
            // fails.
            EXPECT_EQ(defaults->boolean(LauncherController::hotKeyPreference), want.on);
            EXPECT_EQ(keys.holds(altSpace), want.grabbed);
            EXPECT_EQ(failureLineShown(), want.line);
            EXPECT_EQ(settings->general().launcherFailed(), want.line);
        }
    }
}

TEST_F(General, TheHotKeySwitchKeepsTheCopyTakenWhenTheWindowWasMade)
{
    open();
    auto& hotKey = toggle("settings-launcher-hotkey");
    ASSERT_TRUE(hotKey.isChecked());
    // Changes made past the tab reach neither the switch nor the line.
    keys.setHeldElsewhere(altSpace, true);
    // Going off and on again makes the launcher try for the key anew, and this time it fails. The
    // line stays hidden because the tab did not make the change.
    launcher.setHotKeyEnabled(false);
    launcher.setHotKeyEnabled(true);
    ASSERT_TRUE(launcher.hotKeyFailed());
    EXPECT_FALSE(failureLineShown());
    // The launcher is now off while the switch still shows on, so the two disagree until the
    // window is made again.
    launcher.setHotKeyEnabled(false);
    EXPECT_TRUE(hotKey.isChecked());
    EXPECT_TRUE(settings->general().launcherHotKey());

    remake();
    EXPECT_FALSE(toggle("settings-launcher-hotkey").isChecked()) << "a window made afresh copies again";
}

TEST_F(General, TheKeysRowShowsWhileAnotherProgramHoldsOneOfTheKeys)
{
    open();
    // The key is already held by another program, but the row stays away as long as the notch
    // controls are off. Switching them on is what makes access matter.
    keys.setHeldElsewhere(heldKey, true);
    EXPECT_FALSE(shown("settings-notch-access"));
    toggle("settings-notch-controls").click();
    ASSERT_TRUE(notchControls.needsAccess());
    EXPECT_TRUE(shown("settings-notch-access"));
    EXPECT_EQ(control("settings-notch-access").findChild<QLabel*>()->text(),
        QStringLiteral("Another program is using these keys"));
    keys.setHeldElsewhere(heldKey, false);
    // A released key is noticed by polling, so one poll interval has to pass before the owner
    // drops its need for access and the row follows.
    advance(NotchControls::accessPoll);
    EXPECT_FALSE(notchControls.needsAccess());
    EXPECT_FALSE(shown("settings-notch-access")) << "the row goes with no action of the tab";
}

TEST_F(General, TheAppearanceIsStoredBeforeTheModelHearsOfIt)
{
    open();
    auto& picker = control<QComboBox>("settings-appearance");
    ASSERT_EQ(picker.count(), 3);
    EXPECT_EQ(picker.itemText(0), QStringLiteral("System"));
    EXPECT_EQ(picker.itemText(2), QStringLiteral("Dark"));
    std::optional<QString> storedWhenTold;
    // The slot reads the stored value at the very moment of the signal. If the model signalled
    // before storing, it would catch the earlier value instead of "dark".
    QObject::connect(model.get(), &VeskModel::appearanceChanged, model.get(),
        [&] { storedWhenTold = defaults->text(VeskModel::appearanceKey); });
    choose(picker, 2);
    EXPECT_EQ(model->appearance(), VeskAppearance::dark);
    EXPECT_EQ(storedWhenTold, QStringLiteral("dark"));

    // Attached after the first change, so it counts just what the repeated choice causes.
    QSignalSpy changes(model.get(), &VeskModel::appearanceChanged);
    choose(picker, 2);
    EXPECT_EQ(changes.count(), 0) << "the value already chosen changes nothing in the model";
    model->setAppearance(VeskAppearance::light);
    EXPECT_EQ(picker.currentIndex(), 1) << "the picker follows the model";
}

TEST_F(General, AnUnknownStoredAppearanceShowsSystem)
{
    // The odd value is stored before make() and open(), so the objects and the window are built on
    // top of it.
    defaults->setText(VeskModel::appearanceKey, QStringLiteral("sepia"));
    make();
    open();
    EXPECT_EQ(control<QComboBox>("settings-appearance").currentText(), QStringLiteral("System"));
}

TEST_F(General, MonochromeIsStoredAndToldOnce)
{
    open();
    auto& picker = control<QComboBox>("settings-finish");
    EXPECT_EQ(picker.itemText(0), QStringLiteral("Graphite & Yellow"));
    QSignalSpy told(model.get(), &VeskModel::finishChanged);
    // Choosing the same entry twice gives one signal, because the second choice finds monochrome
    // already set.
    choose(picker, 1);
    choose(picker, 1);
    EXPECT_EQ(told.count(), 1);
    EXPECT_EQ(defaults->text(VeskModel::finishKey), QStringLiteral("monochrome"));
    model->setFinish(VeskFinish::graphite);
    EXPECT_EQ(picker.currentIndex(), 0);
}

TEST_F(General, TheUpdateControlsShowAndDriveTheUpdater)
{
    // The feed has to be set before the window is made; without one the switches would be disabled
    // and the clicks below would do nothing.
    defaults->setText(
        QString::fromLatin1(platform::updates::Updater::feedKey), QStringLiteral("https://127.0.0.1:9/feed"));
    open();
    EXPECT_FALSE(control<QLabel>("settings-update-no-feed").isVisibleTo(settings.get()));
    auto& daily = toggle("settings-update-daily");
    auto& install = toggle("settings-update-install");
    auto& button = control<ControlButton>("settings-update");
    EXPECT_EQ(button.text(), QStringLiteral("Check for Updates…"));
    EXPECT_EQ(control<QLabel>("settings-version").text(), QStringLiteral("Version ") + updater.version());

    // The clicks below flip the switch, so their meaning rests on daily checks being on at the
    // start.
    ASSERT_TRUE(updater.checksDaily());
    daily.click();
    EXPECT_FALSE(updater.checksDaily());
    EXPECT_FALSE(daily.isChecked());
    EXPECT_FALSE(install.isEnabled()) << "installing on quit cannot change while daily checks are off";
    daily.click();
    EXPECT_TRUE(install.isEnabled());
    // Installing on quit starts off, so one click turns it on. The switch is compared with the
    // updater first, and then the updater with the fixed value.
    install.click();
    EXPECT_EQ(install.isChecked(), updater.installsAutomatically());
    EXPECT_TRUE(updater.installsAutomatically());

    // Hands the updater a found version directly, with no check over the network. The button then
    // trades its general text for one that names 2.4.
    updater.willHandleShowingUpdate(false, platform::updates::UpdateItem{QStringLiteral("2.4"), {}, {}, {}},
        platform::updates::UpdateStage::available);
    EXPECT_EQ(button.text(), QStringLiteral("Update to 2.4…"));
}

// A build without a feed offers no switch that nothing would act on, and says why; a feed set later
// (a publisher's setting) brings them back.
TEST_F(General, WithoutAFeedTheUpdateSwitchesAreOffAndTheSectionSaysSo)
{
    ASSERT_FALSE(updater.hasFeed());
    open();
    auto& daily = toggle("settings-update-daily");
    auto& install = toggle("settings-update-install");
    auto& line = control<QLabel>("settings-update-no-feed");
    EXPECT_TRUE(line.isVisibleTo(settings.get()));
    EXPECT_EQ(line.text(), QStringLiteral("This build does not check for updates."));
    // Both switches are disabled and unchecked whatever the updater holds. The loop variable hides
    // the fixture's toggle() inside this loop.
    for (QCheckBox* toggle : {&daily, &install}) {
        EXPECT_FALSE(toggle->isEnabled()) << toggle->objectName().toStdString();
        EXPECT_FALSE(toggle->isChecked()) << toggle->objectName().toStdString();
    }
    // The updater itself still holds its defaults; only the window hides them.
    EXPECT_TRUE(updater.checksDaily());

    defaults->setText(
        QString::fromLatin1(platform::updates::Updater::feedKey), QStringLiteral("https://127.0.0.1:9/feed"));
    ASSERT_TRUE(updater.hasFeed());
    // The feed is taken into account when the window is made, so it is made again. The references
    // above belong to the old window, which is why each control is looked up afresh below.
    remake();
    EXPECT_FALSE(control<QLabel>("settings-update-no-feed").isVisibleTo(settings.get()));
    EXPECT_TRUE(toggle("settings-update-daily").isEnabled());
    EXPECT_TRUE(toggle("settings-update-daily").isChecked());
    EXPECT_TRUE(toggle("settings-update-install").isEnabled());
}

TEST_F(General, OpenMyDeskShowsTheDashboardOnTheOverviewAndTheWindowStays)
{
    open();
    // Really shown here, because the last check asks isVisible(), which is false for a window that
    // was not shown.
    settings->show();
    // Moves the model off the overview first, so that the button has to bring it back for the
    // checks to pass.
    model->select(Module::network);
    control<ControlButton>("settings-open-desk").click();
    settle();
    EXPECT_EQ(model->module(), Module::overview);
    EXPECT_EQ(model->deskPage(), DeskPage::desk);
    EXPECT_TRUE(dashboardShown());
    EXPECT_TRUE(settings->isVisible());
}

// The login switch as the desktop reports it, and its steps, on the simulated login item.
TEST_F(General, TheLoginSwitchShowsEachStatusAsTheDesktopReportsIt)
{
    // A registration waiting for approval counts as on and adds the approval row. A missing
    // program file looks like no registration: off, with no error as long as nothing was tried.
    const struct {
        Status status;
        bool on;
        bool approval;
    } rows[] = {
        {Status::notRegistered, false, false},
        {Status::enabled, true, false},
        {Status::requiresApproval, true, true},
        {Status::notFound, false, false},
    };
    open();
    for (const auto& row : rows) {
        SCOPED_TRACE(int(row.status));
        loginItems.setStatus(row.status);
        // The status is changed behind the tab's back, and this call makes the tab read it again.
        settings->general().refreshLoginStatus();
        EXPECT_EQ(toggle("settings-login").isChecked(), row.on);
        EXPECT_EQ(shown("settings-login-approval"), row.approval);
        EXPECT_FALSE(shown("settings-login-error"));
    }
}

TEST_F(General, ARegistrationHeldForApprovalIsNoFailureAndOffWithdrawsIt)
{
    // Registering now succeeds but leaves the item waiting for approval. The switch therefore goes
    // on with the approval row, and no error is set.
    loginItems.setApprovalRequired(true);
    open();
    auto& login = toggle("settings-login");
    login.click();
    EXPECT_EQ(loginItems.registerCalls(), 1);
    EXPECT_TRUE(login.isChecked());
    EXPECT_TRUE(shown("settings-login-approval"));
    EXPECT_FALSE(shown("settings-login-error"));
    EXPECT_EQ(settings->general().loginError(), std::nullopt);

    // The switch is on although approval is still pending, so this click takes the off path and
    // unregisters, which also removes the approval row.
    login.click();
    EXPECT_EQ(loginItems.unregisterCalls(), 1);
    EXPECT_FALSE(login.isChecked());
    EXPECT_FALSE(shown("settings-login-approval"));
}

TEST_F(General, AFailedChangeShowsTheSystemsTextAndSnapsBackUntilTheNextChange)
{
    open();
    auto& login = toggle("settings-login");
    // Fails one change only. The click turns the box on, the registration fails, and the switch
    // returns to off, the state the desktop still has.
    loginItems.failNext(QStringLiteral("The disk is full."));
    login.click();
    EXPECT_FALSE(login.isChecked()) << "the switch shows what the desktop holds";
    ASSERT_TRUE(shown("settings-login-error"));
    EXPECT_EQ(control<QLabel>("settings-login-error").text(), QStringLiteral("The disk is full."));

    // A re-read keeps the line; the next change clears it before it tries again.
    settings->general().refreshLoginStatus();
    EXPECT_TRUE(shown("settings-login-error"));
    // The switch snapped back to off, so this click asks for on again. With the single failure
    // used up it succeeds, and the old error is gone.
    login.click();
    EXPECT_TRUE(login.isChecked());
    EXPECT_FALSE(shown("settings-login-error"));

    loginItems.failNext(QStringLiteral("Permission denied."));
    login.click();
    EXPECT_TRUE(login.isChecked()) << "a failed off leaves it on";
    EXPECT_EQ(control<QLabel>("settings-login-error").text(), QStringLiteral("Permission denied."));
}

TEST_F(General, WithoutItsProgramFileTheSwitchStaysOffWithTheReason)
{
    // With this status the click cannot register anything; the tab passes on the login item's own
    // message as the reason.
    loginItems.setStatus(Status::notFound);
    open();
    auto& login = toggle("settings-login");
    login.click();
    EXPECT_FALSE(login.isChecked());
    EXPECT_EQ(settings->general().loginError(), platform::login::SimulatedLoginItems::notFoundMessage);
}

TEST_F(General, OnlyOnePlainAddressMakesASupportLink)
{
    // White space around the address is trimmed, but inside it is refused, as are a query part, a
    // comma-separated list and text without an @. Refusal gives an empty link, not an error.
    const struct {
        const char* address;
        const char* link;
    } cases[] = {
        {"help@example.org", "mailto:help@example.org"},
        {" help@example.org ", "mailto:help@example.org"},
        {"", ""},
        {"help", ""},
        {"help@example.org?cc=all@example.org", ""},
        {"a@example.org,b@example.org", ""},
        {"help me@example.org", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(SupportContact::mailLink(QString::fromUtf8(c.address)).toString(), QString::fromUtf8(c.link));
    }
}

} // namespace
} // namespace vesk::test
