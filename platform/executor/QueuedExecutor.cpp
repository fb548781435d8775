/*
 * Keeps jobs and posted tasks in two queues and runs them on the calling thread, so a test decides
 * when each step happens. A job's hand-over runs straight after it, not through the posted queue.
 */
#include "platform/executor/QueuedExecutor.h"

namespace platform::executor {

void QueuedExecutor::submit(Job job, std::stop_token stop)
{
    m_jobs.push_back({std::move(job), std::move(stop)});
}

void QueuedExecutor::post(std::function<void()> task)
{
    m_posted.push_back(std::move(task));
}

bool QueuedExecutor::runNext()
{
    if (m_jobs.empty())
        return false;
    Queued next = std::move(m_jobs.front());
    m_jobs.pop_front();
    // A stopped job still counts as taken, so drain goes on to the next.
    if (next.stop.stop_requested())
        return true;
    if (auto then = next.job(next.stop))
        then();
    return true;
}

int QueuedExecutor::turn()
{
    std::deque<std::function<void()>> due;
    // Tasks posted while these run land in the emptied queue and wait for the next turn.
    due.swap(m_posted);
    for (auto& task : due)
        task();
    return static_cast<int>(due.size());
}

int QueuedExecutor::drain()
{
    int ran = 0;
    for (;;) {
        if (const int tasks = turn()) {
            ran += tasks;
        } else if (runNext()) {
            ++ran;
        } else {
            return ran;
        }
    }
}

} // namespace platform::executor
