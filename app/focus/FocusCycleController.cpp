/*
 * Runs focus rounds, breaks and timers as a state machine over one saved record of plan, progress
 * and journal. A progress with a deadline is counting; one without is paused or waiting; none at
 * all means idle. Actions change a copy of the record and pass it to store(), which signals the
 * fields that differ; announce() then writes it, re-arms the timer and reports the session. When
 * the timer fires, reconcile() credits the ended segment and moves on to a break, the next round
 * or idle.
 */
#include "app/focus/FocusCycleController.h"

#include "app/focus/FocusExperienceView.h"
#include "app/focus/FocusLog.h"
#include "platform/defaults/Defaults.h"

#include <QPointer>

#include <algorithm>

namespace vesk {

namespace {

// Where a stored record that no longer decodes is kept for the user before it is replaced.
QString unreadableKey(const QString& key)
{
    return key + QStringLiteral("-unreadable");
}

} // namespace

FocusCycleController::FocusCycleController(platform::defaults::Defaults& defaults, platform::clock::Clock& clock,
    QString key, std::optional<QString> legacyKey, bool schedules, std::function<CalendarContext()> calendar,
    QObject* parent)
    : QObject(parent),
      m_defaults(defaults),
      m_clock(clock),
      m_key(std::move(key)),
      m_legacyKey(legacyKey.value_or(defaultLegacyKey)),
      m_schedules(schedules),
      m_calendar(std::move(calendar))
{
    // Presence is checked apart from the data, so a value that is there but cannot be read as data
    // still counts as stored: it is kept aside and blocks the takeover of an older session.
    const bool stored = m_defaults.contains(m_key);
    std::optional<Saved> loaded;
    if (const auto data = m_defaults.data(m_key))
        loaded = decode<Saved>(*data);
    if (stored && !loaded)
        keepUnreadable();
    m_saved = loaded.value_or(Saved());
    // Parts are checked separately: a bad plan falls back to the default and a bad progress is
    // dropped, while the journal survives both.
    if (!m_saved.plan.valid())
        m_saved.plan = FocusPlan();
    if (m_saved.progress && !m_saved.progress->valid())
        m_saved.progress.reset();

    const Date now = m_clock.now();
    if (!stored) {
        // The older record held one running focus session; it is taken over once, while it lasts.
        const auto legacy = m_defaults.data(m_legacyKey);
        const auto session = legacy ? decode<FocusSession>(*legacy) : std::nullopt;
        if (session && session->isActive(now)) {
            FocusProgress progress;
            progress.id = QUuid::createUuid();
            progress.plan = FocusPlan{25, 5, 1, false};
            progress.deadline = session->end;
            progress.segmentStart = session->start;
            // This is the session's whole length, not what is left now; the time left follows from
            // the deadline while it runs.
            progress.remaining = session->end.since(session->start);
            progress.name = session->deskName;
            progress.keepAwake = session->keepAwake.value_or(false);
            progress.single = true;
            if (progress.valid()) {
                m_saved.progress = std::move(progress);
                // Writing the new record also removes the older one, so the session is not taken
                // over again at the next launch.
                persist();
            }
        }
    }
    m_saved.journal.trim(now, m_calendar());
    // A deadline that passed while the program was not running is settled here. Nothing can be
    // connected to the signals yet, so owners read the resulting state from the accessors.
    reconcile();
    schedule();
}

FocusCycleController::~FocusCycleController()
{
    m_deadlineTask.cancel();
}

void FocusCycleController::keepUnreadable()
{
    const QString copy = unreadableKey(m_key);
    if (const auto data = m_defaults.data(m_key)) {
        // An identical copy ends the work here, so repeated launches with the same unreadable
        // record neither rewrite it nor log again. A different earlier copy is replaced.
        if (m_defaults.data(copy) == data)
            return;
        m_defaults.setData(copy, *data);
    } else if (const auto text = m_defaults.text(m_key)) {
        if (m_defaults.text(copy) == text)
            return;
        m_defaults.setText(copy, *text);
    } else {
        return;
    }
    qCWarning(lcFocus) << "the stored focus record does not decode; it is kept under" << copy;
}

std::optional<FocusSession> FocusCycleController::session() const
{
    return m_saved.progress ? m_saved.progress->session() : std::nullopt;
}

bool FocusCycleController::isFocusing() const
{
    if (!m_saved.progress || m_saved.progress->stage != FocusStage::focus)
        return false;
    const auto running = session();
    return running && running->isActive(m_clock.now());
}

InstrumentReading FocusCycleController::reading() const
{
    const auto& progress = m_saved.progress;
    if (!progress)
        return {QStringLiteral("—"), QStringLiteral("Ready"), std::nullopt, {}};
    const Date now = m_clock.now();
    QString detail;
    if (progress->isTimer())
        detail = QStringLiteral("Timer");
    else if (progress->stage == FocusStage::rest)
        detail = QStringLiteral("Break");
    else
        detail = QStringLiteral("Focus · round %1 of %2").arg(progress->round).arg(progress->plan.rounds);
    // A segment waiting to be started has no deadline either, so it reads as paused too.
    if (!progress->deadline)
        detail += QStringLiteral(" · paused");
    return {FocusExperienceView::time(progress->seconds(now)), detail, progress->fraction(now), {}};
}

void FocusCycleController::setPlan(const FocusPlan& plan)
{
    if (!plan.valid() || m_saved.progress)
        return;
    // No announce() here: while idle there is no deadline to arm and no session to report. A
    // running cycle works from its own copy of the plan, taken at the start.
    Saved next = m_saved;
    next.plan = plan;
    store(std::move(next));
    persist();
}

void FocusCycleController::start(FocusProgress progress)
{
    // A fresh id sets this run apart from an earlier one with the same settings.
    progress.id = QUuid::createUuid();
    Saved next = m_saved;
    next.progress = std::move(progress);
    store(std::move(next));
    announce();
}

bool FocusCycleController::startCycle()
{
    if (m_saved.progress || !m_saved.plan.valid())
        return false;
    const Date now = m_clock.now();
    FocusProgress progress;
    progress.plan = m_saved.plan;
    progress.remaining = double(m_saved.plan.minutes) * 60;
    // A plan of 25 minutes gives 1500 seconds, so a start at 10:00 ends at 10:25.
    progress.deadline = now.adding(progress.remaining);
    progress.segmentStart = now;
    start(std::move(progress));
    return true;
}

bool FocusCycleController::startSingle(Date end, const std::optional<QString>& name, bool keepAwake)
{
    const Date now = m_clock.now();
    const double length = end.since(now);
    // Written as a negated range so that a length that is not a number is refused as well.
    if (m_saved.progress || !(length > 0 && length <= FocusSession::longest))
        return false;
    FocusProgress progress;
    // A one-round plan to go with the single flag; the real length lies in the deadline,
    // `remaining` and `total`.
    progress.plan = FocusPlan{25, 5, 1, false};
    progress.deadline = end;
    progress.segmentStart = now;
    progress.remaining = length;
    progress.name = name;
    progress.keepAwake = keepAwake;
    progress.single = true;
    progress.total = length;
    start(std::move(progress));
    return true;
}

bool FocusCycleController::startTimer(int minutes)
{
    if (m_saved.progress || minutes < 1 || minutes > 180)
        return false;
    const Date now = m_clock.now();
    const double length = double(minutes) * 60;
    FocusProgress progress;
    // The break length is not used: a single segment goes to idle when it ends.
    progress.plan = FocusPlan{minutes, 5, 1, false};
    progress.remaining = length;
    progress.deadline = now.adding(length);
    progress.segmentStart = now;
    progress.name = QStringLiteral("Timer");
    progress.single = true;
    progress.timer = true;
    progress.total = length;
    start(std::move(progress));
    return true;
}

void FocusCycleController::pause()
{
    reconcile();
    if (!m_saved.progress || !m_saved.progress->deadline)
        return;
    const Date now = m_clock.now();
    Saved next = m_saved;
    FocusProgress& progress = *next.progress;
    // Credit comes before segmentStart is cleared, as it needs that start. A 25-minute round begun
    // at 10:00 and paused at 10:10 puts 600 seconds in the journal and keeps 900.
    credit(next.journal, progress, std::min(*progress.deadline, now));
    progress.remaining = std::max(0.0, progress.deadline->since(now));
    progress.deadline.reset();
    progress.segmentStart.reset();
    store(std::move(next));
    announce();
}

void FocusCycleController::resume()
{
    if (!m_saved.progress || m_saved.progress->deadline || !(m_saved.progress->remaining > 0))
        return;
    const Date now = m_clock.now();
    Saved next = m_saved;
    FocusProgress& progress = *next.progress;
    // The deadline is built anew from the seconds kept: 900 left and resumed at 10:30 gives 10:45.
    // The pause itself is not credited, since segmentStart also moves to now.
    progress.deadline = now.adding(progress.remaining);
    progress.segmentStart = now;
    progress.waiting = false;
    store(std::move(next));
    announce();
}

void FocusCycleController::stop()
{
    reconcile();
    if (!m_saved.progress)
        return;
    // Works on copies, so the last credit and the cleared progress reach observers through a
    // single store(). The plan stays for the next cycle.
    FocusJournal journal = m_saved.journal;
    FocusProgress ending = *m_saved.progress;
    if (ending.deadline)
        credit(journal, ending, std::min(*ending.deadline, m_clock.now()));
    store(Saved{m_saved.plan, std::nullopt, std::move(journal)});
    announce();
}

void FocusCycleController::skipBreak()
{
    if (!m_saved.progress || m_saved.progress->stage != FocusStage::rest)
        return;
    Saved next = m_saved;
    next.progress->deadline.reset();
    // Skipping is the user's own act, so the automatic start is allowed even when the break was
    // waiting after a late end.
    prepareNextRound(*next.progress, true);
    store(std::move(next));
    announce();
}

void FocusCycleController::reconcile()
{
    // While segmentEnded is being told, a listener's pause() or stop() comes back here; the flag
    // keeps it from settling the same segment twice.
    if (m_settling || !m_saved.progress || !m_saved.progress->deadline)
        return;
    const Date now = m_clock.now();
    const Date deadline = *m_saved.progress->deadline;
    if (now < deadline) {
        schedule(); // the wall clock was set back: wait for the deadline again
        return;
    }
    // An end noticed exactly 120 seconds late is still on time; at 121 it is late, and what
    // follows waits for the user.
    const bool late = now.since(deadline) > grace;

    // The ended segment's time reaches the journal before anyone hears of the end.
    Saved next = m_saved;
    FocusProgress ended = *next.progress;
    // Credits up to the deadline, not to now, so time spent asleep afterwards is not counted as
    // focus. It also moves the start in `ended`, which must be stored for the comparison below to
    // hold.
    credit(next.journal, ended, deadline);
    next.progress = ended;
    store(std::move(next));
    if (!late) {
        m_settling = true;
        emit segmentEnded(ended);
        m_settling = false;
        // A listener that started, stopped or paused something meanwhile has the last word.
        if (m_saved.progress != ended)
            return;
    }

    // Copied again, because `next` was moved into store() above.
    next = m_saved;
    FocusProgress progress = ended;
    if (progress.stage == FocusStage::rest) {
        prepareNextRound(progress, !late);
        next.progress = progress;
    } else {
        // A round ending at exactly 00:00 is completed at 23:59:59.999, hence on the day before.
        if (!progress.isTimer())
            next.journal.complete(deadline.adding(-roundSlack), m_calendar());
        // No break follows the last round: in a plan of four, the end of round 4 leads straight to
        // idle.
        if (progress.single || progress.round >= progress.plan.rounds) {
            next.progress.reset();
        } else {
            progress.stage = FocusStage::rest;
            progress.remaining = double(progress.plan.breakMinutes) * 60;
            if (!late) {
                // Counted from now rather than from the old deadline, so a break noticed 90
                // seconds late still has its full length.
                progress.deadline = now.adding(progress.remaining);
                progress.segmentStart = now;
                progress.waiting = false;
            } else {
                progress.deadline.reset();
                progress.segmentStart.reset();
                progress.waiting = true;
            }
            next.progress = progress;
        }
    }
    store(std::move(next));
    announce();
}

void FocusCycleController::prepareNextRound(FocusProgress& progress, bool allowAutomatic)
{
    progress.stage = FocusStage::focus;
    progress.round += 1;
    progress.remaining = double(progress.plan.minutes) * 60;
    // Both conditions must hold for the round to start by itself; otherwise it waits with its full
    // length until resume().
    if (allowAutomatic && progress.plan.automaticNextRound) {
        const Date now = m_clock.now();
        progress.deadline = now.adding(progress.remaining);
        progress.segmentStart = now;
        progress.waiting = false;
    } else {
        progress.deadline.reset();
        progress.segmentStart.reset();
        progress.waiting = true;
    }
}

void FocusCycleController::credit(FocusJournal& journal, FocusProgress& progress, Date through)
{
    // Breaks and plain timers earn no focus time, and a paused or waiting segment has no start to
    // count from.
    if (progress.stage != FocusStage::focus || progress.isTimer() || !progress.segmentStart)
        return;
    journal.credit(*progress.segmentStart, through, m_calendar());
    // Moving the start to the credited moment keeps the same stretch from being counted twice.
    progress.segmentStart = through;
}

void FocusCycleController::store(Saved next)
{
    // Compared before the record is replaced, signalled after it, so listeners read the new state
    // through the accessors. Nothing is written here; callers follow with persist() or announce().
    const bool plan = next.plan != m_saved.plan;
    const bool progress = next.progress != m_saved.progress;
    const bool journal = next.journal != m_saved.journal;
    m_saved = std::move(next);
    if (plan)
        emit planChanged();
    if (progress)
        emit progressChanged();
    if (journal)
        emit journalChanged();
}

void FocusCycleController::persist()
{
    try {
        m_defaults.setData(m_key, encode(m_saved));
    } catch (const VeskError& error) {
        // A failed encoding is logged and the state in memory carries on.
        qCWarning(lcFocus) << "the focus record could not be encoded:" << error.what();
    }
    m_defaults.remove(m_legacyKey);
}

void FocusCycleController::announce()
{
    // The record is written and the timer armed before listeners hear of the change, so one that
    // acts at once builds on a finished step.
    persist();
    schedule();
    emit changed(session());
}

void FocusCycleController::schedule()
{
    // Cancelling first keeps at most one deadline timer, also when a pause or stop leaves nothing
    // to arm.
    m_deadlineTask.cancel();
    const auto& progress = m_saved.progress;
    if (!m_schedules || !progress || !progress->deadline)
        return;
    const double wait = progress->deadline->since(m_clock.now());
    // A deadline already reached arms no timer; it is settled by the next call to reconcile().
    if (!(wait > 0))
        return;
    // The guarded pointer turns null when the controller is destroyed, so a late callback does
    // nothing.
    QPointer<FocusCycleController> self(this);
    m_deadlineTask = m_clock.after(wait, [self] {
        if (self)
            self->reconcile();
    });
}

} // namespace vesk
