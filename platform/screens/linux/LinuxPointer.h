#pragma once

#include "platform/screens/Pointer.h"

namespace platform::screens {

// The pointer as the X server has it (a query on Qt's connection, which also gives the button
// state while another program has the focus); without X, what Qt knows of it.
class LinuxPointer final : public Pointer {
public:
    explicit LinuxPointer(const Screens& screens) : m_screens(screens) {}

    vesk::Point location() const override;
    bool buttonsPressed() const override;

private:
    const Screens& m_screens;
};

} // namespace platform::screens
