/*
 * Keeps processes, taps and IO blocks in maps behind one mutex and answers the tap calls from them
 * with status codes, without touching any audio device. The calls build on each other: a process
 * must be added before a tap can be made for it, an IO block needs a tap, and cycle() reaches only
 * blocks that were started. A scripted failure stops the making and starting calls before they
 * change anything, while the undoing calls do their work first and then report it.
 */
#include "platform/audio/SimulatedProcessTaps.h"

namespace platform::audio {

SimulatedProcessTaps::SimulatedProcessTaps() : m_format{tapformat::linearPCM, tapformat::isFloat, 32, 1, 48000.0} {}

void SimulatedProcessTaps::addProcess(qint32 pid)
{
    const std::lock_guard guard(m_mutex);
    m_processes.insert(pid);
}

// Taps already made for the process stay; only later processObject and createTap calls answer
// badObject for it.
void SimulatedProcessTaps::removeProcess(qint32 pid)
{
    const std::lock_guard guard(m_mutex);
    m_processes.erase(pid);
}

void SimulatedProcessTaps::setFormat(const TapFormat& format)
{
    const std::lock_guard guard(m_mutex);
    m_format = format;
}

void SimulatedProcessTaps::fail(Step step, Status status)
{
    const std::lock_guard guard(m_mutex);
    m_failures[step] = status;
}

void SimulatedProcessTaps::clearFailures()
{
    const std::lock_guard guard(m_mutex);
    m_failures.clear();
}

void SimulatedProcessTaps::setHearing(bool hearing)
{
    const std::lock_guard guard(m_mutex);
    m_hearing = hearing;
}

void SimulatedProcessTaps::cycle(const std::vector<TapBuffer>& buffers)
{
    // The blocks are copied under the lock and called after it is released. The mutex is not
    // recursive, so a block that calls back into this object, say to stop itself, would otherwise
    // deadlock.
    std::vector<TapIOBlock> running;
    {
        const std::lock_guard guard(m_mutex);
        for (const auto& [id, block] : m_blocks) {
            if (block.running)
                running.push_back(block.block);
        }
    }
    for (const auto& block : running)
        block(buffers.data(), buffers.size());
}

void SimulatedProcessTaps::cycle(const std::vector<float>& samples)
{
    // For 480 samples this is one buffer of 1920 bytes. It points into `samples`, so the data
    // lasts only for the cycle.
    cycle(std::vector<TapBuffer>{TapBuffer{1, quint32(samples.size() * sizeof(float)), samples.data()}});
}

std::size_t SimulatedProcessTaps::tapCount() const
{
    const std::lock_guard guard(m_mutex);
    return m_taps.size();
}

std::size_t SimulatedProcessTaps::ioBlockCount() const
{
    const std::lock_guard guard(m_mutex);
    return m_blocks.size();
}

std::size_t SimulatedProcessTaps::runningCount() const
{
    const std::lock_guard guard(m_mutex);
    std::size_t count = 0;
    for (const auto& [id, block] : m_blocks)
        count += block.running ? 1 : 0;
    return count;
}

std::vector<TapDescription> SimulatedProcessTaps::made() const
{
    const std::lock_guard guard(m_mutex);
    return m_made;
}

// Takes no lock itself, because its callers already hold the non-recursive mutex. Absent means
// that nothing is scripted for the step.
std::optional<Status> SimulatedProcessTaps::failure(Step step) const
{
    const auto found = m_failures.find(step);
    if (found == m_failures.end())
        return std::nullopt;
    return found->second;
}

Status SimulatedProcessTaps::processObject(qint32 pid, ObjectID& process)
{
    const std::lock_guard guard(m_mutex);
    if (const auto status = failure(Step::processObject))
        return *status;
    if (!m_processes.contains(pid))
        return status::badObject;
    // The pid doubles as the object id, which lets createTap cast the id back and look it up among
    // the processes.
    process = ObjectID(pid);
    return status::ok;
}

Status SimulatedProcessTaps::createTap(const TapDescription& description, ObjectID& tap)
{
    const std::lock_guard guard(m_mutex);
    if (const auto status = failure(Step::createTap))
        return *status;
    if (!m_processes.contains(qint32(description.process)))
        return status::badObject;
    // Taps and IO blocks draw from the same counter, so their ids never coincide: a first tap gets
    // 100 and its block 101.
    tap = m_nextID++;
    m_taps.emplace(tap, description);
    m_made.push_back(description);
    return status::ok;
}

Status SimulatedProcessTaps::tapFormat(ObjectID tap, TapFormat& format)
{
    const std::lock_guard guard(m_mutex);
    if (const auto status = failure(Step::tapFormat))
        return *status;
    if (!m_taps.contains(tap))
        return status::badObject;
    format = m_format;
    return status::ok;
}

Status SimulatedProcessTaps::createIOBlock(ObjectID tap, TapIOBlock block, ObjectID& ioProc)
{
    const std::lock_guard guard(m_mutex);
    if (const auto status = failure(Step::createIOBlock))
        return *status;
    if (!m_taps.contains(tap))
        return status::badObject;
    ioProc = m_nextID++;
    m_blocks.emplace(ioProc, Block{tap, std::move(block), false});
    return status::ok;
}

Status SimulatedProcessTaps::start(ObjectID tap, ObjectID ioProc)
{
    const std::lock_guard guard(m_mutex);
    if (const auto status = failure(Step::start))
        return *status;
    const auto found = m_blocks.find(ioProc);
    // A block answers only together with the tap it was created on; the same check guards stop and
    // destroyIOBlock.
    if (found == m_blocks.end() || found->second.tap != tap)
        return status::badObject;
    found->second.running = true;
    return status::ok;
}

Status SimulatedProcessTaps::stop(ObjectID tap, ObjectID ioProc)
{
    const std::lock_guard guard(m_mutex);
    const auto found = m_blocks.find(ioProc);
    if (found == m_blocks.end() || found->second.tap != tap)
        return status::badObject;
    found->second.running = false;
    // The block has stopped even when a failure is scripted, so runningCount() drops either way.
    return failure(Step::stop).value_or(status::ok);
}

Status SimulatedProcessTaps::destroyIOBlock(ObjectID tap, ObjectID ioProc)
{
    const std::lock_guard guard(m_mutex);
    const auto found = m_blocks.find(ioProc);
    if (found == m_blocks.end() || found->second.tap != tap)
        return status::badObject;
    m_blocks.erase(found);
    return failure(Step::destroyIOBlock).value_or(status::ok);
}

Status SimulatedProcessTaps::destroyTap(ObjectID tap)
{
    const std::lock_guard guard(m_mutex);
    // Only the tap goes. Its IO blocks stay counted until destroyIOBlock removes them, and made()
    // still lists its description.
    if (!m_taps.erase(tap))
        return status::badObject;
    return failure(Step::destroyTap).value_or(status::ok);
}

bool SimulatedProcessTaps::hearsProcess(ObjectID tap) const
{
    const std::lock_guard guard(m_mutex);
    for (const auto& [id, block] : m_blocks) {
        if (block.tap == tap && block.running)
            return m_hearing;
    }
    return false;
}

} // namespace platform::audio
