#pragma once

#include "platform/executor/Executor.h"

#include <deque>
#include <memory>

namespace platform::executor {

// A serial actor on top of another executor: one job at a time, in the order submitted; the next
// job starts once the previous one has been handed over on the main thread. A job stopped before
// its turn is skipped.
class SerialExecutor final : public Executor {
public:
    explicit SerialExecutor(Executor& base);
    ~SerialExecutor() override;

    void submit(Job job, std::stop_token stop) override;
    void post(std::function<void()> task) override;
    using Executor::post;

private:
    struct Queue;
    static void startNext(const std::shared_ptr<Queue>& queue);

    std::shared_ptr<Queue> m_queue;
};

} // namespace platform::executor
