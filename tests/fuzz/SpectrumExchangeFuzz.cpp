// The exchange step over any frame another program could leave: it must not crash, and the levels
// it hands on stay within 0...1 as publisher and as reader.
#include "app/music/SpectrumExchange.h"
#include "platform/clock/Clock.h"

#include <QDir>
#include <QFile>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

namespace {

class StillClock final : public platform::clock::Clock {
public:
    vesk::Date now() const override { return vesk::Date::fromReference(800'000'000); }
    double continuous() const override { return 5000; }
    double uptime() const override { return 5000; }
    platform::clock::Handle after(double, std::function<void()>) override { return {}; }
    platform::clock::Handle frames(std::function<void(double)>) override { return {}; }
};

struct Frame {
    StillClock clock;
    QString path = QDir::temp().filePath(QStringLiteral("spectrum-exchange-fuzz-%1.frame").arg(::getpid()));
    std::unique_ptr<vesk::SpectrumExchange> exchange = vesk::SpectrumExchange::open(path, clock);
    ~Frame() { QFile::remove(path); }

    void write(const QByteArray& bytes) const
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadWrite) || file.write(bytes) != bytes.size())
            std::abort();
    }
};

void check(const std::optional<vesk::SpectrumExchange::Outcome>& outcome)
{
    if (!outcome)
        std::abort(); // the file is always there to read
    using vesk::SpectrumState;
    if (outcome->state != SpectrumState::starting && outcome->state != SpectrumState::listening
        && outcome->state != SpectrumState::unavailable)
        std::abort();
    for (float level : outcome->levels) {
        if (!(level >= 0.0f && level <= 1.0f))
            std::abort();
    }
}

template <typename T>
void put(QByteArray& bytes, int offset, T value)
{
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Frame frame;
    if (!frame.exchange)
        std::abort();
    QByteArray bytes(reinterpret_cast<const char*>(data), int(std::min<std::size_t>(size, 4096)));
    bytes.append(QByteArray(4096 - bytes.size(), '\0'));
    qint32 player = 0;
    std::memcpy(&player, bytes.constData() + 4, sizeof player);

    // As found: whoever the publisher field names.
    frame.write(bytes);
    check(frame.exchange->publishOrRead(std::nullopt, player));

    // As a reader of a live, fresh publisher.
    put(bytes, 0, qint32(::getppid()));
    put(bytes, 8, frame.clock.uptime());
    frame.write(bytes);
    check(frame.exchange->publishOrRead(std::nullopt, player));

    // As the publisher of a snapshot whose levels are the frame's raw ones.
    put(bytes, 0, qint32(0));
    frame.write(bytes);
    vesk::ProcessSpectrumTap::Snapshot snapshot;
    std::memcpy(snapshot.levels.data(), bytes.constData() + 24, sizeof snapshot.levels);
    snapshot.status = bytes[16] & 1 ? QStringLiteral("listening") : QStringLiteral("unavailable");
    check(frame.exchange->publishOrRead(snapshot, player));
    return 0;
}
