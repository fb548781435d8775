/*
 * Shows the pet in a small window of its own, chooses its pose and moves it along its route.
 * Callers, timers and the pointer change flags such as resting, hovered or music and then call
 * applyPose, which picks one pose by priority. refresh turns that pose into a picture and a window
 * place and sets a timer for the next visible change. While the pet walks or dances, its place
 * follows from the clock and a CompanionScore; in the other poses the traveller's time is paused
 * and the pet stays where it was. present has to come first, since without a presentation there is
 * nothing to place.
 */
#include "app/pet/CompanionPanel.h"

#include "app/pet/PetAccessoryPanel.h"
#include "app/pet/PetNoteFlight.h"
#include "platform/screens/Pointer.h"
#include "platform/screens/Screens.h"
#include "platform/windows/Windows.h"

#include <QPointer>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

namespace vesk {

namespace {

// Stands for no further change. It loses every std::min against a real time, and refresh sets no
// timer for it.
constexpr double never = std::numeric_limits<double>::infinity();
// Wakes land just past a change, never just before it.
constexpr double nudge = 1e-6;

// Of `count` values sharing `duration` equally: which holds at `elapsed` (the last once over).
int discreteIndex(double elapsed, double duration, int count)
{
    // A single value, or no time to share, gives index 0. Otherwise 0.5 s into 1.2 s with four
    // values is floor(0.5 / 0.3) = 1.
    if (count <= 1 || !(duration > 0))
        return std::max(count - 1, 0);
    return std::clamp(static_cast<int>(std::floor(elapsed / (duration / count))), 0, count - 1);
}

// The time left until the current share ends: 0.5 s into 1.2 s with four values leaves 2 * 0.3 -
// 0.5 = 0.1 s. The end of the last share counts too; after it nothing changes.
double untilDiscrete(double elapsed, double duration, int count)
{
    if (count <= 1 || !(duration > 0) || elapsed >= duration)
        return never;
    const double step = duration / count;
    return (std::floor(elapsed / step) + 1) * step - elapsed;
}

// One look at a curve of straight pieces; segmentLeft is the time until the next corner, or never
// once the curve is over.
struct Linear {
    double value = 0;
    double slope = 0;
    double segmentLeft = never;
};

// Values evenly spaced over `duration`, straight between neighbours; the last holds after the end.
Linear linearAt(const std::vector<double>& values, double elapsed, double duration)
{
    // Values 0, -1.5, 0, 1.5, 0 over 0.8 s make four pieces of 0.2 s. At 0.3 s the second piece is
    // half done, which gives -0.75 with 0.1 s left.
    const int segments = static_cast<int>(values.size()) - 1;
    if (segments < 1 || !(duration > 0) || elapsed >= duration)
        return {values.empty() ? 0 : values.back(), 0, never};
    const double step = duration / segments;
    const int i = std::clamp(static_cast<int>(std::floor(std::max(elapsed, 0.0) / step)), 0, segments - 1);
    const double local = elapsed - i * step;
    const double slope = (values[std::size_t(i) + 1] - values[std::size_t(i)]) / step;
    return {values[std::size_t(i)] + slope * local, slope, step - local};
}

// Turns anticlockwise about the origin, in radians, with y up.
Point rotated(Point p, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    return {p.x * c - p.y * s, p.x * s + p.y * c};
}

} // namespace

// Indexed by the enumeration's value, so the names have to keep the order of Pose.
QString poseName(CompanionPanel::Pose pose)
{
    static const std::array<const char*, 9> names{
        "walk", "nap", "hover", "trick", "talk", "dance", "eat", "focus", "celebrate"};
    return QString::fromLatin1(names[static_cast<std::size_t>(pose)]);
}

// The surface is made once and reused by every presentation. Its cut follows compositing while the
// panel lives, and present sets it again.
CompanionPanel::CompanionPanel(Platform platform, QObject* parent)
    : QObject(parent), m_platform(platform), m_surface(std::make_unique<PetTrackingSurface>())
{
    connect(&m_platform.windows, &platform::windows::Windows::compositingChanged, this,
        [this] { m_surface->setCut(!m_platform.windows.compositing()); });
}

CompanionPanel::~CompanionPanel()
{
    m_bubbleTask.cancel();
    m_feastTask.cancel();
    m_pointerTask.cancel();
    m_resumeTask.cancel();
    m_wake.cancel();
}

// stop runs first, while the old presentation is still in place. Resting is reset below, but
// focusing and music are kept, so the new pet starts in the pose they call for.
void CompanionPanel::present(Presentation presentation)
{
    stop();
    m_shown = std::move(presentation);
    const Presentation& shown = *m_shown;
    if (m_displayName.isEmpty())
        m_displayName = skin::title(shown.skin);
    m_surface->setAccessibleName(m_displayName);

    using platform::windows::Level;
    auto& windows = m_platform.windows;
    // Above the panel's edge on the panel route and under the notch; below windows around an area.
    windows.setLevel(*m_surface, shown.dock || !shown.orbit ? Level::status : Level::below);
    windows.setAllDesktops(*m_surface, true);
    windows.setSkipsTaskbar(*m_surface, true);
    windows.setSkipsPager(*m_surface, true);
    windows.setNonActivating(*m_surface, true);
    // A window the size of the sprite in any pose, walked along the route's frame.
    m_stageOrigin = m_platform.screens.space().toQt(shown.route.frame).toAlignedRect().topLeft();
    // Half the window's side. Size 36 gives ceil(20.16) + 1 = 22, a window of 44; the extra point
    // leaves room for the fraction by which refresh shifts the picture.
    m_reach = int(std::ceil(0.56 * shown.size)) + 1;
    m_surface->resize(2 * m_reach, 2 * m_reach);

    m_resumeTask.cancel();
    m_interrupted = false;
    m_resting = false;
    m_travelerPaused = false;
    // Makes the traveller's time start at zero, matching m_courseStart. With reduced motion no
    // score is made, and the pet stands at the route's first point.
    m_travelerShift = m_platform.clock.uptime();
    m_dancingCourse = false;
    m_walkingScore.reset();
    m_dancingScore.reset();
    if (!shown.reducedMotion) {
        // The stride scales speed and steps together. At 2, a stroll covers 46 points a second and
        // the cadence falls from 0.38 to 0.19 s, so the ground covered per step stays the same.
        const double strides = personality::stride(shown.personality) * skin::strideFactor(shown.skin);
        m_walkingScore = CompanionScore::make(shown.route, speed(shown.pace) * strides, shown.dock);
        m_dancingScore = m_walkingScore->travelling();
        m_cadence = (shown.pace == CompanionPace::stroll ? 0.38 : 0.23) / strides;
        m_courseStart = 0;
    }
    m_surface->setCut(!windows.compositing());
    // Placed at its first look before it maps, so the server never shows it elsewhere.
    applyPose(true);
    m_surface->show();
    // Comes after show because a poll ends at once while the surface is hidden.
    startPointer();
}

// Ends greeting, speech, meal and performance, but keeps the window and the presentation. The
// members are reset directly so that applyPose runs once, and neither speechEnded nor a meal's
// completion follows.
void CompanionPanel::stop()
{
    stopPointer();
    m_resumeTask.cancel();
    m_performingTrick = false;
    m_celebrating = false;
    m_hovered = false;
    m_nameplate.reset();
    m_bubbleTask.cancel();
    m_bubble.reset();
    m_feastTask.cancel();
    m_notes.reset();
    applyPose();
}

// Pointer polling needs no cancelling here: the next poll finds the surface hidden and schedules
// no other.
void CompanionPanel::close()
{
    m_wake.cancel();
    clearEffects();
    m_nameplate.reset();
    m_surface->hide();
}

std::optional<platform::screens::Screen> CompanionPanel::screen() const
{
    if (!m_shown)
        return std::nullopt;
    // The screen is the first one that holds the middle of the pet; there is none while that point
    // lies outside them all.
    const Rect pet = petRect();
    for (const auto& screen : m_platform.screens.screens())
        if (screen.frame.contains({pet.midX(), pet.midY()}))
            return screen;
    return std::nullopt;
}

// ---- speech and meals ----------------------------------------------------------------------------

bool CompanionPanel::say(const QString& text)
{
    const auto screen = this->screen();
    // A line is refused rather than queued, so a caller has to look at the result.
    if (!visible() || !screen || m_focusing || m_notes || m_bubble)
        return false;
    m_bubble = std::make_unique<PetAccessoryPanel>(
        *m_surface, PetAccessoryPanel::messageTitle, m_platform.windows, m_platform.screens.space());
    // Comes after the bubble is made, so that updateNameplate sees it and withdraws the name, and
    // before the bubble is placed, because a new pose may bring the pet to a halt.
    applyPose();
    m_bubble->displayBubble(text, petRect(), screen->visibleFrame, false);
    m_bubble->orderAbove();
    QPointer self(this);
    m_bubbleTask = m_platform.clock.after(speechSeconds, [self] {
        if (!self)
            return;
        // Dropped first so that closeBubble does not cancel the timer that is just running. The
        // signal comes last, when no bubble is left to block the next line.
        self->m_bubbleTask = {};
        self->closeBubble();
        emit self->speechEnded();
    });
    return true;
}

// Cancels the timer as well, so a bubble closed early emits no speechEnded.
void CompanionPanel::closeBubble()
{
    m_bubbleTask.cancel();
    if (!m_bubble)
        return;
    m_bubble.reset();
    applyPose();
}

void CompanionPanel::dismissBubble()
{
    closeBubble();
}

// Needs music and a pet with nothing else to do. When the meal is refused, nothing happens and
// onFinished is not called.
void CompanionPanel::feed(std::function<void()> onFinished)
{
    const auto screen = this->screen();
    if (!screen || !m_shown || m_shown->frames.walk.empty() || !m_music || m_resting || m_focusing || m_celebrating
        || m_notes || m_bubble)
        return;
    m_notes = std::make_unique<PetAccessoryPanel>(
        *m_surface, PetAccessoryPanel::notesTitle, m_platform.windows, m_platform.screens.space());
    // The panel of notes and guestCourse both count from this moment, which keeps the bites in
    // step with the notes. It lies a little ahead, leaving time to set up the panel.
    m_feastStart = m_platform.clock.uptime() + 0.05;
    applyPose();
    // The mouth is measured after applyPose has halted the pet, so the notes have a fixed target.
    m_notes->displayNotes(
        m_platform.clock, screen->frame, mouthOnScreen(), m_feastStart, m_shown->reducedMotion, m_shown->monochrome);
    m_notes->orderAbove();
    QPointer self(this);
    m_feastTask = m_platform.clock.after(feastSeconds, [self, done = std::move(onFinished)] {
        if (!self)
            return;
        self->m_feastTask = {};
        // The meal is over before the completion runs, so the callback may start something new.
        self->closeNotes();
        if (done)
            done();
    });
}

void CompanionPanel::closeNotes()
{
    m_feastTask.cancel();
    if (!m_notes)
        return;
    m_notes.reset();
    applyPose();
}

void CompanionPanel::clearEffects()
{
    closeBubble();
    closeNotes();
}

// Called at the start of every applyPose, even when the pose stays the same, since speech or a
// meal can hide the name on its own. The panel is made on first need and placed anew at each call.
void CompanionPanel::updateNameplate()
{
    const auto screen = this->screen();
    const bool shown =
        m_hovered && !m_focusing && !m_resting && !m_celebrating && !m_bubble && !m_notes && visible() && screen;
    if (!shown) {
        m_nameplate.reset();
        return;
    }
    if (!m_nameplate) {
        m_nameplate = std::make_unique<PetAccessoryPanel>(
            *m_surface, PetAccessoryPanel::nameTitle, m_platform.windows, m_platform.screens.space());
        m_nameplate->orderAbove();
    }
    m_nameplate->displayBubble(m_displayName, petRect(), screen->visibleFrame, true);
}

Rect CompanionPanel::routeFrame() const
{
    return m_shown ? m_shown->route.frame : Rect{};
}

bool CompanionPanel::visible() const
{
    return m_surface->isVisible();
}

void CompanionPanel::setResting(bool resting)
{
    if (resting == m_resting)
        return;
    m_resting = resting;
    quiet(resting);
}

void CompanionPanel::setFocusing(bool focusing)
{
    if (focusing == m_focusing)
        return;
    m_focusing = focusing;
    quiet(focusing);
}

void CompanionPanel::quiet(bool on)
{
    // A resting or focusing pet does not greet, perform or follow the pointer.
    if (on) {
        stopPointer();
        // Cleared by hand, because no poll is left to notice that the pointer has gone.
        m_hovered = false;
        m_resumeTask.cancel();
        m_performingTrick = false;
        m_celebrating = false;
        m_bubbleTask.cancel();
        m_bubble.reset();
        m_feastTask.cancel();
        m_notes.reset();
    } else {
        // Resting and focusing are separate flags. If the other one is still set, startPointer
        // does nothing and applyPose picks its pose.
        startPointer();
    }
    applyPose();
}

void CompanionPanel::setMusic(bool music)
{
    if (music == m_music)
        return;
    m_music = music;
    // The meal eats the music: it ends with it, without its completion.
    if (!music) {
        m_feastTask.cancel();
        m_notes.reset();
    }
    applyPose();
}

void CompanionPanel::setDisplayName(const QString& name)
{
    if (name == m_displayName)
        return;
    m_displayName = name;
    m_surface->setAccessibleName(name);
    updateNameplate();
}

bool CompanionPanel::celebrate()
{
    if (!visible() || m_resting || m_focusing || isFeeding())
        return false;
    m_celebrating = true;
    m_performingTrick = false;
    applyPose();
    // Celebration and trick share one timer. Each clears the other's flag and cancels its timer,
    // so an old timer cannot end the new performance early.
    m_resumeTask.cancel();
    QPointer self(this);
    m_resumeTask = m_platform.clock.after(celebrationSeconds, [self] {
        if (!self)
            return;
        self->m_celebrating = false;
        self->applyPose();
        // The end of a celebration is announced by the same signal as the end of a line.
        emit self->speechEnded();
    });
    return true;
}

void CompanionPanel::performTrick()
{
    if (m_resting || m_focusing)
        return;
    m_performingTrick = true;
    m_celebrating = false;
    applyPose();
    m_resumeTask.cancel();
    QPointer self(this);
    m_resumeTask = m_platform.clock.after(trickSeconds, [self] {
        if (!self)
            return;
        self->m_performingTrick = false;
        self->applyPose();
    });
}

// ---- the walk ------------------------------------------------------------------------------------

double CompanionPanel::travelerTime() const
{
    // The clock less all pauses. Presented at uptime 100, it reads 7 at 107; paused there and
    // resumed at 112, the shift becomes 105 and it goes on from 7.
    return m_travelerPaused ? m_travelerPausedAt : m_platform.clock.uptime() - m_travelerShift;
}

void CompanionPanel::pauseTraveler()
{
    // Read before the flag is set; afterwards travelerTime would only return the old stored value.
    m_travelerPausedAt = travelerTime();
    m_travelerPaused = true;
}

void CompanionPanel::resumeTraveler()
{
    if (!m_travelerPaused)
        return;
    m_travelerShift = m_platform.clock.uptime() - m_travelerPausedAt;
    m_travelerPaused = false;
}

const CompanionScore* CompanionPanel::course() const
{
    const auto& score = m_dancingCourse ? m_dancingScore : m_walkingScore;
    // A score without length counts as none, so fmod in travelerCourse never divides by zero.
    return score && score->duration > 0 ? &*score : nullptr;
}

void CompanionPanel::animate(bool dancing, double phase)
{
    m_dancingCourse = dancing;
    // Sets the start back by the phase, so the course is entered that far in.
    m_courseStart = travelerTime() - phase;
    refresh();
}

const QImage& CompanionPanel::middleTrick() const
{
    const auto& trick = m_shown->frames.trick;
    // Of six frames this is index 3, one of the two at the height of the trick. A single frame
    // gives itself.
    return trick.empty() ? m_shown->frames.walk.front() : trick[trick.size() / 2];
}

CompanionPanel::Course CompanionPanel::travelerCourse(double) const
{
    const Presentation& shown = *m_shown;
    const CompanionFrames& frames = shown.frames;
    Course c;
    c.position = shown.route.points.front();
    c.picture = &frames.walk.front();
    c.wake = never;
    const CompanionScore* score = course();
    // Without a course the pet stands still, and music shows only in the picture.
    if (!score) {
        if (m_pose == Pose::dance)
            c.picture = &frames.hello;
        return c;
    }
    const double t = std::max(travelerTime() - m_courseStart, 0.0);
    // The course repeats without end. The search takes the first beat that has not yet ended, with
    // the last beat as a fallback if rounding leaves none.
    const double tau = std::fmod(t, score->duration);
    const CompanionScore::Beat* beat = &score->beats.back();
    for (const auto& b : score->beats) {
        if (tau < b.start + b.duration) {
            beat = &b;
            break;
        }
    }
    const double local = std::clamp(tau - beat->start, 0.0, beat->duration);
    // A beat without length stays at its start instead of dividing by zero.
    const double fraction = beat->duration > 0 ? local / beat->duration : 0;
    c.position = {
        beat->from.x + (beat->to.x - beat->from.x) * fraction, beat->from.y + (beat->to.y - beat->from.y) * fraction};
    c.facing = beat->facing;
    c.wake = beat->start + beat->duration - tau;

    // The sprite steps along at its own frame rate, as pixel characters walk: the window moves
    // with each new walk frame, never in between.
    if (!m_dancingCourse) {
        switch (beat->pose) {
        case CompanionPose::walk: {
            const int n = static_cast<int>(frames.walk.size());
            // A one-frame character steps as often as a two-frame one.
            const double step = m_cadence / std::max(n, 2);
            // With a step of 0.19 s and 0.5 s into the beat, the index is 2 % 2 = 0 and the next
            // frame is due in 0.07 s. The wake never passes the end of the beat.
            c.picture = &frames.walk[std::size_t(static_cast<long>(std::floor(local / step)) % n)];
            c.wake = std::min(c.wake, step - std::fmod(local, step));
            break;
        }
        case CompanionPose::trick:
            if (frames.custom) {
                // The user's artwork has one picture, so its trick is a change of height.
                static const std::array<double, 4> nod{1, 0.89, 1.04, 1};
                c.scaleY = nod[std::size_t(discreteIndex(local, beat->duration, 4))];
                c.wake = std::min(c.wake, untilDiscrete(local, beat->duration, 4));
            } else {
                const int n = static_cast<int>(frames.trick.size());
                c.picture = &frames.trick[std::size_t(discreteIndex(local, beat->duration, n))];
                c.wake = std::min(c.wake, untilDiscrete(local, beat->duration, n));
            }
            break;
        default:
            c.picture = &frames.rest;
            break;
        }
    } else {
        const double stride = skin::strideFactor(shown.skin);
        // For size 36 and a stride of 1, a hop is 3.96 points high and the second one 0.65 of
        // that. A longer stride hops higher and sooner.
        const double period = 0.82 / stride, a = 0.11 * shown.size * stride;
        const double e = std::fmod(t, period);
        // The sway and the hop are sampled with the feet: four steps a period.
        const Linear x = linearAt({0, -1.5, 0, 1.5, 0}, e, period);
        const Linear y = linearAt({0, a, 0, 0.65 * a, 0}, e, period);
        c.offset = {x.value, y.value};
        // Four pictures share the period just as the four pieces of sway and hop do, so one wake
        // serves all three.
        const std::array<const QImage*, 4> feet{
            &frames.hello, &middleTrick(), frames.walk.empty() ? &frames.hello : &frames.walk.back(), &frames.hello};
        c.picture = feet[std::size_t(discreteIndex(e, period, 4))];
        c.wake = std::min({c.wake, x.segmentLeft, untilDiscrete(e, period, 4)});
    }
    return c;
}

// The picture for a pet that has stopped. Its place and direction were saved by applyPose; time
// runs from m_poseStart, or from m_feastStart during a meal.
CompanionPanel::Course CompanionPanel::guestCourse(double now) const
{
    const Presentation& shown = *m_shown;
    const CompanionFrames& frames = shown.frames;
    Course c;
    c.position = m_guestPosition;
    c.facing = m_guestMirrored ? -1 : 1;
    c.wake = never;
    const bool still = shown.reducedMotion;
    const double e = now - m_poseStart;
    switch (m_pose) {
    case Pose::nap:
        c.picture = &frames.rest;
        break;
    case Pose::focus:
        c.picture = &frames.focus;
        break;
    case Pose::hover: {
        c.picture = shown.personality == PetPersonality::calm ? &frames.rest : &frames.hello;
        if (still)
            break;
        const bool calm = shown.personality == PetPersonality::calm;
        const double duration = calm ? 1.1 : 0.42;
        // A shy pet ends at 0.88 and stays ducked while hovered; the others return to full height.
        const std::array<double, 3> bounce = shown.personality == PetPersonality::shy
            ? std::array<double, 3>{1, 0.83, 0.88}
            : std::array<double, 3>{1, 0.94, 1};
        // Kept after it ends.
        c.scaleY = bounce[std::size_t(discreteIndex(e, duration, 3))];
        c.wake = untilDiscrete(e, duration, 3);
        break;
    }
    case Pose::trick:
        c.picture = &middleTrick();
        if (still || e >= trickSeconds)
            break;
        if (frames.custom) {
            static const std::array<double, 4> nod{1, 0.89, 1.04, 1};
            c.scaleY = nod[std::size_t(discreteIndex(e, trickSeconds, 4))];
            c.wake = untilDiscrete(e, trickSeconds, 4);
        } else {
            const int n = static_cast<int>(frames.trick.size());
            c.picture = &frames.trick[std::size_t(discreteIndex(e, trickSeconds, n))];
            c.wake = untilDiscrete(e, trickSeconds, n);
        }
        // A single frame has no change of its own, so the wake is set to the trick's end.
        if (!std::isfinite(c.wake))
            c.wake = trickSeconds - e;
        break;
    case Pose::celebrate: {
        c.picture = &middleTrick();
        if (still || e >= celebrationMotion)
            break;
        // The jumps land on their keyframes and frames, as the walk steps.
        const Linear lift = linearAt({0, 0, 6, 2, 0, 0, 4, 0}, e, celebrationMotion);
        // Two jumps, 6 and 4 points high, in the pet's own upright direction; refresh turns the
        // offset with the edge.
        c.offset = {0, lift.value};
        const int n = static_cast<int>(frames.trick.size());
        c.picture = &frames.trick[std::size_t(discreteIndex(e, celebrationMotion, n))];
        // The earliest of the next corner, the next frame and the end, where the middle picture
        // returns to the ground.
        c.wake = std::min({lift.segmentLeft, untilDiscrete(e, celebrationMotion, n), celebrationMotion - e});
        break;
    }
    case Pose::eat: {
        // A bite just before each note lands, the mouth closing just after.
        c.picture = &frames.hello;
        const double t = now - m_feastStart;
        // Collects the nearest opening or closing still ahead. A note arriving at 1 s opens the
        // mouth at 0.88 s and shuts it at 1.09 s; after the last closing there is no wake.
        double next = never;
        for (int i = 0; i < PetNoteFlight::noteCount; ++i) {
            const double open = PetNoteFlight::arrival(i) - 0.12, shut = PetNoteFlight::arrival(i) + 0.09;
            if (t >= open && t < shut)
                c.picture = &frames.bite;
            if (open > t)
                next = std::min(next, open - t);
            if (shut > t)
                next = std::min(next, shut - t);
        }
        c.wake = next;
        break;
    }
    case Pose::talk:
    case Pose::walk:
    case Pose::dance:
        c.picture = &frames.hello;
        break;
    }
    return c;
}

Point CompanionPanel::travelerPosition() const
{
    if (!m_shown)
        return {};
    return travelerCourse(m_platform.clock.uptime()).position;
}

void CompanionPanel::refresh()
{
    // Whoever calls, at most one wake is pending.
    m_wake.cancel();
    if (!m_shown || m_shown->frames.walk.empty() || m_shown->route.points.empty())
        return;
    const double now = m_platform.clock.uptime();
    const Course c = m_interrupted ? guestCourse(now) : travelerCourse(now);
    const Presentation& shown = *m_shown;
    const double size = shown.size, ratio = m_surface->devicePixelRatioF();
    const double angle = shown.dock ? dockEdge::rotation(*shown.dock) : 0;
    const Point offset = rotated(c.offset, angle);
    // Route points have y up from the frame's bottom, while the window is placed with y down from
    // its top.
    const double x = c.position.x + offset.x, y = shown.route.frame.height() - (c.position.y + offset.y);

    PetLook look;
    look.picture = c.picture;
    // The bottom edge stays at size / 2 whatever the scale, so a squashed pet keeps its feet on
    // the ground: size 36 at 0.83 spans from -11.88 to 18.
    look.rect = QRectF(-size / 2, size / 2 - size * c.scaleY, size, size * c.scaleY);
    // The anchor on its device pixel: the whole points move the window, what is left of a point
    // (at a fractional scale) moves the picture inside it.
    const double ax = std::round(x * ratio) / ratio, ay = std::round(y * ratio) / ratio;
    // At a ratio of 1.5, x = 10.4 rounds to pixel 16, or 10.667 points: the window takes 10 and
    // the picture the remaining 0.667.
    const double wx = std::floor(ax), wy = std::floor(ay);
    look.origin = m_stageOrigin + QPoint(int(wx) - m_reach, int(wy) - m_reach);
    // Qt turns clockwise on screen where the pet's space turns anticlockwise.
    look.transform.translate(ax - wx + m_reach, ay - wy + m_reach);
    look.transform.rotate(-angle * 180 / std::numbers::pi);
    // The last call acts on the picture first: it is mirrored, then turned, then moved. In another
    // order the mirror would also flip the tilt.
    look.transform.scale(c.facing < 0 ? -1 : 1, 1);
    look.pixels = look.transform.mapRect(look.rect).toAlignedRect();
    m_surface->display(look);

    // A pose with nothing left to change sets no timer.
    if (std::isfinite(c.wake)) {
        QPointer self(this);
        m_wake = m_platform.clock.after(c.wake + nudge, [self] {
            if (self)
                self->refresh();
        });
    }
}

// ---- poses ---------------------------------------------------------------------------------------

void CompanionPanel::applyPose(bool force)
{
    // The first test that holds wins. A trick hidden by hovering keeps its flag and shows again if
    // its timer is still running, and a pet that speaks to music goes on dancing.
    Pose wanted = Pose::walk;
    if (m_resting)
        wanted = Pose::nap;
    else if (m_focusing)
        wanted = Pose::focus;
    else if (isFeeding())
        wanted = Pose::eat;
    else if (m_hovered)
        wanted = Pose::hover;
    else if (m_celebrating)
        wanted = Pose::celebrate;
    else if (isSpeaking() && !m_music)
        wanted = Pose::talk;
    else if (m_performingTrick)
        wanted = Pose::trick;
    else if (m_music)
        wanted = Pose::dance;

    updateNameplate();
    if (!m_shown)
        return;
    // An unchanged pose is left alone, so its motion does not start over; present forces the first
    // look.
    if (wanted == m_pose && !force)
        return;
    m_pose = wanted;
    m_surface->setPoseName(poseName(wanted));

    if (wanted == Pose::walk || wanted == Pose::dance) {
        if (m_interrupted) {
            resumeTraveler();
            m_interrupted = false;
        }
        const bool dancing = wanted == Pose::dance;
        if (!m_shown->reducedMotion && dancing != m_dancingCourse && m_walkingScore && m_dancingScore) {
            const CompanionScore& current = m_dancingCourse ? *m_dancingScore : *m_walkingScore;
            const CompanionScore& next = dancing ? *m_dancingScore : *m_walkingScore;
            // The two scores have their own timing, so the elapsed time cannot simply be carried
            // over. The current one turns it into time moved, and the next one turns that into its
            // own phase.
            const double moved = current.movingTime(travelerTime() - m_courseStart);
            animate(dancing, next.phase(moved));
            return;
        }
        refresh();
        return;
    }
    // Saved only when leaving the walk; going from one standing pose to another keeps the same
    // place.
    if (!m_interrupted) {
        const Course here = travelerCourse(m_platform.clock.uptime());
        m_guestPosition = here.position;
        m_guestMirrored = here.facing < 0;
        pauseTraveler();
        m_interrupted = true;
    }
    m_poseStart = m_platform.clock.uptime();
    refresh();
}

// ---- the pointer ---------------------------------------------------------------------------------

void CompanionPanel::startPointer()
{
    if (m_pointerTask.active() || m_resting || m_focusing || !m_shown)
        return;
    // Looks at once, then each poll schedules the next. The check for an active task keeps a
    // second chain from starting.
    pollPointer();
}

void CompanionPanel::stopPointer()
{
    m_pointerTask.cancel();
    m_pointerTask = {};
}

void CompanionPanel::pollPointer()
{
    m_pointerTask = {};
    if (!m_shown || !visible())
        return;
    const Point p = m_platform.pointer.location();
    const bool near = m_shown->route.frame.insetBy(-28, -28).contains(p);
    if (near) {
        // The edge is wider for leaving than for entering, 6 points against 3, so a pointer
        // resting on it does not make the greeting flicker.
        const double margin = m_hovered ? 6 : 3;
        const bool over = petRect().insetBy(-margin, -margin).contains(p);
        if (over != m_hovered) {
            m_hovered = over;
            applyPose();
        }
    } else if (m_hovered) {
        m_hovered = false;
        applyPose();
    }
    if (m_resting || m_focusing)
        return;
    bool following = false;
    // A dancing pet keeps moving while it speaks, so its bubble is moved along with each poll, at
    // the faster rate.
    if (m_bubble && m_pose == Pose::dance)
        if (const auto screen = this->screen()) {
            m_bubble->follow(petRect(), screen->visibleFrame);
            following = true;
        }
    QPointer self(this);
    m_pointerTask = m_platform.clock.after(near || following ? nearPolling : farPolling, [self] {
        if (self)
            self->pollPointer();
    });
}

Rect CompanionPanel::petRect() const
{
    if (!m_shown)
        return {};
    // A halted pet is measured at its saved place, a moving one by the clock.
    const Point p = m_interrupted ? m_guestPosition : travelerPosition();
    const Point centre{m_shown->route.frame.origin.x + p.x, m_shown->route.frame.origin.y + p.y};
    const double w = m_shown->size, h = m_shown->frames.custom ? w : 0.64 * w;
    const double angle = m_shown->dock ? dockEdge::rotation(*m_shown->dock) : 0;
    double x0 = never, y0 = never, x1 = -never, y1 = -never;
    // Corners relative to the centre, with the feet at -0.5 * w: a sprite of 36 reaches 16.56 to
    // each side and from -18 to 5.04. Turning them and taking the extremes gives an upright box on
    // any edge.
    for (const Point corner : {Point{-0.46 * w, -0.5 * w}, Point{0.46 * w, -0.5 * w}, Point{-0.46 * w, -0.5 * w + h},
             Point{0.46 * w, -0.5 * w + h}}) {
        const Point r = rotated(corner, angle);
        x0 = std::min(x0, r.x), x1 = std::max(x1, r.x), y0 = std::min(y0, r.y), y1 = std::max(y1, r.y);
    }
    return Rect::make(centre.x + x0, centre.y + y0, x1 - x0, y1 - y0);
}

Point CompanionPanel::mouthOnScreen() const
{
    if (!m_shown)
        return {};
    const double w = m_shown->size;
    const Point mouth = skin::mouth(m_shown->skin);
    double dx = (mouth.x - 0.5) * w;
    // The direction saved at the last halt, so the result fits a pet that is standing, as it does
    // during a meal.
    if (m_guestMirrored)
        dx = -dx;
    const double angle = m_shown->dock ? dockEdge::rotation(*m_shown->dock) : 0;
    const Point d = rotated({dx, (mouth.y - 0.5) * w}, angle);
    const Point p = m_interrupted ? m_guestPosition : travelerPosition();
    return {m_shown->route.frame.origin.x + p.x + d.x, m_shown->route.frame.origin.y + p.y + d.y};
}

} // namespace vesk
