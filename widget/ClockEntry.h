#pragma once

#include "platform/widgets/Timeline.h"
#include "shared/VeskAppearance.h"
#include "shared/VeskFinish.h"

#include <optional>

namespace vesk {

// One minute of the clock widget: the instant it shows and the look last stored in the snapshot.
struct ClockEntry final : platform::widgets::TimelineEntry {
    std::optional<VeskAppearance> appearance;
    std::optional<VeskFinish> finish;

    ClockEntry(Date date, std::optional<VeskAppearance> appearance, std::optional<VeskFinish> finish)
        : appearance(appearance), finish(finish)
    {
        this->date = date;
    }
};

} // namespace vesk
