/*
 * Keeps a scripted list of displays and hands it to the base class after each change to it. Every
 * publication also works out where the first display, the primary one, lies in Qt's space, so the
 * list and the coordinate conversions change together. The key window's frame is stored apart and
 * triggers no publication.
 */
#include "platform/screens/SimulatedScreens.h"

#include <algorithm>

namespace platform::screens {

SimulatedScreens::SimulatedScreens(defaults::Defaults& defaults, QObject* parent) : Screens(defaults, parent) {}

Screen SimulatedScreens::builtInDisplay()
{
    Screen s;
    s.id = QStringLiteral("5E1C4A9D-0B7F-4E21-9A3C-7D2F61B8E004");
    s.displayNumber = 1;
    s.localizedName = QStringLiteral("Built-in Display");
    s.connector = QStringLiteral("eDP-1");
    s.frame = vesk::Rect::make(0, 0, 1512, 982);
    s.visibleFrame = s.frame;
    s.builtIn = true;
    s.backingScaleFactor = 2;
    return s;
}

void SimulatedScreens::setDisplays(std::vector<Screen> displays)
{
    m_displays = std::move(displays);
    republish();
}

void SimulatedScreens::addDisplay(Screen display)
{
    m_displays.push_back(std::move(display));
    republish();
}

bool SimulatedScreens::removeDisplay(const QString& id)
{
    const auto it = std::find_if(m_displays.begin(), m_displays.end(), [&id](const Screen& s) { return s.id == id; });
    if (it == m_displays.end())
        return false;
    m_displays.erase(it);
    republish();
    return true;
}

bool SimulatedScreens::changeDisplay(const QString& id, const std::function<void(Screen&)>& change)
{
    const auto it = std::find_if(m_displays.begin(), m_displays.end(), [&id](const Screen& s) { return s.id == id; });
    if (it == m_displays.end())
        return false;
    change(*it);
    republish();
    return true;
}

void SimulatedScreens::setKeyWindowFrame(std::optional<vesk::Rect> frame)
{
    m_keyWindow = frame;
}

void SimulatedScreens::republish()
{
    if (m_displays.empty()) {
        publish({}, Space());
        return;
    }
    // Finds the top-left corner of all displays in y-up points. With a primary of 1512 by 982 at
    // the origin and a second display of 1920 by 1080 at (-1920, 0), left is -1920 and top is
    // 1080, so the primary lies at (1920, 98) in Qt's space.
    double left = m_displays.front().frame.minX();
    double top = m_displays.front().frame.maxY();
    for (const Screen& s : m_displays) {
        left = std::min(left, s.frame.minX());
        top = std::max(top, s.frame.maxY());
    }
    const vesk::Rect& primary = m_displays.front().frame;
    publish(m_displays, Space(QRectF(primary.minX() - left, top - primary.maxY(), primary.width(), primary.height())));
}

} // namespace platform::screens
