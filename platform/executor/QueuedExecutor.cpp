#include "platform/executor/QueuedExecutor.h"

namespace platform::executor {

void QueuedExecutor::submit(Job job, std::stop_token stop)
{
    m_jobs.push_back({std::move(job), std::move(stop)});
}

bool QueuedExecutor::runNext()
{
    if (m_jobs.empty())
        return false;
    Queued next = std::move(m_jobs.front());
    m_jobs.pop_front();
    if (next.stop.stop_requested())
        return true;
    if (auto then = next.job(next.stop))
        then();
    return true;
}

int QueuedExecutor::drain()
{
    int ran = 0;
    while (runNext())
        ++ran;
    return ran;
}

} // namespace platform::executor
