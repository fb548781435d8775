// The login item as the desktop's autostart entry, in a fresh configuration folder: what it writes,
// what the Desktop Entry tools make of it, and how entries of any content read.
#include "platform/login/linux/XdgAutostart.h"

#include "tests/support/TestEnvironment.h"
#include "tests/support/TestServers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

// GLib's headers name struct members `signals`, which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#pragma pop_macro("signals")

#include <csignal>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

namespace platform::login {
namespace {

using Status = LoginItems::Status;
using vesk::test::TestEnvironment;

// An executable stand-in for the program at `path` below the test's home: it writes the arguments
// it was started with, one a line, to "launched" in the home it is given.
QString program(const QString& path)
{
    const QString full = TestEnvironment::current().home() + u'/' + path;
    EXPECT_TRUE(QDir().mkpath(QFileInfo(full).path()));
    QFile file(full);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > \"$HOME/launched\"\n");
    file.close();
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    return full;
}

QString configHome()
{
    return TestEnvironment::current().configHome();
}

QString systemDir()
{
    return TestEnvironment::current().makeFolder(QStringLiteral("xdg-system"));
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// desktop-file-validate's verdict: its exit code, and everything it printed.
std::pair<int, QString> validate(const QString& path)
{
    QProcess validator;
    validator.setProcessChannelMode(QProcess::MergedChannels);
    validator.start(QStringLiteral("desktop-file-validate"), {path});
    if (!validator.waitForFinished(30000))
        return {-1, QStringLiteral("did not finish")};
    return {validator.exitCode(), QString::fromUtf8(validator.readAll())};
}

// Starts the entry as the desktop's session starter does, through GIO, and gives the arguments the
// program saw; none when GIO refuses the entry or the program never ran.
std::optional<QStringList> launchedArguments(const QString& entry)
{
    const QString record = TestEnvironment::current().home() + QStringLiteral("/launched");
    QFile::remove(record);
    GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(QFile::encodeName(entry).constData());
    if (!info)
        return std::nullopt;
    GAppLaunchContext* context = g_app_launch_context_new();
    g_app_launch_context_setenv(context, "HOME", QFile::encodeName(TestEnvironment::current().home()).constData());
    const bool launched = g_app_info_launch(G_APP_INFO(info), nullptr, context, nullptr);
    g_object_unref(context);
    g_object_unref(info);
    if (!launched || !QTest::qWaitFor([&] { return QFileInfo(record).size() > 0; }, 20000))
        return std::nullopt;
    QTest::qWait(50); // the record is written in one go; let it close
    QStringList lines = QString::fromUtf8(readFile(record)).split(u'\n');
    lines.removeLast();
    return lines;
}

TEST(XdgAutostart, OnWritesAnEntryTheStandardsToolsAcceptAndOffRemovesIt)
{
    for (const char* path : {"bin/tallowmere", "My Apps/bin/tallowmere", "it's \"quoted\"/bin/tallowmere",
             "100% $HOME `x` back\\slash/bin/tallowmere"}) {
        SCOPED_TRACE(path);
        XdgAutostart login({configHome(), {systemDir()}, program(QString::fromUtf8(path))});
        EXPECT_EQ(login.status(), Status::notRegistered);
        ASSERT_EQ(login.registerItem(), std::nullopt);
        EXPECT_EQ(login.status(), Status::enabled);
        EXPECT_EQ(login.entryPath(), configHome() + QStringLiteral("/autostart/tallowmere.desktop"));

        const auto [code, said] = validate(login.entryPath());
        EXPECT_EQ(code, 0) << said.toStdString() << readFile(login.entryPath()).toStdString();
        EXPECT_TRUE(said.trimmed().isEmpty()) << said.toStdString();
        // GLib 2.74 looks the program up before it expands "%%", so it refuses such a path; the
        // entry is still the one the standard asks for.
        if (!QString::fromUtf8(path).contains(u'%')) {
            const auto arguments = launchedArguments(login.entryPath());
            ASSERT_TRUE(arguments) << readFile(login.entryPath()).toStdString();
            EXPECT_EQ(*arguments,
                (QStringList{TestEnvironment::current().home() + u'/' + QString::fromUtf8(path),
                    QStringLiteral("--started-at-login")}));
        }

        ASSERT_EQ(login.unregisterItem(), std::nullopt);
        EXPECT_FALSE(QFileInfo::exists(login.entryPath()));
        EXPECT_EQ(login.status(), Status::notRegistered);
        // Off again has nothing to remove and still succeeds.
        EXPECT_EQ(login.unregisterItem(), std::nullopt);
    }
}

TEST(XdgAutostart, EntriesOfAnyContentReadAsTheyWouldStartAndOnReplacesThem)
{
    const QString ours = program(QStringLiteral("bin/tallowmere"));
    const QString other = program(QStringLiteral("bin/other"));
    XdgAutostart login({configHome(), {systemDir()}, ours});
    const QByteArray head = "[Desktop Entry]\nType=Application\nName=Tallowmere\n";
    const struct {
        const char* name;
        QByteArray content;
        Status status;
    } cases[] = {
        {"ours", head + "Exec=" + ours.toUtf8() + " --started-at-login\n", Status::enabled},
        {"ours without the mark", head + "Exec=" + ours.toUtf8() + "\n", Status::enabled},
        {"hidden", head + "Exec=" + ours.toUtf8() + "\nHidden=true\n", Status::notRegistered},
        {"switched off", head + "Exec=" + ours.toUtf8() + "\nX-GNOME-Autostart-enabled=false\n", Status::notRegistered},
        {"another program", head + "Exec=" + other.toUtf8() + " --started-at-login\n", Status::notRegistered},
        {"no Exec", head, Status::notRegistered},
        {"unbalanced quotes", head + "Exec=\"" + ours.toUtf8() + "\n", Status::notRegistered},
        {"not a key file", QByteArray("\x00\xff garbage\n[[", 13), Status::notRegistered},
        {"empty", QByteArray(), Status::notRegistered},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(login.entryPath(), c.content);
        EXPECT_EQ(login.status(), c.status);
        ASSERT_EQ(login.registerItem(), std::nullopt);
        EXPECT_EQ(login.status(), Status::enabled);
        EXPECT_TRUE(readFile(login.entryPath()).contains("--started-at-login"));
    }
}

TEST(XdgAutostart, OffHidesASystemEntryWithAnOverrideOfTheSameName)
{
    const QString ours = program(QStringLiteral("bin/tallowmere"));
    const QString system = systemDir();
    XdgAutostart login({configHome(), {system}, ours});
    writeFile(system + QStringLiteral("/autostart/tallowmere.desktop"),
        "[Desktop Entry]\nType=Application\nName=Tallowmere\nExec=" + ours.toUtf8() + "\n");
    EXPECT_EQ(login.status(), Status::enabled) << "registered by the system";

    ASSERT_EQ(login.unregisterItem(), std::nullopt);
    EXPECT_EQ(login.status(), Status::notRegistered);
    const QByteArray override = readFile(login.entryPath());
    EXPECT_TRUE(override.contains("\nHidden=true\n")) << override.toStdString();
    EXPECT_EQ(validate(login.entryPath()).first, 0) << validate(login.entryPath()).second.toStdString();

    ASSERT_EQ(login.registerItem(), std::nullopt);
    EXPECT_EQ(login.status(), Status::enabled);
    EXPECT_FALSE(readFile(login.entryPath()).contains("Hidden=true"));
}

TEST(XdgAutostart, WithoutItsProgramFileTheItemIsNotFoundAndCannotBeRegistered)
{
    XdgAutostart login({configHome(), {systemDir()}, std::nullopt});
    EXPECT_EQ(login.status(), Status::notFound);
    const auto failure = login.registerItem();
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->contains(QStringLiteral("program file could not be found"))) << failure->toStdString();
    EXPECT_FALSE(QFileInfo::exists(login.entryPath()));
    EXPECT_EQ(login.status(), Status::notFound);
}

TEST(XdgAutostart, AFileInTheAutostartFoldersPlaceGivesTheSystemsError)
{
    XdgAutostart login({configHome(), {systemDir()}, program(QStringLiteral("bin/tallowmere"))});
    writeFile(configHome() + QStringLiteral("/autostart"), "not a folder");
    const auto failure = login.registerItem();
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->startsWith(QStringLiteral("Tallowmere could not be set to open at login: ")))
        << failure->toStdString();
    EXPECT_TRUE(failure->contains(QString::fromLocal8Bit(std::strerror(ENOTDIR)))
        || failure->contains(QString::fromLocal8Bit(std::strerror(EEXIST))))
        << failure->toStdString();
    EXPECT_EQ(login.status(), Status::notRegistered);
    EXPECT_EQ(login.unregisterItem(), std::nullopt) << "with no folder there is nothing to remove";
}

TEST(XdgAutostart, AReadOnlyAutostartFolderGivesTheSystemsError)
{
    if (::geteuid() == 0) {
        GTEST_SKIP() << "a read-only folder does not stop root";
    }
    XdgAutostart login({configHome(), {systemDir()}, program(QStringLiteral("bin/tallowmere"))});
    const QString folder = configHome() + QStringLiteral("/autostart");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const auto failure = login.registerItem();
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_TRUE(failure);
    EXPECT_EQ(login.status(), Status::notRegistered);
}

// Starts the entry's command as the desktop's session starter would, through GIO; the started
// process's id, or 0.
qint64 launchThroughGio(const QString& entry, const QProcessEnvironment& environment)
{
    GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(QFile::encodeName(entry).constData());
    if (!info)
        return 0;
    GAppLaunchContext* context = g_app_launch_context_new();
    for (const QString& key : environment.keys())
        g_app_launch_context_setenv(context, key.toUtf8().constData(), environment.value(key).toUtf8().constData());
    GPid pid = 0;
    GError* error = nullptr;
    const gboolean launched = g_desktop_app_info_launch_uris_as_manager(
        info, nullptr, context, G_SPAWN_DEFAULT, nullptr, nullptr,
        [](GDesktopAppInfo*, GPid started, gpointer data) { *static_cast<GPid*>(data) = started; }, &pid, &error);
    if (error) {
        ADD_FAILURE() << error->message;
        g_error_free(error);
    }
    g_object_unref(context);
    g_object_unref(info);
    return launched ? pid : 0;
}

// Whether the dashboard's window is mapped on the display, as xdotool finds it.
bool dashboardMapped(const vesk::test::PrivateDisplay& display)
{
    QString found;
    display.run(QStringLiteral("xdotool"),
        {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
            QStringLiteral("^Tallowmere$")},
        &found);
    return !found.trimmed().isEmpty();
}

// The process's state letter from /proc, or 0 once it is gone.
char state(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    const qsizetype name = line.lastIndexOf(')');
    return name >= 0 && name + 2 < line.size() ? line[name + 2] : 0;
}

bool running(qint64 pid)
{
    const char now = state(pid);
    return now != 0 && now != 'Z' && now != 'X';
}

// True once the program has installed its own SIGTERM handler, so a SIGTERM asks it to quit.
bool catchesTerm(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:"))
            return line.mid(7).trimmed().toULongLong(nullptr, 16) & (1ULL << (SIGTERM - 1));
    return false;
}

void endProcess(qint64 pid)
{
    ::kill(pid_t(pid), SIGTERM);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !running(pid); }, 10000)) << "the program did not quit";
    if (running(pid))
        ::kill(pid_t(pid), SIGKILL);
    // Reap it when it is ours; GLib may have handed it to another parent.
    ::waitpid(pid_t(pid), nullptr, WNOHANG);
}

TEST(XdgAutostart, TheDesktopsLaunchOfTheEntryStartsTheProgramWithoutTheDashboard)
{
    vesk::test::PrivateDisplay display;
    ASSERT_TRUE(display.start(QStringLiteral("1280x800"))) << display.error().toStdString();
    const QString tallowmere = QStringLiteral(VESK_BUNDLE_DIR) + QStringLiteral("/bin/tallowmere");
    XdgAutostart login({configHome(), {systemDir()}, tallowmere});
    ASSERT_EQ(login.registerItem(), std::nullopt);

    auto environment = display.environment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));

    // A plain start shows the dashboard shortly after launch, so its absence below is the mark's doing.
    QProcess plain;
    plain.setProcessEnvironment(environment);
    plain.start(tallowmere, {});
    ASSERT_TRUE(plain.waitForStarted(5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return dashboardMapped(display); }, 20000))
        << "a plain start never mapped its dashboard";
    ::kill(pid_t(plain.processId()), SIGTERM);
    ASSERT_TRUE(plain.waitForFinished(10000));

    const qint64 pid = launchThroughGio(login.entryPath(), environment);
    ASSERT_NE(pid, 0);
    // GIO's launcher takes the process id first, then becomes the program.
    QList<QByteArray> arguments;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(pid));
            arguments = commandLine.open(QIODevice::ReadOnly) ? commandLine.readAll().split('\0') : QList<QByteArray>();
            return !arguments.isEmpty() && QString::fromLocal8Bit(arguments[0]) == tallowmere;
        },
        10000))
        << arguments.value(0).toStdString();
    ASSERT_GE(arguments.size(), 2);
    EXPECT_EQ(arguments[1], "--started-at-login");
    ASSERT_TRUE(QTest::qWaitFor([&] { return catchesTerm(pid); }, 10000)) << "the program never got going";
    // Well past the moment a plain start shows the dashboard.
    QTest::qWait(3000);
    EXPECT_TRUE(running(pid)) << "the program ended by itself";
    EXPECT_FALSE(dashboardMapped(display));
    endProcess(pid);
}

} // namespace
} // namespace platform::login
