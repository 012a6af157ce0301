// A loading thread reads objects while the main thread integrates them and
// dereferences objects of the same files.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/PersistentManager/AwakeQueue.h"
#include "tests/PersistentManagerTSan/PersistentTestSupport.h"

namespace
{
// Integrates whatever the loading thread has queued, as the time-sliced
// integration does: skip the step when the loading thread holds the mutex.
int IntegrateQueued(PersistentManager& manager, std::vector<InstanceID>& queue)
{
    int integrated = 0;
    while (!queue.empty())
    {
        // The lock is tried anew for every ID. If the loading thread holds it, the remaining IDs
        // stay in the queue for the next call instead of making the main thread wait.
        if (!manager.TryLockThreadedObjects())
            return integrated;
        if (manager.IntegrateThreadedObject(queue.back()) != nullptr)
            ++integrated;
        // The ID is dropped whether or not an object came back, so the loop always advances, and
        // the count covers only real hand-overs. IDs are taken from the back, last queued first.
        queue.pop_back();
    }
    return integrated;
}

// Carries IDs from the loading thread, which records each object as it is read, to the main
// thread, which takes them in batches.
struct ReadLog
{
    std::mutex mutex;
    std::vector<InstanceID> ids;
    // Static with an untyped user pointer, so it can be registered as a plain callback paired with
    // the address of the log.
    static void Record(Object* object, void* user)
    {
        ReadLog* log = static_cast<ReadLog*>(user);
        std::lock_guard<std::mutex> lock(log->mutex);
        log->ids.push_back(object->GetInstanceID());
    }
    std::vector<InstanceID> Take()
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<InstanceID> taken;
        // The swap keeps the lock short and leaves the log empty, so no ID is taken twice.
        taken.swap(ids);
        return taken;
    }
};
}

TEST_F(PersistentManagerTest, LoadingThreadReadsWhileTheMainThreadIntegrates)
{
    // Makes the one requested object pull in the rest: a:1 links to a:2 and b:1, and b:1 links
    // back to a:1. One requested ID thus yields three objects.
    LinkedAssetBehaviour::s_ResolveLinksWhileReading = true;
    PersistentManager& manager = GetPersistentManager();
    const InstanceID a1 = Lookup("a.assets", 1);
    const InstanceID a2 = Lookup("a.assets", 2);
    const InstanceID b1 = Lookup("b.assets", 1);

    ReadLog reads;
    LoadProgress progress;
    progress.totalObjectCount = 1;
    progress.callbacks.push_back({&ReadLog::Record, &reads});
    std::atomic<bool> done{false};
    std::thread loader([&] {
        // The thread uses a1, progress and reads by address; all of them live until after the join
        // below.
        manager.LoadObjectsThreaded(&a1, 1, &progress);
        done.store(true);
    });

    // Meanwhile: hand over what was read.
    std::vector<InstanceID> queue;
    int integrated = 0;
    while (!done.load())
    {
        for (InstanceID id : reads.Take())
            queue.push_back(id);
        integrated += IntegrateQueued(manager, queue);
        std::this_thread::yield();
    }
    loader.join();

    // The links read by the same load are pending until handed over.
    manager.QueueThreadedObjectIDs(queue);
    // With the loader joined, no other thread of this test can hold the mutex, so this pass
    // empties the queue. The number handed over during the loop varies with timing; only the total
    // of three is fixed.
    integrated += IntegrateQueued(manager, queue);
    EXPECT_EQ(3, integrated);
    EXPECT_FALSE(manager.HasThreadedObjects());

    LinkedAsset* root = static_cast<LinkedAsset*>(FindLiveObject(a1));
    ASSERT_NE(nullptr, root);
    EXPECT_TRUE(root->m_PostLoaded);
    ASSERT_EQ(2u, root->m_Resolved.size());
    // m_Resolved follows the order of m_Links, so entry 0 is a:2 and entry 1 is b:1. The pointers
    // obtained while reading must be the very objects that later went live.
    EXPECT_EQ(FindLiveObject(a2), root->m_Resolved[0]);
    EXPECT_EQ(FindLiveObject(b1), root->m_Resolved[1]);
    // The link back closes the cycle on the same root instead of on a second copy.
    EXPECT_EQ(root, static_cast<LinkedAsset*>(FindLiveObject(b1))->m_Resolved[0]);

    std::map<InstanceID, int> awakened;
    for (const auto& entry : TakeAwakeLog())
    {
        EXPECT_EQ(kDidLoadFromDisk, entry.second);
        ++awakened[entry.first];
    }
    // Comparing whole maps catches a missing or repeated awakening as well as an unexpected
    // object.
    EXPECT_EQ((std::map<InstanceID, int>{{a1, 1}, {a2, 1}, {b1, 1}}), awakened);
}

TEST_F(PersistentManagerTest, WholeFileLoadsOnALoadingThreadRaceMainThreadDereferences)
{
    PersistentManager& manager = GetPersistentManager();
    struct Expected
    {
        const char* path;
        int64_t local;
        int32_t value;
    };
    const Expected objects[] = {{"a.assets", 1, 10}, {"a.assets", 2, 20}, {"a.assets", 5, 50},
                                {"b.assets", 1, 100}, {"b.assets", 3, 300}};
    // The IDs are looked up before the loader starts, so both threads refer to the same objects.
    std::vector<InstanceID> ids;
    for (const Expected& object : objects)
        ids.push_back(Lookup(object.path, object.local));

    std::vector<InstanceID> sceneIDs;
    AwakeQueue scene(kMemSerialization);
    std::thread loader([&] {
        std::vector<int64_t> locals;
        std::vector<InstanceID> loaded;
        manager.LoadFileCompletelyThreaded("a.assets", locals, loaded, -1, 0, nullptr);
        // A scene-like load of b with fresh IDs, moved into the scene's awake
        // queue before the lock is released.
        manager.Lock();
        locals.clear();
        // Fresh IDs make these objects copies, separate from the b.assets objects the main thread
        // dereferences by their looked-up IDs. The surrounding lock covers load and copy together,
        // so nobody can hand them over in between.
        manager.LoadFileCompletelyThreaded("b.assets", locals, sceneIDs, -1, kLoadFileFreshInstanceIDBlock, nullptr);
        manager.CopyThreadedObjectsToAwakeQueue(sceneIDs.data(), int32_t(sceneIDs.size()), scene);
        manager.Unlock();
    });
    // Dereferences in reverse order of the load.
    for (size_t i = ids.size(); i-- > 0;)
    {
        // Runs from b:3 back to a:1 while the loader starts with a.assets. Whichever thread
        // reaches an object first, the caller must get it complete.
        LinkedAsset* object = Deref(ids[i]);
        ASSERT_NE(nullptr, object);
        EXPECT_EQ(objects[i].value, object->m_Value);
        EXPECT_TRUE(object->IsPersistent());
    }
    loader.join();

    // b.assets holds two objects, 1 and 3. The queue is read without a lock because the loader has
    // finished.
    EXPECT_EQ(2u, scene.GetItemCount());
    // The IDs are registered before the awakening, so code run by it can already find the objects
    // by ID.
    scene.RegisterInstanceIDs();
    scene.AwakeFromLoadAll();
    // Hands over what the loader read but no dereference had picked up.
    manager.LoadAndIntegratePendingObjects();
    EXPECT_FALSE(manager.HasThreadedObjects());
    for (size_t i = 0; i < ids.size(); ++i)
        EXPECT_NE(nullptr, FindLiveObject(ids[i]));
    for (InstanceID id : sceneIDs)
    {
        Object* copy = FindLiveObject(id);
        ASSERT_NE(nullptr, copy);
        // A copy under a fresh ID is not tied to its file, unlike the dereferenced objects above.
        EXPECT_FALSE(copy->IsPersistent());
    }
}

// A whole-file load on the main thread while a loading thread makes, reads
// and queues scene-like loads under the main mutex: the main thread's load
// hands over only what was read, never objects the other load is making.
TEST_F(PersistentManagerTest, WholeFileLoadsOnTwoThreadsTakeOnlyTheirOwnObjects)
{
    constexpr int kObjects = 128;
    constexpr int kLoads = 40;
    std::vector<FileObject> bigObjects;
    // Path ID and value both run from 1 to 128, without links, so a load of this file brings in
    // nothing else.
    for (int i = 1; i <= kObjects; ++i)
        bigObjects.push_back({i, i, {}});
    ASSERT_TRUE(WriteLinkedFile(PathIn("big.assets"), {}, bigObjects));
    Remap("big.assets");
    PersistentManager& manager = GetPersistentManager();

    std::vector<InstanceID> loaded;
    std::vector<size_t> queued;
    AwakeQueue scenes(kMemSerialization);
    std::atomic<bool> done{false};
    std::thread loader([&] {
        for (int load = 0; load < kLoads; ++load)
        {
            std::vector<int64_t> locals;
            std::vector<InstanceID> ids;
            AwakeQueue scene(kMemSerialization);
            // The lock has to span the load and the copy. Released between them, it would let the
            // main thread's load hand over objects meant for this scene.
            manager.Lock();
            manager.LoadFileCompletelyThreaded("big.assets", locals, ids, -1, kLoadFileFreshInstanceIDBlock, nullptr);
            manager.CopyThreadedObjectsToAwakeQueue(ids.data(), int32_t(ids.size()), scene);
            manager.Unlock();
            // Only the loader touches queued and loaded while it runs; the main thread reads them
            // after the join, so they need no mutex.
            queued.push_back(scene.GetItemCount());
            loaded.insert(loaded.end(), ids.begin(), ids.end());
            scene.RegisterInstanceIDs();
            scene.AwakeFromLoadAll();
        }
        done.store(true);
    });
    int mainLoads = 0;
    // The second condition guarantees at least one main-thread load even if the loader finishes
    // first.
    while (!done.load() || mainLoads == 0)
    {
        EXPECT_EQ(kLoadFileDone, manager.LoadFileCompletely("a.assets"));
        ++mainLoads;
    }
    loader.join();

    // Each of the 40 scenes must have received all 128 objects; a smaller number would mean the
    // other thread took some.
    EXPECT_EQ(std::vector<size_t>(kLoads, size_t(kObjects)), queued);
    std::map<InstanceID, int> awakened;
    // The log also holds the awakenings of a.assets, so the counts are looked up by ID and not
    // compared as a whole.
    for (const auto& entry : TakeAwakeLog())
        ++awakened[entry.first];
    for (InstanceID id : loaded)
    {
        const LinkedAsset* object = static_cast<LinkedAsset*>(FindLiveObject(id));
        ASSERT_NE(nullptr, object);
        EXPECT_TRUE(object->m_PostLoaded);
        EXPECT_EQ(1, awakened[id]) << id;
    }
    EXPECT_FALSE(manager.HasThreadedObjects());
}
