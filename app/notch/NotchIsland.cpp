/*
 * Draws one glance in the panel that drops below the notch and animates its arrival, its changes
 * and its departure. Animation callbacks write plain fields such as presence, opacity, lit amount
 * and gauge values, then ask for a repaint, and painting derives the picture from those fields
 * alone. The owner calls enter once the island is in place, setGlance for new content, and leave
 * with a callback that tells when it is gone. Gauges play their run-up on enter; content that
 * arrives after that jumps to its final state. A tap is reported as a signal.
 */
#include "app/notch/NotchIsland.h"

#include "app/notch/NotchText.h"
#include "shared/design/FinishPalette.h"
#include "shared/design/Fonts.h"
#include "shared/design/Shadows.h"
#include "shared/design/Shapes.h"
#include "shared/design/Symbols.h"
#include "shared/design/ViewEnvironment.h"

#include <QBitmap>
#include <QHash>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace vesk {

namespace {

// The width of the battery's fill at 100 percent.
constexpr double batteryFillWidth = 32;
// The peak of the pulse and also the alpha of the blurred glow; painting divides by it, so both
// uses must share one value.
constexpr double glowOpacity = 0.55;

// Fades and the symbol replacement.
Timing fadeTiming()
{
    return Timing::easeInOut(0.35);
}

// The island's way in and out, and the strip's drop with it.
Timing islandSpring()
{
    return Timing::spring(0.34, 0.78);
}

// The outline of a symbol as drawn in `box`, for its shadow; made once per name and size.
QPainterPath symbolShape(const QString& name, const QRectF& box)
{
    // Shapes are cached at the origin for the life of the program and moved to the box on each
    // call, so one entry serves every position.
    static QHash<QString, QPainterPath> shapes;
    constexpr double scale = 4;
    const double side = std::min(box.width(), box.height());
    const QString key = name + QLatin1Char('@') + QString::number(side);
    auto found = shapes.find(key);
    if (found == shapes.end()) {
        // Tracing a bitmap gives stepped edges, so the symbol is rendered at four times its size
        // and the path scaled back: a side of 10 is traced at 40 pixels.
        const QImage mask = Symbols::pixmap(name, side, Qt::black, QFont::Bold, scale).toImage();
        QPainterPath traced;
        traced.addRegion(QRegion(QBitmap::fromImage(mask.createAlphaMask())));
        found = shapes.insert(key, QTransform::fromScale(1 / scale, 1 / scale).map(traced).simplified());
    }
    return found->translated(box.center().x() - side / 2, box.center().y() - side / 2);
}

} // namespace

// Movement goes through the animator that knows about reduce motion, while fades use one that does
// not, so they still play when movement is reduced.
NotchIsland::NotchIsland(const Glance& glance, VeskFinish finish, platform::clock::Clock& clock, QWidget* parent)
    : QWidget(parent),
      m_glance(glance),
      m_finish(finish),
      m_reduceMotion(ViewEnvironment::reduceMotionOf(this)),
      m_animator(clock, m_reduceMotion),
      m_fades(clock)
{
    setObjectName(QStringLiteral("vesk-notch-island"));
    setCursor(Qt::PointingHandCursor);
    // The first glance sets the lit amount and the symbol directly, so a new island opens with
    // them in place and only later changes ease.
    if (const auto level = levelRow(glance)) {
        m_litShown = level->lit;
        m_symbol = level->symbol;
    }
}

void NotchIsland::setGlance(const Glance& glance, VeskFinish finish)
{
    if (glance == m_glance && finish == m_finish)
        return;
    // Compared before the new glance is stored; afterwards both sides would be the same.
    const bool gaugeChanged = glance.activity() != m_glance.activity();
    m_glance = glance;
    m_finish = finish;
    easeLit();
    // Before enter nothing is settled, because startGauges will still play the gauges from there.
    replaceSymbol();
    // The gauges play for a new island only; new content under the same key shows its end state.
    if (gaugeChanged && m_shown)
        settleGauges();
    update();
}

void NotchIsland::easeLit()
{
    const auto level = levelRow(m_glance);
    const double target = level ? level->lit : 0;
    // The old ease is stopped and the new one starts from the amount on screen, so quick volume
    // steps run on without a jump: at 5.4 lit with a target of 7 it goes on from 5.4.
    m_animator.cancel(m_litMove);
    m_litMove = 0;
    if (target == m_litShown)
        return;
    m_litMove = m_animator.animate(m_litShown, target, Timing::easeOut(0.12), [this](double lit) {
        m_litShown = lit;
        update();
    });
}

void NotchIsland::replaceSymbol()
{
    const auto level = levelRow(m_glance);
    // A glance without a level leaves the remembered symbol alone.
    if (!level || level->symbol == m_symbol)
        return;
    m_symbolBefore = m_symbol;
    m_symbol = level->symbol;
    // A change in the middle of a swap starts again at 0, with the symbol that was coming in now
    // treated as the old one.
    m_fades.cancel(m_swapMove);
    m_swapMove = m_fades.animate(0, 1, fadeTiming(), [this](double swap) {
        m_swap = swap;
        update();
    });
}

void NotchIsland::fade(double to, std::function<void()> done)
{
    // Starts at the current opacity, so a fade out that interrupts a fade in carries on from where
    // it was.
    m_fades.cancel(m_fadeMove);
    m_fadeMove = m_fades.animate(
        m_opacity, to, fadeTiming(),
        [this](double opacity) {
            m_opacity = opacity;
            update();
        },
        std::move(done));
}

void NotchIsland::enter()
{
    // From here on setGlance settles changed gauges instead of leaving them for startGauges.
    m_shown = true;
    m_animator.cancel(m_presenceMove);
    // With reduced motion the island takes its full place at once and only its opacity changes.
    if (m_reduceMotion()) {
        m_presence = 1;
        fade(1);
    } else {
        // Presence is not capped, so the spring may carry the island slightly too low: 1.05 at a
        // height of 60 draws it 3 points down. Opacity is clamped because it has to stay between 0
        // and 1. The parent repaints too, as the black behind follows the island.
        m_presenceMove = m_animator.animate(m_presence, 1, islandSpring(), [this](double presence) {
            m_presence = presence;
            m_opacity = std::clamp(presence, 0.0, 1.0);
            update();
            if (parentWidget())
                parentWidget()->update();
        });
    }
    startGauges();
}

void NotchIsland::leave(std::function<void()> gone)
{
    m_animator.cancel(m_presenceMove);
    m_presenceMove = 0;
    if (m_reduceMotion()) {
        // It stays in place, so the strip stays down while it fades.
        fade(0, std::move(gone));
        return;
    }
    // A fade still running would write the opacity against the spring, which sets it from
    // presence.
    m_fades.cancel(m_fadeMove);
    m_presenceMove = m_animator.animate(
        m_presence, 0, islandSpring(),
        [this](double presence) {
            // A spring may swing past the top edge; out of sight is out of sight.
            m_presence = std::max(0.0, presence);
            m_opacity = std::clamp(presence, 0.0, 1.0);
            update();
            if (parentWidget())
                parentWidget()->update();
        },
        std::move(gone));
}

double NotchIsland::batteryFill() const
{
    // An almost empty battery keeps a visible sliver: 50 percent gives 16, while 9 percent would
    // give 2.88 and is drawn as 3.
    return std::max(3.0, m_fill * batteryFillWidth);
}

void NotchIsland::startGauges()
{
    const auto* activity = m_glance.as<NotchActivity>();
    if (!activity)
        return;
    const auto& gauge = activity->gauge;
    // Clamped before dividing, so a reading of 120 fills the gauge exactly and a negative one
    // leaves it empty.
    const double value = std::clamp(gauge.percent, 0, 100) / 100.0;
    // The callback outlives this function and keeps a reference to the field, so only members may
    // be passed, never locals.
    const auto move = [this](int& id, double& field, double to, Timing timing) {
        m_animator.cancel(id);
        id = m_animator.animate(field, to, timing, [this, &field](double v) {
            field = v;
            update();
        });
    };
    // Bigger, a little under, then back.
    m_animator.cancel(m_bounceMove);
    // The offsets are shares of the half second: 1.22 is reached at 0.175 s, 0.94 at 0.35 s and
    // rest at 0.5 s. It plays for each activity, with or without a gauge.
    m_bounceMove = m_animator.play(
        Keyframes({1, 1.22, 0.94, 1}, 0.5, Keyframes::Mode::cubic, {0, 0.35, 0.7, 1}), [this](double scale) {
            m_bounce = scale;
            update();
        });
    switch (gauge.kind) {
    case NotchActivity::Gauge::Kind::ring:
        // The short delay lets the island start to drop first; the ring is complete 0.95 s after
        // enter.
        move(m_trimMove, m_trim, value, Timing::easeOut(0.8).delayed(0.15));
        break;
    case NotchActivity::Gauge::Kind::battery:
        move(m_fillMove, m_fill, value, Timing::easeOut(0.7).delayed(0.1));
        if (gauge.charging)
            pulse();
        break;
    case NotchActivity::Gauge::Kind::none:
        break;
    }
}

void NotchIsland::pulse()
{
    m_animator.cancel(m_glowMove);
    m_glowMove = 0;
    // Reduced motion gets a steady glow at full strength instead of a pulse.
    if (m_reduceMotion()) {
        m_glow = glowOpacity;
        return;
    }
    // Up and back over 1 s each way, eased at both ends, for as long as the island is up.
    const Timing ease = Timing::easeInOut(1);
    // The phase climbs to 1 at one second and is back at 0 at two, so the glow peaks at 0.55 once
    // per cycle. The easing shapes the phase, not the time.
    m_glowMove = m_animator.repeat(Keyframes({0, 1, 0}, 2), [this, ease](double phase) {
        m_glow = glowOpacity * ease.progress(phase);
        update();
    });
}

void NotchIsland::settleGauges()
{
    // Running moves must stop first, or their next step would overwrite the values set below.
    for (int* id : {&m_trimMove, &m_fillMove, &m_glowMove, &m_bounceMove}) {
        m_animator.cancel(*id);
        *id = 0;
    }
    m_bounce = 1;
    // All are cleared before one is set, so a change from ring to battery leaves no trace of the
    // old gauge. A ring at 80 percent then gets a trim of 0.8.
    m_trim = m_fill = m_glow = 0;
    const auto* activity = m_glance.as<NotchActivity>();
    if (!activity)
        return;
    const auto& gauge = activity->gauge;
    const double value = std::clamp(gauge.percent, 0, 100) / 100.0;
    if (gauge.kind == NotchActivity::Gauge::Kind::ring)
        m_trim = value;
    if (gauge.kind == NotchActivity::Gauge::Kind::battery) {
        m_fill = value;
        // A charging battery updated in place glows steadily; only startGauges begins the pulse.
        m_glow = gauge.charging ? glowOpacity : 0;
    }
}

int NotchIsland::litSegments(int percent)
{
    const double share = std::clamp(percent, 0, 100) / 100.0;
    // Rounds to the nearest whole segment, so a very low level may light none while its label
    // still shows the number.
    return static_cast<int>(std::round(share * segments));
}

// The single test for whether a glance has a level bar: easing, symbol swaps and painting all rely
// on the empty result for other kinds.
std::optional<NotchIsland::LevelRow> NotchIsland::levelRow(const Glance& glance)
{
    if (const auto* sound = glance.as<Glance::Sound>()) {
        // Mute wins over the percentage: nothing is lit and the word takes the number's place.
        if (sound->muted)
            return LevelRow{QStringLiteral("speaker.slash.fill"), 0, QStringLiteral("Muted")};
        // An unknown volume reads as 0 with the quiet speaker. The louder symbol starts at 34.
        const int level = sound->percent.value_or(0);
        const bool quiet = !sound->percent || level < 34;
        return LevelRow{quiet ? QStringLiteral("speaker.wave.1.fill") : QStringLiteral("speaker.wave.3.fill"),
            litSegments(level), QString::number(level)};
    }
    if (const auto* brightness = glance.as<Glance::Brightness>()) {
        const int level = brightness->percent;
        return LevelRow{level < 40 ? QStringLiteral("sun.min.fill") : QStringLiteral("sun.max.fill"),
            litSegments(level), QString::number(level)};
    }
    return std::nullopt;
}

QColor NotchIsland::color(NotchActivity::Tone tone, VeskFinish finish)
{
    switch (tone) {
    case NotchActivity::Tone::plain:
        return Qt::white;
    case NotchActivity::Tone::signal:
        return signal(finish);
    case NotchActivity::Tone::good:
        return QColor::fromRgbF(0.27f, 0.86f, 0.45f);
    case NotchActivity::Tone::warning:
        return QColor::fromRgbF(1, 0.66f, 0.2f);
    case NotchActivity::Tone::critical:
        return QColor::fromRgbF(1, 0.32f, 0.3f);
    }
    // Reached only by a value outside the enum.
    return Qt::white;
}

void NotchIsland::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Set on the painter first, so later parts must multiply their own opacity with it to fade
    // along with the island.
    painter.setOpacity(std::clamp(m_opacity, 0.0, 1.0));
    // Slides the content up by the part not yet present: at 0 it lies wholly above the top edge,
    // at 0.5 it is half its height up. The widget itself does not move.
    painter.translate(0, -(1 - m_presence) * height());
    // 18 points each side, 6 at the bottom.
    const QRectF area = QRectF(rect()).adjusted(18, 0, -18, -6);
    // A glance that is neither a level, an activity nor a notice paints nothing here.
    if (const auto level = levelRow(m_glance))
        paintLevel(painter, *level, area);
    else if (const auto* activity = m_glance.as<NotchActivity>())
        paintActivity(painter, *activity, area);
    else if (const auto* notice = m_glance.as<Glance::Notice>()) {
        // A notice the row could not hold reads as an activity without a gauge.
        auto [title, detail] = islandNoticeLines(notice->text, islandTextWidth(width()));
        paintActivity(painter, NotchActivity{notice->symbol, title, detail, {}, NotchActivity::Tone::plain}, area);
    }
}

void NotchIsland::paintLevel(QPainter& painter, const LevelRow& row, const QRectF& area)
{
    const double side = Symbols::side(15);
    const QRectF symbol(area.left(), area.center().y() - side / 2, 26, side);
    // The old symbol shrinks away as the new one grows in.
    const auto drawSymbol = [&](const QString& name, double opacity, double scale) {
        if (opacity <= 0)
            return;
        painter.save();
        painter.setOpacity(painter.opacity() * opacity);
        // Moving to the centre and back makes the symbol scale about its own middle.
        painter.translate(symbol.center());
        painter.scale(scale, scale);
        painter.translate(-symbol.center());
        Symbols::draw(painter, name, symbol, Qt::white, QFont::DemiBold);
        painter.restore();
    };
    if (!replacedSymbol().isEmpty())
        drawSymbol(m_symbolBefore, 1 - m_swap, 1 - 0.4 * m_swap);
    // Halfway through a swap both symbols are drawn at 0.8 of their size and half strength, so
    // they cross without a gap.
    drawSymbol(row.symbol, m_swap, 0.6 + 0.4 * m_swap);

    const QFont labelFont = Fonts::font(12, QFont::DemiBold, Fonts::Design::monospaced);
    // The minimum keeps the bar from changing length as a short number gains a digit; a label
    // wider than 30 takes its extra room from the bar.
    const double labelWidth = std::max(30.0, QFontMetricsF(labelFont).horizontalAdvance(row.label));
    const QRectF label(area.right() - labelWidth, area.top(), labelWidth, area.height());
    // Leaves 11 points between the symbol and the bar and 11 between the bar and the label.
    const QRectF bar(symbol.right() + 11, area.center().y() - 2, label.left() - 11 - symbol.right() - 11, 4);
    const double gap = 3;
    // The gaps come off first, one fewer than there are segments, so the last segment ends exactly
    // at the bar's right edge.
    const double width = (bar.width() - gap * (segments - 1)) / segments;
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < segments; ++i) {
        // A segment part way through the ease is part way lit.
        QColor c = Qt::white;
        // With 5.4 lit, the first five segments are fully white, the sixth has an alpha of 0.16 +
        // 0.84 × 0.4 = 0.496, and the rest stay at 0.16.
        c.setAlphaF(static_cast<float>(0.16 + 0.84 * std::clamp(m_litShown - i, 0.0, 1.0)));
        painter.setBrush(c);
        painter.drawRoundedRect(QRectF(bar.left() + i * (width + gap), bar.top(), width, bar.height()), 2, 2);
    }
    drawNotchText(painter, label, row.label, labelFont, Qt::AlignRight);
}

void NotchIsland::paintActivity(QPainter& painter, const NotchActivity& activity, const QRectF& area)
{
    const QColor tone = color(activity.tone, m_finish);
    const bool ring = activity.gauge.kind == NotchActivity::Gauge::Kind::ring;
    // Beside a ring the symbol stays white, because the ring and its number already carry the
    // tone.
    const QColor symbolColor = ring || activity.tone == NotchActivity::Tone::plain ? QColor(Qt::white) : tone;
    const double side = Symbols::side(21);
    const QRectF symbol(area.left(), area.center().y() - side / 2, 30, side);
    painter.save();
    painter.translate(symbol.center());
    painter.scale(m_bounce, m_bounce);
    painter.translate(-symbol.center());
    Symbols::draw(painter, activity.symbol, symbol, symbolColor, QFont::Medium);
    painter.restore();

    double gaugeWidth = 0;
    if (ring)
        gaugeWidth = 32;
    else if (activity.gauge.kind == NotchActivity::Gauge::Kind::battery)
        gaugeWidth = 40 + 1.5 + 2.5;
    const double textLeft = area.left() + 30 + 11;
    // The text gives way to the gauge and 17 points of space: it ends 49 points before the right
    // edge with a ring, 61 with a battery, and runs to the edge without a gauge.
    const double textRight = area.right() - gaugeWidth - (gaugeWidth > 0 ? 11 + 6 : 0);
    const QFont titleFont = islandTitleFont();
    const QFont detailFont = islandDetailFont();
    const double titleHeight = QFontMetricsF(titleFont).height();
    // Includes the 1 point between the lines, which is taken off again when the detail is drawn.
    // With no detail the title is centred alone.
    const double detailHeight = activity.detail.isEmpty() ? 0 : QFontMetricsF(detailFont).height() + 1;
    const double top = area.center().y() - (titleHeight + detailHeight) / 2;
    drawNotchText(
        painter, QRectF(textLeft, top, textRight - textLeft, titleHeight), activity.title, titleFont, Qt::AlignLeft);
    if (!activity.detail.isEmpty()) {
        QColor dim = Qt::white;
        dim.setAlphaF(0.62f);
        drawNotchText(painter, QRectF(textLeft, top + titleHeight + 1, textRight - textLeft, detailHeight - 1),
            activity.detail, detailFont, Qt::AlignLeft, dim);
    }

    // The printed number is the final value from the start; only the arc and the fill grow towards
    // it.
    const int value = std::clamp(activity.gauge.percent, 0, 100);
    if (ring) {
        const QRectF frame(area.right() - 32, area.center().y() - 16, 32, 32);
        // Inset by half of the 3.5 pen, so the stroke stays within the 32 point frame.
        const QRectF circle = frame.adjusted(1.75, 1.75, -1.75, -1.75);
        QColor faint = tone;
        faint.setAlphaF(0.22f);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(faint, 3.5));
        painter.drawEllipse(circle);
        if (m_trim > 0) {
            // Qt counts arcs in sixteenths of a degree, with positive spans running
            // counter-clockwise, hence the negative sign: 0.75 becomes -4320.
            painter.setPen(QPen(tone, 3.5, Qt::SolidLine, Qt::RoundCap));
            // From the top, clockwise.
            painter.drawArc(circle, 90 * 16, -static_cast<int>(std::lround(360.0 * 16 * m_trim)));
        }
        drawNotchText(painter, frame, QString::number(value), Fonts::font(12, QFont::Bold, Fonts::Design::rounded),
            Qt::AlignHCenter, tone);
    } else if (activity.gauge.kind == NotchActivity::Gauge::Kind::battery) {
        const QRectF body(area.right() - gaugeWidth, area.center().y() - 10, 40, 20);
        // Body, gap and tip add up to the 44 points reserved above, so the tip ends at the area's
        // right edge.
        const QRectF tip(body.right() + 1.5, body.center().y() - 3.5, 2.5, 7);
        QColor edge = tone;
        edge.setAlphaF(0.55f);
        if (activity.gauge.charging && m_glow > 0) {
            // One blurred image at full glow; the pulse only changes how strongly it is laid down.
            // The shadow of what is drawn: the border, the fill and the tip.
            QPainterPathStroker stroker;
            stroker.setWidth(1.5);
            QPainterPath outline =
                stroker.createStroke(Shapes::continuousRoundedRect(body.adjusted(0.75, 0.75, -0.75, -0.75), 5));
            outline.addPath(
                Shapes::continuousRoundedRect(QRectF(body.left() + 3, body.top() + 3, batteryFill(), 14), 3));
            outline.addRoundedRect(tip, 1.25, 1.25);
            // The pieces share one path, and this rule keeps overlapping parts filled where the
            // default odd-even rule would cut holes in them.
            outline.setFillRule(Qt::WindingFill);
            QColor glow = tone;
            glow.setAlphaF(static_cast<float>(glowOpacity));
            painter.save();
            // The glow colour already holds the peak alpha, so dividing by it turns the pulse into
            // a share from 0 to 1: 0.275 lays the image down at half strength.
            painter.setOpacity(painter.opacity() * m_glow / glowOpacity);
            Shadows::draw(painter, outline, glow, 8, {});
            painter.restore();
        }
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(edge, 1.5));
        painter.drawPath(Shapes::continuousRoundedRect(body.adjusted(0.75, 0.75, -0.75, -0.75), 5));
        painter.setPen(Qt::NoPen);
        painter.fillPath(
            Shapes::continuousRoundedRect(QRectF(body.left() + 3, body.top() + 3, batteryFill(), 14), 3), tone);
        if (activity.gauge.charging) {
            const double boltSide = Symbols::side(10);
            const QRectF bolt(body.center().x() - boltSide / 2, body.center().y() - boltSide / 2, boltSide, boltSide);
            // The thin halo in the tone separates the black bolt from the dark body where the fill
            // does not reach it.
            Shadows::draw(painter, symbolShape(QStringLiteral("bolt.fill"), bolt), tone, 1, {});
            Symbols::draw(painter, QStringLiteral("bolt.fill"), bolt, Qt::black, QFont::Bold);
        }
        painter.setBrush(edge);
        painter.drawRoundedRect(tip, 1.25, 1.25);
    }
}

void NotchIsland::mousePressEvent(QMouseEvent* event)
{
    // Accepting the press keeps it from passing to the strip, whose own click toggles the panel,
    // and brings the release here.
    event->accept();
}

void NotchIsland::mouseReleaseEvent(QMouseEvent* event)
{
    // Letting go outside the island cancels the tap, and other buttons are ignored.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit tapped();
}

} // namespace vesk
