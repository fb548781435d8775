/*
 * Turns dragged or typed content into URLs that Pocket can take.
 */
#include "app/tools/pocket/PocketInput.h"

#include <QMimeData>

namespace vesk {

std::optional<QUrl> PocketInput::webURL(const QString& text)
{
    // Spaces around the text do not count towards the length. The scheme must be written out:
    // example.com alone has none and is refused.
    const QString trimmed = text.trimmed();
    if (trimmed.size() > 4096)
        return std::nullopt;
    const QUrl url(trimmed, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return std::nullopt;
    if (url.host().isEmpty() || !url.userName().isEmpty() || !url.password().isEmpty())
        return std::nullopt;
    return url;
}

std::vector<QUrl> PocketInput::urls(const QMimeData& data)
{
    std::vector<QUrl> result;
    if (data.hasUrls()) {
        for (const QUrl& url : data.urls()) {
            if (result.size() == limit)
                break;
            if (url.isValid() && !url.isEmpty())
                result.push_back(url);
        }
    }
    // Text is a fallback, looked at only if no URL was usable, so an address offered in both forms
    // is not returned twice.
    if (!result.empty() || !data.hasText())
        return result;
    if (const auto link = webURL(data.text()))
        result.push_back(*link);
    return result;
}

} // namespace vesk
