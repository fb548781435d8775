#pragma once

#include <QObject>
#include <QtGlobal>

#include <compare>
#include <map>
#include <memory>

namespace platform {
class Services;
}

namespace platform::keys {

// Modifier keys as a mask. Command is Super here, Option is Alt.
enum Modifier : unsigned { shift = 1u << 0, control = 1u << 1, alt = 1u << 2, super = 1u << 3 };
using Modifiers = unsigned;

// A key (its X keysym) with exactly these modifiers held; CapsLock and NumLock never count.
struct Chord {
    quint32 keysym = 0;
    Modifiers modifiers = 0;
    auto operator<=>(const Chord&) const = default;
};

// A press or release of a grabbed key; `modifiers` are those held at that moment.
struct KeyEvent {
    quint32 keysym = 0;
    Modifiers modifiers = 0;
    bool pressed = false;
    bool operator==(const KeyEvent&) const = default;
};

// Keys taken from the desktop while a grab holds them: a grabbed chord always reaches us and never
// the program in focus. Several users may grab one chord; it goes back to the desktop with the last
// release. Main thread only.
class KeyGrabs : public QObject {
    Q_OBJECT

public:
    enum class Grab {
        held,       // the chord is ours
        refused,    // another program holds it
        unavailable // no display to grab on
    };

    explicit KeyGrabs(QObject* parent = nullptr) : QObject(parent) {}
    ~KeyGrabs() override = default;

    virtual bool available() const = 0;
    Grab grab(const Chord& chord);
    void release(const Chord& chord);
    bool holds(const Chord& chord) const { return m_users.contains(chord); }

signals:
    // Every press and release of a grabbed chord; a release also after the modifiers changed.
    void key(const platform::keys::KeyEvent& event);

protected:
    // The backend's grab of one chord not yet held.
    virtual Grab take(const Chord& chord) = 0;
    // Gives back a chord the backend holds.
    virtual void give(const Chord& chord) = 0;

private:
    std::map<Chord, int> m_users;
};

// The key backend the services select: simulated when TALLOWMERE_SIMULATE names "keys", else X11
// grabs on Qt's own connection (unavailable without one).
std::unique_ptr<KeyGrabs> makeKeyGrabs(const platform::Services& services);

} // namespace platform::keys
