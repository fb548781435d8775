// The listener registry: identity, delivery on the main thread, and nothing after removal.
#include "platform/audio/ListenerRegistry.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <thread>

using namespace platform::audio;

namespace {

// The two addresses differ in the selector alone, so a registry that ignored the selector would
// mix them up.
const PropertyAddress volume{selector::virtualMainVolume, scope::output, mainElement};
const PropertyAddress mute{selector::mute, scope::output, mainElement};

} // namespace

TEST(ListenerRegistry, RemovesOnlyTheVeryBlockThatWasAdded)
{
    ListenerRegistry registry;
    int calls = 0;
    const PropertyListener listener = [&](quint32, const PropertyAddress*) { ++calls; };
    // Both blocks wrap the same callable, yet they are two registrations to the registry: what
    // counts is the identity of the block, not what it calls.
    const ListenerBlock block = makeListenerBlock(listener);
    const ListenerBlock lookalike = makeListenerBlock(listener);

    EXPECT_EQ(registry.add(7, volume, block), status::ok);
    EXPECT_EQ(registry.add(7, volume, block), status::ok);
    EXPECT_EQ(registry.count(7, volume), 1u) << "the same block twice is one registration";
    EXPECT_EQ(registry.remove(7, volume, lookalike), status::illegalOperation);
    EXPECT_EQ(registry.remove(7, mute, block), status::illegalOperation);
    EXPECT_EQ(registry.remove(8, volume, block), status::illegalOperation);
    EXPECT_EQ(registry.count(7, volume), 1u);
    EXPECT_EQ(registry.add(7, volume, nullptr), status::illegalOperation);

    // The block is registered for volume only, so a notice naming both addresses reaches it once.
    // Delivery is queued, which is why the count is read after processEvents().
    registry.notify(7, {volume, mute});
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);

    EXPECT_EQ(registry.remove(7, volume, block), status::ok);
    EXPECT_EQ(registry.count(), 0u);
    registry.notify(7, {volume});
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);
}

TEST(ListenerRegistry, DeliversOnTheMainThreadWhateverThreadNotifies)
{
    ListenerRegistry registry;
    std::vector<PropertyAddress> heard;
    bool onMain = true;
    registry.add(3, volume, makeListenerBlock([&](quint32 count, const PropertyAddress* addresses) {
        onMain = onMain && QThread::currentThread() == QCoreApplication::instance()->thread();
        heard.insert(heard.end(), addresses, addresses + count);
    }));
    registry.add(3, mute, makeListenerBlock([&](quint32 count, const PropertyAddress* addresses) {
        heard.insert(heard.end(), addresses, addresses + count);
    }));

    // The worker has finished before the event loop runs, so an empty list here shows that nothing
    // was delivered on the worker's thread. The addresses then arrive in the order of the notice,
    // mute before volume, although volume was registered first.
    std::thread worker([&] { registry.notify(3, {mute, volume}); });
    worker.join();
    EXPECT_TRUE(heard.empty());
    QCoreApplication::processEvents();
    EXPECT_TRUE(onMain);
    EXPECT_EQ(heard, (std::vector<PropertyAddress>{mute, volume}));
}

TEST(ListenerRegistry, DropsDeliveriesOfRemovedBlocksAndOfAGoneRegistry)
{
    int calls = 0;
    const ListenerBlock counting = makeListenerBlock([&](quint32, const PropertyAddress*) { ++calls; });
    {
        ListenerRegistry registry;
        registry.add(5, volume, counting);
        // This delivery is still queued when the block is removed. Adding the same block again
        // must not revive it, so matching by block alone would not be enough.
        registry.notify(5, {volume});
        registry.remove(5, volume, counting);
        registry.add(5, volume, counting); // added again: a new registration, not the old delivery
        QCoreApplication::processEvents();
        EXPECT_EQ(calls, 0);

        // The registry is destroyed with this delivery pending. The block itself lives on in the
        // outer scope, so a delivery that still ran would show in the count.
        registry.notify(5, {volume});
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 0);
}
