/*
 * Builds the socket and lock paths from the runtime folder, the group and the program identifier,
 * and tells whether they can be used. The factories take what the environment and the bundle
 * record hold, empty values included, so problem() has to be asked before the paths are used. With
 * /run/user/1000, group g and program p the socket is /run/user/1000/g/p.sock.
 */
#include "platform/ipc/Endpoint.h"

#include "platform/bundle/AppGroup.h"
#include "platform/bundle/Bundle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/un.h>

namespace platform::ipc {

namespace {

// One path component: nothing that could leave the runtime folder.
bool isComponent(const QString& name)
{
    // A slash would add a level, and a zero character would end the path early in system calls.
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') && !name.contains(QChar(0));
}

} // namespace

Endpoint Endpoint::forProgram(const QString& bundleID)
{
    // A missing group becomes an empty name, which problem() reports.
    const auto group = bundle::Bundle::main().text(QString::fromLatin1(bundle::AppGroup::infoKey)).value_or(QString());
    return Endpoint{QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR")), group, bundleID};
}

Endpoint Endpoint::own()
{
    return forProgram(bundle::Bundle::main().identifier());
}
Endpoint Endpoint::mainProgram()
{
    return forProgram(QStringLiteral(VESK_MAIN_IDENTIFIER));
}
Endpoint Endpoint::widgetHost()
{
    return forProgram(QStringLiteral(VESK_WIDGET_IDENTIFIER));
}

QString Endpoint::folder() const
{
    return runtimeDir + u'/' + groupID;
}
QString Endpoint::socketPath() const
{
    return folder() + u'/' + bundleID + QStringLiteral(".sock");
}
QString Endpoint::lockPath() const
{
    return folder() + u'/' + bundleID + QStringLiteral(".lock");
}

QString Endpoint::problem() const
{
    if (runtimeDir.isEmpty())
        return QStringLiteral("XDG_RUNTIME_DIR is not set.");
    // The standards ignore a relative value.
    if (!QDir::isAbsolutePath(runtimeDir))
        return QStringLiteral("XDG_RUNTIME_DIR (%1) is not an absolute path.").arg(runtimeDir);
    if (!QFileInfo(runtimeDir).isDir())
        return QStringLiteral("The runtime folder %1 does not exist.").arg(runtimeDir);
    if (!isComponent(groupID))
        return QStringLiteral("The group identifier \"%1\" cannot name a folder.").arg(groupID);
    if (!isComponent(bundleID))
        return QStringLiteral("The bundle identifier \"%1\" cannot name a socket.").arg(bundleID);
    // Counts encoded bytes, as a non-ASCII character can take several, and keeps one for the
    // closing zero: with Linux's 108-byte sun_path, 107 fit.
    if (static_cast<std::size_t>(QFile::encodeName(socketPath()).size()) >= sizeof(sockaddr_un::sun_path))
        return QStringLiteral("The socket path %1 is too long.").arg(socketPath());
    return {};
}

} // namespace platform::ipc
