#pragma once

#include "app/settings/VeskPrivacyPolicy.h"
#include "platform/login/LoginItems.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QVBoxLayout;

namespace platform::defaults {
class Defaults;
}

namespace vesk {

class AppUpdater;
class ControlButton;
class DownloadWatcher;
class HeadphonesWatcher;
class LauncherController;
class NotchControls;
class QuickPanelController;
class VeskModel;

// The General tab: one scrolling form of eight sections. Every control shows the value of the
// object that owns its setting and calls that owner at once; the login switch shows the status last
// read from the desktop, the hot-key switch shows the tab's own copy taken when it was made, and the
// privacy statement opens from here as a sheet. Main thread only.
class GeneralSettings final : public QWidget {
    Q_OBJECT

public:
    using LoginStatus = platform::login::LoginItems::Status;

    // The owners of the settings shown, kept for the tab's life.
    struct Owners {
        VeskModel& model;
        QuickPanelController& quickPanel;
        LauncherController& launcher;
        NotchControls& notchControls;
        DownloadWatcher& downloads;
        HeadphonesWatcher& headphones;
        AppUpdater& updater;
        platform::login::LoginItems& loginItems;
        platform::defaults::Defaults& defaults;
    };

    GeneralSettings(Owners owners, VeskPrivacyPolicy::Contact contact, QWidget* parent = nullptr);
    ~GeneralSettings() override;

    // The tab's copy of the hot-key setting and of its failure, taken when the tab is made and
    // changed only by its switch, which leaves the launcher's own state to the launcher.
    bool launcherHotKey() const { return m_launcherHotKey; }
    bool launcherFailed() const { return m_launcherFailed; }
    // What the "Open with Alt+Space" switch does when turned to `on`.
    void setLauncherHotKey(bool on);

    LoginStatus loginStatus() const { return m_loginStatus; }
    const std::optional<QString>& loginError() const { return m_loginError; }
    // Reads the status from the desktop again; the error line stays.
    void refreshLoginStatus();
    // What the "Open at Login" switch does when turned to `on`.
    void setOpensAtLogin(bool on);

    bool showsPrivacyPolicy() const { return m_privacy != nullptr; }
    // Presents the privacy sheet, or closes it.
    void setShowsPrivacyPolicy(bool shows);
    VeskPrivacyPolicy* privacyPolicy() const { return m_privacy; }
    // The visible height of the screen the window opens on; the sheet's height follows it.
    void setVisibleHeight(std::optional<double> height) { m_visibleHeight = height; }

signals:
    void showsPrivacyPolicyChanged();

private:
    void buildLauncher(QVBoxLayout& form);
    void buildNotch(QVBoxLayout& form);
    void buildStartup(QVBoxLayout& form);
    void buildAppearance(QVBoxLayout& form);
    void buildTaskbar(QVBoxLayout& form);
    void buildDesk(QVBoxLayout& form);
    void buildUpdates(QVBoxLayout& form);
    void buildSupport(QVBoxLayout& form);

    void syncLauncher();
    void syncNotch();
    void syncLogin();
    void syncAppearance();
    void syncTaskbar();
    void syncUpdates();

    Owners m_owners;
    VeskPrivacyPolicy::Contact m_contact;
    bool m_launcherHotKey;
    bool m_launcherFailed;
    LoginStatus m_loginStatus;
    std::optional<QString> m_loginError;
    std::optional<double> m_visibleHeight;
    QPointer<VeskPrivacyPolicy> m_privacy;

    QCheckBox* m_hotKey = nullptr;
    QLabel* m_hotKeyFailedLine = nullptr;
    QCheckBox* m_clipboard = nullptr;
    QCheckBox* m_notchControls = nullptr;
    QWidget* m_needsAccess = nullptr;
    QCheckBox* m_downloads = nullptr;
    QCheckBox* m_headphones = nullptr;
    QCheckBox* m_timerSound = nullptr;
    QCheckBox* m_login = nullptr;
    QWidget* m_approval = nullptr;
    QLabel* m_loginErrorLine = nullptr;
    QComboBox* m_appearance = nullptr;
    QComboBox* m_finish = nullptr;
    QCheckBox* m_keepInTaskbar = nullptr;
    QLabel* m_version = nullptr;
    ControlButton* m_update = nullptr;
    QCheckBox* m_checksDaily = nullptr;
    QCheckBox* m_installs = nullptr;
    QLabel* m_noFeedLine = nullptr;
};

} // namespace vesk
