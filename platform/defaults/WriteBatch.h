#pragma once

#include <QObject>

#include <functional>

namespace platform::defaults {

// While one lives on this thread, the settings stores of this thread write nothing to their files;
// each store that changed meanwhile is written once, whole, when the last one ends. What is set
// meanwhile reads back and is signalled at once, as always: only the file waits. For a change of
// many keys at once, so that it costs one write and one sync rather than one per key.
class WriteBatch final {
public:
    WriteBatch();
    ~WriteBatch();
    WriteBatch(const WriteBatch&) = delete;
    WriteBatch& operator=(const WriteBatch&) = delete;

    // For the stores: whether a batch lives on this thread now, and the write a store makes once
    // the last one ends (once per store, however often it asks; none if the store is gone by then).
    static bool holding();
    static void defer(QObject& store, std::function<void()> write);
};

} // namespace platform::defaults
