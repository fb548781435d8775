#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// Which backend each platform area runs. An area is simulated only when TALLOWMERE_SIMULATE names
// it (a comma- or space-separated list) or says "all"; otherwise its Linux backend runs.
class Services {
public:
    static Services fromEnvironment();
    explicit Services(const QString& simulateSetting);

    bool simulates(const QString& area) const;
    QStringList simulatedAreas() const { return m_areas; }

private:
    QStringList m_areas;
    bool m_all = false;
};

} // namespace platform
