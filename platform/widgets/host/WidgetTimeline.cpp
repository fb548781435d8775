/*
 * Asks a provider for a timeline and keeps the current entry in step with the clock. A request
 * ends in answer() or, when the provider stays quiet, in silent(); both finish the build and call
 * advance(), which shows the entry due now and waits for the next swap or reload. One build runs
 * at a time, and its number tells a current answer from a stale one. The state is touched on the
 * application's thread, where answers are delivered.
 */
#include "platform/widgets/host/WidgetTimeline.h"

#include "platform/widgets/host/HostLog.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <optional>

namespace platform::widgets {

namespace {

// Seconds the wall clock may be off when a wait ends before it counts as moved.
constexpr double wallTolerance = 1;

} // namespace

WidgetTimeline::WidgetTimeline(
    TimelineProvider& provider, TimelineContext context, clock::Clock& clock, QObject* parent)
    : QObject(parent), m_provider(provider), m_context(std::move(context)), m_clock(clock)
{
    // Gives the widget something to show until the first answer, which may come inside reload().
    m_entry = m_provider.placeholder(m_context);
    reload();
}

WidgetTimeline::~WidgetTimeline()
{
    m_next.cancel();
    m_silence.cancel();
}

void WidgetTimeline::setContext(TimelineContext context)
{
    m_context = std::move(context);
    reload();
}

void WidgetTimeline::reload()
{
    // Requests made during a build collapse into one follow-up, which uses the context current by
    // then.
    if (m_building) {
        m_followUp = true;
        return;
    }
    build();
}

void WidgetTimeline::build()
{
    // The flag and the number are set before the provider is called, since it may answer within
    // that call and answer() checks both.
    m_building = true;
    const std::uint64_t build = ++m_build;
    m_silence = m_clock.after(silence, [this, build] { silent(build); });
    // The answer may come from any thread, and after this timeline is gone.
    QPointer<WidgetTimeline> self(this);
    m_provider.timeline(m_context, [self, build](Timeline timeline) {
        auto deliver = [self, build, timeline = std::move(timeline)]() mutable {
            if (self)
                self->answer(build, std::move(timeline));
        };
        // `self` is tested inside deliver, on the application's thread, and not on the provider's.
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            deliver();
        else
            QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(deliver), Qt::QueuedConnection);
    });
}

void WidgetTimeline::answer(std::uint64_t build, Timeline timeline)
{
    // The number rejects an answer from an earlier build; the flag rejects one for this build
    // after silent() closed it.
    if (build != m_build || !m_building)
        return; // a late answer after the silence gave up on it
    m_silence.cancel();
    // Nulls go first because the sort reads each entry's date.
    std::erase(timeline.entries, nullptr);
    std::stable_sort(timeline.entries.begin(), timeline.entries.end(),
        [](const Entry& a, const Entry& b) { return a->date < b->date; });
    // An empty answer leaves the previous timeline and its policy in force.
    if (!timeline.entries.empty()) {
        m_timeline = std::move(timeline);
        m_hasTimeline = true;
    }
    finishBuild();
    advance();
}

void WidgetTimeline::silent(std::uint64_t build)
{
    if (build != m_build || !m_building)
        return;
    qCWarning(hostLog) << "A widget provider gave no timeline within" << silence << "seconds; the old one stays";
    finishBuild();
    advance();
}

void WidgetTimeline::finishBuild()
{
    // Both flags are cleared before build(), which may be answered before it returns.
    m_building = false;
    if (m_followUp) {
        m_followUp = false;
        build();
    }
}

void WidgetTimeline::advance()
{
    m_next.cancel();
    if (!m_hasTimeline)
        return;
    const vesk::Date now = m_clock.now();
    const auto& entries = m_timeline.entries;
    // Finds the first entry later than now; the one before it is due. With entries at 10:00, 10:15
    // and 10:30, at 10:20 the 10:15 entry shows and 10:30 is the next swap. Before 10:00 the first
    // entry shows early.
    auto due = std::upper_bound(
        entries.begin(), entries.end(), now, [](vesk::Date date, const Entry& entry) { return date < entry->date; });
    show(due == entries.begin() ? entries.front() : *std::prev(due));

    std::optional<vesk::Date> swap;
    if (due != entries.end())
        swap = (*due)->date;
    std::optional<vesk::Date> reloadAt;
    switch (m_timeline.policy.kind) {
    case ReloadPolicy::Kind::atEnd:
        reloadAt = entries.back()->date;
        break;
    case ReloadPolicy::Kind::after:
        reloadAt = m_timeline.policy.date;
        break;
    case ReloadPolicy::Kind::never:
        break;
    }
    if (reloadAt && *reloadAt <= now) {
        if (!m_building) {
            // Only once per timeline: the reload's answer starts the next wait.
            m_timeline.policy = ReloadPolicy::never();
            reload();
        }
        if (!swap)
            return;
        // The reload time has passed, so only the next swap is left to wait for.
        reloadAt.reset();
    }
    std::optional<vesk::Date> next = swap;
    if (reloadAt && (!next || *reloadAt < *next))
        next = reloadAt;
    if (!next)
        return;
    const vesk::Date expected = *next;
    m_next = m_clock.after(std::max(next->since(now), 0.0), [this, expected] {
        // The wait runs on continuous time: a wall clock found elsewhere was set or slept, and the
        // entries laid out from the old time may no longer fit.
        const bool jumped = std::abs(m_clock.now().since(expected)) > wallTolerance;
        // advance() may itself start a reload, so the flag is read after it to avoid queuing a
        // second one.
        advance();
        if (jumped && !m_building)
            reload();
    });
}

void WidgetTimeline::show(const Entry& entry)
{
    if (entry == m_entry)
        return;
    m_entry = entry;
    emit entryChanged();
}

} // namespace platform::widgets
