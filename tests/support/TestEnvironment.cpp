/*
 * Builds a temporary home with its XDG folders and points this process's environment at it, so
 * code and child processes started later resolve their paths there. The last one constructed is
 * what `current` returns.
 */
#include "tests/support/TestEnvironment.h"

#include <QDir>

#include <sys/stat.h>

namespace vesk::test {

namespace {
TestEnvironment* active = nullptr;
}

TestEnvironment::TestEnvironment() : m_dir(QDir::tempPath() + QStringLiteral("/tallowmere-test-XXXXXX"))
{
    const QString base = m_dir.path();
    // The folders are made before the variables name them; the runtime folder is then limited to
    // its owner, as the XDG rules require.
    for (const QString& sub :
        {configHome(), dataHome(), cacheHome(), runtimeDir(), home() + QStringLiteral("/.local/state")})
        QDir().mkpath(sub);
    ::chmod(QFile::encodeName(runtimeDir()).constData(), 0700);
    qputenv("HOME", QFile::encodeName(base));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome()));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cacheHome()));
    qputenv("XDG_STATE_HOME", QFile::encodeName(home() + QStringLiteral("/.local/state")));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeDir()));
    active = this;
}

TestEnvironment& TestEnvironment::current()
{
    // Needs an environment to have been constructed first, as the pointer starts out null.
    return *active;
}

QString TestEnvironment::makeFolder(const QString& name) const
{
    const QString path = home() + u'/' + name;
    QDir().mkpath(path);
    return path;
}

QString renderPath(const QString& name)
{
    // The folder is set at compile time and lies outside the temporary home, so renders outlast
    // the test.
    QDir().mkpath(QStringLiteral(VESK_RENDER_DIR));
    return QStringLiteral(VESK_RENDER_DIR "/") + name + QStringLiteral(".png");
}

} // namespace vesk::test
