// Encoding and decoding a large record: a few hundred fields around 128 KiB of Base64 data.
#include "shared/Json.h"

#include <benchmark/benchmark.h>

#include <QJsonDocument>
#include <QRandomGenerator>

namespace {

using namespace vesk;
using json::Object;

// A record of one entry in the map below. Both directions spell out the same four keys by hand, so
// a key renamed in one and not the other leaves the decoder looking for something the encoder
// never wrote.
struct Reading {
    QString value;
    QString detail;
    std::optional<double> fraction;
    std::vector<QString> notes;

    void toJson(Object& o) const
    {
        json::put(o, "value", value);
        json::put(o, "detail", detail);
        json::put(o, "fraction", fraction);
        json::put(o, "notes", notes);
    }
    static Reading fromJson(const Object& o)
    {
        // Aggregate initialisation matches values to fields by position, so this list has to
        // follow the declaration order. Only the fraction is read as optional.
        return Reading{json::req<QString>(o, "value"), json::req<QString>(o, "detail"),
            json::opt<double>(o, "fraction"), json::req<std::vector<QString>>(o, "notes")};
    }
    bool operator==(const Reading&) const = default;
};

struct Large {
    Date time;
    json::Data artwork;
    std::map<QString, Reading> readings;

    void toJson(Object& o) const
    {
        json::put(o, "time", time);
        json::put(o, "artwork", artwork);
        // A std::map is walked in key order, not insertion order: "module-10" comes before
        // "module-2".
        json::put(o, "readings", readings);
    }
    static Large fromJson(const Object& o)
    {
        return Large{json::req<Date>(o, "time"), json::req<json::Data>(o, "artwork"),
            json::req<std::map<QString, Reading>>(o, "readings")};
    }
};

Large makeLarge()
{
    Large large{Date::fromReference(789012345.25), {}, {}};
    // The buffer, 131072 bytes or 128 KiB, can start uninitialised because the loop below
    // overwrites every byte.
    QByteArray bytes(131072, Qt::Uninitialized);
    // The fixed seed gives the same bytes on every call, so the encoder and both decoders work on
    // equal records, and runs can be compared.
    QRandomGenerator generator(7);
    for (auto& b : bytes)
        b = static_cast<char>(generator.bounded(256));
    large.artwork.bytes = bytes;
    // 75 readings of four fields each: three hundred fields.
    for (int i = 0; i < 75; ++i)
        large.readings.emplace(QStringLiteral("module-%1").arg(i),
            Reading{QStringLiteral("%1 %").arg(i), QStringLiteral("detail of reading %1").arg(i), i / 75.0,
                {QStringLiteral("first note"), QStringLiteral("second note")}});
    return large;
}

void encodeLarge(benchmark::State& state)
{
    // Built before the loop, so the timing covers encoding alone.
    const Large large = makeLarge();
    for (auto _ : state)
        benchmark::DoNotOptimize(encode(large));
}

void decodeLarge(benchmark::State& state)
{
    const QByteArray bytes = encode(makeLarge());
    state.SetBytesProcessed(0);
    for (auto _ : state)
        benchmark::DoNotOptimize(decode<Large>(bytes));
    // Set after the loop, when the iteration count is final: 1,000 iterations over a text of
    // 200,000 bytes count as 200 MB, from which the library derives the rate.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes.size());
}

// The peer: Qt's own reader on the same bytes, building its document only.
void decodeLargeWithQJsonDocument(benchmark::State& state)
{
    const QByteArray bytes = encode(makeLarge());
    for (auto _ : state)
        benchmark::DoNotOptimize(QJsonDocument::fromJson(bytes));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes.size());
}

} // namespace

BENCHMARK(encodeLarge)->Unit(benchmark::kMicrosecond);
BENCHMARK(decodeLarge)->Unit(benchmark::kMicrosecond);
BENCHMARK(decodeLargeWithQJsonDocument)->Unit(benchmark::kMicrosecond);
