/*
 * Finds which installed application a window belongs to, using lookup tables from names and
 * program paths to positions in the application list. The constructor fills the tables once;
 * identify() then tries the window's clues in turn, from the desktop ids it states itself, through
 * its class names, to the program its process runs. The first match wins, and no match gives
 * nullopt.
 */
#include "platform/workspace/ApplicationIndex.h"

#include <QFileInfo>

namespace platform::workspace {

namespace {

const QString suffix = QStringLiteral(".desktop");
// Stands in m_byProgram where a position would be, so it must be ruled out before the value is
// used as an index.
constexpr std::size_t ambiguous = static_cast<std::size_t>(-1);

} // namespace

ApplicationIndex::ApplicationIndex(const std::vector<Application>& applications) : m_applications(applications)
{
    for (std::size_t i = 0; i < m_applications.size(); ++i) {
        const Application& app = m_applications[i];
        m_byID.insert(app.id, i);
        if (!app.startupWMClass.isEmpty())
            m_byWMClass.insert(app.startupWMClass, i);
        if (app.id.endsWith(suffix))
            m_byBaseName.insert(app.id.chopped(suffix.size()).toCaseFolded(), i);
        // Each program is entered as written and with its links resolved, because a running
        // process reports the resolved file. The canonical path is empty when the file does not
        // exist.
        for (const QString& program : app.programs)
            for (const QString& path : {program, QFileInfo(program).canonicalFilePath()}) {
                if (path.isEmpty())
                    continue;
                // A program several entries start (env, flatpak) tells none of them.
                const auto it = m_byProgram.find(path);
                if (it == m_byProgram.end())
                    m_byProgram.insert(path, i);
                else if (*it != i)
                    *it = ambiguous;
            }
    }
}

const Application* ApplicationIndex::application(const QString& id) const
{
    const auto it = m_byID.find(id);
    return it == m_byID.end() ? nullptr : &m_applications[*it];
}

std::optional<QString> ApplicationIndex::installed(const QString& id) const
{
    // The id may come from a window's own properties, so its form is checked before the lookup.
    if (!Workspace::acceptsID(id) || !m_byID.contains(id))
        return std::nullopt;
    return id;
}

std::optional<QString> ApplicationIndex::identify(
    const windows::ClientWindow& window, const Executable& executable) const
{
    if (window.gtkApplicationID)
        if (const auto id = installed(*window.gtkApplicationID + suffix))
            return id;
    if (window.kdeDesktopFile) {
        const QString& file = *window.kdeDesktopFile;
        if (const auto id = installed(file.endsWith(suffix) ? file : file + suffix))
            return id;
    }
    std::vector<QString> classes;
    for (const auto& name : {window.wmClass, window.wmInstance})
        if (name && Workspace::acceptsID(*name + suffix))
            classes.push_back(*name);
    // Both names are tried against the declared classes before either is tried against file names,
    // so a declared class on the instance name beats a file name matching the class.
    for (const QString& name : classes)
        if (const auto it = m_byWMClass.find(name); it != m_byWMClass.end())
            return m_applications[*it].id;
    // Case is ignored here: a class of "Firefox" finds "firefox.desktop".
    for (const QString& name : classes)
        if (const auto it = m_byBaseName.find(name.toCaseFolded()); it != m_byBaseName.end())
            return m_applications[*it].id;
    // Comes last, as it needs a process lookup and a program shared by several entries settles
    // nothing.
    if (window.pid && executable)
        if (const auto program = executable(*window.pid))
            if (const auto it = m_byProgram.find(*program); it != m_byProgram.end() && *it != ambiguous)
                return m_applications[*it].id;
    return std::nullopt;
}

std::optional<QString> ApplicationIndex::processExecutable(std::int64_t pid)
{
    if (pid <= 0)
        return std::nullopt;
    // The link's target is empty when the process is gone or may not be inspected.
    const QString target = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
    if (target.isEmpty())
        return std::nullopt;
    return target;
}

} // namespace platform::workspace
