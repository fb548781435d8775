// The bar's face, grips, menu, clock, size control and settings sheet, rendered offscreen; every
// render is saved under build/renders/.
#include "app/bar/BarClock.h"
#include "app/bar/BarGrips.h"
#include "app/bar/BarMenu.h"
#include "app/bar/BarTileSlot.h"
#include "app/bar/DesktopBarScaleControl.h"
#include "app/bar/DesktopBarSettings.h"
#include "shared/design/FinishPalette.h"

#include "tests/bar/BarFixture.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <cmath>

using namespace vesk;
using namespace vesk::test;
using M = DesktopBarModule;

namespace {

// Returns the pixels that the checks read and saves the same image for viewing. The result of
// save() is not looked at, so a picture that cannot be written does not fail a test.
QImage render(QWidget& widget, const QString& name)
{
    QImage image = widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    image.save(renderPath(name));
    return image;
}

// Compares channel by channel and leaves alpha out: with the default tolerance red 100 matches 112
// but not 113. Where transparency matters, the caller has to check alpha itself.
bool near(QColor a, QColor b, int tolerance = 12)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

class BarViews : public BarFixture {
protected:
    // Needs an enabled bar, because window() is dereferenced without a check. The face is reached
    // through the window, so do not keep the reference across hiding the bar.
    DesktopBarFace& face() { return bar().window()->face(); }
};

TEST_F(BarViews, TheFaceDrawsItsBodySlotsAndMarkInEveryOrientationFinishAndScale)
{
    for (const auto orientation : desktopBar::orientations)
        for (const auto finish : {VeskFinish::graphite, VeskFinish::monochrome})
            for (const double scale : {0.65, 1.0, 1.6}) {
                // The name carries orientation, finish and scale in percent, so no combination
                // overwrites another's picture, and the trace below names the one that failed.
                const QString name = QStringLiteral("bar-face-%1-%2-%3")
                                         .arg(json::rawText(orientation), json::rawText(finish))
                                         .arg(qRound(scale * 100));
                SCOPED_TRACE(name.toStdString());
                store(shown([&](auto& c) {
                    c.orientation = orientation;
                    c.scale = scale;
                }));
                installBar();
                model->setFinish(finish);
                settle();
                DesktopBarPanel& window = *bar().window();
                const QImage image = render(window, name);
                const bool vertical = orientation == DesktopBarOrientation::vertical;
                // The window's size in pixels is the scaled length rounded to a whole number: 662
                // × 0.65 = 430.3 gives 430, and 88 × 1.6 = 140.8 gives 141. This counts on one
                // pixel per point in the grab.
                ASSERT_EQ(image.width(), std::lround((vertical ? 88 : 662) * scale));
                // Rounded corners leave the very corner clear.
                EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
                // The body is dark, lighter at the top than at the bottom.
                const int across = vertical ? image.width() / 2 : 3;
                // Both samples lie on the middle column, clear of the rounded corners, and about
                // three points in from the edge. The cast cuts the scaled inset down: 1 pixel at
                // 0.65, 3 at 1.0 and 4 at 1.6.
                const QColor top = image.pixelColor(vertical ? across : image.width() / 2, static_cast<int>(3 * scale));
                const QColor bottom = image.pixelColor(
                    vertical ? across : image.width() / 2, image.height() - static_cast<int>(3 * scale));
                EXPECT_GT(top.lightness(), bottom.lightness());
                EXPECT_LT(top.lightness(), 90);
                // A separator stands before the first tile: 7 + 31 points along the bar, or 7 + 36.
                const QPointF separator = vertical ? QPointF(44, 43.5) : QPointF(38.5, 32);
                // Takes a place in unscaled points and reads the pixel that contains it. Rounding
                // down matters for thin lines: 38.5 × 1.6 = 61.6 lies in pixel 61, whereas
                // rounding to the nearest would read pixel 62.
                const auto pixel = [&](QPointF p) {
                    return image.pixelColor(int(std::floor(p.x() * scale)), int(std::floor(p.y() * scale)));
                };
                const QColor line = pixel(separator);
                // Three points further along the bar is past the separator but still on the body,
                // so the comparison holds whatever shade the finish gives the body.
                const QColor beside = pixel(separator + (vertical ? QPointF(0, 3) : QPointF(3, 0)));
                EXPECT_GT(line.lightness(), beside.lightness() + 8);
                // The brand mark in the finish's signal colour somewhere in its 19 by 17 box.
                const QPointF brand = vertical ? QPointF(44, 25) : QPointF(22.5, 32);
                // One matching pixel is enough, and both loops stop at it. Searching the box
                // rather than testing one point keeps the check free of the mark's exact shape.
                bool marked = false;
                for (int dx = -9; dx <= 9 && !marked; ++dx)
                    for (int dy = -8; dy <= 8 && !marked; ++dy)
                        marked =
                            near(image.pixelColor(((brand + QPointF(dx, dy)) * scale).toPoint()), signal(finish), 20);
                EXPECT_TRUE(marked);
            }
}

TEST_F(BarViews, EachSlotTakesExactlyItsModulesLengthAndTheListScrollsWhenShort)
{
    store(shown([](auto&) {}));
    installBar();
    double along = 0;
    for (const M m : bar().modules()) {
        BarTileSlot* slot = face().tile(m);
        ASSERT_NE(slot, nullptr);
        // The slots must follow one another without gaps, each starting where the widths before it
        // end. `along` therefore adds up the unrounded widths, and only the finished rectangle is
        // rounded.
        EXPECT_EQ(slot->geometry(), QRectF(along, 0, desktopBarModule::preferredWidth(m), 64).toRect());
        along += desktopBarModule::preferredWidth(m);
    }
    // 109 points of the length belong to the fixed items, which leaves 662 − 109 = 553 for the
    // list, the sum of the module widths.
    EXPECT_EQ(face().moduleList().width(), 662 - 109);
    // A screen too narrow for the bar cuts the window; the fixed items keep their size, the list scrolls.
    screens.changeDisplay(laptop().id, [](auto& s) { s.visibleFrame = Rect::make(0, 25, 500, 875); });
    // A visible width of 500 less 12 points at each end gives 476, and the list alone gives way,
    // down to 367.
    EXPECT_EQ(bar().deskFrame()->size.width, 476);
    EXPECT_EQ(face().moduleList().width(), 476 - 109);
    // The policy only hides the scroll bar. Its range still exists and must be above zero, or the
    // modules beyond the cut could not be reached.
    EXPECT_EQ(face().moduleList().horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_GT(face().moduleList().horizontalScrollBar()->maximum(), 0);
    render(*bar().window(), QStringLiteral("bar-face-cut"));
}

TEST_F(BarViews, TheBrandMenuSwapsItsOrientationRowAndEveryRowClosesBothMenusFirst)
{
    store(shown([](auto&) {}));
    installBar();
    panel->install(*model, {});
    settle();
    // The menu window is asked for only after the menu has been opened.
    face().setBrandMenu(true);
    BarMenu* menu = face().brandMenuWindow();
    ASSERT_NE(menu, nullptr);
    QStringList titles;
    // The order of the child rows is the order on screen, and the clicks on rows[0] and
    // rows.back() further down rely on it.
    for (auto* row : menu->findChildren<BarMenuRow*>())
        titles << row->title();
    EXPECT_EQ(titles,
        (QStringList{QStringLiteral("Edit Desktop Bar…"), QStringLiteral("Open Dashboard"),
            QStringLiteral("Desk Sessions…"), QStringLiteral("Make vertical"), QStringLiteral("Hide Desktop Bar")}));
    EXPECT_EQ(menu->findChildren<QWidget*>(QStringLiteral("desktop-bar-menu-divider")).size(), 1);
    render(*menu, QStringLiteral("bar-brand-menu"));
    auto* orientation = menu->findChild<BarMenuRow*>(QStringLiteral("desktop-bar-menu-orientation"));
    // The symbol, like the title, shows what a click would make of the bar, not how it stands now:
    // the horizontal bar offers the portrait shape.
    EXPECT_EQ(orientation->symbol(), QStringLiteral("rectangle.portrait"));

    // The second menu is opened as well, so that the click has two menus to close.
    face().setAppsMenu(true);
    std::vector<std::pair<bool, bool>> seen;
    // Records the state of both menus at the very moment the configuration changes. Looking only
    // after click() has returned could not tell whether they closed before or after the action.
    QObject::connect(&bar(), &DesktopBarController::configurationChanged, &bar(),
        [&] { seen.emplace_back(face().brandMenu(), face().appsMenu()); });
    orientation->click();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), (std::pair{false, false})) << "both menus close before the action runs";
    EXPECT_EQ(bar().orientation(), DesktopBarOrientation::vertical);
    // The row found before the click is asked again, so its title and symbol must change in place;
    // a row made anew would leave this pointer stale.
    EXPECT_EQ(orientation->title(), QStringLiteral("Make horizontal"));
    EXPECT_EQ(orientation->symbol(), QStringLiteral("rectangle"));

    // The orientation row closed the menu, so it is opened again before the remaining rows are
    // tried.
    face().setBrandMenu(true);
    auto rows = menu->findChildren<BarMenuRow*>();
    rows[0]->click();
    EXPECT_EQ(model->dashboardSheet(), DashboardSheet::bar);
    rows.back()->click();
    EXPECT_FALSE(bar().enabled());
    EXPECT_FALSE(bar().window());
    // Carries out deletions posted with deleteLater() now, without waiting for an event loop.
    // Treat the menu and row pointers above as dangling from here on.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(BarViews, TheResizeGripReadsAndStepsItsPercent)
{
    store(shown([](auto&) {}));
    installBar();
    auto* grip = face().findChild<BarResizeHandle*>();
    ASSERT_NE(grip, nullptr);
    // The interface belongs to Qt's accessibility cache, so the test does not delete it. The same
    // one is read after each change, which requires its value text to be worked out from the bar's
    // current scale.
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(grip);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("Resize Desktop Bar"));
    EXPECT_EQ(a->childCount(), 0);
    for (const auto& [scale, text] :
        std::vector<std::pair<double, const char*>>{{1, "100 percent"}, {0.65, "65 percent"}, {1.234, "123 percent"}}) {
        bar().restoreConfiguration(shown([scale](auto& c) { c.scale = scale; }));
        EXPECT_EQ(a->text(QAccessible::Value), QString::fromUtf8(text));
    }
    QSignalSpy edited(&bar(), &DesktopBarController::userEdited);
    bar().setScale(1.6);
    ASSERT_NE(a->actionInterface(), nullptr);
    // At the upper limit of 1.6 a step up changes nothing, but it is still reported as an edit.
    a->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    EXPECT_EQ(bar().scale(), 1.6);
    EXPECT_EQ(a->text(QAccessible::Value), QStringLiteral("160 percent"));
    a->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
    EXPECT_NEAR(bar().scale(), 1.55, 1e-9);
    // The three are setScale(), the step up that was held at the limit, and the step down by 0.05.
    EXPECT_EQ(edited.count(), 3);
}

TEST_F(BarViews, GripsMoveAndResizeFromThePointersTravel)
{
    store(shown([](auto&) {}));
    installBar();
    auto* drag = face().findChild<BarDragHandle*>();
    auto* resize = face().findChild<BarResizeHandle*>();
    ASSERT_TRUE(drag && resize);
    EXPECT_EQ(drag->cursor().shape(), Qt::OpenHandCursor);
    EXPECT_EQ(resize->cursor().shape(), Qt::SizeHorCursor);
    QSignalSpy edited(&bar(), &DesktopBarController::userEdited);
    // The local position stays at (1, 1) while the global one travels, so the grips have to
    // measure by the global position; the window moves under the pointer, and a local position
    // would mislead them. sendEvent() delivers before it returns, so results can be checked on the
    // next line.
    const auto send = [](QWidget* w, QEvent::Type type, QPointF global) {
        QMouseEvent e(type, QPointF(1, 1), global, Qt::LeftButton,
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    };
    // In Qt's space y grows downward: 30 right and 20 down moves the bar 30 right and 20 lower.
    send(drag, QEvent::MouseButtonPress, {500, 500});
    send(drag, QEvent::MouseMove, {530, 520});
    // From the centred origin (389, 33) this gives 389 + 30 = 419 and 33 − 20 = 13. That is below
    // the visible area's edge at 25, so the frame is not held inside the area during the drag.
    EXPECT_EQ(bar().deskFrame()->origin, (Point{419, 13}));
    EXPECT_EQ(edited.count(), 0) << "nothing stored before release";
    send(drag, QEvent::MouseButtonRelease, {530, 520});
    EXPECT_EQ(edited.count(), 1);
    EXPECT_EQ(bar().placement(), DesktopBarPlacement::free);

    // A press and release without movement saves once and keeps the scale.
    send(resize, QEvent::MouseButtonPress, {900, 500});
    send(resize, QEvent::MouseButtonRelease, {900, 500});
    EXPECT_EQ(edited.count(), 2);
    EXPECT_EQ(bar().scale(), 1);
    // Travel of 66 points grows the length by as much; beyond the limit it stops at 1.6, and the
    // way back counts from the press, not from the last move.
    send(resize, QEvent::MouseButtonPress, {900, 500});
    send(resize, QEvent::MouseMove, {966, 500});
    // The scale follows from the length: (662 + 66) / 662 is about 1.1.
    EXPECT_NEAR(bar().deskFrame()->size.width, 662 + 66, 1e-9);
    send(resize, QEvent::MouseMove, {2000, 500});
    EXPECT_EQ(bar().scale(), 1.6);
    // This is 132 points left of the press, so the length must be 530. Counted from the previous
    // move at 2000 it would be far shorter and stop at the lower limit.
    send(resize, QEvent::MouseMove, {900 - 132, 500});
    EXPECT_NEAR(bar().deskFrame()->size.width, 662 - 132, 1e-9);
    EXPECT_EQ(edited.count(), 2);
    // The release is sent from the point of the press, yet the stored scale is that of the last
    // move: the release saves what was previewed and does not measure again.
    send(resize, QEvent::MouseButtonRelease, {900, 500});
    EXPECT_EQ(edited.count(), 3);
    EXPECT_NEAR(stored()->scale.value_or(0), 1 - 132.0 / 662, 1e-9);

    bar().setOrientation(DesktopBarOrientation::vertical);
    EXPECT_EQ(resize->cursor().shape(), Qt::SizeVerCursor);
}

TEST_F(BarViews, TheClockShowsTheHoursAndMinutesAtComputedPixels)
{
    struct Case {
        int hour, minute;
    };
    const QColor signalColour = signal(VeskFinish::graphite);
    // Only 17:45 shows the hands apart. At 0:00 and 12:00 both point to twelve, so the hour hand
    // and the empty part of the dial are checked for 17:45 alone.
    for (const Case c : {Case{17, 45}, Case{0, 0}, Case{12, 0}}) {
        SCOPED_TRACE(c.hour);
        // 25 by 25 points at four pixels a point.
        QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            // The inner block ends the painter before the image is saved and read.
            QPainter painter(&image);
            painter.scale(4, 4);
            BarClock::draw(painter, QSizeF(25, 25), c.hour, c.minute, signalColour);
        }
        image.save(renderPath(QStringLiteral("bar-clock-%1-%2").arg(c.hour).arg(c.minute)));
        const double r = 11.5;
        // Turns a radius in points and a fraction of a full clockwise turn from twelve into a
        // pixel. Image y grows downwards, hence the minus before the cosine: turn 0 lies above the
        // centre, 0.25 to its right.
        const auto at = [&](double radius, double turn) {
            const double a = turn * 2 * M_PI;
            return (QPointF(12.5 + radius * std::sin(a), 12.5 - radius * std::cos(a)) * 4).toPoint();
        };
        EXPECT_TRUE(near(image.pixelColor(at(0.6 * r, BarClock::minuteTurn(c.minute))), signalColour, 30));
        if (c.minute == 45) {
            // The hour hand moves on with the minutes: 17 counts as 5 on the dial, and 45 minutes
            // add 0.75, so the turn is 5.75 / 12, a little before six.
            EXPECT_EQ(BarClock::hourTurn(17, 45), 5.75 / 12);
            EXPECT_TRUE(near(image.pixelColor(at(0.35 * r, 5.75 / 12)), Qt::white, 30));
            // Nothing drawn where the hands are not: towards three o'clock, inside the ticks.
            EXPECT_LT(image.pixelColor(at(0.6 * r, 0.25)).alpha(), 140);
        }
        // A tick at twelve, between radius 9.5 and 11.5.
        EXPECT_GT(image.pixelColor(at(10.5, 0)).lightness(), 60);
    }
}

TEST_F(BarViews, TheSizeControlWarnsOncePerEditAndSavesOnce)
{
    store(shown([](auto&) {}));
    installBar();
    int warned = 0;
    // The callback counts the warnings. The control keeps working on the bar passed in, so the bar
    // must outlive it.
    DesktopBarScaleControl control(bar(), QStringLiteral("desktop-bar-size"), [&] { ++warned; });
    QSlider& slider = control.slider();
    EXPECT_EQ(control.percent().text(), QStringLiteral("100%"));
    QSignalSpy edited(&bar(), &DesktopBarController::userEdited);

    // Setting the slider down makes the moves that follow one edit, as a held mouse button would:
    // three positions, one warning, and nothing stored until the slider is let go.
    slider.setSliderDown(true);
    for (int p : {8, 10, 12})
        slider.setSliderPosition(p);
    EXPECT_EQ(warned, 1);
    EXPECT_EQ(edited.count(), 0);
    EXPECT_EQ(control.percent().text(), QStringLiteral("125%")) << "the percent follows the drag live";
    // The bar is already free during the drag, although nothing has been stored yet.
    EXPECT_EQ(bar().placement(), DesktopBarPlacement::free);
    slider.setSliderDown(false);
    EXPECT_EQ(edited.count(), 1);
    EXPECT_NEAR(stored()->scale.value_or(0), 1.25, 1e-9);

    // A step without a drag warns and stores at once.
    QTest::keyClick(&slider, Qt::Key_Right);
    EXPECT_EQ(warned, 2);
    EXPECT_EQ(edited.count(), 2);
    // One key press is one slider step, 0.05 of scale, from 1.25 to 1.3.
    EXPECT_NEAR(bar().scale(), 1.3, 1e-9);

    // A change from elsewhere only moves the knob.
    bar().setScale(1.234);
    EXPECT_EQ(warned, 2);
    EXPECT_EQ(edited.count(), 3);
    EXPECT_EQ(control.percent().text(), QStringLiteral("123%"));
    bar().setScale(1.6);
    EXPECT_EQ(control.percent().text(), QStringLiteral("160%"));
    EXPECT_EQ(slider.value(), slider.maximum());
    EXPECT_EQ(slider.accessibleName(), QStringLiteral("Desktop Bar size"));
}

TEST_F(BarViews, TheSheetListsTheModulesAndMovesRowsRatherThanMakingThem)
{
    installBar();
    // The sheet is rendered and clicked but never shown on screen. isVisible() would therefore be
    // false for every child, and the checks below ask isVisibleTo(&sheet) instead.
    DesktopBarSettings sheet(bar());
    sheet.adjustSize();
    EXPECT_EQ(sheet.width(), 448);
    render(sheet, QStringLiteral("bar-settings-default"));
    // Reads the order of the rows from the last part of their object names, so renaming those
    // objects breaks the checks below.
    const auto names = [&] {
        QStringList out;
        for (QWidget* row : sheet.moduleRows())
            out << row->objectName().section(QLatin1Char('-'), -1);
        return out;
    };
    EXPECT_EQ(names(),
        (QStringList{QStringLiteral("apps"), QStringLiteral("music"), QStringLiteral("sound"), QStringLiteral("clock"),
            QStringLiteral("power"), QStringLiteral("session"), QStringLiteral("smart")}));
    const auto toggle = [&](const char* raw) {
        return sheet.findChild<QCheckBox*>(QStringLiteral("bar-toggle-") + QString::fromLatin1(raw));
    };
    const auto move = [&](const char* raw, const char* way) {
        return sheet.findChild<QToolButton*>(
            QStringLiteral("desktop-bar-move-%1-%2").arg(QString::fromLatin1(raw), QString::fromLatin1(way)));
    };
    for (const char* on : {"apps", "music", "sound", "clock"})
        EXPECT_TRUE(toggle(on)->isChecked()) << on;
    for (const char* off : {"power", "session", "smart"}) {
        EXPECT_FALSE(toggle(off)->isChecked()) << off;
        // A module that is off has no place in the bar's order, so its row offers no move buttons.
        EXPECT_FALSE(move(off, "up")->isVisibleTo(&sheet)) << off;
    }
    EXPECT_FALSE(move("apps", "up")->isEnabled());
    EXPECT_TRUE(move("apps", "down")->isEnabled());
    EXPECT_FALSE(move("clock", "down")->isEnabled());
    // Up in the list means earlier on the bar, which for a horizontal bar is spoken as left.
    EXPECT_EQ(move("clock", "up")->accessibleName(), QStringLiteral("Move Clock left"));
    auto* smartNote = sheet.findChild<QLabel*>(QStringLiteral("desktop-bar-smart-note"));
    EXPECT_FALSE(smartNote->isVisibleTo(&sheet));

    QWidget* smartRow = sheet.moduleRow(M::smart);
    toggle("smart")->click();
    // A module switched on joins behind the last one that is on: apps, music, sound and clock hold
    // places 0 to 3, so smart lands at 4, ahead of power and session.
    EXPECT_EQ(names().at(4), QStringLiteral("smart"));
    EXPECT_EQ(sheet.moduleRows().at(4), smartRow) << "the same row, moved";
    EXPECT_TRUE(smartNote->isVisibleTo(&sheet));

    // Dock mode: apps on and locked; the note speaks of the desktop's panel.
    toggle("apps")->click();
    EXPECT_EQ(names().front(), QStringLiteral("music"));
    bar().setMode(DesktopBarMode::dock);
    EXPECT_EQ(names().front(), QStringLiteral("apps"));
    EXPECT_FALSE(toggle("apps")->isEnabled());
    EXPECT_EQ(sheet.findChild<QLabel*>(QStringLiteral("desktop-bar-mode-note"))->text(),
        QStringLiteral("Use the bar as your launcher. To reclaim the bottom edge, set your desktop’s panel to hide "
                       "automatically."));
    render(sheet, QStringLiteral("bar-settings-dock"));

    // A single module cannot be switched off.
    bar().setMode(DesktopBarMode::desktop);
    // Clock becomes the only module in the list, and its switch must lock so that the list cannot
    // be emptied from the sheet.
    bar().restoreConfiguration(shown([](auto& c) { c.modules = {M::clock}; }));
    EXPECT_FALSE(toggle("clock")->isEnabled());

    QSignalSpy dismissed(&sheet, &DesktopBarSettings::dismiss);
    sheet.findChild<QPushButton*>(QStringLiteral("desktop-bar-done"))->click();
    EXPECT_EQ(dismissed.count(), 1);
}
