#pragma once

#include <QString>
#include <QtGlobal>

namespace vesk {

// One sound-output device, identified by `id`.
struct OutputDevice {
    quint32 id = 0; // the audio object id of the device
    QString uid;    // the device's persistent unique identifier
    QString name;   // the device's name as the hardware gives it

    friend bool operator==(const OutputDevice&, const OutputDevice&) = default;
};

} // namespace vesk
