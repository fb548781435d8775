#include "platform/bundle/InstallTree.h"

#include <QCoreApplication>
#include <QDir>

namespace platform::bundle::InstallTree {

QString rootFor(const QString& applicationDir)
{
    const QString dir = QDir::cleanPath(applicationDir);
    if (dir.endsWith(QStringLiteral("/lib/tallowmere/widgets")))
        return QDir::cleanPath(dir + QStringLiteral("/../../.."));
    if (dir.endsWith(QStringLiteral("/lib/tallowmere")))
        return QDir::cleanPath(dir + QStringLiteral("/../.."));
    return QDir::cleanPath(dir + QStringLiteral("/.."));
}

QString root()
{
    return rootFor(QCoreApplication::applicationDirPath());
}

QString mainProgram()
{
    return root() + QStringLiteral("/bin/tallowmere");
}
QString liveMusicHelper()
{
    return root() + QStringLiteral("/lib/tallowmere/tallowmere-live-music");
}
QString widgetHost()
{
    return root() + QStringLiteral("/lib/tallowmere/tallowmere-widget-host");
}
QString programIcon()
{
    return root() + QStringLiteral("/share/icons/hicolor/scalable/apps/tallowmere.svg");
}
QString widgetPlugin()
{
    return root() + QStringLiteral("/lib/tallowmere/widgets/libtallowmere_widget.so");
}

} // namespace platform::bundle::InstallTree
