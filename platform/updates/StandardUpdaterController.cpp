/*
 * Puts the network access, the window driver and the updater together and passes start and check
 * requests to the updater. The updater holds on to the other two, so it is made last and deleted
 * first.
 */
#include "platform/updates/StandardUpdaterController.h"

#include "platform/updates/StandardUserDriver.h"
#include "platform/updates/Updater.h"

#include <QNetworkAccessManager>

namespace platform::updates {

// Members are initialised in the order the header declares them: m_driver has to stay ahead of
// m_updater, because it copies host.inFocus before `host` is moved away.
StandardUpdaterController::StandardUpdaterController(UpdaterHost host, defaults::Defaults& defaults,
    clock::Clock& clock, executor::Executor& executor, const bundle::Bundle& bundle,
    UserDriverDelegate* userDriverDelegate, QObject* parent)
    : QObject(parent),
      m_network(new QNetworkAccessManager(this)),
      m_driver(new StandardUserDriver(userDriverDelegate, host.inFocus, this)),
      m_updater(new Updater(std::move(host), defaults, clock, executor, bundle, *m_network, *m_driver, this))
{}

// The updater goes first: its end cancels transfers that still talk to the driver and the network.
StandardUpdaterController::~StandardUpdaterController()
{
    // Deleting a child also takes it off its parent's list, so QObject's destructor does not
    // delete it again.
    delete m_updater;
}

void StandardUpdaterController::startUpdater()
{
    m_updater->start();
}

void StandardUpdaterController::checkForUpdates()
{
    m_updater->checkForUpdates();
}

} // namespace platform::updates
