#pragma once

#include "platform/sounds/Sounds.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace platform::sounds {

// The desktop's event sounds from the sounds module, loaded on the first sound and kept for the run.
// Without the module nothing plays, as with no sound server, and the first sound says why in the log.
class ModuleSounds final : public Sounds {
public:
    explicit ModuleSounds(QString application, QByteArray fileName = {});
    ~ModuleSounds() override;

    void play(const Event& event) override;

private:
    QString m_application;
    QByteArray m_fileName;
    bool m_loaded = false;
    std::unique_ptr<Sounds> m_sounds;
};

} // namespace platform::sounds
