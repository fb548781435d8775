#include "app/notch/NotchBridge.h"

#include "app/notch/NotchCommands.h"
#include "app/notch/NotchGlances.h"
#include "app/notch/NotchPlacement.h"

#include "app/focus/FocusExperienceView.h"
#include "shared/design/FinishPalette.h"
#include "shared/design/Fonts.h"
#include "shared/design/Shadows.h"
#include "shared/design/Shapes.h"
#include "shared/design/Symbols.h"
#include "shared/design/TelvarMark.h"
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

constexpr double defaultRowHeight = 32;
constexpr double defaultShoulder = 24;
constexpr double progressWidth = 40;

constexpr double batteryFillWidth = 32;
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

QPainterPath hangingShape(const QRectF& r, double radius)
{
    QPainterPath shape;
    shape.moveTo(r.topLeft());
    shape.lineTo(r.topRight());
    shape.lineTo(r.right(), r.bottom() - radius);
    shape.quadTo(r.bottomRight(), QPointF(r.right() - radius, r.bottom()));
    shape.lineTo(r.left() + radius, r.bottom());
    shape.quadTo(r.bottomLeft(), QPointF(r.left(), r.bottom() - radius));
    shape.closeSubpath();
    return shape;
}

void drawMark(QPainter& painter, const QRectF& slot, double side, double spread = 0)
{
    const QRectF box(slot.center().x() - side / 2, slot.center().y() - side / 2, side, side);
    painter.fillPath(TelvarMark{spread}.path(box), Qt::white);
}

void drawText(QPainter& painter, const QRectF& box, const QString& text, const QFont& font, Qt::Alignment align,
    const QColor& color = Qt::white)
{
    painter.setFont(font);
    painter.setPen(color);
    const QString shown = QFontMetricsF(font).elidedText(text, Qt::ElideRight, box.width());
    painter.drawText(box, static_cast<int>(align | Qt::AlignVCenter), shown);
}

// The outline of a symbol as drawn in `box`, for its shadow; made once per name and size.
QPainterPath symbolShape(const QString& name, const QRectF& box)
{
    static QHash<QString, QPainterPath> shapes;
    constexpr double scale = 4;
    const double side = std::min(box.width(), box.height());
    const QString key = name + QLatin1Char('@') + QString::number(side);
    auto found = shapes.find(key);
    if (found == shapes.end()) {
        const QImage mask = Symbols::pixmap(name, side, Qt::black, QFont::Bold, scale).toImage();
        QPainterPath traced;
        traced.addRegion(QRegion(QBitmap::fromImage(mask.createAlphaMask())));
        found = shapes.insert(key, QTransform::fromScale(1 / scale, 1 / scale).map(traced).simplified());
    }
    return found->translated(box.center().x() - side / 2, box.center().y() - side / 2);
}

} // namespace

// ---- the island ----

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
    if (const auto level = levelRow(glance)) {
        m_litShown = level->lit;
        m_symbol = level->symbol;
    }
}

void NotchIsland::setGlance(const Glance& glance, VeskFinish finish)
{
    if (glance == m_glance && finish == m_finish)
        return;
    const bool gaugeChanged = glance.activity() != m_glance.activity();
    m_glance = glance;
    m_finish = finish;
    easeLit();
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
    if (!level || level->symbol == m_symbol)
        return;
    m_symbolBefore = m_symbol;
    m_symbol = level->symbol;
    m_fades.cancel(m_swapMove);
    m_swapMove = m_fades.animate(0, 1, fadeTiming(), [this](double swap) {
        m_swap = swap;
        update();
    });
}

void NotchIsland::fade(double to, std::function<void()> done)
{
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
    m_shown = true;
    m_animator.cancel(m_presenceMove);
    if (m_reduceMotion()) {
        m_presence = 1;
        fade(1);
    } else {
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
    return std::max(3.0, m_fill * batteryFillWidth);
}

void NotchIsland::startGauges()
{
    const auto* activity = m_glance.as<NotchActivity>();
    if (!activity)
        return;
    const auto& gauge = activity->gauge;
    const double value = std::clamp(gauge.percent, 0, 100) / 100.0;
    const auto move = [this](int& id, double& field, double to, Timing timing) {
        m_animator.cancel(id);
        id = m_animator.animate(field, to, timing, [this, &field](double v) {
            field = v;
            update();
        });
    };
    // Bigger, a little under, then back.
    m_animator.cancel(m_bounceMove);
    m_bounceMove = m_animator.play(
        Keyframes({1, 1.22, 0.94, 1}, 0.5, Keyframes::Mode::cubic, {0, 0.35, 0.7, 1}), [this](double scale) {
            m_bounce = scale;
            update();
        });
    switch (gauge.kind) {
    case NotchActivity::Gauge::Kind::ring:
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
    if (m_reduceMotion()) {
        m_glow = glowOpacity;
        return;
    }
    // Up and back over 1 s each way, eased at both ends, for as long as the island is up.
    const Timing ease = Timing::easeInOut(1);
    m_glowMove = m_animator.repeat(Keyframes({0, 1, 0}, 2), [this, ease](double phase) {
        m_glow = glowOpacity * ease.progress(phase);
        update();
    });
}

void NotchIsland::settleGauges()
{
    for (int* id : {&m_trimMove, &m_fillMove, &m_glowMove, &m_bounceMove}) {
        m_animator.cancel(*id);
        *id = 0;
    }
    m_bounce = 1;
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
        m_glow = gauge.charging ? glowOpacity : 0;
    }
}

int NotchIsland::litSegments(int percent)
{
    const double share = std::clamp(percent, 0, 100) / 100.0;
    return static_cast<int>(std::round(share * segments));
}

std::optional<NotchIsland::LevelRow> NotchIsland::levelRow(const Glance& glance)
{
    if (const auto* sound = glance.as<Glance::Sound>()) {
        if (sound->muted)
            return LevelRow{QStringLiteral("speaker.slash.fill"), 0, QStringLiteral("Muted")};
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
    return Qt::white;
}

void NotchIsland::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(std::clamp(m_opacity, 0.0, 1.0));
    painter.translate(0, -(1 - m_presence) * height());
    // 18 points each side, 6 at the bottom.
    const QRectF area = QRectF(rect()).adjusted(18, 0, -18, -6);
    if (const auto level = levelRow(m_glance))
        paintLevel(painter, *level, area);
    else if (const auto* activity = m_glance.as<NotchActivity>())
        paintActivity(painter, *activity, area);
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
        painter.translate(symbol.center());
        painter.scale(scale, scale);
        painter.translate(-symbol.center());
        Symbols::draw(painter, name, symbol, Qt::white, QFont::DemiBold);
        painter.restore();
    };
    if (!replacedSymbol().isEmpty())
        drawSymbol(m_symbolBefore, 1 - m_swap, 1 - 0.4 * m_swap);
    drawSymbol(row.symbol, m_swap, 0.6 + 0.4 * m_swap);

    const QFont labelFont = Fonts::font(12, QFont::DemiBold, Fonts::Design::monospaced);
    const double labelWidth = std::max(30.0, QFontMetricsF(labelFont).horizontalAdvance(row.label));
    const QRectF label(area.right() - labelWidth, area.top(), labelWidth, area.height());
    const QRectF bar(symbol.right() + 11, area.center().y() - 2, label.left() - 11 - symbol.right() - 11, 4);
    const double gap = 3;
    const double width = (bar.width() - gap * (segments - 1)) / segments;
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < segments; ++i) {
        // A segment part way through the ease is part way lit.
        QColor c = Qt::white;
        c.setAlphaF(static_cast<float>(0.16 + 0.84 * std::clamp(m_litShown - i, 0.0, 1.0)));
        painter.setBrush(c);
        painter.drawRoundedRect(QRectF(bar.left() + i * (width + gap), bar.top(), width, bar.height()), 2, 2);
    }
    drawText(painter, label, row.label, labelFont, Qt::AlignRight);
}

void NotchIsland::paintActivity(QPainter& painter, const NotchActivity& activity, const QRectF& area)
{
    const QColor tone = color(activity.tone, m_finish);
    const bool ring = activity.gauge.kind == NotchActivity::Gauge::Kind::ring;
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
    const double textRight = area.right() - gaugeWidth - (gaugeWidth > 0 ? 11 + 6 : 0);
    const QFont titleFont = Fonts::font(13, QFont::DemiBold);
    const QFont detailFont = Fonts::font(11);
    const double titleHeight = QFontMetricsF(titleFont).height();
    const double detailHeight = activity.detail.isEmpty() ? 0 : QFontMetricsF(detailFont).height() + 1;
    const double top = area.center().y() - (titleHeight + detailHeight) / 2;
    drawText(
        painter, QRectF(textLeft, top, textRight - textLeft, titleHeight), activity.title, titleFont, Qt::AlignLeft);
    if (!activity.detail.isEmpty()) {
        QColor dim = Qt::white;
        dim.setAlphaF(0.62f);
        drawText(painter, QRectF(textLeft, top + titleHeight + 1, textRight - textLeft, detailHeight - 1),
            activity.detail, detailFont, Qt::AlignLeft, dim);
    }

    const int value = std::clamp(activity.gauge.percent, 0, 100);
    if (ring) {
        const QRectF frame(area.right() - 32, area.center().y() - 16, 32, 32);
        const QRectF circle = frame.adjusted(1.75, 1.75, -1.75, -1.75);
        QColor faint = tone;
        faint.setAlphaF(0.22f);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(faint, 3.5));
        painter.drawEllipse(circle);
        if (m_trim > 0) {
            painter.setPen(QPen(tone, 3.5, Qt::SolidLine, Qt::RoundCap));
            // From the top, clockwise.
            painter.drawArc(circle, 90 * 16, -static_cast<int>(std::lround(360.0 * 16 * m_trim)));
        }
        drawText(painter, frame, QString::number(value), Fonts::font(12, QFont::Bold, Fonts::Design::rounded),
            Qt::AlignHCenter, tone);
    } else if (activity.gauge.kind == NotchActivity::Gauge::Kind::battery) {
        const QRectF body(area.right() - gaugeWidth, area.center().y() - 10, 40, 20);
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
            outline.setFillRule(Qt::WindingFill);
            QColor glow = tone;
            glow.setAlphaF(static_cast<float>(glowOpacity));
            painter.save();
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
            Shadows::draw(painter, symbolShape(QStringLiteral("bolt.fill"), bolt), tone, 1, {});
            Symbols::draw(painter, QStringLiteral("bolt.fill"), bolt, Qt::black, QFont::Bold);
        }
        painter.setBrush(edge);
        painter.drawRoundedRect(tip, 1.25, 1.25);
    }
}

void NotchIsland::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void NotchIsland::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit tapped();
}

// ---- the strip ----

NotchBridge::NotchBridge(NotchPlacement& placement, NotchGlances& glances, NotchCommands& commands,
    platform::clock::Clock& clock, QWidget* parent)
    : QWidget(parent),
      m_placement(placement),
      m_glances(glances),
      m_commands(commands),
      m_clock(clock),
      m_motion(clock, ViewEnvironment::reduceMotionOf(this))
{
    setObjectName(QStringLiteral("vesk-notch-control"));
    setCursor(Qt::PointingHandCursor);
    m_tick.setInterval(1000);
    connect(&m_tick, &QTimer::timeout, this, [this] {
        update(timeRect());
        update(progressRect());
    });
    for (auto signal : {&NotchPlacement::modeChanged, &NotchPlacement::notchChanged})
        connect(&placement, signal, this, &NotchBridge::refresh);
    for (auto signal :
        {&NotchGlances::glanceChanged, &NotchGlances::liveTimerChanged, &NotchGlances::showsGlancesChanged})
        connect(&glances, signal, this, &NotchBridge::refresh);
    refresh();
}

NotchBridge::Row NotchBridge::row() const
{
    const auto& glance = m_glances.glance();
    if (glance && !glance->drops())
        return Row::glance;
    if (m_glances.liveTimer())
        return Row::timer;
    return Row::idle;
}

double NotchBridge::rowHeight() const
{
    return m_placement.notch() ? m_placement.notch()->bridge.height() : defaultRowHeight;
}

double NotchBridge::shoulder() const
{
    return m_placement.notch() ? m_placement.notch()->shoulderWidth : defaultShoulder;
}

double NotchBridge::sideSlot() const
{
    return row() == Row::idle ? shoulder() : shoulder() + m_glances.glanceExtension();
}

double NotchBridge::bottomCornerRadius() const
{
    if (m_placement.expanded())
        return 0;
    return m_glances.glance() && m_glances.glance()->drops() ? 22 : 9;
}

QString NotchBridge::idleSymbol() const
{
    if (m_placement.isPinned())
        return QStringLiteral("pin.fill");
    return m_placement.expanded() ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down");
}

void NotchBridge::refresh()
{
    const auto& glance = m_glances.glance();
    if (glance && glance->drops()) {
        if (m_island && m_island->glance().islandKey() != glance->islandKey())
            dismissIsland();
        if (!m_island) {
            m_island = new NotchIsland(*glance, m_placement.finish(), m_clock, this);
            connect(m_island, &NotchIsland::tapped, &m_commands, &NotchCommands::toggleFromNotch);
            placeIsland();
            m_island->show();
            m_island->enter();
        }
        m_island->setGlance(*glance, m_placement.finish());
    } else {
        dismissIsland();
    }
    placeIsland();

    const auto* track = glance ? glance->as<Glance::Track>() : nullptr;
    const auto bytes = track ? track->artwork : std::nullopt;
    if (bytes != m_artworkBytes) {
        m_artworkBytes = bytes;
        m_artwork = bytes ? QImage::fromData(*bytes) : QImage();
    }

    // The mark opens out with the panel.
    const double spread = m_placement.expanded() ? 1.35 : 0;
    if (spread != m_spreadTarget) {
        m_spreadTarget = spread;
        m_motion.cancel(m_spreadMove);
        m_spreadMove = m_motion.animate(m_spread, spread, Timing::spring(0.27, 0.79), [this](double s) {
            m_spread = s;
            update(QRectF(width() - shoulder(), 0, shoulder(), rowHeight()).toAlignedRect());
        });
    }

    // Ticks only while the timer row shows.
    if (row() == Row::timer)
        m_tick.start();
    else
        m_tick.stop();

    setAccessibleName(
        m_placement.expanded() ? QStringLiteral("Toggle Tallowmere Notch") : QStringLiteral("Open Tallowmere Notch"));
    QString value;
    if (glance)
        value = glance->title();
    else if (m_glances.liveTimer())
        value = QStringLiteral("Timer running");
    setAccessibleDescription(value);
    update();
}

void NotchBridge::dismissIsland()
{
    if (!m_island)
        return;
    QPointer<NotchIsland> leaving = m_island;
    m_island = nullptr;
    m_leaving.push_back(leaving);
    leaving->setAttribute(Qt::WA_TransparentForMouseEvents);
    leaving->leave([this, leaving] {
        if (!leaving)
            return;
        leaving->hide();
        leaving->deleteLater();
        update();
    });
}

double NotchBridge::markSpread() const
{
    return ViewEnvironment::of(this).reduceMotion ? 0 : m_spread;
}

double NotchBridge::islandDepth() const
{
    double depth = m_island ? m_island->presence() : 0;
    for (const auto& leaving : m_leaving)
        if (leaving && leaving->isVisible())
            depth = std::max(depth, leaving->presence());
    return std::max(0.0, depth);
}

void NotchBridge::placeIsland()
{
    std::erase_if(m_leaving, [](const QPointer<NotchIsland>& island) { return !island; });
    const QRect place(0, static_cast<int>(rowHeight()), width(), static_cast<int>(NotchPlacement::dropHeight));
    if (m_island)
        m_island->setGeometry(place);
    for (const auto& leaving : m_leaving)
        leaving->setGeometry(place);
}

void NotchBridge::resizeEvent(QResizeEvent*)
{
    placeIsland();
}

QRect NotchBridge::timeRect() const
{
    return QRectF(0, 0, sideSlot(), rowHeight()).toAlignedRect();
}

QRect NotchBridge::progressRect() const
{
    return QRectF(width() - sideSlot(), 0, sideSlot(), rowHeight()).toAlignedRect();
}

void NotchBridge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double height = rowHeight() + NotchPlacement::dropHeight * islandDepth();
    painter.fillPath(
        hangingShape(QRectF(0, 0, width(), std::min<double>(height, this->height())), bottomCornerRadius()), Qt::black);

    const double slot = sideSlot();
    const QRectF left(0, 0, slot, rowHeight());
    const QRectF right(width() - slot, 0, slot, rowHeight());
    const QFont font = Fonts::font(10, QFont::DemiBold);

    switch (row()) {
    case Row::glance: {
        const Glance& glance = *m_glances.glance();
        const QRectF inner = left.adjusted(4, 0, -4, 0);
        const double iconSide = 17;
        // The slot centres the icon and the title, which gives way at its tail.
        const double titleWidth =
            std::min(QFontMetricsF(font).horizontalAdvance(glance.title()), inner.width() - iconSide - 5);
        const double x = std::max(inner.left(), inner.center().x() - (iconSide + 5 + titleWidth) / 2);
        const QRectF icon(x, inner.center().y() - iconSide / 2, iconSide, iconSide);
        const QImage& artwork = m_artwork;
        if (!artwork.isNull()) {
            QPainterPath clip;
            clip.addRoundedRect(icon, 4, 4);
            painter.save();
            painter.setClipPath(clip);
            const QImage filled =
                artwork.scaled(icon.size().toSize() * 2, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            const QRectF source(
                (filled.width() - iconSide * 2) / 2, (filled.height() - iconSide * 2) / 2, iconSide * 2, iconSide * 2);
            painter.drawImage(icon, filled, source);
            painter.restore();
        } else {
            const auto* notice = glance.as<Glance::Notice>();
            const QString symbol = notice ? notice->symbol : QStringLiteral("music.note");
            Symbols::draw(painter, symbol, icon, Qt::white, QFont::DemiBold);
        }
        drawText(painter, QRectF(icon.right() + 5, 0, inner.right() - icon.right() - 5, rowHeight()), glance.title(),
            font, Qt::AlignLeft);
        drawMark(painter, right, 13);
        break;
    }
    case Row::timer: {
        const auto timer = m_glances.liveTimer();
        const Date now = m_glances.now();
        QString symbol = QStringLiteral("brain.head.profile");
        if (timer->isTimer())
            symbol = QStringLiteral("timer");
        else if (timer->stage == FocusStage::rest)
            symbol = QStringLiteral("cup.and.saucer.fill");
        const QString time = FocusExperienceView::time(timer->seconds(now));
        const QFont digits = Fonts::font(10, QFont::DemiBold, Fonts::Design::monospaced);
        const double side = Symbols::side(10);
        const double timeWidth = QFontMetricsF(digits).horizontalAdvance(time);
        const double content = side + 4 + timeWidth;
        const double x = left.center().x() - content / 2;
        Symbols::draw(painter, symbol, QRectF(x, left.center().y() - side / 2, side, side), Qt::white, QFont::DemiBold);
        drawText(painter, QRectF(x + side + 4, 0, timeWidth + 1, rowHeight()), time, digits, Qt::AlignLeft);

        const double rightContent = progressWidth + 6 + 13;
        const double bx = right.center().x() - rightContent / 2;
        const QRectF bar(bx, right.center().y() - 1.5, progressWidth, 3);
        QColor faint = Qt::white;
        faint.setAlphaF(0.22f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(faint);
        painter.drawRoundedRect(bar, 1.5, 1.5);
        painter.setBrush(signal(m_placement.finish()));
        painter.drawRoundedRect(QRectF(bar.left(), bar.top(), progressWidth * timer->fraction(now), 3), 1.5, 1.5);
        drawMark(painter, QRectF(bar.right() + 6, right.top(), 13, right.height()), 13);
        break;
    }
    case Row::idle: {
        const double side = Symbols::side(7);
        Symbols::draw(painter, idleSymbol(),
            QRectF(left.center().x() - side / 2, left.center().y() - side / 2, side, side), Qt::white, QFont::DemiBold);
        drawMark(painter, right, 15, markSpread());
        break;
    }
    }
}

void NotchBridge::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void NotchBridge::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        m_commands.toggleFromNotch();
}

} // namespace vesk
