#pragma once

#include "platform/screens/Screen.h"
#include "platform/screens/Space.h"

#include <QObject>

#include <memory>
#include <optional>
#include <vector>

namespace platform {
class Services;
}

namespace platform::defaults {
class Defaults;
}

namespace platform::screens {

// The screens of the machine, in the system's order (the primary screen first), with the virtual
// notch of VirtualNotch applied. Main thread only. Without any screen (no display yet) the list is
// empty, `mainScreen()` is absent and the space is that of an empty primary screen.
class Screens : public QObject {
    Q_OBJECT

public:
    ~Screens() override;

    const std::vector<Screen>& screens() const { return m_screens; }
    // The screen that holds the larger part of the key window, else the primary screen.
    std::optional<Screen> mainScreen() const;
    std::optional<Screen> screen(std::uint32_t displayNumber) const;
    // Converts between y-up points and Qt's and the display's top-left spaces.
    Space space() const { return m_space; }

signals:
    // A screen was added or removed, or one changed (frame, visible frame, scale, notch).
    void screenParametersChanged();

protected:
    // Reads the notch setting from `defaults`, which must outlive this object.
    explicit Screens(defaults::Defaults& defaults, QObject* parent = nullptr);

    // Backends report the displays as they are now, without any notch, and where the primary
    // screen lies in Qt's space; the signal fires only when the result differs.
    void publish(std::vector<Screen> displays, const Space& space);
    // The key window's frame in y-up points, if the program has one.
    virtual std::optional<vesk::Rect> keyWindowFrame() const = 0;

private:
    // Applies the notch; true when the list changed and the signal fired.
    bool update();

    defaults::Defaults& m_defaults;
    std::vector<Screen> m_displays;
    std::vector<Screen> m_screens;
    Space m_space;
};

// The backend TALLOWMERE_SIMULATE asks for ("screens"), for the composition root.
std::unique_ptr<Screens> makeScreens(const Services& services, defaults::Defaults& defaults);

} // namespace platform::screens
