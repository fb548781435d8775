#pragma once

#include "platform/sounds/Sounds.h"

#include <QString>

struct ca_context;

namespace platform::sounds {

// libcanberra on its PulseAudio driver: the sound theme's event sounds, each played as a stream of
// the program's client on the sound server. The context opens on the first sound and again after a failure, so a server that
// starts later is found.
class CanberraSounds final : public Sounds {
public:
    explicit CanberraSounds(QString application);
    ~CanberraSounds() override;
    CanberraSounds(const CanberraSounds&) = delete;
    CanberraSounds& operator=(const CanberraSounds&) = delete;

    void play(const Event& event) override;

private:
    bool open();
    void close();

    QString m_application;
    ca_context* m_context = nullptr;
};

} // namespace platform::sounds
