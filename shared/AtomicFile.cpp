#include "shared/AtomicFile.h"

#include "shared/FileError.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace vesk::AtomicFile {

void write(const QString& path, const QByteArray& bytes)
{
    if (!QFileInfo(QFileInfo(path).absolutePath()).isDir())
        throw FileError::noSuchFile();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        const auto code = file.error() == QFileDevice::PermissionsError ? FileError::Code::noPermission
                                                                        : FileError::Code::writeFailed;
        throw FileError(code, file.errorString());
    }
    if (file.write(bytes) != bytes.size()) {
        const QString why = file.errorString();
        file.cancelWriting();
        throw FileError(FileError::Code::writeFailed, why);
    }
    if (!file.commit())
        throw FileError(FileError::Code::writeFailed, file.errorString());
}

std::optional<QByteArray> read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

} // namespace vesk::AtomicFile
