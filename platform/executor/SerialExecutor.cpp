#include "platform/executor/SerialExecutor.h"

namespace platform::executor {

struct SerialExecutor::Queue {
    Executor& base;
    std::deque<std::pair<Job, std::stop_token>> waiting;
    bool busy = false;
};

SerialExecutor::SerialExecutor(Executor& base) : m_queue(std::make_shared<Queue>(Queue{base, {}, false})) {}

SerialExecutor::~SerialExecutor()
{
    m_queue->waiting.clear();
}

void SerialExecutor::submit(Job job, std::stop_token stop)
{
    m_queue->waiting.emplace_back(std::move(job), std::move(stop));
    if (!m_queue->busy)
        startNext(m_queue);
}

void SerialExecutor::post(std::function<void()> task)
{
    m_queue->base.post(std::move(task));
}

void SerialExecutor::startNext(const std::shared_ptr<Queue>& queue)
{
    if (queue->waiting.empty()) {
        queue->busy = false;
        return;
    }
    queue->busy = true;
    Job job = std::move(queue->waiting.front().first);
    std::stop_token stop = queue->waiting.front().second;
    queue->waiting.pop_front();
    std::weak_ptr<Queue> weak = queue;
    // The base job is never stopped itself, so that its hand-over always comes back to start the
    // next one; the job's own token decides whether it runs and whether its result is handed over.
    queue->base.submit(
        [job = std::move(job), stop, weak](std::stop_token) mutable -> std::function<void()> {
            std::function<void()> then;
            if (!stop.stop_requested())
                then = job(stop);
            return [then = std::move(then), stop, weak] {
                if (then && !stop.stop_requested())
                    then();
                if (auto queue = weak.lock())
                    startNext(queue);
            };
        },
        {});
}

} // namespace platform::executor
