/*
 * Turns the current conditions into a choice of layout and carries it out on the panel. Triggers
 * such as a rule or power change only schedule a review; the review hands the choice to the
 * policy, whose answer is to apply a layout, restore the earlier desk or do nothing. The
 * checkpoint holds that earlier desk and is mirrored in the defaults, so it outlives the process.
 * Steps that change the desk can end up destroying this object, so a guard is tested after them
 * before any member is touched.
 */
#include "app/notch/NotchSmartLayouts.h"

#include "app/desk/DeskSceneLibrary.h"
#include "app/desk/SmartLayoutSettings.h"
#include "app/focus/FocusCycleController.h"
#include "app/notch/NotchLayouts.h"
#include "app/notch/NotchLog.h"
#include "app/shell/VeskModel.h"
#include "platform/defaults/Defaults.h"
#include "platform/power/Power.h"
#include "platform/screens/Screens.h"
#include "shared/Observed.h"
#include "shared/VeskError.h"

#include <QLoggingCategory>

#include <utility>

namespace vesk {

namespace {

const QString previousDeskBack = QStringLiteral("Your previous desk is back");
const QString waitsDetail =
    QStringLiteral("Automatic changes wait until this condition changes, or you choose Resume.");

} // namespace

// Marks the desk as changed by automation for one synchronous step; nests.
class NotchSmartLayouts::Applying {
public:
    // The previous value is kept rather than assumed false: an inner instance puts back true, and
    // only the outermost one clears the flag.
    explicit Applying(NotchSmartLayouts& owner) : m_owner(&owner), m_was(std::exchange(owner.m_applying, true)) {}
    ~Applying()
    {
        if (m_owner)
            m_owner->m_applying = m_was;
    }
    Applying(const Applying&) = delete;
    Applying& operator=(const Applying&) = delete;

private:
    // Weak because the owner may be destroyed during the step this object spans.
    QPointer<NotchSmartLayouts> m_owner;
    bool m_was;
};

NotchSmartLayouts::NotchSmartLayouts(Platform platform, QuickPanelController& panel, NotchLayouts& layouts,
    DeskSceneLibrary& deskScenes, QObject* parent)
    : QObject(parent),
      m_clock(platform.clock),
      m_defaults(platform.defaults),
      m_screens(platform.screens),
      m_power(platform.power),
      m_panel(panel),
      m_layouts(layouts),
      m_deskScenes(deskScenes)
{
    if (const auto stored = m_defaults.data(checkpointKey); stored && stored->size() <= checkpointLimit) {
        // A checkpoint found here was left by an earlier run. It counts as undoable at once, and
        // the first review that finds no choice puts it back.
        m_checkpoint = decode<DeskCheckpoint>(*stored);
        m_unreadable = !m_checkpoint;
    }
    connect(&m_layouts, &NotchLayouts::manualControlRequested, this, &NotchSmartLayouts::takeManualControl);
    connect(&m_layouts, &NotchLayouts::smartReviewRequested, this, &NotchSmartLayouts::scheduleSmartLayoutReview);
}

NotchSmartLayouts::~NotchSmartLayouts()
{
    m_reviewTask.cancel();
}

void NotchSmartLayouts::install(VeskModel& model)
{
    m_model = &model;
    SmartLayoutSettings& rules = smartLayouts();
    // Before the rules are listened to: switching them on here needs no review of its own.
    rules.migrateAudioRules(!m_layouts.outputLayouts().isEmpty());
    connect(&rules, &SmartLayoutSettings::preferencesChanged, this, &NotchSmartLayouts::scheduleSmartLayoutReview);
}

SmartLayoutSettings& NotchSmartLayouts::smartLayouts() const
{
    return m_layouts.smartLayouts();
}

// The first internal source decides. Null entries and other transports are skipped, while an
// internal source in neither known state gives nullopt, as do a missing power service and a failed
// read.
std::optional<bool> NotchSmartLayouts::onBattery() const
{
    if (!m_power)
        return std::nullopt;
    const auto sources = m_power->powerSources();
    if (!sources)
        return std::nullopt;
    for (const auto& source : *sources) {
        if (!source
            || source->value(platform::power::key::transportType).toString() != platform::power::internalTransport)
            continue;
        const QString state = source->value(platform::power::key::powerSourceState).toString();
        if (state == platform::power::batteryPower)
            return true;
        if (state == platform::power::acPower)
            return false;
        return std::nullopt;
    }
    return std::nullopt;
}

SmartLayoutContext NotchSmartLayouts::context() const
{
    SmartLayoutContext context;
    if (m_model) {
        context.focusing = m_model->focusCycle().progress().has_value();
        if (const auto device = m_model->audio().device())
            context.audioOutput = device->uid;
    }
    // Counts screens without asking which is built in: one screen gives false, two or more give
    // true.
    context.externalDisplay = m_screens.screens().size() >= 2;
    context.onBattery = onBattery();
    return context;
}

std::optional<SmartLayoutChoice> NotchSmartLayouts::smartChoice() const
{
    const SmartLayoutPreferences& preferences = smartLayouts().preferences();
    if (!preferences.enabled || !m_model)
        return std::nullopt;
    const SmartLayoutContext now = context();
    const NotchPresets& presets = m_layouts.presets();
    const std::optional<QString> audioLayout =
        now.audioOutput ? m_layouts.outputLayouts().preset(now.audioOutput, presets) : std::nullopt;
    // The ids of the layouts that exist now go along with the rules, since a rule may name a
    // layout that has since been deleted.
    std::set<QString> available;
    for (const NotchPreset& preset : presets.all())
        available.insert(preset.id);
    return SmartLayoutChoice::choose(preferences, now, audioLayout, available);
}

void NotchSmartLayouts::scheduleSmartLayoutReview()
{
    // Cancelling first folds a burst into one review: triggers at 0, 0.1 and 0.2 s lead to a
    // single review at 0.38 s.
    m_reviewTask.cancel();
    QPointer self(this);
    m_reviewTask = m_clock.after(reviewDelay, [self] {
        if (self)
            self->reviewSmartLayouts();
    });
}

// Runs in every review, so it must be repeatable: an existing token is kept, and switching the
// rules off drops it, which ends the listening.
void NotchSmartLayouts::watchPower(bool on)
{
    if (!on) {
        m_powerToken.reset();
        return;
    }
    if (m_powerToken || !m_power)
        return;
    QPointer self(this);
    // A refusal leaves no token: the next review asks again.
    m_powerToken = m_power->notifications([self] {
        if (self)
            self->scheduleSmartLayoutReview();
    });
}

void NotchSmartLayouts::reviewSmartLayouts()
{
    const QPointer guard(this);
    const Applying applying(*this);
    m_reviewTask = {};
    watchPower(smartLayouts().preferences().enabled);
    const auto choice = smartChoice();

    // The policy starts out fresh in each run while the checkpoint is loaded from the defaults, so
    // the two can disagree: a desk to return to, but no active layout. The policy has nothing to
    // end in that case, so the desk is put back here.
    if (!choice && !m_policy.active && m_checkpoint) {
        restoreCheckpoint();
        if (!guard)
            return;
        post(previousDeskBack, QStringLiteral("The automatic condition has ended."));
    }

    // Reviewed on a copy, so that setPolicy still sees the old state and can tell whether the
    // paused flag changed.
    SmartLayoutPolicy policy = m_policy;
    const auto effect = policy.review(choice);
    setPolicy(policy);
    if (effect.kind == SmartLayoutPolicy::Effect::Kind::restore) {
        // Nothing was put back, so nothing is announced.
        if (!m_checkpoint)
            return;
        restoreCheckpoint();
        if (guard)
            post(previousDeskBack, QStringLiteral("The automatic condition ended. Your saved layouts are unchanged."));
        return;
    }
    if (effect.kind != SmartLayoutPolicy::Effect::Kind::apply)
        return;

    const SmartLayoutChoice& chosen = *effect.choice;
    auto desk = m_deskScenes.arrangement(chosen.layout);
    // Captured only when none is held. If automation goes from layout A straight to B, the
    // checkpoint remains the desk from before A, not A's own desk.
    if (!m_checkpoint && desk) {
        setCheckpoint(DeskCheckpoint::capture(m_panel));
        persistSmartCheckpoint();
    }
    // Without a desk to show or one to come back to, nothing changes; the next review tries again.
    if (!desk || !m_checkpoint) {
        // A fresh policy forgets what the review above just recorded, since the layout was not
        // applied.
        setPolicy(SmartLayoutPolicy());
        return;
    }
    // Taken before the selection and written back after it, so that whatever selecting the layout
    // does to the library's memory does not last.
    const DeskSceneMemory memory = m_deskScenes.memory();
    m_layouts.selectPreset(chosen.layout, true);
    if (!guard)
        return;
    m_deskScenes.restoreMemory(memory);
    // Without its dashboard part the arrangement leaves the dashboard out of an automatic change.
    desk->dashboard.reset();
    m_deskScenes.apply(*desk);
    if (!guard)
        return;
    const auto selected = m_layouts.presets().selected();
    post((selected ? selected->name : QStringLiteral("Your layout")) + QStringLiteral(" applied automatically"),
        chosen.reason.title());
}

// Unlike an undo, this leaves the desk as the user has just made it and only gives up the way
// back. With neither a checkpoint nor an active layout there is nothing to yield, so no notice
// appears.
void NotchSmartLayouts::takeManualControl()
{
    if (!m_checkpoint && !m_policy.active)
        return;
    SmartLayoutPolicy policy = m_policy;
    policy.yield(smartChoice());
    setPolicy(policy);
    setCheckpoint(std::nullopt);
    persistSmartCheckpoint();
    post(QStringLiteral("Your choice takes priority"), waitsDetail);
}

void NotchSmartLayouts::undoSmartLayout()
{
    if (!m_checkpoint)
        return;
    const QPointer guard(this);
    const Applying applying(*this);
    // The policy yields before the desk goes back; otherwise the condition, which still holds,
    // could bring the same layout back at the next review.
    SmartLayoutPolicy policy = m_policy;
    policy.yield(smartChoice());
    setPolicy(policy);
    restoreCheckpoint();
    if (guard)
        post(QStringLiteral("Previous desk restored"), waitsDetail);
}

// Lifts the hold but changes no desk itself; the scheduled review decides afresh from the
// conditions at that time.
void NotchSmartLayouts::resumeSmartLayouts()
{
    SmartLayoutPolicy policy = m_policy;
    policy.resume();
    setPolicy(policy);
    scheduleSmartLayoutReview();
}

void NotchSmartLayouts::dismissSmartNotice()
{
    assignObserved<Announce::always>(this, m_notice, std::nullopt, &NotchSmartLayouts::smartNoticeChanged);
}

// Callers must have checked that a checkpoint is held, as it is dereferenced untested. The local
// copy keeps the data alive should the restore reach code that replaces the member or destroys
// this object.
void NotchSmartLayouts::restoreCheckpoint()
{
    const QPointer guard(this);
    const DeskCheckpoint checkpoint = *m_checkpoint;
    checkpoint.restore(m_panel, true);
    if (!guard)
        return;
    setCheckpoint(std::nullopt);
    persistSmartCheckpoint();
}

void NotchSmartLayouts::persistSmartCheckpoint()
{
    QByteArray data;
    if (m_checkpoint) {
        try {
            data = encode(*m_checkpoint);
        } catch (const VeskError& error) {
            qCWarning(lcNotch) << "The desk checkpoint could not be encoded:" << error.what();
        }
    }
    // Must come before the key is removed or overwritten below, and the exchange makes it happen
    // once only.
    if (std::exchange(m_unreadable, false))
        m_defaults.keepUnreadable(checkpointKey);
    // Empty data means no checkpoint or a failed encoding. Either way the old entry is removed, so
    // a later run cannot restore an outdated desk. Exactly 524288 bytes are still stored, one more
    // is not.
    if (data.isEmpty() || data.size() > checkpointLimit) {
        m_defaults.remove(checkpointKey);
        return;
    }
    m_defaults.setData(checkpointKey, data);
}

// Signals only when a checkpoint appears or disappears; replacing one with another stays silent,
// because undo was possible before and after.
void NotchSmartLayouts::setCheckpoint(std::optional<DeskCheckpoint> checkpoint)
{
    const bool could = canUndoSmartLayout();
    m_checkpoint = std::move(checkpoint);
    if (could != canUndoSmartLayout())
        emit canUndoSmartLayoutChanged();
}

// Active layouts may change unannounced here; the signal follows only the start or end of a hold.
void NotchSmartLayouts::setPolicy(SmartLayoutPolicy policy)
{
    const bool paused = automaticLayoutsPaused();
    m_policy = std::move(policy);
    if (paused != automaticLayoutsPaused())
        emit automaticLayoutsPausedChanged();
}

void NotchSmartLayouts::post(const QString& title, const QString& detail)
{
    assignObserved<Announce::always>(
        this, m_notice, SmartLayoutNotice{title, detail}, &NotchSmartLayouts::smartNoticeChanged);
}

} // namespace vesk
