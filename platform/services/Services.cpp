#include "platform/services/Services.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

namespace platform {

namespace {

constexpr std::array<std::pair<Area, const char*>, 18> names{{
    {Area::appearance, "appearance"},
    {Area::audio, "audio"},
    {Area::bluetooth, "bluetooth"},
    {Area::calendar, "calendar"},
    {Area::camera, "camera"},
    {Area::keys, "keys"},
    {Area::login, "login"},
    {Area::network, "network"},
    {Area::performance, "performance"},
    {Area::players, "players"},
    {Area::power, "power"},
    {Area::screens, "screens"},
    {Area::sounds, "sounds"},
    {Area::updates, "updates"},
    {Area::volumes, "volumes"},
    {Area::wake, "wake"},
    {Area::windows, "windows"},
    {Area::workspace, "workspace"},
}};

} // namespace

QString areaName(Area area)
{
    for (const auto& [each, name] : names)
        if (each == area)
            return QString::fromLatin1(name);
    return {};
}

Services Services::fromEnvironment()
{
    return Services(qEnvironmentVariable("TALLOWMERE_SIMULATE"));
}

bool Services::environmentIsValid()
{
    try {
        fromEnvironment();
    } catch (const UnknownArea& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return false;
    }
    return true;
}

Services::Services(const QString& simulateSetting)
{
    static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
    for (const QString& word : simulateSetting.split(separators, Qt::SkipEmptyParts)) {
        const QString name = word.toLower();
        if (name == u"all") {
            m_all = true;
            continue;
        }
        const auto known = std::find_if(
            names.begin(), names.end(), [&](const auto& entry) { return name == QLatin1String(entry.second); });
        if (known == names.end()) {
            QStringList all;
            for (const auto& entry : names)
                all << QString::fromLatin1(entry.second);
            throw UnknownArea(
                QStringLiteral("TALLOWMERE_SIMULATE names “%1”, which is no area. The areas are %2, or all.")
                    .arg(word, all.join(QStringLiteral(", "))));
        }
        m_areas |= bit(known->first);
    }
}

} // namespace platform
