/*
 * Turns the TALLOWMERE_SIMULATE setting into a set of areas, one bit for each, plus a flag for
 * "all". words() splits the text, and the constructor looks each word up in the name table that
 * areaName() also uses. An unknown word throws, and environmentIsValid() turns that into a message
 * and false.
 */
#include "platform/services/Services.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

namespace platform {

namespace {

// The names must be in lower case, since the constructor lowers each word before it compares.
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
        // Built only to see whether it throws; the result is dropped.
        fromEnvironment();
    } catch (const UnknownArea& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return false;
    }
    return true;
}

namespace {

// The words between commas and white space. Split by hand: a regular expression would load and
// compile PCRE at every program's start for a setting that is nearly always empty.
QStringList words(const QString& text)
{
    QStringList found;
    QString word;
    for (const QChar c : text) {
        if (c != u',' && !c.isSpace()) {
            word += c;
            continue;
        }
        // Separators in a row add nothing: "audio, Power" gives "audio" at the comma, nothing at
        // the space and "Power" after the loop.
        if (!word.isEmpty())
            found << std::exchange(word, QString());
    }
    if (!word.isEmpty())
        found << word;
    return found;
}

} // namespace

Services::Services(const QString& simulateSetting)
{
    for (const QString& word : words(simulateSetting)) {
        const QString name = word.toLower();
        if (name == u"all") {
            // The loop goes on, so an unknown word after "all" is still refused.
            m_all = true;
            continue;
        }
        const auto known = std::find_if(
            names.begin(), names.end(), [&](const auto& entry) { return name == QLatin1String(entry.second); });
        if (known == names.end()) {
            QStringList all;
            for (const auto& entry : names)
                all << QString::fromLatin1(entry.second);
            // Both arguments go in with one call, so a "%2" inside the word is not replaced.
            throw UnknownArea(
                QStringLiteral("TALLOWMERE_SIMULATE names “%1”, which is no area. The areas are %2, or all.")
                    .arg(word, all.join(QStringLiteral(", "))));
        }
        m_areas |= bit(known->first);
    }
}

} // namespace platform
