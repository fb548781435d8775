#pragma once

#include <functional>
#include <memory>
#include <optional>

namespace platform {
class Services;
}

namespace platform::screens {

// A colour picked from the screen, as sRGB components from 0 to 1.
struct SampledColor {
    double red = 0;
    double green = 0;
    double blue = 0;
    bool operator==(const SampledColor&) const = default;
};

// Lets the user pick one pixel's colour anywhere on the screen. Main thread only.
class ColorSampler {
public:
    using Done = std::function<void(std::optional<SampledColor>)>;

    virtual ~ColorSampler() = default;

    // Starts picking; `done` gets the colour, or nothing when the user cancelled or no picker is
    // there, on the main thread. A pick asked for while one runs answers nothing.
    virtual void pick(Done done) = 0;
};

// The backend TALLOWMERE_SIMULATE asks for ("screens"), for the composition root.
std::unique_ptr<ColorSampler> makeColorSampler(const Services& services);

} // namespace platform::screens
