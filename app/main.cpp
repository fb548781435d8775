// Tallowmere, the menu-bar program.
#include "app/shell/MainProgram.h"
#include "platform/bundle/InstallTree.h"
#include "platform/bundle/VersionReport.h"
#include "platform/services/Services.h"
#include "platform/services/UnixSignals.h"

#include <QApplication>

#include <csignal>

int main(int argc, char** argv)
{
    if (platform::bundle::VersionReport::asked(argc, argv)) {
        const QCoreApplication core(argc, argv);
        namespace tree = platform::bundle::InstallTree;
        return platform::bundle::VersionReport(platform::bundle::Bundle::main(),
            {{QStringLiteral("Tallowmere Live Music"), tree::liveMusicHelper()},
                {QStringLiteral("widget host"), tree::widgetHost()},
                {QStringLiteral("widget extension"), tree::widgetPlugin()}})
            .print();
    }
    platform::preferX11();
    QApplication app(argc, argv);
    if (!platform::Services::environmentIsValid())
        return 2;
    QApplication::setApplicationName(QStringLiteral("Tallowmere"));
    QApplication::setQuitOnLastWindowClosed(false);
    platform::UnixSignals quit({SIGTERM, SIGINT, SIGHUP}, [](int) { QCoreApplication::quit(); });

    vesk::MainProgram program(vesk::MainProgram::Environment::fromProcess(QCoreApplication::arguments()));
    if (!program.start())
        return program.handOverStatus();
    // The start-up shows the tray icon and flushes it to the display, which reads pending events:
    // a signal read then came before the event loop it was meant to end.
    if (quit.received())
        return 0;
    return app.exec();
}
