#pragma once

#include "shared/CalendarContext.h"
#include "shared/Module.h"
#include "widget/CalendarGrid.h"
#include "widget/VeskEntry.h"
#include "widget/StackedFace.h"
#include "widget/WidgetChassis.h"

#include <functional>
#include <optional>

namespace vesk {

class FacePiece;
class FittedLabel;

// The calendar widget: the entry's day as a large figure, its week beside it on medium or its
// month on large, and how many events today holds.
class CompanionFace final : public StackedFace {
    Q_OBJECT

public:
    // The line under the small day figure: the reading's value, or why it is missing.
    static QString readingLine(const InstrumentReading& reading);
    // The medium and large events line: the value followed by " today", or why it is missing.
    static QString attendance(const InstrumentReading& reading);

    CompanionFace(Module module, std::function<CalendarContext()> calendar = &CalendarContext::current,
        QWidget* parent = nullptr);

    void show(const platform::widgets::TimelineEntry& entry,
        const platform::widgets::WidgetEnvironment& environment) override;
    std::optional<QUrl> url() const override { return link(m_module); }

    const std::optional<CalendarGrid>& grid() const { return m_grid; }
    // Where the grid is drawn, in the face's points.
    QRect gridRect() const;
    const FacePiece& gridPiece() const { return *m_gridPiece; }
    const FittedLabel& dayFigure() const;
    const FittedLabel& eventsLabel() const { return *m_events; }
    const FittedLabel& readingLabel() const { return *m_reading; }
    const FittedLabel& monthTitle() const { return *m_monthTitle; }

private:
    void place() override;

    Module m_module;
    std::optional<CalendarGrid> m_grid;

    FittedLabel* m_weekday;
    FittedLabel* m_smallDay;
    FittedLabel* m_reading;
    FittedLabel* m_monthLine;
    FittedLabel* m_mediumDay;
    FacePiece* m_divider;
    FittedLabel* m_monthTitle;
    FacePiece* m_gridPiece;
    FacePiece* m_eventsSymbol;
    FittedLabel* m_events;
};

} // namespace vesk
