/*
 * Works out the install tree's root from the running program's folder, builds the other paths from
 * it, and loads modules from there. `moduleSymbol` goes through `openModule`, whose handles are
 * not closed here, so functions taken from them stay callable.
 */
#include "platform/bundle/InstallTree.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <dlfcn.h>

namespace platform::bundle::InstallTree {

// "/usr/lib/tallowmere/widgets", "/usr/lib/tallowmere" and "/usr/bin" all give "/usr"; any folder
// without those endings is taken to lie one level below the root.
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

void* openModule(const char* fileName, QString* error)
{
    const QByteArray installed =
        QFile::encodeName(root() + QStringLiteral("/lib/tallowmere/") + QString::fromUtf8(fileName));
    // RTLD_NOW makes a missing symbol fail here, with a reason, and not at a later call.
    void* module = ::dlopen(installed.constData(), RTLD_NOW | RTLD_LOCAL);
    if (module)
        return module;
    // The installed copy's reason (a missing library, a wrong build) matters most, so both are kept.
    const QString first = QString::fromLocal8Bit(::dlerror());
    // The bare name sends the loader through its own search path. The first reason is read before
    // this, since a further dlopen would replace it.
    module = ::dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
    if (!module && error)
        *error = first + QStringLiteral("; ") + QString::fromLocal8Bit(::dlerror());
    return module;
}

void* moduleSymbol(const char* fileName, const char* symbol, QString* error)
{
    QString why;
    void* module = openModule(fileName, &why);
    if (!module) {
        if (error)
            *error = QStringLiteral("it does not load: ") + why;
        return nullptr;
    }
    void* function = ::dlsym(module, symbol);
    // `error` is written on failure only.
    if (!function && error)
        *error = QStringLiteral("it has no ") + QString::fromLatin1(symbol);
    return function;
}

} // namespace platform::bundle::InstallTree
