// The camera mirror on the simulated camera, screens and windows, with the camera's worker queued.
#include "app/notch/QuickPanelWindow.h"
#include "app/tools/camera/CameraMirror.h"
#include "app/tools/camera/CameraMirrorView.h"
#include "platform/camera/SimulatedCamera.h"
#include "platform/defaults/Defaults.h"
#include "platform/executor/QueuedExecutor.h"
#include "platform/screens/SimulatedScreens.h"
#include "platform/windows/SimulatedWindows.h"

#include "tests/support/TestEnvironment.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace vesk::test {
namespace {

using platform::camera::Authorization;
using platform::camera::Failure;
using platform::camera::SimulatedCamera;

// Each test gets its own mirror on simulated parts. Whatever the mirror hands to the worker waits
// in the queue until drain(), so a test can look at the state before and after the camera has
// acted.
class CameraMirrorTest : public ::testing::Test {
protected:
    CameraMirrorTest()
    {
        platform::screens::Screen screen = platform::screens::SimulatedScreens::builtInDisplay();
        // Rectangles here have their y growing upwards, so a height of 950 from 0 leaves the
        // panel's strip free at the top of the screen.
        screen.visibleFrame = Rect::make(0, 0, 1512, 950); // a 32-point top panel
        screens.setDisplays({screen});
    }

    void drain()
    {
        // The worker's jobs go first, because their outcome can close the mirror; the windows
        // dropped by that are then deleted in the same call.
        queue.drain();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::unique_ptr<platform::defaults::Defaults> defaults =
        platform::defaults::Defaults::isolated(TestEnvironment::current().makeFolder(QStringLiteral("defaults")));
    platform::screens::SimulatedScreens screens{*defaults};
    platform::windows::SimulatedWindows windows;
    SimulatedCamera camera;
    platform::executor::QueuedExecutor queue;
    // Declared last, since it is built on the members above and must be destroyed before them.
    CameraMirror mirror{CameraMirror::Platform{camera, queue, screens, windows}};
};

TEST_F(CameraMirrorTest, TogglingTwiceOpensAndClosesAndAsksForTheCameraOnlyOnce)
{
    // Permission has not been asked for yet, so the first toggle leads to a prompt that answer()
    // settles.
    camera.setAuthorization(Authorization::notDetermined);
    QSignalSpy opened(&mirror, &CameraMirror::isOpenChanged);
    mirror.toggle(std::nullopt, std::nullopt);
    EXPECT_EQ(camera.requests(), 1);
    EXPECT_FALSE(mirror.isOpen()) << "nothing opens before the answer";
    camera.answer(true);
    ASSERT_TRUE(mirror.isOpen());
    ASSERT_NE(mirror.window(), nullptr);
    EXPECT_TRUE(mirror.window()->isVisible());
    EXPECT_EQ(mirror.window()->windowTitle(), QStringLiteral("Tallowmere Mirror"));
    const auto traits = windows.traits(*mirror.window());
    EXPECT_EQ(traits.level, platform::windows::Level::floating);
    EXPECT_TRUE(traits.allDesktops);
    EXPECT_TRUE(traits.skipsTaskbar);
    EXPECT_TRUE(traits.skipsPager);
    EXPECT_TRUE(traits.nonActivating);
    // Opening shows the window at once, but the session starts on the queue, so nothing runs
    // before this.
    drain();
    EXPECT_EQ(camera.running(), 1);
    // Frames go to the screen through the windows' presenter, as the mirror's whole picture.
    camera.last()->deliver(QImage(640, 400, QImage::Format_RGB32));
    const auto presented = windows.presented(*mirror.view());
    EXPECT_EQ(presented.count, 1);
    // The presented picture has the view's size, not the 640 × 400 of the frame.
    EXPECT_EQ(presented.last.size(), QSize(320, 200));

    mirror.toggle(std::nullopt, std::nullopt);
    EXPECT_FALSE(mirror.isOpen());
    // The window is gone from the mirror right away, while the camera stops only when the queue is
    // run.
    EXPECT_EQ(mirror.window(), nullptr);
    drain();
    EXPECT_EQ(camera.running(), 0);
    // One signal for opening and one for closing; the request for permission sent none.
    EXPECT_EQ(opened.size(), 2);

    mirror.toggle(std::nullopt, std::nullopt);
    EXPECT_TRUE(mirror.isOpen());
    EXPECT_EQ(camera.requests(), 1) << "the second open asks nothing";
}

TEST_F(CameraMirrorTest, ThePanelStandsUnderTheRectangleElseUnderTheTopElseAtTheOrigin)
{
    const auto screen = screens.mainScreen();
    struct Case {
        const char* name;
        std::optional<Rect> below;
        std::optional<platform::screens::Screen> on;
        Point origin;
    };
    // The mirror is centred on what it hangs from: 456 + 600/2 - 160 and 656 + 200/2 - 160 both
    // give 596, as does (1512 - 320)/2. Its origin is the lower edge: 10 points under a rectangle
    // at 700 and 200 high gives 490, at 950 it gives 740, and the screen's visible top has a gap
    // of 12, so 738.
    for (const Case& c : {
             Case{"under the open panel", Rect::make(456, 700, 600, 250), screen, Point{596, 490}},
             Case{"under the notch, another screen's frame ignored", Rect::make(656, 950, 200, 32), std::nullopt,
                 Point{596, 740}},
             Case{"under the visible top of the screen", std::nullopt, screen, Point{596, 738}},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CameraMirror::origin(c.below, c.on), c.origin);
        mirror.toggle(c.below, c.on);
        ASSERT_NE(mirror.window(), nullptr);
        // The window must stand where the static calculation says, so the two cannot drift apart.
        EXPECT_EQ(mirror.window()->frame(), Rect::make(c.origin.x, c.origin.y, 320, 200));
        // Without this the next round's toggle would close the mirror instead of opening it at the
        // new place.
        mirror.close();
    }
    // The calculation does not look for a screen by itself; toggle() supplies the main one, as the
    // last check shows.
    EXPECT_EQ(CameraMirror::origin(std::nullopt, std::nullopt), (Point{0, 0}));
    // Without a screen given, the main screen's top.
    mirror.toggle(std::nullopt, std::nullopt);
    EXPECT_EQ(mirror.window()->frame().origin, (Point{596, 738}));
}

TEST_F(CameraMirrorTest, ACameraThatCannotBeUsedLeavesTheMirrorClosedWithItsReason)
{
    // Expected when access was already off before the toggle; a refusal at the prompt gives only
    // the first sentence.
    const QString off = QStringLiteral("Camera access is off for Tallowmere. Turn it on in your desktop's settings.");
    struct Case {
        const char* name;
        std::function<void()> script;
        QString message;
        std::optional<bool> answer = std::nullopt; // to the permission prompt
    };
    // The cases fail at different moments: some before any window is shown, a start failure only
    // once the worker has run. The outcome must be the same for all: closed, no window, nothing
    // running, and a reason.
    const std::vector<Case> cases{
        {"no device", [&] { camera.setDevice(std::nullopt); }, QStringLiteral("No camera is available.")},
        {"no input", [&] { camera.setInputFails(true); }, QStringLiteral("No camera is available.")},
        {"busy", [&] { camera.setStartFailure(Failure::busy); }, QStringLiteral("The camera is busy.")},
        {"gone at start", [&] { camera.setStartFailure(Failure::noDevice); },
            QStringLiteral("No camera is available.")},
        {"denied earlier", [&] { camera.setAuthorization(Authorization::denied); }, off},
        {"restricted", [&] { camera.setAuthorization(Authorization::restricted); }, off},
        {"refused at the prompt", [&] { camera.setAuthorization(Authorization::notDetermined); },
            QStringLiteral("Camera access is off for Tallowmere."), false},
    };
    // Kept before the first case takes the device away, so that each round can put it back.
    const auto device = camera.defaultDevice();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Camera and mirror are shared by the cases, so every setting a script may change is reset
        // first and failures do not add up.
        camera.setDevice(device);
        camera.setInputFails(false);
        camera.setStartFailure(std::nullopt);
        camera.setAuthorization(Authorization::authorized);
        c.script();
        mirror.toggle(std::nullopt, std::nullopt);
        if (c.answer)
            camera.answer(*c.answer);
        // Start failures show up only here; for the cases refused earlier it makes sure that no
        // queued job starts a session after all.
        drain();
        EXPECT_FALSE(mirror.isOpen());
        EXPECT_EQ(mirror.window(), nullptr);
        EXPECT_EQ(mirror.message(), c.message);
        EXPECT_EQ(camera.running(), 0);
    }

    // The next open that works clears the reason.
    camera.setAuthorization(Authorization::authorized);
    mirror.toggle(std::nullopt, std::nullopt);
    EXPECT_TRUE(mirror.isOpen());
    // Cleared by the opening itself, before the worker has run.
    EXPECT_EQ(mirror.message(), std::nullopt);
}

TEST_F(CameraMirrorTest, ABusyCameraShowsThePanelFirstThenClosesIt)
{
    camera.setStartFailure(Failure::busy);
    mirror.toggle(std::nullopt, std::nullopt);
    EXPECT_TRUE(mirror.isOpen()) << "the device tells it is busy only once asked to start";
    // Becomes null when the window is deleted, which tells a destroyed window from one that is
    // merely hidden or forgotten by the mirror.
    QPointer<QuickPanelWindow> window = mirror.window();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    // Runs the start that fails, and then the deferred deletion that the closing leaves behind.
    drain();
    EXPECT_FALSE(mirror.isOpen());
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(mirror.message(), QStringLiteral("The camera is busy."));
}

TEST_F(CameraMirrorTest, OpenCloseAndOpenInOneTurnLeavesExactlyOneSessionRunning)
{
    // Open, close and open again before the worker has had a turn, so the jobs of both sessions
    // pile up in the queue.
    mirror.toggle(std::nullopt, std::nullopt);
    mirror.toggle(std::nullopt, std::nullopt);
    mirror.toggle(std::nullopt, std::nullopt);
    EXPECT_EQ(camera.running(), 0) << "nothing starts on the main thread";
    drain();
    // One session for each opening. The first was closed before it could start, so it must not be
    // left running beside the second.
    EXPECT_EQ(camera.sessions(), 2);
    EXPECT_EQ(camera.running(), 1);
    EXPECT_TRUE(mirror.isOpen());
    mirror.close();
    drain();
    EXPECT_EQ(camera.running(), 0);
}

TEST_F(CameraMirrorTest, ACameraThatGoesAwayMidStreamClosesTheMirror)
{
    mirror.toggle(std::nullopt, std::nullopt);
    drain();
    ASSERT_NE(camera.last(), nullptr);
    // A frame first, so that the failure hits a stream that is already delivering and not one that
    // is starting.
    camera.last()->deliver(QImage(64, 40, QImage::Format_RGB32));
    camera.last()->fail(Failure::noDevice);
    // Closes as soon as the failure is reported, with no drain in between; the one below is for
    // stopping the session.
    EXPECT_FALSE(mirror.isOpen());
    EXPECT_EQ(mirror.message(), QStringLiteral("No camera is available."));
    drain();
    EXPECT_EQ(camera.running(), 0);
}

TEST_F(CameraMirrorTest, TheCloseButtonAndEscapeCloseTheMirror)
{
    mirror.toggle(std::nullopt, std::nullopt);
    ASSERT_NE(mirror.view(), nullptr);
    qobject_cast<QAbstractButton*>(mirror.view()->closeButton())->click();
    EXPECT_FALSE(mirror.isOpen());

    mirror.toggle(std::nullopt, std::nullopt);
    ASSERT_NE(mirror.window(), nullptr);
    // The window's dismiss callback is called directly here in place of a key press, so it has to
    // be set by the time the mirror is open.
    ASSERT_TRUE(mirror.window()->dismiss);
    mirror.window()->dismiss();
    EXPECT_FALSE(mirror.isOpen());
    drain();
    // Neither session was drained before, so this covers both ways of closing: whatever they
    // queued must end with no camera running.
    EXPECT_EQ(camera.running(), 0);
}

} // namespace
} // namespace vesk::test
