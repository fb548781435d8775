#pragma once

#include <optional>

namespace vesk {

// The Wi-Fi radio's figures; each absent when the radio gives no plausible value.
struct WiFiReading {
    std::optional<int> rssi;  // dBm, only when negative
    std::optional<int> noise; // dBm, only when negative
    std::optional<int> channel;
    std::optional<double> linkRate; // Mbit/s, only when positive and finite

    bool operator==(const WiFiReading&) const = default;
};

} // namespace vesk
