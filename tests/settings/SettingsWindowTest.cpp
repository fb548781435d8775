// The settings window: its tabs bound to the notch panel controller, the taskbar presence, the
// login status read afresh, the privacy sheet, and renders of every tab.
#include "tests/settings/SettingsFixture.h"

#include "app/settings/PetSettings.h"
#include "app/settings/ShortcutPicker.h"
#include "app/settings/ShortcutSettings.h"
#include "app/settings/VeskPrivacyPolicy.h"
#include "app/shell/VeskModel.h"
#include "platform/keys/MediaKeyEvents.h"
#include "shared/design/ControlButton.h"
#include "shared/design/Symbols.h"
#include "tests/shared/design/ViewRender.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

namespace vesk::test {
namespace {

using Policy = VeskLifecycle::ActivationPolicy;
using Status = platform::login::LoginItems::Status;

// Drives a real settings window over the launched shell and checks both directions of its
// bindings: a click or key on a widget must reach the panel controller, the lifecycle or the
// model, and a change made there must show in the window. Each fixture case calls open(), which
// launches the shell and builds the window without showing it; showing is a separate step because
// it is one of the moments at which state is read again. Widgets are looked up by object name, so
// those names are part of what the tests hold fixed. The privacy statement's text is checked as
// plain data, with no window.
class SettingsWindow : public SettingsFixture {};

TEST_F(SettingsWindow, TheTabsAreTheControllersChoiceBothWays)
{
    // Set before open(), so the window has to pick up a choice the controller already holds rather
    // than start on its first tab.
    panel->setSettingsTab(VeskSettingsTab::pet);
    auto& window = open();
    auto& tabs = window.tabs();
    ASSERT_EQ(tabs.count(), 3);
    EXPECT_EQ(tabs.tabText(0), QStringLiteral("General"));
    EXPECT_EQ(tabs.tabText(1), QStringLiteral("Desk Pet"));
    EXPECT_EQ(tabs.tabText(2), QStringLiteral("Shortcuts"));
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(tabs.tabIcon(i).isNull()) << i;
    window.show();
    EXPECT_EQ(window.tab(), VeskSettingsTab::pet);
    EXPECT_TRUE(window.pet().isVisible());

    // Clicks the centre of the third tab, index 2, so the choice travels from real input to the
    // controller.
    QTest::mouseClick(tabs.tabBar(), Qt::LeftButton, {}, tabs.tabBar()->tabRect(2).center());
    EXPECT_EQ(panel->settingsTab(), VeskSettingsTab::shortcuts);
    window.close();
    EXPECT_EQ(panel->settingsTab(), VeskSettingsTab::shortcuts) << "the choice outlives the window";
    // The window is closed but still alive, and it must go on following the controller so that the
    // next show comes up on General.
    panel->setSettingsTab(VeskSettingsTab::general);
    EXPECT_EQ(window.tab(), VeskSettingsTab::general);
    window.show();
    EXPECT_TRUE(window.general().isVisible());
}

TEST_F(SettingsWindow, TheSizeFitsTheVisibleHeightOfItsScreen)
{
    // Between the limits the height is the visible height less 100: 700 gives 600, and 782 gives
    // exactly the ceiling of 682. 900 would give 800 and is held at 682, 80 would go negative and
    // is held at the floor of 360, and an unknown height gets the full 682.
    const struct {
        std::optional<double> visible;
        int height;
    } cases[] = {{700, 600}, {900, 682}, {782, 682}, {80, 360}, {std::nullopt, 682}};
    auto& window = open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.visible.value_or(-1));
        // One window takes the cases in turn, so it has to grow again as well as shrink: 360 is
        // followed by 682.
        window.setVisibleHeight(c.visible);
        EXPECT_EQ(window.size(), QSize(500, c.height));
    }
}

TEST_F(SettingsWindow, KeepInTaskbarReachesTheTaskbarPresenceOnlyWhenItChanges)
{
    auto& window = open();
    lifecycle->presentDashboard();
    settle();
    window.show();
    window.hide();
    lifecycle->dashboardWindow()->hide();
    // With the settings window and the dashboard both hidden, the refresh brings the policy down
    // to accessory. That gives the two clicks a known start, so the regular policy after the first
    // one comes from the switch.
    lifecycle->refreshDockPresence();
    ASSERT_EQ(lifecycle->activationPolicy(), Policy::accessory);
    toggle("settings-keep-in-dock").click();
    EXPECT_EQ(lifecycle->activationPolicy(), Policy::regular) << "the dashboard was opened in this run";
    toggle("settings-keep-in-dock").click();
    EXPECT_EQ(lifecycle->activationPolicy(), Policy::accessory);
}

TEST_F(SettingsWindow, TheLoginStatusIsReadAgainOnShowAndOnEveryActivation)
{
    auto& window = open();
    auto& login = toggle("settings-login");
    // The status changes behind the window's back. The box stays unchecked until show() reads it,
    // which is what the next two checks tell apart.
    loginItems.setStatus(Status::enabled);
    EXPECT_FALSE(login.isChecked()) << "nothing polls between the moments the status is read";
    window.show();
    EXPECT_TRUE(login.isChecked());
    EXPECT_TRUE(lifecycle->settingsVisible());

    loginItems.setStatus(Status::requiresApproval);
    EXPECT_FALSE(shown("settings-login-approval"));
    // Stands for the user coming back to the program. The approval line was still hidden just
    // before this call although the status had already changed, so it is the activation that reads
    // it.
    lifecycle->applicationDidBecomeActive();
    EXPECT_TRUE(shown("settings-login-approval"));
    loginItems.approve();
    lifecycle->applicationDidBecomeActive();
    EXPECT_FALSE(shown("settings-login-approval")) << "an approval given outside shows on coming back";
    EXPECT_TRUE(login.isChecked());
}

TEST_F(SettingsWindow, TheDeskPetTabTakesTheFinishAndTheNotchSwitchAsTheyChange)
{
    auto& window = open();
    model->setFinish(VeskFinish::monochrome);
    EXPECT_EQ(window.pet().finish(), VeskFinish::monochrome);
    // Flipping whatever value the panel holds, instead of setting a fixed one, keeps the check
    // from passing on the tab's starting state.
    const bool notch = panel->showsNotchTab();
    panel->setNotchEnabled(!notch);
    EXPECT_EQ(window.pet().notchEnabled(), !notch);
}

TEST_F(SettingsWindow, OpenFocusControlsBringsUpTheDashboardAtTheCalendar)
{
    auto& window = open();
    // Starts on another module, so that ending at the calendar can only be the button's doing.
    model->setModule(Module::overview);
    auto* button = window.pet().findChild<QAbstractButton*>(QStringLiteral("pet-open-focus"));
    ASSERT_TRUE(button);
    button->click();
    EXPECT_EQ(model->module(), Module::calendar);
    EXPECT_TRUE(dashboardShown());
}

// The privacy statement's sheet.
TEST_F(SettingsWindow, ThePrivacySheetFitsItsScreenScrollsAndEscapeLeavesGeneral)
{
    // 560 leaves the sheet 440, which is 120 less. 900 is held at the ceiling of 495, 300 at the
    // floor of 240, and an unknown height takes the ceiling.
    const struct {
        std::optional<double> visible;
        int height;
    } cases[] = {{560, 440}, {900, 495}, {300, 240}, {std::nullopt, 495}};
    for (const auto& c : cases)
        EXPECT_EQ(VeskPrivacyPolicy::height(c.visible), c.height) << c.visible.value_or(-1);

    auto& window = open();
    // The first height of the table above, so the sheet must come out 440 high, too short for its
    // sections to fit without scrolling.
    window.setVisibleHeight(560);
    window.show();
    control<ControlButton>("settings-privacy-policy").click();
    ASSERT_TRUE(window.general().showsPrivacyPolicy());
    auto* sheet = window.general().privacyPolicy();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->size(), QSize(454, 440));
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    auto* scroll = sheet->findChild<QScrollArea*>(QStringLiteral("privacy-scroll"));
    ASSERT_NE(scroll, nullptr);
    // Layout requests wait in the event queue. Delivering them here settles the scroll range and
    // the paragraph widths before they are measured.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0) << "the sections scroll";
    // The text keeps clear of the scroll bar beside it.
    ASSERT_TRUE(scroll->verticalScrollBar()->isVisible());
    // The bar's left edge and each paragraph's right edge are both mapped into the scroll area's
    // coordinates, since the paragraphs lie inside the scrolled content. At least 8 pixels must
    // stay between them.
    const int bar = scroll->verticalScrollBar()->mapTo(scroll, QPoint(0, 0)).x();
    for (auto* paragraph : scroll->findChildren<QLabel*>(QStringLiteral("privacy-paragraph")))
        EXPECT_LE(paragraph->mapTo(scroll, QPoint(paragraph->width(), 0)).x(), bar - 8);

    // The key goes to the sheet and must close that alone: the window behind it stays open and on
    // General.
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_FALSE(window.general().showsPrivacyPolicy());
    EXPECT_EQ(window.tab(), VeskSettingsTab::general);
    EXPECT_TRUE(window.isVisible());
}

TEST_F(SettingsWindow, DoneClosesThePrivacySheetAndItsParagraphsAloneAreSelectable)
{
    auto& window = open();
    window.show();
    window.general().setShowsPrivacyPolicy(true);
    auto* sheet = window.general().privacyPolicy();
    ASSERT_NE(sheet, nullptr);
    // Without the count, a sheet that had lost its paragraphs would still pass the loop, as the
    // remaining labels only have to be unselectable.
    int paragraphs = 0;
    for (auto* label : sheet->findChildren<QLabel*>()) {
        const bool paragraph = label->objectName() == QStringLiteral("privacy-paragraph");
        paragraphs += paragraph;
        // Comparing for equality checks both sides at once: a paragraph must be selectable, and a
        // heading or other label must not be.
        EXPECT_EQ(bool(label->textInteractionFlags() & Qt::TextSelectableByMouse), paragraph)
            << label->text().toStdString();
    }
    EXPECT_EQ(paragraphs, 4);
    sheet->findChild<ControlButton*>(QStringLiteral("privacy-done"))->click();
    EXPECT_FALSE(window.general().showsPrivacyPolicy());
}

TEST(PrivacyPolicy, TheStatementNamesWhatTheBuildWasGivenAndLeavesOutWhatItWasNot)
{
    // In order: the host asked for updates, the name support goes by, and the address for privacy
    // requests. Each must turn up in the last section.
    const auto full = VeskPrivacyPolicy::sections({QStringLiteral("updates.example.org"),
        QStringLiteral("Example Support"), QStringLiteral("privacy@example.org")});
    ASSERT_EQ(full.size(), 4u);
    EXPECT_EQ(full[0].first, QStringLiteral("On your computer"));
    EXPECT_EQ(full[1].first, QStringLiteral("Optional permissions"));
    EXPECT_EQ(full[2].first, QStringLiteral("Files and music"));
    EXPECT_EQ(full[3].first, QStringLiteral("Retention and contact"));
    const QString& last = full[3].second;
    EXPECT_TRUE(last.contains(QStringLiteral("Checking for updates, which you can turn off in Settings, asks "
                                             "updates.example.org for the latest version and sends nothing about you "
                                             "or your computer’s contents. Spotify covers are loaded from Spotify. "
                                             "Weather searches send the name you type")));
    EXPECT_TRUE(last.contains(QStringLiteral("sends the content you choose to Example Support through your mail")));
    EXPECT_TRUE(last.endsWith(QStringLiteral("write to privacy@example.org.")));
    // The last section is joined from several sentences, so a doubled space would show a bad seam
    // between them.
    EXPECT_FALSE(last.contains(QStringLiteral("  ")));
    for (const auto& [heading, paragraph] : full)
        EXPECT_FALSE(paragraph.contains(QStringLiteral("Mac"))) << heading.toStdString();

    // With nothing given, the update sentence is replaced by one saying there is no check, while
    // the support and contact sentences drop out altogether.
    const auto bare = VeskPrivacyPolicy::sections({});
    const QString& plain = bare[3].second;
    EXPECT_TRUE(plain.contains(QStringLiteral("This build does not check for updates. Spotify covers")));
    EXPECT_FALSE(plain.contains(QStringLiteral("asks ")));
    EXPECT_FALSE(plain.contains(QStringLiteral("Emailing support")));
    EXPECT_FALSE(plain.contains(QStringLiteral("write to")));
    EXPECT_TRUE(plain.endsWith(QStringLiteral("answer the request.")));
}

// Renders of each tab and the sheet, in both finishes and schemes.
TEST_F(SettingsWindow, RendersEveryTabAndTheSheet)
{
    auto& window = open();
    platform::appearance::SimulatedDesktopAppearance desktop;
    auto& environment = ViewEnvironment::install(window, &desktop);
    // One window goes through all four pairs of finish and scheme, so whatever a pass stages must
    // be taken back before the next one renders.
    for (const auto finish : {VeskFinish::graphite, VeskFinish::monochrome}) {
        for (const auto scheme : {ColorScheme::light, ColorScheme::dark}) {
            const QString suffix = QStringLiteral("-%1-%2").arg(
                rawText(finish), scheme == ColorScheme::dark ? QStringLiteral("dark") : QStringLiteral("light"));
            desktop.setColorScheme(scheme);
            environment.setFinish(finish);
            window.show();

            panel->setSettingsTab(VeskSettingsTab::general);
            // The status is not polled, so setting it takes the refresh after it. Together they
            // remove the login state left by the previous pass.
            loginItems.setStatus(Status::notRegistered);
            window.general().refreshLoginStatus();
            const QImage plain = render(window, QStringLiteral("settings-general") + suffix);
            // A point near the top right corner of the 500 wide window, where the bare ground
            // shows.
            const QColor ground = pixel(plain, 495, 2);
            EXPECT_LT(distance(ground, Finish::base(scheme)), 12) << ground.name().toStdString();

            // The click meets this failure and brings up the error line. The status then moves to
            // awaiting approval, so one render holds both login lines together with those for the
            // two held keys.
            loginItems.failNext(QStringLiteral("The disk is full."));
            toggle("settings-login").click();
            loginItems.setStatus(Status::requiresApproval);
            window.general().refreshLoginStatus();
            // Held before the controls are wanted, so they find the key taken when they ask for
            // it.
            keys.setHeldElsewhere(heldKey, true);
            notchControls.setWanted(true);
            // Off and on again with another app holding Alt+Space shows the hot key's line.
            keys.setHeldElsewhere(altSpace, true);
            toggle("settings-launcher-hotkey").click();
            toggle("settings-launcher-hotkey").click();
            render(window, QStringLiteral("settings-general-lines") + suffix);
            // The keys are freed before the hot key is switched off and on, so that its second
            // click asks for Alt+Space again and gets it. In the other order its line would stay
            // for the next pass.
            notchControls.setWanted(false);
            keys.setHeldElsewhere(heldKey, false);
            keys.setHeldElsewhere(altSpace, false);
            toggle("settings-launcher-hotkey").click();
            toggle("settings-launcher-hotkey").click();
            // A change that succeeds clears the error line, so the next plain render has none.
            toggle("settings-login").click();
            ASSERT_FALSE(shown("settings-login-error"));

            panel->setSettingsTab(VeskSettingsTab::pet);
            render(window, QStringLiteral("settings-pet") + suffix);
            panel->setSettingsTab(VeskSettingsTab::shortcuts);
            render(window, QStringLiteral("settings-shortcuts") + suffix);

            // The sheet belongs to the General page, so that tab is brought back before the sheet
            // is opened.
            panel->setSettingsTab(VeskSettingsTab::general);
            window.general().setShowsPrivacyPolicy(true);
            auto* sheet = window.general().privacyPolicy();
            ASSERT_NE(sheet, nullptr);
            const QImage page = render(*sheet, QStringLiteral("settings-privacy") + suffix);
            EXPECT_LT(distance(pixel(page, 10, 10), Finish::base(scheme)), 12);
            // Closing the sheet and hiding the window lets the next pass show both anew under its
            // own finish and scheme.
            window.general().setShowsPrivacyPolicy(false);
            window.hide();
        }
    }
}

} // namespace
} // namespace vesk::test
