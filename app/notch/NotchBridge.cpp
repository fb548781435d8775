#include "app/notch/NotchBridge.h"

#include "app/focus/FocusExperienceView.h"
#include "shared/design/FinishPalette.h"
#include "shared/design/Fonts.h"
#include "shared/design/Symbols.h"
#include "shared/design/TelvarMark.h"
#include "shared/design/ViewEnvironment.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace vesk {

namespace {

using Glance = QuickPanelController::Glance;

constexpr double defaultRowHeight = 32;
constexpr double defaultShoulder = 24;
constexpr double progressWidth = 40;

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

} // namespace

// ---- the island ----

NotchIsland::NotchIsland(const Glance& glance, VeskFinish finish, platform::clock::Clock& clock, QWidget* parent)
    : QWidget(parent), m_glance(glance), m_finish(finish), m_animator(clock, ViewEnvironment::reduceMotionOf(this))
{
    setObjectName(QStringLiteral("vesk-notch-island"));
    setCursor(Qt::PointingHandCursor);
    if (const auto level = levelRow(glance))
        m_litShown = level->lit;
}

void NotchIsland::setGlance(const Glance& glance, VeskFinish finish)
{
    if (glance == m_glance && finish == m_finish)
        return;
    m_glance = glance;
    m_finish = finish;
    easeLit();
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

void NotchIsland::enter()
{
    m_shown = true;
    m_animator.cancel(m_presenceMove);
    m_presenceMove = m_animator.animate(m_presence, 1, islandSpring(), [this](double presence) {
        m_presence = presence;
        update();
        if (parentWidget())
            parentWidget()->update();
    });
}

void NotchIsland::leave(std::function<void()> gone)
{
    m_animator.cancel(m_presenceMove);
    m_presenceMove = m_animator.animate(
        m_presence, 0, islandSpring(),
        [this](double presence) {
            // A spring may swing past the top edge; out of sight is out of sight.
            m_presence = std::max(0.0, presence);
            update();
            if (parentWidget())
                parentWidget()->update();
        },
        std::move(gone));
}

int NotchIsland::litSegments(int percent)
{
    const double share = std::clamp(percent, 0, 100) / 100.0;
    return static_cast<int>(std::round(share * segments));
}

std::optional<NotchIsland::LevelRow> NotchIsland::levelRow(const Glance& glance)
{
    switch (glance.kind) {
    case Glance::Kind::sound: {
        if (glance.muted)
            return LevelRow{QStringLiteral("speaker.slash.fill"), 0, QStringLiteral("Muted")};
        const int level = glance.percent.value_or(0);
        const bool quiet = !glance.percent || level < 34;
        return LevelRow{quiet ? QStringLiteral("speaker.wave.1.fill") : QStringLiteral("speaker.wave.3.fill"),
            litSegments(level), QString::number(level)};
    }
    case Glance::Kind::brightness: {
        const int level = glance.percent.value_or(0);
        return LevelRow{level < 40 ? QStringLiteral("sun.min.fill") : QStringLiteral("sun.max.fill"),
            litSegments(level), QString::number(level)};
    }
    case Glance::Kind::track:
    case Glance::Kind::notice:
    case Glance::Kind::activity:
        break;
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
    painter.setOpacity(std::clamp(m_presence, 0.0, 1.0));
    painter.translate(0, -(1 - m_presence) * height());
    // 18 points each side, 6 at the bottom.
    const QRectF area = QRectF(rect()).adjusted(18, 0, -18, -6);
    if (const auto level = levelRow(m_glance))
        paintLevel(painter, *level, area);
    else if (m_glance.activity)
        paintActivity(painter, *m_glance.activity, area);
}

void NotchIsland::paintLevel(QPainter& painter, const LevelRow& row, const QRectF& area)
{
    const QRectF symbol(area.left(), area.top(), 26, area.height());
    Symbols::draw(painter, row.symbol,
        symbol.adjusted(0, 0, 0, 0)
            .intersected(QRectF(symbol.left(), symbol.center().y() - Symbols::side(15) / 2, 26, Symbols::side(15))),
        Qt::white, QFont::DemiBold);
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
    Symbols::draw(painter, activity.symbol, QRectF(area.left(), area.center().y() - side / 2, 30, side), symbolColor,
        QFont::Medium);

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
        painter.setPen(QPen(tone, 3.5, Qt::SolidLine, Qt::RoundCap));
        // From the top, clockwise.
        painter.drawArc(circle, 90 * 16, -static_cast<int>(std::lround(360.0 * 16 * value / 100)));
        drawText(painter, frame, QString::number(value), Fonts::font(12, QFont::Bold, Fonts::Design::rounded),
            Qt::AlignHCenter, tone);
    } else if (activity.gauge.kind == NotchActivity::Gauge::Kind::battery) {
        const QRectF body(area.right() - gaugeWidth, area.center().y() - 10, 40, 20);
        QColor edge = tone;
        edge.setAlphaF(0.55f);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(edge, 1.5));
        painter.drawRoundedRect(body.adjusted(0.75, 0.75, -0.75, -0.75), 5, 5);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tone);
        painter.drawRoundedRect(QRectF(body.left() + 3, body.top() + 3, std::max(3.0, value * 32.0 / 100), 14), 3, 3);
        if (activity.gauge.charging)
            Symbols::draw(painter, QStringLiteral("bolt.fill"), body.adjusted(12, 3, -12, -3), Qt::black, QFont::Bold);
        painter.setBrush(edge);
        painter.drawRoundedRect(QRectF(body.right() + 1.5, body.center().y() - 3.5, 2.5, 7), 1.25, 1.25);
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

NotchBridge::NotchBridge(QuickPanelController& controller, QWidget* parent) : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("vesk-notch-control"));
    setCursor(Qt::PointingHandCursor);
    m_tick.setInterval(1000);
    connect(&m_tick, &QTimer::timeout, this, [this] {
        update(timeRect());
        update(progressRect());
    });
    for (auto signal :
        {&QuickPanelController::glanceChanged, &QuickPanelController::modeChanged, &QuickPanelController::notchChanged,
            &QuickPanelController::liveTimerChanged, &QuickPanelController::showsGlancesChanged})
        connect(&controller, signal, this, &NotchBridge::refresh);
    refresh();
}

NotchBridge::Row NotchBridge::row() const
{
    const auto& glance = m_controller.glance();
    if (glance && !glance->drops())
        return Row::glance;
    if (m_controller.liveTimer())
        return Row::timer;
    return Row::idle;
}

double NotchBridge::rowHeight() const
{
    return m_controller.notch() ? m_controller.notch()->bridge.height() : defaultRowHeight;
}

double NotchBridge::shoulder() const
{
    return m_controller.notch() ? m_controller.notch()->shoulderWidth : defaultShoulder;
}

double NotchBridge::sideSlot() const
{
    return row() == Row::idle ? shoulder() : shoulder() + m_controller.glanceExtension();
}

double NotchBridge::bottomCornerRadius() const
{
    if (m_controller.expanded())
        return 0;
    return m_controller.glance() && m_controller.glance()->drops() ? 22 : 9;
}

QString NotchBridge::idleSymbol() const
{
    if (m_controller.isPinned())
        return QStringLiteral("pin.fill");
    return m_controller.expanded() ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down");
}

void NotchBridge::refresh()
{
    const auto& glance = m_controller.glance();
    if (glance && glance->drops()) {
        if (m_island && m_island->glance().islandKey() != glance->islandKey())
            dismissIsland();
        if (!m_island) {
            m_island = new NotchIsland(*glance, m_controller.finish(), m_controller.clock(), this);
            connect(m_island, &NotchIsland::tapped, &m_controller, &QuickPanelController::toggleFromNotch);
            placeIsland();
            m_island->show();
            m_island->enter();
        }
        m_island->setGlance(*glance, m_controller.finish());
    } else {
        dismissIsland();
    }
    placeIsland();

    const auto bytes = glance && glance->kind == Glance::Kind::track ? glance->artwork : std::nullopt;
    if (bytes != m_artworkBytes) {
        m_artworkBytes = bytes;
        m_artwork = bytes ? QImage::fromData(*bytes) : QImage();
    }

    // Ticks only while the timer row shows.
    if (row() == Row::timer)
        m_tick.start();
    else
        m_tick.stop();

    setAccessibleName(
        m_controller.expanded() ? QStringLiteral("Toggle Tallowmere Notch") : QStringLiteral("Open Tallowmere Notch"));
    QString value;
    if (glance)
        value = glance->title();
    else if (m_controller.liveTimer())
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
    const QRect place(0, static_cast<int>(rowHeight()), width(), static_cast<int>(QuickPanelController::dropHeight));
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
    const double height = rowHeight() + QuickPanelController::dropHeight * islandDepth();
    painter.fillPath(
        hangingShape(QRectF(0, 0, width(), std::min<double>(height, this->height())), bottomCornerRadius()), Qt::black);

    const double slot = sideSlot();
    const QRectF left(0, 0, slot, rowHeight());
    const QRectF right(width() - slot, 0, slot, rowHeight());
    const QFont font = Fonts::font(10, QFont::DemiBold);
    const bool reduceMotion = ViewEnvironment::of(this).reduceMotion;

    switch (row()) {
    case Row::glance: {
        const Glance& glance = *m_controller.glance();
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
            const QString symbol = glance.kind == Glance::Kind::track ? QStringLiteral("music.note") : glance.symbol;
            Symbols::draw(painter, symbol, icon, Qt::white, QFont::DemiBold);
        }
        drawText(painter, QRectF(icon.right() + 5, 0, inner.right() - icon.right() - 5, rowHeight()), glance.title(),
            font, Qt::AlignLeft);
        drawMark(painter, right, 13);
        break;
    }
    case Row::timer: {
        const auto timer = m_controller.liveTimer();
        const Date now = m_controller.now();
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
        painter.setBrush(signal(m_controller.finish()));
        painter.drawRoundedRect(QRectF(bar.left(), bar.top(), progressWidth * timer->fraction(now), 3), 1.5, 1.5);
        drawMark(painter, QRectF(bar.right() + 6, right.top(), 13, right.height()), 13);
        break;
    }
    case Row::idle: {
        const double side = Symbols::side(7);
        Symbols::draw(painter, idleSymbol(),
            QRectF(left.center().x() - side / 2, left.center().y() - side / 2, side, side), Qt::white, QFont::DemiBold);
        drawMark(painter, right, 15, m_controller.expanded() && !reduceMotion ? 1.35 : 0);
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
        m_controller.toggleFromNotch();
}

} // namespace vesk
