#pragma once

#include <optional>

namespace platform::power {
class Backlight;
}

namespace vesk {

// The built-in display's brightness as the notch controls read and set it.
class DisplayBrightness final {
public:
    explicit DisplayBrightness(platform::power::Backlight& backlight) : m_backlight(backlight) {}

    // None without a built-in display, or when its level cannot be read or lies outside 0…1.
    std::optional<double> read() const;
    // Clamps to 0…1 and sets it; false when there is no built-in display or setting failed.
    bool write(double value);

private:
    platform::power::Backlight& m_backlight;
};

} // namespace vesk
