// Any text: a track link or album search that comes out is https on the player's own host, with
// no user, and its text is accepted again.
#include "app/music/MusicTrackLink.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vesk;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (MusicSource source : Music::allSources) {
        const QString host = source == MusicSource::spotify ? Music::spotifyWebHost : Music::musicCatalogueHost;
        const auto check = [&](const std::optional<QUrl>& link) {
            if (link
                && (link->scheme() != QLatin1String("https") || link->host() != host || !link->userInfo().isEmpty()))
                std::abort();
        };
        const auto link = MusicTrackLink::url(text, source);
        check(link);
        if (link && !MusicTrackLink::url(link->toString(QUrl::FullyEncoded), source))
            std::abort();
        const qsizetype split = text.indexOf(QLatin1Char('\n'));
        check(MusicTrackLink::albumSearch(
            text.mid(split + 1), split < 0 ? std::nullopt : std::optional(text.left(split)), source));
    }
    return 0;
}
