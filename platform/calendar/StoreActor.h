#pragma once

#include "platform/calendar/EventStore.h"
#include "platform/executor/SerialExecutor.h"

#include <memory>
#include <optional>
#include <stop_token>
#include <type_traits>
#include <utility>

namespace platform::calendar {

// The owner of a store actor, for the time one of its jobs runs. A job that held its owner while
// waiting in the actor's queue would keep the owner, and so the actor and the queue, alive for good.
template <typename Owner>
std::shared_ptr<Owner> heldOwner(const std::weak_ptr<Owner>& owner)
{
    if (auto held = owner.lock())
        return held;
    throw StoreError("The store's reader has closed.");
}

// The serial actor in front of one calendar store: its calls run one at a time, in the order given,
// on a worker of the executor it is built on (the only place that touches the store), and their
// results come back on the main thread. A stop before the hand-over drops the result.
class StoreActor final {
public:
    explicit StoreActor(executor::Executor& base);

    // Runs `call` and hands `done` its result, or nothing when the store refused it (StoreError).
    // A call without a result hands over whether it went through.
    template <typename Call, typename Done>
    void attempt(Call call, Done done, std::stop_token stop)
    {
        using Result = std::invoke_result_t<Call&>;
        m_executor.run(
            [call = std::move(call)](std::stop_token) mutable {
                if constexpr (std::is_void_v<Result>) {
                    try {
                        call();
                        return true;
                    } catch (const StoreError&) {
                        return false;
                    }
                } else {
                    try {
                        return std::optional<Result>(call());
                    } catch (const StoreError&) {
                        return std::optional<Result>();
                    }
                }
            },
            std::move(done), std::move(stop));
    }

    // Runs `call`, which the store does not refuse, and hands `done` its result.
    template <typename Call, typename Done>
    void run(Call call, Done done, std::stop_token stop)
    {
        m_executor.run(
            [call = std::move(call)](std::stop_token) mutable { return call(); }, std::move(done), std::move(stop));
    }

private:
    executor::SerialExecutor m_executor;
};

} // namespace platform::calendar
