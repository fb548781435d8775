#include "app/music/SpectrumExchange.h"

#include "platform/clock/Clock.h"
#include "shared/VeskSnapshot.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstring>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <unistd.h>

namespace vesk {

namespace {

constexpr std::size_t publisherOffset = 0;
constexpr std::size_t playerOffset = 4;
constexpr std::size_t heartbeatOffset = 8;
constexpr std::size_t stateOffset = 16;
constexpr std::size_t levelsOffset = 24;
constexpr double staleAfter = 1.0;

template <typename T>
T load(const void* memory, std::size_t offset)
{
    T value;
    std::memcpy(&value, static_cast<const char*>(memory) + offset, sizeof value);
    return value;
}

template <typename T>
void store(void* memory, std::size_t offset, T value)
{
    std::memcpy(static_cast<char*>(memory) + offset, &value, sizeof value);
}

qint32 stateCode(const QString& status)
{
    if (status == QLatin1String("listening"))
        return 2;
    if (status == QLatin1String("unavailable"))
        return 3;
    return 1;
}

SpectrumState stateOf(qint32 code)
{
    switch (code) {
    case 2:
        return SpectrumState::listening;
    case 3:
        return SpectrumState::unavailable;
    default:
        return SpectrumState::starting;
    }
}

// Holds the whole-file lock if it was free.
class FileLock {
public:
    explicit FileLock(int descriptor) : m_descriptor(descriptor), m_held(::flock(descriptor, LOCK_EX | LOCK_NB) == 0) {}
    ~FileLock()
    {
        if (m_held)
            ::flock(m_descriptor, LOCK_UN);
    }
    bool held() const { return m_held; }

private:
    int m_descriptor;
    bool m_held;
};

} // namespace

std::unique_ptr<SpectrumExchange> SpectrumExchange::make(const platform::clock::Clock& clock)
{
    const auto path = VeskSnapshot::sibling(QString::fromLatin1(fileName));
    if (!path)
        return nullptr;
    return open(*path, clock);
}

std::unique_ptr<SpectrumExchange> SpectrumExchange::open(const QString& path, const platform::clock::Clock& clock)
{
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return nullptr;
    // A short or foreign file becomes a frame of the right size; a frame keeps its content.
    if (::ftruncate(descriptor, fileSize) != 0) {
        ::close(descriptor);
        return nullptr;
    }
    void* memory = ::mmap(nullptr, fileSize, PROT_READ | PROT_WRITE, MAP_SHARED, descriptor, 0);
    if (memory == MAP_FAILED || !memory) {
        ::close(descriptor);
        return nullptr;
    }
    return std::unique_ptr<SpectrumExchange>(new SpectrumExchange(descriptor, memory, clock));
}

SpectrumExchange::SpectrumExchange(int descriptor, void* memory, const platform::clock::Clock& clock)
    : m_descriptor(descriptor), m_memory(memory), m_pid(qint32(::getpid())), m_clock(clock)
{}

SpectrumExchange::~SpectrumExchange()
{
    ::munmap(m_memory, fileSize);
    ::close(m_descriptor);
}

std::optional<SpectrumExchange::Outcome> SpectrumExchange::publishOrRead(
    const std::optional<ProcessSpectrumTap::Snapshot>& snapshot, qint32 player)
{
    const FileLock lock(m_descriptor);
    if (!lock.held())
        return std::nullopt;
    const double now = m_clock.uptime();
    const auto publisher = load<qint32>(m_memory, publisherOffset);
    const auto heartbeat = load<double>(m_memory, heartbeatOffset);
    // The file is not trusted: no publisher id below 1 names a process (kill would probe a group),
    // and a heartbeat that is not a number is as stale as one from the future.
    const bool fresh = heartbeat <= now && now - heartbeat <= staleAfter;
    const bool publishing = publisher <= 0 || publisher == m_pid || !fresh || ::kill(publisher, 0) != 0;

    Outcome outcome;
    outcome.publishing = publishing;
    if (publishing) {
        const qint32 code = snapshot ? stateCode(snapshot->status) : 1;
        store(m_memory, publisherOffset, m_pid);
        store(m_memory, playerOffset, player);
        store(m_memory, heartbeatOffset, now);
        store(m_memory, stateOffset, code);
        const SpectrumAnalysis::Levels levels = snapshot ? snapshot->levels : SpectrumAnalysis::Levels{};
        std::memcpy(static_cast<char*>(m_memory) + levelsOffset, levels.data(), sizeof levels);
        outcome.state = stateOf(code);
    } else if (load<qint32>(m_memory, playerOffset) != player) {
        return outcome; // another player's levels are not ours to show
    } else {
        outcome.state = stateOf(load<qint32>(m_memory, stateOffset));
    }
    for (int k = 0; k < SpectrumAnalysis::bandCount; ++k) {
        const auto level = load<float>(m_memory, levelsOffset + sizeof(float) * std::size_t(k));
        outcome.levels[k] = std::isfinite(level) ? std::clamp(level, 0.0f, 1.0f) : 0.0f;
    }
    return outcome;
}

void SpectrumExchange::resign()
{
    const FileLock lock(m_descriptor);
    if (lock.held() && load<qint32>(m_memory, publisherOffset) == m_pid)
        store(m_memory, publisherOffset, qint32(0));
}

} // namespace vesk
