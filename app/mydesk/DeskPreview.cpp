/*
 * Draws a small desk with the surfaces that are switched on, and lets the user choose them and
 * drag the music player and the bar. The owners' signals lead to readFrames, which stores the
 * frames in screen coordinates, and then to follow, which places the invisible click elements and
 * asks for a repaint. Painting and placing use the same rectangle methods, so a picture and its
 * click area stay together. A drag only shifts the drawn rectangle; on release the new origin
 * leaves as commitMove, and the owner's frame is read again.
 */
#include "app/mydesk/DeskPreview.h"

#include "app/bar/DesktopBarController.h"
#include "app/bar/DesktopBarModule.h"
#include "app/desktop-music/DesktopMusicController.h"
#include "app/music/MusicPresentationPreview.h"
#include "app/mydesk/DeskPreviewDragRegion.h"
#include "app/notch/NotchLayouts.h"
#include "app/notch/QuickPanelController.h"
#include "app/panel/PanelServices.h"
#include "app/pet/DeskCompanion.h"
#include "app/shell/VeskModel.h"
#include "shared/Measures.h"
#include "shared/design/Accessibility.h"
#include "shared/design/FinishPalette.h"
#include "shared/design/Fonts.h"
#include "shared/design/Symbols.h"
#include "shared/design/TelvarMark.h"
#include "shared/design/ViewEnvironment.h"

#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {

constexpr double menuBarPadding = 12;
// The smallest size the music miniature is laid out at; a narrower box gets a scaled-down picture
// instead of a tighter layout.
constexpr double miniatureWidth = 130;
constexpr double miniatureHeight = 65;
constexpr double barMinimumHeight = 24;
// Widens the pet's click area beyond its symbol: a 10 point symbol gets a 24 point target.
constexpr double petPadding = 7;

QColor white(double opacity)
{
    QColor color(Qt::white);
    color.setAlphaF(float(opacity));
    return color;
}

QColor black(double opacity)
{
    QColor color(Qt::black);
    color.setAlphaF(float(opacity));
    return color;
}

void fillMark(QPainter& painter, const QRectF& box, const QColor& color)
{
    painter.fillPath(TelvarMark().path(box), color);
}

double textWidth(const QFont& font, const QString& text)
{
    return QFontMetricsF(font).horizontalAdvance(text);
}

// A plain element over a surface: a click on it chooses the surface; assistive tools see one button.
class Element final : public QWidget {
public:
    Element(std::function<void()> press, QWidget* parent) : QWidget(parent), m_press(std::move(press))
    {
        presentAsButton(*this, m_press);
    }

protected:
    // Accepting the press keeps it from going on to the parent and makes Qt send the matching
    // release here.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Counts a left click only if it ends inside the element, so the user can slide off to
        // cancel.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_press();
    }

private:
    std::function<void()> m_press;
};

} // namespace

// Builds the click elements, the drag regions and the off-screen miniature before connecting any
// signal, because the handlers and the first follow at the end use them all.
DeskPreview::DeskPreview(VeskModel& model, QuickPanelController& panel, DesktopMusicController& player,
    platform::clock::Clock& clock, QWidget* parent)
    : QWidget(parent), m_model(model), m_panel(panel), m_player(player), m_clock(clock)
{
    setObjectName(QStringLiteral("my-desk-preview"));
    setAccessibleName(QStringLiteral("Desk preview"));
    markAsGroup(*this);
    // Later elements lie above earlier ones, so where surfaces overlap the later one takes the click.
    makeElement(DeskSurface::notch, QStringLiteral("Edit Notch"), QStringLiteral("desk-preview-notch"));
    makeElement(DeskSurface::music, QStringLiteral("Live Music placement"), QStringLiteral("desk-preview-music"));
    makeElement(DeskSurface::bar, QStringLiteral("Desktop Bar placement"), QStringLiteral("desk-preview-bar"));
    makeElement(DeskSurface::pet, deskSurfaces::title(DeskSurface::pet), QStringLiteral("desk-preview-pet"));
    // Only these two surfaces can be moved. Each region is a child of its element and is stretched
    // over it by placeElements, so it hides and moves with the element.
    for (const DeskSurface surface : {DeskSurface::music, DeskSurface::bar}) {
        auto* region = new DeskPreviewDragRegion(m_elements.at(surface));
        m_regions[surface] = region;
        connect(region, &DeskPreviewDragRegion::choose, this, [this, surface] { emit choose(surface); });
        connect(region, &DeskPreviewDragRegion::changed, this,
            [this, surface](QSizeF offset) { dragChanged(surface, offset); });
        connect(region, &DeskPreviewDragRegion::ended, this,
            [this, surface](QSizeF offset) { dragEnded(surface, offset); });
    }

    // Has no parent and is never shown: paintMusic renders it into an image. The unique pointer
    // owns it.
    m_miniature = std::make_unique<MusicPresentationPreview>(model.services(), player.layout());
    m_miniature->setAttribute(Qt::WA_DontShowOnScreen);
    ViewEnvironment::install(*m_miniature).setExplicitScheme(ColorScheme::dark);

    // The frames are read first, since follow places the elements from them.
    const auto frames = [this] {
        readFrames();
        follow();
    };
    connect(&player, &DesktopMusicController::enabledChanged, this, frames);
    connect(&player, &DesktopMusicController::layoutChanged, this, frames);
    connect(&player, &DesktopMusicController::scaleChanged, this, frames);
    connect(&player, &DesktopMusicController::frameChanged, this, frames);
    DesktopBarController& bar = panel.desktopBar();
    connect(&bar, &DesktopBarController::configurationChanged, this, frames);
    connect(&bar, &DesktopBarController::windowUpdated, this, frames);
    connect(&panel, &QuickPanelController::showsNotchTabChanged, this, &DeskPreview::follow);
    connect(&panel.layouts(), &NotchLayouts::layoutChanged, this, &DeskPreview::follow);
    connect(&panel.pet(), &DeskCompanion::enabledChanged, this, &DeskPreview::follow);
    // A new finish or track changes what is drawn but moves nothing, so the elements stay where
    // they are.
    connect(&model, &VeskModel::finishChanged, this, [this] {
        m_miniatureStale = true;
        update();
    });
    connect(&model.services(), &PanelServices::playbackChanged, this, [this] {
        m_miniatureStale = true;
        update();
    });
    // Compares the text with the one paintBar last drew, so volume steps that round to the same
    // percentage cost no repaint.
    const auto volume = [this] {
        if (volumeText() != m_shownVolume)
            update();
    };
    connect(&model, &VeskModel::audioChanged, this, volume);
    connect(&model, &VeskModel::volumePreviewChanged, this, volume);
    readFrames();
    follow();
}

DeskPreview::~DeskPreview()
{
    m_minute.cancel();
}

QWidget* DeskPreview::makeElement(DeskSurface surface, const QString& label, const QString& identifier)
{
    auto* element = new Element([this, surface] { emit choose(surface); }, this);
    element->setObjectName(identifier);
    element->setAccessibleName(label);
    m_elements[surface] = element;
    return element;
}

// Visibility is asked relative to the preview, so a surface that is on is still returned while the
// preview itself is hidden. Null means the surface is not shown on the canvas.
QWidget* DeskPreview::element(DeskSurface surface) const
{
    QWidget* element = m_elements.at(surface);
    return element->isVisibleTo(this) ? element : nullptr;
}

DeskPreviewDragRegion* DeskPreview::dragRegion(DeskSurface surface) const
{
    const auto found = m_regions.find(surface);
    return found == m_regions.end() ? nullptr : found->second;
}

// A new screen changes both the stored frames and the scale, so both are worked out again. Without
// a screen the elements are hidden and only the background is drawn.
void DeskPreview::setScreen(const std::optional<platform::screens::Screen>& screen)
{
    if (screen == m_screen)
        return;
    m_screen = screen;
    readFrames();
    follow();
}

void DeskPreview::setSelected(DeskSurface surface)
{
    if (surface == m_selected)
        return;
    m_selected = surface;
    update();
}

void DeskPreview::setEditing(bool editing)
{
    if (editing == m_editing)
        return;
    m_editing = editing;
    for (auto& [surface, region] : m_regions)
        region->setArmed(editing);
    update();
}

// Canvas points per screen point, taken from the width alone: a canvas 720 wide for a screen 1440
// wide gives 0.5. Zero stands for no usable screen, and committed refuses to divide by it.
double DeskPreview::scale() const
{
    if (!m_screen || m_screen->frame.width() <= 0)
        return 0;
    return width() / m_screen->frame.width();
}

// Places the surfaces that have no frame of their own. Each size shrinks with the scale down to a
// floor that keeps it legible: at 0.25 the notch would be 107.5 by 11.75 but becomes 150 by 25,
// centred 14 below the top.
DeskPreview::Layers DeskPreview::layers(QSizeF size, double s)
{
    Layers layers;
    layers.menuBar = QRectF(0, 0, size.width(), std::max(29 * s, 14.0));
    const double notchWidth = std::max(430 * s, 150.0);
    const double notchHeight = std::max(47 * s, 25.0);
    const QPointF notchCentre(size.width() * 0.5, std::max(26 * s, 14.0));
    layers.notch = QRectF(notchCentre.x() - notchWidth / 2, notchCentre.y() - notchHeight / 2, notchWidth, notchHeight);
    layers.petSymbol = std::max(26 * s, 10.0);
    const QPointF petCentre(size.width() * 0.66, 54 * s);
    layers.pet = QRectF(
        petCentre.x() - layers.petSymbol / 2, petCentre.y() - layers.petSymbol / 2, layers.petSymbol, layers.petSymbol);
    return layers;
}

// Screen coordinates count y upwards and the canvas counts it downwards, so the top comes from the
// distance between the two upper edges. On a screen from 0 to 900 at scale 0.5, a frame from y 100
// to 300 starts at 300 on the canvas and is 100 high.
QRectF DeskPreview::previewRect(const Rect& frame, const Rect& screen, double s)
{
    return QRectF(
        (frame.minX() - screen.minX()) * s, (screen.maxY() - frame.maxY()) * s, frame.width() * s, frame.height() * s);
}

// The reverse of previewRect for a drag: divides by the scale and turns y round. At 0.5, an offset
// of (20, 10) that passes the threshold takes the origin (100, 200) to (140, 180). A shorter drag,
// measured as the sum of both distances, gives nothing, so a shaky click does not move a window.
std::optional<Point> DeskPreview::committed(Point origin, QSizeF offset, double s)
{
    if (std::abs(offset.width()) + std::abs(offset.height()) < commitThreshold || s <= 0)
        return std::nullopt;
    return Point{origin.x + offset.width() / s, origin.y - offset.height() / s};
}

// Empty when there is no screen or the player is off; placeElements hides the element for an empty
// rectangle and paintMusic skips it. The drag offset is added here, so the picture and the click
// area move together.
QRectF DeskPreview::musicRect() const
{
    if (!m_screen || !m_player.enabled())
        return {};
    QRectF rect = previewRect(m_musicFrame, m_screen->frame, scale());
    if (m_moving == DeskSurface::music)
        rect.translate(m_translation.width(), m_translation.height());
    return rect;
}

QRectF DeskPreview::barRect() const
{
    if (!m_screen || !m_panel.desktopBar().enabled())
        return {};
    const QRectF frame = previewRect(m_barFrame, m_screen->frame, scale());
    // Never thinner than 24 points, about the frame's centre.
    QRectF rect(0, 0, frame.width(), std::max(frame.height(), barMinimumHeight));
    rect.moveCenter(frame.center());
    if (m_moving == DeskSurface::bar)
        rect.translate(m_translation.width(), m_translation.height());
    return rect;
}

void DeskPreview::readFrames()
{
    // A running drag keeps the frames of its press: the owners move the window only on release.
    if (m_moving || !m_screen)
        return;
    m_musicFrame = m_player.frameOnDesk(*m_screen);
    m_barFrame = m_panel.desktopBar().frameOnDesk(*m_screen);
    m_miniatureStale = true;
}

void DeskPreview::follow()
{
    placeElements();
    scheduleMinute();
    update();
}

// The stored frames are in screen coordinates and stay valid; only the scale has changed, so the
// elements are placed again without asking the owners.
void DeskPreview::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_miniatureStale = true;
    placeElements();
}

// The minute timer runs only while the preview is visible; showing it starts the timer and hiding
// it cancels it.
void DeskPreview::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    scheduleMinute();
}

void DeskPreview::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_minute.cancel();
}

void DeskPreview::placeElements()
{
    const double s = scale();
    const Layers fixed = layers(size(), s);
    const auto place = [this](DeskSurface surface, bool on, const QRectF& rect) {
        QWidget* element = m_elements.at(surface);
        element->setVisible(on && m_screen && !rect.isEmpty());
        element->setGeometry(rect.toAlignedRect());
        // The region is a child, so it takes the element's own rectangle, which starts at (0, 0),
        // and not its place on the canvas.
        if (const auto found = m_regions.find(surface); found != m_regions.end())
            found->second->setGeometry(element->rect());
    };
    place(DeskSurface::notch, m_panel.showsNotchTab(), fixed.notch);
    place(DeskSurface::music, m_player.enabled(), musicRect());
    place(DeskSurface::bar, m_panel.desktopBar().enabled(), barRect());
    place(DeskSurface::pet, m_panel.pet().enabled(),
        fixed.pet.adjusted(-petPadding, -petPadding, petPadding, petPadding));
}

// A vertical bar draws symbols without text, so it has no time to keep up to date.
bool DeskPreview::showsClock() const
{
    const DesktopBarController& bar = m_panel.desktopBar();
    const auto& modules = bar.modules();
    return bar.enabled() && bar.orientation() == DesktopBarOrientation::horizontal
        && std::find(modules.begin(), modules.end(), DesktopBarModule::clock) != modules.end();
}

// Keeps a single one-shot timer that ends at the next full minute and sets itself again. It
// cancels the timer when no clock is drawn, so it may be called after any change of state.
void DeskPreview::scheduleMinute()
{
    if (!showsClock() || !isVisible()) {
        m_minute.cancel();
        return;
    }
    if (m_minute.active())
        return;
    const double seconds = m_clock.now().unixSeconds();
    // At 42.5 seconds past the minute this waits 17.5; exactly on the minute it waits the full 60.
    const double untilMinute = 60 - std::fmod(seconds, 60.0);
    QPointer<DeskPreview> self(this);
    m_minute = m_clock.after(untilMinute, [self] {
        if (!self)
            return;
        // Emptied first, so the call to scheduleMinute below finds no timer running and sets the
        // next one.
        self->m_minute = {};
        // Only the bar's clock turned: the rest of the canvas and the page stay as drawn.
        self->update(self->barRect().toAlignedRect().adjusted(-1, -1, 1, 1));
        self->scheduleMinute();
    });
}

// The offset is the whole distance since the press, not a step since the last call: it replaces
// m_translation, and dragEnded adds it to the origin once.
void DeskPreview::dragChanged(DeskSurface surface, QSizeF offset)
{
    if (m_selected != surface)
        emit choose(surface);
    // Only what the moving surface leaves and enters is drawn again.
    const QRectF before = surface == DeskSurface::music ? musicRect() : barRect();
    m_moving = surface;
    m_translation = offset;
    placeElements();
    const QRectF after = surface == DeskSurface::music ? musicRect() : barRect();
    update(before.united(after).adjusted(-2, -2, 2, 2).toAlignedRect());
}

void DeskPreview::dragEnded(DeskSurface surface, QSizeF offset)
{
    const Rect& frame = surface == DeskSurface::music ? m_musicFrame : m_barFrame;
    // Worked out before anything is reset or sent, because frame refers to a member that
    // readFrames overwrites.
    const auto origin = committed(frame.origin, offset, scale());
    // Must come before commitMove: readFrames does nothing while m_moving is set, so a frame
    // change announced during the signal would be ignored.
    m_moving.reset();
    m_translation = {};
    if (origin)
        emit commitMove(surface, *origin);
    // Without a commit this puts the surface back at its owner's frame; after one it picks up the
    // place the owner gave it.
    readFrames();
    placeElements();
    update();
}

QColor DeskPreview::signalColor() const
{
    return signal(m_model.finish());
}

// A dash stands for an unknown volume, which keeps it apart from a real 0%.
QString DeskPreview::volumeText() const
{
    const auto volume = m_model.displayVolume();
    return volume ? QString::number(Measures::percent(*volume)) + QLatin1Char('%') : QStringLiteral("—");
}

// ---- drawing ----

void DeskPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    QPainterPath clip;
    clip.addRoundedRect(bounds, cornerRadius, cornerRadius);
    painter.setClipPath(clip);
    const double s = scale();
    const Layers fixed = layers(size(), s);
    const qreal ratio = devicePixelRatioF();
    if (m_ground.size() != size() * ratio) {
        m_ground = QPixmap(size() * ratio);
        // With the ratio set before the painter opens, the drawing below can use the widget's own
        // points. The fill is needed because a new pixmap starts with undefined content.
        m_ground.setDevicePixelRatio(ratio);
        m_ground.fill(Qt::transparent);
        QPainter ground(&m_ground);
        ground.setRenderHint(QPainter::Antialiasing);
        paintWallpaper(ground);
        paintMenuBar(ground, fixed.menuBar);
    }
    painter.drawPixmap(0, 0, m_ground);
    // Painted in the order in which the elements were stacked, so where two surfaces overlap the
    // one seen on top is also the one that takes the click.
    if (m_screen) {
        if (m_panel.showsNotchTab())
            paintNotch(painter, fixed.notch);
        if (m_player.enabled())
            paintMusic(painter, musicRect());
        if (m_panel.desktopBar().enabled())
            paintBar(painter, barRect());
        if (m_panel.pet().enabled())
            paintPet(painter, fixed.pet);
    }
    // The border is drawn without the clip, half a point inside the edge, so its full width of 1
    // lands on the canvas.
    painter.setClipping(false);
    painter.setPen(QPen(white(0.2), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5, cornerRadius - 0.5);
}

void DeskPreview::paintWallpaper(QPainter& painter) const
{
    const double w = width();
    const double h = height();
    QLinearGradient ground(0, 0, w, h);
    ground.setColorAt(0, Finish::grey(0.18));
    ground.setColorAt(1, Finish::grey(0.055));
    painter.fillRect(rect(), ground);
    painter.setPen(QPen(white(0.022), 28, Qt::SolidLine, Qt::FlatCap));
    painter.setBrush(Qt::NoBrush);
    // Five faint copies of one curve, each 12% of the height below the last: on a canvas 200 high
    // they start at y 90, 114, 138, 162 and 186. Where the thick strokes overlap they add up to a
    // lighter tone.
    for (int i = 0; i < 5; ++i) {
        const double d = h * i * 0.12;
        QPainterPath band(QPointF(0, 0.45 * h + d));
        band.cubicTo(QPointF(0.45 * w, -0.2 * h + d), QPointF(0.58 * w, 1.1 * h + d), QPointF(w, 0.13 * h + d));
        painter.drawPath(band);
    }
}

void DeskPreview::paintMenuBar(QPainter& painter, const QRectF& box) const
{
    painter.fillRect(box, black(0.18));
    const QColor silver = VeskFinishColors::silver();
    const double mid = box.center().y();
    fillMark(painter, QRectF(box.left() + menuBarPadding, mid - 5, 10, 10), silver);
    const QFont name = Fonts::font(8, QFont::DemiBold);
    painter.setFont(name);
    painter.setPen(silver);
    const QRectF nameBox(box.left() + menuBarPadding + 10 + 8, box.top(),
        textWidth(name, QStringLiteral("Tallowmere")) + 1, box.height());
    painter.drawText(nameBox, Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Tallowmere"));
    const double side = Symbols::side(8);
    // The symbols are set from the right edge inwards, so they keep their distance from it at any
    // width.
    const double right = box.right() - menuBarPadding;
    Symbols::draw(
        painter, QStringLiteral("battery.100percent"), QRectF(right - side, mid - side / 2, side, side), silver);
    Symbols::draw(painter, QStringLiteral("wifi"), QRectF(right - 2 * side - 8, mid - side / 2, side, side), silver);
}

void DeskPreview::paintNotch(QPainter& painter, const QRectF& box) const
{
    constexpr double radius = 12;
    // The upper corners stay square and only the lower ones are rounded, as the shape hangs from
    // the top of the screen.
    QPainterPath shape;
    shape.moveTo(box.topLeft());
    shape.lineTo(box.topRight());
    shape.lineTo(box.right(), box.bottom() - radius);
    shape.quadTo(box.bottomRight(), QPointF(box.right() - radius, box.bottom()));
    shape.lineTo(box.left() + radius, box.bottom());
    shape.quadTo(box.bottomLeft(), QPointF(box.left(), box.bottom() - radius));
    shape.closeSubpath();
    painter.fillPath(shape, Qt::black);
    painter.save();
    painter.setClipPath(shape, Qt::IntersectClip);

    const double mid = box.center().y();
    const QColor silver = VeskFinishColors::silver();
    fillMark(painter, QRectF(box.left() + 12, mid - 6, 12, 12), signalColor());
    // Fits one icon to each 17 points left after 70 for the mark, the chevron and the margins,
    // between 1 and 4. A box 150 wide gives 80 / 17, so 4; a layout with fewer modules shows just
    // those.
    const int count = std::clamp(int(std::floor((box.width() - 70) / 17)), 1, 4);
    const PanelLayout layout = m_panel.layouts().layout();
    const auto& modules = layout.modules();
    const int shown = std::min<int>(count, int(modules.size()));
    const double chevron = Symbols::side(7);
    double x = box.right() - 12 - chevron;
    Symbols::draw(painter, QStringLiteral("chevron.down"), QRectF(x, mid - chevron / 2, chevron, chevron), silver);
    const double iconSide = Symbols::side(9);
    // Goes from right to left, starting at the last icon shown, so the first module ends up
    // leftmost. Each step is a cell of 11 and a gap of 6, with the icon centred in its cell.
    for (int i = shown - 1; i >= 0; --i) {
        x -= 6 + 11;
        Symbols::draw(painter, icon(modules[std::size_t(i)]),
            QRectF(x + (11 - iconSide) / 2, mid - iconSide / 2, iconSide, iconSide), silver);
    }
    painter.restore();
    paintSelection(painter, box, DeskSurface::notch);
}

// Draws from a cached image, since rendering a whole widget tree on each repaint, such as during a
// drag, would be costly. The image is made again when it is marked stale or the laid-out size
// changes.
void DeskPreview::paintMusic(QPainter& painter, const QRectF& box)
{
    if (box.isEmpty())
        return;
    const double a = box.width();
    const double b = box.height();
    // A box 65 by 20 is laid out at 130 by 65 and drawn at half size, 65 by 32.5; the clip below
    // cuts off the rest. A box of 200 by 100 is laid out and drawn at its own size.
    const QSizeF laid(std::max(a, miniatureWidth), std::max(b, miniatureHeight));
    if (m_miniatureStale || m_miniatureImage.size() != (laid * 2).toSize()) {
        m_miniature->setLayout(m_player.layout());
        ViewEnvironment::install(*m_miniature).setFinish(m_model.finish());
        m_miniature->resize(laid.toSize());
        QImage image((laid * 2).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(Qt::transparent);
        // Leaving out the window background keeps the image transparent around the miniature's
        // content.
        m_miniature->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        m_miniatureImage = image;
        m_miniatureStale = false;
    }
    painter.save();
    painter.setClipRect(box, Qt::IntersectClip);
    const double k = std::min(a / miniatureWidth, 1.0);
    painter.drawImage(QRectF(box.topLeft(), laid * k), m_miniatureImage);
    painter.restore();
    paintSelection(painter, box, DeskSurface::music);
}

// Works in two passes: the first collects the items and their lengths, the second draws them once
// the free space is known. One position, at, runs along the bar in either orientation.
void DeskPreview::paintBar(QPainter& painter, const QRectF& box)
{
    if (box.isEmpty())
        return;
    const DesktopBarController& bar = m_panel.desktopBar();
    const bool vertical = bar.orientation() == DesktopBarOrientation::vertical;
    QPainterPath ground;
    ground.addRoundedRect(box, 9, 9);
    QLinearGradient fill(box.topLeft(), box.bottomLeft());
    fill.setColorAt(0, VeskFinishColors::gray());
    fill.setColorAt(1, Finish::grey(0.07));
    painter.fillPath(ground, fill);
    painter.save();
    painter.setClipPath(ground, Qt::IntersectClip);

    const QColor silver = VeskFinishColors::silver();
    const auto& modules = bar.modules();
    const double iconSide = Symbols::side(vertical ? 10 : 11);
    const QFont small = Fonts::font(10);
    // Each item is a length along the bar; every module is followed by an equal share of what is left.
    struct Item {
        enum Kind { mark, divider, symbol, text } kind;
        double length;
        QString content;
    };
    // The first group holds only the mark; each later group belongs to one module.
    std::vector<std::vector<Item>> groups;
    groups.push_back({Item{Item::mark, 12, {}}});
    const QString clock = QLocale().toString(m_clock.now().toQDateTime().time(), QLocale::ShortFormat);
    for (const DesktopBarModule module : modules) {
        std::vector<Item> group;
        if (!vertical)
            group.push_back({Item::divider, 1, {}});
        group.push_back({Item::symbol, iconSide, desktopBarModule::icon(module)});
        if (!vertical && module == DesktopBarModule::sound)
            group.push_back({Item::text, textWidth(small, volumeText()), volumeText()});
        if (!vertical && module == DesktopBarModule::clock)
            group.push_back({Item::text, textWidth(small, clock), clock});
        groups.push_back(std::move(group));
    }
    const double spacing = vertical ? 6 : 8;
    const double lead = vertical ? 6 : 12;
    double fixedLength = 0;
    int items = 0;
    for (const auto& group : groups)
        for (const Item& item : group) {
            fixedLength += item.length;
            ++items;
        }
    // Each share counts as an item, with its own spacing. A horizontal bar 300 long with two
    // modules and 14 point symbols has 5 items and 2 shares: 300 - 24 - 42 - 48 leaves 186, so 93
    // for each module, and the last share ends at 288, the lead of 12 before the edge.
    items += int(modules.size()); // the spaces after the modules
    const double along = vertical ? box.height() : box.width();
    const double free = along - 2 * lead - fixedLength - spacing * std::max(0, items - 1);
    // An overfull bar gets shares of zero; its items then run past the end and are cut by the
    // clip. The empty case avoids dividing by zero.
    const double share = modules.empty() ? 0 : std::max(0.0, free / double(modules.size()));
    const double across = vertical ? box.center().x() : box.center().y();
    double at = (vertical ? box.top() : box.left()) + lead;
    // Reads at by reference, so each call gives a box at the current position, centred across the
    // bar.
    const auto boxFor = [&](double length, double thickness) {
        return vertical ? QRectF(across - thickness / 2, at, thickness, length)
                        : QRectF(at, across - thickness / 2, length, thickness);
    };
    painter.setFont(small);
    painter.setPen(silver);
    for (std::size_t g = 0; g < groups.size(); ++g) {
        for (const Item& item : groups[g]) {
            switch (item.kind) {
            case Item::mark:
                fillMark(painter, boxFor(12, 12), signalColor());
                break;
            case Item::divider:
                painter.fillRect(boxFor(1, 15), white(0.15));
                break;
            case Item::symbol:
                Symbols::draw(painter, item.content, boxFor(iconSide, iconSide), silver);
                break;
            case Item::text:
                painter.drawText(boxFor(item.length + 1, 14), Qt::AlignCenter, item.content);
                break;
            }
            at += item.length + spacing;
        }
        // The mark's group gets no share, so the first module follows it at the normal spacing.
        if (g > 0)
            at += share + spacing;
    }
    painter.restore();
    paintSelection(painter, box, DeskSurface::bar);
    // Remembered for the volume handler in the constructor, which repaints only when the text
    // differs from this.
    m_shownVolume = volumeText();
}

// The selected pet shows by its colour instead of an outline, whether or not the desk is being
// edited.
void DeskPreview::paintPet(QPainter& painter, const QRectF& box) const
{
    const QColor tint = m_selected == DeskSurface::pet ? signalColor() : VeskFinishColors::silver();
    Symbols::draw(painter, QStringLiteral("pawprint.fill"), box, tint);
}

// The strong outline needs both the selection and editing; otherwise a faint hairline is drawn.
// The inset of half the line width keeps the stroke inside the box, so the music and bar areas
// that dragChanged repaints cover it.
void DeskPreview::paintSelection(QPainter& painter, const QRectF& box, DeskSurface surface) const
{
    const bool lit = m_selected == surface && m_editing;
    const double line = lit ? 1.5 : 0.6;
    painter.setPen(QPen(lit ? signalColor() : white(0.1), line));
    painter.setBrush(Qt::NoBrush);
    const double inset = line / 2;
    painter.drawRoundedRect(box.adjusted(inset, inset, -inset, -inset), 12, 12);
}

} // namespace vesk
