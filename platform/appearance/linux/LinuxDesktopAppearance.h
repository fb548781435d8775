#pragma once

#include "platform/appearance/DesktopAppearance.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

namespace platform::appearance {

// The desktop's look as the freedesktop portal publishes it over the session bus
// (org.freedesktop.appearance color-scheme), else the GNOME interface settings (through the portal
// or the gsettings tool), else light. Reduce motion follows the desktop's animation switch. The
// portal is read again whenever it appears on the bus, and its SettingChanged signal is followed.
// Every read is asynchronous: the look is light with motion until the desktop answers.
class LinuxDesktopAppearance final : public DesktopAppearance {
    Q_OBJECT

public:
    // `gsettingsProgram` empty: found in PATH; a missing tool simply gives no answer.
    explicit LinuxDesktopAppearance(
        QDBusConnection bus = QDBusConnection::sessionBus(), QString gsettingsProgram = {}, QObject* parent = nullptr);
    ~LinuxDesktopAppearance() override;

    ColorScheme colorScheme() const override { return m_scheme; }
    bool reduceMotion() const override { return m_reduceMotion; }
    // True once the first round of reads has been answered (or has failed).
    bool answered() const { return m_answered; }

private slots:
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    struct Round;

    void refresh();
    void readPortal(const std::shared_ptr<Round>& round, const QString& group, const QString& key);
    void readGsettings(const std::shared_ptr<Round>& round, const QString& key);
    void portalDone(const std::shared_ptr<Round>& round);
    void finish(const Round& round);
    void update(ColorScheme scheme, bool reduceMotion);

    QDBusConnection m_bus;
    QString m_gsettings;
    QDBusServiceWatcher m_watcher;
    ColorScheme m_scheme = ColorScheme::light;
    bool m_reduceMotion = false;
    bool m_answered = false;
    int m_generation = 0; // a round that a newer one replaced is dropped
};

} // namespace platform::appearance
