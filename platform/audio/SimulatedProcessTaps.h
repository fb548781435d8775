#pragma once

#include "platform/audio/ProcessTaps.h"

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

namespace platform::audio {

// Process taps held in memory and scripted by tests: running processes, the taps' format, a failure
// at any step, whether taps hear their process, and IO cycles run on the test's own thread.
class SimulatedProcessTaps final : public ProcessTaps {
public:
    enum class Step { processObject, createTap, tapFormat, createIOBlock, start, stop, destroyIOBlock, destroyTap };

    // Mono 32-bit float at 48 kHz until told otherwise.
    SimulatedProcessTaps();

    void addProcess(qint32 pid);
    void removeProcess(qint32 pid);
    void setFormat(const TapFormat& format);
    // Makes the step fail with `status` until cleared.
    void fail(Step step, Status status);
    void clearFailures();
    void setHearing(bool hearing);

    // One IO cycle of every running tap with these buffers.
    void cycle(const std::vector<TapBuffer>& buffers);
    // One IO cycle of mono samples.
    void cycle(const std::vector<float>& samples);

    std::size_t tapCount() const;
    std::size_t ioBlockCount() const;
    std::size_t runningCount() const;
    // The descriptions of the taps made so far, in order.
    std::vector<TapDescription> made() const;

    Status processObject(qint32 pid, ObjectID& process) override;
    Status createTap(const TapDescription& description, ObjectID& tap) override;
    Status tapFormat(ObjectID tap, TapFormat& format) override;
    Status createIOBlock(ObjectID tap, TapIOBlock block, ObjectID& ioProc) override;
    Status start(ObjectID tap, ObjectID ioProc) override;
    Status stop(ObjectID tap, ObjectID ioProc) override;
    Status destroyIOBlock(ObjectID tap, ObjectID ioProc) override;
    Status destroyTap(ObjectID tap) override;
    bool hearsProcess(ObjectID tap) const override;

private:
    struct Block {
        ObjectID tap = unknownObject;
        TapIOBlock block;
        bool running = false;
    };

    // With the mutex held.
    std::optional<Status> failure(Step step) const;

    mutable std::mutex m_mutex;
    std::set<qint32> m_processes;
    TapFormat m_format;
    std::map<Step, Status> m_failures;
    bool m_hearing = true;
    std::map<ObjectID, TapDescription> m_taps;
    std::map<ObjectID, Block> m_blocks;
    std::vector<TapDescription> m_made;
    ObjectID m_nextID = 100;
};

} // namespace platform::audio
