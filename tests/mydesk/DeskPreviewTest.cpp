/*
 * Checks the small picture of the desk on the My Desk page, first its geometry and then its
 * behaviour. The geometry tests call static functions with plain numbers and need no window. The
 * page tests open the dashboard, send mouse events to the preview and compare it with the real
 * player, bar, pet and notch, with the stored position and with the undo history. Some read pixels
 * from a grab or record paint events, since colour and redrawing show nowhere else.
 */
#include "app/bar/DesktopBarController.h"
#include "app/desktop-music/DesktopMusicController.h"
#include "app/mydesk/DeskPreview.h"
#include "app/mydesk/DeskPreviewBlock.h"
#include "app/mydesk/DeskPreviewDragRegion.h"
#include "app/notch/NotchLayouts.h"
#include "app/notch/QuickPanelController.h"
#include "app/pet/DeskCompanion.h"
#include "app/shell/VeskModel.h"

#include "tests/mydesk/MyDeskFixture.h"

#include <QApplication>
#include <QPaintEvent>

#include <cmath>
#include <functional>

namespace vesk::test {
namespace {

using Key = DesktopMusicStore::Key;

TEST(DeskPreviewGeometry, ReleasesCommitFromFourCanvasPointsTurningTheOffsetUpwards)
{
    // An offset counts once its horizontal and vertical parts add up to four canvas points. {-2,
    // 1.9} makes 3.9 and commits nothing, while {2, 2} makes 4. It is then divided by the scale,
    // and the vertical part is subtracted because desk coordinates grow upwards: 2 / 0.25 = 8, so
    // {100, 500} becomes {108, 492}.
    struct Case {
        QSizeF offset;
        double scale;
        std::optional<Point> committed;
    };
    const Case cases[] = {
        {{0, 0}, 0.25, std::nullopt},
        {{3, 0.5}, 0.25, std::nullopt},
        {{-2, 1.9}, 0.25, std::nullopt},
        {{2, 2}, 0.25, Point{108, 492}},
        {{-4, 0}, 0.5, Point{92, 500}},
        {{0, -6}, 0.5, Point{100, 512}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DeskPreview::committed({100, 500}, c.offset, c.scale), c.committed)
            << c.offset.width() << ", " << c.offset.height();
}

TEST(DeskPreviewGeometry, FixedLayersOnANarrowCanvasKeepTheirMinimums)
{
    // A quarter of the full sizes checked below would give a menu bar of 7.25 and a notch of 107.5
    // by 11.75, so the minimums of 14 and 150 by 25 take over. The notch stays centred, at half of
    // 430.
    const auto layers = DeskPreview::layers({430, 270}, 0.25);
    EXPECT_EQ(layers.menuBar, QRectF(0, 0, 430, 14));
    EXPECT_EQ(layers.notch.size(), QSizeF(150, 25));
    EXPECT_EQ(layers.notch.center(), QPointF(215, 14));
    EXPECT_EQ(layers.petSymbol, 10);
    // The pet's centre is at 0.66 of the width and 0.05 of the height: 430 * 0.66 = 283.8 and 270
    // * 0.05 = 13.5. The tolerance absorbs floating-point rounding.
    EXPECT_NEAR(layers.pet.center().x(), 283.8, 1e-9);
    EXPECT_NEAR(layers.pet.center().y(), 13.5, 1e-9);

    // At scale 1 the layers grow past the minimums.
    const auto large = DeskPreview::layers({1720, 1080}, 1);
    EXPECT_EQ(large.menuBar.height(), 29);
    // Written as centre minus half the size: the notch is centred at 860, half the canvas width,
    // and at 26 from the top.
    EXPECT_EQ(large.notch, QRectF(860 - 215, 26 - 23.5, 430, 47));
    EXPECT_EQ(large.petSymbol, 26);
}

TEST(DeskPreviewGeometry, WindowFramesMapFromTheScreensTopLeftWithoutClamping)
{
    // The screen starts at x = 1512, so a window at 1612 is 100 in, or 25 at a quarter. Its top
    // edge is 880 + 200 = 1080, the top of the screen, which maps to 0.
    const Rect screen = Rect::make(1512, 0, 1920, 1080);
    EXPECT_EQ(DeskPreview::previewRect(Rect::make(1612, 880, 400, 200), screen, 0.25), QRectF(25, 0, 100, 50));
    // This window sticks out to the left and below. Its left edge is (1412 - 1512) * 0.5 = -50,
    // its top edge at 100 lies 980 below the screen's top and gives 490, and neither is pulled
    // back inside.
    EXPECT_EQ(DeskPreview::previewRect(Rect::make(1412, -100, 200, 200), screen, 0.5), QRectF(-50, 490, 100, 100));
}

class DeskPreviewOnPage : public MyDeskFixture {
protected:
    DeskPreview& preview() const { return desk().preview(); }
    Point storedPosition() const
    {
        // Read from the store and not from the player, so the tests see what was saved.
        return DesktopMusicController::parsePoint(store.read<QString>(Key::position).value_or(QString()));
    }
    // A press, four movements and a release; the pointer's screen positions do not follow the
    // region, which moves with the surface under it.
    void drag(QWidget& region, QPoint by)
    {
        const QPointF start = QPointF(region.mapToGlobal(region.rect().center()));
        const auto send = [&region](QEvent::Type type, QPointF global, Qt::MouseButton button, Qt::MouseButtons held) {
            // The local position is worked out from the global one for every event, because the
            // region may have moved since the last. A fixed local position would add the surface's
            // own movement to the drag.
            QMouseEvent event(type, region.mapFromGlobal(global), global, button, held, {});
            QApplication::sendEvent(&region, &event);
        };
        send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
        // Moves carry no button of their own, only the held one, as Qt reports them. A drag by
        // {20, -12} passes through {5, -3}, {10, -6} and {15, -9}, and the release repeats the end
        // point.
        for (int i = 1; i <= 4; ++i)
            send(QEvent::MouseMove, start + QPointF(by) * i / 4, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, start + QPointF(by), Qt::LeftButton, Qt::NoButton);
        settle();
    }
};

TEST_F(DeskPreviewOnPage, ADragMovesTheStoredPositionByTheCommittedOffsetAndAPressOnlyChooses)
{
    install();
    player->setEnabled(true);
    player->placeOnDesk({400, 300}, primary());
    // The page opens with the bar selected, so that the press below visibly changes the choice to
    // the player.
    open(true, DeskSurface::bar);
    const double s = preview().scale();
    ASSERT_GT(s, 0);
    DeskPreviewDragRegion* region = preview().dragRegion(DeskSurface::music);
    ASSERT_TRUE(region && region->armed());
    ASSERT_TRUE(region->isVisibleTo(window.get()));

    // A press alone chooses the player and moves nothing.
    QTest::mouseClick(region, Qt::LeftButton, {}, region->rect().center());
    settle();
    EXPECT_EQ(board->selectedSurface(), DeskSurface::music);
    EXPECT_FALSE(history().canUndo());
    EXPECT_EQ(storedPosition(), (Point{400, 300}));

    drag(*region, {20, -12});
    // The same function the geometry test covers gives the expected point. 20 and 12 are well past
    // the threshold, so it holds a value. At a scale of 0.25 the player would go 80 right and 48
    // up, to {480, 348}.
    const Point expected = *DeskPreview::committed({400, 300}, QSizeF(20, -12), s);
    EXPECT_NEAR(storedPosition().x, expected.x, 0.5);
    EXPECT_NEAR(storedPosition().y, expected.y, 0.5);
    // After the release no surface is moving and no offset is left over. The preview's frame must
    // then come from the player's real position, or the offset would count twice.
    EXPECT_EQ(preview().moving(), std::nullopt);
    EXPECT_EQ(preview().translation(), QSizeF());
    EXPECT_EQ(preview().musicFrame(), player->frameOnDesk(primary()));
    // The whole drag is one step in the history, so one undo brings back the starting point, in
    // the store and in the preview.
    EXPECT_TRUE(undoneOnce());
    EXPECT_EQ(storedPosition(), (Point{400, 300}));
    EXPECT_EQ(preview().musicFrame(), player->frameOnDesk(primary()));
}

TEST_F(DeskPreviewOnPage, OutsideEditingAClickChoosesAndNothingDrags)
{
    install();
    player->setEnabled(true);
    panel->desktopBar().setEnabled(true);
    open(false);
    DeskPreviewDragRegion* region = preview().dragRegion(DeskSurface::bar);
    ASSERT_FALSE(region->armed());
    // Outside editing the region lets the mouse through, so the click belongs to the surface's own
    // element. It selects the bar and starts editing but records nothing to undo.
    EXPECT_TRUE(region->testAttribute(Qt::WA_TransparentForMouseEvents));
    QWidget* bar = preview().element(DeskSurface::bar);
    ASSERT_NE(bar, nullptr);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->rect().center());
    settle();
    EXPECT_EQ(board->selectedSurface(), DeskSurface::bar);
    EXPECT_TRUE(board->deskEditing());
    EXPECT_FALSE(history().canUndo());
}

TEST_F(DeskPreviewOnPage, SurfacesThatAreOffAreNeitherDrawnNorPressable)
{
    install();
    panel->setNotchEnabled(false);
    player->setEnabled(false);
    panel->desktopBar().setEnabled(false);
    panel->pet().setEnabled(false);
    open();
    // An element that is off does not exist at all, so there is nothing to draw, press or reach by
    // accessibility.
    for (const DeskSurface surface : deskSurfaces::allCases)
        EXPECT_EQ(preview().element(surface), nullptr) << rawText(surface).toStdString();
    render(QStringLiteral("my-desk-invitation"));

    // The surfaces come on while the page is open, so this also checks that the preview builds its
    // elements without being opened again.
    panel->setNotchEnabled(true);
    panel->pet().setEnabled(true);
    player->setEnabled(true);
    panel->desktopBar().setEnabled(true);
    settle();
    EXPECT_EQ(preview().element(DeskSurface::notch)->accessibleName(), QStringLiteral("Edit Notch"));
    EXPECT_EQ(preview().element(DeskSurface::music)->objectName(), QStringLiteral("desk-preview-music"));
    EXPECT_EQ(preview().element(DeskSurface::music)->accessibleName(), QStringLiteral("Live Music placement"));
    EXPECT_EQ(preview().element(DeskSurface::bar)->objectName(), QStringLiteral("desk-preview-bar"));
    EXPECT_EQ(preview().element(DeskSurface::bar)->accessibleName(), QStringLiteral("Desktop Bar placement"));
    EXPECT_GE(preview().barRect().height(), 24);
}

// Shown and idle, the page is drawn again only when the bar's clock turns to the next minute, and
// then only the bar; a vertical bar, or none, leaves the page as it is.
TEST_F(DeskPreviewOnPage, OnlyTheBarsClockRedrawsAndOnlyAtTheMinute)
{
    install();
    player->setEnabled(true);
    DesktopBarController& bar = panel->desktopBar();
    bar.setEnabled(true);
    // Both conditions have to hold for the test to mean anything: a vertical bar shows no time,
    // and a bar without the clock has nothing to turn.
    ASSERT_EQ(bar.orientation(), DesktopBarOrientation::horizontal);
    ASSERT_TRUE(std::ranges::count(bar.modules(), DesktopBarModule::clock)) << "the default bar has the clock";
    open(false);
    // What is drawn in the page's window (the bar's own window turns its clock too).
    struct Paints final : QObject {
        QWidget* window = nullptr;
        std::vector<std::pair<QWidget*, QRect>> seen;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            // A filter on the application sees events for every object, so non-widgets and widgets
            // of other windows are passed over. It returns false so that painting goes on as
            // usual.
            auto* widget = qobject_cast<QWidget*>(watched);
            if (event->type() == QEvent::Paint && widget && widget->window() == window)
                seen.emplace_back(widget, static_cast<QPaintEvent*>(event)->rect());
            return false;
        }
    } paints;
    paints.window = preview().window();
    qApp->installEventFilter(&paints);
    // Seconds left until the next full minute: 45 at a quarter past, and 60 exactly on the minute.
    const auto toMinute = [&] { return 60 - std::fmod(clock.now().unixSeconds(), 60.0); };

    // The filter is already recording, so a late paint during settle() would fail the check as
    // well. The clock then stops one second short of the minute, and the two seconds after that
    // carry it across.
    settle();
    advance(toMinute() - 1);
    EXPECT_TRUE(paints.seen.empty()) << "nothing turns within the minute";
    advance(2);
    ASSERT_FALSE(paints.seen.empty()) << "the clock turned";
    // The grounds below the canvas are drawn too, where the bar lies over them.
    QWidget* top = preview().window();
    // The bar's rectangle is rounded outwards, widened by a pixel on each side and moved into
    // window coordinates. The paint rectangles are mapped the same way, so widgets at any depth
    // can be compared.
    const QRect barArea =
        preview().barRect().toAlignedRect().adjusted(-1, -1, 1, 1).translated(preview().mapTo(top, QPoint(0, 0)));
    for (const auto& [widget, rect] : paints.seen) {
        const QRect onWindow(widget->mapTo(top, rect.topLeft()), rect.size());
        EXPECT_TRUE(barArea.contains(onWindow)) << widget->metaObject()->className() << " drawn beyond the bar";
    }

    for (const auto& [what, change] : std::vector<std::pair<const char*, std::function<void()>>>{
             {"a vertical bar, which shows no time", [&] { bar.setOrientation(DesktopBarOrientation::vertical); }},
             {"no bar", [&] { bar.setEnabled(false); }}}) {
        change();
        settle();
        // The change itself draws the page, so those paints are dropped before the clock is
        // carried past the next minute.
        paints.seen.clear();
        advance(toMinute() + 1);
        EXPECT_TRUE(paints.seen.empty()) << what;
    }
    qApp->removeEventFilter(&paints);
}

TEST_F(DeskPreviewOnPage, ThePetLightsUpWhenChosenAndTheOthersOnlyWhileEditing)
{
    install();
    panel->pet().setEnabled(true);
    player->setEnabled(true);
    open(false, DeskSurface::pet);
    const auto colourAt = [this](QPointF point) {
        // A grab is measured in device pixels, so a logical point is multiplied by the ratio
        // first: at a ratio of 2, (10, 5) reads the pixel (20, 10).
        return preview().grab().toImage().pixelColor((point * preview().devicePixelRatioF()).toPoint());
    };
    const auto layers = DeskPreview::layers(preview().size(), preview().scale());
    const QColor pet = colourAt(layers.pet.center());
    EXPECT_GT(pet.red(), 200);
    EXPECT_LT(pet.blue(), 120) << "the signal yellow, not the silver";

    // The player's outline: faint outside editing, the signal colour while it is chosen and edited.
    const auto edge = [this] {
        // The point lies 0.75 inside the top edge, on the outline and not on the player's face. It
        // is worked out anew for each reading.
        const QRectF music = preview().musicRect();
        return QPointF(music.center().x(), music.top() + 0.75);
    };
    const QColor faint = colourAt(edge());
    board->setSelectedSurface(DeskSurface::music);
    board->setDeskEditing(true);
    settle();
    const QColor lit = colourAt(edge());
    // Red minus blue measures how yellow the outline is, whatever its brightness. The rise of 60
    // rules out an outline that only became lighter.
    EXPECT_GT(lit.red() - lit.blue(), faint.red() - faint.blue() + 60);
}

TEST_F(DeskPreviewOnPage, TheNotchShowsAtMostFourModulesOfItsLayout)
{
    install();
    open();
    const auto layers = DeskPreview::layers(preview().size(), preview().scale());
    const QRectF notch = layers.notch;
    // Counts the separate light marks on a line through the middle of the notch. The step of half
    // a point finds thin strokes, and the flag makes a mark several samples wide count once.
    const auto inked = [&] {
        const QImage image = preview().grab().toImage();
        const double dpr = preview().devicePixelRatioF();
        int columns = 0;
        bool inside = false;
        for (double x = notch.left() + 30; x < notch.right() - 12; x += 0.5) {
            const QColor c = image.pixelColor(QPointF(x * dpr, notch.center().y() * dpr).toPoint());
            const bool ink = c.lightness() > 90;
            if (ink && !inside)
                ++columns;
            inside = ink;
        }
        return columns;
    };
    panel->layouts().replaceDeskModules({});
    settle();
    // With no modules the chevron still leaves marks, so this is the baseline that a filled notch
    // has to exceed.
    const int chevronOnly = inked();
    panel->layouts().replaceDeskModules(
        {Module::cpu, Module::gpu, Module::network, Module::storage, Module::power, Module::audio});
    settle();
    const int six = inked();
    // These are the first four of the six modules above. An equal count of marks shows that the
    // last two were not drawn, and the comparison with the baseline rules out that both pictures
    // were blank.
    panel->layouts().replaceDeskModules({Module::cpu, Module::gpu, Module::network, Module::storage});
    settle();
    EXPECT_GT(six, chevronOnly);
    EXPECT_EQ(inked(), six) << "six modules show as four";
}

TEST_F(DeskPreviewOnPage, Renders)
{
    struct Case {
        const char* name;
        VeskFinish finish;
        ColorScheme scheme;
        bool twoScreens;
        bool vertical;
    };
    const Case cases[] = {
        {"my-desk-overview-graphite-dark", VeskFinish::graphite, ColorScheme::dark, false, false},
        {"my-desk-overview-monochrome-light", VeskFinish::monochrome, ColorScheme::light, false, true},
        {"my-desk-overview-two-screens", VeskFinish::graphite, ColorScheme::light, true, false},
    };
    // Each case installs the desk and opens the page again, and sets its own displays, finish and
    // colour scheme, so the order of the cases does not matter.
    for (const Case& c : cases) {
        install();
        if (c.twoScreens)
            screens.addDisplay(secondDisplay());
        else
            screens.setDisplays({platform::screens::SimulatedScreens::builtInDisplay()});
        model->setFinish(c.finish);
        desktop.setColorScheme(c.scheme);
        player->setEnabled(true);
        panel->desktopBar().setEnabled(true);
        if (c.vertical)
            panel->desktopBar().setOrientation(DesktopBarOrientation::vertical);
        panel->pet().setEnabled(true);
        open();
        const QImage image = render(QString::fromLatin1(c.name));
        EXPECT_FALSE(image.isNull());
    }
    // The last case added a second display, which has to go before the picture of the notch being
    // edited with its advanced settings.
    screens.setDisplays({platform::screens::SimulatedScreens::builtInDisplay()});
    open(true, DeskSurface::notch);
    desk().setAdvanced(true);
    render(QStringLiteral("my-desk-edit-notch-advanced"));
}

} // namespace
} // namespace vesk::test
