#pragma once

#include "platform/appearance/DesktopAppearance.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QString>
#include <QVariant>

#include <optional>

namespace platform::appearance {

// The desktop's look as the freedesktop portal publishes it over the session bus
// (org.freedesktop.appearance color-scheme), else the GNOME interface settings (through the portal
// or the gsettings tool), else light. Reduce motion follows the desktop's animation switch. The
// portal is read again whenever it appears on the bus, and its SettingChanged signal is followed.
class LinuxDesktopAppearance final : public DesktopAppearance {
    Q_OBJECT

public:
    // `gsettingsProgram` empty: found in PATH; a missing tool simply gives no answer.
    explicit LinuxDesktopAppearance(QDBusConnection bus = QDBusConnection::sessionBus(), QString gsettingsProgram = {},
                                    QObject* parent = nullptr);

    ColorScheme colorScheme() const override { return m_scheme; }
    bool reduceMotion() const override { return m_reduceMotion; }

private slots:
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void refresh();
    std::optional<QVariant> readPortal(const QString& group, const QString& key) const;
    std::optional<QString> readGsettings(const QString& schema, const QString& key) const;
    std::optional<ColorScheme> gnomeScheme() const;
    std::optional<bool> gnomeAnimations() const;
    void update(ColorScheme scheme, bool reduceMotion);

    QDBusConnection m_bus;
    QString m_gsettings;
    QDBusServiceWatcher m_watcher;
    ColorScheme m_scheme = ColorScheme::light;
    bool m_reduceMotion = false;
};

} // namespace platform::appearance
