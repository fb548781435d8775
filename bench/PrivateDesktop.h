#pragma once

// A desktop of the benchmark's own: a private X server with openbox, a session bus and a sound
// server, which this process and everything it starts are pointed at.
#include "tests/support/TestServers.h"

#include <QString>
#include <QStringList>

namespace vesk::bench {

struct PrivateDesktop {
    test::PrivateDisplay display;
    test::PrivateBus bus;
    test::PrivatePulseServer pulse{QStringList{QStringLiteral("vesk_null_bench")}};

    // Empty once all three run and the environment names them; else what failed.
    QString start()
    {
        if (!display.start(QStringLiteral("1920x1080")) || !display.startWindowManager() || !bus.start()
            || !pulse.start())
            return display.error() + bus.error() + pulse.error();
        bus.exportEnvironment();
        pulse.exportEnvironment();
        qputenv("DISPLAY", display.name().toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "xcb");
        return {};
    }
};

} // namespace vesk::bench
