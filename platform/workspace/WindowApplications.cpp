/*
 * Turns the window manager's stacking list into one entry per application. Each notice of the
 * desktop watch leads to a full `reread`, which maps windows to desktop ids through a per-window
 * cache, groups them by id and announces the result only if it differs. `icon` and `activate` then
 * work from the groups of the last reading.
 */
#include "platform/workspace/WindowApplications.h"

#include "platform/windows/DesktopWatch.h"

#include <QFileInfo>
#include <QPixmap>

namespace platform::workspace {

namespace {

bool listed(const windows::ClientWindow& w)
{
    // A window without a type is a normal one, as the standard says of untyped top-level windows.
    return (w.types.empty() || w.hasType("NORMAL")) && !w.hasState("SKIP_TASKBAR");
}

} // namespace

WindowApplications::WindowApplications(
    windows::DesktopWatch& watch, const Workspace& workspace, ApplicationIndex::Executable executable, QObject* parent)
    : RunningApplications(parent),
      m_watch(watch),
      m_workspace(workspace),
      m_executable(std::move(executable)),
      m_index(workspace.applications())
{
    using windows::DesktopWatch;
    for (auto notice : {&DesktopWatch::applicationActivated, &DesktopWatch::applicationLaunched,
             &DesktopWatch::applicationTerminated, &DesktopWatch::desktopChanged, &DesktopWatch::presentationChanged})
        connect(&watch, notice, this, &WindowApplications::reread);
    // Fills the list at construction, before anyone can be connected to its signal.
    reread();
}

WindowApplications::~WindowApplications() = default;

std::optional<QString> WindowApplications::identify(const windows::ClientWindow& window)
{
    // A cached answer may be absent too; a window that mapped to nothing is not looked up again
    // while it stays listed.
    if (const auto known = m_ids.find(window.id); known != m_ids.end())
        return known->second;
    auto id = m_index.identify(window, m_executable);
    // A program not seen before may come from an entry installed since the index was read.
    if (!id && window.pid && m_unknownPrograms.insert(*window.pid).second) {
        m_index = ApplicationIndex(m_workspace.applications());
        id = m_index.identify(window, m_executable);
    }
    m_ids[window.id] = id;
    return id;
}

void WindowApplications::reread()
{
    const windows::DesktopState& state = m_watch.state();
    std::map<std::uint32_t, std::optional<QString>> kept;
    std::vector<RunningApplication> next;
    std::map<QString, std::vector<std::uint32_t>> windows;
    for (const windows::ClientWindow& w : state.stacking) {
        if (!listed(w))
            continue;
        const auto id = identify(w);
        kept[w.id] = id;
        if (!id)
            continue;
        auto& list = windows[*id];
        if (list.empty()) {
            // The first window met creates the entry, so the list follows the stacking order of
            // each application's lowest window.
            const Application* app = m_index.application(*id);
            next.push_back({*id, app ? app->name : *id, false});
        }
        list.push_back(w.id);
        if (state.activeWindow == w.id)
            for (RunningApplication& app : next)
                if (app.id == *id)
                    app.active = true;
    }
    // Replacing the cache forgets windows no longer listed, so a window id the server hands out
    // again is identified afresh.
    m_ids = std::move(kept);
    // Stored before the comparison: a restacking can change which window is top-most while the
    // applications stay equal, and `activate` needs the new order.
    m_windows = std::move(windows);
    if (next == m_applications)
        return;
    m_applications = std::move(next);
    emit applicationsChanged();
}

QIcon WindowApplications::icon(const QString& id) const
{
    const auto windows = m_windows.find(id);
    if (windows == m_windows.end())
        return {};
    if (const auto name = m_workspace.applicationIcon(id)) {
        const QFileInfo file(*name);
        // Qt makes a non-null icon even from a path with no file, so the file is checked first;
        // otherwise the fallback to the window's icon would not be reached.
        const QIcon entry = file.isAbsolute() ? (file.isFile() ? QIcon(*name) : QIcon()) : QIcon::fromTheme(*name);
        if (!entry.isNull())
            return entry;
    }
    // Walks from the top-most window down and takes the first that has an image.
    for (auto w = windows->second.rbegin(); w != windows->second.rend(); ++w)
        if (const QImage image = m_watch.windows().icon(*w, iconPixels); !image.isNull())
            return QIcon(QPixmap::fromImage(image));
    return {};
}

bool WindowApplications::activate(const QString& id)
{
    const auto windows = m_windows.find(id);
    if (windows == m_windows.end() || windows->second.empty())
        return false;
    // The windows are kept lowest first, so the last is the top-most.
    m_watch.windows().activate(windows->second.back());
    return true;
}

} // namespace platform::workspace
