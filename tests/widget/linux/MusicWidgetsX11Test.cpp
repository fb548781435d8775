// The music and album sleeve widgets in the widget host on a private X server with openbox, a
// private session bus and sound server, beside mpv with its MPRIS script and the built main
// program: the sleeve shows the cover mpv plays, and play/pause on the music widget pauses mpv and
// the widget shows it after the main program's reload. The checks run in a child process on Qt's
// xcb platform.
#include "app/desktop-music/DesktopMusicStore.h"
#include "app/panel/MusicSourceSelection.h"
#include "shared/ExchangeFile.h"
#include "shared/VeskSnapshot.h"
#include "shared/WidgetMusicSnapshot.h"
#include "tests/music/PlayerFiles.h"
#include "tests/widget/linux/WidgetHostFixture.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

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

    Host host;
    platform::widgets::DesktopWidgets& desktop = host.start();
    const QUuid music = desktop.add(QStringLiteral("vesk.music"), WidgetFamily::medium, QString(), {80, 80});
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

    // Play/pause on the widget pauses mpv through the main program; the widget shows it with the
    // main program's reload.
    QWidget* face = content(desktop, music);
    ASSERT_NE(face, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(desktop.window(music), 10000));
    // Back 10 s, previous, play/pause, next, forward 10 s.
    auto* toggle = face->findChild<QAbstractButton*>(QStringLiteral("widget-music-transport-3"));
    ASSERT_NE(toggle, nullptr);
    ASSERT_EQ(toggle->accessibleName(), QStringLiteral("Pause Music"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return toggle->isVisible() && toggle->isEnabled(); }, 5000));
    toggle->click();
    EXPECT_TRUE(QTest::qWaitFor([] { return playerctl({QStringLiteral("status")}) == QLatin1String("Paused"); }, 10000))
        << desktop.window(music)->notice().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return status(content(desktop, music)) == QLatin1String("Paused"); }, 15000))
        << status(content(desktop, music)).toStdString();
}

} // namespace vesk::test
