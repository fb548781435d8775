#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace vesk::AppLoadReader {

// One process as /proc shows it.
struct Sample {
    std::uint64_t time = 0;   // processor time used so far, user plus system, in nanoseconds
    std::uint64_t memory = 0; // resident bytes
    QString path;             // the executable
    std::uint64_t start = 0;  // when it started, in clock ticks since boot
    QString scope;            // the desktop-file id of its systemd scope, when it runs in one
    bool ours = false;        // run by this user

    bool operator==(const Sample&) const = default;
};
using Samples = std::map<std::int32_t, Sample>;

// What one application used between two samples.
struct Load {
    QString app; // desktop-file id
    double cpu = 0;
    std::uint64_t memory = 0;
    bool operator==(const Load&) const = default;
};

// From /proc/<pid>/stat: the user plus system ticks and the start time; nothing for a line that
// does not read as one.
struct StatLine {
    std::uint64_t ticks = 0;
    std::uint64_t start = 0;
};
std::optional<StatLine> parseStat(const QByteArray& line);
// From /proc/<pid>/statm: the resident pages.
std::optional<std::uint64_t> parseStatm(const QByteArray& line);
// From /proc/<pid>/cgroup: the desktop-file id its systemd scope names ("app-gnome-org.gnome.Maps-
// 1234.scope", "app-flatpak-org.gimp.GIMP-5678.scope" give "org.gnome.Maps.desktop" and
// "org.gimp.GIMP.desktop").
std::optional<QString> parseCgroup(const QByteArray& text);

// Every process that could be read under `proc`; one that vanishes mid-read is left out. Safe off
// the main thread.
Samples sample(const QString& proc = QStringLiteral("/proc"));

// The applications processes are counted toward.
struct Applications {
    std::map<QString, QString> names;    // desktop-file id to its name
    std::map<QString, QString> programs; // executable path to desktop-file id
};

// The application a process belongs to: its scope's when that is a known one, else the one whose
// programs include its executable; nothing for a process of another user.
std::optional<QString> application(const Sample& sample, const Applications& apps);

// Per application, what its processes used from `previous` to `current`. A process counts processor
// time only when the previous sample holds it with the same executable and start time.
std::vector<Load> loads(const Samples& previous, const Samples& current, double seconds, const Applications& apps);

// Sends the polite request to end to `pid`, only while it still runs `path` started at `start`.
// Gives whether it was sent.
bool terminate(
    std::int32_t pid, const QString& path, std::uint64_t start, const QString& proc = QStringLiteral("/proc"));

} // namespace vesk::AppLoadReader
