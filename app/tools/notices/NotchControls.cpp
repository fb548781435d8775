/*
 * Keeps the set of grabbed key chords in step with what a key press could change, and applies the
 * presses that arrive. update() does the grabbing: signals from the panel and the model, the
 * setting and the retry timer lead to it, and it compares wantedChords() with m_held and
 * m_refused. Key events run from the constructor's handler through filter() to apply(), which
 * changes the volume, mute or brightness and then shows a glance.
 */
#include "app/tools/notices/NotchControls.h"

#include "app/notch/NotchGlances.h"
#include "app/notch/NotchPlacement.h"
#include "app/notch/QuickPanelController.h"
#include "app/shell/VeskModel.h"
#include "platform/defaults/Defaults.h"
#include "shared/Observed.h"

namespace vesk {

namespace {

using platform::keys::Chord;
namespace keysym = platform::keys::keysym;
namespace mods = platform::keys;

// Plain, Shift for the ordinary step, Shift and Alt for the fine one.
constexpr platform::keys::Modifiers grabbedMasks[] = {0, mods::shift, mods::shift | mods::alt};

} // namespace

NotchControls::NotchControls(platform::defaults::Defaults& defaults, platform::clock::Clock& clock,
    platform::keys::KeyGrabs& keys, platform::power::Backlight& backlight, QObject* parent)
    : QObject(parent),
      m_defaults(defaults),
      m_clock(clock),
      m_keys(keys),
      m_brightness(backlight),
      m_wanted(defaults.boolean(wantedKey).value_or(false))
{
    connect(&m_keys, &platform::keys::KeyGrabs::key, this, [this](const platform::keys::KeyEvent& event) {
        // Only presses must match a held chord. Releases pass regardless, since with Shift let go
        // first the key-up can carry other modifiers than the key-down did.
        if (!m_held.contains(Chord{event.keysym, event.modifiers}) && event.pressed)
            return;
        if (const auto systemEvent = platform::keys::systemDefined(event))
            filter(*systemEvent);
    });
}

NotchControls::~NotchControls()
{
    m_poll.cancel();
    for (const Chord& chord : m_held)
        m_keys.release(chord);
}

QuickPanelController* NotchControls::panel() const
{
    return m_panel;
}

void NotchControls::install(VeskModel& model, QuickPanelController& panel)
{
    if (m_panel)
        return;
    for (const auto& connection : m_follows)
        disconnect(connection);
    m_follows.clear();
    m_panel = &panel;
    m_model = &model;
    const auto follow = [this] { update(); };
    // Destruction is followed through the event loop, so update() runs once the object is gone and
    // its QPointer reads null.
    m_follows = {
        connect(&panel.placement(), &NotchPlacement::modeChanged, this, follow),
        connect(&panel.placement(), &NotchPlacement::notchChanged, this, follow),
        connect(&panel.glances(), &NotchGlances::showsGlancesChanged, this, follow),
        connect(&panel, &QObject::destroyed, this, follow, Qt::QueuedConnection),
        connect(&model, &VeskModel::audioChanged, this, follow),
        connect(&model, &QObject::destroyed, this, follow, Qt::QueuedConnection),
    };
    update();
}

void NotchControls::setWanted(bool on)
{
    assignObserved(this, m_wanted, on, &NotchControls::wantedChanged);
    m_defaults.setBoolean(wantedKey, on);
    update();
}

std::set<Chord> NotchControls::wantedChords() const
{
    std::set<Chord> out;
    if (!m_wanted || !m_panel || !m_model || !m_panel->glances().canShowGlance())
        return out;
    const AudioState& audio = m_model->audio();
    std::vector<quint32> keys;
    if (audio.adjustable && audio.volume)
        keys.insert(keys.end(), {keysym::audioRaiseVolume, keysym::audioLowerVolume});
    if (audio.muteAdjustable && audio.muted)
        keys.push_back(keysym::audioMute);
    if (m_brightness.read())
        keys.insert(keys.end(), {keysym::monBrightnessUp, keysym::monBrightnessDown});
    // Three chords a key: with volume, mute and brightness all usable, 5 keys give 15 chords.
    for (const quint32 key : keys)
        for (const auto mask : grabbedMasks)
            out.insert(Chord{key, mask});
    return out;
}

void NotchControls::update()
{
    const std::set<Chord> wanted = wantedChords();
    for (auto it = m_held.begin(); it != m_held.end();) {
        if (wanted.contains(*it)) {
            ++it;
            continue;
        }
        m_keys.release(*it);
        it = m_held.erase(it);
    }
    // A refused chord that is no longer wanted must go, or the retry timer would go on for it.
    std::erase_if(m_refused, [&](const Chord& chord) { return !wanted.contains(chord); });
    for (const Chord& chord : wanted) {
        if (m_held.contains(chord) || m_refused.contains(chord))
            continue;
        // A chord counts as refused only while grabs are available at all; otherwise it stays in
        // neither set and the next update() tries it again.
        if (m_keys.grab(chord) == platform::keys::KeyGrabs::Grab::held)
            m_held.insert(chord);
        else if (m_keys.available())
            m_refused.insert(chord);
    }
    // With the keys let go, a key-up still owed may not arrive.
    if (!m_wanted)
        m_handled.clear();
    assignObserved(this, m_needsAccess, m_wanted && !m_refused.empty(), &NotchControls::needsAccessChanged);
    if (m_refused.empty()) {
        m_poll.cancel();
        m_poll = {};
    } else if (!m_poll.active()) {
        QPointer self(this);
        m_poll = m_clock.after(accessPoll, [self] {
            if (self)
                self->retry();
        });
    }
}

void NotchControls::retry()
{
    // Emptied first, so that update() finds no active timer and can set the next.
    m_poll = {};
    // The holder may have let go: try each refused chord again.
    m_refused.clear();
    update();
}

bool NotchControls::filter(const platform::keys::SystemDefinedEvent& event)
{
    const auto decoded = MediaKeys::decode(event.data1);
    if (!decoded)
        return false;
    const int code = MediaKeys::code(event.data1);
    // A key-up is swallowed exactly when its key-down was, and that entry is then used up.
    if (!decoded->down)
        return m_handled.erase(code) > 0;
    const auto held = event.modifiers;
    if (held & (mods::control | mods::super))
        return false;
    // Shift alone takes the ordinary step, Shift with Alt the fine one; Alt alone is left
    // unhandled.
    const bool fine = (held & mods::shift) && (held & mods::alt);
    if ((held & mods::alt) && !(held & mods::shift))
        return false;
    if (!apply(decoded->key, fine))
        return false;
    m_handled.insert(code);
    return true;
}

bool NotchControls::apply(MediaKey key, bool fine)
{
    // Weak, because the model calls below may run code that destroys either; both are tested again
    // before a volume glance.
    const QPointer panel = m_panel;
    const QPointer model = m_model;
    if (!panel || !model || !panel->glances().canShowGlance())
        return false;
    NotchGlances& glances = panel->glances();
    switch (key) {
    case MediaKey::volumeUp:
    case MediaKey::volumeDown: {
        const AudioState audio = model->audio();
        if (!audio.adjustable || !audio.volume)
            return false;
        const Date now = m_clock.now();
        // The model may still report the old volume on a quick second press, so the last target
        // counts within the window: from 0.5, two presses up reach 0.5625 and then 0.625. Each
        // press renews the window.
        const double base = m_target && now.since(m_target->at) < chainWindow ? m_target->volume : *audio.volume;
        const bool up = key == MediaKey::volumeUp;
        const double level = MediaKeys::step(base, up, fine);
        m_target = Target{level, now};
        // Turning the volume up ends a mute, turning it down does not; an unknown mute state is
        // left alone.
        if (up && audio.muted == true)
            model->toggleMute();
        model->setVolume(level);
        // The mute state as the model reads it now, so a failed unmute is not shown as done.
        if (model && panel)
            glances.showVolume(level, model->audio().muted.value_or(false));
        return true;
    }
    case MediaKey::mute: {
        const AudioState audio = model->audio();
        if (!audio.muteAdjustable || !audio.muted)
            return false;
        const bool before = *audio.muted;
        model->toggleMute();
        if (model && panel)
            glances.showVolume(model->audio().volume, model->audio().muted.value_or(before));
        return true;
    }
    case MediaKey::brightnessUp:
    case MediaKey::brightnessDown: {
        const auto current = m_brightness.read();
        if (!current)
            return false;
        const double level = std::clamp(MediaKeys::step(*current, key == MediaKey::brightnessUp, fine), 0.0, 1.0);
        // A failed write shows no glance, and the key counts as not handled.
        if (!m_brightness.write(level))
            return false;
        glances.showBrightness(level);
        return true;
    }
    }
    return false;
}

} // namespace vesk
