#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace platform::executor {
class Executor;
}

namespace vesk::SpotifyArtwork {

// Only https on Spotify's image hosts (or a host under them), no user, port 443 or none.
bool accepts(const QUrl& url);

struct Result {
    std::optional<QByteArray> cover; // the thumbnail; absent for a refused or unusable answer
    std::optional<QString> error;    // the transport's error; the download failed
};

// Downloads the cover at `url` with no cache, cookies or credentials, following only redirects
// that `accepts`, and reduces it on `executor`. `done` runs on the main thread.
void load(const QUrl& url, QNetworkAccessManager& network, platform::executor::Executor& executor,
    std::function<void(Result)> done);

} // namespace vesk::SpotifyArtwork
