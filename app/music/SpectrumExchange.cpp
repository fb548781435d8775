#include "app/music/SpectrumExchange.h"

#include "platform/clock/Clock.h"
#include "shared/VeskSnapshot.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vesk {

namespace {

constexpr std::size_t publisherOffset = 0;
constexpr std::size_t playerOffset = 4;
constexpr std::size_t heartbeatOffset = 8;
constexpr std::size_t stateOffset = 16;
constexpr std::size_t levelsOffset = 24;
constexpr double staleAfter = 1.0;
// Of replacing a wrong entry at the path, against another program doing the same at once.
constexpr int openAttempts = 3;

template <typename T, std::size_t N>
T load(const std::array<char, N>& frame, std::size_t offset)
{
    T value;
    std::memcpy(&value, frame.data() + offset, sizeof value);
    return value;
}

template <typename T, std::size_t N>
void store(std::array<char, N>& frame, std::size_t offset, T value)
{
    std::memcpy(frame.data() + offset, &value, sizeof value);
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

// The first `size` bytes of the file; those past its end read as zero.
bool readAt(int descriptor, char* data, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(descriptor, data + done, size - done, off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        done += std::size_t(n);
    }
    std::memset(data + done, 0, size - done);
    return true;
}

bool writeAt(int descriptor, const char* data, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(descriptor, data + done, size - done, off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += std::size_t(n);
    }
    return true;
}

// A descriptor of a regular file of this user with no other name, at `path`. Whatever else is
// there (a link of either kind, a pipe, a socket, another user's file) is removed and a new file
// made in its place, so no write ever reaches a file the link names.
int openFrame(const QByteArray& path)
{
    for (int attempt = 0; attempt < openAttempts; ++attempt) {
        // Without access times: the frame is read 20 times a second, and every read after a write
        // would dirty the inode again. Only the file's owner may ask for that.
        int descriptor = ::open(path.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOATIME);
        if (descriptor < 0 && errno == EPERM)
            descriptor = ::open(path.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (descriptor >= 0) {
            struct stat info {};
            if (::fstat(descriptor, &info) != 0) {
                ::close(descriptor);
                return -1;
            }
            if (S_ISREG(info.st_mode) && info.st_uid == ::geteuid() && info.st_nlink == 1)
                return descriptor;
            ::close(descriptor);
        } else if (errno != ENOENT && errno != ELOOP && errno != ENXIO && errno != EACCES && errno != EPERM) {
            return -1;
        }
        if (::unlink(path.constData()) != 0 && errno != ENOENT)
            return -1;
        descriptor = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOATIME, 0600);
        if (descriptor >= 0 || errno != EEXIST)
            return descriptor;
    }
    return -1;
}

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
    const int descriptor = openFrame(QFile::encodeName(path));
    if (descriptor < 0)
        return nullptr;
    // A short or foreign file becomes a frame of the right size; a frame keeps its content.
    if (::ftruncate(descriptor, fileSize) != 0) {
        ::close(descriptor);
        return nullptr;
    }
    return std::unique_ptr<SpectrumExchange>(new SpectrumExchange(descriptor, clock));
}

SpectrumExchange::SpectrumExchange(int descriptor, const platform::clock::Clock& clock)
    : m_descriptor(descriptor), m_pid(qint32(::getpid())), m_clock(clock)
{}

SpectrumExchange::~SpectrumExchange()
{
    ::close(m_descriptor); // and with it the lock
}

void SpectrumExchange::releaseLock()
{
    if (!m_locked)
        return;
    ::flock(m_descriptor, LOCK_UN);
    m_locked = false;
}

std::optional<SpectrumExchange::Outcome> SpectrumExchange::publishOrRead(
    const std::optional<ProcessSpectrumTap::Snapshot>& snapshot, qint32 player)
{
    const double now = m_clock.uptime();
    if (!m_locked)
        m_locked = ::flock(m_descriptor, LOCK_EX | LOCK_NB) == 0;
    if (!readAt(m_descriptor, m_frame.data(), m_frame.size())) {
        releaseLock();
        return std::nullopt;
    }
    const auto publisher = load<qint32>(m_frame, publisherOffset);
    const auto heartbeat = load<double>(m_frame, heartbeatOffset);
    // The file is not trusted: no publisher id below 1 names a process (kill would probe a group),
    // and a heartbeat that is not a number is as stale as one from the future.
    const bool fresh = heartbeat <= now && now - heartbeat <= staleAfter;
    const bool publishing = publisher <= 0 || publisher == m_pid || !fresh || ::kill(publisher, 0) != 0;

    Outcome outcome;
    outcome.publishing = publishing;
    if (publishing) {
        const qint32 code = snapshot ? stateCode(snapshot->status) : 1;
        store(m_frame, publisherOffset, m_pid);
        store(m_frame, playerOffset, player);
        store(m_frame, heartbeatOffset, now);
        store(m_frame, stateOffset, code);
        const SpectrumAnalysis::Levels levels = snapshot ? snapshot->levels : SpectrumAnalysis::Levels{};
        std::memcpy(m_frame.data() + levelsOffset, levels.data(), sizeof levels);
        if (!writeAt(m_descriptor, m_frame.data(), m_frame.size())) {
            releaseLock();
            return std::nullopt;
        }
        outcome.state = stateOf(code);
    } else {
        // A live publisher holds the role: the lock is its to hold.
        releaseLock();
        if (load<qint32>(m_frame, playerOffset) != player)
            return outcome; // another player's levels are not ours to show
        outcome.state = stateOf(load<qint32>(m_frame, stateOffset));
    }
    for (int k = 0; k < SpectrumAnalysis::bandCount; ++k) {
        const auto level = load<float>(m_frame, levelsOffset + sizeof(float) * std::size_t(k));
        outcome.levels[k] = std::isfinite(level) ? std::clamp(level, 0.0f, 1.0f) : 0.0f;
    }
    return outcome;
}

void SpectrumExchange::resign()
{
    if (!m_locked)
        m_locked = ::flock(m_descriptor, LOCK_EX | LOCK_NB) == 0;
    if (!m_locked)
        return; // a holder that stopped ticking; the role goes stale by itself
    std::array<char, sizeof(qint32)> publisher{};
    if (readAt(m_descriptor, publisher.data(), publisher.size()) && load<qint32>(publisher, 0) == m_pid) {
        store(publisher, 0, qint32(0));
        writeAt(m_descriptor, publisher.data(), publisher.size());
    }
    releaseLock();
}

} // namespace vesk
