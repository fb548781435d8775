#pragma once

#include <QString>

#include <stdexcept>

namespace platform {

// The platform areas whose backend can be simulated.
enum class Area {
    appearance,
    audio,
    bluetooth,
    calendar,
    camera,
    keys,
    login,
    network,
    performance,
    players,
    power,
    screens,
    sounds,
    updates,
    volumes,
    wake,
    windows,
    workspace
};

QString areaName(Area area);

// Which backend each platform area runs. An area is simulated only when TALLOWMERE_SIMULATE names
// it (a comma- or space-separated list, in any case) or says "all"; otherwise its Linux backend runs.
class Services {
public:
    // A name in the setting that is no area; a program refuses to start with `what()`.
    class UnknownArea : public std::runtime_error {
    public:
        explicit UnknownArea(const QString& message) : std::runtime_error(message.toStdString()) {}
    };

    // Throws UnknownArea.
    static Services fromEnvironment();
    // False, with the reason written to standard error, when the environment names an unknown area.
    static bool environmentIsValid();
    explicit Services(const QString& simulateSetting);

    bool simulates(Area area) const { return m_all || (m_areas & bit(area)) != 0; }

private:
    static unsigned bit(Area area) { return 1u << static_cast<unsigned>(area); }

    unsigned m_areas = 0;
    bool m_all = false;
};

} // namespace platform
