#include "platform/bundle/AppGroup.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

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
    if (groupID.isEmpty() || groupID == u"." || groupID == u".." || groupID.contains(u'/') || groupID.contains(QChar(0)))
        return std::nullopt;
    const QString path = QDir::cleanPath(dataHome() + u'/' + groupID);
    if (!QFileInfo(path).isDir()) {
        if (!QDir().mkpath(path))
            return std::nullopt;
        if (::chmod(QFile::encodeName(path).constData(), 0700) != 0)
            return std::nullopt;
    }
    return path;
}

} // namespace platform::bundle::AppGroup
