// A stand-in main program for the intent tests: serves the widget intents on the socket of the
// program named by its first argument, noting in $HOME/intent-events how it was started, its hooks
// and the work it was asked for. The music work answers later, and fails for "next".
#include "app/shell/readings/AudioHardware.h"
#include "app/intents/WidgetBackgroundExecution.h"
#include "app/intents/WidgetIntents.h"
#include "platform/audio/SimulatedAudio.h"
#include "platform/clock/SystemClock.h"
#include "platform/intents/IntentRegistry.h"
#include "platform/ipc/LocalServer.h"
#include "platform/services/UnixSignals.h"
#include "platform/widgets/SimulatedWidgetCenter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTimer>

#include <csignal>
#include <cstdio>

namespace {

void note(const QString& line)
{
    QFile file(QDir::home().filePath(QStringLiteral("intent-events")));
    if (file.open(QIODevice::Append))
        file.write((line + u'\n').toUtf8());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    note(QStringLiteral("started ") + app.arguments().mid(2).join(u' '));

    platform::clock::SystemClock clock;
    platform::audio::SimulatedAudio audio;
    vesk::AudioHardware hardware(audio);
    platform::widgets::SimulatedWidgetCenter widgets;
    vesk::WidgetBackgroundExecution execution;
    execution.onBegin = [] { note(QStringLiteral("begin")); };
    execution.onEnd = [] { note(QStringLiteral("end")); };

    vesk::MainProgramIntentWork work;
    work.controlMusic = [&app](vesk::WidgetMusicAction action, vesk::IntentCompletion done) {
        note(QStringLiteral("music ") + vesk::rawText(action));
        QTimer::singleShot(0, &app, [action, done] {
            done(action == vesk::WidgetMusicAction::next
                    ? std::optional(vesk::VeskError(QStringLiteral("No player answered.")))
                    : std::nullopt);
        });
    };
    platform::intents::IntentRegistry registry;
    vesk::registerWidgetIntents(registry, {hardware, widgets, execution, work});

    platform::ipc::LocalServer server(platform::ipc::Endpoint::forProgram(QString::fromLocal8Bit(argv[1])), clock);
    registry.serve(server);
    if (server.listen() != platform::ipc::LocalServer::Start::listening) {
        std::fprintf(stderr, "%s\n", qPrintable(server.errorString()));
        return 1;
    }
    platform::UnixSignals quit({SIGTERM, SIGINT}, [](int) { QCoreApplication::quit(); });
    // Never outlives a test that forgot it.
    QTimer::singleShot(60'000, &app, &QCoreApplication::quit);
    return app.exec();
}
