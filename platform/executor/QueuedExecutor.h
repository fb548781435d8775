#pragma once

#include "platform/executor/Executor.h"

#include <deque>

namespace platform::executor {

// The test executor: work waits in a queue until the test drains it, on the test's own thread.
class QueuedExecutor final : public Executor {
public:
    void submit(Job job, std::stop_token stop) override;

    // Runs the oldest job and its hand-over; false when nothing was queued.
    bool runNext();
    // Runs jobs until none is left, including jobs queued by hand-overs.
    int drain();
    std::size_t pending() const { return m_jobs.size(); }

private:
    struct Queued {
        Job job;
        std::stop_token stop;
    };
    std::deque<Queued> m_jobs;
};

} // namespace platform::executor
