/*
 * Reads processes from /proc, assigns them to applications and measures what each application used
 * between two samples. sample() opens each process folder and hands its small files to the
 * parsers; loads() then asks application() for the owner of each process and adds up the
 * differences. The path and start time kept in a sample identify a process beyond its pid, which
 * the kernel reuses. Both loads() and terminate() compare them before they trust a pid. Nothing is
 * kept between calls.
 */
#include "app/tools/load/AppLoadReader.h"

#include <QFile>

#include <charconv>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace vesk::AppLoadReader {

namespace {

// At 100 ticks a second, one tick is 10,000,000 ns.
const double nanosecondsPerTick = 1e9 / double(::sysconf(_SC_CLK_TCK));
const std::uint64_t pageSize = std::uint64_t(::sysconf(_SC_PAGESIZE));

// A small /proc file whole; empty when it vanished or cannot be read.
QByteArray readSmall(int folder, const char* name)
{
    const int fd = ::openat(folder, name, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    QByteArray bytes;
    char buffer[4096];
    for (;;) {
        // A read error ends the loop just as the end of the file does, leaving the bytes read so
        // far.
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        bytes.append(buffer, n);
        // Bounds the result to 1 MiB plus at most one buffer.
        if (bytes.size() > 1 << 20)
            break;
    }
    ::close(fd);
    return bytes;
}

// The whole text must be one decimal number: "12a", "-1", an empty text and a value beyond 64 bits
// all give nothing.
std::optional<std::uint64_t> number(const char* first, const char* last)
{
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last)
        return std::nullopt;
    return value;
}

// The id a scope or service unit names: "app[-<launcher>]-<id>-<random>.scope" or
// "app[-<launcher>]-<id>[@<random>].service", with "-" in the id written "\x2d".
std::optional<QString> unitApp(QByteArray unit)
{
    if (!unit.startsWith("app-"))
        return std::nullopt;
    if (unit.endsWith(".scope")) {
        unit.chop(6);
        const qsizetype random = unit.lastIndexOf('-');
        // The last dash is then the one in "app-" itself, as in "app-1234.scope", which holds no
        // id.
        if (random <= 3)
            return std::nullopt;
        unit.truncate(random);
    } else if (unit.endsWith(".service")) {
        unit.chop(8);
        if (const qsizetype at = unit.indexOf('@'); at >= 0)
            unit.truncate(at);
    } else {
        return std::nullopt;
    }
    unit.remove(0, 4);
    // Cut at the first dash while those in the id are still escaped. "app-my\x2dtool-77.scope" has
    // become "my\x2dtool" here and ends as "my-tool.desktop"; unescaping first would lose "my".
    if (const qsizetype launcher = unit.indexOf('-'); launcher >= 0)
        unit.remove(0, launcher + 1);
    unit.replace("\\x2d", "-");
    if (unit.isEmpty())
        return std::nullopt;
    return QString::fromUtf8(unit) + QStringLiteral(".desktop");
}

} // namespace

std::optional<StatLine> parseStat(const QByteArray& line)
{
    // The name in brackets may hold spaces and brackets itself: the fields start after the last ")".
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    const QList<QByteArray> fields = line.mid(close + 1).trimmed().split(' ');
    // After the name: state is field 3, utime 14, stime 15, starttime 22.
    if (fields.size() < 20)
        return std::nullopt;
    // fields[0] is field 3, so field 14 sits at index 11 and field 22 at index 19, the last of the
    // 20 required above.
    const auto field = [&](int index) {
        const QByteArray& text = fields[index - 3];
        return number(text.constData(), text.constData() + text.size());
    };
    const auto user = field(14);
    const auto system = field(15);
    const auto start = field(22);
    if (!user || !system || !start)
        return std::nullopt;
    return StatLine{*user + *system, *start};
}

std::optional<std::uint64_t> parseStatm(const QByteArray& line)
{
    // The second number is the resident size: "4500 1200 300" gives 1200 pages, which is 4,915,200
    // bytes with 4096-byte pages.
    const QList<QByteArray> fields = line.trimmed().split(' ');
    if (fields.size() < 2)
        return std::nullopt;
    return number(fields[1].constData(), fields[1].constData() + fields[1].size());
}

std::optional<QString> parseCgroup(const QByteArray& text)
{
    for (const QByteArray& line : text.split('\n')) {
        const qsizetype path = line.indexOf(":/");
        if (path < 0)
            continue;
        const QList<QByteArray> units = line.mid(path + 2).split('/');
        for (auto unit = units.rbegin(); unit != units.rend(); ++unit) {
            if (auto app = unitApp(*unit))
                return app;
        }
    }
    return std::nullopt;
}

Samples sample(const QString& proc)
{
    Samples samples;
    const int root = ::open(QFile::encodeName(proc).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root < 0)
        return samples;
    // On success the stream owns the descriptor and closedir() closes it; on failure it must be
    // closed here. It stays usable for openat() in the loop.
    DIR* dir = ::fdopendir(root);
    if (!dir) {
        ::close(root);
        return samples;
    }
    const uid_t me = ::getuid();
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        const auto pid = number(name, name + std::strlen(name));
        // Skips entries that are not processes, such as "self", and keeps the pid within the
        // signed 32-bit key.
        if (!pid || *pid == 0 || *pid > 0x7fffffff)
            continue;
        // The files are read relative to this descriptor, so they all belong to one process even
        // if its pid is reused meanwhile.
        const int folder = ::openat(root, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0)
            continue;
        struct stat owner {};
        const auto stat = parseStat(readSmall(folder, "stat"));
        const auto pages = parseStatm(readSmall(folder, "statm"));
        char exe[4096];
        const ssize_t length = ::readlinkat(folder, "exe", exe, sizeof exe - 1);
        // The entry is created only once these reads succeeded, so no half-filled sample is
        // stored. Kernel threads have no executable to read and drop out here.
        if (stat && pages && length > 0 && ::fstat(folder, &owner) == 0) {
            Sample& s = samples[std::int32_t(*pid)];
            s.time = std::uint64_t(double(stat->ticks) * nanosecondsPerTick);
            s.start = stat->start;
            s.memory = *pages * pageSize;
            s.path = QString::fromUtf8(exe, length);
            s.scope = parseCgroup(readSmall(folder, "cgroup")).value_or(QString());
            s.ours = owner.st_uid == me;
        }
        ::close(folder);
    }
    ::closedir(dir);
    return samples;
}

std::optional<QString> application(const Sample& sample, const Applications& apps)
{
    if (!sample.ours)
        return std::nullopt;
    // The scope goes first because programs run by one interpreter share an executable path but
    // not a scope. An unknown scope falls through to the path.
    if (!sample.scope.isEmpty() && apps.names.contains(sample.scope))
        return sample.scope;
    if (const auto found = apps.programs.find(sample.path); found != apps.programs.end())
        return found->second;
    return std::nullopt;
}

std::vector<Load> loads(const Samples& previous, const Samples& current, double seconds, const Applications& apps)
{
    // The ordered map makes the result come out sorted by application id.
    std::map<QString, Load> totals;
    for (const auto& [pid, now] : current) {
        const auto app = application(now, apps);
        if (!app)
            continue;
        Load& load = totals[*app];
        load.app = *app;
        load.memory += now.memory;
        // A process that used 1.4 s of processor time over 2 s adds 70 percent; one keeping four
        // processors busy adds 400. The time comparison keeps the unsigned subtraction from
        // wrapping. Memory, added above, counts even for a process without a baseline.
        const auto before = previous.find(pid);
        // A pid now running another program, or started anew, used nothing we measured.
        if (before != previous.end() && before->second.path == now.path && before->second.start == now.start
            && now.time >= before->second.time && seconds > 0)
            load.cpu += double(now.time - before->second.time) / 1e9 / seconds * 100;
    }
    std::vector<Load> out;
    for (auto& [app, load] : totals)
        out.push_back(std::move(load));
    return out;
}

bool terminate(std::int32_t pid, const QString& path, std::uint64_t start, const QString& proc)
{
    // The descriptor pins the process: once it is open, the pid cannot pass to another one unseen.
    const int handle = int(::syscall(SYS_pidfd_open, pid, 0));
    if (handle < 0)
        return false;
    bool sent = false;
    // Opened after the descriptor, so a pid reused in between either fails the path and start
    // check or leaves the descriptor on an ended process, where sending fails.
    const QByteArray folder = QFile::encodeName(proc + QLatin1Char('/') + QString::number(pid));
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        char exe[4096];
        const ssize_t length = ::readlinkat(dir, "exe", exe, sizeof exe - 1);
        const auto stat = parseStat(readSmall(dir, "stat"));
        if (length > 0 && QString::fromUtf8(exe, length) == path && stat && stat->start == start)
            sent = ::syscall(SYS_pidfd_send_signal, handle, SIGTERM, nullptr, 0) == 0;
        ::close(dir);
    }
    ::close(handle);
    return sent;
}

} // namespace vesk::AppLoadReader
