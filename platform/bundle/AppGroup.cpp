#include "platform/bundle/AppGroup.h"

#include "platform/bundle/BundleLog.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

#include <sys/stat.h>
#include <unistd.h>

namespace platform::bundle::AppGroup {

QString dataHome()
{
    const QByteArray xdg = qgetenv("XDG_DATA_HOME");
    // The standards ignore a relative value.
    if (!xdg.isEmpty() && QDir::isAbsolutePath(QString::fromLocal8Bit(xdg)))
        return QString::fromLocal8Bit(xdg);
    return QDir::homePath() + QStringLiteral("/.local/share");
}

std::optional<QString> container(const QString& groupID)
{
    // The identifier names one folder; anything that could leave the data directory is refused.
    if (groupID.isEmpty() || groupID == u"." || groupID == u".." || groupID.contains(u'/')
        || groupID.contains(QChar(0)))
        return std::nullopt;
    const QString path = QDir::cleanPath(dataHome() + u'/' + groupID);
    const QByteArray native = QFile::encodeName(path);
    if (!QFileInfo(path).isDir() && !QDir().mkpath(path))
        return std::nullopt;
    // Made by us or found open to others, the container ends up the user's alone.
    struct stat info {};
    if (::stat(native.constData(), &info) != 0 || info.st_uid != ::geteuid()) {
        qCWarning(lcBundle) << "the container" << path << "does not belong to this user";
        return std::nullopt;
    }
    if ((info.st_mode & 07777) != 0700 && ::chmod(native.constData(), 0700) != 0) {
        qCWarning(lcBundle) << "the container" << path << "could not be made private";
        return std::nullopt;
    }
    return path;
}

} // namespace platform::bundle::AppGroup
