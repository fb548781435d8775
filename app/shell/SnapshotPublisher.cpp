/*
 * Writes the widgets' snapshot to the shared file and tells the widgets to reload. publish() takes
 * a snapshot from m_source, skips the write when nothing visible changed and the file is recent,
 * and limits how often a mere change reloads the timelines. The two schedule methods gather bursts
 * of changes into one delayed publish, while renewStored() edits the file already there without
 * asking m_source.
 */
#include "app/shell/SnapshotPublisher.h"

#include "app/shell/FiniteSnapshot.h"
#include "app/shell/ShellLog.h"
#include "app/shell/readings/MusicWidgetKinds.h"
#include "platform/widgets/WidgetCenter.h"
#include "shared/AtomicFile.h"
#include "shared/Observed.h"

#include <QPointer>

#include <cmath>

namespace vesk {

namespace {

// A gauge moved by less than this share of its arc looks the same; a disk in use frees or fills a
// few bytes between any two reads.
constexpr double gaugeStep = 0.001;

bool differs(const InstrumentReading& a, const InstrumentReading& b)
{
    if (a.value != b.value || a.detail != b.detail || a.notes != b.notes
        || a.fraction.has_value() != b.fraction.has_value())
        return true;
    // The step is tested negated so that a NaN fraction counts as a difference. A move from 0.5000
    // to 0.5004 is ignored, one to 0.5020 is not.
    return a.fraction && !(std::abs(*a.fraction - *b.fraction) < gaugeStep);
}

// What the widgets show changed; the time, the playback position and the artwork do not count.
bool differs(const VeskSnapshot& a, const VeskSnapshot& b)
{
    return differs(a.audio, b.audio) || differs(a.power, b.power) || differs(a.network, b.network)
        || differs(a.storage, b.storage) || a.appearance != b.appearance || a.finish != b.finish || a.music != b.music
        || a.musicPlaying != b.musicPlaying || a.calendar != b.calendar || a.calendarDay != b.calendarDay
        || a.weather != b.weather;
}

const QString containerIssue = QStringLiteral("The shared widget container is unavailable. Check App Group signing.");
const QString saveIssue = QStringLiteral("Widget snapshot could not be saved.");

} // namespace

SnapshotPublisher::SnapshotPublisher(platform::clock::Clock& clock, platform::widgets::WidgetCenter& widgets,
    std::optional<QString> groupID, Source source, QObject* parent)
    : QObject(parent), m_clock(clock), m_widgets(widgets), m_groupID(std::move(groupID)), m_source(std::move(source))
{
    // A write killed half-way leaves its temporary beside the snapshot; no later write reuses it.
    if (const auto file = VeskSnapshot::file(m_groupID))
        AtomicFile::sweepTemporaries(*file);
}

SnapshotPublisher::~SnapshotPublisher()
{
    // Both delayed publishes are called off, as nothing is left to publish from.
    m_reload.cancel();
    m_soundReload.cancel();
}

// Returns whether the issue changed, which lets callers log a lasting failure once and not at
// every attempt.
bool SnapshotPublisher::setIssue(std::optional<QString> issue)
{
    return assignObserved(this, m_widgetIssue, std::move(issue), &SnapshotPublisher::widgetIssueChanged);
}

void SnapshotPublisher::publish(bool forceReload, bool forceWrite)
{
    const Date now = m_clock.now();
    // The source may have nothing to show yet; file, issue and stamps then stay as they are.
    const std::optional<VeskSnapshot> next = m_source(now);
    if (!next)
        return;
    // The location is looked up until it is found and then kept, so a container that appears later
    // is picked up by a later publish.
    if (!m_snapshotURL) {
        m_snapshotURL = VeskSnapshot::file(m_groupID);
        if (!m_snapshotURL) {
            if (setIssue(containerIssue))
                qCWarning(lcShell) << "No App Group container for the widget snapshot";
            return;
        }
    }
    const bool changed = !m_lastPublished || differs(*m_lastPublished, *next);
    // An unchanged snapshot is still rewritten once snapshotRenewal has passed, so the time stored
    // in the file does not grow too old.
    if (!forceWrite && !forceReload && !changed && m_widgetSaved && m_clock.wallSince(*m_widgetSaved) < snapshotRenewal)
        return;
    try {
        next->write(*m_snapshotURL);
    } catch (const std::exception& error) {
        if (setIssue(saveIssue))
            qCWarning(lcShell) << "The widget snapshot was not written:" << error.what();
        return;
    }
    // Moved on only after a successful write; after a failure the next publish compares with what
    // was last written and tries again.
    m_lastPublished = next;
    assignObserved(this, m_widgetSaved, std::optional<Date>(now), &SnapshotPublisher::widgetSavedChanged);
    setIssue(std::nullopt);
    // A forced reload ignores the interval. A change within the interval reaches the file without
    // a reload.
    if (forceReload || (changed && (!m_lastReload || m_clock.wallSince(*m_lastReload) >= reloadInterval))) {
        m_widgets.reloadAllTimelines();
        m_lastReload = now;
    }
}

void SnapshotPublisher::scheduleReload()
{
    // Each call restarts the delay, so a run of changes ends in one publish after the last of
    // them.
    m_reload.cancel();
    QPointer<SnapshotPublisher> self(this);
    m_reload = m_clock.after(servicesPublishDelay, [self] {
        if (self)
            self->publish(true, false);
    });
}

void SnapshotPublisher::scheduleSoundReload()
{
    m_soundReload.cancel();
    QPointer<SnapshotPublisher> self(this);
    m_soundReload = m_clock.after(soundPublishDelay, [self] {
        if (!self)
            return;
        // The file is written before the reloads, so the widgets asked to reload find the new
        // level in it.
        self->publish(false, false);
        self->m_widgets.reloadTimelines(QStringLiteral("vesk.audio"));
        self->m_widgets.reloadTimelines(QStringLiteral("vesk.overview"));
        self->reloadMusic();
    });
}

void SnapshotPublisher::cancelSoundReload()
{
    m_soundReload.cancel();
}

bool SnapshotPublisher::renewStored(const std::function<void(VeskSnapshot&)>& renew)
{
    // Without a readable stored snapshot there is nothing to renew, and renew is not called.
    const auto file = VeskSnapshot::file(m_groupID);
    auto stored = file ? VeskSnapshot::read(file) : std::nullopt;
    if (!stored)
        return false;
    renew(*stored);
    try {
        withFiniteNumbers(*stored).write(*file);
    } catch (const std::exception& error) {
        if (setIssue(saveIssue))
            qCWarning(lcShell) << "The stored widget snapshot was not renewed:" << error.what();
    }
    return true;
}

void SnapshotPublisher::reloadMusic()
{
    MusicWidgetKinds::reload(m_widgets);
}

} // namespace vesk
