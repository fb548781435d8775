/*
 * Builds widget entries and timelines for one module by gathering data in steps. A performance
 * sample comes first where the module needs one, then the live snapshot, then a job on the
 * executor that reads the files and sound. Each step starts from the previous one's callback, so
 * the caller's callback runs last with everything at hand. Placeholders and previews skip all this
 * and use gallery data.
 */
#include "widget/InstrumentProvider.h"

#include "app/shell/readings/PerformanceReadings.h"
#include "platform/clock/Clock.h"
#include "platform/executor/Executor.h"
#include "shared/ExchangeFile.h"
#include "widget/LiveSnapshot.h"
#include "widget/VeskEntry.h"
#include "widget/WidgetSources.h"

#include <memory>

namespace vesk {

// Carries what was gathered besides the snapshot. A field stays empty when the module does not use
// it or its source gave nothing.
struct InstrumentProvider::Extras {
    std::optional<InstrumentReading> performance;
    std::optional<CacheWidgetStatus> cleanup;
    std::optional<WidgetMusicSnapshot> music;
    std::optional<AudioState> sound;
};

InstrumentProvider::InstrumentProvider(Module module, WidgetSources& sources) : m_module(module), m_sources(sources) {}

// For music the family matters: sound is read for the large one alone.
bool InstrumentProvider::readsSound(Module module, const platform::widgets::TimelineContext& context)
{
    return module == Module::audio
        || (module == Module::music && context.family == platform::widgets::WidgetFamily::large);
}

platform::widgets::Entry InstrumentProvider::placeholder(const platform::widgets::TimelineContext&)
{
    return std::make_shared<VeskEntry>(VeskEntry::gallery(m_module, VeskEntry::instruments(), m_sources.clock.now()));
}

// Passes the snapshot and the extras to `done` at the end of the chain. The move-only handover
// through each callback means the chain is meant to run once.
void InstrumentProvider::gather(bool sound, std::function<void(VeskSnapshot, Extras)> done)
{
    const Module module = m_module;
    // The callbacks hold the sources and a copy of the module instead of the provider, so they do
    // not need the provider to be alive, but the sources must outlast them.
    WidgetSources* sources = &m_sources;
    auto afterSample = [module, sound, sources, done = std::move(done)](
                           std::optional<InstrumentReading> performance) mutable {
        LiveSnapshot::live(sources->clock.now(), *sources,
            [module, sound, sources, performance = std::move(performance), done = std::move(done)](
                VeskSnapshot merged) mutable {
                sources->executor.run(
                    [module, sound, sources, performance = std::move(performance)](std::stop_token) {
                        Extras extras;
                        // Copied, not moved, because this job's lambda is not mutable and its
                        // captures are const.
                        extras.performance = performance;
                        if (module == Module::cleanup)
                            extras.cleanup =
                                ExchangeFile::read<CacheWidgetStatus>(sources->exchangeFile(ExchangeFiles::cacheScan));
                        if (module == Module::music)
                            extras.music =
                                ExchangeFile::read<WidgetMusicSnapshot>(sources->exchangeFile(ExchangeFiles::music));
                        if (sound)
                            extras.sound = sources->sound();
                        return extras;
                    },
                    [merged = std::move(merged), done = std::move(done)](
                        Extras extras) mutable { done(std::move(merged), std::move(extras)); });
            });
    };
    // Only these two modules are sampled; the rest go straight on with an empty reading, through
    // the same path.
    if (module == Module::cpu || module == Module::gpu)
        PerformanceReadings::sample(module, sources->performance(), sources->clock, std::move(afterSample));
    else
        afterSample(std::nullopt);
}

void InstrumentProvider::snapshot(
    const platform::widgets::TimelineContext& context, std::function<void(platform::widgets::Entry)> done)
{
    // A preview is answered before this call returns, without sampling or reading files.
    if (context.preview) {
        done(placeholder(context));
        return;
    }
    WidgetSources* sources = &m_sources;
    gather(readsSound(m_module, context), [sources, done = std::move(done)](VeskSnapshot merged, Extras extras) {
        auto entry = std::make_shared<VeskEntry>();
        // Taken after gathering, so the entry's date is when the data was ready and not when it
        // was requested.
        entry->date = sources->clock.now();
        entry->sample = std::move(merged);
        entry->sound = std::move(extras.sound);
        entry->performance = std::move(extras.performance);
        entry->cleanup = std::move(extras.cleanup);
        // Must come before the music is moved into the entry on the next line, since the name is
        // looked up from it.
        entry->playerName = playerName(*sources, extras.music);
        entry->musicUpdate = std::move(extras.music);
        done(std::move(entry));
    });
}

void InstrumentProvider::timeline(
    const platform::widgets::TimelineContext& context, std::function<void(platform::widgets::Timeline)> done)
{
    WidgetSources* sources = &m_sources;
    const Module module = m_module;
    gather(
        readsSound(m_module, context), [module, sources, done = std::move(done)](VeskSnapshot merged, Extras extras) {
            // Looked up first because the call below moves the music away.
            std::optional<QString> player = playerName(*sources, extras.music);
            auto timeline = VeskEntry::timeline(sources->clock.now(), std::move(extras.sound), VeskEntry::instruments(),
                std::move(extras.performance), std::move(extras.cleanup), std::move(extras.music), std::move(merged),
                std::move(player));
            // Calendar's timeline gets a further step at midnight, worked out with the current
            // calendar from the sources.
            if (module == Module::calendar)
                VeskEntry::turnAtMidnight(timeline, sources->calendar());
            done(std::move(timeline));
        });
}

// Gives no name when there is no music, no source identifier, or an identifier that matches no
// known source.
std::optional<QString> InstrumentProvider::playerName(
    const WidgetSources& sources, const std::optional<WidgetMusicSnapshot>& music)
{
    if (!music || !music->sourceIdentifier)
        return std::nullopt;
    const auto source = fromRawText<MusicSource>(*music->sourceIdentifier);
    return source ? sources.playerName(*source) : std::nullopt;
}

} // namespace vesk
