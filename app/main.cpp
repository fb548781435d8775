// Tallowmere, the menu-bar program.
#include "app/shell/MainProgram.h"
#include "platform/services/Services.h"
#include "platform/services/UnixSignals.h"

#include <QApplication>

#include <csignal>

int main(int argc, char** argv)
{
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
