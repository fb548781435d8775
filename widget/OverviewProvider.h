#pragma once

#include "app/shell/readings/AudioState.h"
#include "platform/widgets/Timeline.h"

#include <optional>

namespace vesk {

struct VeskSnapshot;
struct WidgetSources;

// The overview widget's provider: the gallery entry of the configured instruments in previews,
// else entries on the live snapshot, with the sound state read once per call while Audio is on.
// Keeps nothing between calls; every answer comes once, on the main thread.
class OverviewProvider final : public platform::widgets::TimelineProvider {
public:
    explicit OverviewProvider(WidgetSources& sources);

    platform::widgets::Entry placeholder(const platform::widgets::TimelineContext& context) override;
    void snapshot(
        const platform::widgets::TimelineContext& context, std::function<void(platform::widgets::Entry)> done) override;
    void timeline(const platform::widgets::TimelineContext& context,
        std::function<void(platform::widgets::Timeline)> done) override;

private:
    // The live snapshot dated now, then the sound state when `sound`, for `done`.
    void gather(bool sound, std::function<void(VeskSnapshot, std::optional<AudioState>)> done);

    WidgetSources& m_sources;
};

} // namespace vesk
