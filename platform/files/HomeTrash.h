#pragma once

#include <QString>

#include <optional>

namespace platform::files {

// The user's Trash in the freedesktop layout: the home Trash, <data home>/Trash with its "files" and
// "info" folders, and on every mounted volume the Trash of ours at its top, $topdir/.Trash/$uid
// (inside a sticky .Trash that is no link) or $topdir/.Trash-$uid.
class HomeTrash final {
public:
    // The Trash of the running user's data folder, and the volumes of this process's mount table.
    HomeTrash();
    explicit HomeTrash(QString folder, QString mountTable = QStringLiteral("/proc/self/mountinfo"))
        : m_folder(std::move(folder)), m_mountTable(std::move(mountTable))
    {}

    const QString& folder() const { return m_folder; }

    // Whether the home Trash is absent, or a real folder (no link) that the running user owns.
    bool isOurs() const;
    // Makes what is missing of the home Trash as the Trash standard lays it out: its folder and the
    // "files" and "info" folders in it, each made with mode 0700 (the folders above it as usual).
    // Gives the system's reason when one cannot be made or is not a folder of ours.
    std::optional<QString> prepare() const;
    // Deletes every trashed item with its record, and the size cache, in the home Trash and the
    // volumes' Trash folders of ours. Walks by descriptor: a link inside is deleted, never followed,
    // and a Trash that is a link itself is left alone. Gives 0, or the error number of the first item
    // that could not be deleted (the rest are still tried). A missing Trash is empty. Any thread.
    int empty() const;

private:
    QString m_folder;
    QString m_mountTable;
};

} // namespace platform::files
