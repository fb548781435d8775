/*
 * Turns sound, brightness, track, notice and activity readings into glances and shows one at a
 * time in the compact strip. The show calls all pass through presentGlance, which ignores a glance
 * that cannot show now, and otherwise replaces the current one and starts its end timer. m_glance
 * and m_glanceEnd therefore belong together: whoever changes the glance also cancels or renews the
 * timer. The room a glance or a running focus timer needs beside the notch comes from
 * glanceExtension.
 */
#include "app/focus/FocusCycleController.h"
#include "app/music/NowPlaying.h"
#include "app/notch/QuickPanelController.h"
#include "app/shell/VeskModel.h"
#include "platform/clock/Clock.h"
#include "platform/defaults/Defaults.h"
#include "shared/Measures.h"
#include "shared/Observed.h"

#include <algorithm>

namespace vesk {

using Glance = QuickPanelController::Glance;

Glance Glance::sound(std::optional<int> percent, bool muted)
{
    Glance g;
    g.kind = Kind::sound;
    g.percent = percent;
    g.muted = muted;
    return g;
}

Glance Glance::track(const QString& title, std::optional<QByteArray> artwork)
{
    Glance g;
    g.kind = Kind::track;
    g.text = title;
    g.artwork = std::move(artwork);
    return g;
}

Glance Glance::notice(const QString& symbol, const QString& text)
{
    Glance g;
    g.kind = Kind::notice;
    g.symbol = symbol;
    g.text = text;
    return g;
}

Glance Glance::brightness(int percent)
{
    Glance g;
    g.kind = Kind::brightness;
    g.percent = percent;
    return g;
}

Glance Glance::makeActivity(const NotchActivity& activity)
{
    Glance g;
    g.kind = Kind::activity;
    g.activity = activity;
    return g;
}

QString Glance::title() const
{
    switch (kind) {
    case Kind::sound:
        // Muted wins over the level, so a muted 40 percent reads "Muted"; unmuted it reads "40%",
        // and without a level "Sound".
        if (muted)
            return QStringLiteral("Muted");
        return percent ? QStringLiteral("%1%").arg(*percent) : QStringLiteral("Sound");
    case Kind::track:
    case Kind::notice:
        return text;
    case Kind::brightness:
        return QStringLiteral("%1%").arg(percent.value_or(0));
    case Kind::activity:
        if (!activity)
            return {};
        // A title "Copy" with the detail "3 files" reads "Copy, 3 files"; an empty detail leaves
        // no trailing comma.
        return activity->detail.isEmpty() ? activity->title : activity->title + QStringLiteral(", ") + activity->detail;
    }
    return {};
}

// The key leaves out what changes while the same thing is shown: sound at 40 and then 45 percent
// keeps one key, and so does an activity whose detail alone changes. Tracks and notices have an
// empty key.
QString Glance::islandKey() const
{
    switch (kind) {
    case Kind::sound:
        return QStringLiteral("sound");
    case Kind::brightness:
        return QStringLiteral("brightness");
    case Kind::activity:
        return activity ? activity->symbol + activity->title : QString();
    case Kind::track:
    case Kind::notice:
        break;
    }
    return {};
}

// An open panel, glances switched off or a missing notch each rule a glance out.
bool QuickPanelController::canShowGlance() const
{
    return m_mode == Mode::compact && m_showsGlances && m_notch.has_value();
}

void QuickPanelController::showVolume(std::optional<double> level, bool muted)
{
    // An unknown level stays empty instead of turning into 0 percent, so the title can tell the
    // two apart.
    presentGlance(Glance::sound(level ? std::optional(Measures::percent(*level)) : std::nullopt, muted), soundDuration);
}

void QuickPanelController::showBrightness(double level)
{
    presentGlance(Glance::brightness(Measures::percent(level)), brightnessDuration);
}

void QuickPanelController::showNotice(const QString& symbol, const QString& text)
{
    presentGlance(Glance::notice(symbol, text), noticeDuration);
}

void QuickPanelController::showActivity(const NotchActivity& activity, double lasting)
{
    presentGlance(Glance::makeActivity(activity), lasting);
}

void QuickPanelController::trackChanged(const NowPlaying& reading)
{
    // A pause or a track without a title shows nothing, and leaves a glance already up alone.
    if (reading.isPlaying && reading.title)
        presentGlance(Glance::track(*reading.title, reading.artwork), trackDuration);
}

void QuickPanelController::presentGlance(const Glance& glance, double lasting)
{
    // A glance refused here is lost, not queued for later.
    if (!canShowGlance())
        return;
    // The earlier glance's timer has to stop first, or it would end the new glance before its own
    // time is up.
    m_glanceEnd.cancel();
    assignObserved(this, m_glance, std::optional(glance), &QuickPanelController::glanceChanged);
    updateBridgeFrame();
    QPointer self(this);
    m_glanceEnd = m_clock.after(lasting, [self] {
        if (!self)
            return;
        // Read before the glance is cleared below, as afterwards nothing tells whether it had
        // dropped.
        const bool dropped = self->m_glance && self->m_glance->drops();
        self->m_glanceEnd = {};
        assignObserved(self.data(), self->m_glance, std::nullopt, &QuickPanelController::glanceChanged);
        if (!dropped) {
            self->updateBridgeFrame();
            return;
        }
        // The island leaves inside the strip that is still dropped; a newer glance owns the frame.
        self->m_glanceReturn = self->m_clock.after(dropReturnDelay, [self] {
            if (self && !self->m_glance)
                self->updateBridgeFrame();
        });
    });
}

// Leaves the bridge frame to the caller, which has to update it afterwards, as setShowsGlances
// does.
void QuickPanelController::clearGlance()
{
    m_glanceEnd.cancel();
    assignObserved(this, m_glance, std::nullopt, &QuickPanelController::glanceChanged);
}

void QuickPanelController::setShowsGlances(bool on)
{
    assignObserved(this, m_showsGlances, on, &QuickPanelController::showsGlancesChanged);
    m_defaults.setBoolean(glancesKey, on);
    if (!on) {
        clearGlance();
        updateBridgeFrame();
        // liveTimer also depends on m_showsGlances, so switching glances off takes the focus timer
        // away too; its observers are told once the flag has changed.
        emit liveTimerChanged();
    }
}

std::optional<FocusProgress> QuickPanelController::liveTimer() const
{
    if (m_mode != Mode::compact || !m_showsGlances || !m_model)
        return std::nullopt;
    const auto& progress = m_model->focusCycle().progress();
    // Progress without a deadline has no end to count down to, so it gives no timer.
    if (!progress || !progress->deadline)
        return std::nullopt;
    return progress;
}

Date QuickPanelController::now() const
{
    return m_clock.now();
}

double QuickPanelController::glanceExtension() const
{
    // A running focus timer keeps the strip extended even between glances.
    if (!m_glance && !liveTimer())
        return 0;
    if (!m_notch || !m_anchorScreen)
        return 0;
    const Rect& bridge = m_notch->bridge;
    const Rect& screen = m_anchorScreen->frame;
    const double left = bridge.minX() - screen.minX();
    const double right = screen.maxX() - bridge.maxX();
    // The narrower side decides, so the same extension fits on both: on a screen from 0 to 1000
    // with the bridge from 450 to 560, left is 450 and right 440, giving 440 or maxGlanceExtension
    // if that is smaller. A bridge reaching past a screen edge makes a margin negative, which
    // becomes 0.
    return std::max(0.0, std::min({left, right, maxGlanceExtension}));
}

} // namespace vesk
