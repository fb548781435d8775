/*
 * Works out whether an installation can be updated, from its path and the `current` link beside
 * it, and switches versions by renaming. of() fixes the root, base and kind, and the path helpers
 * build their names from the base. An install takes two steps in order: adopt() puts the unpacked
 * tree into its version folder, then makeCurrent() points the link there without checking that the
 * folder exists.
 */
#include "platform/updates/InstallLocation.h"

#include "shared/VeskError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace platform::updates {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void failed(const std::error_code& error)
{
    throw vesk::VeskError(
        QStringLiteral("The update could not be installed: %1").arg(QString::fromStdString(error.message())));
}

} // namespace

InstallLocation InstallLocation::of(const QString& installRoot)
{
    InstallLocation location;
    const QFileInfo root(installRoot);
    // canonicalFilePath() is empty for a path that does not exist; the cleaned text stands in for
    // it.
    location.m_root = root.canonicalFilePath().isEmpty() ? QDir::cleanPath(installRoot) : root.canonicalFilePath();
    if (location.m_root == QLatin1String("/usr") || location.m_root.startsWith(QLatin1String("/usr/"))) {
        // Returns with m_base still empty, so the path helpers are of no use for this kind.
        location.m_kind = Kind::packageManaged;
        return location;
    }
    location.m_base = QFileInfo(location.m_root).path();
    const QFileInfo current(location.currentLink());
    // With /opt/app/1.2 running, only a link /opt/app/current that resolves to /opt/app/1.2 makes
    // it versioned; a link to /opt/app/1.3 leaves the kind at `other`.
    if (current.isSymLink() && current.canonicalFilePath() == location.m_root)
        location.m_kind = Kind::versioned;
    return location;
}

QString InstallLocation::currentLink() const
{
    return m_base + QStringLiteral("/current");
}
QString InstallLocation::folderFor(const QString& version) const
{
    return m_base + QLatin1Char('/') + version;
}
QString InstallLocation::incomingFolder(const QString& version) const
{
    return m_base + QStringLiteral("/.incoming-") + version;
}
QString InstallLocation::incomingArchive(const QString& version) const
{
    return m_base + QStringLiteral("/.incoming-") + version + QStringLiteral(".tar");
}

void InstallLocation::adopt(const QString& unpacked, const QString& version) const
{
    const fs::path target = fs::path(folderFor(version).toStdString());
    // Must come before remove_all(), which would delete the running program's own tree.
    if (QFileInfo(folderFor(version)).canonicalFilePath() == m_root)
        throw vesk::VeskError(QStringLiteral("The update could not be installed: that version is running."));
    std::error_code error;
    // A rename cannot replace a folder that has contents, so an old copy goes first; a missing one
    // is no error.
    fs::remove_all(target, error);
    if (error)
        failed(error);
    fs::rename(fs::path(unpacked.toStdString()), target, error);
    if (error)
        failed(error);
}

void InstallLocation::makeCurrent(const QString& version) const
{
    const fs::path fresh =
        fs::path(m_base.toStdString()) / (".current-" + std::to_string(QCoreApplication::applicationPid()));
    std::error_code error;
    // A link left over under this name would make create_symlink() fail. The outcome is not
    // checked because the next call sets `error` again.
    fs::remove(fresh, error);
    // The target is the bare version name, so the link is relative and survives a move of the
    // whole base folder.
    fs::create_symlink(fs::path(version.toStdString()), fresh, error);
    if (error)
        failed(error);
    // rename(2) replaces the old link atomically: a start at any moment finds one version or the other.
    fs::rename(fresh, fs::path(currentLink().toStdString()), error);
    if (error) {
        // Kept aside because the clean-up below overwrites `error`.
        const std::error_code renameError = error;
        fs::remove(fresh, error);
        failed(renameError);
    }
}

} // namespace platform::updates
