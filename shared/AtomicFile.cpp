#include "shared/AtomicFile.h"

#include "shared/FileError.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vesk::AtomicFile {

namespace {

// The suffix mkstemp fills in; a temporary is the destination's name, a dot and six of these.
constexpr int randomLength = 6;
// How long a temporary stays untouched before it counts as left by a killed write. Another
// process's write in progress has its temporary for as long as its sync takes: removed, its rename
// would fail and its change be lost.
constexpr qint64 abandonedAfterSeconds = 5 * 60;

FileError errorFromErrno(int error, FileError::Code otherwise)
{
    const QString text = QString::fromLocal8Bit(std::strerror(error));
    if (error == ENOENT)
        return FileError(FileError::Code::noSuchFile, text);
    if (error == EACCES || error == EPERM)
        return FileError(FileError::Code::noPermission, text);
    return FileError(otherwise, text);
}

bool writeAll(int fd, const char* data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

FileError tooLarge(qint64 maxSize)
{
    return FileError(FileError::Code::tooLarge, QStringLiteral("The file is larger than %1 bytes.").arg(maxSize));
}

} // namespace

void write(const QString& path, const QByteArray& bytes)
{
    if (!QFileInfo(QFileInfo(path).absolutePath()).isDir())
        throw FileError::noSuchFile();
    const QByteArray target = QFile::encodeName(path);
    QByteArray temporary = target + '.' + QByteArray(randomLength, 'X');
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        throw errorFromErrno(errno, FileError::Code::writeFailed);
    // Unbuffered, and synced before the rename: a full disk fails here, never after the old file is gone.
    int error = 0;
    if (!writeAll(fd, bytes.constData(), bytes.size()) || ::fdatasync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(temporary.constData(), target.constData()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temporary.constData());
        throw errorFromErrno(error, FileError::Code::writeFailed);
    }
}

std::optional<QByteArray> read(const QString& path, qint64 maxSize)
{
    // Without O_NONBLOCK a pipe put in the file's place would hold the open until a writer came.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT)
            return std::nullopt;
        throw errorFromErrno(errno, FileError::Code::readFailed);
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    struct stat info {};
    if (::fstat(fd, &info) != 0)
        throw errorFromErrno(errno, FileError::Code::readFailed);
    if (!S_ISREG(info.st_mode))
        throw FileError(FileError::Code::readFailed, QStringLiteral("The file is not a regular file."));
    if (info.st_size > maxSize)
        throw tooLarge(maxSize);

    // The size is only a hint: the file may grow while it is read, and must still stay under the cap.
    QByteArray bytes(static_cast<qsizetype>(info.st_size) + 1, Qt::Uninitialized);
    qint64 used = 0;
    for (;;) {
        if (used == bytes.size()) {
            if (used > maxSize)
                throw tooLarge(maxSize);
            bytes.resize(std::min<qint64>(used * 2 + 4096, maxSize + 1));
        }
        const ssize_t n = ::read(fd, bytes.data() + used, static_cast<size_t>(bytes.size() - used));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw errorFromErrno(errno, FileError::Code::readFailed);
        }
        if (n == 0)
            break;
        used += n;
    }
    if (used > maxSize)
        throw tooLarge(maxSize);
    bytes.truncate(static_cast<qsizetype>(used));
    return bytes;
}

QString moveAside(const QString& path)
{
    const QString aside = path + QStringLiteral(".corrupt-")
        + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-hhmmss-zzz"));
    // Not QFile::rename: it would copy what it cannot rename, and a pipe has nothing to copy.
    return ::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) == 0 ? aside : QString();
}

void sweepTemporaries(const QString& path)
{
    const QFileInfo file(path);
    const QString prefix = file.fileName() + u'.';
    QDir folder = file.absoluteDir();
    const QDateTime abandoned = QDateTime::currentDateTimeUtc().addSecs(-abandonedAfterSeconds);
    // Matched here rather than by a name filter: QDir makes a filter a regular expression, which
    // loads and compiles PCRE for every program that opens a settings file.
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        if (name.size() != prefix.size() + randomLength || !name.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        const QStringView suffix = QStringView(name).mid(prefix.size());
        const bool random = std::all_of(suffix.begin(), suffix.end(),
            [](QChar c) { return c.isDigit() || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); });
        if (random && QFileInfo(folder.filePath(name)).lastModified().toUTC() < abandoned)
            folder.remove(name);
    }
}

} // namespace vesk::AtomicFile
