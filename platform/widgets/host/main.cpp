// The widget host: loads the widget plug-in from the install tree and lists it.
#include "platform/widgets/WidgetExtension.h"
#include "platform/widgets/host/WidgetHost.h"

#include "platform/services/Services.h"
#include "platform/services/UnixSignals.h"

#include <QApplication>
#include <QDir>
#include <QJsonDocument>
#include <QTextStream>

#include <csignal>

int main(int argc, char** argv)
{
    platform::preferX11();
    QApplication app(argc, argv);
    if (!platform::Services::environmentIsValid())
        return 2;
    QApplication::setQuitOnLastWindowClosed(false);

    const QString plugin =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("widgets/libtallowmere_widget.so"));
    platform::widgets::WidgetHost host(plugin);
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (!host.load()) {
        err << host.errorString() << Qt::endl;
        return 1;
    }
    const auto info = host.metadataInfo().value_or(QJsonObject());
    out << "widget extension: " << info.value(QStringLiteral("name")).toString() << " ("
        << info.value(QStringLiteral("identifier")).toString() << ") "
        << info.value(QStringLiteral("shortVersion")).toString() << " build "
        << info.value(QStringLiteral("build")).toString() << Qt::endl;
    out << "reads itself as: " << QJsonDocument(host.extension()->bundleInfo()).toJson(QJsonDocument::Compact)
        << Qt::endl;

    if (app.arguments().contains(QStringLiteral("--list")))
        return 0;
    platform::UnixSignals quit({SIGTERM, SIGINT, SIGHUP}, [](int) { QCoreApplication::quit(); });
    return app.exec();
}
