/*
 * Lays out the battery's instrument and its detail rows in two panels, then keeps them in step
 * with the model. Data takes one path: the model's batteryChanged signal calls refresh(), which
 * reads the model and hands both values to show(). That method is public and takes its values as
 * arguments, so it can display a battery without asking the model. The two time rows share one
 * place in the column, with exactly one of them visible after each show().
 */
#include "app/dashboard/PowerSection.h"

#include "app/dashboard/Dashboard.h"
#include "app/dashboard/DashboardInstrument.h"
#include "app/dashboard/SectionKit.h"
#include "app/shell/VeskModel.h"
#include "shared/design/DetailRow.h"
#include "shared/design/Panel.h"
#include "shared/design/SectionLabel.h"

namespace vesk {

namespace {

const QString unavailable = QStringLiteral("Unavailable");

// Plain decimal, no grouping; a negative count is no reading.
QString plain(std::optional<int> value, const QString& suffix = {})
{
    if (!value || *value < 0)
        return unavailable;
    // The suffix joins only a real figure: 87 with "%" gives "87%", while a missing value stays a
    // bare "Unavailable".
    return QString::number(*value) + suffix;
}

DetailRow* detail(const QString& title, QVBoxLayout* column)
{
    auto* row = new DetailRow(title, unavailable);
    column->addWidget(row);
    return row;
}

} // namespace

PowerSection::PowerSection(VeskModel& model, QWidget* parent) : QWidget(parent), m_model(&model)
{
    setObjectName(QStringLiteral("dashboard-power"));
    auto* columns = SectionKit::row(16, this);
    auto* left = SectionKit::column(0);
    m_instrument = Dashboard::instrument(Module::power, model.reading(Module::power, true));
    left->addWidget(m_instrument);
    columns->addWidget(SectionKit::panel(left), 1, Qt::AlignTop);

    auto* details = SectionKit::column(8);
    details->addWidget(new SectionLabel(QStringLiteral("Battery")));
    m_source = detail(QStringLiteral("Power source"), details);
    m_toFull = detail(QStringLiteral("Time to full"), details);
    m_remaining = detail(QStringLiteral("Time remaining"), details);
    details->addWidget(new SectionKit::Divider);
    m_cycles = detail(QStringLiteral("Charge cycles"), details);
    m_capacity = detail(QStringLiteral("Capacity estimate"), details);
    m_condition = detail(QStringLiteral("Condition"), details);
    // Capacity comes from energy_full against energy_full_design.
    auto* note = SectionKit::note(
        QStringLiteral("Capacity is estimated from nominal and design capacity when the system reports both."), 12);
    note->setObjectName(QStringLiteral("power-note"));
    details->addWidget(note);
    details->addStretch(1);
    columns->addWidget(SectionKit::panel(details), 1, Qt::AlignTop);

    connect(&model, &VeskModel::batteryChanged, this, &PowerSection::refresh);
    // The signal brings later changes only, so the first values are fetched here, once all the
    // rows exist.
    refresh();
}

std::optional<QString> PowerSection::duration(std::optional<int> minutes)
{
    if (!minutes || *minutes < 0)
        return std::nullopt;
    // Whole hours, then the rest without padding: 135 gives "2h 15m", 125 gives "2h 5m" and 45
    // gives "0h 45m".
    return QStringLiteral("%1h %2m").arg(*minutes / 60).arg(*minutes % 60);
}

QString PowerSection::timeTitle(const std::optional<Battery>& battery)
{
    // No battery counts as not charging, so its time row is "Time remaining".
    return battery && battery->state == u"Charging" ? QStringLiteral("Time to full") : QStringLiteral("Time remaining");
}

DetailRow* PowerSection::row(const QString& title) const
{
    // The time row that does not apply is skipped, so asking for its title gives null. isHidden()
    // looks at the row's own flag and therefore works before the window is shown.
    for (DetailRow* row : {m_source, m_toFull, m_remaining, m_cycles, m_capacity, m_condition})
        if (row->title() == title && !row->isHidden())
            return row;
    return nullptr;
}

void PowerSection::refresh()
{
    // The guarded pointer turns null when the model is destroyed; the section then keeps what it
    // last showed.
    if (m_model)
        show(m_model->battery(), m_model->reading(Module::power, true));
}

void PowerSection::show(const std::optional<Battery>& battery, const InstrumentReading& reading)
{
    m_instrument->setReading(reading);

    const bool toFull = timeTitle(battery) == u"Time to full";
    // Swapped before any value is set. The row left hidden may keep an old time, but the call that
    // shows it again also gives it a new value.
    m_toFull->setVisible(toFull);
    m_remaining->setVisible(!toFull);
    // Without a battery all six rows are reset, the hidden one included, so no figure of an
    // earlier battery remains.
    if (!battery) {
        for (DetailRow* row : {m_source, m_toFull, m_remaining, m_cycles, m_capacity, m_condition})
            row->setValue(unavailable);
        return;
    }
    m_source->setValue(battery->state.isEmpty() ? unavailable : battery->state);
    (toFull ? m_toFull : m_remaining)->setValue(duration(battery->minutes).value_or(unavailable));
    m_cycles->setValue(plain(battery->cycles));
    m_capacity->setValue(plain(battery->health, QStringLiteral("%")));
    m_condition->setValue(battery->condition && !battery->condition->isEmpty() ? *battery->condition : unavailable);
}

} // namespace vesk
