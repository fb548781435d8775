/*
 * Routes simulated presses and releases to the `key` signal when a grab holds the chord, and
 * otherwise to the list of passed events. Both report the outcome through their return value.
 */
#include "platform/keys/SimulatedKeyGrabs.h"

namespace platform::keys {

void SimulatedKeyGrabs::setHeldElsewhere(const Chord& chord, bool held)
{
    if (held)
        m_elsewhere.insert(chord);
    else
        m_elsewhere.erase(chord);
}

KeyGrabs::Grab SimulatedKeyGrabs::take(const Chord& chord)
{
    ++m_takes;
    return m_elsewhere.contains(chord) ? Grab::refused : Grab::held;
}

bool SimulatedKeyGrabs::press(quint32 keysym, Modifiers modifiers)
{
    const KeyEvent event{keysym, modifiers, true};
    if (!holds(Chord{keysym, modifiers})) {
        m_passed.push_back(event);
        return false;
    }
    m_down.insert(keysym);
    emit key(event);
    return true;
}

bool SimulatedKeyGrabs::release(quint32 keysym, Modifiers modifiers)
{
    const KeyEvent event{keysym, modifiers, false};
    // Only the keysym decides, so a release still follows its press when the modifiers or the grab
    // changed in between.
    if (m_down.erase(keysym) == 0) {
        m_passed.push_back(event);
        return false;
    }
    emit key(event);
    return true;
}

} // namespace platform::keys
