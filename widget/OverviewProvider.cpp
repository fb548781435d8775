/*
 * Answers the host's requests for entries. Placeholders and previews are answered at once with a
 * gallery entry, without reading the machine. Live snapshots and timelines both go through
 * gather(), which waits for the live snapshot, then reads the sound if asked, and hands both to a
 * callback that builds the answer. The options are read at the start of each call and travel by
 * value in the callbacks.
 */
#include "widget/OverviewProvider.h"

#include "platform/clock/Clock.h"
#include "platform/executor/Executor.h"
#include "widget/LiveSnapshot.h"
#include "widget/OverviewOptions.h"
#include "widget/VeskEntry.h"
#include "widget/WidgetSources.h"

#include <memory>

namespace vesk {

OverviewProvider::OverviewProvider(WidgetSources& sources) : m_sources(sources) {}

platform::widgets::Entry OverviewProvider::placeholder(const platform::widgets::TimelineContext&)
{
    return std::make_shared<VeskEntry>(
        VeskEntry::gallery(std::nullopt, VeskEntry::instruments(), m_sources.clock.now()));
}

void OverviewProvider::gather(bool sound, std::function<void(VeskSnapshot, std::optional<AudioState>)> done)
{
    // The callbacks capture this pointer instead of the provider, so the sources must outlive a
    // pending read but the provider need not.
    WidgetSources* sources = &m_sources;
    LiveSnapshot::live(sources->clock.now(), *sources, [sources, sound, done = std::move(done)](VeskSnapshot merged) {
        if (!sound) {
            done(std::move(merged), std::nullopt);
            return;
        }
        // The sound read goes to the executor only once the snapshot has arrived, so the two run
        // one after the other. The callback is not mutable, which makes its merged snapshot const,
        // so done gets a copy.
        sources->executor.run([sources](std::stop_token) { return sources->sound(); },
            [merged = std::move(merged), done](AudioState state) { done(merged, std::move(state)); });
    });
}

void OverviewProvider::snapshot(
    const platform::widgets::TimelineContext& context, std::function<void(platform::widgets::Entry)> done)
{
    const OverviewOptions options = OverviewOptions::from(context.configuration);
    if (context.preview) {
        done(std::make_shared<VeskEntry>(VeskEntry::gallery(std::nullopt, options.shown(), m_sources.clock.now())));
        return;
    }
    // Taken before the reads start, so the entry is dated when it was asked for, however long they
    // take.
    const Date taken = m_sources.clock.now();
    gather(options.audio,
        [taken, shown = options.shown(), done = std::move(done)](VeskSnapshot merged, std::optional<AudioState> sound) {
            auto entry = std::make_shared<VeskEntry>();
            entry->date = taken;
            entry->sample = std::move(merged);
            entry->shown = shown;
            entry->sound = std::move(sound);
            done(std::move(entry));
        });
}

void OverviewProvider::timeline(
    const platform::widgets::TimelineContext& context, std::function<void(platform::widgets::Timeline)> done)
{
    const OverviewOptions options = OverviewOptions::from(context.configuration);
    WidgetSources* sources = &m_sources;
    gather(options.audio,
        [sources, shown = options.shown(), done = std::move(done)](
            VeskSnapshot merged, std::optional<AudioState> sound) {
            // The clock is read here after gathering, unlike in snapshot(), so the timeline is
            // built from the time the readings are ready.
            done(VeskEntry::timeline(sources->clock.now(), std::move(sound), shown, std::nullopt, std::nullopt,
                std::nullopt, std::move(merged)));
        });
}

} // namespace vesk
