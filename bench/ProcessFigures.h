#pragma once

// What /proc tells of a process, for the benchmarks.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QString>

#include <algorithm>
#include <map>

#include <sys/resource.h>
#include <unistd.h>

namespace vesk::bench {

// User plus system CPU seconds of a process, or of one thread by the path of its stat file, so far.
inline double cpuSeconds(const QString& statPath)
{
    QFile stat(statPath);
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    // After the command: state is field 3 of the line, utime 14 and stime 15.
    if (fields.size() < 13)
        return -1;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(::sysconf(_SC_CLK_TCK));
}

inline double cpuSeconds(qint64 pid)
{
    return cpuSeconds(QStringLiteral("/proc/%1/stat").arg(pid));
}

// Seconds on a processor of all the process's threads so far, from the scheduler's figures: finer
// than the clock ticks of /proc/<pid>/stat, where an idle program shows 0 or 10 ms.
inline double scheduledSeconds(qint64 pid)
{
    double total = 0;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks + QLatin1Char('/') + task + QStringLiteral("/schedstat"));
        if (stat.open(QIODevice::ReadOnly))
            total += stat.readAll().split(' ').front().toDouble() / 1e9;
    }
    return total;
}

// A field of a status file in kB ("VmRSS"), or -1.
inline double statusKB(const QString& statusPath, const QByteArray& field)
{
    QFile status(statusPath);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').front().toDouble();
    return -1;
}

// Sleeps and preemptions (voluntary and forced context switches) of every thread of a process so far.
inline double wakeUps(qint64 pid)
{
    const QString tasks = QStringLiteral("/proc/%1/task/").arg(pid);
    double total = 0;
    for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString status = tasks + task + QStringLiteral("/status");
        total += std::max(0.0, statusKB(status, "voluntary_ctxt_switches"))
            + std::max(0.0, statusKB(status, "nonvoluntary_ctxt_switches"));
    }
    return total;
}

// Each thread's wake-ups so far by thread id, with its name, for counting over a window in which
// threads come and go: a sum over all threads drops when one ends.
struct ThreadWakeUps {
    std::map<QString, std::pair<QString, double>> threads;

    static ThreadWakeUps of(qint64 pid)
    {
        ThreadWakeUps read;
        const QString tasks = QStringLiteral("/proc/%1/task/").arg(pid);
        for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QString status = tasks + task + QStringLiteral("/status");
            QFile comm(tasks + task + QStringLiteral("/comm"));
            const QString name =
                comm.open(QIODevice::ReadOnly) ? QString::fromUtf8(comm.readAll().trimmed()) : QString();
            read.threads[task] = {name,
                std::max(0.0, statusKB(status, "voluntary_ctxt_switches"))
                    + std::max(0.0, statusKB(status, "nonvoluntary_ctxt_switches"))};
        }
        return read;
    }

    // Wake-ups since `before` of the threads alive now, by thread name.
    std::map<QString, double> since(const ThreadWakeUps& before) const
    {
        std::map<QString, double> byName;
        for (const auto& [tid, thread] : threads) {
            const auto old = before.threads.find(tid);
            byName[thread.first] += thread.second - (old == before.threads.end() ? 0.0 : old->second.second);
        }
        return byName;
    }
};

// This process's wake-ups so far, threads that have ended included: a worker that ends within a
// measurement takes its count along from the per-thread files (a sum over them drops), while its
// last wake-ups still count here.
inline double ownWakeUps()
{
    rusage usage{};
    if (::getrusage(RUSAGE_SELF, &usage) != 0)
        return -1;
    return double(usage.ru_nvcsw + usage.ru_nivcsw);
}

// `top -b -d 1` beside a measurement, its report going nowhere: reading it here would wake the
// measured process every second as well.
inline bool startTop(QProcess& top)
{
    top.setStandardOutputFile(QProcess::nullDevice());
    top.start(QStringLiteral("top"), {QStringLiteral("-b"), QStringLiteral("-d"), QStringLiteral("1")});
    return top.waitForStarted();
}

} // namespace vesk::bench
