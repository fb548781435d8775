// The widget snapshot's round trip through its file: encode and write atomically, then read and decode,
// with every optional field present and the largest artwork the panel services hand over.
#include "shared/VeskSnapshot.h"

#include <benchmark/benchmark.h>

#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

using namespace vesk;

// `fraction` is optional because some readings have none: the Wi-Fi and events ones below pass
// nullopt, so both forms go through the encoder.
InstrumentReading reading(const char* value, std::optional<double> fraction)
{
    return InstrumentReading{
        value, QStringLiteral("detail line"), fraction, {QStringLiteral("first note"), QStringLiteral("second")}};
}

VeskSnapshot fullSnapshot()
{
    // Left uninitialized because the loop below overwrites all 131072 bytes (128 KiB).
    QByteArray artwork(131072, Qt::Uninitialized);
    // The fixed seed gives the same artwork on each run, so timings and encoded size stay
    // comparable.
    QRandomGenerator generator(7);
    for (char& byte : artwork)
        byte = static_cast<char>(generator.bounded(256));
    // The quarter second is exact in binary, so the equality check after the round trip also
    // covers fractions of a second.
    return VeskSnapshot(Date::fromReference(788918400.25), reading("42%", 0.42), reading("80%", 0.8),
        reading("Wi-Fi", std::nullopt), reading("120 GB", 0.6), VeskAppearance::dark, VeskFinish::graphite,
        reading("Song", 0.3), true, WidgetPlaybackPosition{Date::fromReference(788918390), 12.5, 240}, artwork,
        reading("3 events", std::nullopt), Date::fromReference(788914800), reading("7°", 0.5));
}

void SnapshotWriteThenRead(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString location = folder.filePath(QStringLiteral("snapshot-v1.json"));
    const VeskSnapshot snapshot = fullSnapshot();
    for (auto _ : state) {
        snapshot.write(location);
        auto back = VeskSnapshot::read(location);
        // The comparison, artwork included, runs inside the timed loop and is part of the figure;
        // a mismatch ends the process instead of reporting a time.
        if (!back || !(*back == snapshot))
            std::abort();
        benchmark::DoNotOptimize(back);
    }
}
BENCHMARK(SnapshotWriteThenRead)->Unit(benchmark::kMicrosecond);

void SnapshotEncodeOnly(benchmark::State& state)
{
    const VeskSnapshot snapshot = fullSnapshot();
    for (auto _ : state)
        benchmark::DoNotOptimize(encode(snapshot));
}
BENCHMARK(SnapshotEncodeOnly)->Unit(benchmark::kMicrosecond);

void SnapshotDecodeOnly(benchmark::State& state)
{
    // Encoded once before the loop, so building the snapshot and encoding it stay out of the time.
    const QByteArray bytes = encode(fullSnapshot());
    for (auto _ : state)
        benchmark::DoNotOptimize(decode<VeskSnapshot>(bytes));
}
BENCHMARK(SnapshotDecodeOnly)->Unit(benchmark::kMicrosecond);

} // namespace
