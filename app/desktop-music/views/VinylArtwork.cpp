/*
 * Paints a vinyl record from layers whose shapes are mostly fractions of its diameter, so one set
 * of proportions serves every size. The layers are static and take the painter and diameter as
 * arguments, which lets them be painted together or one by one. The view keeps the decoded cover
 * and a record description that borrows a pointer to it; its setters change that description and
 * request a repaint, and the paint event hands the painter to the record.
 */
#include "app/desktop-music/views/VinylArtwork.h"

#include "shared/design/Accessibility.h"
#include "shared/design/Shadows.h"
#include "shared/design/Shapes.h"
#include "shared/design/Symbols.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {

QColor white(double level)
{
    return QColor::fromRgbF(float(level), float(level), float(level));
}
QColor white(double level, double opacity)
{
    return QColor::fromRgbF(float(level), float(level), float(level), float(opacity));
}

QPainterPath circlePath(const QRectF& rect)
{
    QPainterPath path;
    path.addEllipse(rect);
    return path;
}

} // namespace

double VinylTonearm::tubeWidth(double size)
{
    // The floor keeps the tube visible on small records; it applies below a diameter of about 43.
    return std::max(0.023 * size, 1.0);
}

void VinylTonearm::paint(QPainter& painter, double s, double angleDegrees)
{
    if (s <= 0)
        return;
    const QPointF pivot = VinylTonearm::pivot(s);
    const double length = 0.26 * s;
    const double headWidth = 0.05 * s;
    const double headHeight = 0.061 * s;
    const double tube = tubeWidth(s);

    // The arm in its own frame: the top centre, the rotation anchor, at the origin.
    QPainterPath tubePath = Shapes::capsule(QRectF(-tube / 2, 0, tube, length - headHeight));
    QPainterPath headPath =
        Shapes::continuousRoundedRect(QRectF(-headWidth / 2, length - headHeight, headWidth, headHeight), 0.012 * s);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Moving to the pivot before rotating makes the arm swing about its top end. At s = 100 and 37
    // degrees the tip lands near (69, 37), over the record; at -13 degrees it lies near (91, 41).
    painter.translate(pivot);
    painter.rotate(angleDegrees);
    // One shadow for the joined outline, drawn first, so that neither part casts a shadow on the
    // other.
    Shadows::draw(painter, tubePath.united(headPath), QColor::fromRgbF(0, 0, 0, 0.8f), 1.2, QPointF(1, 1));
    painter.setPen(Qt::NoPen);
    painter.setBrush(white(0.68));
    painter.drawPath(tubePath);
    painter.setBrush(white(0.87));
    painter.drawPath(headPath);
    painter.restore();

    // Painted after the restore, so the knob covers the arm's top end and its gradient stays
    // upright at any arm angle.
    const QRectF knob = Shapes::circle(pivot, 0.093 * s);
    QLinearGradient fill(knob.topLeft(), knob.bottomLeft());
    fill.setColorAt(0, white(0.41));
    fill.setColorAt(1, white(0.11));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(knob);
    Shapes::strokeInsideEllipse(painter, knob, Shapes::borderPen(white(1, 0.35), 0.7));
    painter.restore();
}

double VinylArtwork::spindleDiameter(double size)
{
    // The minimum of 3 applies to records smaller than about 64.
    return std::max(0.047 * size, 3.0);
}

void VinylArtwork::paint(QPainter& painter) const
{
    if (size <= 0)
        return;
    // Layers go from back to front: the shading and grooves must lie over the cover, and the
    // tonearm over everything.
    if (drawsShadow)
        paintShadow(painter, size);
    paintDisc(painter, size);
    paintCover(painter, image, size, rotation);
    paintRotationInvariant(painter, size);
    if (drawsTonearm)
        VinylTonearm::paint(painter, size, VinylTonearm::angle(playing));
}

void VinylArtwork::paintShadow(QPainter& painter, double s)
{
    if (s <= 0)
        return;
    // Both lengths grow with the record: at s = 100 they are 3.5 and a downward shift of 2.5.
    Shadows::draw(
        painter, circlePath(QRectF(0, 0, s, s)), QColor::fromRgbF(0, 0, 0, 0.45f), 0.035 * s, QPointF(0, 0.025 * s));
}

void VinylArtwork::paintDisc(QPainter& painter, double s)
{
    if (s <= 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(white(0.064));
    painter.drawEllipse(QRectF(0, 0, s, s));
    painter.restore();
}

void VinylArtwork::paintCover(QPainter& painter, const QImage* image, double s, double rotation)
{
    if (s <= 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (image && !image->isNull()) {
        // One unit smaller on each side, so a thin ring of the disc stays visible around the
        // cover.
        const QRectF face(1, 1, s - 2, s - 2);
        // Turns the cover about the record's centre: the origin moves there, rotates and moves
        // back. Without the two moves the cover would swing around the top-left corner.
        painter.translate(s / 2, s / 2);
        painter.rotate(rotation);
        painter.translate(-s / 2, -s / 2);
        // The clip is a circle about the same centre, so the rotation does not alter its outline;
        // the restore below removes it.
        painter.setClipPath(circlePath(face));
        CoverImage::drawFilling(painter, *image, face);
    } else {
        const double side = Symbols::side(0.34 * s);
        // The placeholder ignores the rotation and sits a little above the centre: at s = 100 its
        // box is centred on (50, 45).
        const QRectF box(s / 2 - side / 2, s / 2 - 0.05 * s - side / 2, side, side);
        Symbols::draw(painter, QStringLiteral("music.note"), box, white(1, 0.67), QFont::Medium);
    }
    painter.restore();
}

void VinylArtwork::paintRotationInvariant(QPainter& painter, double s)
{
    if (s <= 0)
        return;
    const QRectF frame(0, 0, s, s);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);

    // The outer 35 % of the radius darkens towards the rim.
    QRadialGradient shading(frame.center(), s / 2);
    shading.setColorAt(0, Qt::transparent);
    // Transparent up to this stop: with s = 100 the radius is 50 and the darkening begins 32.5
    // from the centre.
    shading.setColorAt(0.65, Qt::transparent);
    shading.setColorAt(1, QColor::fromRgbF(0, 0, 0, 0.52f));
    painter.setBrush(shading);
    painter.drawEllipse(frame);

    for (int i = 0; i < 12; ++i) {
        // At s = 100 the insets run from 2.7 to 24.7 in steps of 2. Rings 0, 3, 6 and 9 are light
        // and the other eight dark.
        const double inset = (0.027 + 0.02 * i) * s;
        const QColor ink = i % 3 == 0 ? white(1, 0.17) : QColor::fromRgbF(0, 0, 0, 0.22f);
        Shapes::strokeInsideEllipse(
            painter, frame.adjusted(inset, inset, -inset, -inset), Shapes::borderPen(ink, 0.65));
    }

    // Light at the top left and dark at the bottom right; the highlight would wander if this layer
    // turned with the cover.
    QLinearGradient rim(frame.topLeft(), frame.bottomRight());
    rim.setColorAt(0, white(1, 0.55));
    rim.setColorAt(1, QColor::fromRgbF(0, 0, 0, 0.75f));
    Shapes::strokeInsideEllipse(painter, frame, Shapes::borderPen(rim, 1.5));

    const QRectF spindle = Shapes::centredSquare(frame, spindleDiameter(s));
    painter.setBrush(white(0.08));
    painter.drawEllipse(spindle);
    Shapes::strokeInsideEllipse(painter, spindle, Shapes::borderPen(white(1, 0.78), 0.7));
    painter.restore();
}

VinylArtworkView::VinylArtworkView(double size, QWidget* parent) : QWidget(parent)
{
    hideFromAccessibility(*this);
    setAttribute(Qt::WA_TranslucentBackground);
    setSize(size);
}

void VinylArtworkView::setCover(const QByteArray& bytes)
{
    if (!m_cover.setBytes(bytes))
        return;
    // The record only borrows the image, so its pointer is taken again whenever the cover reports
    // a change.
    m_record.image = m_cover.image();
    update();
}

void VinylArtworkView::setCoverLongestSide(int pixels)
{
    if (!m_cover.setLongestSide(pixels))
        return;
    m_record.image = m_cover.image();
    update();
}

void VinylArtworkView::setSize(double size)
{
    // A negative size becomes 0, at which paint() draws nothing. The widget's side is rounded up,
    // so a size of 102.5 gets 103 pixels, while the record keeps the exact value.
    m_record.size = std::max(size, 0.0);
    const int side = int(std::ceil(m_record.size));
    setFixedSize(side, side);
    update();
}

void VinylArtworkView::setPlaying(bool playing)
{
    if (m_record.playing == playing)
        return;
    m_record.playing = playing;
    update();
}

void VinylArtworkView::setRotation(double degrees)
{
    m_record.rotation = degrees;
    // Qt merges pending updates, so several angles set before the next paint cost one repaint.
    update();
}

void VinylArtworkView::setDrawsTonearm(bool draws)
{
    m_record.drawsTonearm = draws;
    update();
}

void VinylArtworkView::setDrawsShadow(bool draws)
{
    m_record.drawsShadow = draws;
    update();
}

QSize VinylArtworkView::sizeHint() const
{
    const int side = int(std::ceil(m_record.size));
    return {side, side};
}

void VinylArtworkView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_record.paint(painter);
}

} // namespace vesk
