#pragma once

#include "platform/windows/ClientWindows.h"
#include "platform/workspace/Workspace.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace platform::workspace {

// Tells which installed desktop entry a window belongs to, in this order: the id the program
// gives (_GTK_APPLICATION_ID plus ".desktop", else _KDE_NET_WM_DESKTOP_FILE); its WM_CLASS
// against an entry's StartupWMClass, then against an id's base name ignoring case; the program
// its process runs against the entries' programs. Every name a window gives passes the
// desktop-file id rule before it is looked up.
class ApplicationIndex {
public:
    // The program a process runs (/proc/<pid>/exe), resolved; absent when it cannot be read.
    using Executable = std::function<std::optional<QString>(std::int64_t pid)>;

    ApplicationIndex() = default;
    explicit ApplicationIndex(const std::vector<Application>& applications);

    // The entry's id, or absent when the window maps to no installed entry.
    std::optional<QString> identify(const windows::ClientWindow& window, const Executable& executable) const;
    // The installed entry with the id.
    const Application* application(const QString& id) const;

    static std::optional<QString> processExecutable(std::int64_t pid);

private:
    std::optional<QString> installed(const QString& id) const;

    std::vector<Application> m_applications;
    QHash<QString, std::size_t> m_byID;
    QHash<QString, std::size_t> m_byWMClass;  // exact StartupWMClass
    QHash<QString, std::size_t> m_byBaseName; // folded id without ".desktop"
    QHash<QString, std::size_t> m_byProgram;  // a program's path, as written and resolved
};

} // namespace platform::workspace
