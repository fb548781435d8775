#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace vesk::AtomicFile {

// No file of ours comes near this; a larger one is refused before it is read.
inline constexpr qint64 maxReadSize = 8 * 1024 * 1024;

// Writes through a temporary file (mode 0600) that replaces the destination once every byte reached
// the disk, so readers see the old file or the whole new one. Throws FileError; on failure the old
// file stays as it was and the temporary is gone.
void write(const QString& path, const QByteArray& bytes);

// The whole file, or absent when there is no such file. Any other failure throws FileError, a file
// over `maxSize` with Code::tooLarge, an entry that is no regular file (a pipe, a folder) with
// Code::readFailed: the open never waits for a writer.
std::optional<QByteArray> read(const QString& path, qint64 maxSize = maxReadSize);

// Renames whatever is at `path` to "<path>.corrupt-<UTC time>", keeping it for the user; the new
// name, or empty when nothing was renamed.
QString moveAside(const QString& path);

// Removes the temporaries that writes to `path` left when their process was killed.
void sweepTemporaries(const QString& path);

} // namespace vesk::AtomicFile
