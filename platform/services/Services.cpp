#include "platform/services/Services.h"

#include <QRegularExpression>

namespace platform {

Services Services::fromEnvironment()
{
    return Services(qEnvironmentVariable("TALLOWMERE_SIMULATE"));
}

Services::Services(const QString& simulateSetting)
{
    static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
    for (const QString& area : simulateSetting.split(separators, Qt::SkipEmptyParts)) {
        const QString name = area.trimmed().toLower();
        if (name == u"all")
            m_all = true;
        else if (!m_areas.contains(name))
            m_areas << name;
    }
}

bool Services::simulates(const QString& area) const
{
    return m_all || m_areas.contains(area.toLower());
}

} // namespace platform
