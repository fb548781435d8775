#pragma once

#include "app/pet/CompanionRoute.h"
#include "app/pet/CompanionSkin.h"
#include "app/pet/DockFit.h"

#include <optional>
#include <vector>

namespace vesk {

// The timed beats of a walk along a route, played in a loop.
struct CompanionScore {
    static constexpr double longestStep = 7;
    static constexpr double trickPause = 1.35;
    static constexpr double restPause = 0.9;

    struct Beat {
        Point from;
        Point to; // equal to `from` for a pause
        double start = 0;
        double duration = 0;
        double facing = 1; // +1 or -1
        CompanionPose pose = CompanionPose::walk;
        bool operator==(const Beat&) const = default;
    };

    std::vector<Beat> beats;
    double duration = 0;

    bool operator==(const CompanionScore&) const = default;

    // `speed` in points per second. A speed that is not a positive finite number gives an empty
    // score: the pet stands at the first point.
    static CompanionScore make(const CompanionRoute& route, double speed, std::optional<PetDockEdge> dock);

    // The walking beats only, back to back.
    CompanionScore travelling() const;
    // Walking seconds elapsed at a score time.
    double movingTime(double time) const;
    // The score time at which that much walking is done.
    double phase(double movingTime) const;
};

} // namespace vesk
