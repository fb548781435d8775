#pragma once

#include <QByteArray>
#include <QString>

namespace vesk {

// A layout file's bytes, read from and written to the path a file panel chose, unchanged.
struct DeskLayoutDocument {
    static inline const QString tooLarge = QStringLiteral("Choose a layout smaller than 128 KB.");

    QByteArray data;

    // Reads the file without waiting for a writer: an entry that is no regular file (a folder, a
    // pipe, a device) gives no data; a file larger than a layout may be is refused by its size, and
    // never more than one byte past that is read, so one that grows meanwhile is refused whole by
    // the library. Throws VeskError.
    static DeskLayoutDocument read(const QString& path);
    // Replaces the file at once, never leaving it half written. Throws VeskError.
    void write(const QString& path) const;
};

} // namespace vesk
