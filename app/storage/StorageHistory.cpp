/*
 * Holds the rules for a disk's series of readings and the JSON form of the journal. append() keeps
 * the dates strictly rising and thins the list as it grows, and comparison() builds on that order
 * to pick a baseline for the newest reading. The JSON functions write and read the same keys, so a
 * key changed on one side must change on the other.
 */
#include "app/storage/StorageHistory.h"

#include "platform/bookmarks/Bookmarks.h"

#include <algorithm>
#include <cmath>

namespace vesk {

WatchedDiskFolder::Resolved WatchedDiskFolder::resolve(const platform::bookmarks::Bookmarks& bookmarks) const
{
    const auto resolved = bookmarks.resolve(bookmark);
    return {resolved.path, resolved.stale};
}

void WatchedDiskFolder::toJson(json::Object& obj) const
{
    json::put(obj, "id", id);
    json::put(obj, "name", name);
    json::put(obj, "volumeID", volumeID);
    json::put(obj, "bookmark", json::Data{bookmark});
}

WatchedDiskFolder WatchedDiskFolder::fromJson(const json::Object& obj)
{
    return {json::req<QUuid>(obj, "id"), json::req<QString>(obj, "name"), json::req<QString>(obj, "volumeID"),
        json::req<json::Data>(obj, "bookmark").bytes};
}

void DiskObservation::toJson(json::Object& obj) const
{
    json::put(obj, "date", date);
    json::put(obj, "free", free);
    json::put(obj, "folderBytes", folderBytes);
}

DiskObservation DiskObservation::fromJson(const json::Object& obj)
{
    return {json::req<Date>(obj, "date"), json::req<std::int64_t>(obj, "free"),
        json::req<std::map<QUuid, std::int64_t>>(obj, "folderBytes")};
}

namespace {
// Number of whole hours since 1970; two dates are in the same UTC hour exactly when these are
// equal. floor also rounds dates before 1970 down.
double clockHour(Date date)
{
    return std::floor(date.unixSeconds() / 3600);
}
} // namespace

void VolumeChanges::append(DiskObservation observation)
{
    auto& list = observations;
    if (!list.empty() && !(observation.date > list.back().date))
        return;
    // Since dates rise, a match on the third newest means the last three all share the new
    // reading's hour. The middle one goes: 10:05, 10:20 and 10:40 followed by 10:55 leaves 10:05,
    // 10:40 and 10:55.
    if (list.size() >= 3 && clockHour(list[list.size() - 3].date) == clockHour(observation.date))
        list.erase(list.end() - 2);
    age(observation.date);
    list.push_back(std::move(observation));
}

void VolumeChanges::forget(const QUuid& folder)
{
    for (auto& observation : observations)
        observation.folderBytes.erase(folder);
}

void VolumeChanges::age(Date now)
{
    std::erase_if(observations, [&](const DiskObservation& o) { return now.since(o.date) > keptSeconds; });
}

std::optional<VolumeChanges::Pair> VolumeChanges::comparison(
    DiskPeriod period, Date now, const CalendarContext& calendar) const
{
    if (observations.size() < 2)
        return std::nullopt;
    const DiskObservation& end = observations.back();
    const DiskObservation* start = nullptr;
    // The oldest reading at or after the cutoff, as the list runs from old to new; null when all
    // are older.
    const auto firstFrom = [&](Date cutoff) -> const DiskObservation* {
        for (const auto& observation : observations)
            if (observation.date >= cutoff)
                return &observation;
        return nullptr;
    };
    switch (period) {
    case DiskPeriod::today:
        start = firstFrom(calendar.startOfDay(calendar.day(now)));
        break;
    case DiskPeriod::week: {
        // The same wall time seven calendar days before, so a change of daylight saving time moves it.
        const QDateTime weekBefore = calendar.local(now).addDays(-7);
        start = firstFrom(weekBefore.isValid() ? Date::fromQDateTime(weekBefore) : now);
        break;
    }
    case DiskPeriod::last:
        start = &observations[observations.size() - 2];
        break;
    }
    // No reading in the period, or the newest one being its own baseline, gives no comparison.
    if (!start || !(start->date < end.date))
        return std::nullopt;
    return Pair{*start, end};
}

void VolumeChanges::toJson(json::Object& obj) const
{
    json::put(obj, "observations", observations);
}

VolumeChanges VolumeChanges::fromJson(const json::Object& obj)
{
    return {json::req<std::vector<DiskObservation>>(obj, "observations")};
}

void StorageJournal::toJson(json::Object& obj) const
{
    json::put(obj, "folders", folders);
    json::put(obj, "volumes", volumes);
}

StorageJournal StorageJournal::fromJson(const json::Object& obj)
{
    return {json::req<std::vector<WatchedDiskFolder>>(obj, "folders"),
        json::req<std::map<QString, VolumeChanges>>(obj, "volumes")};
}

} // namespace vesk
