#pragma once

#include "shared/Geometry.h"

#include <memory>

namespace platform {
class Services;
}

namespace platform::screens {

class Screens;

// The global pointer, read on demand: where it is in y-up points and whether a mouse button is
// held, wherever the pointer is and whichever program is active. Main thread only.
class Pointer {
public:
    virtual ~Pointer();

    virtual vesk::Point location() const = 0;
    virtual bool buttonsPressed() const = 0;
};

// A pointer that tests move by hand.
class SimulatedPointer final : public Pointer {
public:
    vesk::Point location() const override { return m_location; }
    bool buttonsPressed() const override { return m_pressed; }

    void setLocation(vesk::Point point) { m_location = point; }
    void setButtonsPressed(bool pressed) { m_pressed = pressed; }

private:
    vesk::Point m_location;
    bool m_pressed = false;
};

// The backend TALLOWMERE_SIMULATE asks for (with "screens"); the Linux one asks the X server and
// converts through the space of `screens`, which must outlive it.
std::unique_ptr<Pointer> makePointer(const Services& services, const Screens& screens);

} // namespace platform::screens
