#pragma once

#include "platform/workspace/ProcessEnd.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform {
class Services;
}

namespace platform::workspace {

// One application of the desktop's menus.
struct Application {
    QString id;             // the desktop-file id
    QString name;           // its entry's name in the user's language
    QString path;           // where its desktop file lies
    QStringList programs;   // the absolute paths its TryExec and Exec name, where they are installed
    QString startupWMClass; // the WM_CLASS its windows carry, when the entry says

    bool operator==(const Application&) const = default;
};

// The answer to a helper's start: the error's text, or nothing and the started process's id.
using HelperOpened = std::function<void(std::optional<QString> error, std::int64_t pid)>;

// The desktop's applications, named by desktop-file id ("org.gnome.Evolution.desktop"). Main
// thread only. Only installed applications are found or opened; an id is never run as a command.
class Workspace {
public:
    virtual ~Workspace() = default;

    // Where the installed application's desktop file lies; absent when none has that id.
    virtual std::optional<QString> applicationURL(const QString& desktopID) const = 0;
    // The name its desktop entry gives it ("Rhythmbox"); absent when none has that id.
    virtual std::optional<QString> applicationName(const QString& desktopID) const = 0;
    // Opens the installed application; without `activates` it asks the desktop not to raise it.
    // Gives the error's text, or nothing when it opened.
    virtual std::optional<QString> openApplication(const QString& desktopID, bool activates) = 0;
    // Opens the link with the desktop's default application for it: a browser for a web page, the
    // file manager for a folder, the Trash's handler for "trash:///". Gives the error's text, or
    // nothing once the application started.
    virtual std::optional<QString> openURL(const QUrl& url) = 0;
    // The applications the desktop's menus show here (NoDisplay, Hidden, OnlyShowIn and NotShowIn
    // honoured), one per desktop-file id, and the default handler of folders in any case. The one
    // member safe to call off the main thread.
    virtual std::vector<Application> applications() const = 0;
    // The icon its desktop entry names: a theme icon's name, or an image file's absolute path;
    // absent when none has that id or its entry names no icon.
    virtual std::optional<QString> applicationIcon(const QString& desktopID) const = 0;
    // The application entry in the desktop file at `path`, read as the menus would read it, without
    // opening anything. Its id is the file's place below an applications folder of the data folders
    // ("a/b.desktop" gives "a-b.desktop"), empty for a file outside them; its programs are not
    // looked up. Absent when the file is no application entry.
    virtual std::optional<Application> applicationAt(const QString& path) const = 0;
    // The icon the desktop shows for the file at `path`: an application entry's own icon, else the
    // icon of the file's type. Theme icon names, best first, or one image file's absolute path;
    // empty when there is none.
    virtual QStringList fileIcon(const QString& path) const = 0;

    // The helper programs the main program starts, known by their executable's path, never by name.
    // Our own processes running `program` (or a rebuilt program's old copy), in pid order.
    virtual std::vector<std::int64_t> runningHelpers(const QString& program) const = 0;
    // The file names of the programs our other processes run ("firefox-esr" for /usr/lib/firefox-esr/
    // firefox-esr), each once, sorted; read from /proc/<pid>/exe, so a process cannot rename itself
    // into the list. Safe on any thread.
    virtual QStringList runningProgramNames() const = 0;
    // The polite request to quit.
    virtual void askToQuit(std::int64_t pid) = 0;
    virtual bool hasEnded(std::int64_t pid) const = 0;
    // Follows the end of one of our processes; absent when it has already ended.
    virtual std::unique_ptr<ProcessEnd> watchEnd(std::int64_t pid) = 0;
    // Starts `program` in a session of its own, without a startup id, so nothing is raised; `done`
    // gets, on the main thread, the error's text, or nothing and the new process's id once it
    // started, so the caller need not look for it among all processes.
    virtual void openHelper(const QString& program, HelperOpened done) = 0;

    // Whether the id can name an installed desktop file at all: a plain file name ending in
    // ".desktop", with no folder part, "..", spaces or control characters.
    static bool acceptsID(const QString& desktopID);
};

std::unique_ptr<Workspace> makeWorkspace(const platform::Services& services);

// Whether the desktop has a default application for links of `scheme` ("trash").
bool handlesScheme(const QString& scheme);

} // namespace platform::workspace
