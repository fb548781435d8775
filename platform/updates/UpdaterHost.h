#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>

namespace platform {
class Services;
}

namespace platform::updates {

// What the updater needs of the running program beyond its settings and clocks.
struct UpdaterHost {
    QString installRoot;                       // the running program's install tree
    QByteArray publicKey;                      // Ed25519, raw bytes; feeds and downloads must be signed with it
    QString architecture;                      // the key of this computer's download in the feed
    QString defaultFeed;                       // the feed address while the setting holds none
    std::function<bool()> inFocus;             // the user is working in this program
    std::function<void(const QUrl&)> openPage; // shows a download page

    // The running program: its install tree, the built-in key and feed, the desktop's browser.
    static UpdaterHost standard();
    // As standard, or when the services simulate updates, one with no feed and no browser, which
    // never reaches the network.
    static UpdaterHost standard(const Services& services);
};

} // namespace platform::updates
