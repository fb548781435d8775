#pragma once

#include "shared/CalendarContext.h"
#include "shared/Date.h"
#include "shared/Json.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace platform::bookmarks {
class Bookmarks;
}

namespace vesk {

// One watched folder; its sizes are keyed by `id` in every reading of its volume.
struct WatchedDiskFolder {
    QUuid id;
    QString name;        // the last path component when added or last renewed
    QString volumeID;    // history id of the volume it lies on
    QByteArray bookmark; // read-only file reference

    struct Resolved {
        QString path;
        bool stale = false;
    };
    // The folder's path and whether its reference is stale; throws the reference's error.
    Resolved resolve(const platform::bookmarks::Bookmarks& bookmarks) const;

    bool operator==(const WatchedDiskFolder&) const = default;
    void toJson(json::Object& obj) const;
    static WatchedDiskFolder fromJson(const json::Object& obj);
};

// One reading of one volume.
struct DiskObservation {
    Date date;
    std::int64_t free = 0;
    std::map<QUuid, std::int64_t> folderBytes; // folders measured completely for this reading

    bool operator==(const DiskObservation&) const = default;
    void toJson(json::Object& obj) const;
    static DiskObservation fromJson(const json::Object& obj);
};

enum class DiskPeriod { today, week, last };

constexpr auto vesk_raw_names(DiskPeriod)
{
    return std::array<std::pair<DiskPeriod, const char*>, 3>{
        {{DiskPeriod::today, "Today"}, {DiskPeriod::week, "7 days"}, {DiskPeriod::last, "Last reading"}}};
}

inline constexpr std::array allDiskPeriods{DiskPeriod::today, DiskPeriod::week, DiskPeriod::last};

// The readings of one volume, oldest first.
struct VolumeChanges {
    // The span a series keeps: eight days.
    static constexpr double keptSeconds = 691200;

    std::vector<DiskObservation> observations;

    // Adds a reading unless it is not newer than the newest; keeps an hour's first and two latest
    // readings (hours counted in UTC) and nothing more than eight days older than the new one.
    void append(DiskObservation observation);
    // Removes a folder's sizes from every reading.
    void forget(const QUuid& folder);
    // Drops the readings more than eight days before `now`; readings after `now` stay.
    void age(Date now);

    using Pair = std::pair<DiskObservation, DiskObservation>;
    // The baseline and the newest reading for a period, or none.
    std::optional<Pair> comparison(
        DiskPeriod period, Date now = Date::now(), const CalendarContext& calendar = CalendarContext::current()) const;

    bool operator==(const VolumeChanges&) const = default;
    void toJson(json::Object& obj) const;
    static VolumeChanges fromJson(const json::Object& obj);
};

// The stored storage history: the watched folders of all volumes and the readings per history id.
struct StorageJournal {
    std::vector<WatchedDiskFolder> folders;
    std::map<QString, VolumeChanges> volumes;

    bool operator==(const StorageJournal&) const = default;
    void toJson(json::Object& obj) const;
    static StorageJournal fromJson(const json::Object& obj);
};

} // namespace vesk
