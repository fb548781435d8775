// The music, album sleeve and cleanup widgets in the widget host on a private X server with
// openbox and a private session bus, beside the built main program started as the session starts
// it. With a private sound server and mpv with its MPRIS script: the sleeve shows the cover mpv
// plays, and play/pause clicked with the pointer on the medium and the large music widget pauses and
// plays mpv, both widgets showing it after the main program's reload. With a cache folder in the
// test's own cache home: "Scan cache" clicked on the cleanup widget has the main program scan it,
// and the widget shows the size found. The checks run in a child process on Qt's xcb platform.
#include "app/dashboard/DeskSetupProgress.h"
#include "app/desktop-music/DesktopMusicStore.h"
#include "app/panel/MusicSourceSelection.h"
#include "app/storage/CacheCleanup.h"
#include "platform/bookmarks/Bookmarks.h"
#include "platform/ipc/Endpoint.h"
#include "platform/ipc/MainProgramClient.h"
#include "shared/CacheWidgetStatus.h"
#include "shared/ExchangeFile.h"
#include "shared/Measures.h"
#include "shared/VeskSnapshot.h"
#include "shared/WidgetMusicSnapshot.h"
#include "tests/music/PlayerFiles.h"
#include "tests/widget/linux/WidgetHostFixture.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace vesk::test {
namespace {

using platform::widgets::WidgetFamily;

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A program of this test's own, ended with it.
struct Child {
    QProcess process;
    ~Child()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished();
        }
    }
};

QString playerctl(const QStringList& arguments)
{
    QProcess p;
    p.start(QStringLiteral("playerctl"), QStringList{QStringLiteral("-p"), QStringLiteral("mpv")} + arguments);
    p.waitForFinished(5000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The status word the record player shows: "Playing", "Paused" or none.
QString status(QWidget* face)
{
    if (!face)
        return {};
    auto* line = face->findChild<QWidget*>(QStringLiteral("widget-music-status"));
    return line && line->isVisibleTo(face) ? line->accessibleName() : QString();
}

} // namespace

TEST(MusicWidgetsX11, TheCoverAndPlayPauseThroughTheMainProgram)
{
    if (!isDisplayChild())
        return startDisplayAndRunChild();
    const QString script = mprisScript();
    for (const char* tool : {"mpv", "playerctl"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << tool << " is missing";
    if (script.isEmpty())
        GTEST_SKIP() << "mpv-mpris is missing";
    PrivateBus bus;
    ASSERT_TRUE(bus.start()) << bus.error().toStdString();
    bus.exportEnvironment();
    PrivatePulseServer pulse({PrivatePulseServer::NullSink{QStringLiteral("vesk_music_sink"), QStringLiteral("Out")}});
    if (!pulse.start())
        GTEST_SKIP() << pulse.error().toStdString();
    pulse.exportEnvironment();
    qunsetenv("TALLOWMERE_SIMULATE");

    // mpv, the desktop's music player, plays a tone with a cover beside it.
    const auto& env = TestEnvironment::current();
    QDir().mkpath(env.configHome());
    ASSERT_TRUE(writeFile(env.configHome() + "/mimeapps.list", "[Default Applications]\naudio/mpeg=mpv.desktop\n"));
    const QString album = env.makeFolder(QStringLiteral("album"));
    ASSERT_TRUE(writeFile(album + "/tone.wav", toneWav(600, "Tone Song", "Test Artist", "Test Album")));
    ASSERT_TRUE(writeFile(album + "/cover.jpg", solidJpeg(900)));
    Child mpv;
    mpv.process.start(QStringLiteral("mpv"),
        {QStringLiteral("--no-config"), "--script=" + script, QStringLiteral("--no-video"),
            QStringLiteral("--ao=pulse"), QStringLiteral("--no-terminal"), QStringLiteral("--loop"),
            album + "/tone.wav"});
    ASSERT_TRUE(
        QTest::qWaitFor([] { return playerctl({QStringLiteral("status")}) == QLatin1String("Playing"); }, 15000));

    // The main program as a user left it: the desktop's player chosen.
    const auto snapshot = VeskSnapshot::file(QStringLiteral(VESK_APP_GROUP));
    ASSERT_TRUE(snapshot.has_value());
    ASSERT_TRUE(DesktopMusicStore(snapshot).write(
        MusicSourceSelection{MusicSource::appleMusic, true}, DesktopMusicStore::Key::musicSourceSelection));
    // A returning user: no welcome sheet holds the dashboard open.
    platform::defaults::Defaults::standard(QStringLiteral(VESK_MAIN_IDENTIFIER))
        ->setBoolean(DeskSetupProgress::storageKey, true);
    Child main;
    main.process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    main.process.start(QStringLiteral(VESK_BUNDLE_DIR "/bin/tallowmere"), {});
    ASSERT_TRUE(main.process.waitForStarted(5000));
    const QString folder = QFileInfo(*snapshot).dir().path();
    const auto record = [&] {
        return ExchangeFile::read<WidgetMusicSnapshot>(folder + QStringLiteral("/music-widget-v1.json"));
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return record() && record()->playing == true && record()->artwork; }, 30000))
        << "the main program wrote no playing record with a cover";
    // The user closes the dashboard, a normal window that would cover the widgets below it; the
    // main program stays.
    const auto dashboardShown = [] {
        QString windows;
        runXClient(QStringLiteral("wmctrl"), {QStringLiteral("-l")}, &windows);
        return windows.split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral(" Tallowmere$"))).size() > 0;
    };
    ASSERT_TRUE(QTest::qWaitFor(dashboardShown, 15000));
    ASSERT_EQ(runXClient(
                  QStringLiteral("wmctrl"), {QStringLiteral("-F"), QStringLiteral("-c"), QStringLiteral("Tallowmere")}),
        0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dashboardShown(); }, 10000));
    ASSERT_EQ(main.process.state(), QProcess::Running);

    Host host;
    platform::widgets::DesktopWidgets& desktop = host.start();
    const QUuid music = desktop.add(QStringLiteral("vesk.music"), WidgetFamily::medium, QString(), {80, 80});
    const QUuid large = desktop.add(QStringLiteral("vesk.music"), WidgetFamily::large, QString(), {80, 300});
    const QUuid sleeve = desktop.add(QStringLiteral("vesk.music.sleeve"), WidgetFamily::large, QString(), {500, 80});
    ASSERT_TRUE(QTest::qWaitFor([&] { return status(content(desktop, music)) == QLatin1String("Playing"); }, 15000))
        << status(content(desktop, music)).toStdString();

    // The sleeve shows the cover mpv plays: its red fills the backdrop where the scrim is faint,
    // and the placeholder's grey does not.
    const auto sleeveMiddle = [&] {
        QWidget* face = content(desktop, sleeve);
        if (!face)
            return QColor();
        const QImage shown = face->grab().toImage();
        return shown.pixelColor(shown.width() / 2, int(shown.height() * 0.45));
    };
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QColor c = sleeveMiddle();
            return c.red() > 150 && c.green() < 60 && c.blue() < 60;
        },
        15000))
        << sleeveMiddle().name().toStdString();

    // Play/pause, clicked on the screen, pauses mpv from the medium widget through the main program
    // and plays it again from the large one; both widgets show it after the main program's reload.
    const auto toggle = [&](const QUuid& id) -> QAbstractButton* {
        QWidget* face = content(desktop, id);
        if (!face)
            return nullptr;
        for (auto* button : face->findChildren<QAbstractButton*>())
            if (button->objectName().startsWith(QStringLiteral("widget-music-transport-"))
                && (button->accessibleName() == QStringLiteral("Pause Music")
                    || button->accessibleName() == QStringLiteral("Play Music")))
                return button;
        return nullptr;
    };
    for (const auto& [id, pressed, shown] :
        {std::tuple{music, "Pause Music", "Paused"}, std::tuple{large, "Play Music", "Playing"}}) {
        SCOPED_TRACE(pressed);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(desktop.window(id), 10000));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                QAbstractButton* button = toggle(id);
                return button && button->accessibleName() == QLatin1String(pressed) && button->isVisible()
                    && button->isEnabled();
            },
            15000));
        ASSERT_TRUE(clickOnScreen(*toggle(id)));
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return playerctl({QStringLiteral("status")}) == QLatin1String(shown); }, 10000))
            << desktop.window(id)->notice().toStdString();
        for (const QUuid& widget : {music, large})
            EXPECT_TRUE(
                QTest::qWaitFor([&] { return status(content(desktop, widget)) == QLatin1String(shown); }, 15000))
                << status(content(desktop, widget)).toStdString();
    }
}

TEST(MusicWidgetsX11, ScanCacheThroughTheMainProgram)
{
    if (!isDisplayChild())
        return startDisplayAndRunChild();
    PrivateBus bus;
    ASSERT_TRUE(bus.start()) << bus.error().toStdString();
    bus.exportEnvironment();
    qunsetenv("TALLOWMERE_SIMULATE");

    // An app's cache folder in this test's own cache home, chosen earlier and scanned when it held
    // one small file: the main program remembers it, and the widget's record shows that scan.
    const auto& env = TestEnvironment::current();
    const QString folder = env.cacheHome() + QStringLiteral("/vesk-test-app");
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/blobs")));
    const std::vector<std::pair<QString, int>> cached{
        {QStringLiteral("/index"), 48'000}, {QStringLiteral("/blobs/a"), 310'000}, {QStringLiteral("/blobs/b"), 7'000}};
    std::int64_t cachedBytes = 0;
    for (const auto& [name, size] : cached) {
        ASSERT_TRUE(writeFile(folder + name, QByteArray(size, 'x')));
        cachedBytes += size;
    }
    const auto defaults = platform::defaults::Defaults::standard(QStringLiteral(VESK_MAIN_IDENTIFIER));
    defaults->setData(CacheCleanup::folderBookmarkKey, platform::bookmarks::Bookmarks().create(folder));
    const auto snapshot = VeskSnapshot::file(QStringLiteral(VESK_APP_GROUP));
    ASSERT_TRUE(snapshot.has_value());
    const QString statusFile = QFileInfo(*snapshot).dir().filePath(QStringLiteral("cache-scan-v1.json"));
    QDir().mkpath(QFileInfo(statusFile).path());
    const platform::clock::SystemClock clock;
    ExchangeFile::write(statusFile, CacheWidgetStatus(QStringLiteral("vesk-test-app"), 1'000, 1, clock.now()));

    Child main;
    main.process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    main.process.start(QStringLiteral(VESK_BUNDLE_DIR "/bin/tallowmere"),
        {QString::fromLatin1(platform::ipc::withoutDashboardArgument)});
    ASSERT_TRUE(main.process.waitForStarted(5000));
    // Listening, so the scan reaches it rather than a second start.
    const QString socket = platform::ipc::Endpoint{qEnvironmentVariable("XDG_RUNTIME_DIR"),
        QStringLiteral(VESK_APP_GROUP), QStringLiteral(VESK_MAIN_IDENTIFIER)}
                               .socketPath();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QLocalSocket probe;
            probe.connectToServer(socket);
            return probe.waitForConnected(1000);
        },
        15000));

    Host host;
    platform::widgets::DesktopWidgets& desktop = host.start();
    const QUuid cleanup = desktop.add(QStringLiteral("vesk.cleanup"), WidgetFamily::large, QString(), {80, 80});
    const auto label = [&] {
        QWidget* face = content(desktop, cleanup);
        return face ? face->accessibleName() : QString();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return label() == QStringLiteral("Cleanup, ") + Measures::bytes(1'000); }, 15000))
        << label().toStdString();
    const auto scan = [&]() -> QAbstractButton* {
        QWidget* face = content(desktop, cleanup);
        for (auto* button : face ? face->findChildren<QAbstractButton*>() : QList<QAbstractButton*>())
            if (button->accessibleName() == QStringLiteral("Scan cache"))
                return button;
        return nullptr;
    };
    ASSERT_TRUE(QTest::qWaitForWindowExposed(desktop.window(cleanup), 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return scan() && scan()->isVisible() && scan()->isEnabled(); }, 15000));

    // "Scan cache", clicked on the screen, has the main program scan the folder; the record holds
    // what it found and the widget shows the new size with the main program's reload.
    // A click the window manager takes while it still places the window is made again.
    const auto record = [&] { return ExchangeFile::read<CacheWidgetStatus>(statusFile); };
    bool scanned = false;
    for (int click = 0; click < 3 && !scanned; ++click) {
        ASSERT_TRUE(clickOnScreen(*scan()));
        scanned = QTest::qWaitFor([&] { return record() && record()->files == int(cached.size()); }, 10000);
    }
    EXPECT_TRUE(scanned) << desktop.window(cleanup)->notice().toStdString();
    ASSERT_TRUE(record().has_value());
    EXPECT_EQ(record()->bytes, cachedBytes);
    EXPECT_FALSE(record()->needsFolder);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return label() == QStringLiteral("Cleanup, ") + Measures::bytes(cachedBytes); }, 15000))
        << label().toStdString();
}

} // namespace vesk::test
