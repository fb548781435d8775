// The widget host: loads the widget plug-in from the install tree and puts its widgets on the
// desktop. A second start hands over to the running host (with --gallery, it asks for the gallery)
// and ends; the host ends itself when no widget is placed and the gallery is closed.
#include "platform/widgets/WidgetExtension.h"
#include "platform/widgets/host/DesktopWidgets.h"
#include "platform/widgets/host/LocalWidgetCenter.h"
#include "platform/widgets/host/WidgetGallery.h"
#include "platform/widgets/host/WidgetHost.h"

#include "platform/appearance/DesktopAppearance.h"
#include "platform/bundle/InstallTree.h"
#include "platform/bundle/VersionReport.h"
#include "platform/clock/SystemClock.h"
#include "platform/defaults/Defaults.h"
#include "platform/intents/IntentRegistry.h"
#include "platform/ipc/GalleryRequest.h"
#include "platform/ipc/LocalClient.h"
#include "platform/ipc/LocalServer.h"
#include "platform/ipc/MainProgramClient.h"
#include "platform/login/WidgetHostLoginItems.h"
#include "platform/screens/Screens.h"
#include "platform/services/Services.h"
#include "platform/services/UnixSignals.h"
#include "platform/wake/Wake.h"
#include "platform/windows/Windows.h"
#include "shared/design/Fonts.h"

#include <QApplication>
#include <QJsonDocument>
#include <QTextStream>
#include <QThreadPool>

#include <csignal>

using namespace platform;

int main(int argc, char** argv)
{
    if (bundle::VersionReport::asked(argc, argv)) {
        const QCoreApplication core(argc, argv);
        // The plug-in's record is read from its metadata, without loading its code.
        const widgets::WidgetHost host(bundle::InstallTree::widgetPlugin());
        const auto info = host.metadataInfo();
        return bundle::VersionReport(bundle::Bundle::main(),
            {{QStringLiteral("widget extension"), bundle::InstallTree::widgetPlugin(),
                 info ? bundle::VersionReport::versionLine(bundle::Bundle(*info)) : QString()},
                {QStringLiteral("main program"), bundle::InstallTree::mainProgram()}})
            .print();
    }
    preferX11();
    QApplication app(argc, argv);
    if (!Services::environmentIsValid())
        return 2;
    QApplication::setQuitOnLastWindowClosed(false);
    // Qt shares a large fill among the threads of its global pool. The host repaints a few small
    // windows a few times a minute, and a pooled thread idle for 30 s ends, so nearly every repaint
    // would make its helpers afresh: one helper that stays costs less than the fills it shares.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    QThreadPool::globalInstance()->setExpiryTimeout(-1);
    const bool wantsGallery = app.arguments().contains(QStringLiteral("--gallery"));

    widgets::WidgetHost host(bundle::InstallTree::widgetPlugin());
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (!host.load()) {
        err << host.errorString() << Qt::endl;
        return 1;
    }
    if (app.arguments().contains(QStringLiteral("--list"))) {
        const auto info = host.metadataInfo().value_or(QJsonObject());
        out << "widget extension: " << info.value(QStringLiteral("name")).toString() << " ("
            << info.value(QStringLiteral("identifier")).toString() << ") "
            << info.value(QStringLiteral("shortVersion")).toString() << " build "
            << info.value(QStringLiteral("build")).toString() << Qt::endl;
        for (const auto& widget : host.extension()->widgets())
            out << "widget: " << widget.kind << " " << widget.name << Qt::endl;
        out << "reads itself as: " << QJsonDocument(host.extension()->bundleInfo()).toJson(QJsonDocument::Compact)
            << Qt::endl;
        return 0;
    }

    clock::SystemClock clock;
    ipc::LocalServer server(ipc::Endpoint::widgetHost(), clock);
    server.hold(true);
    switch (server.listen()) {
    case ipc::LocalServer::Start::anotherInstance: {
        if (!wantsGallery)
            return 0;
        const ipc::LocalClient running(ipc::Endpoint::widgetHost(), clock);
        const ipc::Delivery delivery = running.send(ipc::GalleryRequest{});
        if (delivery.status == ipc::Delivery::Status::answered && delivery.reply.ok())
            return 0;
        err << "The running widget host did not open its gallery: " << delivery.reply.error.value_or(QString())
            << Qt::endl;
        return 1;
    }
    case ipc::LocalServer::Start::failed:
        // Without the socket the widgets still show; reloads from Tallowmere then reach nobody.
        err << "The widget host cannot listen for requests: " << server.errorString() << Qt::endl;
        break;
    case ipc::LocalServer::Start::listening:
        break;
    }

    vesk::Fonts::load();
    vesk::Fonts::useForStandardWidgets();
    const Services services = Services::fromEnvironment();
    auto windows = windows::makeWindows(services);
    auto defaults = defaults::Defaults::standard(QStringLiteral("gr.marovin.vesk.widget"));
    auto screens = screens::makeScreens(services, *defaults);
    auto login = login::makeWidgetHostLoginItems(services);
    auto appearance = appearance::makeDesktopAppearance(services);
    auto wake = wake::makeWake(services);
    intents::IntentRegistry registry;
    ipc::MainProgramClient mainProgram(clock);
    widgets::WidgetStore store(widgets::WidgetStore::defaultPath());
    widgets::WidgetExtension& extension = *host.extension();
    widgets::DesktopWidgets desktop(
        {extension, store, clock, *windows, *screens, *login, *appearance, registry, mainProgram});
    widgets::LocalWidgetCenter center(desktop);
    extension.registerIntents(registry, center);

    std::unique_ptr<widgets::WidgetGallery> gallery;
    auto quitWhenIdle = [&] {
        const bool anyShown = std::any_of(desktop.placed().begin(), desktop.placed().end(),
            [&](const widgets::PlacedWidget& widget) { return desktop.window(widget.id) != nullptr; });
        if (!anyShown && !(gallery && gallery->isVisible()))
            QCoreApplication::quit();
    };
    auto openGallery = [&] {
        if (!gallery) {
            gallery = std::make_unique<widgets::WidgetGallery>(extension, desktop, *screens, clock);
            QObject::connect(gallery.get(), &widgets::WidgetGallery::closed, &app, quitWhenIdle, Qt::QueuedConnection);
        }
        gallery->show();
        gallery->raise();
        gallery->activateWindow();
    };
    QObject::connect(&desktop, &widgets::DesktopWidgets::galleryRequested, &app, openGallery);
    QObject::connect(&desktop, &widgets::DesktopWidgets::placedChanged, &app, quitWhenIdle, Qt::QueuedConnection);
    QObject::connect(wake.get(), &wake::Wake::didWake, &desktop, &widgets::DesktopWidgets::askAgain);

    server.handle<ipc::ReloadRequest>([&](const ipc::ReloadRequest& request) {
        desktop.reload(request.kinds);
        return ipc::Reply::success();
    });
    server.handle<ipc::GalleryRequest>([&](const ipc::GalleryRequest&) {
        openGallery();
        return ipc::Reply::success();
    });
    desktop.start();
    if (wantsGallery)
        openGallery();
    server.hold(false);

    UnixSignals quit({SIGTERM, SIGINT, SIGHUP}, [](int) { QCoreApplication::quit(); });
    const int status = app.exec();
    // Requests reach into the parts, so the socket closes before they go.
    server.hold(true);
    return status;
}
