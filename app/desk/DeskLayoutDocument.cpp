/*
 * Reads a layout file into memory under a size limit and writes one back, reporting failures as
 * VeskError with the system's reason. The bytes are passed on as they are, without being parsed
 * here.
 */
#include "app/desk/DeskLayoutDocument.h"

#include "app/desk/PersonalDeskFile.h"
#include "shared/VeskError.h"

#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vesk {

namespace {

VeskError unreadable(int error)
{
    return VeskError(
        QStringLiteral("The layout couldn’t be read: %1.").arg(QString::fromLocal8Bit(std::strerror(error))));
}

// Closes the descriptor however the read ends.
struct Descriptor {
    int fd;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

DeskLayoutDocument DeskLayoutDocument::read(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO; the type check
    // below then turns it away with an empty document.
    const Descriptor file{::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    if (file.fd < 0)
        throw unreadable(errno);
    struct stat status {};
    if (::fstat(file.fd, &status) != 0)
        throw unreadable(errno);
    if (!S_ISREG(status.st_mode))
        return {};
    if (status.st_size > PersonalDeskFile::maximumBytes)
        throw VeskError(tooLarge);
    // One byte over the limit, so a file that grows after the size check still shows as too long
    // without being read to its end.
    const qsizetype cap = PersonalDeskFile::maximumBytes + 1;
    QByteArray data(cap, Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < cap) {
        const ssize_t got = ::read(file.fd, data.data() + filled, static_cast<size_t>(cap - filled));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw unreadable(errno);
        }
        if (got == 0)
            break;
        filled += got;
    }
    data.truncate(filled);
    return DeskLayoutDocument{data};
}

void DeskLayoutDocument::write(const QString& path) const
{
    QSaveFile file(path);
    // QSaveFile replaces the target only on commit, so a failed write leaves the earlier file in
    // place.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        throw VeskError(QStringLiteral("The layout couldn’t be saved: %1.").arg(file.errorString()));
}

} // namespace vesk
