#pragma once

#include "app/storage/CacheHome.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace vesk {

// A web browser whose cache the cleanup knows, and must not move while the browser runs.
struct CacheBrowser {
    QString name;         // as the user reads it
    QByteArray cache;     // its folder in the cache folder
    QByteArray flatpakID; // its Flatpak app, whose cache is <home>/.var/app/<id>/cache
    QStringList programs; // the file names its processes run

    bool operator==(const CacheBrowser&) const = default;
};

class CacheBrowsers final {
public:
    CacheBrowsers() = delete;

    static const std::vector<CacheBrowser>& all();
    // The browser whose cache holds the resolved `folder` (`caches` resolved too), or none.
    static const CacheBrowser* owning(const QByteArray& folder, const CacheHome& caches);
    // Where "Browser Cache…" starts: the first browser cache folder that exists, else the cache folder.
    static QByteArray startFolder(const CacheHome& caches);
};

} // namespace vesk
