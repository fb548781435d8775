/*
 * Holds one callback until a test answers it; a pick started meanwhile is refused at once with no
 * colour.
 */
#include "platform/screens/SimulatedColorSampler.h"

#include <utility>

namespace platform::screens {

void SimulatedColorSampler::pick(Done done)
{
    if (m_done) {
        done(std::nullopt);
        return;
    }
    m_done = std::move(done);
}

void SimulatedColorSampler::answer(std::optional<SampledColor> color)
{
    // Emptied before the call, so the callback may itself start a new pick.
    if (auto done = std::exchange(m_done, nullptr))
        done(color);
}

} // namespace platform::screens
