#pragma once

#include <QString>

#include <memory>
#include <optional>

namespace platform {
class Services;
}

namespace platform::workspace {

// The desktop's applications, named by desktop-file id ("org.gnome.Evolution.desktop"). Main
// thread only. Only installed applications are found or opened; an id is never run as a command.
class Workspace {
public:
    virtual ~Workspace() = default;

    // Where the installed application's desktop file lies; absent when none has that id.
    virtual std::optional<QString> applicationURL(const QString& desktopID) const = 0;
    // Opens the installed application; without `activates` it asks the desktop not to raise it.
    // Gives the error's text, or nothing when it opened.
    virtual std::optional<QString> openApplication(const QString& desktopID, bool activates) = 0;

    // Whether the id can name an installed desktop file at all: a plain file name ending in
    // ".desktop", no folder part.
    static bool acceptsID(const QString& desktopID);
};

std::unique_ptr<Workspace> makeWorkspace(const platform::Services& services);

} // namespace platform::workspace
