/*
 * Runs the built programs from their install tree as real processes and checks how they start,
 * what they load, how they reach each other and how they end. They are steered from outside: by
 * arguments, by environment variables and by the store in the build's App Group, whose switch
 * decides whether the music helper keeps running. Before a test sends SIGTERM it waits until the
 * program catches that signal, because one sent sooner would simply kill it. Programs that are
 * expected to end by themselves get no signal, only a time limit.
 */
#include "app/desktop-music/DesktopMusicStore.h"
#include "app/desktop-music/PlayerFootprint.h"
#include "platform/clock/SystemClock.h"
#include "platform/ipc/LocalClient.h"
#include "shared/VeskSnapshot.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// The paths appended to this start with a slash, so it has to be the folder itself without one at
// its end.
const QString bundle = QStringLiteral(VESK_BUNDLE_DIR);

// True once the process has installed its own SIGTERM handler, so a SIGTERM is a request to quit.
bool catchesTerm(qint64 pid)
{
    // A process that has already gone has no such file and counts as not catching the signal;
    // callers therefore also look at the process state.
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:")) {
            bool ok = false;
            // The line holds a hexadecimal mask in which signal n has bit n-1. SIGTERM is 15, so
            // bit 14, or 0x4000, is tested: a mask ending in 4002 has it set, one ending in 0002
            // does not. The first 7 characters are the label "SigCgt:".
            const qulonglong mask = line.mid(7).trimmed().toULongLong(&ok, 16);
            return ok && (mask & (1ULL << (SIGTERM - 1)));
        }
    return false;
}

// Starts from this process's environment, so the programs share the test's folders, and adds the
// Qt platform that needs no display.
QProcessEnvironment offscreen()
{
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

// The store as the built programs find it: in the container of the build's App Group.
vesk::DesktopMusicStore helperStore()
{
    return vesk::DesktopMusicStore(vesk::VeskSnapshot::file(QStringLiteral(VESK_APP_GROUP)));
}

} // namespace

// The parameter is a program's path below the bundle folder.
class Program : public ::testing::TestWithParam<const char*> {};

TEST_P(Program, StartsAndQuitsCleanlyOnSigterm)
{
    // The helper runs only while the player is on.
    if (QString::fromLatin1(GetParam()).endsWith(QLatin1String("live-music"))) {
        // Written before the start, since a helper that finds the player off ends at once and
        // would never come to catch the signal.
        ASSERT_TRUE(helperStore().write(true, vesk::DesktopMusicStore::Key::enabled));
    }
    QProcess process;
    process.setProcessEnvironment(offscreen());
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The widget host runs while a widget is placed or its gallery is open.
    const bool host = QString::fromLatin1(GetParam()).endsWith(QLatin1String("widget-host"));
    process.start(
        bundle + QString::fromLatin1(GetParam()), host ? QStringList{QStringLiteral("--gallery")} : QStringList{});
    ASSERT_TRUE(process.waitForStarted(5000)) << process.errorString().toStdString();
    // The second condition ends the wait early when the program dies. The wait succeeds in both
    // cases, so the state has to be checked afterwards to tell them apart.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return catchesTerm(process.processId()) || process.state() != QProcess::Running; }, 10000));
    ASSERT_EQ(process.state(), QProcess::Running) << "the program ended by itself";
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    ASSERT_TRUE(process.waitForFinished(10000));
    // A program killed by the signal would count as a crash exit, and its exit code would then
    // mean nothing; so both are checked.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
}

// Applies to every parameterised test of this fixture, including the one that follows.
INSTANTIATE_TEST_SUITE_P(InstallTree, Program,
    ::testing::Values(
        "/bin/tallowmere", "/lib/tallowmere/tallowmere-live-music", "/lib/tallowmere/tallowmere-widget-host"));

TEST_P(Program, RefusesToStartWithAnUnknownSimulatedArea)
{
    QProcess process;
    auto env = offscreen();
    // Only the second name is misspelt. The message must pick out that one, without the space
    // after the comma.
    env.insert(QStringLiteral("TALLOWMERE_SIMULATE"), QStringLiteral("audio, scrren"));
    process.setProcessEnvironment(env);
    process.start(bundle + QString::fromLatin1(GetParam()), {});
    // No signal is sent: the program has to give up by itself before it gets as far as running.
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitCode(), 2);
    EXPECT_TRUE(process.readAllStandardError().contains(
        "TALLOWMERE_SIMULATE names \xe2\x80\x9cscrren\xe2\x80\x9d, which is no area."));
}

// The image, calendar, camera, event sound, update and transform libraries live in modules that load
// on the first picture store, calendar read, use of the camera, event sound, update check and
// spectrum; a start that does none maps none of them, nor, without a stored picture, any image
// format's plug-in.
TEST(MainProgramStart, LoadsNeitherTheImageNorTheCalendarNorTheCameraLibraries)
{
    // The modules must exist under these names, or their absence from the memory map below would
    // prove nothing.
    for (const char* module : {"libtallowmere-picture.so", "libtallowmere-calendar.so", "libtallowmere-camera.so",
             "libtallowmere-sounds.so", "libtallowmere-updates.so", "libtallowmere-spectrum.so"})
        EXPECT_TRUE(QFile::exists(bundle + QStringLiteral("/lib/tallowmere/") + QLatin1String(module))) << module;
    QProcess process;
    process.setProcessEnvironment(offscreen());
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(bundle + QStringLiteral("/bin/tallowmere"), {QStringLiteral("--without-dashboard")});
    ASSERT_TRUE(process.waitForStarted(5000)) << process.errorString().toStdString();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return catchesTerm(process.processId()) || process.state() != QProcess::Running; }, 10000));
    QTest::qWait(2000); // well past the tray
    // Checked again after the pause, because the map of a program that has ended would be empty or
    // missing.
    ASSERT_EQ(process.state(), QProcess::Running);
    QFile maps(QStringLiteral("/proc/%1/maps").arg(process.processId()));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    // Guards the checks that follow: an empty map would pass every one of them.
    EXPECT_TRUE(mapped.contains("libQt6Core")) << "the maps list the program's libraries";
    // The names are searched for within the mapped paths, so they match whatever version follows
    // them. "imageformats/" is a folder and covers every plug-in in it.
    for (const char* library : {"libvips", "libecal", "libedataserver", "libgst", "libcanberra", "libsodium",
             "libarchive", "libtallowmere-picture", "libtallowmere-calendar", "libtallowmere-camera",
             "libtallowmere-sounds", "libtallowmere-updates", "libfftw3f", "libtallowmere-spectrum", "imageformats/"})
        EXPECT_FALSE(mapped.contains(library)) << library;
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    ASSERT_TRUE(process.waitForFinished(10000));
}

TEST(WidgetHost, ListsThePluginsOwnInfoRecord)
{
    QProcess host;
    host.setProcessEnvironment(offscreen());
    // With --list the host prints what it found and ends, so the output is read only after it has
    // finished.
    host.start(bundle + QStringLiteral("/lib/tallowmere/tallowmere-widget-host"), {QStringLiteral("--list")});
    ASSERT_TRUE(host.waitForFinished(10000));
    ASSERT_EQ(host.exitCode(), 0) << host.readAllStandardError().toStdString();
    const QString out = QString::fromUtf8(host.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QStringLiteral("widget extension: Tallowmere_Widget (gr.marovin.vesk.widget)")))
        << out.toStdString();

    // The plug-in's code reads its own record, not the host's.
    const QString self = out.section(QStringLiteral("reads itself as: "), 1).trimmed();
    const QJsonObject info = QJsonDocument::fromJson(self.toUtf8()).object();
    EXPECT_EQ(info.value(QStringLiteral("identifier")).toString(), QStringLiteral("gr.marovin.vesk.widget"));
    // A missing key also reads as an empty text, so this covers both an absent and an empty value.
    EXPECT_FALSE(info.value(QStringLiteral("VeskAppGroup")).toString().isEmpty());
    EXPECT_FALSE(info.value(QStringLiteral("build")).toString().isEmpty());
}

TEST(WidgetHost, EndsByItselfWithNothingPlacedAndNoGallery)
{
    QProcess host;
    host.setProcessEnvironment(offscreen());
    // Neither a placed widget nor --gallery gives the host a reason to stay, so it must end
    // without a signal. This is why the tests that need a running host pass --gallery.
    host.start(bundle + QStringLiteral("/lib/tallowmere/tallowmere-widget-host"), {});
    ASSERT_TRUE(host.waitForFinished(10000));
    EXPECT_EQ(host.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(host.exitCode(), 0) << host.readAllStandardError().toStdString();
}

TEST(WidgetHost, ASecondStartHandsTheGalleryOverAndReloadsReachTheRunningHost)
{
    QProcess first;
    first.setProcessEnvironment(offscreen());
    first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    first.start(bundle + QStringLiteral("/lib/tallowmere/tallowmere-widget-host"), {QStringLiteral("--gallery")});
    ASSERT_TRUE(first.waitForStarted(5000));
    // The first host must be up before the second starts, or the second could find nobody to hand
    // the gallery to.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return catchesTerm(first.processId()) || first.state() != QProcess::Running; }, 10000));
    ASSERT_EQ(first.state(), QProcess::Running);

    QProcess second;
    second.setProcessEnvironment(offscreen());
    second.start(bundle + QStringLiteral("/lib/tallowmere/tallowmere-widget-host"), {QStringLiteral("--gallery")});
    // The second process has to end by itself with success while the first one stays.
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    EXPECT_EQ(first.state(), QProcess::Running);

    // What the main program's widget center sends, answered by the running host.
    platform::clock::SystemClock clock;
    // The built programs' group, which this test program does not carry.
    const platform::ipc::Endpoint endpoint{qEnvironmentVariable("XDG_RUNTIME_DIR"), QStringLiteral(VESK_APP_GROUP),
        QStringLiteral("gr.marovin.vesk.widget")};
    const platform::ipc::LocalClient client(endpoint, clock);
    const auto delivery = client.send(platform::ipc::ReloadRequest{{QStringLiteral("vesk.clock")}});
    // Reaching the host and being accepted by it are separate results: the status tells that an
    // answer came, the reply what it was.
    EXPECT_EQ(delivery.status, platform::ipc::Delivery::Status::answered);
    EXPECT_TRUE(delivery.reply.ok());
    // A request that names no widget kind is valid too and must be accepted like the one before.
    const auto all = client.send(platform::ipc::ReloadRequest{});
    EXPECT_TRUE(all.reply.ok());

    ::kill(static_cast<pid_t>(first.processId()), SIGTERM);
    ASSERT_TRUE(first.waitForFinished(10000));
    EXPECT_EQ(first.exitCode(), 0);
}

TEST(LiveMusicHelper, EndsAtOnceWithoutAWindowWhileThePlayerIsOffOrUnset)
{
    using Key = vesk::DesktopMusicStore::Key;
    const auto store = helperStore();
    for (const bool written : {false, true}) {
        SCOPED_TRACE(written ? "off" : "unset");
        if (written) {
            ASSERT_TRUE(store.write(false, Key::enabled));
        }
        // No signal is sent in either round. The helper has to read the switch and leave on its
        // own, and a switch that is not set must work like one that is off.
        QProcess helper;
        helper.setProcessEnvironment(offscreen());
        helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        helper.start(bundle + QStringLiteral("/lib/tallowmere/tallowmere-live-music"), {});
        ASSERT_TRUE(helper.waitForFinished(10000));
        EXPECT_EQ(helper.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(helper.exitCode(), 0);
        // A helper that shows the player records its footprint in the store, as the next test
        // relies on; no record means that it never got that far.
        EXPECT_EQ(store.read<vesk::PlayerFootprint>(Key::footprint), std::nullopt);
    }
}

TEST(LiveMusicHelper, ShowsThePlayerWhileOnAndEndsWhenTheMainProgramSwitchesItOff)
{
    using Key = vesk::DesktopMusicStore::Key;
    const auto store = helperStore();
    // Set before the start, because the helper ends at once when it finds the player off.
    ASSERT_TRUE(store.write(true, Key::enabled));
    QProcess helper;
    auto env = offscreen();
    env.insert(QStringLiteral("TALLOWMERE_SIMULATE"), QStringLiteral("screens")); // the offscreen display lists none
    helper.setProcessEnvironment(env);
    helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    helper.start(bundle + QStringLiteral("/lib/tallowmere/tallowmere-live-music"), {});
    ASSERT_TRUE(helper.waitForStarted(5000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The pid must be that of this helper, so a record left in the store by an earlier one
            // does not end the wait.
            const auto footprint = store.read<vesk::PlayerFootprint>(Key::footprint);
            return footprint && footprint->pid == helper.processId();
        },
        10000));
    EXPECT_EQ(helper.state(), QProcess::Running);

    // Writing the switch is all the test does here. The running helper has to notice the change in
    // the store and end with success, without a signal.
    ASSERT_TRUE(store.write(false, Key::enabled));
    ASSERT_TRUE(helper.waitForFinished(10000));
    EXPECT_EQ(helper.exitCode(), 0);
}
