#pragma once

#include "platform/screens/Screens.h"

#include <memory>

class QScreen;

namespace platform::screens {

class X11Displays;

// Screens from Qt (frames, scale, order) completed from the X server: EDIDs and connector names
// from RandR, per-monitor visible frames from the struts of docks and panels. Without X (another
// Qt platform) the ids are Qt's screen names and the visible frames Qt's available geometry.
class LinuxScreens final : public Screens {
    Q_OBJECT

public:
    explicit LinuxScreens(defaults::Defaults& defaults, QObject* parent = nullptr);
    ~LinuxScreens() override;

protected:
    std::optional<vesk::Rect> keyWindowFrame() const override;

private:
    void watch(QScreen* screen);
    void read();

    std::unique_ptr<X11Displays> m_x11;
    bool m_readPending = false;
};

} // namespace platform::screens
