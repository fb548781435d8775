#pragma once

#include "platform/login/LoginItems.h"

#include <QStringList>

namespace platform::login {

// The login item as a desktop entry in the user's autostart folder, as the XDG Autostart standard
// has the desktop start it: $XDG_CONFIG_HOME/autostart/tallowmere.desktop, naming the program and
// the login mark. The desktop never asks for approval, so the status is never requiresApproval.
class XdgAutostart final : public LoginItems {
public:
    static inline const QString fileName = QStringLiteral("tallowmere.desktop");

    struct Place {
        QString configHome;     // the user's configuration folder
        QStringList configDirs; // the system's, in order of precedence
        // The path that starts this program; none when its file cannot be found.
        std::optional<QString> program;
        // The entry's file name and the texts the desktop's session settings list it by.
        QString file = fileName;
        QString name = QStringLiteral("Tallowmere");
        QString comment = QStringLiteral("Start with the notch when you sign in");
    };

    explicit XdgAutostart(Place place);

    // The folders of the environment, and the running program: its install tree's, or in a
    // self-updating install the `current` link's, so that an update keeps starting.
    static Place standard();
    // The widget host's own entry, kept while widgets are on the desktop.
    static Place widgetHost();

    Status status() const override;
    std::optional<QString> registerItem() override;
    std::optional<QString> unregisterItem() override;

    QString entryPath() const;
    // The Exec value for a program path: quoted and escaped as the Desktop Entry standard says.
    static QString execLine(const QString& program);

private:
    // Whether the entry at `path` starts this program at login; false for one that cannot be read.
    bool startsProgram(const QString& path) const;
    std::optional<QString> systemEntry() const;
    QByteArray entry(bool hidden) const;
    std::optional<QString> write(bool hidden) const;

    Place m_place;
};

} // namespace platform::login
