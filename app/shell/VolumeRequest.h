#pragma once

#include <QtGlobal>

namespace vesk {

// A volume asked for one output device, shown until the device confirms it.
struct VolumeRequest {
    quint32 device = 0;  // the audio object id of the output
    double fraction = 0; // 0 to 1

    bool operator==(const VolumeRequest&) const = default;
};

} // namespace vesk
