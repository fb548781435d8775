/*
 * Decides whether and where the desktop pet is shown, and drives its speech, meals and focus mode.
 * Setting changes pass through edit, which stores them and then calls refresh; reports about
 * screens, focus and the session lead to refresh as well. refresh finds the screen and route for
 * the chosen destination, then updates m_overlay or removes it through hide. The phrase and meal
 * loops run only while the pet can speak, and callbacks given to the clock hold a QPointer so that
 * they do nothing once this object is gone.
 */
#include "app/pet/DeskCompanion.h"

#include "app/desktop-music/DesktopMusicStore.h"
#include "app/desktop-music/PlayerFootprint.h"
#include "app/pet/BoundaryPicker.h"
#include "app/pet/CompanionArtwork.h"
#include "app/pet/PetLog.h"
#include "platform/appearance/DesktopAppearance.h"
#include "platform/clock/DayChange.h"
#include "platform/defaults/Defaults.h"
#include "platform/screens/Pointer.h"
#include "platform/screens/Screens.h"
#include "platform/wake/Wake.h"
#include "platform/workspace/Workspace.h"
#include "shared/Observed.h"

#include <QApplication>
#include <QFileDialog>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {

using platform::screens::Screen;

// The text a display is remembered by across runs.
QString displayID(const Screen& screen)
{
    return screen.id;
}

const QString artKey = DeskCompanion::settingsKey + QStringLiteral("-art");
const QString wordsKey = DeskCompanion::settingsKey + QStringLiteral("-words");

} // namespace

DeskCompanion::DeskCompanion(Platform platform, QObject* parent)
    : QObject(parent), m_platform(std::move(platform)), m_focusClock(m_platform.clock)
{
    auto& defaults = m_platform.defaults;
    // Settings that do not decode, or a key that exists without readable data, leave the defaults
    // in force and raise m_unreadable. persist then sets the old value aside before it writes over
    // it.
    if (const auto stored = defaults.data(settingsKey)) {
        if (auto prefs = decode<CompanionPreferences>(*stored))
            m_preferences = std::move(*prefs);
        else
            m_unreadable = true;
    } else if (defaults.contains(settingsKey)) {
        m_unreadable = true;
    }
    if (const auto art = defaults.data(artKey)) {
        if (const auto image = artwork::decodeArtwork(*art))
            m_customImage = artwork::groundedCustom(*image);
    }
    // An unreadable phrase rotation is set aside at once, unlike the settings, which wait for the
    // first store.
    if (const auto stored = defaults.data(wordsKey)) {
        if (auto words = decode<PetMessages>(*stored))
            m_words = std::move(*words);
        else
            defaults.keepUnreadable(wordsKey);
    }
    // A custom character whose picture is gone shows pip; the setting changes at the next store.
    if (m_preferences.skin == CompanionSkin::custom && !m_customImage)
        m_preferences.skin = CompanionSkin::pip;

    connect(&m_focusClock, &PetFocusClock::completed, this, &DeskCompanion::completeFocus);
    // Assigned directly, without a signal, so that later announcements start from the meal line as
    // it was loaded.
    m_announcedMealStatus = mealStatus();
    connect(&m_platform.screens, &platform::screens::Screens::screenParametersChanged, this, [this] {
        // Picking is settled first, because presentationChanged returns early while the pet is not
        // observing, and refresh keeps the pet hidden while pickers are open.
        cancelPickingOnDisplayChange();
        presentationChanged();
    });
    if (m_platform.appearance)
        connect(m_platform.appearance, &platform::appearance::DesktopAppearance::reduceMotionChanged, this,
            [this] { notice(Notice::displayOptionsChanged); });
}

DeskCompanion::~DeskCompanion()
{
    // Pending clock tasks are cancelled and open pickers are closed directly. Going through
    // finishPicking would emit signals and refresh in the middle of destruction.
    m_spaceTransition.cancel();
    m_quoteTask.cancel();
    m_mealTask.cancel();
    for (const auto& picker : m_selectors)
        picker->closePicker();
}

// ---- storing -------------------------------------------------------------------------------------

template <typename Change>
void DeskCompanion::edit(Change change, bool userEdit)
{
    // The derived switches are read before the change, so each one's own signal fires only when
    // its value really differs afterwards.
    const bool wasEnabled = enabled(), hadBubbles = bubblesEnabled(), hadBuddy = focusBuddy();
    change(m_preferences);
    emit preferencesChanged();
    if (wasEnabled != enabled())
        emit enabledChanged();
    if (hadBubbles != bubblesEnabled())
        emit bubblesEnabledChanged();
    if (hadBuddy != focusBuddy())
        emit focusBuddyChanged();
    announceMealStatus();
    if (userEdit)
        emit userEdited();
    persist();
    // Comes last because it acts on the new settings: it may create, move or remove the overlay.
    refresh();
}

void DeskCompanion::persist()
{
    // Encoding comes before any write, so a failure leaves both the stored value and m_unreadable
    // as they were.
    QByteArray bytes;
    try {
        bytes = encode(m_preferences);
    } catch (const VeskError& error) {
        qCWarning(lcPet) << "The pet's settings were not stored:" << error.what();
        return;
    }
    // The unreadable old value is kept once, just before the first overwrite. Later stores skip
    // this step because the flag is cleared.
    if (m_unreadable) {
        m_platform.defaults.keepUnreadable(settingsKey);
        m_unreadable = false;
    }
    m_platform.defaults.setData(settingsKey, bytes);
}

void DeskCompanion::setStatus(const QString& status)
{
    assignObserved(this, m_status, status, &DeskCompanion::statusChanged);
}

void DeskCompanion::setMessage(const std::optional<QString>& message)
{
    assignObserved(this, m_message, message, &DeskCompanion::messageChanged);
}

// ---- setters -------------------------------------------------------------------------------------

void DeskCompanion::setEnabled(bool on)
{
    edit([on](CompanionPreferences& p) { p.enabled = on; });
    // By now edit has refreshed, so the overlay has already been brought up if there is a place
    // for it. The callback is optional and is tested first.
    if (on && refreshPlayback)
        refreshPlayback();
}

void DeskCompanion::setSkin(CompanionSkin skin)
{
    edit([skin](CompanionPreferences& p) { p.skin = skin; });
}

void DeskCompanion::setPace(CompanionPace pace)
{
    edit([pace](CompanionPreferences& p) { p.pace = pace; });
}

void DeskCompanion::setSize(CompanionSize size)
{
    edit([size](CompanionPreferences& p) { p.size = size; });
}

void DeskCompanion::setNapping(bool napping)
{
    edit([napping](CompanionPreferences& p) { p.napping = napping; });
}

void DeskCompanion::setBubbles(bool bubbles)
{
    edit([bubbles](CompanionPreferences& p) { p.bubbles = bubbles; });
}

void DeskCompanion::select(const CompanionDestination& destination)
{
    edit([destination](CompanionPreferences& p) { p.selected = destination; });
}

void DeskCompanion::resetDockFit()
{
    // Both go together: without them the walk is centred at 0.5 and takes the automatic span.
    edit([](CompanionPreferences& p) {
        p.dockFit.reset();
        p.dockSpan.reset();
    });
}

void DeskCompanion::setDockSpan(double share)
{
    // NaN and infinities are dropped here, since clamping would not turn NaN into a usable share.
    if (!std::isfinite(share))
        return;
    // Looked up before the edit, because dockScreen prefers the fit's display and the edit may
    // drop that fit.
    const auto screen = dockScreen();
    edit([&](CompanionPreferences& p) {
        // A fit made for another display or the other orientation must go, because dockSpan()
        // returns the automatic span while such a fit exists and the new share would have no
        // effect.
        if (p.dockFit && screen) {
            const auto vertical = DockFit::isVertical(screen->frame, screen->visibleFrame);
            if (p.dockFit->display != displayID(*screen) || vertical != p.dockFit->vertical)
                p.dockFit.reset();
        }
        // A share of 0.01 is stored as 0.04 and one of 1.5 as 1.
        p.dockSpan = std::clamp(share, 0.04, 1.0);
    });
}

void DeskCompanion::restoreIdentity(const PetIdentity& requested)
{
    PetIdentity next = requested;
    // The name is cleaned before the comparison, so a request that differs only in what cleanName
    // removes counts as no change and is neither stored nor announced.
    next.name = PetIdentity::cleanName(requested.name);
    const PetIdentity current = identity();
    if (next == current)
        return;
    const bool personalityChanged = next.personality != current.personality;
    const bool hadBuddy = current.focusBuddy;
    m_preferences.identity = next;
    // Stopping the loops discards the wait drawn for the old personality. The refresh inside edit
    // starts them again with the new interval if the pet may speak.
    if (personalityChanged)
        stopMessages();
    syncFocusState();
    // The identity was assigned above so that syncFocusState already sees the new focusBuddy. The
    // empty edit then runs the usual signals, storing and refresh. It reads its earlier values
    // after that assignment and so cannot notice a focus buddy change, which is why that signal is
    // sent separately below.
    edit([](CompanionPreferences&) {});
    if (hadBuddy != next.focusBuddy)
        emit focusBuddyChanged();
}

void DeskCompanion::setName(const QString& name)
{
    PetIdentity next = identity();
    next.name = name;
    restoreIdentity(next);
}

void DeskCompanion::setPersonality(PetPersonality personality)
{
    PetIdentity next = identity();
    next.personality = personality;
    restoreIdentity(next);
}

void DeskCompanion::setAccessory(PetWearable accessory)
{
    PetIdentity next = identity();
    next.accessory = accessory;
    restoreIdentity(next);
}

void DeskCompanion::setFocusBuddy(bool on)
{
    PetIdentity next = identity();
    next.focusBuddy = on;
    restoreIdentity(next);
}

void DeskCompanion::performTrick()
{
    if (m_overlay && m_overlay->visible())
        m_overlay->performTrick();
}

void DeskCompanion::importArtwork(QWidget* parent)
{
    // Window-modal and answered by signal: no nested event loop while the user chooses.
    auto* dialog = new QFileDialog(parent, QStringLiteral("Use Artwork"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Without a parent there is no window to be modal to, so the dialog blocks the whole
    // application instead.
    dialog->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(QStringLiteral("PNG pictures (*.png)"));
    dialog->setLabelText(QFileDialog::Accept, QStringLiteral("Use Artwork"));
    QPointer self(this);
    connect(dialog, &QFileDialog::fileSelected, this, [self](const QString& path) {
        if (self)
            self->importArtwork(path);
    });
    dialog->open();
}

bool DeskCompanion::importArtwork(const QString& path)
{
    QByteArray png;
    std::optional<QImage> grounded;
    try {
        png = artwork::thumbnail(path);
        if (const auto image = artwork::decodeArtwork(png))
            grounded = artwork::groundedCustom(*image);
    } catch (const VeskError&) {}
    // A VeskError, a picture that does not decode and one that cannot be grounded all end here,
    // before anything has been stored, so the previous picture stays in use.
    if (!grounded) {
        setMessage(artwork::refusal);
        return false;
    }
    m_platform.defaults.setData(artKey, png);
    // Presentation does not include the picture itself. If one custom picture replaces another,
    // refresh would find nothing changed and keep the old frames; forgetting the last presentation
    // forces a new present.
    m_lastPresentation.reset();
    m_customImage = grounded;
    emit customImageChanged();
    setMessage(std::nullopt);
    edit([](CompanionPreferences& p) { p.skin = CompanionSkin::custom; });
    return true;
}

// ---- the owner's reports -------------------------------------------------------------------------

void DeskCompanion::updateAnchor(
    const std::optional<Screen>& screen, const std::optional<Rect>& frame, bool enabled, VeskFinish finish)
{
    m_notchDisplay = screen;
    m_notchFrame = frame;
    m_notchEnabled = enabled;
    m_finish = finish;
    cancelPickingOnDisplayChange();
    refresh();
}

void DeskCompanion::updateFocus(const std::optional<FocusSession>& session)
{
    // The owner drops a session once it ended; its end is handled before the report is taken.
    if (!session && m_focusSession && !(m_platform.clock.now() < m_focusSession->end))
        completeFocus(*m_focusSession);
    // Stored before the clock gets the session, since completeFocus ignores any session that is
    // not equal to m_focusSession.
    m_focusSession = session;
    syncFocusState();
    refresh();
    m_focusClock.observe(session);
}

void DeskCompanion::updateFocusPhase(const std::optional<FocusProgress>& progress)
{
    // A pause counts only in the focus stage; a paused break is still a break. With no progress
    // both flags become false.
    m_focusPaused = progress && progress->stage == FocusStage::focus && progress->paused();
    m_focusBreak = progress && progress->stage == FocusStage::rest;
    syncFocusState();
    refresh();
}

void DeskCompanion::completeFocus(const FocusSession& session)
{
    if (session != m_focusSession)
        return;
    // Read before syncFocusState, which can switch m_focusing off now that the session has ended.
    // The celebration depends on the state before that.
    const bool wasFocusing = m_focusing;
    PetFocusReceipt receipt = m_preferences.focusReceipt.value_or(PetFocusReceipt());
    // The clock and updateFocus can both report the same end, so the receipt decides whether this
    // one is fresh. It is stored before anything is shown.
    const bool fresh = receipt.consumeCompletion(session, m_platform.clock.now());
    m_preferences.focusReceipt = receipt;
    persist();
    syncFocusState();
    // The order of the tests matters: celebrate runs only when the pet is out and awake, and the
    // phrase follows only if it succeeded and bubbles are on. m_overlay is tested again so that an
    // overlay reset during celebrate is not used.
    if (wasFocusing && fresh && enabled() && !napping() && !m_suspended && !m_displaySleeping && m_overlay
        && m_overlay->celebrate() && bubblesEnabled() && m_overlay)
        m_overlay->say(stretchPhrase);
    refresh();
}

void DeskCompanion::syncFocusState()
{
    const Date now = m_platform.clock.now();
    // A paused focus counts even when there is no active session, so the pet stays quiet through
    // the pause. With the focus buddy off the result is false in either case.
    const bool next = focusBuddy() && (m_focusPaused || (m_focusSession && m_focusSession->isActive(now)));
    if (next != m_focusing) {
        m_focusing = next;
        emit focusingChanged();
        // While focusing the pet cannot speak, so the loops stay stopped until it leaves the mode.
        if (next)
            stopMessages();
        if (m_overlay)
            m_overlay->setFocusing(next);
    }
    // Runs even when the mode did not change, because a different session can move the focus end
    // while focusing stays on.
    announce();
}

std::optional<Date> DeskCompanion::focusEnd() const
{
    // During a pause the mode can be on without a session; there is then no end to report.
    if (m_focusing && m_focusSession)
        return m_focusSession->end;
    return std::nullopt;
}

bool DeskCompanion::canSpeak() const
{
    // A true result also means that m_overlay exists. showMessage and inviteToMeal rely on this
    // when they use the overlay without a test of their own.
    return enabled() && !napping() && !m_focusing && m_overlay;
}

std::optional<QString> DeskCompanion::mealStatus() const
{
    // There is no line before the first meal record exists, nor while an invitation is still due.
    // After that the line depends on whether the pet is hungry.
    if (!enabled() || !bubblesEnabled() || !m_preferences.meal)
        return std::nullopt;
    const Date now = m_platform.clock.now();
    const CalendarContext cal = calendar();
    if (m_preferences.meal->needsInvitation(now, cal))
        return std::nullopt;
    return m_preferences.meal->hungry(now, cal) ? QStringLiteral("Waiting for music") : QStringLiteral("Fed today");
}

void DeskCompanion::announce()
{
    assignObserved(this, m_announcedFocusEnd, focusEnd(), &DeskCompanion::focusEndChanged);
    assignObserved(this, m_announcedCanSpeak, canSpeak(), &DeskCompanion::canSpeakChanged);
}

// Only the meal record and the switches move the meal line; the turn of the day alone does not.
void DeskCompanion::announceMealStatus()
{
    assignObserved(this, m_announcedMealStatus, mealStatus(), &DeskCompanion::mealStatusChanged);
}

void DeskCompanion::previewCelebration()
{
    if (!m_focusing && !napping() && m_overlay && m_overlay->celebrate())
        setMessage(std::nullopt);
    else
        setMessage(m_focusing ? focusingHint : hiddenHint);
}

void DeskCompanion::setPlayingSource(const std::optional<QString>& source)
{
    if (source == m_playingSource)
        return;
    // True only when music begins after silence. Going from one player to another is not a start,
    // so syncMusic leaves an open bubble alone in that case.
    const bool started = !m_playingSource && source;
    m_playingSource = source;
    syncMusic(started);
}

void DeskCompanion::playerTerminated(const QString& source)
{
    // The end of a player other than the current source changes nothing.
    if (m_playingSource != source)
        return;
    m_playingSource.reset();
    syncMusic(false);
}

// ---- talk, music and meals ---------------------------------------------------------------------

void DeskCompanion::syncMessages()
{
    if (!canSpeak() || !bubblesEnabled()) {
        stopMessages();
        return;
    }
    // refresh comes through here each time it shows the pet, so the flag keeps a running wait from
    // being drawn afresh and pushed back again and again. The meal loop's flag below works the
    // same way.
    if (!m_quoting) {
        m_quoting = true;
        const SecondsRange range = personality::interval(personality());
        waitForPhrase(m_platform.draw(range.lower, range.upper));
    }
    if (!m_mealLoop) {
        m_mealLoop = true;
        waitForMeal();
    }
}

void DeskCompanion::stopMessages()
{
    m_quoteTask.cancel();
    m_mealTask.cancel();
    // The flags must fall together with the tasks; otherwise syncMessages would take the loops for
    // running and not start them again.
    m_quoting = false;
    m_mealLoop = false;
    if (m_overlay)
        m_overlay->clearEffects();
}

void DeskCompanion::waitForPhrase(double seconds)
{
    // Cancelling first keeps a single phrase wait pending, whether the call comes from a new loop,
    // a retry or the normal rhythm.
    m_quoteTask.cancel();
    QPointer self(this);
    m_quoteTask = m_platform.clock.after(seconds, [self] {
        if (self)
            self->phraseDue();
    });
}

void DeskCompanion::phraseDue()
{
    if (!showMessage()) {
        waitForPhrase(2); // the stage is busy: ask again shortly
        return;
    }
    // The personality may have changed meanwhile: the next wait is drawn from the current one.
    const SecondsRange range = personality::interval(personality());
    waitForPhrase(m_platform.draw(range.lower, range.upper));
}

int DeskCompanion::drawUniform(int lower, int upper)
{
    // bounded excludes its upper limit, so one is added to make `upper` possible: limits 1 and 3
    // can give 1, 2 or 3.
    return QRandomGenerator::global()->bounded(lower, upper + 1);
}

bool DeskCompanion::showMessage()
{
    // canSpeak is tested before the overlay's state because it establishes that there is an
    // overlay to ask.
    if (!bubblesEnabled() || !canSpeak() || m_overlay->isFeeding() || m_overlay->isSpeaking()
        || m_overlay->isCelebrating())
        return false;
    PetMessages drawn = m_words;
    const QString phrase = drawn.next();
    // A phrase the stage declines stays in the rotation.
    if (!m_overlay->say(phrase))
        return false;
    m_words = std::move(drawn);
    // The rotation has already moved on in memory, so a failed store affects only what is
    // remembered for the next run.
    try {
        m_platform.defaults.setData(wordsKey, encode(m_words));
    } catch (const VeskError& error) {
        qCWarning(lcPet) << "The pet's phrase rotation was not stored:" << error.what();
    }
    return true;
}

void DeskCompanion::previewMessage()
{
    showMessage();
}

void DeskCompanion::waitForMeal()
{
    m_mealTask.cancel();
    QPointer self(this);
    m_mealTask = m_platform.clock.after(nextMealCheck(), [self] {
        if (!self)
            return;
        // The wait after this is worked out afresh by nextMealCheck, so it is short while an
        // invitation is still due and long once it has been given.
        self->inviteToMeal();
        // A pass during the invitation may have started the loop again already.
        if (self && self->m_mealLoop && !self->m_mealTask.active())
            self->waitForMeal();
    });
}

double DeskCompanion::nextMealCheck() const
{
    const PetMeal meal = m_preferences.meal.value_or(PetMeal());
    const Date now = m_platform.clock.now();
    const CalendarContext cal = calendar();
    // While an invitation is due the loop tries again every 8 seconds, which covers moments when
    // the pet is busy or the overlay declines the bubble.
    if (meal.needsInvitation(now, cal))
        return 8;
    const QDate today = cal.day(now);
    // Asking for the start of the day in the calendar's zone, instead of adding 24 hours, stays
    // right on days when the clocks change.
    const QDateTime end = today.addDays(1).startOfDay(cal.timeZone);
    // If the date or zone gives no valid time, the loop looks again in about an hour instead of
    // waiting on a meaningless value.
    if (!today.isValid() || !end.isValid())
        return 3601;
    // One second past midnight, but no sooner than 8 seconds: at 22:00 on an ordinary day the wait
    // is 7201 seconds, while at 23:59:58 it would be 3 and becomes 8.
    return std::max(Date::fromQDateTime(end).since(now) + 1, 8.0);
}

void DeskCompanion::inviteToMeal()
{
    if (!canSpeak() || !bubblesEnabled() || m_overlay->isSpeaking() || m_overlay->isFeeding())
        return;
    PetMeal meal = m_preferences.meal.value_or(PetMeal());
    const Date now = m_platform.clock.now();
    // The invitation is recorded only after say accepts it. A declined bubble leaves the meal
    // unchanged, so the loop tries again.
    if (meal.needsInvitation(now, calendar()) && m_overlay->say(PetMeal::invitation)) {
        meal.invite(now);
        storeMeal(meal);
    }
}

void DeskCompanion::storeMeal(const PetMeal& meal)
{
    // Unlike edit, this ends without a refresh, so storing a meal from the overlay's feed callback
    // does not run the whole placement again.
    m_preferences.meal = meal;
    emit preferencesChanged();
    announceMealStatus();
    persist();
}

void DeskCompanion::syncMusic(bool started)
{
    if (!m_overlay)
        return;
    // The overlay learns about music even when the pet may not speak or is not hungry. The tests
    // that follow concern feeding only.
    m_overlay->setMusic(m_playingSource.has_value());
    if (!m_playingSource || !canSpeak() || !bubblesEnabled() || m_overlay->isFeeding() || m_overlay->isCelebrating()
        || !m_preferences.meal)
        return;
    if (!m_preferences.meal->hungry(m_platform.clock.now(), calendar()))
        return;
    // Music that starts during the invitation answers it at once; otherwise the bubble has its say.
    if (started && m_overlay->isSpeaking())
        m_overlay->dismissBubble();
    // Nothing is lost by leaving here: the overlay's speechEnded signal calls syncMusic again, and
    // the pet is fed then if music still plays.
    if (m_overlay->isSpeaking())
        return;
    QPointer self(this);
    m_overlay->feed([self] {
        if (!self)
            return;
        // The record and the time are read when the feeding ends, not when it starts, so a change
        // to the meal in between is kept.
        PetMeal meal = self->m_preferences.meal.value_or(PetMeal());
        meal.finish(self->m_platform.clock.now());
        self->storeMeal(meal);
    });
}

void DeskCompanion::dayChanged()
{
    // Ending the meal loop lets the refresh below start it again with a wait worked out for the
    // new day.
    m_mealTask.cancel();
    m_mealLoop = false;
    updateFocus(m_focusSession);
    refresh();
}

void DeskCompanion::notice(Notice notice)
{
    switch (notice) {
    case Notice::applicationActivated:
    case Notice::desktopChanged:
        // This path does its own refresh, after reading the full-screen displays anew, and so
        // leaves the method at once.
        presentationChanged();
        return;
    case Notice::screensDidSleep:
        m_displaySleeping = true;
        break;
    case Notice::screensDidWake:
        m_displaySleeping = false;
        break;
    case Notice::sessionDidResignActive:
        m_suspended = true;
        break;
    case Notice::sessionDidBecomeActive:
        m_suspended = false;
        break;
    case Notice::displayOptionsChanged:
    case Notice::helperTerminated:
        break;
    }
    // The two states are separate: a display that wakes while the session is still inactive leaves
    // the pet resting. finishPicking returns without a refresh when no picker is open, hence the
    // explicit one.
    if (m_suspended || m_displaySleeping) {
        finishPicking(std::nullopt);
        refresh();
        return;
    }
    // Only a real return from sleep or an inactive session asks for the playback again; a motion
    // setting or a helper's end just refreshes.
    const bool awoke = notice == Notice::screensDidWake || notice == Notice::sessionDidBecomeActive;
    if (enabled() && awoke && refreshPlayback)
        refreshPlayback();
    refresh();
}

void DeskCompanion::presentationChanged()
{
    // While the pet is not observing, this list is not kept up; observe reads it afresh when
    // watching begins again.
    if (!m_observing)
        return;
    m_fullScreenDisplays = m_platform.fullScreen ? m_platform.fullScreen() : std::set<std::uint32_t>{};
    refresh();
    // Each new change cancels the pending second look, so a quick series of changes leaves just
    // one, timed from the last of them.
    m_spaceTransition.cancel();
    QPointer self(this);
    m_spaceTransition = m_platform.clock.after(secondLook, [self] {
        if (!self || !self->m_observing)
            return;
        // Windows that finish entering or leaving full screen after the desktop's animation.
        self->m_fullScreenDisplays =
            self->m_platform.fullScreen ? self->m_platform.fullScreen() : std::set<std::uint32_t>{};
        self->refresh();
    });
}

// ---- placement -----------------------------------------------------------------------------------

void DeskCompanion::observe()
{
    if (!enabled() || m_suspended || m_displaySleeping) {
        // While the pet is off or resting, the watches are released and the list of full-screen
        // displays is emptied, so that no old entry hides the pet later.
        m_playerWatch.reset();
        // The day matters to the meal only while the pet is out; showing it again starts afresh.
        m_dayChange.reset();
        m_observing = false;
        m_spaceTransition.cancel();
        m_fullScreenDisplays.clear();
        return;
    }
    // refresh calls this each time, so each watch is created only if it is not there yet.
    if (!m_dayChange) {
        m_dayChange = std::make_unique<platform::clock::DayChange>(m_platform.clock, [this] { return calendar(); });
        connect(m_dayChange.get(), &platform::clock::DayChange::dayChanged, this, &DeskCompanion::dayChanged);
    }
    if (!m_playerWatch && m_platform.musicStore) {
        QPointer self(this);
        m_playerWatch = m_platform.musicStore->watch([self] {
            if (self)
                self->refresh();
        });
    }
    if (!m_observing) {
        m_observing = true;
        m_fullScreenDisplays = m_platform.fullScreen ? m_platform.fullScreen() : std::set<std::uint32_t>{};
    }
}

bool DeskCompanion::hiddenByFullScreen(const Screen& screen) const
{
    // A display number of 0 identifies no display here, so such a screen is never treated as
    // covered.
    return screen.displayNumber != 0 && m_fullScreenDisplays.contains(screen.displayNumber);
}

std::optional<Screen> DeskCompanion::dockScreen() const
{
    const auto& screens = m_platform.screens.screens();
    std::optional<Screen> candidate;
    // The order of preference is the display the fit was made for, then the notch's display, then
    // the first screen that has a panel edge.
    if (m_preferences.dockFit) {
        const auto it = std::find_if(screens.begin(), screens.end(),
            [&](const Screen& s) { return displayID(s) == m_preferences.dockFit->display; });
        if (it != screens.end())
            candidate = *it;
    }
    if (!candidate)
        candidate = m_notchDisplay;
    if (candidate) {
        // The candidate may be a stored copy from an earlier report, so it is matched against the
        // current list and the current entry, with its present frames, is returned.
        const auto present = std::find_if(screens.begin(), screens.end(),
            [&](const Screen& s) { return s.id == candidate->id && s.displayNumber == candidate->displayNumber; });
        // A display in full screen is accepted even without a panel edge. refresh then reports the
        // pause in full screen instead of sending the pet to another display's panel.
        if (present != screens.end()
            && (hiddenByFullScreen(*present) || dockEdge::of(present->frame, present->visibleFrame)))
            return *present;
    }
    for (const Screen& s : screens)
        if (dockEdge::of(s.frame, s.visibleFrame))
            return s;
    return std::nullopt;
}

double DeskCompanion::dockSpan() const
{
    const auto screen = dockScreen();
    const auto edge = screen ? dockEdge::of(screen->frame, screen->visibleFrame) : std::nullopt;
    if (screen && edge) {
        const double automatic = dockEdge::automaticSpan(screen->frame, screen->visibleFrame, points(size()));
        const auto& fit = m_preferences.dockFit;
        // A fit for another display or orientation means that the stored span was chosen for that
        // place, so it is not applied here. The bottom edge is the horizontal case.
        if (fit && (fit->display != displayID(*screen) || fit->vertical != (*edge != PetDockEdge::bottom)))
            return automatic;
        return m_preferences.dockSpan.value_or(automatic);
    }
    return m_preferences.dockSpan.value_or(0.12);
}

CalendarContext DeskCompanion::calendar() const
{
    return m_platform.calendar ? m_platform.calendar() : CalendarContext::current();
}

bool DeskCompanion::reducedMotion() const
{
    return m_platform.appearance && m_platform.appearance->reduceMotion();
}

std::optional<std::pair<Screen, Rect>> DeskCompanion::liveMusicPlace()
{
    const auto* store = m_platform.musicStore;
    // A missing setting counts as off, because an empty optional does not equal true.
    if (!store || store->read<bool>(DesktopMusicStore::Key::enabled) != true)
        return std::nullopt;
    const auto footprint = store->read<PlayerFootprint>(DesktopMusicStore::Key::footprint);
    if (!footprint || !m_platform.workspace)
        return std::nullopt;
    // Only our own helper's window counts: a footprint left by a helper that quit may name a pid
    // another program now has.
    const auto helpers = m_platform.workspace->runningHelpers(m_platform.helperProgram);
    if (std::find(helpers.begin(), helpers.end(), footprint->pid) == helpers.end())
        return std::nullopt;
    // The watch is replaced only when the pid changes, so repeated refreshes keep the one already
    // running. If none could be made, the next call tries again.
    if (!m_helperEnd || m_helperEnd->pid() != footprint->pid) {
        m_helperEnd = m_platform.workspace->watchEnd(footprint->pid);
        if (m_helperEnd)
            connect(m_helperEnd.get(), &platform::workspace::ProcessEnd::ended, this,
                [this] { notice(Notice::helperTerminated); });
    }
    // The window's centre decides its screen, so a window lying across two screens belongs to one.
    // If the centre is on no screen, there is no place for the pet.
    const Point centre{footprint->frame.midX(), footprint->frame.midY()};
    for (const Screen& s : m_platform.screens.screens())
        if (s.frame.contains(centre))
            return std::pair{s, footprint->frame};
    return std::nullopt;
}

QString DeskCompanion::waitingText() const
{
    switch (m_preferences.selected.kind) {
    case CompanionDestination::Case::notch:
        return QStringLiteral("Waiting for the notch");
    case CompanionDestination::Case::liveMusic:
        return QStringLiteral("Waiting for Live Music");
    case CompanionDestination::Case::dock:
        return QStringLiteral("Waiting for a visible panel");
    case CompanionDestination::Case::widget:
        break;
    }
    return QStringLiteral("Waiting for widget display");
}

void DeskCompanion::hide(bool fullScreen)
{
    // The first matching reason wins: a pet that is switched off reads as off even during full
    // screen or sleep.
    if (!enabled())
        setStatus(QStringLiteral("Off"));
    else if (fullScreen)
        setStatus(QStringLiteral("Paused in full screen"));
    else if (m_displaySleeping || m_suspended)
        setStatus(QStringLiteral("Resting"));
    else
        setStatus(waitingText());
    // Must come before the overlay is released, because it also clears the effects shown on it.
    stopMessages();
    if (m_overlay) {
        m_overlay->stop();
        m_overlay->close();
    }
    m_overlay.reset();
    // Forgetting the last presentation makes the next refresh present again, even in the same
    // place, since it will start with a new overlay.
    m_lastPresentation.reset();
    // Losing the overlay changes canSpeak, so the change is announced here.
    announce();
}

void DeskCompanion::refresh()
{
    // Runs first because it starts or ends the watches and makes sure the list of full-screen
    // displays is filled before it is consulted below.
    observe();
    if (!enabled() || m_suspended || m_displaySleeping || picking()) {
        hide(false);
        return;
    }
    const auto& screens = m_platform.screens.screens();
    const auto kind = m_preferences.selected.kind;
    std::optional<Screen> screen;
    Rect area;
    switch (kind) {
    case CompanionDestination::Case::notch:
        if (m_notchEnabled && m_notchDisplay) {
            screen = m_notchDisplay;
            const Rect visible = screen->visibleFrame;
            // Without a notch frame, a strip 168 points wide and of no height is centred at the
            // top of the visible area: on one spanning 0 to 1920 it runs from 876 to 1044.
            area = m_notchFrame.value_or(Rect::make(visible.midX() - 84, visible.maxY(), 168, 0));
        }
        break;
    case CompanionDestination::Case::liveMusic:
        if (const auto place = liveMusicPlace())
            std::tie(screen, area) = *place;
        break;
    case CompanionDestination::Case::dock:
        screen = dockScreen();
        if (!screen) {
            // With no panel found, any display in full screen is taken as the reason and shown in
            // the status; otherwise the pet is simply waiting.
            hide(!m_fullScreenDisplays.empty());
            return;
        }
        break;
    case CompanionDestination::Case::widget: {
        const auto& zones = m_preferences.zones;
        const auto zone = std::find_if(
            zones.begin(), zones.end(), [&](const WidgetBoundary& z) { return z.id == m_preferences.selected.area; });
        // A missing zone, like a display that is not connected, leaves `screen` empty and leads to
        // the waiting status below. The zone itself stays stored.
        if (zone == zones.end())
            break;
        const auto on = std::find_if(
            screens.begin(), screens.end(), [&](const Screen& s) { return displayID(s) == zone->display; });
        if (on != screens.end()) {
            screen = *on;
            // The area is worked out from the current visible frame, so it follows changes to the
            // screen's size or panels.
            area = zone->frame(on->visibleFrame);
        }
        break;
    }
    }
    if (!screen) {
        hide(false);
        return;
    }
    if (hiddenByFullScreen(*screen)) {
        hide(true);
        return;
    }

    const double side = points(size());
    // Widget areas and Live Music are circled; the notch and the panel get a walk along a line.
    const bool orbit = kind != CompanionDestination::Case::dock && kind != CompanionDestination::Case::notch;
    std::optional<PetDockEdge> edge;
    std::optional<CompanionRoute> route;
    if (kind == CompanionDestination::Case::dock) {
        edge = dockEdge::of(screen->frame, screen->visibleFrame);
        double center = 0.5;
        const auto& fit = m_preferences.dockFit;
        // The fitted centre applies only on the display and in the orientation it was made for;
        // anywhere else the walk stays centred at 0.5.
        if (fit && fit->display == displayID(*screen)
            && DockFit::isVertical(screen->frame, screen->visibleFrame) == fit->vertical)
            center = fit->center;
        // The bottom edge uses a seam of 1 point. A side edge adds one device pixel: 1.5 points at
        // a scale factor of 2, and 2 points at a factor of 1.
        const double seam = edge == PetDockEdge::bottom ? 1 : 1 + 1 / screen->backingScaleFactor;
        route = CompanionRoute::dock(screen->frame, screen->visibleFrame, dockSpan(), side, center, seam);
    } else {
        route = CompanionRoute::around(area, screen->visibleFrame, orbit, side);
    }
    if (!route) {
        hide(false);
        return;
    }

    const PetIdentity who = identity();
    const Presentation presentation{route->frame, route->points, side, orbit, edge, skin(), pace(), m_finish,
        reducedMotion(), who.personality, who.accessory};
    // refresh runs often, and a presentation equal to the last one leaves the overlay's walk
    // alone. Anything new that affects the route or the frames must become part of Presentation,
    // or a change to it will not be shown.
    if (presentation != m_lastPresentation) {
        m_lastPresentation = presentation;
        if (!m_overlay) {
            m_overlay = std::make_unique<CompanionPanel>(
                CompanionPanel::Platform{m_platform.clock, m_platform.pointer, m_platform.windows, m_platform.screens});
            connect(m_overlay.get(), &CompanionPanel::speechEnded, this, [this] { syncMusic(false); });
        }
        const bool monochrome = m_finish == VeskFinish::monochrome;
        m_overlay->present({*route,
            CompanionFrames::make(
                skin(), skin() == CompanionSkin::custom ? m_customImage : std::nullopt, monochrome, who.accessory),
            side, pace(), orbit, edge, skin(), presentation.reducedMotion, monochrome, who.personality});
    }
    // Name, nap and focus are not part of the comparison, so they are passed on at each refresh,
    // including to an overlay created just above.
    m_overlay->setDisplayName(displayName());
    m_overlay->setResting(napping());
    m_overlay->setFocusing(m_focusing);
    announce();
    syncMessages();
    // Last of the three: it needs the overlay and the up-to-date speaking state, and it feeds a
    // hungry pet if music was already playing when it appeared.
    syncMusic(false);

    // The first match wins: a nap hides the focus text, a focus pause comes before plain focus,
    // and the destination is named only when none of the special states applies.
    if (napping())
        setStatus(QStringLiteral("Napping"));
    else if (m_focusing && m_focusPaused)
        setStatus(QStringLiteral("Focus buddy \u00B7 paused with you"));
    else if (m_focusing)
        setStatus(QStringLiteral("Focus buddy \u00B7 quiet time"));
    else if (who.focusBuddy && m_focusBreak)
        setStatus(QStringLiteral("Focus buddy \u00B7 stretch break"));
    else if (presentation.reducedMotion)
        setStatus(QStringLiteral("Resting \u00B7 reduced motion"));
    else if (kind == CompanionDestination::Case::notch)
        setStatus(QStringLiteral("Walking under the notch"));
    else if (kind == CompanionDestination::Case::liveMusic)
        setStatus(QStringLiteral("Walking around Live Music"));
    else if (kind == CompanionDestination::Case::dock)
        setStatus(QStringLiteral("Walking along the panel"));
    else
        setStatus(QStringLiteral("Walking around widget area"));
}

// ---- marking areas ----------------------------------------------------------------------------

std::vector<BoundaryPicker*> DeskCompanion::pickers() const
{
    std::vector<BoundaryPicker*> open;
    for (const auto& picker : m_selectors)
        open.push_back(picker.get());
    return open;
}

void DeskCompanion::markWidget()
{
    // At the limit the request is dropped without a message.
    if (m_preferences.zones.size() < mostZones)
        beginPicking(false);
}

void DeskCompanion::fitDock()
{
    beginPicking(true);
}

namespace {

// The program's own windows with a title bar that are on screen, the active one first.
std::vector<QPointer<QWidget>> titledWindows()
{
    // QPointer entries turn null when a window is destroyed while it is hidden for marking;
    // finishPicking tests for that before it shows them again.
    std::vector<QPointer<QWidget>> windows;
    QWidget* active = QApplication::activeWindow();
    const auto titled = [](const QWidget* w) {
        const auto type = w->windowType();
        return w->isWindow() && w->isVisible() && (type == Qt::Window || type == Qt::Dialog)
            && !w->windowFlags().testFlag(Qt::FramelessWindowHint)
            && !w->windowFlags().testFlag(Qt::BypassWindowManagerHint) && !qobject_cast<const BoundaryPicker*>(w);
    };
    if (active && titled(active))
        windows.emplace_back(active);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != active && titled(w))
            windows.emplace_back(w);
    return windows;
}

} // namespace

void DeskCompanion::beginPicking(bool dock)
{
    if (picking())
        return;
    setMessage(std::nullopt);
    std::vector<Screen> eligible;
    for (const Screen& s : m_platform.screens.screens())
        if (!dock || DockFit::isVertical(s.frame, s.visibleFrame))
            eligible.push_back(s);
    if (eligible.empty()) {
        if (dock)
            setMessage(noPanelMessage);
        return;
    }
    // The list is taken before the windows are hidden, since titledWindows collects visible ones
    // only. The pet goes too, so that nothing of the program covers the desktop while marking.
    m_restoreWindows = titledWindows();
    for (const auto& window : m_restoreWindows)
        window->hide();
    hide(false);

    const auto space = m_platform.screens.space();
    // A kept picker serves again while its screen stands as it did; the others are of no more use.
    const auto sameScreen = [](const Screen& a, const Screen& b) {
        return displayID(a) == displayID(b) && a.frame == b.frame && a.visibleFrame == b.visibleFrame;
    };
    // Only the screen decides what is dropped, so a picker of the other mode stays available for a
    // later marking.
    std::erase_if(m_idlePickers, [&](const std::unique_ptr<BoundaryPicker>& idle) {
        return std::none_of(m_platform.screens.screens().begin(), m_platform.screens.screens().end(),
            [&](const Screen& s) { return sameScreen(s, idle->screen()); });
    });
    QPointer self(this);
    for (const Screen& screen : eligible) {
        std::unique_ptr<BoundaryPicker> picker;
        const auto kept = std::find_if(m_idlePickers.begin(), m_idlePickers.end(),
            [&](const auto& idle) { return idle->dock() == dock && sameScreen(idle->screen(), screen); });
        if (kept != m_idlePickers.end()) {
            picker = std::move(*kept);
            m_idlePickers.erase(kept);
        } else {
            picker = std::make_unique<BoundaryPicker>(screen, dock, m_platform.windows, space);
            // Connected only when newly made: a kept picker still has its connection, and the
            // captured `dock` holds for it because reuse requires the same mode.
            connect(picker.get(), &BoundaryPicker::completed, this,
                [self, dock](std::optional<Rect> selection, const Screen& on) {
                    if (self)
                        self->pick(selection, dock, on);
                });
        }
        picker->open();
        m_selectors.push_back(std::move(picker));
    }
    emit pickingChanged();

    // The key window: the one under the pointer, else the first.
    const Point pointer = m_platform.pointer.location();
    // There is at least one picker here, since an empty list of eligible screens has returned
    // above.
    BoundaryPicker* key = m_selectors.front().get();
    for (const auto& picker : m_selectors)
        if (picker->screen().frame.contains(pointer)) {
            key = picker.get();
            break;
        }
    // Without input the pickers could not be answered, so marking is ended as a whole and the
    // hidden windows come back.
    if (!key->takeInput()) {
        qCWarning(lcPet) << "Marking the desktop stopped: another program holds the keyboard or the pointer";
        finishPicking(std::nullopt);
    }
}

void DeskCompanion::pick(const std::optional<Rect>& selection, bool dock, const Screen& screen)
{
    if (!selection) {
        finishPicking(std::nullopt);
        return;
    }
    if (dock) {
        const auto fit =
            DockFit::make(*selection, screen.frame, screen.visibleFrame, displayID(screen), points(size()));
        // A selection that gives no fit leaves the pickers open for another attempt. The same
        // holds for a widget area below.
        if (!fit)
            return;
        // The pickers must be closed before the edit, because the refresh inside it would only
        // hide the pet while marking is going on.
        finishPicking(std::nullopt);
        edit([&](CompanionPreferences& p) {
            p.dockFit = fit;
            p.dockSpan = fit->span;
        });
        return;
    }
    const auto boundary = WidgetBoundary::make(*selection, screen.visibleFrame, displayID(screen), QUuid::createUuid());
    if (boundary)
        finishPicking(boundary);
}

void DeskCompanion::finishPicking(const std::optional<WidgetBoundary>& boundary)
{
    if (!picking())
        return;
    // The pickers are moved out before any is closed, so a call that comes back into this method
    // meanwhile has none left to close a second time.
    auto closing = std::move(m_selectors);
    m_selectors.clear();
    for (const auto& picker : closing)
        picker->closePicker();
    // The windows come back from the back-most forward, so the first ends on top and active.
    auto windows = std::move(m_restoreWindows);
    m_restoreWindows.clear();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if (*it) {
            (*it)->show();
            (*it)->raise();
        }
    // Kept for the next marking; the one that asked may be sending this, and it stays whole.
    for (auto& picker : closing)
        m_idlePickers.push_back(std::move(picker));
    emit pickingChanged();
    // edit refreshes by itself, so the explicit refresh belongs only to the case without a new
    // area. The new area is selected at once, and the pet walks there.
    if (boundary) {
        edit([&](CompanionPreferences& p) {
            p.zones.push_back(*boundary);
            p.selected = CompanionDestination::widget(boundary->id);
        });
    } else {
        refresh();
    }
    // Last, so that the pet's stage coming back does not take the focus from it.
    if (!windows.empty() && windows.front())
        windows.front()->activateWindow();
}

void DeskCompanion::remove(const QUuid& id)
{
    edit([&](CompanionPreferences& p) {
        std::erase_if(p.zones, [&](const WidgetBoundary& zone) { return zone.id == id; });
        // Removing the area the pet walks around sends it back to the notch, so the selection does
        // not point at a missing zone. Removing another area leaves the selection alone.
        if (p.selected == CompanionDestination::widget(id))
            p.selected = CompanionDestination::notch();
    });
}

void DeskCompanion::cancelPickingOnDisplayChange()
{
    if (!picking())
        return;
    // Sets of display ids are compared, so a new order of screens does not matter. Pickers on A
    // and B end when B is unplugged, as {A, B} differs from {A}; a screen that only changes its
    // size keeps its id and does not end a widget marking.
    std::set<QString> open;
    for (const auto& picker : m_selectors)
        open.insert(displayID(picker->screen()));
    std::set<QString> present;
    for (const Screen& s : m_platform.screens.screens())
        present.insert(displayID(s));
    // In panel mode the pickers stand on some screens only: a screen's coming or going counts.
    if (m_selectors.front()->dock()) {
        std::set<QString> panels;
        for (const Screen& s : m_platform.screens.screens())
            if (DockFit::isVertical(s.frame, s.visibleFrame))
                panels.insert(displayID(s));
        present = std::move(panels);
    }
    if (open != present)
        finishPicking(std::nullopt);
}

} // namespace vesk
