#pragma once

#include <QString>

namespace vesk {

// A notch notice: what the closed strip shows for a few seconds beside the notch.
struct NotchActivity {
    // An optional level drawn beside the text.
    struct Gauge {
        enum class Kind { ring, battery, none };

        Kind kind = Kind::none;
        int percent = 0;       // ring and battery
        bool charging = false; // battery

        static Gauge ring(int percent) { return {Kind::ring, percent, false}; }
        static Gauge battery(int percent, bool charging) { return {Kind::battery, percent, charging}; }
        static Gauge none() { return {}; }

        // Equal when the case and its payloads are equal.
        bool operator==(const Gauge& other) const;
    };

    // The colour role of the notice, in this order.
    enum class Tone { plain, signal, good, warning, critical };

    QString symbol; // a symbol name shown at the start
    QString title;
    QString detail;
    Gauge gauge;
    Tone tone = Tone::plain;

    // critical at 10 % and below, warning from 11 to 20 %, good above.
    static Tone toneForCharge(int percent);

    bool operator==(const NotchActivity&) const = default;
};

} // namespace vesk
