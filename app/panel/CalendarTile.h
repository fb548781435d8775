#pragma once

#include "app/panel/AgendaEvent.h"
#include "app/panel/TileTimeline.h"
#include "shared/CalendarContext.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>

class QVBoxLayout;

namespace vesk {

class PanelServices;

// The agenda of the calendar module: the selected day's month with week navigation, the strip of
// its week, and the day's events or a prompt about calendar access. Everything it shows is read
// from the services; it is rebuilt when they change and at the moments a join link comes or goes.
class CalendarTile : public QWidget {
    Q_OBJECT

public:
    struct Metrics {
        double titleFont;
        double stripSpacing;
        double weekdayFont;
        double dayFont;
        double cellPadding; // above and below a day cell's label
        double rowFont;
        int titleLines;
        double stackSpacing;
    };
    static Metrics metrics(bool compact, bool dense);
    static constexpr double joinLead = 300; // seconds before a start that Join shows

    CalendarTile(PanelServices& services, platform::clock::Clock& clock, bool compact, bool dense,
        std::function<void()> engage, QWidget* parent = nullptr);
    ~CalendarTile() override;

    // Opens a meeting link; the system's URL handler unless a host says otherwise.
    std::function<void(const QUrl&)> openLink;

    bool compact() const { return m_compact; }
    bool dense() const { return m_dense; }
    // The moment the event list was last built for.
    Date shown() const { return m_now; }

    // The events listed, in the order shown.
    std::vector<AgendaEvent> listed() const;

private:
    void rebuild();
    void rebuildAt(Date now);
    std::optional<Date> nextEntry(Date now) const;
    void step(int days);
    QWidget* header(const CalendarContext& calendar);
    QWidget* strip(const CalendarContext& calendar);
    void addDetails(const CalendarContext& calendar);
    QWidget* setupBlock(const QString& message, const QString& button, std::function<void()> action);
    QWidget* eventRow(const AgendaEvent& event, const CalendarContext& calendar);

    PanelServices& m_services;
    platform::clock::Clock& m_clock;
    bool m_compact;
    bool m_dense;
    std::function<void()> m_engage;
    Date m_now;
    std::vector<AgendaEvent> m_listed;
    QVBoxLayout* m_stack = nullptr;
    std::unique_ptr<TileTimeline> m_timeline;
};

} // namespace vesk
