#pragma once

#include <QString>

namespace platform::updates {

// Where the running program is installed and how it may be updated. A user install keeps one folder
// per version beside a `current` link naming the one that starts: <base>/<version>/bin/tallowmere,
// <base>/current -> <version>. A tree under /usr belongs to the package manager and is only told
// about; any other tree (a build tree, a copied folder) is treated the same way.
class InstallLocation {
public:
    enum class Kind { versioned, packageManaged, other };

    static InstallLocation of(const QString& installRoot);

    Kind kind() const { return m_kind; }
    bool installable() const { return m_kind == Kind::versioned; }
    QString base() const { return m_base; }

    QString currentLink() const;
    QString folderFor(const QString& version) const;
    // Work files of one incoming version, beside the version folders so renames stay on one file system.
    QString incomingFolder(const QString& version) const;
    QString incomingArchive(const QString& version) const;

    // Moves an unpacked tree into its version folder, replacing an earlier unfinished copy.
    void adopt(const QString& unpacked, const QString& version) const;
    // Points `current` at a version folder in one step: a new link renamed over the old one.
    void makeCurrent(const QString& version) const;

private:
    Kind m_kind = Kind::other;
    QString m_base;
    QString m_root;
};

} // namespace platform::updates
