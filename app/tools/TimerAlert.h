#pragma once

#include "app/focus/FocusProgress.h"

#include <QString>

#include <utility>

namespace vesk {

// The end of a focus segment or timer: the notch notice for it, and its sound.
struct TimerAlert {
    // The symbol name and title of the notice for the segment that ended.
    static std::pair<QString, QString> notice(const FocusProgress& ended);
    // The end sound. The program has no sound player yet, so nothing plays.
    static void ring() {}
};

} // namespace vesk
