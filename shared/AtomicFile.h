#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace vesk::AtomicFile {

// Writes through a temporary file that replaces the destination, so readers see the old file or the
// whole new one. Throws FileError; on failure the old file stays as it was.
void write(const QString& path, const QByteArray& bytes);

// The whole file, or absent when it cannot be read.
std::optional<QByteArray> read(const QString& path);

} // namespace vesk::AtomicFile
