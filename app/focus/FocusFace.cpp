/*
 * Draws the focus clock and keeps its countdown moving without changing the progress it was given.
 * set() stores a copy, and stage(), time() and status() derive their texts from it on request, so
 * painting, the accessible description and outside readers agree. arm() runs a timer only while
 * the segment is live and the widget visible; its callback repaints the time box that paintEvent()
 * also lays out from.
 */
#include "app/focus/FocusFace.h"

#include "app/focus/FocusExperienceView.h"
#include "shared/design/Finish.h"
#include "shared/design/FinishPalette.h"
#include "shared/design/FittedText.h"
#include "shared/design/ViewEnvironment.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {

const TextStyle stageStyle{8, QFont::DemiBold};
const TextStyle idleStyle{35, QFont::Medium, Fonts::Design::rounded};
const TextStyle countdownStyle{29, QFont::Medium, Fonts::Design::rounded, 0, 0.6};
const TextStyle statusStyle{8, QFont::Medium};
constexpr double rowGap = 7;

} // namespace

FocusFace::FocusFace(platform::clock::Clock& clock, QWidget* parent) : QWidget(parent), m_clock(clock), m_tick(clock)
{
    setObjectName(QStringLiteral("focus-face"));
    setFixedSize(int(side), int(side));
    setAccessibleName(QStringLiteral("Focus timer"));
}

FocusFace::~FocusFace()
{
    // The timer's callback captures this, so it is stopped before the face goes away.
    m_tick.stop();
}

void FocusFace::set(const std::optional<FocusProgress>& progress, std::int64_t planMinutes)
{
    // Equal input leaves the running timer alone; anything else needs a new arm(), since the
    // deadline may have moved or gone.
    if (progress == m_progress && planMinutes == m_planMinutes)
        return;
    m_progress = progress;
    m_planMinutes = planMinutes;
    setAccessibleDescription(time());
    arm();
    update();
}

bool FocusFace::live() const
{
    // Counting needs both ends of the segment. If either is missing, time() shows the stored
    // remaining seconds, which do not move with the clock.
    return m_progress && m_progress->deadline && m_progress->segmentStart;
}

QString FocusFace::stage() const
{
    return m_progress && m_progress->stage == FocusStage::rest ? QStringLiteral("B R E A K")
                                                               : QStringLiteral("F O C U S");
}

QString FocusFace::time() const
{
    if (!m_progress)
        return QString::number(m_planMinutes);
    if (!live())
        return FocusExperienceView::time(m_progress->remaining);
    const double length = m_progress->deadline->since(*m_progress->segmentStart);
    // The clamp covers a clock outside the segment. With a length of 1500 seconds, a clock set
    // back ten minutes before the start would give 2100 but still shows "25:00", and one past the
    // deadline shows "0:00".
    return FocusExperienceView::time(std::clamp(m_progress->deadline->since(m_clock.now()), 0.0, length));
}

QString FocusFace::status() const
{
    if (!m_progress)
        return {};
    if (m_progress->waiting)
        return QStringLiteral("READY");
    if (m_progress->paused())
        return QStringLiteral("PAUSED");
    return {};
}

void FocusFace::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Hiding stopped the timer, so showing starts it again, and the repaint catches up with the
    // seconds that passed unseen.
    arm();
    update();
}

void FocusFace::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_tick.stop();
}

// One timer a second while counting on screen, at the moments the shown second changes; the
// countdown stops at zero until the controller settles the segment.
void FocusFace::arm()
{
    // Stopping first covers each case below: a segment that is no longer live ends here without a
    // timer, and a new deadline replaces the old one.
    m_tick.stop();
    if (!live() || !isVisible())
        return;
    m_tick.start(*m_progress->deadline, [this](Date) {
        setAccessibleDescription(time());
        // The box has fractional edges; rounding it outwards includes the partly covered pixels,
        // which would otherwise keep traces of the previous digits.
        update(timeBox().toAlignedRect());
    });
}

QRectF FocusFace::timeBox() const
{
    const FittedText stage(this->stage(), stageStyle);
    const FittedText time(this->time(), m_progress ? countdownStyle : idleStyle);
    const double below = m_progress ? rowGap + FittedText(status(), statusStyle).height() : 0;
    // The rows are centred as one block, and the time begins below the stage row and one gap.
    // paintEvent() places the other rows around this box.
    const double top = (side - (stage.height() + rowGap + time.height() + below)) / 2 + stage.height() + rowGap;
    return QRectF((side - timeWidth) / 2, top, timeWidth, time.height());
}

void FocusFace::paintEvent(QPaintEvent*)
{
    const Environment environment = ViewEnvironment::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF disc(0, 0, side, side);

    QLinearGradient ground(disc.topLeft(), disc.bottomRight());
    ground.setColorAt(0, VeskFinishColors::gray());
    ground.setColorAt(1, Finish::grey(0.07));
    painter.setPen(Qt::NoPen);
    painter.setBrush(ground);
    painter.drawEllipse(disc);
    QColor rim = Qt::white;
    rim.setAlphaF(0.24f);
    painter.setPen(QPen(rim, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(disc.adjusted(0.5, 0.5, -0.5, -0.5));

    // The ticks stand still: tick 0 at twelve o'clock, every fifth one longer and brighter.
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < ticks; ++i) {
        const bool major = i % 5 == 0;
        const double length = major ? 8 : 4;
        QColor ink = VeskFinishColors::silver();
        ink.setAlphaF(major ? 0.8f : 0.26f);
        painter.save();
        painter.translate(side / 2, side / 2);
        // Forty ticks of 9 degrees make the full 360, so tick 10 stands at three o'clock. The
        // angle must change together with the tick count.
        painter.rotate(i * 9.0);
        QPainterPath capsule;
        // Both lengths are centred 65 from the middle: a long tick spans 61 to 69 and a short one
        // 63 to 67.
        capsule.addRoundedRect(QRectF(-0.5, -65 - length / 2, 1, length), 0.5, 0.5);
        painter.fillPath(capsule, ink);
        painter.restore();
    }

    const FittedText stage(this->stage(), stageStyle);
    const QRectF timeArea = timeBox();
    stage.draw(
        painter, QRectF(0, timeArea.top() - rowGap - stage.height(), side, stage.height()), signal(environment.finish));
    FittedText(this->time(), m_progress ? countdownStyle : idleStyle).draw(painter, timeArea, Qt::white);
    if (const QString text = status(); m_progress && !text.isEmpty()) {
        const FittedText line(text, statusStyle);
        line.draw(painter, QRectF(0, timeArea.bottom() + rowGap, side, line.height()), VeskFinishColors::silver());
    }
}

} // namespace vesk
