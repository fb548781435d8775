/*
 * Keeps a one-row strip in step with the model's last update and paints its ground and top rule.
 * The constructor connects the model's signal to refresh and then calls refresh itself, so the
 * texts are right before any signal arrives. Painting reads the colour scheme anew each time, so
 * no colour is stored.
 */
#include "app/dashboard/DashboardFooter.h"

#include "shared/TileDates.h"
#include "app/shell/VeskModel.h"
#include "shared/design/InkText.h"
#include "shared/design/ViewEnvironment.h"

#include <QHBoxLayout>
#include <QPainter>

namespace vesk {

DashboardFooter::DashboardFooter(VeskModel& model, CalendarContext calendar, QWidget* parent)
    : QWidget(parent), m_model(model), m_calendar(std::move(calendar))
{
    setObjectName(QStringLiteral("dashboard-footer"));
    const TextStyle style{11};
    auto* row = new QHBoxLayout(this);
    // One more point at the top holds the rule.
    row->setContentsMargins(32, 11, 32, 10);
    row->setSpacing(6);
    m_status = new InkText({}, {}, style, InkText::Ink::secondary);
    m_status->setObjectName(QStringLiteral("dashboard-footer-status"));
    m_time = new InkText({}, {}, style, InkText::Ink::secondary);
    m_time->setObjectName(QStringLiteral("dashboard-footer-time"));
    m_time->setNumeric();
    auto* local = new InkText(QStringLiteral("lock"), QStringLiteral("On-device"), style, InkText::Ink::secondary);
    local->setObjectName(QStringLiteral("dashboard-footer-local"));
    row->addWidget(m_status);
    row->addWidget(m_time);
    row->addStretch(1);
    row->addWidget(local);
    connect(&model, &VeskModel::lastUpdateChanged, this, &DashboardFooter::refresh);
    refresh();
}

QString DashboardFooter::time(Date date, const CalendarContext& calendar)
{
    return TileDates::format(date, "jmm", calendar);
}

// Asks isHidden, not isVisible: a child of a window that is not yet shown counts as not visible,
// which would drop the time from the text too early.
QString DashboardFooter::statusText() const
{
    return m_time->isHidden() ? m_status->text() : m_status->text() + QLatin1Char(' ') + m_time->text();
}

void DashboardFooter::refresh()
{
    const auto last = m_model.lastUpdate();
    m_status->setText(last ? QStringLiteral("Updated") : QStringLiteral("Reading instruments…"));
    m_time->setText(last ? time(*last, m_calendar) : QString());
    // A hidden widget takes neither room nor spacing in the row, so the status stands alone until
    // there is a time to show.
    m_time->setVisible(last.has_value());
}

void DashboardFooter::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = ViewEnvironment::of(this).scheme;
    QPainter painter(this);
    painter.fillRect(rect(), Finish::base(scheme));
    painter.fillRect(QRectF(0, 0, width(), 1), Finish::line(scheme));
}

} // namespace vesk
