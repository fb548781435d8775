/*
 * Asks the file manager over D-Bus to show an item and reports by callback whether it did.
 * `reveal` builds on that and opens the containing folder when the answer is no.
 */
#include "platform/workspace/linux/FileManagerReveal.h"

#include "platform/workspace/Reveal.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>

namespace platform::workspace {

void showItems(const QDBusConnection& bus, const QUrl& url, std::function<void(bool)> answered)
{
    if (!bus.isConnected()) {
        // Without a bus the callback runs before this function returns; otherwise it runs later
        // from the event loop.
        answered(false);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"), QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("ShowItems"));
    call.setArguments({QStringList{url.toString(QUrl::FullyEncoded)}, QString()});
    // No reply within 3000 ms counts as an error, so the fallback still comes.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 3000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
        [answered = std::move(answered)](QDBusPendingCallWatcher* done) {
            answered(!done->isError());
            done->deleteLater();
        });
}

void reveal(const QUrl& url)
{
    showItems(QDBusConnection::sessionBus(), url, [url](bool shown) {
        if (!shown)
            QDesktopServices::openUrl(url.adjusted(QUrl::RemoveFilename | QUrl::StripTrailingSlash));
    });
}

} // namespace platform::workspace
