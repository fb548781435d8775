#pragma once

#include <QString>

#include <memory>
#include <vector>

namespace platform {
class Services;
}

namespace platform::sounds {

// One event sound of the desktop's sound theme: its event name ("complete"), the text that stands
// for it where sounds are described, and the media role the sound server files it under.
struct Event {
    QString id;
    QString description;
    QString role;
    bool operator==(const Event&) const = default;
};

// Plays the desktop's event sounds, fire and forget. A missing sound, theme or sound server plays
// nothing and reports nothing. Main thread only.
class Sounds {
public:
    virtual ~Sounds() = default;
    virtual void play(const Event& event) = 0;
};

// Sounds that tests hear: every event played is recorded.
class SimulatedSounds final : public Sounds {
public:
    void play(const Event& event) override { m_played.push_back(event); }
    const std::vector<Event>& played() const { return m_played; }

private:
    std::vector<Event> m_played;
};

// The backend TALLOWMERE_SIMULATE asks for ("sounds"), for the composition root; `application`
// names the program to the sound server.
std::unique_ptr<Sounds> makeSounds(const Services& services, const QString& application);

} // namespace platform::sounds
