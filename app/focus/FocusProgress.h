#pragma once

#include "shared/Date.h"
#include "shared/FocusSession.h"
#include "shared/Json.h"

#include <QString>
#include <QUuid>

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

namespace vesk {

enum class FocusStage { focus, rest };

constexpr auto vesk_raw_names(FocusStage)
{
    return std::array{std::pair{FocusStage::focus, "focus"}, std::pair{FocusStage::rest, "rest"}};
}

// The rounds and breaks a run follows, copied at its start.
struct FocusPlan {
    std::int64_t minutes = 25;
    std::int64_t breakMinutes = 5;
    std::int64_t rounds = 4;
    bool automaticNextRound = false;

    bool valid() const
    {
        return minutes >= 1 && minutes <= 180 && breakMinutes >= 1 && breakMinutes <= 60 && rounds >= 1 && rounds <= 8;
    }

    bool operator==(const FocusPlan&) const = default;

    void toJson(json::Object& obj) const;
    static FocusPlan fromJson(const json::Object& obj);
};

// What runs: a cycle of rounds and breaks, a single focus timer or a plain timer.
struct FocusProgress {
    QUuid id; // one run; a new one at every start
    FocusPlan plan;
    FocusStage stage = FocusStage::focus;
    std::int64_t round = 1;
    std::optional<Date> deadline;     // absent while paused or waiting
    std::optional<Date> segmentStart; // the part of the segment not yet credited; absent while paused or waiting
    // Without a deadline the seconds still to run; with one, the length the segment had when it
    // (re)started.
    double remaining = 0;
    bool waiting = false;
    std::optional<QString> name;
    bool keepAwake = false;
    bool single = false;
    std::optional<bool> timer;
    std::optional<double> total;

    bool isTimer() const { return timer.value_or(false); }
    bool paused() const { return !deadline && !waiting; }
    double length() const;
    // Seconds left at `at`, never below 0.
    double seconds(Date at) const;
    // The share of the segment done at `at`, 0 to 1.
    double fraction(Date at) const;
    // The focus session it stands for: a counting focus segment of anything but a plain timer.
    std::optional<FocusSession> session() const;
    // Whether a stored run can be continued: its plan, round and times within their limits.
    bool valid() const;

    bool operator==(const FocusProgress&) const = default;

    void toJson(json::Object& obj) const;
    static FocusProgress fromJson(const json::Object& obj);
};

} // namespace vesk
