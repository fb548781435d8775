#pragma once

#include "shared/Date.h"
#include "shared/InstrumentReading.h"
#include "shared/Json.h"
#include "shared/Module.h"
#include "shared/VeskAppearance.h"
#include "shared/VeskFinish.h"
#include "shared/WidgetPlaybackPosition.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace vesk {

// The main program's instruments for the widgets, in "snapshot-v1.json" at the top of the App Group
// container. The container's folder also holds the other exchange files and the helper's store.
struct VeskSnapshot {
    Date time;
    InstrumentReading audio;
    InstrumentReading power;
    InstrumentReading network;
    InstrumentReading storage;
    std::optional<VeskAppearance> appearance;
    std::optional<VeskFinish> finish;
    std::optional<InstrumentReading> music;
    std::optional<bool> musicPlaying;
    std::optional<WidgetPlaybackPosition> musicPosition;
    std::optional<QByteArray> musicArtwork;
    std::optional<InstrumentReading> calendar;
    std::optional<Date> calendarDay;
    std::optional<InstrumentReading> weather;

    VeskSnapshot(Date time, InstrumentReading audio, InstrumentReading power, InstrumentReading network,
        InstrumentReading storage, std::optional<VeskAppearance> appearance = std::nullopt,
        std::optional<VeskFinish> finish = std::nullopt, std::optional<InstrumentReading> music = std::nullopt,
        std::optional<bool> musicPlaying = std::nullopt,
        std::optional<WidgetPlaybackPosition> musicPosition = std::nullopt,
        std::optional<QByteArray> musicArtwork = std::nullopt, std::optional<InstrumentReading> calendar = std::nullopt,
        std::optional<Date> calendarDay = std::nullopt, std::optional<InstrumentReading> weather = std::nullopt);

    // The running program's `VeskAppGroup` Info value, read once per process.
    static std::optional<QString> groupID();
    // "snapshot-v1.json" in the group's container; absent without an identifier or a container. The
    // container is asked again on every call.
    static std::optional<QString> file();
    // The same for a given identifier.
    static std::optional<QString> file(const std::optional<QString>& groupID);
    // A file that lies beside the snapshot file in the container.
    static std::optional<QString> sibling(const QString& name);

    // What a widget shows for a module the snapshot does not carry.
    static InstrumentReading awaitingSetup();

    // The decoded snapshot, or absent for no location, an unreadable file or one that does not decode.
    static std::optional<VeskSnapshot> read(const std::optional<QString>& from = file());
    // Throws VeskError for a number that cannot be encoded and FileError when the file cannot be
    // written; the previous file then stays whole.
    void write(const QString& to) const;

    InstrumentReading operator[](Module module) const;

    bool operator==(const VeskSnapshot&) const = default;

    void toJson(json::Object& obj) const;
    static VeskSnapshot fromJson(const json::Object& obj);
};

} // namespace vesk
