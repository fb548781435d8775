/*
 * Looks up the current output by id; the result is absent without a current id or when the list
 * lacks it.
 */
#include "app/shell/readings/AudioState.h"

#include <algorithm>

namespace vesk {

std::optional<OutputDevice> AudioState::device() const
{
    if (!current)
        return std::nullopt;
    const auto found =
        std::find_if(outputs.begin(), outputs.end(), [&](const OutputDevice& d) { return d.id == *current; });
    if (found == outputs.end())
        return std::nullopt;
    return *found;
}

} // namespace vesk
