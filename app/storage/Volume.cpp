/*
 * Turns mount points into Volume values using the platform's volume queries. list gathers the
 * candidates and passes each through read, which drops those that are not local or lack usable
 * capacity figures, so one bad mount does not spoil the rest.
 */
#include "app/storage/Volume.h"

namespace vesk {

namespace {
// "/media/usb" and "/media/usb/" both give "/media/usb/".
QString directoryPath(const QUrl& url)
{
    QString path = url.isLocalFile() ? url.toLocalFile() : url.path();
    if (!path.endsWith(u'/'))
        path += u'/';
    return path;
}

QString lastComponent(const QString& directory)
{
    if (directory == u"/")
        return directory;
    // The argument ends in a slash from directoryPath, so "/media/usb/" is cut to "/media/usb" and
    // yields "usb".
    const QString trimmed = directory.chopped(1);
    return trimmed.mid(trimmed.lastIndexOf(u'/') + 1);
}
} // namespace

std::optional<Volume> Volume::read(const platform::volumes::Volumes& volumes, const QUrl& url, bool requireLocal)
{
    const QString directory = directoryPath(url);
    const QString path = directory == u"/" ? directory : directory.chopped(1);
    const auto values = volumes.values(path);
    if (!values)
        return std::nullopt;
    if (requireLocal && values->isLocal != true)
        return std::nullopt;
    if (!values->total || !values->available)
        return std::nullopt;
    const auto capacity = Capacity::make(*values->total, *values->available);
    if (!capacity)
        return std::nullopt;
    Volume volume;
    volume.url = QUrl::fromLocalFile(directory);
    volume.capacity = *capacity;
    // The root's history is keyed by the startup data volume's UUID, not by that of "/" itself.
    volume.historyID = volumes.uuid(directory == u"/" ? volumes.startupDataVolume() : path);
    volume.title = values->name ? *values->name : lastComponent(directory);
    return volume;
}

std::vector<Volume> Volume::list(const platform::volumes::Volumes& volumes)
{
    // The root goes in first and is skipped in the loop below, so it is listed at most once.
    std::vector<QString> candidates{QStringLiteral("/")};
    for (const QString& point : volumes.mountedVolumes(true))
        if (point != u"/")
            candidates.push_back(point);
    std::vector<Volume> result;
    for (const QString& candidate : candidates)
        if (auto volume = read(volumes, QUrl::fromLocalFile(candidate), true))
            result.push_back(*volume);
    return result;
}

} // namespace vesk
