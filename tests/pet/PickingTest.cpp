// Marking areas and the panel's stretch on the desktop: the surface's drags and keys, and the
// pet's pickers on simulated screens with the manual clock.
#include "app/pet/BoundaryPicker.h"
#include "app/pet/BoundarySurface.h"
#include "app/pet/DeskCompanion.h"
#include "tests/settings/PetTabFixture.h"
#include "tests/support/ExpectedWarnings.h"

#include <QApplication>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace vesk;
using test::PetTab;

namespace {

using platform::screens::Screen;

// A second screen right of the panel screen, with a top bar of 30 points and no panel.
Screen sideScreen()
{
    Screen screen;
    screen.id = QStringLiteral("6C1B0C0E-0000-4000-8000-0000000051DE");
    screen.displayNumber = 8;
    screen.localizedName = QStringLiteral("Second Display");
    screen.frame = Rect::make(1512, 0, 1920, 1080);
    screen.visibleFrame = Rect::make(1512, 0, 1920, 1050);
    return screen;
}

// The same with a panel of 60 points along its left edge.
Screen leftPanelScreen()
{
    Screen screen = sideScreen();
    // The panel takes 60 points off the left: x goes from 1512 to 1572 and the width from 1920 to
    // 1860.
    screen.visibleFrame = Rect::make(1572, 0, 1860, 1050);
    return screen;
}

// Drags on the surface between two points of its own top-left space.
void drag(BoundarySurface& surface, QPoint from, QPoint to)
{
    // Sends a whole press, move and release. The stop halfway makes the surface handle an
    // intermediate move as well as the final one.
    QTest::mousePress(&surface, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(&surface, (from + to) / 2);
    QTest::mouseMove(&surface, to);
    QTest::mouseRelease(&surface, Qt::LeftButton, Qt::NoModifier, to);
}

// A surface of 800 by 600 in either mode, with a spy on its completed signal. The spy is declared
// after the view because it connects to it.
struct Surface {
    explicit Surface(bool dock) : view(dock) { view.resize(800, 600); }
    BoundarySurface view;
    QSignalSpy completed{&view, &BoundarySurface::completed};
    // Empty both when no signal has come and when the last one carried no rectangle, as Escape
    // sends. Tests that need to tell these apart check the count as well.
    std::optional<Rect> last() const
    {
        return completed.isEmpty() ? std::nullopt : completed.last().at(0).value<std::optional<Rect>>();
    }
};

} // namespace

TEST(BoundarySurface, RefusesADragBelowTheModesMinimum)
{
    struct Case {
        bool dock;
        QSize drag;
        bool passed;
    };
    // Area mode refuses a height of 43 and accepts 44 by 44. Panel mode takes 50 by 43 but refuses
    // 39 by 20.
    for (const Case c : {Case{false, {50, 43}, false}, Case{true, {50, 43}, true}, Case{false, {44, 44}, true},
             Case{true, {39, 20}, false}}) {
        SCOPED_TRACE(testing::Message() << c.dock << " " << c.drag.width() << "x" << c.drag.height());
        Surface s(c.dock);
        drag(s.view, {100, 300}, QPoint(100, 300) + QPoint(c.drag.width(), c.drag.height()));
        EXPECT_EQ(s.completed.count(), c.passed ? 1 : 0);
        EXPECT_EQ(s.view.tooSmall(), !c.passed);
        EXPECT_EQ(s.view.instruction().startsWith(QStringLiteral("Select a larger area")), !c.passed);
        // y grows upwards from the bottom edge: the drag from 300 down to 343 spans 257 to 300.
        const Rect drawn = Rect::make(100, 600 - 300 - c.drag.height(), c.drag.width(), c.drag.height());
        // A refused drag stays on the surface as its selection, so it can still be seen and is
        // described for accessibility.
        EXPECT_EQ(s.view.selection(), drawn);
        EXPECT_EQ(s.view.accessibleDescription(), QStringLiteral("Selection ") + BoundarySurface::describe(drawn));
        if (c.passed) {
            EXPECT_EQ(s.last(), drawn);
        }
    }
    Surface s(false);
    // A press without a release leaves the drag open, which has a description of its own.
    QTest::mousePress(&s.view, Qt::LeftButton, Qt::NoModifier, {10, 10});
    EXPECT_EQ(s.view.accessibleDescription(), QStringLiteral("Drawing"));
    EXPECT_EQ(BoundarySurface::describe(Rect::make(312, 222, 176, 156)), QStringLiteral("{{312, 222}, {176, 156}}"));
}

TEST(BoundarySurface, KeysMoveAndResizeWithinTheBounds)
{
    Surface s(false);
    // With nothing drawn, a key starts from the default of 176 by 156 centred on the surface, at
    // 312, 222. Right then moves it by 8 to 320.
    QTest::keyClick(&s.view, Qt::Key_Right);
    EXPECT_EQ(s.view.selection(), Rect::make(400 - 88 + 8, 300 - 78, 176, 156));
    // With Shift the arrows resize instead: the height grows from 156 to 164 while the lower edge
    // stays at 222.
    QTest::keyClick(&s.view, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(s.view.selection(), Rect::make(320, 222, 176, 164));

    drag(s.view, {0, 100}, {44, 200}); // 44 wide at x 0
    // The width is already at the minimum of 44, so shrinking changes nothing.
    QTest::keyClick(&s.view, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(s.view.selection()->width(), 44);
    // The selection touches the left edge, so x stays at 0 instead of going to -8.
    QTest::keyClick(&s.view, Qt::Key_Left);
    EXPECT_EQ(s.view.selection()->minX(), 0);
    // The drag ended 200 from the top, so the lower edge is at 600 - 200 = 400, and Down lowers it
    // by 8.
    QTest::keyClick(&s.view, Qt::Key_Down);
    EXPECT_EQ(s.view.selection()->minY(), 400 - 8);

    drag(s.view, {750, 100}, {796, 200});
    // The selection is 46 wide and ends at 796. A full step would take it to 804, so it stops at
    // 800 - 46 = 754.
    QTest::keyClick(&s.view, Qt::Key_Right);
    EXPECT_EQ(s.view.selection()->minX(), 800 - 46);
    QTest::keyClick(&s.view, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(&s.view, Qt::Key_Enter);
    EXPECT_EQ(s.last(), Rect::make(754, 400, 54, 100));
    QTest::keyClick(&s.view, Qt::Key_Escape);
    // Escape reports too, with an empty value. The count below shows that this really was another
    // signal.
    EXPECT_EQ(s.last(), std::nullopt);
    EXPECT_EQ(s.completed.count(), 4); // the two drags, Enter and Escape
}

TEST(Picking, ReturnAtOnceSavesTheDefaultAreaCentredOnTheKeyDisplay)
{
    PetTab t;
    t.screens.setDisplays({test::panelScreen(), sideScreen()});
    // Lies on the second screen, which spans x 1512 to 3432, so that screen's picker gets the
    // keys.
    t.pointer.at = {2500, 500};
    t.make();
    t.pet->markWidget();
    ASSERT_EQ(t.pet->pickers().size(), 2u);
    for (auto* picker : t.pet->pickers()) {
        EXPECT_EQ(picker->windowTitle(), QStringLiteral("Mark Desktop Widget"));
        EXPECT_EQ(picker->surface().objectName(), QStringLiteral("widget-boundary-canvas"));
        EXPECT_EQ(picker->surface().accessibleName(), QStringLiteral("Mark Desktop Widget"));
        EXPECT_TRUE(picker->isVisible());
        EXPECT_EQ(t.windows.traits(*picker).level, platform::windows::Level::popUp);
    }
    BoundaryPicker* key = t.keyPicker();
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->screen().id, sideScreen().id);
    // Nothing has been drawn, so Return takes the default rectangle.
    t.press(*key, Qt::Key_Return);
    EXPECT_TRUE(t.pet->pickers().empty());
    // The keyboard grab must end together with the pickers, or other windows would get no keys.
    EXPECT_EQ(t.windows.grabbing(), nullptr);
    ASSERT_EQ(t.pet->zones().size(), 1u);
    const WidgetBoundary& zone = t.pet->zones()[0];
    EXPECT_EQ(zone.display, sideScreen().id);
    // A zone is kept relative to the screen's visible frame, so it has to be mapped back before it
    // can be compared in points.
    const Rect frame = zone.frame(sideScreen().visibleFrame);
    EXPECT_NEAR(frame.minX(), 1512 + 960 - 88, 1e-9);
    // Centred on the full height of 1080, not on the visible 1050: 540 - 78 = 462.
    EXPECT_NEAR(frame.minY(), 540 - 78, 1e-9);
    EXPECT_NEAR(frame.width(), 176, 1e-9);
    EXPECT_NEAR(frame.height(), 156, 1e-9);
    // A newly marked area also becomes the pet's destination.
    EXPECT_EQ(t.pet->selected(), CompanionDestination::widget(zone.id));
}

TEST(Picking, PanelModeFitsTheDefaultStretchAlongABottomOrSidePanel)
{
    struct Case {
        Screen screen;
        double along; // the stretch the default rectangle covers along the panel
        bool vertical;
    };
    // The default rectangle is 176 by 156, so a bottom panel gets its width and a side panel its
    // height.
    for (const Case& c : {Case{test::panelScreen(), 176, false}, Case{leftPanelScreen(), 156, true}}) {
        SCOPED_TRACE(c.screen.localizedName.toStdString());
        PetTab t;
        // A screen without a panel gets no picker.
        Screen bare = c.vertical ? test::panelScreen() : sideScreen();
        bare.id = QStringLiteral("no-panel");
        // With the visible frame equal to the full frame nothing is reserved on any edge, which is
        // how a screen without a panel looks.
        bare.visibleFrame = bare.frame;
        t.screens.setDisplays({bare, c.screen});
        t.make();
        t.pet->fitDock();
        ASSERT_EQ(t.pet->pickers().size(), 1u);
        EXPECT_EQ(t.pet->pickers()[0]->screen().id, c.screen.id);
        t.press(*t.keyPicker(), Qt::Key_Return);
        const auto& fit = t.pet->preferences().dockFit;
        ASSERT_TRUE(fit.has_value());
        EXPECT_EQ(fit->display, c.screen.id);
        EXPECT_EQ(fit->vertical, c.vertical);
        // The span is a share of the visible length less 40 points. Along the bottom that is 176
        // of 1512 - 40 = 1472, about 0.12; along the side it is 156 of 1050 - 40 = 1010, about
        // 0.15.
        const double usable = (c.vertical ? c.screen.visibleFrame.height() : c.screen.visibleFrame.width()) - 40;
        EXPECT_NEAR(fit->span * usable, c.along, 1e-9);
        // The looser tolerance is needed for the side panel. The rectangle is centred on the full
        // height at 540, while the visible frame has its middle at 525, so the result is slightly
        // off one half.
        EXPECT_NEAR(fit->center, 0.5, 0.03);
        EXPECT_EQ(t.pet->preferences().dockSpan, fit->span);
    }
    // When no screen has a panel, no picker opens and the pet says why.
    PetTab none;
    auto bare = test::panelScreen();
    bare.visibleFrame = bare.frame;
    none.screens.setDisplays({bare});
    none.make();
    none.pet->fitDock();
    EXPECT_TRUE(none.pet->pickers().empty());
    EXPECT_EQ(none.pet->message(), DeskCompanion::noPanelMessage);
}

TEST(Picking, ASelectionThatYieldsNoAreaKeepsThePickersOpen)
{
    PetTab t;
    t.make();
    t.pet->markWidget();
    ASSERT_EQ(t.pet->pickers().size(), 1u);
    auto& surface = t.pet->pickers()[0]->surface();
    ASSERT_EQ(surface.size(), QSize(1512, 982));
    // Counts writes to the defaults, so a refused selection can be shown to store nothing.
    QSignalSpy writes(t.defaults.get(), &platform::defaults::Defaults::changed);
    // 60 by 60 at the top: only 27 points of it lie inside the visible frame.
    drag(surface, {100, 0}, {160, 60});
    // At 60 by 60 the drag passes the surface's own minimum, so the refusal comes afterwards. The
    // visible frame ends at 80 + 869 = 949, which puts the top 33 points of the screen outside it.
    EXPECT_FALSE(surface.tooSmall());
    EXPECT_EQ(t.pet->pickers().size(), 1u);
    EXPECT_TRUE(t.pet->zones().empty());
    EXPECT_EQ(writes.count(), 0);
    // A drag that fits then saves.
    drag(surface, {100, 200}, {300, 400});
    EXPECT_TRUE(t.pet->pickers().empty());
    EXPECT_EQ(t.pet->zones().size(), 1u);
}

TEST(Picking, EscapeOnOneDisplayClosesAllAndBringsTheWindowsBack)
{
    PetTab t;
    t.screens.setDisplays({test::panelScreen(), sideScreen()});
    t.make();
    t.pet->setEnabled(true);
    ASSERT_NE(t.pet->overlay(), nullptr);
    QWidget settings;
    settings.setWindowTitle(QStringLiteral("Settings"));
    QWidget dashboard;
    dashboard.setWindowTitle(QStringLiteral("Dashboard"));
    // The counterpart to the two titled windows: marking hides those but leaves a frameless one
    // alone.
    QWidget frameless(nullptr, Qt::FramelessWindowHint);
    settings.show();
    dashboard.show();
    frameless.show();
    dashboard.activateWindow();
    // Activation arrives through the event loop. Without this wait the dashboard might not be the
    // active window yet when marking starts, and the check for its return would mean nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &dashboard; }));

    t.pet->markWidget();
    ASSERT_EQ(t.pet->pickers().size(), 2u);
    EXPECT_FALSE(settings.isVisible());
    EXPECT_FALSE(dashboard.isVisible());
    EXPECT_TRUE(frameless.isVisible());
    // The pet leaves the screen while marking and is back once it ends.
    EXPECT_EQ(t.pet->overlay(), nullptr);
    // A second start while marking changes nothing.
    t.pet->fitDock();
    EXPECT_EQ(t.pet->pickers().size(), 2u);

    // Picks the picker that does not belong to the key display, so that Escape is shown to work
    // from either one.
    BoundaryPicker* other = t.pet->pickers()[0] == t.keyPicker() ? t.pet->pickers()[1] : t.pet->pickers()[0];
    t.press(*other, Qt::Key_Escape);
    EXPECT_TRUE(t.pet->pickers().empty());
    EXPECT_TRUE(settings.isVisible());
    EXPECT_TRUE(dashboard.isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &dashboard; }));
    EXPECT_TRUE(t.pet->zones().empty());
    EXPECT_NE(t.pet->overlay(), nullptr);
}

TEST(Picking, TheDesktopsChangesCancelMarking)
{
    struct Case {
        const char* what;
        std::function<void(PetTab&)> change;
    };
    const std::vector<Case> cases{
        {"a display added", [](PetTab& t) { t.screens.addDisplay(sideScreen()); }},
        {"a display removed", [](PetTab& t) { t.screens.removeDisplay(sideScreen().id); }},
        {"the anchor after a display came",
            [](PetTab& t) {
                // Silences the screens' own signals, so the pet learns of the new display only
                // through updateAnchor(). Otherwise the signal would cancel marking first and this
                // case would show nothing about the anchor.
                const QSignalBlocker quiet(&t.screens);
                t.screens.addDisplay(sideScreen());
                t.pet->updateAnchor(t.screens.screens()[0], std::nullopt, true, VeskFinish::graphite);
            }},
        {"the displays sleep", [](PetTab& t) { t.pet->notice(DeskCompanion::Notice::screensDidSleep); }},
        {"a session switch", [](PetTab& t) { t.pet->notice(DeskCompanion::Notice::sessionDidResignActive); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PetTab t;
        // Only this case needs the second display from the start. The name is compared as
        // std::string because == on two char pointers compares addresses.
        if (std::string(c.what) == "a display removed")
            t.screens.setDisplays({test::panelScreen(), sideScreen()});
        t.make();
        t.pet->markWidget();
        ASSERT_FALSE(t.pet->pickers().empty());
        // The anchor on an unchanged set of displays keeps marking open.
        t.pet->updateAnchor(t.screens.screens()[0], std::nullopt, true, VeskFinish::graphite);
        // Shows that the anchor call alone does not cancel, so in the third case it is the added
        // display that does.
        ASSERT_FALSE(t.pet->pickers().empty());
        c.change(t);
        EXPECT_TRUE(t.pet->pickers().empty());
        EXPECT_TRUE(t.pet->zones().empty());
        EXPECT_EQ(t.windows.grabbing(), nullptr);
    }
}

TEST(Picking, ARefusedGrabClosesThePickersAndChangesNothing)
{
    PetTab t;
    t.make();
    // Set before marking starts, because the grab is attempted during markWidget().
    t.windows.setGrabRefused(true);
    QWidget settings;
    settings.setWindowTitle(QStringLiteral("Settings"));
    settings.show();
    QSignalSpy writes(t.defaults.get(), &platform::defaults::Defaults::changed);
    {
        // Lives only for this block, so the one expected warning has to come from markWidget()
        // itself.
        test::ExpectedWarnings warned("vesk.pet");
        t.pet->markWidget();
        EXPECT_EQ(warned.count(), 1);
    }
    EXPECT_TRUE(t.pet->pickers().empty());
    // Whether or not the window was hidden in between, it has to be on screen again after the
    // failed start.
    EXPECT_TRUE(settings.isVisible());
    EXPECT_EQ(writes.count(), 0);
    EXPECT_EQ(t.pet->message(), std::nullopt);
}

TEST(Picking, RendersBothModes)
{
    for (const bool dock : {false, true}) {
        BoundarySurface surface(dock);
        surface.resize(900, 560);
        QImage desktop(surface.size(), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&desktop);
        QLinearGradient sky(0, 0, 900, 560);
        sky.setColorAt(0, QColor(40, 90, 160));
        sky.setColorAt(1, QColor(200, 120, 60));
        painter.fillRect(desktop.rect(), sky);
        // A dark strip along the bottom, from y 500 to 560. The drag in panel mode stays inside
        // it.
        painter.fillRect(QRect(0, 500, 900, 60), QColor(30, 30, 30));
        // The painter has to finish before the image is handed over and read.
        painter.end();
        surface.setBackdrop(desktop);
        if (dock)
            drag(surface, {250, 505}, {650, 555});
        else
            drag(surface, {320, 200}, {560, 380});
        const QImage shot = surface.grab().toImage();
        EXPECT_TRUE(
            shot.save(test::renderPath(dock ? QStringLiteral("pet-picker-panel") : QStringLiteral("pet-picker-area"))));
        // Inside the selection the desktop shows undimmed, outside it is darkened.
        const QPoint inside = dock ? QPoint(450, 530) : QPoint(440, 290);
        EXPECT_EQ(shot.pixelColor(inside), desktop.pixelColor(inside));
        EXPECT_LT(shot.pixelColor(40, 300).lightnessF(), desktop.pixelColor(40, 300).lightnessF());
        // Outside, exactly the painter's own 30 % black over the desktop.
        QImage dimmed = desktop.copy();
        // The expected picture is made with the same fill on a copy, not worked out by hand, so
        // rounding agrees and pixels can be compared exactly.
        QPainter dim(&dimmed);
        dim.fillRect(dimmed.rect(), QColor::fromRgbF(0, 0, 0, 0.3f));
        dim.end();
        // Points outside the selection in both modes, two of them in corners, so the dimming is
        // shown to reach the edges.
        for (const QPoint at : {QPoint(40, 300), QPoint(899, 0), QPoint(0, 559), QPoint(450, 100)})
            EXPECT_EQ(shot.pixel(at), dimmed.pixel(at)) << at.x() << "," << at.y();
    }
}

TEST(Picking, AScreenPictureWithoutAlphaShowsOpaqueAndDimmed)
{
    // X hands a 24-bit screen's pixels over with the spare byte clear.
    BoundarySurface surface(false);
    surface.resize(300, 200);
    QImage desktop(surface.size(), QImage::Format_RGB32);
    // Writes the raw pixels so that the top byte really is 0. Treated as alpha, that byte would
    // make the picture fully transparent.
    for (int y = 0; y < desktop.height(); ++y)
        for (int x = 0; x < desktop.width(); ++x)
            reinterpret_cast<QRgb*>(desktop.scanLine(y))[x] = 0x00c08040u;
    surface.setBackdrop(desktop);
    const QImage shot = surface.grab().toImage();
    // Nothing is selected, so the whole surface is dimmed and each channel keeps 70 %: red 192
    // becomes about 134, green 128 about 90 and blue 64 about 45.
    const QColor seen = shot.pixelColor(150, 150);
    EXPECT_EQ(seen.alpha(), 255);
    EXPECT_NEAR(seen.red(), 0xc0 * 0.7, 1.5);
    EXPECT_NEAR(seen.green(), 0x80 * 0.7, 1.5);
    EXPECT_NEAR(seen.blue(), 0x40 * 0.7, 1.5);
    // A picture of another size is stretched over the surface.
    QImage small(150, 100, QImage::Format_RGB32);
    small.fill(QColor(10, 200, 10));
    surface.setBackdrop(small);
    // The point 290, 190 lies outside a picture of 150 by 100 drawn at its own size, so only
    // stretching can bring its green here: 200 * 0.7 = 140.
    EXPECT_NEAR(surface.grab().toImage().pixelColor(290, 190).green(), 200 * 0.7, 1.5);
    // With none, the dimming alone over what the compositor shows.
    surface.setBackdrop({});
    QImage clear(surface.size(), QImage::Format_ARGB32_Premultiplied);
    clear.fill(Qt::transparent);
    // Leaving out DrawWindowBackground keeps Qt from filling in a background, so the image holds
    // only what the surface paints itself.
    surface.render(&clear, {}, {}, QWidget::DrawChildren);
    // Black at 30 %: 0.3 * 255 = 76.5, rounded to 77.
    EXPECT_EQ(clear.pixelColor(150, 150), QColor(0, 0, 0, 77));
}

TEST(Picking, MarkingAgainShowsTheKeptPickersAfresh)
{
    PetTab t;
    t.screens.setDisplays({test::panelScreen(), sideScreen()});
    t.pointer.at = {2500, 500};
    t.make();
    t.pet->markWidget();
    const std::vector<BoundaryPicker*> first = t.pet->pickers();
    ASSERT_EQ(first.size(), 2u);
    BoundaryPicker* key = t.keyPicker();
    ASSERT_NE(key, nullptr);
    // Only 20 by 20, so the surface is left with a refused selection, which must be gone when it
    // is shown again.
    drag(key->surface(), {100, 100}, {120, 120});
    ASSERT_TRUE(key->surface().tooSmall());
    t.press(*key, Qt::Key_Escape);
    EXPECT_TRUE(t.pet->pickers().empty());
    // Closing hides the pickers but does not destroy them, which is why the pointers in first can
    // still be used.
    EXPECT_FALSE(first[0]->isVisible());
    EXPECT_FALSE(first[1]->isVisible());
    EXPECT_EQ(t.windows.grabbing(), nullptr);

    // The same windows come back with nothing drawn, and save once.
    t.pet->markWidget();
    // The same objects in the same order, not new ones that look alike.
    EXPECT_EQ(t.pet->pickers(), first);
    for (auto* picker : t.pet->pickers()) {
        EXPECT_TRUE(picker->isVisible());
        EXPECT_FALSE(picker->surface().selection().has_value());
        EXPECT_FALSE(picker->surface().tooSmall());
        EXPECT_TRUE(picker->surface().instruction().startsWith(QStringLiteral("Drag around a desktop widget")));
        EXPECT_TRUE(picker->surface().accessibleDescription().isEmpty());
    }
    QSignalSpy writes(t.defaults.get(), &platform::defaults::Defaults::changed);
    ASSERT_EQ(t.keyPicker(), key);
    t.press(*key, Qt::Key_Return);
    EXPECT_EQ(t.pet->zones().size(), 1u);
    // A picker that is shown again must not be connected a second time, so one Return gives one
    // write.
    EXPECT_EQ(writes.count(), 1);

    // Panel mode has pickers of its own; a screen that changed gets a new one over its new frame.
    t.pet->fitDock();
    // Only the first screen has a panel. The second reserves just its top bar, which does not
    // count as one.
    ASSERT_EQ(t.pet->pickers().size(), 1u);
    EXPECT_TRUE(t.pet->pickers()[0]->dock());
    t.press(*t.pet->pickers()[0], Qt::Key_Escape);
    // Keeps the id of the second screen and changes only its size, so a picker matched by id alone
    // would come back with the old geometry.
    Screen wider = sideScreen();
    wider.frame = Rect::make(1512, 0, 2560, 1440);
    wider.visibleFrame = Rect::make(1512, 0, 2560, 1410);
    t.screens.setDisplays({test::panelScreen(), wider});
    t.pet->markWidget();
    ASSERT_EQ(t.pet->pickers().size(), 2u);
    for (auto* picker : t.pet->pickers()) {
        EXPECT_FALSE(picker->dock());
        if (picker->screen().id == wider.id) {
            EXPECT_EQ(picker->screen().frame, wider.frame);
            EXPECT_EQ(picker->geometry().size(), QSize(2560, 1440));
        }
    }
}
