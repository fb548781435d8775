#pragma once

#include "platform/workspace/Workspace.h"

#include <QObject>

#include <map>
#include <memory>
#include <mutex>

// GIO's type of an application entry, without GIO's headers.
struct _GDesktopAppInfo;

namespace platform::workspace {

// Applications through GIO's desktop-file lookup and launch, which follows the Desktop Entry
// standard (field codes, D-Bus activation, the XDG data folders). Each id's entry is read once and
// kept until GIO reports a change to the applications.
class GioWorkspace final : public Workspace {
public:
    // Without `pidfds` the workspace does as on a kernel that has none: a thread reaps the helpers
    // it starts, and ends are found by polling. Made on the main thread.
    explicit GioWorkspace(bool pidfds = true);
    ~GioWorkspace() override;

    std::optional<QString> applicationURL(const QString& desktopID) const override;
    std::optional<QString> applicationName(const QString& desktopID) const override;
    std::optional<QString> openApplication(const QString& desktopID, bool activates) override;
    std::optional<QString> openURL(const QUrl& url) override;
    // GLib locks its desktop-file index, so any thread may list.
    std::vector<Application> applications() const override;
    std::optional<QString> applicationIcon(const QString& desktopID) const override;
    std::optional<Application> applicationAt(const QString& path) const override;
    QStringList fileIcon(const QString& path) const override;

    // Helpers through /proc, signals and pidfds.
    std::vector<std::int64_t> runningHelpers(const QString& program) const override;
    QStringList runningProgramNames() const override;
    void askToQuit(std::int64_t pid) override;
    bool hasEnded(std::int64_t pid) const override;
    std::unique_ptr<ProcessEnd> watchEnd(std::int64_t pid) override;
    void openHelper(const QString& program, HelperOpened done) override;

private:
    struct Entry;
    struct Unref {
        void operator()(void* object) const;
    };
    // The installed entry of the id (a GDesktopAppInfo of its own), or null.
    std::unique_ptr<::_GDesktopAppInfo, Unref> entry(const QString& desktopID) const;
    int openPidfd(std::int64_t pid) const;

    bool m_pidfds;
    // What each id looked up gave (null where nothing is installed), as of `m_entriesAt` changes.
    mutable std::mutex m_entriesMutex;
    mutable std::map<QString, std::unique_ptr<Entry>> m_entries;
    mutable quint64 m_entriesAt = 0;
    // Owns the pidfd watches that reap the helpers started here; those of helpers still running go
    // with the workspace.
    QObject m_reapers;
};

} // namespace platform::workspace
