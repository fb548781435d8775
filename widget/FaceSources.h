#pragma once

namespace platform::clock {
class Clock;
}
namespace platform::windows {
class Windows;
}

namespace vesk {

// What faces that move between entries need: the clock they tick on and whether their window is
// seen. Both outlive every face.
struct FaceSources {
    platform::clock::Clock& clock;
    platform::windows::Windows& windows;
};

} // namespace vesk
