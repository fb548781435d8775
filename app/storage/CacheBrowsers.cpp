/*
 * Knows where a few browsers keep their caches, both in the cache folder and in their Flatpak
 * folders. One lookup finds the browser that owns a folder by comparing paths; the other looks on
 * disk for a good place to start browsing.
 */
#include "app/storage/CacheBrowsers.h"

#include <sys/stat.h>

namespace vesk {

namespace {

bool inside(const QByteArray& folder, const QByteArray& top)
{
    // The added slash makes the match end at a whole path component: "/c/chromium/x" is inside
    // "/c/chromium", but "/c/chromium-old" is not.
    return folder == top || folder.startsWith(top + '/');
}

bool isFolder(const QByteArray& path)
{
    struct stat info {};
    // stat follows symbolic links, so a link to a folder counts as a folder. A failed call counts
    // as none.
    return ::stat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

QByteArray flatpakCache(const QByteArray& home, const QByteArray& id)
{
    return home + "/.var/app/" + id + "/cache";
}

} // namespace

const std::vector<CacheBrowser>& CacheBrowsers::all()
{
    static const std::vector<CacheBrowser> browsers{
        {QStringLiteral("Firefox"), "mozilla", "org.mozilla.firefox",
            {QStringLiteral("firefox"), QStringLiteral("firefox-esr"), QStringLiteral("firefox-bin")}},
        {QStringLiteral("Chromium"), "chromium", "org.chromium.Chromium", {QStringLiteral("chromium")}},
        {QStringLiteral("Google Chrome"), "google-chrome", "com.google.Chrome", {QStringLiteral("chrome")}},
    };
    return browsers;
}

const CacheBrowser* CacheBrowsers::owning(const QByteArray& folder, const CacheHome& caches)
{
    for (const auto& browser : all())
        if (inside(folder, caches.cache + '/' + browser.cache)
            || inside(folder, flatpakCache(caches.home, browser.flatpakID)))
            return &browser;
    return nullptr;
}

QByteArray CacheBrowsers::startFolder(const CacheHome& caches)
{
    // Both places of one browser are tried before the next browser, so a Flatpak Firefox cache
    // comes ahead of an ordinary Chromium one.
    for (const auto& browser : all()) {
        for (const QByteArray& folder :
            {caches.cache + '/' + browser.cache, flatpakCache(caches.home, browser.flatpakID)})
            if (isFolder(folder))
                return folder;
    }
    return caches.cache;
}

} // namespace vesk
