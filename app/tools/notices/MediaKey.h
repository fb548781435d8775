#pragma once

#include <QtGlobal>

#include <optional>

namespace vesk {

// The keys the notch controls take over, in this order.
enum class MediaKey { volumeUp, volumeDown, mute, brightnessUp, brightnessDown };

namespace MediaKeys {

struct Decoded {
    MediaKey key;
    bool down;
    bool operator==(const Decoded&) const = default;
};

// A system-defined key event's `data1`: bits 16–31 the key code, bits 8–15 the state (0x0A down).
// Only the low 32 bits count; anything but the five key codes is none.
std::optional<Decoded> decode(qint64 data1);
// The key code that `data1` carries.
int code(qint64 data1);

// The next step from `level` on a grid of sixteenths (64ths when `fine`); a level within 0.01 of a
// step counts as on it. Clamped to 0…1; not a number gives 0.
double step(double level, bool up, bool fine);

} // namespace MediaKeys

} // namespace vesk
