/*
 * Shows one module's load as a dial with its reading, a history plot, and the average and peak.
 * The constructor fixes the module, builds the widgets and connects two model signals to refresh.
 * That fetches the module's current reading and its trace and passes both to show, which updates
 * the widgets. The dial and the large text come from the reading; the plot and the two statistics
 * come from the trace.
 */
#include "app/dashboard/PerformanceSection.h"

#include "app/dashboard/ActivityPlot.h"
#include "app/dashboard/SectionKit.h"
#include "app/dashboard/StudioChassis.h"
#include "app/shell/VeskModel.h"
#include "shared/Measures.h"
#include "shared/design/Dial.h"
#include "shared/design/FittedLabel.h"
#include "shared/design/InkText.h"
#include "shared/design/Panel.h"
#include "shared/design/SectionLabel.h"

namespace vesk {

namespace {

// Narrows the request to the two modules shown here: gpu stays gpu, and anything else falls back
// to cpu.
Module shownModule(Module module)
{
    return module == Module::gpu ? Module::gpu : Module::cpu;
}

} // namespace

PerformanceSection::Statistic::Statistic(const QString& title, std::optional<double> value, QWidget* parent)
    : QWidget(parent)
{
    auto* line = SectionKit::row(8, this);
    m_title = new InkText(QString(), title, TextStyle{13}, InkText::Ink::secondary);
    line->addWidget(m_title);
    m_value = new InkText(QString(), statisticValue(value), TextStyle{13, QFont::DemiBold});
    m_value->setNumeric();
    line->addWidget(m_value);
    setAccessibleName(title);
}

QString PerformanceSection::Statistic::title() const
{
    return m_title->text();
}

QString PerformanceSection::Statistic::valueText() const
{
    return m_value->text();
}

// Updates the spoken description along with the text; the accessible name stays the title, so
// assistive tools get both parts.
void PerformanceSection::Statistic::setValue(std::optional<double> value)
{
    m_value->setText(statisticValue(value));
    setAccessibleDescription(m_value->text());
}

QString PerformanceSection::statisticValue(std::optional<double> value)
{
    // An absent value becomes a dash, which keeps "no data" distinct from a measured percentage.
    return value ? QString::number(Measures::percent(*value)) + QStringLiteral("%") : QStringLiteral("—");
}

PerformanceSection::PerformanceSection(VeskModel& model, Module module, QWidget* parent)
    : QWidget(parent), m_model(&model), m_module(shownModule(module))
{
    setObjectName(QStringLiteral("dashboard-performance"));
    auto* parts = SectionKit::column(18, this);

    auto* face = new QWidget;
    auto* faceRow = SectionKit::row(24, face);
    // Uses m_module, already narrowed by shownModule, so dial, reading and trace refer to the same
    // module.
    m_dial = new Dial(m_module, model.reading(m_module, true), 128, false, true);
    faceRow->addWidget(m_dial);
    auto* texts = SectionKit::column(7);
    texts->addStretch(1);
    m_reading = new InkText(QString(), QString(), TextStyle{24, QFont::DemiBold, Fonts::Design::standard, -0.8});
    m_reading->setObjectName(QStringLiteral("performance-reading"));
    texts->addWidget(m_reading);
    m_utilization = new FittedLabel(QStringLiteral("Current utilization"), TextStyle{13}, FittedLabel::Ink::secondary);
    texts->addWidget(m_utilization);
    texts->addStretch(1);
    faceRow->addLayout(texts);
    faceRow->addStretch(1);
    m_chassis = new StudioChassis(face);
    parts->addWidget(m_chassis);

    auto* activity = SectionKit::column(15);
    auto* header = SectionKit::row(8);
    header->addWidget(new SectionLabel(QStringLiteral("Activity history")));
    header->addStretch(1);
    header->addWidget(new InkText(QString(), QStringLiteral("Last minute"), TextStyle{10}, InkText::Ink::secondary));
    activity->addLayout(header);
    m_plot = new ActivityPlot;
    m_plot->setFixedHeight(125);
    activity->addWidget(m_plot);
    activity->addWidget(new SectionKit::Divider);
    auto* statistics = SectionKit::row(24);
    statistics->addStretch(1);
    // Both statistics start without a value and are filled by the refresh that ends the
    // constructor, which therefore has to come after all widgets exist.
    m_average = new Statistic(QStringLiteral("Average"), std::nullopt);
    m_average->setObjectName(QStringLiteral("performance-average"));
    statistics->addWidget(m_average);
    m_peak = new Statistic(QStringLiteral("Peak"), std::nullopt);
    m_peak->setObjectName(QStringLiteral("performance-peak"));
    statistics->addWidget(m_peak);
    statistics->addStretch(1);
    activity->addLayout(statistics);
    parts->addWidget(SectionKit::panel(activity));

    // Readings and traces change separately, yet either signal refreshes everything, so the two
    // halves of the section are always taken from the model together.
    connect(&model, &VeskModel::performanceChanged, this, &PerformanceSection::refresh);
    connect(&model, &VeskModel::activityTracesChanged, this, &PerformanceSection::refresh);
    refresh();
}

bool PerformanceSection::showsUtilization() const
{
    // Looks at the label's own hidden flag, so the answer is right even before the section is on
    // screen.
    return !m_utilization->isHidden();
}

QString PerformanceSection::average() const
{
    return m_average->valueText();
}

QString PerformanceSection::peak() const
{
    return m_peak->valueText();
}

// Leaves the last values standing when the model is gone.
void PerformanceSection::refresh()
{
    if (!m_model)
        return;
    const auto& traces = m_model->activityTraces();
    const auto found = traces.find(m_module);
    // A module without an entry in the map gets an empty trace, so show still replaces the plot
    // and statistics instead of keeping older ones.
    show(m_model->reading(m_module, true), found != traces.end() ? found->second : ActivityTrace{});
}

void PerformanceSection::show(const InstrumentReading& reading, const ActivityTrace& trace)
{
    m_dial->setReading(reading);
    m_reading->setText(reading.detail);
    m_reading->setAccessibleName(reading.detail);
    // The caption belongs to a measured fraction. Without one the detail text stands alone, as it
    // then states no utilization.
    m_utilization->setVisible(reading.fraction.has_value());

    m_plot->setTrace(trace);
    m_average->setValue(trace.average());
    m_peak->setValue(trace.peak());
}

} // namespace vesk
