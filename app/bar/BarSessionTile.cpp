/*
 * Shows the stage and state of the focus cycle, with a countdown while a deadline is set, on a
 * button that opens the desk sessions. Changes of the cycle, a new finish, the schedule date, the
 * tile being shown and the tile's own timer all lead to follow(). It sets the texts, lays them out
 * again and arms one wait for the next second, which calls follow() in turn. Hiding the tile
 * cancels that wait.
 */
#include "app/bar/BarSessionTile.h"

#include "app/bar/BarButtonStyle.h"
#include "app/desk/DashboardSheet.h"
#include "app/focus/FocusCycleController.h"
#include "app/notch/QuickPanelController.h"
#include "app/shell/VeskModel.h"
#include "shared/design/FittedLabel.h"
#include "shared/design/Symbols.h"

#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace vesk {

BarSessionTile::BarSessionTile(BarTileContext context, QWidget* parent) : BarTile(context, parent)
{
    // This drawing serves until the first relayout(), which replaces it with one placed beside the
    // stage text.
    m_button = new BarButton(
        [](QPainter& painter, const QRectF& r) {
            // The stage's timer symbol; the texts are children of the button.
            Symbols::draw(
                painter, QStringLiteral("timer"), QRectF(r.left(), r.top(), 11.5, 11.5), BarTileContext::silver());
        },
        this);
    m_button->setObjectName(QStringLiteral("bar-session"));
    m_button->setToolTip(QStringLiteral("Desk Sessions"));
    connect(m_button, &QAbstractButton::clicked, this,
        [this] { m_context.panel.showDashboardSheet(DashboardSheet::sessions); });
    m_stage = new FittedLabel(QString(), TextStyle{10}, 1, m_button);
    m_stage->setColor(BarTileContext::silver());
    m_status = new FittedLabel(QString(), TextStyle{13, QFont::DemiBold}, 1, m_button);
    // The labels cover parts of the button, so they let clicks through to it.
    for (QWidget* w : {static_cast<QWidget*>(m_stage), static_cast<QWidget*>(m_status)})
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&m_context.model.focusCycle(), &FocusCycleController::progressChanged, this, &BarSessionTile::follow);
    // Needs the full follow() and not a bare repaint, because the status label keeps the colour it
    // was given.
    connect(&m_context.model, &VeskModel::finishChanged, this, &BarSessionTile::follow);
    follow();
}

BarSessionTile::~BarSessionTile()
{
    m_tick.cancel();
}

QString BarSessionTile::stageText() const
{
    return m_stage->text();
}

QString BarSessionTile::statusText() const
{
    return m_status->text();
}

// Rounds up, so a started second still counts: 59.2 gives "1:00", 3725 gives "1:02:05". Zero and
// below give "0:00", which therefore appears just when the time is up.
QString BarSessionTile::countdown(double seconds)
{
    const auto whole = static_cast<long long>(std::ceil(std::max(seconds, 0.0)));
    const long long hours = whole / 3600;
    const long long minutes = (whole % 3600) / 60;
    const long long rest = whole % 60;
    if (hours > 0)
        return QStringLiteral("%1:%2:%3")
            .arg(hours)
            .arg(minutes, 2, 10, QLatin1Char('0'))
            .arg(rest, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(minutes).arg(rest, 2, 10, QLatin1Char('0'));
}

// The date is not used; the call is a prompt to read the cycle and the clock again.
void BarSessionTile::setScheduleDate(Date)
{
    follow();
}

void BarSessionTile::follow()
{
    const auto& progress = m_context.model.focusCycle().progress();
    const bool rest = progress && progress->stage == FocusStage::rest;
    m_stage->setText(rest ? QStringLiteral("Break") : QStringLiteral("Session"));
    if (!progress) {
        m_status->setText(QStringLiteral("Set up"));
        m_statusSignal = false;
    } else if (progress->deadline) {
        m_status->setText(countdown(progress->deadline->since(m_context.clock.now())));
        m_statusSignal = true;
    } else {
        m_status->setText(progress->waiting ? QStringLiteral("Ready") : QStringLiteral("Paused"));
        m_statusSignal = true;
    }
    // White is left for "Set up"; the other states use the signal colour.
    m_status->setColor(m_statusSignal ? m_context.signal() : QColor(Qt::white));
    m_button->setAccessibleName(m_stage->text() + QStringLiteral(", ") + m_status->text());
    // The new texts change the size hints, so the layout follows them; the next wait is armed
    // last, from the current deadline.
    relayout();
    scheduleTick();
}

void BarSessionTile::scheduleTick()
{
    m_tick.cancel();
    const auto& progress = m_context.model.focusCycle().progress();
    // A hidden tile arms nothing. The call from the constructor thus ends here, and showEvent()
    // starts the countdown.
    if (!progress || !progress->deadline || !isVisible())
        return;
    // The next moment the shown second changes.
    const double left = progress->deadline->since(m_context.clock.now());
    // Past the deadline the text stays at "0:00" until the cycle reports a change.
    if (left <= 0)
        return;
    // Time until the rounded-up number drops by one. With 59.4 s left "1:00" is shown and the wait
    // is 59.4 - 59 = 0.4 s; with exactly 59 left it is a full second.
    const double delay = left - (std::ceil(left) - 1);
    QPointer self(this);
    m_tick = m_context.clock.after(std::max(delay, 0.001), [self] {
        if (self)
            self->follow();
    });
}

// No ticks ran while hidden, so the text must be read afresh before the wait is armed.
void BarSessionTile::showEvent(QShowEvent*)
{
    follow();
}

void BarSessionTile::hideEvent(QHideEvent*)
{
    m_tick.cancel();
}

void BarSessionTile::relayout()
{
    m_button->setGeometry(rect());
    const double stageHeight = m_stage->sizeHint().height();
    const double statusHeight = m_status->sizeHint().height();
    const double column = stageHeight + 3 + statusHeight;
    const double symbol = 11.5 + 3;
    // The block is as wide as the wider line, up to 72. A stage text of 40 makes 14.5 + 40 = 54.5
    // with its symbol; at the limit the stage text gets at most 57.5.
    const double w =
        std::min(maximumWidth, std::max<double>(symbol + m_stage->sizeHint().width(), m_status->sizeHint().width()));
    const double left = (width() - w) / 2;
    const double top = (height() - column) / 2;
    m_stage->setGeometry(
        QRectF(left + symbol, top, std::min<double>(w - symbol, m_stage->sizeHint().width()), stageHeight).toRect());
    m_status->setGeometry(QRectF(left, top + stageHeight + 3, w, statusHeight).toRect());
    // The symbol is painted by the button, not a widget, so its place is handed over by value and
    // must be set again at each layout.
    m_button->setLabel([left, top, stageHeight](QPainter& painter, const QRectF&) {
        Symbols::draw(painter, QStringLiteral("timer"), QRectF(left, top + (stageHeight - 11.5) / 2, 11.5, 11.5),
            BarTileContext::silver());
    });
}

} // namespace vesk
