/*
 * Decides which short message the closed strip shows and for how long. The show and changed
 * methods turn readings into a Glance and pass it to presentGlance, which refuses it unless
 * canShowGlance holds, replaces the one showing and starts its expiry on the clock. The placement
 * asks for nothing here: each change of the glance is followed by a call for a new strip frame,
 * except when the mode leaves compact. The focus timer is not stored but read from the model, so
 * it needs install first.
 */
#include "app/notch/NotchGlances.h"

#include "app/focus/FocusCycleController.h"
#include "app/music/NowPlaying.h"
#include "app/notch/NotchPlacement.h"
#include "app/notch/NotchText.h"
#include "app/shell/readings/AudioState.h"
#include "app/shell/VeskModel.h"
#include "platform/defaults/Defaults.h"
#include "shared/Measures.h"
#include "shared/Observed.h"

#include <QFontMetricsF>

#include <algorithm>

namespace vesk {

NotchGlances::NotchGlances(
    platform::clock::Clock& clock, platform::defaults::Defaults& defaults, NotchPlacement& placement, QObject* parent)
    : QObject(parent), m_clock(clock), m_defaults(defaults), m_placement(placement)
{
    // Glances are on until the setting has been saved as off.
    m_showsGlances = m_defaults.boolean(glancesKey).value_or(true);
    connect(&placement, &NotchPlacement::modeChanged, this, [this] {
        if (m_placement.mode() != NotchPlacement::Mode::compact)
            clearGlance();
    });
}

NotchGlances::~NotchGlances()
{
    m_glanceEnd.cancel();
    m_glanceReturn.cancel();
}

void NotchGlances::install(VeskModel& model)
{
    m_model = &model;
    // A plain timer's pause changes no session, so the strip follows the progress itself.
    connect(&model.focusCycle(), &FocusCycleController::progressChanged, this, [this] {
        m_placement.updateBridgeFrame();
        emit liveTimerChanged();
    });
}

bool NotchGlances::canShowGlance() const
{
    return m_placement.mode() == NotchPlacement::Mode::compact && m_showsGlances && m_placement.notch().has_value();
}

void NotchGlances::showVolume(std::optional<double> level, bool muted)
{
    presentGlance(Glance::sound(level ? std::optional(Measures::percent(*level)) : std::nullopt, muted), soundDuration);
}

void NotchGlances::showBrightness(double level)
{
    presentGlance(Glance::brightness(Measures::percent(level)), brightnessDuration);
}

void NotchGlances::showNotice(const QString& symbol, const QString& text)
{
    // Checked before measuring, because the next step dereferences the notch; presentGlance
    // repeats the test.
    if (!canShowGlance())
        return;
    // The row beside the notch is narrow; a longer text drops into the island, where it shows whole.
    const double slot = m_placement.notch()->shoulderWidth + screenExtension();
    // The slot uses screenExtension, since glanceExtension is 0 while neither a glance nor a timer
    // shows and would make texts seem too long.
    const bool fits = QFontMetricsF(notchRowFont()).horizontalAdvance(text) <= notchRowTextWidth(slot);
    presentGlance(Glance::notice(symbol, text, !fits), noticeDuration);
}

void NotchGlances::showActivity(const NotchActivity& activity, double lasting)
{
    presentGlance(Glance::makeActivity(activity), lasting);
}

bool NotchGlances::sameOutput(const AudioState& previous, const AudioState& next)
{
    const auto before = previous.device();
    const auto after = next.device();
    return (!before && !after) || (before && after && before->uid == after->uid);
}

void NotchGlances::audioChanged(const AudioState& previous, const AudioState& next)
{
    if (sameOutput(previous, next)) {
        if (!next.current)
            return;
        // Compares the optionals themselves, so a volume that appears or disappears also counts as
        // a change.
        if (previous.volume != next.volume || previous.muted != next.muted)
            presentGlance(Glance::sound(next.volume ? std::optional(Measures::percent(*next.volume)) : std::nullopt,
                              next.muted.value_or(false)),
                soundDuration);
        return;
    }
    const auto before = previous.device();
    const auto after = next.device();
    // A switch names the new device even if the volume differs too. An output that appears from
    // none or vanishes shows nothing.
    if (before && after) {
        presentGlance(Glance::makeActivity(NotchActivity{QStringLiteral("hifispeaker.fill"), after->name,
                          QStringLiteral("Sound output"), NotchActivity::Gauge::none(), NotchActivity::Tone::plain}),
            soundDuration);
    }
}

void NotchGlances::trackChanged(const NowPlaying& reading)
{
    if (reading.isPlaying && reading.title)
        presentGlance(Glance::track(*reading.title, reading.artwork), trackDuration);
}

void NotchGlances::presentGlance(const Glance& glance, double lasting)
{
    if (!canShowGlance())
        return;
    // Without this the previous glance's expiry would clear the new one early.
    m_glanceEnd.cancel();
    assignObserved(this, m_glance, std::optional(glance), &NotchGlances::glanceChanged);
    m_placement.updateBridgeFrame();
    QPointer self(this);
    m_glanceEnd = m_clock.after(lasting, [self] {
        if (!self)
            return;
        // Read before the glance is cleared, as it decides when the strip shrinks: a dropped
        // notice ends after 2.6 s and the frame follows at 3.0 s, while one in the row shrinks at
        // once.
        const bool dropped = self->m_glance && self->m_glance->drops();
        self->m_glanceEnd = {};
        assignObserved(self.data(), self->m_glance, std::nullopt, &NotchGlances::glanceChanged);
        if (!dropped) {
            self->m_placement.updateBridgeFrame();
            return;
        }
        // The island leaves inside the strip that is still dropped; a newer glance owns the frame.
        self->m_glanceReturn = self->m_clock.after(dropReturnDelay, [self] {
            if (self && !self->m_glance)
                self->m_placement.updateBridgeFrame();
        });
    });
}

void NotchGlances::clearGlance()
{
    // The frame is left to the caller.
    m_glanceEnd.cancel();
    assignObserved(this, m_glance, std::nullopt, &NotchGlances::glanceChanged);
}

void NotchGlances::setShowsGlances(bool on)
{
    assignObserved(this, m_showsGlances, on, &NotchGlances::showsGlancesChanged);
    m_defaults.setBoolean(glancesKey, on);
    // The live timer depends on the same flag, so switching off removes it too and its signal must
    // follow.
    if (!on) {
        clearGlance();
        m_placement.updateBridgeFrame();
        emit liveTimerChanged();
    }
}

std::optional<FocusProgress> NotchGlances::liveTimer() const
{
    // The timer obeys the same setting as the glances, and a progress without a deadline is not
    // counting down.
    if (m_placement.mode() != NotchPlacement::Mode::compact || !m_showsGlances || !m_model)
        return std::nullopt;
    const auto& progress = m_model->focusCycle().progress();
    if (!progress || !progress->deadline)
        return std::nullopt;
    return progress;
}

Date NotchGlances::now() const
{
    return m_clock.now();
}

double NotchGlances::glanceExtension() const
{
    if (!m_glance && !liveTimer())
        return 0;
    return screenExtension();
}

double NotchGlances::screenExtension() const
{
    const auto& notch = m_placement.notch();
    const auto& anchor = m_placement.anchorScreen();
    if (!notch || !anchor)
        return 0;
    const Rect& bridge = notch->bridge;
    const Rect& screen = anchor->frame;
    const double left = bridge.minX() - screen.minX();
    const double right = screen.maxX() - bridge.maxX();
    // Both sides widen equally, so the nearer screen edge sets the limit: 600 left and 50 right
    // give 50, 600 on both sides give 92, and a bridge reaching past an edge gives 0.
    return std::max(0.0, std::min({left, right, maxGlanceExtension}));
}

} // namespace vesk
