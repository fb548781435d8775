#pragma once

#include "platform/updates/UpdaterHost.h"

#include <QObject>

class QNetworkAccessManager;

namespace platform::bundle {
class Bundle;
}
namespace platform::defaults {
class Defaults;
}
namespace platform::clock {
class Clock;
}
namespace platform::executor {
class Executor;
}

namespace platform::updates {

class StandardUserDriver;
class Updater;
class UserDriverDelegate;

// The updater with its standard window, made without starting: nothing is checked or scheduled
// until `startUpdater()`.
class StandardUpdaterController final : public QObject {
    Q_OBJECT

public:
    // The delegate of the standard window is not owned and must outlive the controller.
    StandardUpdaterController(UpdaterHost host, defaults::Defaults& defaults, clock::Clock& clock,
        executor::Executor& executor, const bundle::Bundle& bundle, UserDriverDelegate* userDriverDelegate,
        QObject* parent = nullptr);
    ~StandardUpdaterController() override;

    void startUpdater();
    // A user-initiated check.
    void checkForUpdates();

    Updater& updater() { return *m_updater; }
    StandardUserDriver& userDriver() { return *m_driver; }

private:
    QNetworkAccessManager* m_network;
    StandardUserDriver* m_driver;
    Updater* m_updater;
};

} // namespace platform::updates
