#pragma once

#include "app/shell/readings/AudioState.h"
#include "platform/widgets/Timeline.h"
#include "shared/CacheWidgetStatus.h"
#include "shared/CalendarContext.h"
#include "shared/InstrumentReading.h"
#include "shared/Module.h"
#include "shared/VeskSnapshot.h"
#include "shared/WidgetMusicSnapshot.h"
#include "widget/GallerySleeve.h"

#include <QByteArray>

#include <functional>
#include <optional>
#include <vector>

namespace vesk {

// The timeline entry of every widget but the clock, and the rules all their faces share: which
// reading a module shows, where the music fields come from, the footer line, how a timeline is
// laid out in time, and the sample the gallery and previews show.
struct VeskEntry : platform::widgets::TimelineEntry {
    std::optional<VeskSnapshot> sample;
    std::vector<Module> shown{modules::instruments.begin(), modules::instruments.end()};
    std::optional<AudioState> sound;
    std::optional<InstrumentReading> performance;
    std::optional<CacheWidgetStatus> cleanup;
    std::optional<WidgetMusicSnapshot> musicUpdate;
    // What the music widgets' header calls the record's player, resolved with the timeline.
    std::optional<QString> playerName;
    bool isGallery = false;

    // The second entry of a timeline comes this long after the snapshot, when the footer turns to
    // "Last saved"; it is left out unless it lies more than `secondEntryLead` ahead.
    static constexpr double lastSavedAge = 1800;
    static constexpr double secondEntryLead = 300;
    static constexpr double reloadAfter = 900;

    static std::vector<Module> instruments() { return {modules::instruments.begin(), modules::instruments.end()}; }

    // What a face shows for `module`; the calendar tells whether a stored calendar day is today.
    InstrumentReading reading(Module module, const CalendarContext& calendar = CalendarContext::current()) const;

    // The music fields: the music record's when the entry has one, even where its field is empty,
    // else the snapshot's.
    std::optional<InstrumentReading> musicReading() const;
    std::optional<bool> musicPlaying() const;
    std::optional<WidgetPlaybackPosition> musicPosition() const;
    std::optional<QByteArray> musicArtwork() const;

    // The line under the overview and instrument faces.
    QString footer(const CalendarContext& calendar = CalendarContext::current()) const;

    // The sound state of the default output over the listed outputs, read now.
    static AudioState currentSound(const class AudioHardware& audio);

    // The timeline of a live widget made at `now`, carrying `sound` as read for it: an entry now,
    // a second one when the footer turns to "Last saved" if that is far enough ahead and the entry
    // carries neither a performance reading nor a cache status, and a reload 900 s on.
    static platform::widgets::Timeline timeline(Date now, std::optional<AudioState> sound, std::vector<Module> shown,
        std::optional<InstrumentReading> performance, std::optional<CacheWidgetStatus> cleanup,
        std::optional<WidgetMusicSnapshot> musicUpdate, std::optional<VeskSnapshot> sample,
        std::optional<QString> playerName = std::nullopt);

    // The calendar widget turns with the day: an entry like the first at the next start of day, when
    // that comes before the reload.
    static void turnAtMidnight(platform::widgets::Timeline& timeline, const CalendarContext& calendar);

    // The sample entry of previews, placeholders and the gallery, for an optional module; reads
    // nothing. Only the music module's carries the sleeve, asked for only then.
    static VeskEntry gallery(std::optional<Module> module, std::vector<Module> shown, Date now,
        const std::function<const std::optional<QByteArray>&()>& sleeve = &GallerySleeve::artwork);
};

} // namespace vesk
