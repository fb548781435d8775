#pragma once

#include "platform/screens/Screens.h"

#include <functional>

namespace platform::screens {

// Screens scripted by tests (and by TALLOWMERE_SIMULATE=screens): displays are given in y-up points
// without a notch; Qt's space starts at the top-left corner of all of them, as the X root does.
class SimulatedScreens final : public Screens {
    Q_OBJECT

public:
    explicit SimulatedScreens(defaults::Defaults& defaults, QObject* parent = nullptr);

    // A built-in 1512 by 982 point panel at scale 2, the one display of a fresh simulated machine.
    static Screen builtInDisplay();

    const std::vector<Screen>& displays() const { return m_displays; }
    // Replaces every display; the first is the primary screen.
    void setDisplays(std::vector<Screen> displays);
    void addDisplay(Screen display);
    // False when no display has that id.
    bool removeDisplay(const QString& id);
    bool changeDisplay(const QString& id, const std::function<void(Screen&)>& change);
    void setKeyWindowFrame(std::optional<vesk::Rect> frame);

protected:
    std::optional<vesk::Rect> keyWindowFrame() const override { return m_keyWindow; }

private:
    void republish();

    std::vector<Screen> m_displays;
    std::optional<vesk::Rect> m_keyWindow;
};

} // namespace platform::screens
