/*
 * Decides what a widget shows at a given moment and when that changes. timeline() packs the live
 * inputs into one entry and may add a copy under a later date; turnAtMidnight() can then insert
 * another at the next start of day. The copies carry the same data, so a face changes through the
 * entry's own date, which reading() and footer() compare with the times stored in the snapshot.
 * gallery() builds a fixed sample entry that is read through the same methods.
 */
#include "widget/VeskEntry.h"

#include "app/shell/readings/AudioHardware.h"
#include "app/shell/readings/PerformanceReadings.h"
#include "shared/Measures.h"
#include "shared/TileDates.h"

#include <algorithm>
#include <memory>

namespace vesk {

namespace {

const QString dash = QStringLiteral("\u2014");

// The fraction stays unset rather than zero, so a flat dial draws its track without a value arc.
InstrumentReading missing(const QString& detail)
{
    return InstrumentReading{dash, detail, std::nullopt, {}};
}

} // namespace

// Live data wins over the snapshot, and the checks run from the most specific source to the stored
// reading at the end. CPU and GPU share the one `performance` field, so an entry can serve either
// of them but not both.
InstrumentReading VeskEntry::reading(Module module, const CalendarContext& calendar) const
{
    // A music record with an empty reading ends here with the prompt; falling through would bring
    // back an older track from the snapshot.
    if (module == Module::music && musicUpdate)
        return musicUpdate->reading.value_or(missing(QStringLiteral("Open your music player to resume playback.")));
    if (module == Module::cpu || module == Module::gpu)
        return performance.value_or(missing(QStringLiteral("Awaiting reading")));
    // Without a known volume this falls through to the snapshot's audio reading instead of showing
    // a live device with no level.
    if (module == Module::audio && sound && sound->volume) {
        const auto device = sound->device();
        std::vector<QString> notes;
        if (sound->muted.value_or(false))
            notes.push_back(QStringLiteral("Muted"));
        return InstrumentReading{QString::number(Measures::percent(*sound->volume)) + QLatin1Char('%'),
            device ? device->name : QStringLiteral("Sound output"), *sound->volume, std::move(notes)};
    }
    // The stored day is compared with this entry's date, not with the clock. A snapshot for Monday
    // is shown as it stands in an entry dated Monday 23:50, while its copy dated Tuesday 00:00
    // asks for a refresh. A snapshot without a calendar day skips the check.
    if (module == Module::calendar && sample && sample->calendarDay
        && calendar.day(*sample->calendarDay) != calendar.day(date))
        return missing(QStringLiteral("Open Tallowmere to refresh"));
    if (!sample)
        return missing(QStringLiteral("Awaiting snapshot"));
    return (*sample)[module];
}

// Unlike reading(), this passes an empty field on as nothing, with no dash or prompt, so a caller
// can tell that there is no track.
std::optional<InstrumentReading> VeskEntry::musicReading() const
{
    if (musicUpdate)
        return musicUpdate->reading;
    return sample ? sample->music : std::nullopt;
}

std::optional<bool> VeskEntry::musicPlaying() const
{
    if (musicUpdate)
        return musicUpdate->playing;
    return sample ? sample->musicPlaying : std::nullopt;
}

std::optional<WidgetPlaybackPosition> VeskEntry::musicPosition() const
{
    if (musicUpdate)
        return musicUpdate->position;
    return sample ? sample->musicPosition : std::nullopt;
}

std::optional<QByteArray> VeskEntry::musicArtwork() const
{
    if (musicUpdate)
        return musicUpdate->artwork;
    return sample ? sample->musicArtwork : std::nullopt;
}

QString VeskEntry::footer(const CalendarContext& calendar) const
{
    if (isGallery)
        return QStringLiteral("Gallery preview");
    if (!sample)
        return QStringLiteral("Open Tallowmere to sync");
    // Age is measured to the entry's date: 29 minutes gives "Snapshot", and exactly 1800 s already
    // gives "Last saved", which the second timeline entry relies on.
    const QString label =
        date.since(sample->time) >= lastSavedAge ? QStringLiteral("Last saved") : QStringLiteral("Snapshot");
    // The calendar day decides the format, not the age: a snapshot from 23:55 seen at 00:05 is ten
    // minutes old but gets a date instead of a time.
    const bool sameDay = calendar.day(sample->time) == calendar.day(date);
    return label + QStringLiteral(" \u00B7 ") + TileDates::format(sample->time, sameDay ? "jmm" : "dMMM", calendar);
}

AudioState VeskEntry::currentSound(const AudioHardware& audio)
{
    return audio.readState(audio.outputs());
}

platform::widgets::Timeline VeskEntry::timeline(Date now, std::optional<AudioState> sound, std::vector<Module> shown,
    std::optional<InstrumentReading> performance, std::optional<CacheWidgetStatus> cleanup,
    std::optional<WidgetMusicSnapshot> musicUpdate, std::optional<VeskSnapshot> sample,
    std::optional<QString> playerName)
{
    // The parameters are moved into the entry, so the code below must read `first->sample` and not
    // the emptied `sample`.
    auto first = std::make_shared<VeskEntry>();
    first->date = now;
    first->sample = std::move(sample);
    first->shown = std::move(shown);
    first->sound = std::move(sound);
    first->performance = std::move(performance);
    first->cleanup = std::move(cleanup);
    first->musicUpdate = std::move(musicUpdate);
    first->playerName = std::move(playerName);

    platform::widgets::Timeline timeline;
    timeline.policy = platform::widgets::ReloadPolicy::after(now.adding(reloadAfter));
    timeline.entries.push_back(first);
    if (!first->performance && !first->cleanup && first->sample) {
        const Date lastSaved = first->sample->time.adding(lastSavedAge);
        // With now at 12:00, a snapshot from 11:40 gives a second entry at 12:10. One from 11:35
        // would turn at 12:05, which is not beyond the 300 s lead, so it gets none.
        if (lastSaved > now.adding(secondEntryLead)) {
            auto second = std::make_shared<VeskEntry>(*first);
            second->date = lastSaved;
            timeline.entries.push_back(std::move(second));
        }
    }
    return timeline;
}

// Call this after timeline() has set the entries and the reload policy, since both decide whether
// a midnight entry is added.
void VeskEntry::turnAtMidnight(platform::widgets::Timeline& timeline, const CalendarContext& calendar)
{
    if (timeline.entries.empty() || timeline.policy.kind != platform::widgets::ReloadPolicy::Kind::after)
        return;
    const auto* first = dynamic_cast<const VeskEntry*>(timeline.entries.front().get());
    if (!first)
        return;
    // Stepping by calendar day instead of adding 86,400 s keeps this right when a clock change
    // makes the day shorter or longer.
    const Date midnight = calendar.startOfDay(calendar.day(first->date).addDays(1));
    if (!(midnight < timeline.policy.date))
        return;
    auto turned = std::make_shared<VeskEntry>(*first);
    turned->date = midnight;
    // Entries must stay in ascending date order. With entries at 23:50 and 00:10, the copy goes
    // between them; if all are earlier, `at` is the end and it is appended.
    auto at = std::find_if(timeline.entries.begin(), timeline.entries.end(),
        [midnight](const platform::widgets::Entry& entry) { return !(entry->date < midnight); });
    // An entry already dated midnight makes the turn by itself, so a duplicate date is avoided.
    if (at != timeline.entries.end() && (*at)->date == midnight)
        return;
    timeline.entries.insert(at, std::move(turned));
}

VeskEntry VeskEntry::gallery(std::optional<Module> module, std::vector<Module> shown, Date now,
    const std::function<const std::optional<QByteArray>&()>& sleeve)
{
    const QString speakers = QStringLiteral("Speakers");
    VeskEntry entry;
    entry.date = now;
    entry.isGallery = true;
    entry.shown = std::move(shown);

    AudioState sound;
    sound.outputs = {OutputDevice{1, QStringLiteral("preview"), speakers}};
    sound.current = 1;
    // Matches the snapshot's audio reading below, so the sample shows 42% whether a face takes the
    // live sound or the stored reading.
    sound.volume = 0.42;
    sound.muted = false;
    sound.adjustable = true;
    sound.muteAdjustable = true;
    sound.canSwitch = false;
    entry.sound = sound;

    VeskSnapshot sample(now, InstrumentReading{QStringLiteral("42%"), speakers, 0.42, {}},
        InstrumentReading{QStringLiteral("78%"), QStringLiteral("On battery"), 0.78,
            {QStringLiteral("Estimated health 97%"), QStringLiteral("86 charge cycles")}},
        InstrumentReading{
            QStringLiteral("Connected"), QStringLiteral("Wi-Fi"), std::nullopt, {QStringLiteral("Interface wlan0")}},
        InstrumentReading{QStringLiteral("31%"), QStringLiteral("345 GB available"), 0.31,
            {QStringLiteral("Startup volume"), QStringLiteral("500 GB total")}});
    sample.music =
        InstrumentReading{QStringLiteral("Silver Current"), QStringLiteral("Tallowmere Sessions"), std::nullopt, {}};
    sample.musicPlaying = true;
    sample.musicPosition = WidgetPlaybackPosition{now, 82, 214};
    if (module == Module::music)
        sample.musicArtwork = sleeve();
    sample.calendar = InstrumentReading{QStringLiteral("2 events"), QStringLiteral("Today"), std::nullopt, {}};
    // The same moment as the entry's date, so reading() sees the same day and shows the events
    // instead of the refresh message.
    sample.calendarDay = now;
    entry.sample = std::move(sample);

    // For any other module `performance` stays empty, and reading() would answer "Awaiting
    // reading" for CPU or GPU.
    if (module == Module::cpu)
        entry.performance =
            PerformanceReadings::usage(0.18, QStringLiteral("CPU activity"), QStringLiteral("Reading unavailable"));
    else if (module == Module::gpu)
        entry.performance =
            PerformanceReadings::usage(0.36, QStringLiteral("GPU activity"), QStringLiteral("Reading unavailable"));
    entry.cleanup = CacheWidgetStatus(QStringLiteral("Browser cache"), 48'000'000, 126, now, false, std::nullopt);
    return entry;
}

} // namespace vesk
