/*
 * Translates media keys between X keysyms and system-defined key codes through one shared table,
 * searched in either direction. A key event becomes a system-defined event only if its keysym is
 * in that table; other keys give none.
 */
#include "platform/keys/MediaKeyEvents.h"

#include <array>
#include <utility>

namespace platform::keys {

namespace {

constexpr std::array<std::pair<quint32, int>, 5> codes{{
    {keysym::audioRaiseVolume, 0},
    {keysym::audioLowerVolume, 1},
    {keysym::monBrightnessUp, 2},
    {keysym::monBrightnessDown, 3},
    {keysym::audioMute, 7},
}};

constexpr int keyDown = 0x0A;
constexpr int keyUp = 0x0B;

} // namespace

std::optional<int> mediaKeyCode(quint32 sym)
{
    for (const auto& [each, code] : codes)
        if (each == sym)
            return code;
    return std::nullopt;
}

std::optional<quint32> mediaKeysym(int code)
{
    for (const auto& [sym, each] : codes)
        if (each == code)
            return sym;
    return std::nullopt;
}

std::optional<SystemDefinedEvent> systemDefined(const KeyEvent& event)
{
    const auto code = mediaKeyCode(event.keysym);
    if (!code)
        return std::nullopt;
    const qint64 state = event.pressed ? keyDown : keyUp;
    // Releasing volume down gives 1 << 16 | 0x0B << 8, which is 0x10B00; pressing mute gives
    // 0x70A00.
    return SystemDefinedEvent{qint64(*code) << 16 | state << 8, event.modifiers};
}

} // namespace platform::keys
