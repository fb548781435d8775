/*
 * Flies the notes along curves into the mouth, working out each frame from the clock's time
 * instead of advancing stored positions. The constructor samples every curve once, with running
 * lengths. From then on frame() asks note() where each note is, keeps the answers in m_notes and
 * requests a repaint of the old and new rectangles. paintEvent() reads those stored answers, so a
 * late paint still shows the last computed frame. The frame callback is cancelled after the last
 * arrival or on destruction.
 */
#include "app/pet/PetNoteFlight.h"

#include "shared/design/Fonts.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {

// Start points as fractions of the view, y up; the constructor flips y. On a 1000 by 800 view
// {0.04, 0.77} becomes x 40 and y 800 - 616 = 184 from the top.
constexpr std::array<std::pair<double, double>, PetNoteFlight::noteCount> starts{
    {{0.04, 0.77}, {0.94, 0.2}, {0.32, 0.96}, {0.77, 0.05}, {0.97, 0.83}, {0.05, 0.23}, {0.68, 0.96}, {0.25, 0.07}}};
constexpr int pieces = 48;
// A note's box is 30 by 32; the margin leaves room for its shadow.
constexpr double boxWidth = 30, boxHeight = 32, margin = 3;

double opacityAt(double f)
{
    if (f < 0.12)
        return f / 0.12;
    if (f <= 0.91)
        return 1;
    return std::max(0.0, (1 - f) / 0.09);
}

} // namespace

PetNoteFlight::PetNoteFlight(platform::clock::Clock& clock, const Rect& screen, Point mouth, double start, bool reduced,
    bool monochrome, QWidget* parent)
    : QWidget(parent),
      m_clock(clock),
      m_size(screen.width(), screen.height()),
      m_mouth(mouth.x - screen.minX(), screen.height() - (mouth.y - screen.minY())),
      m_start(start),
      m_reduced(reduced),
      m_monochrome(monochrome)
{
    setObjectName(QStringLiteral("pet-note-flight"));
    setAccessibleName(label);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(m_size.toSize());
    for (int i = 0; i < noteCount; ++i) {
        Path& path = m_paths[std::size_t(i)];
        // One point of length 0 makes along() return the mouth for every fraction, so with reduced
        // motion the notes only fade and shrink there.
        if (reduced) {
            path.points = {m_mouth};
            path.lengths = {0};
            continue;
        }
        const auto [fx, fy] = starts[std::size_t(i)];
        const QPointF from(fx * m_size.width(), m_size.height() - fy * m_size.height());
        // The control point sits halfway, pushed 48 sideways by turns and 72 up (y grows downward
        // here), which bends neighbouring notes to opposite sides.
        const QPointF control = (from + m_mouth) / 2 + QPointF(i % 2 == 0 ? 48 : -48, -72);
        double length = 0;
        for (int k = 0; k <= pieces; ++k) {
            const double t = double(k) / pieces;
            // A quadratic Bézier: t = 0 is the start point, t = 1 the mouth. Equal steps of t are
            // not equal distances, hence the running length kept beside each point.
            const QPointF p = (1 - t) * (1 - t) * from + 2 * (1 - t) * t * control + t * t * m_mouth;
            if (k > 0) {
                const QPointF d = p - path.points.back();
                length += std::hypot(d.x(), d.y());
            }
            path.points.push_back(p);
            path.lengths.push_back(length);
        }
    }
    // The guarded pointer turns a callback that outlives the widget into a no-op.
    QPointer self(this);
    m_frames = m_clock.frames([self](double now) {
        if (self)
            self->frame(now);
    });
    // Fills m_notes without waiting for the first tick. It must follow the assignment of m_frames,
    // because frame() may cancel that handle at once if the last arrival has passed.
    frame(m_clock.uptime());
}

PetNoteFlight::~PetNoteFlight()
{
    m_frames.cancel();
}

// Notes 0, 3 and 6 get the beamed glyph. colour() and sprite() test i % 3 in the same way, which
// is what lets two cached images serve all the notes; change the three together.
QString PetNoteFlight::glyph(int i)
{
    return i % 3 == 0 ? QStringLiteral("\u266B") : QStringLiteral("\u266A");
}

QColor PetNoteFlight::colour(int i) const
{
    return i % 3 == 0 && !m_monochrome ? QColor::fromRgbF(1, 0.79f, 0.24f) : QColor(Qt::white);
}

// Finds the point at a share of the curve's length, for even speed. With lengths 0, 10, 30 and
// fraction 0.5, wanted is 15, k is 2 and u is 5 / 20, a quarter of the way along the second piece.
QPointF PetNoteFlight::along(const Path& path, double fraction) const
{
    const double total = path.lengths.back();
    if (path.points.size() < 2 || !(total > 0))
        return path.points.back();
    const double wanted = std::clamp(fraction, 0.0, 1.0) * total;
    const auto it = std::lower_bound(path.lengths.begin(), path.lengths.end(), wanted);
    // A wanted length of 0 finds index 0; raising it to 1 keeps k - 1 valid.
    const std::size_t k = std::max<std::size_t>(1, std::size_t(it - path.lengths.begin()));
    if (k >= path.points.size())
        return path.points.back();
    const double a = path.lengths[k - 1], b = path.lengths[k];
    const double u = b > a ? (wanted - a) / (b - a) : 0;
    return path.points[k - 1] + (path.points[k] - path.points[k - 1]) * u;
}

std::optional<PetNoteFlight::Note> PetNoteFlight::note(int i, double now) const
{
    const double flight = flightTime();
    // A note leaves one flight time before its arrival: note 0 arrives 1.08 s after the start, so
    // it sets off at 0.10 s, or at 0.85 s with reduced motion.
    const double local = now - (m_start + arrival(i) - flight);
    if (local < 0 || local > flight)
        return std::nullopt;
    const double f = local / flight;
    const double from = m_reduced ? 0.45 : 1;
    // The scale runs in a straight line down to 0.26 at the mouth: from 1 it is 0.63 halfway.
    return Note{along(m_paths[std::size_t(i)], f), opacityAt(f), from + (0.26 - from) * f};
}

QRect PetNoteFlight::noteRect(const Note& note) const
{
    // At scale 1 this is 36 by 38 before rounding outward; the extra pixel on each side leaves
    // room for smoothed edges.
    const double w = (boxWidth + 2 * margin) * note.scale, h = (boxHeight + 2 * margin) * note.scale;
    return QRectF(note.centre.x() - w / 2, note.centre.y() - h / 2, w, h).toAlignedRect().adjusted(-1, -1, 1, 1);
}

const QImage& PetNoteFlight::sprite(int i)
{
    QImage& image = m_sprites[i % 3 == 0 ? 0 : 1];
    const double ratio = devicePixelRatioF() > 0 ? devicePixelRatioF() : 2;
    // The cached image is redrawn when the pixel ratio changes, as on a move to another display.
    if (!image.isNull() && image.devicePixelRatio() == ratio)
        return image;
    const QSizeF box(boxWidth + 2 * margin, boxHeight + 2 * margin);
    image = QImage((box * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(Fonts::font(23, QFont::DemiBold));
    const QRectF text(margin, margin, boxWidth, boxHeight);
    // A soft black shadow one point below: a few faint copies stand in for the blur.
    p.setPen(QColor(0, 0, 0, 70));
    for (const QPointF d : {QPointF(0, 1), QPointF(-1, 1), QPointF(1, 1), QPointF(0, 2), QPointF(0, 0)})
        p.drawText(text.translated(d), Qt::AlignCenter, glyph(i));
    p.setPen(colour(i));
    p.drawText(text, Qt::AlignCenter, glyph(i));
    return image;
}

void PetNoteFlight::frame(double now)
{
    QRegion damage, covered;
    for (int i = 0; i < noteCount; ++i) {
        auto& shown = m_notes[std::size_t(i)];
        // The old rectangle must be taken before the note is overwritten, or its pixels would
        // never be cleared.
        if (shown)
            damage += noteRect(*shown);
        shown = note(i, now);
        if (shown) {
            damage += noteRect(*shown);
            covered += noteRect(*shown);
        }
    }
    // The rest of this frame still runs, so the last note's old rectangle is repainted as empty.
    if (now > m_start + arrival(noteCount - 1))
        m_frames.cancel(); // every note has landed
    if (covered != m_covered) {
        m_covered = covered;
        emit coveredChanged(covered);
    }
    if (damage.isEmpty())
        return;
    update(damage);
    emit damaged(damage);
}

void PetNoteFlight::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // Source mode replaces pixels with clear ones; drawing transparent over them in the normal
    // mode would leave the old notes visible.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect& r : event->region())
        painter.fillRect(r, Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int i = 0; i < noteCount; ++i) {
        const auto& shown = m_notes[std::size_t(i)];
        if (!shown || shown->opacity <= 0)
            continue;
        const QImage& image = sprite(i);
        const QSizeF size = QSizeF(boxWidth + 2 * margin, boxHeight + 2 * margin) * shown->scale;
        painter.setOpacity(shown->opacity);
        painter.drawImage(QRectF(shown->centre - QPointF(size.width() / 2, size.height() / 2), size), image);
    }
}

} // namespace vesk
