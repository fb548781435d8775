/*
 * Turns dropped or pasted data into URLs, falling back to plain text when no offered URL is
 * usable.
 */
#include "app/tools/PocketInput.h"

#include <QMimeData>

namespace vesk {

namespace {

bool isWebLink(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty();
}

} // namespace

std::vector<QUrl> PocketInput::urls(const QMimeData& data)
{
    std::vector<QUrl> result;
    if (data.hasUrls()) {
        for (const QUrl& url : data.urls()) {
            // The limit counts accepted URLs: with 25 offered and the first 3 invalid, numbers 4
            // to 23 are kept.
            if (result.size() == limit)
                break;
            if (url.isValid() && !url.isEmpty())
                result.push_back(url);
        }
    }
    if (!result.empty() || !data.hasText())
        return result;
    const QUrl link(data.text().trimmed(), QUrl::StrictMode);
    if (isWebLink(link))
        result.push_back(link);
    return result;
}

} // namespace vesk
