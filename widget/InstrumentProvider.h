#pragma once

#include "platform/widgets/Timeline.h"
#include "shared/Module.h"
#include "shared/WidgetMusicSnapshot.h"

#include <optional>

namespace vesk {

struct VeskSnapshot;
struct VeskEntry;
struct WidgetSources;

// The timeline provider of the instrument widgets and the album sleeve: the gallery entry where
// only a look is needed, else live entries from the merged snapshot plus what the module needs of
// its own (a CPU or GPU sample, the cache status, the music record, the sound state). Keeps
// nothing between requests; every answer comes once, on the main thread.
class InstrumentProvider final : public platform::widgets::TimelineProvider {
public:
    InstrumentProvider(Module module, WidgetSources& sources);

    Module module() const { return m_module; }
    // Whether the entries carry the live sound state, fixed before a request's work starts.
    static bool readsSound(Module module, const platform::widgets::TimelineContext& context);

    platform::widgets::Entry placeholder(const platform::widgets::TimelineContext& context) override;
    void snapshot(
        const platform::widgets::TimelineContext& context, std::function<void(platform::widgets::Entry)> done) override;
    void timeline(const platform::widgets::TimelineContext& context,
        std::function<void(platform::widgets::Timeline)> done) override;

private:
    struct Extras;
    // The name the record's player goes by, asked once per answer.
    static std::optional<QString> playerName(
        const WidgetSources& sources, const std::optional<WidgetMusicSnapshot>& music);
    // The sample, the merge and the module's own reads, then `done` with what they gave.
    void gather(bool sound, std::function<void(VeskSnapshot, Extras)> done);

    Module m_module;
    WidgetSources& m_sources;
};

} // namespace vesk
