/*
 * Locates, loads, stores and queries the widgets' snapshot. Locating starts from the process's
 * group identifier, goes on to that group's container and ends in a path; sibling() derives the
 * paths of neighbouring files from the same result. Reading and writing hand that path to
 * ExchangeFile together with the snapshot type, whose toJson and fromJson name the keys. Those two
 * methods must agree on the key names, and a field added to one belongs in the other as well.
 */
#include "shared/VeskSnapshot.h"

#include "platform/bundle/AppGroup.h"
#include "platform/bundle/Bundle.h"
#include "shared/ExchangeFile.h"

#include <QDir>
#include <QFileInfo>

namespace vesk {

VeskSnapshot::VeskSnapshot(Date time, InstrumentReading audio, InstrumentReading power, InstrumentReading network,
    InstrumentReading storage, std::optional<VeskAppearance> appearance, std::optional<VeskFinish> finish,
    std::optional<InstrumentReading> music, std::optional<bool> musicPlaying,
    std::optional<WidgetPlaybackPosition> musicPosition, std::optional<QByteArray> musicArtwork,
    std::optional<InstrumentReading> calendar, std::optional<Date> calendarDay,
    std::optional<InstrumentReading> weather)
    : time(time),
      audio(std::move(audio)),
      power(std::move(power)),
      network(std::move(network)),
      storage(std::move(storage)),
      appearance(appearance),
      finish(finish),
      music(std::move(music)),
      musicPlaying(musicPlaying),
      musicPosition(musicPosition),
      musicArtwork(std::move(musicArtwork)),
      calendar(std::move(calendar)),
      calendarDay(calendarDay),
      weather(std::move(weather))
{}

std::optional<QString> VeskSnapshot::groupID()
{
    // A function-local static: one read, safe when several threads arrive at once.
    static const std::optional<QString> id =
        platform::bundle::Bundle::main().text(QString::fromLatin1(platform::bundle::AppGroup::infoKey));
    // An absent value is kept too, so a key that was missing at the first call is not looked up
    // again.
    return id;
}

std::optional<QString> VeskSnapshot::file()
{
    return file(groupID());
}

std::optional<QString> VeskSnapshot::file(const std::optional<QString>& groupID)
{
    // An empty identifier counts the same as none, so AppGroup is asked for a container only with
    // real text.
    if (!groupID || groupID->isEmpty())
        return std::nullopt;
    const auto container = platform::bundle::AppGroup::container(*groupID);
    if (!container)
        return std::nullopt;
    return QDir(*container).filePath(QStringLiteral("snapshot-v1.json"));
}

// Works from the snapshot's own path, so it is absent whenever file() is. With a container at /c,
// the name "a.json" gives /c/a.json.
std::optional<QString> VeskSnapshot::sibling(const QString& name)
{
    const auto snapshot = file();
    if (!snapshot)
        return std::nullopt;
    return QFileInfo(*snapshot).dir().filePath(name);
}

InstrumentReading VeskSnapshot::awaitingSetup()
{
    return InstrumentReading{QStringLiteral("\u2014"), QStringLiteral("Set up in Tallowmere"), std::nullopt, {}};
}

std::optional<VeskSnapshot> VeskSnapshot::read(const std::optional<QString>& from)
{
    return ExchangeFile::read<VeskSnapshot>(from);
}

void VeskSnapshot::write(const QString& to) const
{
    ExchangeFile::write(to, *this);
}

// Returns a copy, so changing the result leaves the snapshot as it was. The overview reading is
// constant and takes nothing from the stored fields.
InstrumentReading VeskSnapshot::operator[](Module module) const
{
    switch (module) {
    case Module::overview:
        return InstrumentReading{QStringLiteral("VESK"), QStringLiteral("Overview"), std::nullopt, {}};
    case Module::audio:
        return audio;
    case Module::power:
        return power;
    case Module::network:
        return network;
    case Module::storage:
        return storage;
    case Module::music:
        return music.value_or(awaitingSetup());
    case Module::calendar:
        return calendar.value_or(awaitingSetup());
    case Module::weather:
        return weather.value_or(awaitingSetup());
    // Catches modules that have no field here. Because of it, a compiler's check for unhandled
    // enumerators stays quiet when Module grows, so a new module shows the placeholder until it
    // gets a case.
    default:
        return awaitingSetup();
    }
}

void VeskSnapshot::toJson(json::Object& obj) const
{
    json::put(obj, "time", time);
    json::put(obj, "audio", audio);
    json::put(obj, "power", power);
    json::put(obj, "network", network);
    json::put(obj, "storage", storage);
    json::put(obj, "appearance", appearance);
    json::put(obj, "finish", finish);
    json::put(obj, "music", music);
    json::put(obj, "musicPlaying", musicPlaying);
    json::put(obj, "musicPosition", musicPosition);
    // Raw bytes go through the json::Data wrapper, which fromJson unwraps again. Without artwork
    // the key is not put at all.
    if (musicArtwork)
        json::put(obj, "musicArtwork", json::Data{*musicArtwork});
    json::put(obj, "calendar", calendar);
    json::put(obj, "calendarDay", calendarDay);
    json::put(obj, "weather", weather);
}

VeskSnapshot VeskSnapshot::fromJson(const json::Object& obj)
{
    const auto artwork = json::opt<json::Data>(obj, "musicArtwork");
    // The arguments are positional and several neighbours share a type, so a swapped pair of
    // readings would still compile. The time and the first four readings are read with json::req,
    // the others with json::opt.
    return VeskSnapshot(json::req<Date>(obj, "time"), json::req<InstrumentReading>(obj, "audio"),
        json::req<InstrumentReading>(obj, "power"), json::req<InstrumentReading>(obj, "network"),
        json::req<InstrumentReading>(obj, "storage"), json::opt<VeskAppearance>(obj, "appearance"),
        json::opt<VeskFinish>(obj, "finish"), json::opt<InstrumentReading>(obj, "music"),
        json::opt<bool>(obj, "musicPlaying"), json::opt<WidgetPlaybackPosition>(obj, "musicPosition"),
        artwork ? std::optional(artwork->bytes) : std::nullopt, json::opt<InstrumentReading>(obj, "calendar"),
        json::opt<Date>(obj, "calendarDay"), json::opt<InstrumentReading>(obj, "weather"));
}

} // namespace vesk
