#pragma once

#include "platform/workspace/ProcessEnd.h"
#include "platform/workspace/Workspace.h"

#include <QPointer>

#include <cstdint>
#include <map>
#include <vector>

namespace platform::workspace {

// Applications a test installs by hand; opening one is recorded, never run.
class SimulatedWorkspace final : public Workspace {
public:
    struct Opening {
        QString desktopID;
        bool activates = false;
        bool operator==(const Opening&) const = default;
    };

    // Its entry's name is `name`, or the id without ".desktop" when none is given.
    void install(const QString& desktopID, const QString& name = {}, QStringList programs = {});
    // The next openings of the application fail with `error`.
    void failOpening(const QString& desktopID, const QString& error);
    void uninstall(const QString& desktopID);
    void setIcon(const QString& desktopID, const QString& icon);
    void setStartupWMClass(const QString& desktopID, const QString& wmClass);
    // A desktop file at `path` naming the application `name`; the installed ones are placed under
    // /usr/share/applications, the only data folder here.
    void placeEntry(const QString& path, const QString& name);

    std::optional<QString> applicationURL(const QString& desktopID) const override;
    std::optional<QString> applicationName(const QString& desktopID) const override;
    std::optional<QString> openApplication(const QString& desktopID, bool activates) override;
    // Records the address; fails with the text `failURLs` set, if any.
    std::optional<QString> openURL(const QUrl& url) override;
    // The next addresses fail to open with `error`; none opens them again.
    void failURLs(std::optional<QString> error) { m_urlError = std::move(error); }
    const std::vector<QUrl>& openedURLs() const { return m_openedURLs; }
    // The installed applications in id order, their files under /usr/share/applications.
    std::vector<Application> applications() const override;
    std::optional<QString> applicationIcon(const QString& desktopID) const override;
    std::optional<Application> applicationAt(const QString& path) const override;
    // An installed application's file or a placed entry gives its icon; a file a test gave icons
    // gives those; anything else none.
    QStringList fileIcon(const QString& path) const override;
    void setFileIcon(const QString& path, QStringList icon);

    const std::vector<Opening>& openings() const { return m_openings; }

    // Processes a test sets up; pids count up from 100.
    struct Process {
        QString executable; // as /proc/<pid>/exe reads
        bool ours = true;
        bool quitsWhenAsked = true;
        bool ended = false;
        int quitRequests = 0;
    };
    std::int64_t addProcess(Process process);
    const Process& process(std::int64_t pid) const { return m_processes.at(pid); }
    // The helper openings not yet answered; `finishOpening` answers the oldest, starting the program
    // unless it gives an error.
    std::size_t pendingOpenings() const { return m_pending.size(); }
    void finishOpening(std::optional<QString> error = std::nullopt);
    int helperOpenings() const { return m_helperOpenings; }

    // The process ends by itself (a crash, a kill); a request to quit that it heeds ends it too.
    void endProcess(std::int64_t pid);

    std::vector<std::int64_t> runningHelpers(const QString& program) const override;
    QStringList runningProgramNames() const override;
    void askToQuit(std::int64_t pid) override;
    bool hasEnded(std::int64_t pid) const override;
    std::unique_ptr<ProcessEnd> watchEnd(std::int64_t pid) override;
    void openHelper(const QString& program, HelperOpened done) override;

private:
    std::map<std::int64_t, Process> m_processes;
    std::multimap<std::int64_t, QPointer<ProcessEnd>> m_watches;
    std::vector<std::pair<QString, HelperOpened>> m_pending;
    int m_helperOpenings = 0;
    std::map<QString, std::optional<QString>> m_installed; // id to the error its opening gives
    std::map<QString, QString> m_names;
    std::map<QString, QStringList> m_programs;
    std::map<QString, QString> m_icons;
    std::map<QString, QString> m_wmClasses;
    std::map<QString, QString> m_entries; // path to name
    std::map<QString, QStringList> m_fileIcons;
    std::vector<Opening> m_openings;
    std::optional<QString> m_urlError;
    std::vector<QUrl> m_openedURLs;
};

} // namespace platform::workspace
