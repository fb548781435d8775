#pragma once

#include "platform/clock/Clock.h"
#include "platform/widgets/Timeline.h"

#include <QObject>

#include <cstdint>

namespace platform::widgets {

// The timeline of one placed widget: shows the placeholder until the first timeline arrives, then
// the last entry dated at or before now (else the first), swapping at each entry's date and asking
// again as the reload policy says. A reload asked during a build becomes one follow-up; a provider
// that stays silent for `silence` seconds keeps the old timeline. Main thread only.
class WidgetTimeline final : public QObject {
    Q_OBJECT

public:
    static constexpr double silence = 30;

    WidgetTimeline(TimelineProvider& provider, TimelineContext context, clock::Clock& clock, QObject* parent = nullptr);
    ~WidgetTimeline() override;

    const Entry& entry() const { return m_entry; }
    const TimelineContext& context() const { return m_context; }
    // A new context (family, configuration) takes effect with the reload it asks.
    void setContext(TimelineContext context);
    bool building() const { return m_building; }

    // Asks the provider for a new timeline.
    void reload();

signals:
    void entryChanged();

private:
    void build();
    void answer(std::uint64_t build, Timeline timeline);
    void silent(std::uint64_t build);
    void finishBuild();
    // Shows the entry due now and waits for the next swap or reload.
    void advance();
    void show(const Entry& entry);

    TimelineProvider& m_provider;
    TimelineContext m_context;
    clock::Clock& m_clock;
    Entry m_entry;
    Timeline m_timeline;
    bool m_hasTimeline = false;
    bool m_building = false;
    bool m_followUp = false;
    std::uint64_t m_build = 0;
    clock::Handle m_next;
    clock::Handle m_silence;
};

} // namespace platform::widgets
