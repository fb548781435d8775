// Tallowmere Live Music, the desktop-player helper.
#include "live-music/LiveMusicApp.h"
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
    QApplication::setApplicationName(QStringLiteral("Tallowmere Live Music"));
    QApplication::setQuitOnLastWindowClosed(false);
    platform::UnixSignals quit({SIGTERM, SIGINT, SIGHUP}, [](int) { QCoreApplication::quit(); });
    vesk::LiveMusicApp::main();
    return 0;
}
