#pragma once

#include "shared/CalendarContext.h"
#include "shared/Module.h"
#include "widget/VeskEntry.h"
#include "widget/StackedFace.h"
#include "widget/WidgetChassis.h"

#include <functional>
#include <optional>

namespace vesk {

class FacePiece;
class FittedLabel;
class SoundWidgetControls;
class WidgetIntentButton;

// The face of the audio, power, network, storage, cpu, gpu and weather widgets: the module's
// header and dial, its reading's texts and gauge, and a bottom row of sound controls, the sample
// time with a refresh button, or the snapshot footer. A click outside the buttons opens the module.
class InstrumentFace final : public StackedFace {
    Q_OBJECT

public:
    // What the face shows of one module in one family.
    struct Plan {
        enum class Row { none, controls, timeAndRefresh, footer };
        enum class Indicator { none, routeLabel, batteryStrip, strip, pixels };
        enum class Extra { none, controls, outputStatus, notes, firstNote, timeAndRefresh };

        double dial = 0;
        bool caption = false;  // small: the line under the dial
        bool headline = false; // medium and large: the reading column
        Indicator indicator = Indicator::none;
        Extra extra = Extra::none;
        Row bottom = Row::none;

        bool operator==(const Plan&) const = default;
    };

    static Plan plan(Module module, platform::widgets::WidgetFamily family, const VeskEntry& entry,
        const InstrumentReading& reading);
    // The line under the small dial and the headline: the network's value, every other detail.
    static QString headlineText(Module module, const InstrumentReading& reading);
    // "Output muted", "Output volume" or "Fixed output".
    static QString outputStatus(const AudioState& sound);

    InstrumentFace(Module module, std::function<CalendarContext()> calendar = &CalendarContext::current,
        QWidget* parent = nullptr);
    ~InstrumentFace() override;

    void show(const platform::widgets::TimelineEntry& entry,
        const platform::widgets::WidgetEnvironment& environment) override;
    std::optional<QUrl> url() const override { return link(m_module); }

    Module module() const { return m_module; }
    const Plan& currentPlan() const { return m_plan; }

private:
    void place() override;

    Module m_module;
    InstrumentReading m_reading;
    Plan m_plan;

    FacePiece* m_dial;
    FittedLabel* m_caption;
    FittedLabel* m_headlineMedium;
    FittedLabel* m_headlineLarge;
    FacePiece* m_indicator;
    FittedLabel* m_notes[2];
    FittedLabel* m_status;
    SoundWidgetControls* m_controls;
    FittedLabel* m_time;
    WidgetIntentButton* m_refresh;
    FittedLabel* m_footer;
};

} // namespace vesk
