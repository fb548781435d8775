#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <stop_token>
#include <type_traits>
#include <utility>

namespace platform::executor {

// Off-main work. `run` does the work on a worker and hands its result to `done` on the main thread;
// a stop requested before the hand-over drops the result. `post` is the one way to run something
// on the main thread at the next turn of its event loop, so a test drains it with the rest.
class Executor {
public:
    // The work of one job: runs off the main thread and returns what to do on the main thread.
    using Job = std::function<std::function<void()>(std::stop_token)>;

    virtual ~Executor() = default;
    virtual void submit(Job job, std::stop_token stop) = 0;
    // Runs `task` on the main thread after the current event has been handled.
    virtual void post(std::function<void()> task) = 0;

    // As above; nothing runs once `context` is gone.
    void post(QObject* context, std::function<void()> task)
    {
        post([context = QPointer<QObject>(context), task = std::move(task)] {
            if (context)
                task();
        });
    }

    template <typename Work, typename Done>
    void run(Work work, Done done, std::stop_token stop = {})
    {
        using Result = std::invoke_result_t<Work&, std::stop_token>;
        submit(
            [work = std::move(work), done = std::move(done)](std::stop_token token) mutable -> std::function<void()> {
                if constexpr (std::is_void_v<Result>) {
                    work(token);
                    return [done = std::move(done), token]() mutable {
                        if (!token.stop_requested())
                            done();
                    };
                } else {
                    auto result = std::make_shared<Result>(work(token));
                    return [done = std::move(done), result, token]() mutable {
                        if (!token.stop_requested())
                            done(std::move(*result));
                    };
                }
            },
            std::move(stop));
    }
};

} // namespace platform::executor
