/*
 * Paints the closed strip as a black shape hanging from the top edge, with content in a slot on
 * each side, and toggles the panel on a click. Signals from the placement and the glances lead to
 * refresh(), which recomputes everything from their current state. Short glances, the running
 * timer and the idle symbols are painted in the row, while glances that drop get a child island
 * below it. The islands' presence in turn sets how far the black shape reaches down, so strip and
 * island grow as one.
 */
#include "app/notch/NotchBridge.h"

#include "app/notch/NotchCommands.h"
#include "app/notch/NotchGlances.h"
#include "app/notch/NotchPlacement.h"
#include "app/notch/NotchText.h"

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

namespace vesk {

namespace {

constexpr double defaultRowHeight = 32;
constexpr double defaultShoulder = 24;
constexpr double progressWidth = 40;

// The top corners stay square and each bottom corner is a quadratic curve with the true corner as
// its control point. A radius of 0 gives a plain rectangle.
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

} // namespace

NotchBridge::NotchBridge(NotchPlacement& placement, NotchGlances& glances, NotchCommands& commands,
    platform::clock::Clock& clock, QWidget* parent)
    : QWidget(parent),
      m_placement(placement),
      m_glances(glances),
      m_commands(commands),
      m_clock(clock),
      m_motion(clock, ViewEnvironment::reduceMotionOf(this)),
      m_tick(clock)
{
    setObjectName(QStringLiteral("vesk-notch-control"));
    setCursor(Qt::PointingHandCursor);
    // The signals listed in one loop must share a signature, because the loop variable has a
    // single type.
    for (auto signal : {&NotchPlacement::modeChanged, &NotchPlacement::notchChanged})
        connect(&placement, signal, this, &NotchBridge::refresh);
    for (auto signal :
        {&NotchGlances::glanceChanged, &NotchGlances::liveTimerChanged, &NotchGlances::showsGlancesChanged})
        connect(&glances, signal, this, &NotchBridge::refresh);
    refresh();
}

// A glance that fits the row hides the timer. One that drops leaves the row to the timer or the
// idle symbols, since the island shows it instead.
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

// With a shoulder of 24 and an extension of 100, a glance or timer gets 124 on each side, while
// the idle row gets 24.
double NotchBridge::sideSlot() const
{
    return row() == Row::idle ? shoulder() : shoulder() + m_glances.glanceExtension();
}

double NotchBridge::bottomCornerRadius() const
{
    // An expanded panel takes precedence, so the corners are square even while a glance is
    // dropping.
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
        // A different key sends the old island away and makes a new one. Going from 40 to 55
        // percent sound keeps the key "sound", so the same island just receives the new glance.
        if (m_island && m_island->glance().islandKey() != glance->islandKey())
            dismissIsland();
        if (!m_island) {
            m_island = new NotchIsland(*glance, m_placement.finish(), m_clock, this);
            connect(m_island, &NotchIsland::tapped, &m_commands, &NotchCommands::toggleFromNotch);
            // The geometry is set before the island is shown and starts its entrance.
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
    // The image is decoded only when the bytes change, as refresh() runs for many other reasons.
    // Bytes that cannot be decoded give a null image, and the row then falls back to a symbol.
    if (bytes != m_artworkBytes) {
        m_artworkBytes = bytes;
        m_artwork = bytes ? QImage::fromData(*bytes) : QImage();
    }

    // The mark opens out with the panel.
    const double spread = m_placement.expanded() ? 1.35 : 0;
    // The comparison is with the target, not the moving value, so a refresh in the middle of the
    // move does not restart it. When the target does change, the old move is cancelled first and
    // the new one starts from the spread reached so far.
    if (spread != m_spreadTarget) {
        m_spreadTarget = spread;
        m_motion.cancel(m_spreadMove);
        m_spreadMove = m_motion.animate(m_spread, spread, Timing::spring(0.27, 0.79), [this](double s) {
            m_spread = s;
            update(QRectF(width() - shoulder(), 0, shoulder(), rowHeight()).toAlignedRect());
        });
    }

    // Ticks only while the timer row shows, when its shown second changes.
    const auto timer = row() == Row::timer ? m_glances.liveTimer() : std::nullopt;
    // A glance in the row also stops the ticking; the refresh that follows its end starts it
    // again. Each tick repaints just the two side slots.
    if (!timer)
        m_tick.stop();
    else
        m_tick.start(*timer->deadline, [this](Date) {
            update(timeRect());
            update(progressRect());
        });

    setAccessibleName(
        m_placement.expanded() ? QStringLiteral("Toggle Tallowmere Notch") : QStringLiteral("Open Tallowmere Notch"));
    QString value;
    // A glance is announced before the timer, and the description is empty when there is neither.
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
    // The member is cleared before the exit begins, so refresh() can make a new island while the
    // old one is still leaving. The old one stays in m_leaving so that its depth still counts and
    // it keeps being placed.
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

// With reduced motion the mark stays closed, even when the panel is expanded.
double NotchBridge::markSpread() const
{
    return ViewEnvironment::of(this).reduceMotion ? 0 : m_spread;
}

// The deepest visible island decides. With the old one leaving at 0.6 and a new one entering at
// 0.1 the result is 0.6, so the black does not jump up under the old island. Negative values are
// raised to 0; the upper end is capped in paintEvent() by the widget's height.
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
    // Deleted islands are removed first, because the loop below uses the remaining pointers
    // unchecked.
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
    // Rounding outwards makes the repaint cover slot edges that fall between pixels.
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
    // With a row of 32 and a depth of 0.5 the shape reaches 32 plus half the drop height.
    const double height = rowHeight() + NotchPlacement::dropHeight * islandDepth();
    painter.fillPath(
        hangingShape(QRectF(0, 0, width(), std::min<double>(height, this->height())), bottomCornerRadius()), Qt::black);

    const double slot = sideSlot();
    const QRectF left(0, 0, slot, rowHeight());
    const QRectF right(width() - slot, 0, slot, rowHeight());
    const QFont font = notchRowFont();

    switch (row()) {
    case Row::glance: {
        const Glance& glance = *m_glances.glance();
        const QRectF inner = left.adjusted(4, 0, -4, 0);
        const double iconSide = 17;
        // The slot centres the icon and the title; a title too long for it drops into the island.
        const double titleWidth =
            std::min(QFontMetricsF(font).horizontalAdvance(glance.title()), notchRowTextWidth(slot));
        // In a slot of 124 with a title 60 wide, icon, gap and title take 82 around the centre at
        // 62, so the icon starts at 21. The lower bound keeps wider content from starting left of
        // the inset.
        const double x = std::max(inner.left(), inner.center().x() - (iconSide + 5 + titleWidth) / 2);
        const QRectF icon(x, inner.center().y() - iconSide / 2, iconSide, iconSide);
        const QImage& artwork = m_artwork;
        if (!artwork.isNull()) {
            QPainterPath clip;
            clip.addRoundedRect(icon, 4, 4);
            painter.save();
            painter.setClipPath(clip);
            // The artwork is scaled to cover twice the icon's side and its middle is cut out. A
            // 100 by 50 cover becomes 68 by 34, and the source starts 17 from the left.
            const QImage filled =
                artwork.scaled(icon.size().toSize() * 2, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            const QRectF source(
                (filled.width() - iconSide * 2) / 2, (filled.height() - iconSide * 2) / 2, iconSide * 2, iconSide * 2);
            painter.drawImage(icon, filled, source);
            painter.restore();
        } else {
            // Only tracks and undropped notices reach this row, so whatever is not a notice gets
            // the music note.
            const auto* notice = glance.as<Glance::Notice>();
            const QString symbol = notice ? notice->symbol : QStringLiteral("music.note");
            Symbols::draw(painter, symbol, icon, Qt::white, QFont::DemiBold);
        }
        drawNotchText(painter, QRectF(icon.right() + 5, 0, inner.right() - icon.right() - 5, rowHeight()),
            glance.title(), font, Qt::AlignLeft);
        drawMark(painter, right, 13);
        break;
    }
    case Row::timer: {
        const auto timer = m_glances.liveTimer();
        // The time is read once so that the digits and the bar show the same instant.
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
        drawNotchText(painter, QRectF(x + side + 4, 0, timeWidth + 1, rowHeight()), time, digits, Qt::AlignLeft);

        // Bar, gap and mark take 59 together and are centred as one group. The filled part is a
        // share of the bar's 40, so a fraction of 0.25 paints 10.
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
        // This is the one row whose mark opens out with the panel; the other two draw it closed
        // and smaller.
        drawMark(painter, right, 15, markSpread());
        break;
    }
    }
}

void NotchBridge::mousePressEvent(QMouseEvent* event)
{
    // Accepting the press makes this widget receive the matching release; an ignored press would
    // go on to the parent.
    event->accept();
}

void NotchBridge::mouseReleaseEvent(QMouseEvent* event)
{
    // Dragging off the strip before letting go cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        m_commands.toggleFromNotch();
}

} // namespace vesk
