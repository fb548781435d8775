/*
 * Keeps the displays a backend publishes and derives from them the list that programs see, with
 * the virtual notch applied. A publish and a changed notch setting both end in update(), which
 * starts from a fresh copy of the raw displays, so turning the notch off needs no undoing.
 */
#include "platform/screens/Screens.h"

#include "platform/defaults/Defaults.h"
#include "platform/screens/VirtualNotch.h"

#include <algorithm>

namespace platform::screens {

namespace {

double overlap(const vesk::Rect& a, const vesk::Rect& b)
{
    const double width = std::min(a.maxX(), b.maxX()) - std::max(a.minX(), b.minX());
    const double height = std::min(a.maxY(), b.maxY()) - std::max(a.minY(), b.minY());
    // Both sides must be positive: for two rectangles apart in both directions, -10 times -20
    // would otherwise pass as an area of 200.
    return width > 0 && height > 0 ? width * height : 0;
}

} // namespace

Screens::Screens(defaults::Defaults& defaults, QObject* parent) : QObject(parent), m_defaults(defaults)
{
    connect(&m_defaults, &defaults::Defaults::changed, this, [this](const QString& key) {
        if (key == VirtualNotch::settingKey())
            update();
    });
}

Screens::~Screens() = default;

std::optional<Screen> Screens::mainScreen() const
{
    if (m_screens.empty())
        return std::nullopt;
    const Screen* best = &m_screens.front();
    if (const auto key = keyWindowFrame()) {
        double most = 0;
        for (const Screen& s : m_screens) {
            const double area = overlap(s.frame, *key);
            // Strictly greater, so a tie keeps the earlier screen and a window outside all screens
            // keeps the primary one.
            if (area > most) {
                most = area;
                best = &s;
            }
        }
    }
    return *best;
}

std::optional<Screen> Screens::screen(std::uint32_t displayNumber) const
{
    const auto it = std::find_if(m_screens.begin(), m_screens.end(),
        [displayNumber](const Screen& s) { return s.displayNumber == displayNumber; });
    return it == m_screens.end() ? std::nullopt : std::optional<Screen>(*it);
}

void Screens::publish(std::vector<Screen> displays, const Space& space)
{
    m_displays = std::move(displays);
    // A moved origin in Qt's space changes every conversion even when the y-up frames stay.
    const bool moved = !(space == m_space);
    // Stored before update() emits, so that listeners convert with the new space. The second emit
    // runs only if update() did not signal.
    m_space = space;
    if (!update() && moved)
        emit screenParametersChanged();
}

bool Screens::update()
{
    std::vector<Screen> next = m_displays;
    const auto setting = m_defaults.text(VirtualNotch::settingKey());
    if (const auto index = VirtualNotch::carrier(next, setting))
        VirtualNotch::apply(next[*index]);
    if (next == m_screens)
        return false;
    m_screens = std::move(next);
    emit screenParametersChanged();
    return true;
}

} // namespace platform::screens
