// The Debian package of this build tree: made by scripts/package, checked by lintian, unpacked into
// a temporary root, and its programs started from there.
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

struct Outcome {
    int status = -1;
    QString out;
    QString err;
};

Outcome run(const QString& program, const QStringList& arguments, int timeoutMs = 60'000)
{
    QProcess process;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit)
        return {-1, QString(), process.errorString() + QString::fromUtf8(process.readAllStandardError())};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
        QString::fromUtf8(process.readAllStandardError())};
}

QString field(const QString& package, const char* name)
{
    return run(QStringLiteral("dpkg-deb"), {QStringLiteral("--field"), package, QLatin1String(name)}).out.trimmed();
}

QString entryLine(const QString& path, const QString& key)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("(no file at %1)").arg(path);
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n'))
        if (line.startsWith(key + u'='))
            return line.mid(key.size() + 1);
    return {};
}

TEST(DebianPackage, InstallsATreeWhoseProgramsFindEachOtherFromWhereTheyAre)
{
    for (const char* tool : {"dpkg-deb", "dpkg-shlibdeps", "lintian"}) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            GTEST_FAIL() << tool << " is not installed; scripts/bootstrap installs it";
    }
    const auto& home = vesk::test::TestEnvironment::current();
    const QString out = home.makeFolder(QStringLiteral("out"));
    // lintian's errors fail the script; the package's path is its last line.
    const Outcome made = run(QStringLiteral(VESK_TEST_SOURCE_DIR "/../scripts/package"),
        {QStringLiteral("--built"), QStringLiteral(VESK_BUILD_DIR), out}, 240'000);
    ASSERT_EQ(made.status, 0) << made.out.toStdString() << made.err.toStdString();
    const QString package = made.out.trimmed().split(u'\n').last();
    EXPECT_TRUE(QFileInfo(package).fileName().startsWith(QStringLiteral("tallowmere_1.0.0-"))) << package.toStdString();
    EXPECT_TRUE(package.endsWith(QStringLiteral("_amd64.deb"))) << package.toStdString();

    // dpkg-shlibdeps found the libraries, the modules' too, and the services are recommended, not required.
    const QString depends = field(package, "Depends");
    for (const char* needed : {"libqt6widgets6", "libpulse0", "libcanberra0", "libsodium23", "fonts-roboto-unhinted"})
        EXPECT_TRUE(depends.contains(QLatin1String(needed))) << needed << " in " << depends.toStdString();
    EXPECT_FALSE(depends.contains(QLatin1String("evolution-data-server"))) << depends.toStdString();
    const QString recommends = field(package, "Recommends");
    for (const char* service : {"evolution-data-server", "pulseaudio | pipewire-pulse", "bluez", "bluez-obexd"})
        EXPECT_TRUE(recommends.contains(QLatin1String(service))) << service << " in " << recommends.toStdString();
    // No maintainer scripts of our own: Debian's triggers refresh the desktop database and the icon
    // cache. CPack adds an ldconfig call for any library under /usr/lib, which is all its scripts do.
    const QString control = home.makeFolder(QStringLiteral("control"));
    ASSERT_EQ(run(QStringLiteral("dpkg-deb"), {QStringLiteral("--control"), package, control}).status, 0);
    for (const char* name : {"preinst", "prerm", "config"})
        EXPECT_FALSE(QFileInfo::exists(control + u'/' + QLatin1String(name))) << name;
    for (const char* name : {"postinst", "postrm"}) {
        QFile script(control + u'/' + QLatin1String(name));
        if (!script.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& row : script.readAll().split('\n')) {
            const QByteArray command = row.trimmed();
            EXPECT_TRUE(command.isEmpty() || command.startsWith('#') || command == "set -e" || command == "ldconfig"
                || command == "fi" || command.startsWith("if [ \"$1\" = "))
                << name << ": " << command.toStdString();
        }
    }

    const QString root = home.makeFolder(QStringLiteral("root"));
    ASSERT_EQ(run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), package, root}).status, 0);
    const QString usr = root + QStringLiteral("/usr");
    for (const char* path :
        {"/bin/tallowmere", "/lib/tallowmere/tallowmere-live-music", "/lib/tallowmere/tallowmere-widget-host",
            "/lib/tallowmere/widgets/libtallowmere_widget.so", "/lib/tallowmere/libtallowmere-audio.so",
            "/lib/tallowmere/libtallowmere-sounds.so", "/lib/tallowmere/libtallowmere-updates.so",
            "/lib/tallowmere/libtallowmere-spectrum.so", "/share/icons/hicolor/scalable/apps/tallowmere.svg",
            "/share/doc/tallowmere/copyright", "/share/doc/tallowmere/changelog.Debian.gz"})
        EXPECT_TRUE(QFileInfo::exists(usr + QLatin1String(path))) << path;
    // The entries start the installed programs, not the staging folder's copies.
    EXPECT_EQ(entryLine(usr + QStringLiteral("/share/applications/tallowmere.desktop"), QStringLiteral("Exec")),
        QStringLiteral("/usr/bin/tallowmere %u"));
    EXPECT_TRUE(
        entryLine(usr + QStringLiteral("/share/applications/tallowmere-widgets.desktop"), QStringLiteral("Exec"))
            .startsWith(QStringLiteral("/usr/lib/tallowmere/tallowmere-widget-host")));
    EXPECT_TRUE(entryLine(usr + QStringLiteral("/share/applications/tallowmere.desktop"), QStringLiteral("MimeType"))
                    .contains(QStringLiteral("x-scheme-handler/telvar-vesk")));

    // Started from the unpacked root, each program names the parts it found beside it, none in the
    // build tree.
    const Outcome main = run(usr + QStringLiteral("/bin/tallowmere"), {QStringLiteral("--version")});
    EXPECT_EQ(main.status, 0) << main.err.toStdString();
    EXPECT_TRUE(main.out.startsWith(QStringLiteral("Tallowmere 1.0.0 (build "))) << main.out.toStdString();
    for (const QString& part :
        {QStringLiteral("Tallowmere Live Music: ") + usr + QStringLiteral("/lib/tallowmere/tallowmere-live-music"),
            QStringLiteral("widget host: ") + usr + QStringLiteral("/lib/tallowmere/tallowmere-widget-host"),
            QStringLiteral("widget extension: ") + usr
                + QStringLiteral("/lib/tallowmere/widgets/libtallowmere_widget.so")})
        EXPECT_TRUE(main.out.contains(part)) << part.toStdString() << "\nin:\n" << main.out.toStdString();

    const QString hostProgram = usr + QStringLiteral("/lib/tallowmere/tallowmere-widget-host");
    const Outcome host = run(hostProgram, {QStringLiteral("--version")});
    EXPECT_EQ(host.status, 0) << host.err.toStdString();
    EXPECT_TRUE(host.out.startsWith(QStringLiteral("Tallowmere Widgets 1.0.0 (build "))) << host.out.toStdString();
    EXPECT_TRUE(host.out.contains(QStringLiteral("widget extension: Tallowmere_Widget 1.0.0 (build ")))
        << host.out.toStdString();
    EXPECT_TRUE(host.out.contains(QStringLiteral("main program: ") + usr + QStringLiteral("/bin/tallowmere")))
        << host.out.toStdString();
    // The stripped plug-in still loads in the host and lists its widgets.
    const Outcome list = run(hostProgram, {QStringLiteral("--list")});
    EXPECT_EQ(list.status, 0) << list.err.toStdString();
    EXPECT_TRUE(list.out.contains(QStringLiteral("widget: "))) << list.out.toStdString();

    // A tree with a part taken away says which, and fails.
    ASSERT_TRUE(QFile::remove(usr + QStringLiteral("/lib/tallowmere/tallowmere-widget-host")));
    const Outcome broken = run(usr + QStringLiteral("/bin/tallowmere"), {QStringLiteral("--version")});
    EXPECT_EQ(broken.status, 1);
    EXPECT_TRUE(broken.err.contains(QStringLiteral("widget host is missing: no file at ") + hostProgram))
        << broken.err.toStdString();
}

} // namespace
