/*
 * Turns the kernel's processor tick line and the graphics drivers' busy files into the load
 * figures of the common interface. Both queries read the files anew on each call and keep nothing
 * between calls. The tick counters are cumulative, so a caller needs two samples to get a load.
 */
#include "platform/performance/linux/LinuxPerformance.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>

namespace platform::performance {

namespace {

std::optional<QByteArray> readSmall(const QString& path, qint64 limit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.read(limit);
}

} // namespace

LinuxPerformance::LinuxPerformance(QString root) : m_root(std::move(root)) {}

std::optional<CpuLoad> LinuxPerformance::parseProcStat(const QByteArray& text)
{
    // The aggregate line comes first in the file, so a read cut off after it does no harm.
    const int end = text.indexOf('\n');
    const QByteArray line = end < 0 ? text : text.left(end);
    const QList<QByteArray> fields = line.simplified().split(' ');
    // cpu user nice system idle [iowait irq softirq steal guest guest_nice]
    if (fields.size() < 5 || fields[0] != "cpu")
        return std::nullopt;
    // Columns that are not there stay 0. Stopping at eight leaves out the guest columns, whose
    // time the kernel already counts in user and nice.
    std::uint64_t values[8] = {};
    const int count = std::min<int>(8, int(fields.size()) - 1);
    for (int i = 0; i < count; ++i) {
        bool ok = false;
        values[i] = fields[i + 1].toULongLong(&ok);
        if (!ok)
            return std::nullopt;
    }
    // The file puts nice second, CpuLoad puts it last. For "cpu 100 5 40 800 20 1 2 3" the result
    // is user 100, system 46, idle 820, nice 5.
    const auto [user, nice, system, idle, iowait, irq, softirq, steal] = values;
    // Truncated to 32 bits, the counters wrap like the host's; differences stay right.
    return CpuLoad{std::uint32_t(user), std::uint32_t(system + irq + softirq + steal), std::uint32_t(idle + iowait),
        std::uint32_t(nice)};
}

std::optional<CpuLoad> LinuxPerformance::hostCpuLoad() const
{
    const auto text = readSmall(m_root + QStringLiteral("/proc/stat"), 4096);
    if (!text)
        return std::nullopt;
    return parseProcStat(*text);
}

std::optional<std::vector<std::optional<QVariantMap>>> LinuxPerformance::acceleratorStatistics() const
{
    const QString folder = QDir::cleanPath(m_root + QStringLiteral("/sys/class/drm"));
    QDir drm(folder);
    // Without the folder there are no graphics processors: an empty list, not an absent one.
    if (!drm.exists())
        return std::vector<std::optional<QVariantMap>>{};
    // card0, card1, ...; the connectors (card0-eDP-1) are not processors.
    static const QRegularExpression cardName(QStringLiteral("^card(\\d+)$"));
    std::vector<std::pair<int, QString>> cards;
    for (const QString& name : drm.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System)) {
        const auto match = cardName.match(name);
        if (match.hasMatch())
            cards.emplace_back(match.captured(1).toInt(), name);
    }
    // Sorts by number, so card10 follows card2; by name it would precede it.
    std::sort(cards.begin(), cards.end());
    std::vector<std::optional<QVariantMap>> result;
    for (const auto& [number, name] : cards) {
        const auto busy = readSmall(folder + u'/' + name + QStringLiteral("/device/gpu_busy_percent"), 64);
        bool ok = false;
        const qint64 percent = busy ? busy->trimmed().toLongLong(&ok) : 0;
        // `ok` is still false if the file could not be read, so this covers both a missing and a
        // malformed figure. The empty entry keeps the later cards at their positions.
        if (!ok) {
            result.push_back(std::nullopt);
            continue;
        }
        result.push_back(QVariantMap{{deviceUtilizationKey, percent}});
    }
    return result;
}

} // namespace platform::performance
