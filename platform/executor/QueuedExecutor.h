#pragma once

#include "platform/executor/Executor.h"

#include <deque>

namespace platform::executor {

// The test executor: work waits in a queue, and posted tasks in a second one standing for the main
// loop, until the test runs them on its own thread.
class QueuedExecutor final : public Executor {
public:
    void submit(Job job, std::stop_token stop) override;
    void post(std::function<void()> task) override;
    using Executor::post;

    // Runs the oldest job and its hand-over; false when nothing was queued.
    bool runNext();
    // One turn of the main loop: runs the tasks posted before it began; gives how many it took.
    int turn();
    // Runs posted tasks and jobs until none is left, including those they queue.
    int drain();
    // The jobs waiting; posted tasks do not count.
    std::size_t pending() const { return m_jobs.size(); }

private:
    struct Queued {
        Job job;
        std::stop_token stop;
    };
    std::deque<Queued> m_jobs;
    std::deque<std::function<void()>> m_posted;
};

} // namespace platform::executor
