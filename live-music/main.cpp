// Tallowmere Live Music, the desktop-player helper.
#include "live-music/LiveMusicApp.h"
#include "platform/services/Services.h"
#include "platform/services/UnixSignals.h"

#include <QApplication>

#include <csignal>

int main(int argc, char** argv)
{
    platform::preferX11();
    // The playing music repaints small parts of the window many times a second: sent over the X
    // connection each needs no shared-memory round trip with the server before the next paint.
    // Read once, as the display connection opens; programs started from here do not inherit it.
    const bool ownChoice = !qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM");
    if (ownChoice)
        qputenv("QT_XCB_NO_MITSHM", "1");
    QApplication app(argc, argv);
    if (ownChoice)
        qunsetenv("QT_XCB_NO_MITSHM");
    if (!platform::Services::environmentIsValid())
        return 2;
    QApplication::setApplicationName(QStringLiteral("Tallowmere Live Music"));
    QApplication::setQuitOnLastWindowClosed(false);
    platform::UnixSignals quit({SIGTERM, SIGINT, SIGHUP}, [](int) { QCoreApplication::quit(); });
    vesk::LiveMusicApp::main();
    return 0;
}
