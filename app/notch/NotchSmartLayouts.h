#pragma once

#include "app/desk/DeskCheckpoint.h"
#include "app/desk/SmartLayoutChoice.h"
#include "app/desk/SmartLayoutNotice.h"
#include "app/desk/SmartLayoutPolicy.h"
#include "platform/clock/Clock.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

namespace platform::defaults {
class Defaults;
}
namespace platform::power {
class NotificationSource;
class Power;
} // namespace platform::power
namespace platform::screens {
class Screens;
}

namespace vesk {

class DeskSceneLibrary;
class NotchLayouts;
class QuickPanelController;
class SmartLayoutSettings;
class VeskModel;

// Automatic layouts in the panel: gathers the conditions, reviews the rules' choice, applies the
// chosen layout and its desk, keeps the desk from before the first automatic change so that it can
// be undone or put back, and yields to the user's own changes. Main thread only.
class NotchSmartLayouts final : public QObject {
    Q_OBJECT

public:
    static inline const QString checkpointKey = QStringLiteral("vesk-smart-layout-checkpoint-v1");
    // Larger checkpoint data is neither written nor read.
    static constexpr qsizetype checkpointLimit = 524288;
    static constexpr double reviewDelay = 0.18;

    struct Platform {
        platform::clock::Clock& clock;
        platform::defaults::Defaults& defaults;
        platform::screens::Screens& screens;
        // The power sources; without them the battery rule never holds.
        platform::power::Power* power = nullptr;
    };

    // Reads the stored checkpoint. The layouts' manual changes and review requests reach it from now on.
    NotchSmartLayouts(Platform platform, QuickPanelController& panel, NotchLayouts& layouts,
        DeskSceneLibrary& deskScenes, QObject* parent = nullptr);
    ~NotchSmartLayouts() override;

    // Keeps the model weakly; switches the rules on for a user with output layouts and none stored,
    // then reviews after every change of the rules.
    void install(VeskModel& model);

    SmartLayoutSettings& smartLayouts() const;
    const SmartLayoutPolicy& smartPolicy() const { return m_policy; }
    const std::optional<DeskCheckpoint>& smartCheckpoint() const { return m_checkpoint; }
    const std::optional<SmartLayoutNotice>& smartNotice() const { return m_notice; }
    bool canUndoSmartLayout() const { return m_checkpoint.has_value(); }
    bool automaticLayoutsPaused() const { return m_policy.held.has_value(); }
    // True while a review or an undo changes the desk: its owners' change callbacks are not the user's.
    bool applyingAutomaticDesk() const { return m_applying; }
    // Whether power-source changes are being listened to.
    bool watchesPower() const { return m_powerToken != nullptr; }

    std::optional<SmartLayoutChoice> smartChoice() const;
    SmartLayoutContext context() const;

    // A review 0.18 s later on the continuous clock, replacing a pending one.
    void scheduleSmartLayoutReview();
    void reviewSmartLayouts();
    // The user's own change wins: a running automatic layout waits and its checkpoint is dropped.
    void takeManualControl();
    void undoSmartLayout();
    void resumeSmartLayouts();
    void dismissSmartNotice();
    void persistSmartCheckpoint();

signals:
    // Every assignment, equal or not.
    void smartNoticeChanged();
    void canUndoSmartLayoutChanged();
    void automaticLayoutsPausedChanged();

private:
    class Applying;

    void watchPower(bool on);
    std::optional<bool> onBattery() const;
    // Puts the checkpoint back keeping the dashboard window, drops it and stores that.
    void restoreCheckpoint();
    void setCheckpoint(std::optional<DeskCheckpoint> checkpoint);
    void setPolicy(SmartLayoutPolicy policy);
    void post(const QString& title, const QString& detail);

    platform::clock::Clock& m_clock;
    platform::defaults::Defaults& m_defaults;
    platform::screens::Screens& m_screens;
    platform::power::Power* m_power;
    QuickPanelController& m_panel;
    NotchLayouts& m_layouts;
    DeskSceneLibrary& m_deskScenes;
    QPointer<VeskModel> m_model;

    SmartLayoutPolicy m_policy;
    std::optional<DeskCheckpoint> m_checkpoint;
    std::optional<SmartLayoutNotice> m_notice;
    platform::clock::Handle m_reviewTask;
    std::unique_ptr<platform::power::NotificationSource> m_powerToken;
    bool m_applying = false;
    // The stored checkpoint did not decode; it is kept aside before the first store replaces it.
    bool m_unreadable = false;
};

} // namespace vesk
