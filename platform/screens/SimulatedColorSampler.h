#pragma once

#include "platform/screens/ColorSampler.h"

namespace platform::screens {

// A picker a test answers by hand.
class SimulatedColorSampler final : public ColorSampler {
public:
    void pick(Done done) override;

    bool picking() const { return static_cast<bool>(m_done); }
    // Ends the running pick with `color` (nothing: cancelled).
    void answer(std::optional<SampledColor> color);

private:
    Done m_done;
};

} // namespace platform::screens
