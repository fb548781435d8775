/*
 * Makes https links to the players' web hosts. url() builds one from a track identifier or checks
 * a link the player already reports, while albumSearch() puts album and artist into a search
 * address. Both return nothing when no acceptable link results.
 */
#include "app/music/MusicTrackLink.h"

#include <algorithm>

namespace vesk::MusicTrackLink {

namespace {

const QString trackPrefix = QStringLiteral("spotify:track:");

// Compares with the ASCII ranges because QChar's own letter test would also accept letters such as
// "é".
bool isAsciiAlphanumeric(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
}

QUrl httpsLink(const QString& host, const QString& path)
{
    QUrl link;
    link.setScheme(QStringLiteral("https"));
    link.setHost(host);
    link.setPath(path);
    return link;
}

} // namespace

std::optional<QUrl> url(const QString& text, MusicSource source)
{
    if (source == MusicSource::spotify && text.startsWith(trackPrefix)) {
        const QString id = text.mid(trackPrefix.size());
        // Exactly 22 ASCII letters or digits may follow the prefix, so the identifier needs no
        // escaping in the path; 21 characters give nothing.
        if (id.size() != 22 || !std::all_of(id.begin(), id.end(), isAsciiAlphanumeric))
            return std::nullopt;
        return httpsLink(Music::spotifyWebHost, QStringLiteral("/track/") + id);
    }
    const QUrl link(text, QUrl::StrictMode);
    // QUrl reports port -1 when the text names none, so a missing port and an explicit 443 both
    // pass, while 8443 does not.
    if (!link.isValid() || link.scheme() != QLatin1String("https") || !link.userName().isEmpty()
        || !link.password().isEmpty() || (link.port() != -1 && link.port() != 443) || link.host().isEmpty())
        return std::nullopt;
    if (source == MusicSource::appleMusic && link.host() != Music::musicCatalogueHost)
        return std::nullopt;
    if (source == MusicSource::spotify
        && (link.host() != Music::spotifyWebHost || !link.path().startsWith(QStringLiteral("/track/"))))
        return std::nullopt;
    return link;
}

std::optional<QUrl> albumSearch(
    const std::optional<QString>& album, const std::optional<QString>& artist, MusicSource source)
{
    if (!album || album->trimmed().isEmpty())
        return std::nullopt;
    const QString terms = artist ? *artist + QLatin1Char(' ') + *album : *album;
    QUrl link;
    if (source == MusicSource::appleMusic) {
        link = httpsLink(Music::musicCatalogueHost, QStringLiteral("/search"));
        // Encoded by hand so that a space stays %20 and "&", "=", "+" and "#" stay inside the term.
        link.setQuery(QStringLiteral("term=") + QString::fromLatin1(QUrl::toPercentEncoding(terms)), QUrl::StrictMode);
    } else {
        // setPath() takes decoded text and encodes "?" and "#" itself, so the terms go in as they
        // are.
        link = httpsLink(Music::spotifyWebHost, QStringLiteral("/search/") + terms);
    }
    if (!link.isValid())
        return std::nullopt;
    return link;
}

} // namespace vesk::MusicTrackLink
