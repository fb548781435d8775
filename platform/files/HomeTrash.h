#pragma once

#include <QString>

namespace platform::files {

// The user's home Trash in the freedesktop layout: <data home>/Trash with its "files" and "info"
// folders.
class HomeTrash final {
public:
    // The Trash of the running user's data folder.
    HomeTrash();
    explicit HomeTrash(QString folder) : m_folder(std::move(folder)) {}

    const QString& folder() const { return m_folder; }

    // Deletes every trashed item with its record, and the size cache. Links are deleted, never
    // followed; a Trash that is a link itself is left alone. Gives 0, or the error number of the
    // first item that could not be deleted (the rest are still tried). A missing Trash is empty.
    int empty() const;

private:
    QString m_folder;
};

} // namespace platform::files
