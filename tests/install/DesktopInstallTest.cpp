// `cmake --install` into a fresh home: the desktop entry, the icons, the telvar-vesk scheme and the
// program's modules.
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QSvgRenderer>

#include <gtest/gtest.h>

namespace vesk::test {
namespace {

struct Outcome {
    int status = -1;
    QString output;
};

Outcome run(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(60'000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), QString::fromUtf8(process.readAll())};
}

// The environment of a user whose home is the test's own, with no desktop of its own named.
QProcessEnvironment freshUser()
{
    const auto& home = TestEnvironment::current();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name :
        {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID", "DESTDIR"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("HOME"), home.home());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.configHome());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.dataHome());
    environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), home.makeFolder(QStringLiteral("etc-xdg")));
    environment.insert(QStringLiteral("XDG_DATA_DIRS"), home.makeFolder(QStringLiteral("no-system-data")));
    return environment;
}

QString entryValue(const QString& entry, const QString& key)
{
    for (const QString& line : entry.split(u'\n')) {
        if (line.startsWith(key + u'='))
            return line.mid(key.size() + 1);
    }
    return {};
}

TEST(DesktopInstall, GivesTheEntryTheIconsAndTheSchemeHandlerInAFreshHome)
{
    for (const char* tool : {"update-desktop-database", "desktop-file-validate", "xdg-mime"}) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            GTEST_FAIL() << tool << " is not installed; scripts/bootstrap installs it";
    }
    const auto& home = TestEnvironment::current();
    const QProcessEnvironment user = freshUser();
    struct Case {
        QString prefix;
        QString exec; // the Exec line's program, as the standards quote it
    } cases[] = {
        {home.home() + QStringLiteral("/.local"), home.home() + QStringLiteral("/.local/bin/tallowmere")},
        {home.home() + QStringLiteral("/my apps"), u'"' + home.home() + QStringLiteral("/my apps/bin/tallowmere\"")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prefix.toStdString());
        const Outcome install = run(QStringLiteral(VESK_CMAKE_COMMAND),
            {QStringLiteral("--install"), QStringLiteral(VESK_BUILD_DIR), QStringLiteral("--prefix"), c.prefix}, user);
        ASSERT_EQ(install.status, 0) << install.output.toStdString();

        const QString entryPath = c.prefix + QStringLiteral("/share/applications/tallowmere.desktop");
        QFile file(entryPath);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString entry = QString::fromUtf8(file.readAll());
        EXPECT_EQ(entryValue(entry, QStringLiteral("Exec")), c.exec + QStringLiteral(" %u"));
        EXPECT_TRUE(QFileInfo(c.prefix + QStringLiteral("/bin/tallowmere")).isExecutable());
        // The backdrop picture's, the calendar's, the camera's, the event sounds', the updates' and
        // the spectrum's modules, which the program loads from beside its helpers.
        for (const char* module : {"libtallowmere-picture.so", "libtallowmere-calendar.so", "libtallowmere-camera.so",
                 "libtallowmere-sounds.so", "libtallowmere-updates.so", "libtallowmere-spectrum.so"})
            EXPECT_TRUE(QFileInfo::exists(c.prefix + QStringLiteral("/lib/tallowmere/") + QLatin1String(module)))
                << module;
        EXPECT_TRUE(entryValue(entry, QStringLiteral("MimeType"))
                        .split(u';')
                        .contains(QStringLiteral("x-scheme-handler/telvar-vesk")));
        const Outcome validate = run(QStringLiteral("desktop-file-validate"), {entryPath}, user);
        EXPECT_EQ(validate.status, 0) << validate.output.toStdString();

        // The icon the entry names, and the symbolic mark for status hosts, both in hicolor.
        const QString icon = entryValue(entry, QStringLiteral("Icon"));
        for (const QString& path :
            {c.prefix + QStringLiteral("/share/icons/hicolor/scalable/apps/") + icon + QStringLiteral(".svg"),
                c.prefix + QStringLiteral("/share/icons/hicolor/symbolic/apps/") + icon
                    + QStringLiteral("-symbolic.svg")})
            EXPECT_TRUE(QSvgRenderer(path).isValid()) << path.toStdString();
    }

    // The user's own prefix is the one the desktop reads: the scheme opens our entry.
    const Outcome query = run(QStringLiteral("xdg-mime"),
        {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/telvar-vesk")}, user);
    EXPECT_EQ(query.status, 0);
    EXPECT_EQ(query.output.trimmed(), QStringLiteral("tallowmere.desktop"));
}

} // namespace
} // namespace vesk::test
