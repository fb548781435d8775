#pragma once

#include "platform/screens/Screen.h"

#include <QString>

namespace vesk {

// The text by which a display is remembered across runs and changes of the screen list: the
// screen's stable id (its EDID's hash written as a UUID, else its connector name; twins with equal
// EDIDs carry "@" and their output's name). Stored places on a display compare against it.
QString companionID(const platform::screens::Screen& screen);

} // namespace vesk
