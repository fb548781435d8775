#pragma once

#include "platform/workspace/ApplicationIndex.h"
#include "platform/workspace/RunningApplications.h"

#include <map>
#include <set>

namespace platform::windows {
class DesktopWatch;
}

namespace platform::workspace {

// The running applications told from the window manager's client list: a managed window of normal
// type that the taskbar lists (no SKIP_TASKBAR) belongs to the desktop entry `ApplicationIndex`
// finds for it; a window that maps to none is left out. Read again at every notice of the desktop
// watch, which must outlive it, as must the workspace.
class WindowApplications final : public RunningApplications {
    Q_OBJECT

public:
    WindowApplications(windows::DesktopWatch& watch, const Workspace& workspace,
        ApplicationIndex::Executable executable = &ApplicationIndex::processExecutable, QObject* parent = nullptr);
    ~WindowApplications() override;

    std::vector<RunningApplication> applications() const override { return m_applications; }
    QIcon icon(const QString& id) const override;
    // Activates the application's window highest in the stacking order.
    bool activate(const QString& id) override;

    // The icons are asked of windows at this size.
    static constexpr int iconPixels = 64;

private:
    void reread();
    std::optional<QString> identify(const windows::ClientWindow& window);

    windows::DesktopWatch& m_watch;
    const Workspace& m_workspace;
    ApplicationIndex::Executable m_executable;
    ApplicationIndex m_index;
    std::map<std::uint32_t, std::optional<QString>> m_ids; // per window, while it is listed
    std::set<std::int64_t> m_unknownPrograms;              // processes that mapped to nothing
    std::vector<RunningApplication> m_applications;
    std::map<QString, std::vector<std::uint32_t>> m_windows; // per id, lowest first
};

} // namespace platform::workspace
