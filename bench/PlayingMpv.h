#pragma once

// mpv, the desktop's music player, playing a looping tone with a cover beside it, over MPRIS on
// the session bus and sound server the environment names.
#include "bench/InProcessProgram.h"
#include "tests/music/PlayerFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace vesk::bench {

struct PlayingMpv {
    QProcess mpv;

    // Empty once mpv runs, else why not. Makes mpv the default audio player of the private home.
    QString start()
    {
        const QString script = test::mprisScript();
        if (script.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("mpv")).isEmpty())
            return QStringLiteral("mpv or mpv-mpris is missing");
        qunsetenv("TALLOWMERE_SIMULATE");
        const QString album = qEnvironmentVariable("HOME") + QStringLiteral("/album");
        QDir().mkpath(album);
        if (!write(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/mimeapps.list"),
                "[Default Applications]\naudio/mpeg=mpv.desktop\n")
            || !write(album + QStringLiteral("/tone.wav"),
                test::toneWav(600, QStringLiteral("Tone Song"), QStringLiteral("Test Artist"), QStringLiteral("Album")))
            || !write(album + QStringLiteral("/cover.jpg"), test::solidJpeg(900)))
            return QStringLiteral("the track could not be written");
        mpv.start(QStringLiteral("mpv"),
            {QStringLiteral("--no-config"), QStringLiteral("--script=") + script, QStringLiteral("--no-video"),
                QStringLiteral("--ao=pulse"), QStringLiteral("--no-terminal"), QStringLiteral("--loop"),
                album + QStringLiteral("/tone.wav")});
        return mpv.waitForStarted() ? QString() : QStringLiteral("mpv did not start");
    }
    ~PlayingMpv()
    {
        mpv.kill();
        mpv.waitForFinished();
    }

private:
    static bool write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }
};

} // namespace vesk::bench
