#pragma once

#include "platform/keys/KeyGrabs.h"

#include <optional>

namespace platform::keys {

// The X keysyms of the keys a system-defined event carries.
namespace keysym {
constexpr quint32 audioRaiseVolume = 0x1008FF13;
constexpr quint32 audioLowerVolume = 0x1008FF11;
constexpr quint32 audioMute = 0x1008FF12;
constexpr quint32 monBrightnessUp = 0x1008FF02;
constexpr quint32 monBrightnessDown = 0x1008FF03;
} // namespace keysym

// A media key as a system-defined event (type 14, subtype 8): `data1` holds the key code in bits
// 16–31 and the state in bits 8–15 (0x0A down, 0x0B up).
struct SystemDefinedEvent {
    static constexpr int type = 14;
    static constexpr int subtype = 8;
    qint64 data1 = 0;
    Modifiers modifiers = 0;
    bool operator==(const SystemDefinedEvent&) const = default;
};

// The key code of a media keysym: 0 volume up, 1 volume down, 2 brightness up, 3 brightness down,
// 7 mute; none for any other key.
std::optional<int> mediaKeyCode(quint32 keysym);
// The keysym of a media key code; none for any other code.
std::optional<quint32> mediaKeysym(int code);
// A press or release of a media key as the system-defined event; none for any other key.
std::optional<SystemDefinedEvent> systemDefined(const KeyEvent& event);

} // namespace platform::keys
