/*
 * Parses the text of mountinfo into entries and answers from them which mounts a user should see,
 * which are on a network and which one holds a path. parse() keeps the order of the lines, and
 * visible() and covering() rely on it, because a later line for the same mount point is the mount
 * on top. Nothing is stored between calls. covering() returns a pointer into the caller's vector,
 * which must outlive it unchanged.
 */
#include "platform/volumes/linux/MountTable.h"

#include <QSet>

#include <algorithm>
#include <map>

namespace platform::volumes {

namespace {

// mountinfo writes space, tab, newline and backslash in paths as \040, \011, \012 and \134.
QString unescape(const QByteArray& field)
{
    QByteArray out;
    out.reserve(field.size());
    for (int i = 0; i < field.size(); ++i) {
        // Needs three characters after the backslash. "/mnt/My\040Disk" becomes "/mnt/My Disk",
        // since octal 040 is 32. Values from \400 up fit no byte and are copied literally, like
        // other malformed escapes.
        if (field[i] == '\\' && i + 3 < field.size()) {
            const QByteArray digits = field.mid(i + 1, 3);
            bool ok = false;
            const int code = digits.toInt(&ok, 8);
            if (ok && digits.size() == 3 && code < 256) {
                out.append(char(code));
                i += 3;
                continue;
            }
        }
        out.append(field[i]);
    }
    return QString::fromUtf8(out);
}

// Types are matched whole, so a FUSE file system needs its subtype listed; "fuseblk", for one, is
// not pseudo. overlay and squashfs are listed too, which hides container layers and image mounts.
const QSet<QString> pseudoTypes = {QStringLiteral("proc"), QStringLiteral("sysfs"), QStringLiteral("devtmpfs"),
    QStringLiteral("devpts"), QStringLiteral("tmpfs"), QStringLiteral("ramfs"), QStringLiteral("rootfs"),
    QStringLiteral("cgroup"), QStringLiteral("cgroup2"), QStringLiteral("securityfs"), QStringLiteral("pstore"),
    QStringLiteral("efivarfs"), QStringLiteral("bpf"), QStringLiteral("debugfs"), QStringLiteral("tracefs"),
    QStringLiteral("configfs"), QStringLiteral("fusectl"), QStringLiteral("mqueue"), QStringLiteral("hugetlbfs"),
    QStringLiteral("autofs"), QStringLiteral("binfmt_misc"), QStringLiteral("rpc_pipefs"), QStringLiteral("nsfs"),
    QStringLiteral("selinuxfs"), QStringLiteral("overlay"), QStringLiteral("squashfs"), QStringLiteral("nfsd"),
    QStringLiteral("binder"), QStringLiteral("fuse.gvfsd-fuse"), QStringLiteral("fuse.portal"),
    QStringLiteral("fuse.lxcfs"), QStringLiteral("fuse.snapfuse"), QStringLiteral("fuse.xdg-document-portal"),
    QStringLiteral("zramfs")};

// A type that is neither listed here nor begins with "nfs" is reported as local.
const QSet<QString> networkTypes = {QStringLiteral("nfs"), QStringLiteral("nfs4"), QStringLiteral("cifs"),
    QStringLiteral("smb3"), QStringLiteral("smbfs"), QStringLiteral("fuse.sshfs"), QStringLiteral("sshfs"),
    QStringLiteral("9p"), QStringLiteral("ceph"), QStringLiteral("glusterfs"), QStringLiteral("fuse.glusterfs"),
    QStringLiteral("davfs"), QStringLiteral("fuse.davfs2"), QStringLiteral("afs"), QStringLiteral("fuse.rclone"),
    QStringLiteral("fuse.s3fs"), QStringLiteral("lustre"), QStringLiteral("virtiofs")};

// Folders of the system itself; removable media mounted under /run/media stay visible.
const QStringList systemFolders = {QStringLiteral("/proc"), QStringLiteral("/sys"), QStringLiteral("/dev"),
    QStringLiteral("/run"), QStringLiteral("/boot"), QStringLiteral("/efi"), QStringLiteral("/snap"),
    QStringLiteral("/var/snap"), QStringLiteral("/var/lib/docker"), QStringLiteral("/var/lib/containers"),
    QStringLiteral("/var/lib/snapd")};

bool under(const QString& path, const QString& folder)
{
    // The added slash keeps the match to whole path components: /data/x lies under /data,
    // /database does not. A folder of "/" would be tested as "//", which is why covering() treats
    // the root separately.
    return path == folder || path.startsWith(folder + u'/');
}

bool hiddenPlace(const QString& mountPoint)
{
    const auto parts = mountPoint.split(u'/', Qt::SkipEmptyParts);
    // One component with a leading dot hides the mount at any depth. This runs before the
    // /run/media exception, so /run/media/user/.stick is hidden as well.
    if (std::any_of(parts.begin(), parts.end(), [](const QString& part) { return part.startsWith(u'.'); }))
        return true;
    // Has to come before the folder list, whose /run would otherwise hide removable media.
    if (under(mountPoint, QStringLiteral("/run/media")))
        return false;
    return std::any_of(
        systemFolders.begin(), systemFolders.end(), [&](const QString& folder) { return under(mountPoint, folder); });
}

} // namespace

std::vector<MountEntry> MountTable::parse(const QByteArray& mountinfo)
{
    std::vector<MountEntry> entries;
    for (const QByteArray& line : mountinfo.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // id parent major:minor root mount-point options [optional...] - type source super-options
        const int separator = int(fields.indexOf("-", 6));
        // Optional fields vary in number, so the separator is searched for from index 6. In "36 35
        // 8:1 / /data rw - ext4 /dev/sda1 rw" it is at 6, with the type at 7 and the source at 8;
        // one optional field moves all three by one. A missing separator gives -1 and fails the
        // test, as does the empty piece after the last newline.
        if (fields.size() < 10 || separator < 6 || separator + 2 >= fields.size())
            continue;
        MountEntry entry;
        bool idOk = false;
        bool parentOk = false;
        entry.id = fields[0].toInt(&idOk);
        entry.parent = fields[1].toInt(&parentOk);
        if (!idOk || !parentOk || !fields[2].contains(':'))
            continue;
        entry.device = QString::fromLatin1(fields[2]);
        entry.root = unescape(fields[3]);
        entry.mountPoint = unescape(fields[4]);
        entry.fsType = unescape(fields[separator + 1]);
        entry.source = unescape(fields[separator + 2]);
        if (!entry.mountPoint.startsWith(u'/'))
            continue;
        entries.push_back(std::move(entry));
    }
    return entries;
}

bool MountTable::isPseudo(const QString& fsType)
{
    return pseudoTypes.contains(fsType);
}

bool MountTable::isNetwork(const MountEntry& entry)
{
    return networkTypes.contains(entry.fsType) || entry.fsType.startsWith(QStringLiteral("nfs"));
}

std::vector<MountEntry> MountTable::visible(const std::vector<MountEntry>& entries)
{
    // The top mount of each mount point, at the place of its first mount.
    std::vector<QString> order;
    std::map<QString, MountEntry> top;
    for (const auto& entry : entries) {
        if (!top.count(entry.mountPoint))
            order.push_back(entry.mountPoint);
        top[entry.mountPoint] = entry;
    }
    QSet<QString> devices;
    // The root's device is claimed before the loop, so another mount of it is dropped even when
    // its line comes before that of "/".
    if (top.count(QStringLiteral("/")))
        devices.insert(top[QStringLiteral("/")].device);
    std::vector<MountEntry> result;
    for (const QString& point : order) {
        const MountEntry& entry = top[point];
        // The root is kept whatever its type; the rules below would drop the overlay root of a
        // container.
        if (point == u"/") {
            result.push_back(entry);
            continue;
        }
        // Subvolumes of btrfs have their own root folder; any other root is a bind mount.
        const bool bind = entry.root != u"/" && entry.fsType != u"btrfs";
        // A btrfs subvolume passes the bind test, yet is still left out when its device number is
        // already listed.
        if (isPseudo(entry.fsType) || hiddenPlace(point) || bind || devices.contains(entry.device))
            continue;
        // A device is claimed only when one of its mounts is shown, so a hidden mount does not
        // suppress a later one: with 8:1 at /boot and then at /data, /data is listed.
        devices.insert(entry.device);
        result.push_back(entry);
    }
    return result;
}

const MountEntry* MountTable::covering(const std::vector<MountEntry>& entries, const QString& path)
{
    const MountEntry* best = nullptr;
    for (const auto& entry : entries) {
        const bool holds = entry.mountPoint == u"/" || under(path, entry.mountPoint);
        // Two holders of equal length share one mount point, so >= picks the later, upper mount.
        // For /data/x with "/", /data and /data again, the last entry wins.
        if (holds && (!best || entry.mountPoint.size() >= best->mountPoint.size()))
            best = &entry;
    }
    // Null when no entry holds the path, as with an empty table; a root entry holds every path.
    return best;
}

} // namespace platform::volumes
