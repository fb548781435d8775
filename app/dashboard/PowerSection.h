#pragma once

#include "shared/Battery.h"
#include "shared/InstrumentReading.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

namespace vesk {

class DashboardInstrument;
class DetailRow;
class VeskModel;

// The dashboard's power section: the battery's instrument beside its particulars (power source,
// time to full or remaining, charge cycles, capacity estimate, condition). No controls; it follows
// the model's battery reading, and each missing figure reads "Unavailable".
class PowerSection final : public QWidget {
    Q_OBJECT

public:
    explicit PowerSection(VeskModel& model, QWidget* parent = nullptr);

    // "Hh Mm" of a time in minutes; none for a missing or negative one.
    static std::optional<QString> duration(std::optional<int> minutes);
    // The title of the time row: "Time to full" only while the state is exactly "Charging".
    static QString timeTitle(const std::optional<Battery>& battery);

    // Shows a battery reading and the instrument's reading of it; the model's at every change.
    void show(const std::optional<Battery>& battery, const InstrumentReading& reading);

    DashboardInstrument* instrument() const { return m_instrument; }
    // The shown rows by title, for tests and assistive tools.
    DetailRow* row(const QString& title) const;

private:
    void refresh();

    QPointer<VeskModel> m_model;
    DashboardInstrument* m_instrument = nullptr;
    DetailRow* m_source = nullptr;
    DetailRow* m_toFull = nullptr;
    DetailRow* m_remaining = nullptr;
    DetailRow* m_cycles = nullptr;
    DetailRow* m_capacity = nullptr;
    DetailRow* m_condition = nullptr;
};

} // namespace vesk
