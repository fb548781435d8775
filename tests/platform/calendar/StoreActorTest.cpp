/*
 * Queues four calls on one StoreActor, two that return a value and two that return nothing, with
 * one of each kind throwing StoreError. Nothing runs until the executor is drained; then the calls
 * run in the order queued, and each completion gets the value or true, or on a refusal nullopt or
 * false.
 */
#include "platform/calendar/StoreActor.h"
#include "platform/executor/QueuedExecutor.h"

#include <gtest/gtest.h>

#include <QString>

#include <optional>
#include <vector>

using platform::calendar::StoreActor;
using platform::calendar::StoreError;

namespace {

TEST(StoreActor, CallsRunOnTheWorkerAndARefusalHandsBackNothing)
{
    platform::executor::QueuedExecutor executor;
    StoreActor actor(executor);
    std::vector<QString> ran;
    // The outer optional tells whether the completion ran at all, the inner one what it was given.
    // A refused read must therefore end as a value holding nullopt, not as plain nullopt.
    std::optional<std::optional<int>> read, refused;
    std::optional<bool> saved, unsaved;
    actor.attempt(
        [&] {
            ran.push_back("read");
            return 7;
        },
        [&](std::optional<int> result) { read = result; }, {});
    actor.attempt(
        [&]() -> int {
            ran.push_back("refused read");
            throw StoreError("gone");
        },
        [&](std::optional<int> result) { refused = result; }, {});
    actor.attempt([&] { ran.push_back("save"); }, [&](bool done) { saved = done; }, {});
    actor.attempt(
        [&] {
            ran.push_back("refused save");
            throw StoreError("read-only list");
        },
        [&](bool done) { unsaved = done; }, {});
    EXPECT_TRUE(ran.empty()) << "nothing touches the store on the caller's thread";

    executor.drain();
    EXPECT_EQ(ran, (std::vector<QString>{"read", "refused read", "save", "refused save"}));
    EXPECT_EQ(read, std::optional<std::optional<int>>(7));
    ASSERT_TRUE(refused);
    EXPECT_EQ(*refused, std::nullopt);
    EXPECT_EQ(saved, true);
    EXPECT_EQ(unsaved, false);
}

} // namespace
