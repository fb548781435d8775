#pragma once

#include "platform/executor/Executor.h"

#include <QObject>
#include <QPointer>
#include <QThreadPool>

namespace platform::executor {

// Work on a pool of its own; one worker makes a serial actor. Results come back through the main
// thread's event loop and are dropped once the executor is gone.
class ThreadPoolExecutor final : public Executor {
public:
    explicit ThreadPoolExecutor(int workers = 0);
    ~ThreadPoolExecutor() override;

    void submit(Job job, std::stop_token stop) override;
    void post(std::function<void()> task) override;
    using Executor::post;
    // Blocks until every started job has finished its off-main part (tests and shutdown).
    void waitForDone();

private:
    QThreadPool m_pool;
    QObject* m_context;
};

} // namespace platform::executor
