/*
 * Describes mounted volumes by joining the mount table, statvfs, udev's links and libblkid.
 * Queries read the table afresh and keep nothing between calls, so mounts may change between two
 * reads within one query. Callers' paths and those in the table are written as seen from inside
 * the configured root, and real() adds that root just before the file system is touched. When the
 * size cannot be read, values() gives nothing at all; a missing label or mount leaves just its own
 * field absent.
 */
#include "platform/volumes/linux/LinuxVolumes.h"

#include "platform/volumes/VolumesLog.h"
#include "platform/volumes/linux/MountTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <blkid.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace platform::volumes {

namespace {

std::vector<MountEntry> readTable(const QString& root)
{
    // For the root "/" this gives "//proc/self/mountinfo", which Linux resolves like a single
    // slash.
    QFile file(root + QStringLiteral("/proc/self/mountinfo"));
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcVolumes) << "The mount table cannot be read:" << file.errorString();
        return {};
    }
    // A mount table is text of a few hundred lines; a megabyte bounds a broken one.
    return MountTable::parse(file.read(1 << 20));
}

// udev escapes characters of labels in link names as \xHH.
QString unescapeLink(const QString& name)
{
    QByteArray out;
    const QByteArray in = name.toUtf8();
    for (int i = 0; i < in.size(); ++i) {
        // The length test makes sure both hex digits exist. "My\x20Disk" becomes "My Disk", and a
        // malformed escape is copied as it stands. Bytes are gathered first and decoded at the
        // end, so a character escaped as two bytes, such as \xc3\xa9, comes out whole.
        if (in[i] == '\\' && i + 3 < in.size() && in[i + 1] == 'x') {
            bool ok = false;
            const int code = in.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                out.append(char(code));
                i += 3;
                continue;
            }
        }
        out.append(in[i]);
    }
    return QString::fromUtf8(out);
}

} // namespace

LinuxVolumes::LinuxVolumes(QString root, StatFs statfs)
    : m_root(std::move(root)), m_statfs(statfs ? std::move(statfs) : StatFs(&LinuxVolumes::statvfsOf))
{
    // Trailing slashes go so that joined paths have one separator; a lone "/" stays, because
    // real() and probedUUID() compare against it.
    while (m_root.size() > 1 && m_root.endsWith(u'/'))
        m_root.chop(1);
}

QString LinuxVolumes::real(const QString& path) const
{
    return m_root == u"/" ? path : m_root + path;
}

std::optional<LinuxVolumes::FileSystemSize> LinuxVolumes::statvfsOf(const QString& path)
{
    struct statvfs figures;
    int result;
    do {
        result = ::statvfs(QFile::encodeName(path).constData(), &figures);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        // A volume that went away is no failure of ours.
        if (errno != ENOENT)
            qCWarning(lcVolumes) << "The size of" << path << "cannot be read:" << std::strerror(errno);
        return std::nullopt;
    }
    // Both block counts are in units of f_frsize, not f_bsize. f_bavail leaves out the blocks
    // reserved for the superuser, which f_bfree would include.
    return FileSystemSize{figures.f_blocks, figures.f_bavail, figures.f_frsize};
}

std::vector<QString> LinuxVolumes::mountedVolumes(bool skipHidden) const
{
    const auto entries = readTable(m_root);
    std::vector<QString> points;
    // The raw table repeats a mount point that was mounted over, so later repeats are dropped and
    // the first keeps its place.
    for (const auto& entry : skipHidden ? MountTable::visible(entries) : entries)
        if (std::find(points.begin(), points.end(), entry.mountPoint) == points.end())
            points.push_back(entry.mountPoint);
    return points;
}

std::optional<VolumeValues> LinuxVolumes::values(const QString& path) const
{
    const auto size = m_statfs(real(path));
    if (!size)
        return std::nullopt;
    VolumeValues values;
    unsigned long long total = 0;
    unsigned long long available = 0;
    const qint64 limit = std::numeric_limits<qint64>::max();
    // 1000 blocks of 4096 bytes give 4096000. A product that overflows 64 bits or exceeds qint64
    // leaves the field absent rather than wrapped or negative.
    if (!__builtin_mul_overflow(size->blocks, size->fragment, &total) && total <= (unsigned long long)limit)
        values.total = qint64(total);
    if (!__builtin_mul_overflow(size->available, size->fragment, &available) && available <= (unsigned long long)limit)
        values.available = qint64(available);
    const auto entries = readTable(m_root);
    // The table holds paths without the root, so the caller's path goes in unchanged. The result
    // points into entries, which must stay alive while it is used.
    if (const MountEntry* mount = MountTable::covering(entries, path))
        values.isLocal = !MountTable::isNetwork(*mount);
    values.name = diskLink(QStringLiteral("by-label"), path);
    return values;
}

std::optional<QString> LinuxVolumes::uuid(const QString& path) const
{
    if (auto link = diskLink(QStringLiteral("by-uuid"), path))
        return link;
    return probedUUID(path);
}

std::optional<QString> LinuxVolumes::probedUUID(const QString& path) const
{
    const auto entries = readTable(m_root);
    const MountEntry* mount = MountTable::covering(entries, path);
    // A source such as "tmpfs" or "server:/share" names no device node, so there is nothing for
    // libblkid to look up.
    if (!mount || !mount->source.startsWith(QStringLiteral("/dev/")))
        return std::nullopt;
    // Without udev's links (containers, minimal systems) libblkid knows the identifier: from its
    // cache, which it answers unverified when the device is not readable to us, or from the device.
    const QByteArray cacheFile =
        m_root == u"/" ? QByteArray() : QFile::encodeName(m_root + QStringLiteral("/run/blkid/blkid.tab"));
    // A null name makes libblkid use its default cache file; another root gets a cache file
    // beneath itself.
    blkid_cache cache = nullptr;
    if (blkid_get_cache(&cache, cacheFile.isEmpty() ? nullptr : cacheFile.constData()) != 0)
        return std::nullopt;
    char* value = blkid_get_tag_value(cache, "UUID", QFile::encodeName(real(mount->source)).constData());
    // The value is a separate allocation, so it outlives the cache and has to be freed here.
    blkid_put_cache(cache);
    if (!value)
        return std::nullopt;
    const QString uuid = QString::fromUtf8(value);
    std::free(value);
    return uuid.isEmpty() ? std::nullopt : std::optional(uuid);
}

// Works backwards: gathers the names the mount's device may go by, then looks for a link leading
// to one of them and returns the link's own name.
std::optional<QString> LinuxVolumes::diskLink(const QString& folder, const QString& path) const
{
    const auto entries = readTable(m_root);
    const MountEntry* mount = MountTable::covering(entries, path);
    if (!mount)
        return std::nullopt;
    // The kernel's name of the device: from the source's link (a /dev/mapper name leads to dm-N),
    // the source itself, or the block device of the mount's number.
    QStringList names;
    if (mount->source.startsWith(QStringLiteral("/dev/"))) {
        // If /dev/mapper/home links to ../dm-0, both "dm-0" and "home" become candidates.
        const QFileInfo source(real(mount->source));
        if (source.isSymLink())
            names << QFileInfo(source.symLinkTarget()).fileName();
        names << source.fileName();
    }
    // The device number finds the kernel's name even when the source is no path under /dev: 8:1
    // leads through sysfs to a folder such as sda1.
    const QFileInfo block(m_root + QStringLiteral("/sys/dev/block/") + mount->device);
    if (block.isSymLink())
        names << QFileInfo(block.symLinkTarget()).fileName();
    names.removeAll(QString());
    if (names.isEmpty())
        return std::nullopt;
    QDir links(m_root + QStringLiteral("/dev/disk/") + folder);
    // QDir::System is needed for links to device nodes and for links whose target does not exist.
    // Sorting by name makes the choice steady when several links lead to one device.
    for (const QFileInfo& link : links.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
        if (link.isSymLink() && names.contains(QFileInfo(link.symLinkTarget()).fileName()))
            return unescapeLink(link.fileName());
    }
    return std::nullopt;
}

} // namespace platform::volumes
