#pragma once

#include "app/tools/notices/DisplayBrightness.h"
#include "app/tools/notices/MediaKey.h"
#include "platform/clock/Clock.h"
#include "platform/keys/KeyGrabs.h"
#include "platform/keys/MediaKeyEvents.h"
#include "shared/Date.h"

#include <QObject>
#include <QPointer>

#include <optional>
#include <set>
#include <vector>

namespace platform::defaults {
class Defaults;
}

namespace vesk {

class QuickPanelController;
class VeskModel;

// The volume, mute and brightness keys, taken from the desktop while the closed notch strip can show
// what they do: each steps the output or the built-in display and shows the level as a glance. A
// key is grabbed only while it would be applied, so in every other case it stays with the desktop;
// Control, Super and Alt alone are never grabbed. One per program, made by its composition root.
// Main thread only.
class NotchControls final : public QObject {
    Q_OBJECT

public:
    static inline const QString wantedKey = QStringLiteral("vesk-notch-controls");
    // How often grabs another program holds are tried again.
    static constexpr double accessPoll = 2.0;
    // A volume key within this time steps on from the level the previous one set.
    static constexpr double chainWindow = 0.6;

    NotchControls(platform::defaults::Defaults& defaults, platform::clock::Clock& clock, platform::keys::KeyGrabs& keys,
        platform::power::Backlight& backlight, QObject* parent = nullptr);
    ~NotchControls() override;

    // Keeps both weakly and follows them, unless a live panel is already installed.
    void install(VeskModel& model, QuickPanelController& panel);
    QuickPanelController* panel() const;

    bool wanted() const { return m_wanted; }
    void setWanted(bool on);
    // The keys are wanted but another program holds one of them.
    bool needsAccess() const { return m_needsAccess; }

    // One media-key event: true when it is swallowed. Grabbed keys never reach the desktop, so a key
    // whose condition failed at that instant is consumed without effect.
    bool filter(const platform::keys::SystemDefinedEvent& event);

    // The chords held now.
    const std::set<platform::keys::Chord>& grabs() const { return m_held; }

signals:
    void wantedChanged();
    void needsAccessChanged();

private:
    void update();
    void retry();
    std::set<platform::keys::Chord> wantedChords() const;
    bool apply(MediaKey key, bool fine);

    platform::defaults::Defaults& m_defaults;
    platform::clock::Clock& m_clock;
    platform::keys::KeyGrabs& m_keys;
    DisplayBrightness m_brightness;
    bool m_wanted = false;
    bool m_needsAccess = false;
    QPointer<QuickPanelController> m_panel;
    QPointer<VeskModel> m_model;
    std::vector<QMetaObject::Connection> m_follows;
    std::set<platform::keys::Chord> m_held;
    std::set<platform::keys::Chord> m_refused;
    platform::clock::Handle m_poll;
    // Key codes whose key-down was swallowed and whose key-up is still to come.
    std::set<int> m_handled;
    struct Target {
        double volume;
        Date at;
    };
    std::optional<Target> m_target;
};

} // namespace vesk
