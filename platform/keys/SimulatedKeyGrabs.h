#pragma once

#include "platform/keys/KeyGrabs.h"

#include <set>
#include <vector>

namespace platform::keys {

// Keys for tests: presses the test makes reach the grabber when a grab holds them, else the desktop;
// chords "another program" holds are refused.
class SimulatedKeyGrabs final : public KeyGrabs {
    Q_OBJECT

public:
    explicit SimulatedKeyGrabs(QObject* parent = nullptr) : KeyGrabs(parent) {}

    bool available() const override { return true; }

    // Another program takes or gives back the chord.
    void setHeldElsewhere(const Chord& chord, bool held);
    // A press or release of the key with these modifiers held; true when a grab took it. A release
    // goes where its press went, as the keyboard stays with the grabber until then.
    bool press(quint32 keysym, Modifiers modifiers = 0);
    bool release(quint32 keysym, Modifiers modifiers = 0);
    using KeyGrabs::release;

    // The events that reached the desktop instead.
    const std::vector<KeyEvent>& passed() const { return m_passed; }
    int takes() const { return m_takes; }

protected:
    Grab take(const Chord& chord) override;
    void give(const Chord&) override {}

private:
    std::set<Chord> m_elsewhere;
    std::set<quint32> m_down; // keysyms whose press a grab took
    std::vector<KeyEvent> m_passed;
    int m_takes = 0;
};

} // namespace platform::keys
