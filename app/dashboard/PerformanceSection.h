#pragma once

#include "shared/ActivityTrace.h"
#include "shared/InstrumentReading.h"
#include "shared/Module.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

namespace vesk {

class ActivityPlot;
class Dial;
class FittedLabel;
class InkText;
class StudioChassis;
class VeskModel;

// The dashboard's processor or graphics section: the module's graphite dial and reading inside the
// studio chassis, then the last minute of its activity with the average and the peak. It follows
// the model's reading and trace of its module (the processor for any module but the graphics one).
class PerformanceSection final : public QWidget {
    Q_OBJECT

public:
    PerformanceSection(VeskModel& model, Module module, QWidget* parent = nullptr);

    // A title and a whole percentage, "—" without a value.
    class Statistic;
    // The value text of a statistic.
    static QString statisticValue(std::optional<double> value);

    // Shows the module's reading and trace; the model's at every change.
    void show(const InstrumentReading& reading, const ActivityTrace& trace);

    Module module() const { return m_module; }
    StudioChassis* chassis() const { return m_chassis; }
    Dial* dial() const { return m_dial; }
    InkText* readingText() const { return m_reading; }
    // Whether "Current utilization" shows under the reading.
    bool showsUtilization() const;
    ActivityPlot* plot() const { return m_plot; }
    QString average() const;
    QString peak() const;

private:
    void refresh();

    QPointer<VeskModel> m_model;
    Module m_module = Module::cpu;
    StudioChassis* m_chassis = nullptr;
    Dial* m_dial = nullptr;
    InkText* m_reading = nullptr;
    FittedLabel* m_utilization = nullptr;
    ActivityPlot* m_plot = nullptr;
    Statistic* m_average = nullptr;
    Statistic* m_peak = nullptr;
};

class PerformanceSection::Statistic final : public QWidget {
    Q_OBJECT

public:
    Statistic(const QString& title, std::optional<double> value, QWidget* parent = nullptr);

    QString title() const;
    QString valueText() const;
    void setValue(std::optional<double> value);

private:
    InkText* m_title;
    InkText* m_value;
};

} // namespace vesk
