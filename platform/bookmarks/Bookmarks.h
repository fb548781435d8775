#pragma once

#include <QByteArray>
#include <QString>

namespace platform::bookmarks {

// File references: our own compact record of a file or folder's real path with its device and
// inode, so a file renamed in its folder is still found. There is no sandbox here: access to a
// resolved reference is always granted.
class Bookmarks {
public:
    static constexpr qsizetype maxSize = 65536;
    static inline const QString movedOrDeleted = QStringLiteral("The file was moved or deleted.");

    struct Resolved {
        QString path;
        bool stale = false; // the reference should be made again from `path`
    };

    virtual ~Bookmarks() = default;

    // A reference to what `path` names now (links resolved). Throws vesk::FileError.
    virtual QByteArray create(const QString& path) const;
    // Fresh when the path still holds that device and inode; stale when the path holds another
    // inode, or when the entry was renamed inside its old folder (then at the new name). Throws
    // vesk::FileError "The file was moved or deleted." otherwise, and for anything not our record.
    virtual Resolved resolve(const QByteArray& reference) const;

    bool startAccessing(const QString&) const { return true; }
    void stopAccessing(const QString&) const {}
};

} // namespace platform::bookmarks
