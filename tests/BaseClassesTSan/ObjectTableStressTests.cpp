// Several threads create, look up and destroy objects through the paths that
// take the object mutex, while a loading thread hands objects over to be
// registered in batches.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"

TEST(ObjectTableStress, ConcurrentProduceLookupAndDestroyKeepTheTableConsistent)
{
    const int kThreads = 4;
    const int kRounds = 300;
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&mismatches] {
            std::vector<Object*> mine;
            for (int round = 0; round < kRounds; ++round)
            {
                Object* object = Object::Produce(kClassMesh, 0, kMemBaseObject, kCreateObjectDefault);
                mine.push_back(object);
                if (InstanceIDToObjectThreadSafe(object->GetInstanceID(), 1) != object)
                    mismatches.fetch_add(1);
                // Rounds 2, 5, 8 and so on destroy the thread's oldest object, so of its 300
                // objects 100 go while creation is still running and 200 wait for the loop at the
                // end.
                if (round % 3 == 2)
                {
                    // The ID is read first because the object is gone after the next call. The
                    // lookup below expects null, which holds only if no other thread is given the
                    // same ID meanwhile.
                    const InstanceID id = mine.front()->GetInstanceID();
                    Object::DestroySingleObject(mine.front());
                    mine.erase(mine.begin());
                    if (InstanceIDToObjectThreadSafe(id, 1) != nullptr)
                        mismatches.fetch_add(1);
                }
            }
            for (Object* object : mine)
                Object::DestroySingleObject(object);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0, mismatches.load());
    std::vector<Object*> left;
    Object::FindAllDerivedObjects(kClassMesh, left, false);
    EXPECT_TRUE(left.empty());
}

TEST(ObjectTableStress, LoadedObjectsAreRegisteredInBatchesUnderTheMutex)
{
    const int kBatches = 20;
    const int kPerBatch = 25;
    std::atomic<int> ready{0};
    // Full size from the start: the loader fills later slots while this thread reads earlier ones,
    // so the vector must not reallocate.
    std::vector<Object*> loaded(kBatches * kPerBatch, nullptr);
    std::thread loader([&] {
        for (int batch = 0; batch < kBatches; ++batch)
        {
            for (int i = 0; i < kPerBatch; ++i)
            {
                const int n = batch * kPerBatch + i;
                // The IDs are distinct and even, from 200000 for n = 0 to 200998 for n = 499.
                loaded[n] = Object::Produce(kClassTexture2D, 200000 + 2 * n, kMemBaseObject,
                                            kCreateObjectFromNonMainThread);
            }
            // The release store pairs with the acquire load below, so a reader that sees the new
            // count also sees the batch's pointers.
            ready.store(batch + 1, std::memory_order_release);
        }
    });

    int registered = 0;
    while (registered < kBatches)
    {
        const int available = ready.load(std::memory_order_acquire);
        if (available == registered)
        {
            std::this_thread::yield();
            continue;
        }
        // Several batches may be waiting: with 2 registered and 5 available, n runs from 50 to 124
        // under a single hold of the mutex.
        GetObjectMutexLocked();
        for (int n = registered * kPerBatch; n < available * kPerBatch; ++n)
            Object::RegisterLoadedObject(loaded[n]);
        ReleaseObjectMutex();
        registered = available;
    }
    loader.join();

    for (Object* object : loaded)
    {
        EXPECT_EQ(object, InstanceIDToObjectThreadSafe(object->GetInstanceID(), 1));
        Object::DestroySingleObject(object);
    }
}
