/*
 * Plays the desktop from maps in memory: installed ids with their names, icons and programs on one
 * side, numbered processes and their watchers on the other. Lookups by id pass through
 * `applicationURL`, which decides what counts as installed. A helper's start waits in a queue
 * until `finishOpening` answers it, and a process's end reaches its watchers through `endProcess`,
 * so the caller decides when each happens.
 */
#include "platform/workspace/SimulatedWorkspace.h"

namespace platform::workspace {

void SimulatedWorkspace::install(const QString& desktopID, const QString& name, QStringList programs)
{
    // Keeps the record of an id already present, so an error set by `failOpening` survives a
    // second install. An empty name likewise leaves the earlier name, while the programs are
    // replaced each time.
    m_installed.try_emplace(desktopID);
    if (!name.isEmpty())
        m_names.insert_or_assign(desktopID, name);
    m_programs.insert_or_assign(desktopID, std::move(programs));
}

void SimulatedWorkspace::setStartupWMClass(const QString& desktopID, const QString& wmClass)
{
    m_wmClasses.insert_or_assign(desktopID, wmClass);
}

std::vector<Application> SimulatedWorkspace::applications() const
{
    std::vector<Application> out;
    for (const auto& [id, error] : m_installed) {
        // An id that `acceptsID` refuses has no path and is skipped; for the rest
        // `applicationName` has a value, which the dereference below relies on.
        if (const auto path = applicationURL(id)) {
            const auto programs = m_programs.find(id);
            const auto wmClass = m_wmClasses.find(id);
            out.push_back(
                {id, *applicationName(id), *path, programs == m_programs.end() ? QStringList() : programs->second,
                    wmClass == m_wmClasses.end() ? QString() : wmClass->second});
        }
    }
    return out;
}

void SimulatedWorkspace::uninstall(const QString& desktopID)
{
    // Drops the id and its opening error only. Name, icon, programs and window class stay in their
    // maps and apply again after a new install.
    m_installed.erase(desktopID);
}

void SimulatedWorkspace::setIcon(const QString& desktopID, const QString& icon)
{
    m_icons.insert_or_assign(desktopID, icon);
}

void SimulatedWorkspace::placeEntry(const QString& path, const QString& name)
{
    m_entries.insert_or_assign(path, name);
}

std::optional<QString> SimulatedWorkspace::applicationIcon(const QString& desktopID) const
{
    const auto icon = m_icons.find(desktopID);
    if (!applicationURL(desktopID) || icon == m_icons.end())
        return std::nullopt;
    return icon->second;
}

std::optional<Application> SimulatedWorkspace::applicationAt(const QString& path) const
{
    static const QString folder = QStringLiteral("/usr/share/applications/");
    // "/usr/share/applications/a/b.desktop" gives "a-b.desktop"; a path outside the folder gives
    // an empty id.
    const QString id = path.startsWith(folder) ? path.mid(folder.size()).replace(u'/', u'-') : QString();
    if (const auto entry = m_entries.find(path); entry != m_entries.end())
        return Application{id, entry->second, path, {}, {}};
    // Matches only files directly in the folder: "a/b.desktop" becomes "a-b.desktop", whose path
    // differs, so a nested file is found only as a placed entry. An empty id has no path, and an
    // absent value equals no string.
    if (applicationURL(id) == path)
        return Application{id, *applicationName(id), path, {}, {}};
    return std::nullopt;
}

QStringList SimulatedWorkspace::fileIcon(const QString& path) const
{
    // A list set for the path wins even when it is empty, which lets a file show no icon.
    if (const auto set = m_fileIcons.find(path); set != m_fileIcons.end())
        return set->second;
    if (const auto app = applicationAt(path); app && !app->id.isEmpty()) {
        if (const auto icon = applicationIcon(app->id))
            return {*icon};
    }
    return {};
}

void SimulatedWorkspace::setFileIcon(const QString& path, QStringList icon)
{
    m_fileIcons.insert_or_assign(path, std::move(icon));
}

void SimulatedWorkspace::failOpening(const QString& desktopID, const QString& error)
{
    // Installs the id as well when it was not there, with the error already in place.
    m_installed.insert_or_assign(desktopID, error);
}

std::optional<QString> SimulatedWorkspace::applicationURL(const QString& desktopID) const
{
    if (!acceptsID(desktopID) || !m_installed.contains(desktopID))
        return std::nullopt;
    return QStringLiteral("/usr/share/applications/") + desktopID;
}

std::optional<QString> SimulatedWorkspace::applicationName(const QString& desktopID) const
{
    if (!applicationURL(desktopID))
        return std::nullopt;
    if (const auto named = m_names.find(desktopID); named != m_names.end())
        return named->second;
    QString name = desktopID;
    // The id passed `acceptsID`, so it ends in these 8 characters and at least one is left:
    // "a.desktop" gives "a".
    name.chop(8); // ".desktop"
    return name;
}

std::optional<QString> SimulatedWorkspace::openApplication(const QString& desktopID, bool activates)
{
    const auto found = m_installed.find(desktopID);
    if (!acceptsID(desktopID) || found == m_installed.end())
        return QStringLiteral("No application is installed as ") + desktopID;
    // A failed opening returns before the record, so `openings` holds successful ones only.
    if (found->second)
        return found->second;
    m_openings.push_back({desktopID, activates});
    return std::nullopt;
}

} // namespace platform::workspace

namespace platform::workspace {

std::int64_t SimulatedWorkspace::addProcess(Process process)
{
    // Ended processes stay in the map, so its size only grows and no pid is given twice: the first
    // is 100, the second 101.
    const std::int64_t pid = 100 + static_cast<std::int64_t>(m_processes.size());
    m_processes.emplace(pid, std::move(process));
    return pid;
}

void SimulatedWorkspace::finishOpening(std::optional<QString> error)
{
    if (m_pending.empty())
        return;
    // Taken out of the queue before the callback runs, so the callback may queue another helper
    // without disturbing this one.
    auto [program, done] = std::move(m_pending.front());
    m_pending.erase(m_pending.begin());
    // The process exists before `done` hears its pid, so the callback can watch it or ask it to
    // quit at once. An error starts nothing and passes pid 0.
    const std::int64_t pid = error ? 0 : addProcess({program});
    done(std::move(error), pid);
}

std::vector<std::int64_t> SimulatedWorkspace::runningHelpers(const QString& program) const
{
    std::vector<std::int64_t> found;
    // Linux appends " (deleted)" to the exe link once the file is removed or replaced, so both
    // spellings count as the same program.
    for (const auto& [pid, process] : m_processes)
        if (!process.ended && process.ours
            && (process.executable == program || process.executable == program + QStringLiteral(" (deleted)")))
            found.push_back(pid);
    return found;
}

QStringList SimulatedWorkspace::runningProgramNames() const
{
    QStringList names;
    for (const auto& [pid, process] : m_processes) {
        if (process.ended || !process.ours)
            continue;
        QString exe = process.executable;
        // "/opt/x/tool (deleted)" becomes "tool", the same name a fresh copy gives, and the
        // duplicates are dropped below.
        exe.remove(QStringLiteral(" (deleted)"));
        names << exe.section(u'/', -1);
    }
    names.sort();
    names.removeDuplicates();
    return names;
}

void SimulatedWorkspace::endProcess(std::int64_t pid)
{
    // Marked first, so a slot reached from `finish` already sees `hasEnded` true. `at` throws for
    // a pid that was never added.
    m_processes.at(pid).ended = true;
    const auto [first, last] = m_watches.equal_range(pid);
    // The watchers are copied and their entries erased before any is told, because a slot may add
    // a watch or destroy another watcher. A destroyed one turns its `QPointer` null and is
    // skipped.
    std::vector<QPointer<ProcessEnd>> told;
    for (auto it = first; it != last; ++it)
        told.push_back(it->second);
    m_watches.erase(first, last);
    for (const auto& end : told)
        if (end)
            end->finish();
}

void SimulatedWorkspace::askToQuit(std::int64_t pid)
{
    auto& process = m_processes.at(pid);
    // Counted even when the process ignores the request and runs on.
    ++process.quitRequests;
    if (process.quitsWhenAsked)
        endProcess(pid);
}

std::unique_ptr<ProcessEnd> SimulatedWorkspace::watchEnd(std::int64_t pid)
{
    if (hasEnded(pid))
        return nullptr;
    auto end = std::make_unique<ProcessEnd>(pid);
    // The caller owns the watcher; the map only observes it, so dropping it early needs no
    // unregistering.
    m_watches.emplace(pid, end.get());
    return end;
}

bool SimulatedWorkspace::hasEnded(std::int64_t pid) const
{
    const auto found = m_processes.find(pid);
    // A pid that was never added counts as ended, so `watchEnd` gives null for it too.
    return found == m_processes.end() || found->second.ended;
}

void SimulatedWorkspace::openHelper(const QString& program, HelperOpened done)
{
    ++m_helperOpenings;
    // `done` is never called from here, only later from `finishOpening`, oldest first.
    m_pending.emplace_back(program, std::move(done));
}

std::optional<QString> SimulatedWorkspace::openURL(const QUrl& url)
{
    // A failing address is not recorded.
    if (m_urlError)
        return m_urlError;
    m_openedURLs.push_back(url);
    return std::nullopt;
}

} // namespace platform::workspace
