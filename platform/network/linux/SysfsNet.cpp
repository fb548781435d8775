/*
 * Reads the kernel's per-interface files below a root folder and turns their text into an
 * interface kind, an index, byte counters or wireless levels. File contents come in through one
 * bounded read helper, and numeric files pass through a second one that parses them. The object
 * holds only the root and caches nothing, so each call sees the files as they are at that moment.
 */
#include "platform/network/linux/SysfsNet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <linux/if_arp.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

#include <fcntl.h>
#include <unistd.h>

namespace platform::network {

namespace {

// Plain reads: the counters are read every second while traffic shows, and a QFile's open costs
// several times the read itself.
std::optional<QByteArray> readSmall(const QString& path)
{
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return std::nullopt;
    // At most 64 KiB are returned; a longer file is cut there without an error. The buffer starts
    // uninitialized, so only the first `done` bytes mean anything until the truncate below.
    QByteArray text(64 * 1024, Qt::Uninitialized);
    qsizetype done = 0;
    while (done < text.size()) {
        const ssize_t n = ::read(descriptor, text.data() + done, std::size_t(text.size() - done));
        // A signal can interrupt the read before any byte arrives; that is no failure, so try
        // again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(descriptor);
            return std::nullopt;
        }
        // Only a read of zero bytes means the end. A short read does not, since a proc file may
        // arrive in pieces.
        if (n == 0)
            break;
        done += n;
    }
    ::close(descriptor);
    text.truncate(done);
    return text;
}

std::optional<std::uint64_t> readCounter(const QString& path)
{
    const auto text = readSmall(path);
    if (!text)
        return std::nullopt;
    bool ok = false;
    // The trim drops the newline that ends a sysfs value. Empty or non-numeric text leaves `ok`
    // false and reads as absent, not as 0.
    const std::uint64_t value = text->trimmed().toULongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

// A name that can be a path component of the class folder; anything else is no interface.
bool plausibleName(const QString& name)
{
    // Linux interface names hold at most 15 bytes. A slash, "." or ".." would make the path lead
    // out of the interface's own folder.
    return !name.isEmpty() && name.size() < 16 && !name.contains(u'/') && name != u"." && name != u"..";
}

} // namespace

SysfsNet::SysfsNet(QString root) : m_root(std::move(root)) {}

QString SysfsNet::folder(const QString& name) const
{
    return m_root + QStringLiteral("/sys/class/net/") + name;
}

bool SysfsNet::isWireless(const QString& name) const
{
    if (!plausibleName(name))
        return false;
    const QString base = folder(name);
    if (QFileInfo::exists(base + QStringLiteral("/wireless")) || QFileInfo::exists(base + QStringLiteral("/phy80211")))
        return true;
    const auto uevent = readSmall(base + QStringLiteral("/uevent"));
    // Compares whole lines, so a longer value that merely starts with the same text does not
    // match.
    return uevent && uevent->split('\n').contains("DEVTYPE=wlan");
}

InterfaceType SysfsNet::classify(const LinkInfo& link) const
{
    if (link.loopback())
        return InterfaceType::loopback;
    // Must come before the Ethernet test: Wi-Fi links usually report Ethernet hardware and have a
    // device too, so they would pass as wired.
    if (isWireless(link.name))
        return InterfaceType::wifi;
    const QString base = folder(link.name);
    const auto uevent = readSmall(base + QStringLiteral("/uevent"));
    if ((uevent && uevent->split('\n').contains("DEVTYPE=wwan")) || link.hardware == ARPHRD_RAWIP)
        return InterfaceType::cellular;
    // A wired port is Ethernet hardware with a device behind it; bridges, veths, bonds and tunnels
    // have none and are other.
    if (link.hardware == ARPHRD_ETHER && QFileInfo::exists(base + QStringLiteral("/device")))
        return InterfaceType::wiredEthernet;
    return InterfaceType::other;
}

unsigned SysfsNet::index(const QString& name) const
{
    if (!plausibleName(name))
        return 0;
    const auto value = readCounter(folder(name) + QStringLiteral("/ifindex"));
    // 0 stands for "no index", as the kernel numbers interfaces from 1. The range check precedes
    // the narrowing, which would turn 4294967297 into 1.
    return value && *value <= 0xffffffffu ? unsigned(*value) : 0;
}

std::optional<LinkCounters> SysfsNet::statistics(const QString& name) const
{
    if (!plausibleName(name))
        return std::nullopt;
    const QString base = folder(name) + QStringLiteral("/statistics/");
    const auto received = readCounter(base + QStringLiteral("rx_bytes"));
    const auto sent = readCounter(base + QStringLiteral("tx_bytes"));
    // Both counters or nothing, so a missing file never shows up as zero traffic.
    if (!received || !sent)
        return std::nullopt;
    return LinkCounters{*received, *sent};
}

std::vector<QString> SysfsNet::wirelessInterfaces() const
{
    QDir classFolder(m_root + QStringLiteral("/sys/class/net"));
    std::vector<std::pair<unsigned, QString>> found;
    for (const QString& name : classFolder.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System))
        if (isWireless(name))
            found.emplace_back(index(name), name);
    // Orders by index, then by name. An interface whose index could not be read carries 0 and
    // comes first.
    std::sort(found.begin(), found.end());
    std::vector<QString> names;
    for (auto& [index, name] : found)
        names.push_back(name);
    return names;
}

std::optional<SysfsNet::WirelessLine> SysfsNet::parseWirelessLine(const QByteArray& table, const QString& name)
{
    // " wlp3s0: 0000   54.  -56.  -256        0 ..." : status, link quality, level, noise.
    for (const QByteArray& raw : table.split('\n')) {
        const int colon = raw.indexOf(':');
        // Lines without a colon, such as the table's headings, are skipped. The whole name must
        // match, so "wlan1" does not pick the row of "wlan10".
        if (colon < 0 || QString::fromUtf8(raw.left(colon).trimmed()) != name)
            continue;
        const QList<QByteArray> fields = raw.mid(colon + 1).simplified().split(' ');
        // Counted after the colon: status, quality, level, noise. The sample row above yields
        // level -56 and noise 0.
        if (fields.size() < 4)
            return std::nullopt;
        auto dbm = [](QByteArray field) -> std::optional<int> {
            if (field.endsWith('.'))
                field.chop(1);
            bool ok = false;
            const double value = field.toDouble(&ok);
            if (!ok || !std::isfinite(value))
                return std::nullopt;
            // -256 is the driver's "no figure"; positive levels are relative, not dBm.
            if (value <= -256 || value >= 0)
                return 0;
            return int(std::lround(value));
        };
        const auto level = dbm(fields[2]);
        const auto noise = dbm(fields[3]);
        // Text that is no number makes the whole row absent, while a figure the driver does not
        // give is 0.
        if (!level || !noise)
            return std::nullopt;
        return WirelessLine{*level, *noise};
    }
    return std::nullopt;
}

std::optional<SysfsNet::WirelessLine> SysfsNet::wirelessLine(const QString& name) const
{
    const auto table = readSmall(m_root + QStringLiteral("/proc/net/wireless"));
    if (!table)
        return std::nullopt;
    return parseWirelessLine(*table, name);
}

} // namespace platform::network
