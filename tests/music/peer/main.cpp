// A second program that shows the spectrum, for the tests that cross processes.
//   exchange <player pid> <level>   steps the frame file every 0.05 s as a program whose tap
//                                   listens at that level in every band
//   spectrum <player pid>           runs the spectrum service on the sound server (PULSE_SERVER)
//                                   for that player, printing "state <name>" at every change
#include "app/music/MusicSpectrum.h"
#include "app/music/SpectrumExchange.h"
#include "app/shell/readings/AudioHardware.h"
#include "platform/audio/linux/PulseAudioObjects.h"
#include "platform/audio/linux/PulseConnection.h"
#include "platform/audio/linux/PulseProcessTaps.h"
#include "platform/clock/SystemClock.h"
#include "platform/executor/ThreadPoolExecutor.h"
#include "platform/services/UnixSignals.h"
#include "shared/Json.h"

#include <QCoreApplication>
#include <QTimer>

#include <csignal>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    platform::UnixSignals quit({SIGTERM, SIGINT}, [](int) { QCoreApplication::quit(); });
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 64;
    const qint32 player = args[2].toInt();
    platform::clock::SystemClock clock;

    if (args[1] == QLatin1String("exchange") && args.size() == 4) {
        const auto exchange = vesk::SpectrumExchange::make(clock);
        if (!exchange)
            return 1;
        vesk::ProcessSpectrumTap::Snapshot snapshot;
        snapshot.levels.fill(args[3].toFloat());
        snapshot.status = QStringLiteral("listening");
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] { exchange->publishOrRead(snapshot, player); });
        timer.start(50);
        return app.exec();
    }
    if (args[1] == QLatin1String("spectrum")) {
        auto connection = std::make_shared<platform::audio::PulseConnection>();
        platform::audio::PulseAudioObjects objects(connection);
        vesk::AudioHardware hardware(objects);
        platform::audio::PulseProcessTaps taps(connection);
        platform::executor::ThreadPoolExecutor control(1);
        vesk::MusicSpectrum spectrum(vesk::MusicSpectrum::Platform{
            clock, hardware, taps, control, [player](vesk::MusicSource) {
                return std::optional<vesk::MusicSpectrum::Player>(vesk::MusicSpectrum::Player{player, true, {}});
            }});
        QObject::connect(&spectrum, &vesk::MusicSpectrum::stateChanged, [&] {
            std::printf("state %s\n", vesk::rawValue(spectrum.state()).data());
            std::fflush(stdout);
        });
        spectrum.observe(QUuid::createUuid(), true, vesk::MusicSource::appleMusic);
        const int code = app.exec();
        spectrum.observe(QUuid(), false, vesk::MusicSource::appleMusic);
        return code;
    }
    return 64;
}
