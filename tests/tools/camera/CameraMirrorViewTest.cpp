// The mirror's content rendered offscreen from a simulated session's frames: mirrored, cropped to
// fill, the close button's dimming, and what accessibility reads.
#include "app/tools/camera/CameraMirrorView.h"
#include "platform/camera/SimulatedCamera.h"
#include "platform/windows/Windows.h"

#include "tests/support/TestEnvironment.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QPainter>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace vesk::test {
namespace {

using platform::camera::SimulatedCamera;

// Red on the left half, blue on the right, with a yellow band at the far left and a white one at
// the far right that filling the 320 × 200 view must crop away.
QImage wideFrame()
{
    QImage frame(640, 240, QImage::Format_RGB32);
    QPainter p(&frame);
    p.fillRect(0, 0, 320, 240, Qt::red);
    p.fillRect(320, 0, 320, 240, Qt::blue);
    p.fillRect(0, 0, 100, 240, Qt::yellow);
    p.fillRect(540, 0, 100, 240, Qt::white);
    return frame;
}

// Taller than the view: red above, blue below, green bands at top and bottom beyond the crop.
QImage tallFrame()
{
    QImage frame(320, 400, QImage::Format_RGB32);
    QPainter p(&frame);
    p.fillRect(0, 0, 320, 200, Qt::red);
    p.fillRect(0, 200, 320, 200, Qt::blue);
    p.fillRect(0, 0, 320, 60, Qt::green);
    p.fillRect(0, 340, 320, 60, Qt::green);
    return frame;
}

QImage render(CameraMirrorView& view, const QString& name)
{
    QImage image(320, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // The picture alone: in the program the window behind it is clear.
    view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    image.save(renderPath(name));
    return image;
}

bool near(QColor a, QColor b, int tolerance = 12)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

class CameraMirrorViewTest : public ::testing::Test {
protected:
    CameraMirrorViewTest()
    {
        session = std::static_pointer_cast<SimulatedCamera::SimulatedSession>(camera.session(*camera.defaultDevice()));
        view = std::make_unique<CameraMirrorView>(*session);
        view->resize(320, 200);
        // Shown offscreen, so the size reaches the view and places its button.
        view->show();
    }

    SimulatedCamera camera;
    std::shared_ptr<SimulatedCamera::SimulatedSession> session;
    std::unique_ptr<CameraMirrorView> view;
};

TEST_F(CameraMirrorViewTest, TheFrameIsMirroredAndCroppedToFillNeverLetterboxed)
{
    session->deliver(wideFrame());
    QImage image = render(*view, QStringLiteral("camera-mirror-wide"));
    // The frame is scaled by 200/240 and its middle 384 columns shown, right to left.
    EXPECT_TRUE(near(image.pixelColor(80, 100), Qt::blue)) << "the camera's right shows on the left";
    EXPECT_TRUE(near(image.pixelColor(240, 100), Qt::red));
    for (const QPoint p : {QPoint(4, 100), QPoint(316, 100), QPoint(160, 2), QPoint(160, 197)}) {
        SCOPED_TRACE(p.x() * 1000 + p.y());
        const QColor c = image.pixelColor(p);
        EXPECT_FALSE(near(c, Qt::yellow) || near(c, Qt::white, 40) || near(c, Qt::black, 40)) << c.name().toStdString();
    }

    session->deliver(tallFrame());
    image = render(*view, QStringLiteral("camera-mirror-tall"));
    EXPECT_TRUE(near(image.pixelColor(160, 50), Qt::red));
    EXPECT_TRUE(near(image.pixelColor(160, 150), Qt::blue));
    for (const QPoint p : {QPoint(160, 3), QPoint(160, 196), QPoint(2, 100)})
        EXPECT_FALSE(near(image.pixelColor(p), Qt::green) || near(image.pixelColor(p), Qt::black, 40));

    // The rounded corners are clear.
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(image.pixelColor(319, 199).alpha(), 0);
}

// The session scales frames to cover the view, rounding one side up: such a frame is copied column
// for column, mirrored, its extra column cropped, with no blur from a half-pixel offset. Widths
// that do not divide into the copy's groups of four pixels end just as cleanly.
TEST_F(CameraMirrorViewTest, AFrameScaledToTheShownSizeIsCopiedPixelForPixel)
{
    EXPECT_EQ(session->shownSize(), QSize(320, 200)) << "the view asks for its size in device pixels";
    for (const int width : {320, 317}) {
        SCOPED_TRACE(width);
        view->resize(width, 200);
        QImage frame(width + 1, 200, QImage::Format_RGB32);
        frame.fill(Qt::gray);
        QPainter(&frame).fillRect(1, 0, 1, 200, Qt::red);
        QPainter(&frame).fillRect(width - 2, 0, 1, 200, Qt::green);
        session->deliver(frame);
        QImage image(width, 200, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        if (width == 320)
            image.save(renderPath(QStringLiteral("camera-mirror-exact")));
        EXPECT_TRUE(near(image.pixelColor(width - 2, 100), Qt::red, 4))
            << image.pixelColor(width - 2, 100).name().toStdString();
        EXPECT_TRUE(near(image.pixelColor(1, 100), Qt::green, 4)) << image.pixelColor(1, 100).name().toStdString();
        for (const int x : {2, width / 2, width - 3})
            EXPECT_TRUE(near(image.pixelColor(x, 100), Qt::gray, 4)) << x;
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << "the corners stay clear";
    }
}

// Stands in for the screen: keeps what it is given, or refuses as a display without the means.
class Screen final : public platform::windows::Presenter {
public:
    explicit Screen(bool takes) : m_takes(takes) {}
    bool present(QSize pixels, const std::function<void(QImage& picture)>& draw) override
    {
        if (!m_takes)
            return false;
        QImage picture(pixels, QImage::Format_ARGB32_Premultiplied);
        // Whatever the screen held before must not show through.
        picture.fill(Qt::magenta);
        draw(picture);
        pictures.push_back(picture);
        return true;
    }
    std::vector<QImage> pictures;

private:
    bool m_takes;
};

class PaintCount final : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

// Each new frame goes to the presenter finished, the close button drawn in, and is not painted
// through Qt; a presenter that refuses leaves the frame to the usual repaint.
TEST_F(CameraMirrorViewTest, NewFramesArePresentedWithTheButtonDrawnInOrPaintedWhenThePresenterRefuses)
{
    QSignalSpy shown(view.get(), &CameraMirrorView::frameShown);
    for (const bool takes : {true, false}) {
        SCOPED_TRACE(takes);
        auto owned = std::make_unique<Screen>(takes);
        Screen& screen = *owned;
        view->setPresenter(std::move(owned));
        PaintCount count;
        view->installEventFilter(&count);
        // What showing the view left to paint is painted first.
        for (int before = -1; before != count.paints;) {
            before = count.paints;
            QCoreApplication::processEvents();
        }
        count.paints = 0;
        shown.clear();

        session->deliver(wideFrame());
        QCoreApplication::processEvents();
        const int paints = count.paints, frames = int(shown.count());
        view->removeEventFilter(&count);
        const QImage rendered = render(*view, QStringLiteral("camera-mirror-presented"));
        if (takes) {
            ASSERT_EQ(screen.pictures.size(), 1u);
            EXPECT_EQ(paints, 0) << "a presented frame is not painted again";
            EXPECT_EQ(frames, 1);
            // What the screen got is what the window would have painted, button and all.
            const QImage& picture = screen.pictures.front();
            ASSERT_EQ(picture.size(), QSize(320, 200));
            for (const QPoint p : {QPoint(80, 100), QPoint(240, 100), QPoint(293, 19), QPoint(301, 19), QPoint(0, 0),
                     QPoint(319, 199), QPoint(160, 0)}) {
                SCOPED_TRACE(p.x() * 1000 + p.y());
                EXPECT_TRUE(near(picture.pixelColor(p), rendered.pixelColor(p), 2))
                    << picture.pixelColor(p).name().toStdString() << " " << rendered.pixelColor(p).name().toStdString();
                EXPECT_EQ(picture.pixelColor(p).alpha(), rendered.pixelColor(p).alpha());
            }
        } else {
            EXPECT_TRUE(screen.pictures.empty());
            EXPECT_GE(paints, 1) << "a refused frame is painted as usual";
            EXPECT_GE(frames, 1);
        }
    }
}

TEST_F(CameraMirrorViewTest, TheCloseButtonIsDimmedUntilThePointerIsOverTheMirror)
{
    session->deliver(wideFrame());
    auto* button = qobject_cast<QAbstractButton*>(view->closeButton());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->geometry(), QRect(290, 8, 22, 22));
    EXPECT_EQ(button->accessibleName(), QStringLiteral("Close Mirror"));
    EXPECT_EQ(view->accessibleName(), QStringLiteral("Camera mirror"));

    // Inside the circle, beside the cross: the circle's black at 55 % over the picture's red, by
    // the button's opacity.
    const QPoint ring(293, 19);
    QImage image = render(*view, QStringLiteral("camera-mirror-idle"));
    EXPECT_DOUBLE_EQ(view->closeOpacity(), 0.6);
    EXPECT_NEAR(image.pixelColor(ring).red(), 255 * (1 - 0.55 * 0.6), 8);

    QEnterEvent enter(QPointF(100, 100), QPointF(100, 100), QPointF(100, 100));
    QCoreApplication::sendEvent(view.get(), &enter);
    image = render(*view, QStringLiteral("camera-mirror-hover"));
    EXPECT_DOUBLE_EQ(view->closeOpacity(), 1.0);
    EXPECT_NEAR(image.pixelColor(ring).red(), 255 * (1 - 0.55), 8);
    // The cross itself is white.
    EXPECT_GT(image.pixelColor(301, 19).green(), 200);

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(view.get(), &leave);
    EXPECT_DOUBLE_EQ(view->closeOpacity(), 0.6);
}

TEST_F(CameraMirrorViewTest, BeforeTheFirstFrameTheMirrorIsBlackInsideItsFaintEdge)
{
    const QImage image = render(*view, QStringLiteral("camera-mirror-empty"));
    EXPECT_TRUE(near(image.pixelColor(160, 100), Qt::black, 2));
    // The 1-point inner line: white at 18 % over black.
    EXPECT_NEAR(image.pixelColor(160, 0).red(), 255 * 0.18, 12);
}

} // namespace
} // namespace vesk::test
