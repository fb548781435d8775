/*
 * Fills in `UpdaterHost` for the running program, with a variant for simulated services.
 */
#include "platform/updates/UpdaterHost.h"

#include "platform/bundle/InstallTree.h"
#include "platform/services/Services.h"
#include "platform/updates/Signing.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QSysInfo>

namespace platform::updates {

UpdaterHost UpdaterHost::standard()
{
    // The values are matched by position and must follow the order of the struct's fields.
    return UpdaterHost{
        bundle::InstallTree::root(),
        Signing::builtInPublicKey(),
        QSysInfo::currentCpuArchitecture(),
        QStringLiteral(VESK_UPDATE_FEED),
        [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; },
        [](const QUrl& page) { QDesktopServices::openUrl(page); },
    };
}

UpdaterHost UpdaterHost::standard(const Services& services)
{
    UpdaterHost host = standard();
    if (services.simulates(Area::updates)) {
        // With no default, `Updater::feedURL` is empty as long as the settings hold no address,
        // and then no check is scheduled.
        host.defaultFeed.clear();
        // An empty function, not an unset one, so `Updater::chosen` takes its normal path without
        // a warning.
        host.openPage = [](const QUrl&) {};
    }
    return host;
}

} // namespace platform::updates
