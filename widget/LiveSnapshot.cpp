/*
 * Builds one whole widget snapshot from the stored file and from readings taken on the spot.
 * `live` does the file, battery and disk reads in the executor's first function, passes them to
 * the second, which asks for the route, and the route's callback runs `merge`. `merge` gets all
 * its input as arguments, the date included, so each fallback can be tried without a source.
 */
#include "widget/LiveSnapshot.h"

#include "app/shell/readings/NetworkRoute.h"
#include "app/shell/readings/PowerHardware.h"
#include "app/shell/readings/StartupDisk.h"
#include "app/shell/readings/SystemReadings.h"
#include "platform/executor/Executor.h"
#include "shared/ExchangeFile.h"
#include "widget/WidgetSources.h"

namespace vesk {

namespace {

// Also the mark of a missing reading: a stored network value equal to it gives way to a route,
// however recent the snapshot.
const QString dash = QStringLiteral("\u2014");

struct StoredReads {
    std::optional<VeskSnapshot> stored;
    std::optional<Battery> battery;
    std::optional<std::pair<QString, Capacity>> disk;
};

} // namespace

VeskSnapshot LiveSnapshot::merge(Date now, const std::optional<VeskSnapshot>& stored,
    const std::optional<Battery>& battery, const std::optional<std::pair<QString, Capacity>>& disk,
    const std::optional<Route>& route)
{
    InstrumentReading network;
    // Without a stored snapshot the 0 means nothing; the test below checks `stored` first. At 899
    // s a stored reading still wins, at 900 s a route replaces it, and without a route the old
    // reading stays.
    const double age = stored ? now.since(stored->time) : 0;
    if (stored && age >= 0 && age < liveRefresh && stored->network.value != dash)
        network = stored->network;
    else if (route)
        network = SystemReadings::network(route, std::nullopt);
    else if (stored)
        network = stored->network;
    else
        network = SystemReadings::network(std::nullopt, std::nullopt);

    const InstrumentReading audio =
        stored ? stored->audio : InstrumentReading{dash, QStringLiteral("Sound output"), std::nullopt, {}};
    const InstrumentReading power = SystemReadings::power(battery);
    const InstrumentReading storage =
        disk ? SystemReadings::storage(disk->first, disk->second) : SystemReadings::storage(std::nullopt, std::nullopt);

    VeskSnapshot merged(now, audio, power, network, storage);
    // The constructor takes only the date and the four readings, so the other fields are copied
    // one by one; a field without a line here is lost in the merge.
    if (stored) {
        merged.appearance = stored->appearance;
        merged.finish = stored->finish;
        merged.music = stored->music;
        merged.musicPlaying = stored->musicPlaying;
        merged.musicPosition = stored->musicPosition;
        merged.musicArtwork = stored->musicArtwork;
        merged.calendar = stored->calendar;
        merged.calendarDay = stored->calendarDay;
        merged.weather = stored->weather;
    }
    return merged;
}

void LiveSnapshot::live(Date now, WidgetSources& sources, std::function<void(VeskSnapshot)> done)
{
    // The callbacks run after this function has returned, so the sources must live until `done`
    // has been called.
    WidgetSources* from = &sources;
    const platform::power::Power* power = &sources.power();
    const platform::volumes::Volumes* volumes = &sources.volumes();
    sources.executor.run(
        [from, power, volumes](std::stop_token) {
            StoredReads reads;
            reads.stored = ExchangeFile::read<VeskSnapshot>(from->exchangeFile(ExchangeFiles::snapshot));
            reads.battery = PowerHardware::read(*power);
            reads.disk = StartupDisk::read(*volumes);
            return reads;
        },
        [from, now, done = std::move(done)](StoredReads reads) mutable {
            NetworkRoute::current(from->network(), from->clock,
                [now, reads = std::move(reads), done = std::move(done)](
                    std::optional<Route> route) { done(merge(now, reads.stored, reads.battery, reads.disk, route)); });
        });
}

} // namespace vesk
