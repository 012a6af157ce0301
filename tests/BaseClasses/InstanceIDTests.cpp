#include "TestSupport.h"

#include <algorithm>
#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "tests/Support/FakePersistentLoader.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/ScriptingWrapperSeam.h"

namespace
{
Object* ProduceRuntime(ClassID classID)
{
    return Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault);
}
}

TEST(InstanceIDs, RunTimeIDsStartBelowMinusTenAndStepDownByTwo)
{
    // The counter starts at -10; start-up may already have made objects (the
    // renderers' hidden identity objects), the first of them taking -12.
    EXPECT_LE(gInitialInstanceIDCounter, -10);
    EXPECT_EQ((-10 - gInitialInstanceIDCounter) % 2, 0);
    if (gInitialInstanceIDCounter < -10)
    {
        EXPECT_NE(InstanceIDToObject(-12), nullptr);
    }
    const InstanceID counter = GetLowestInstanceIDCounter();
    Object* first = ProduceRuntime(kClassGameObject);
    Object* second = ProduceRuntime(kClassTransform);
    EXPECT_EQ(counter - 2, first->GetInstanceID());
    EXPECT_EQ(counter - 4, second->GetInstanceID());
    EXPECT_EQ(first, InstanceIDToObject(first->GetInstanceID()));
    EXPECT_EQ(second, InstanceIDToObject(second->GetInstanceID()));
    Object::DestroySingleObject(first);
    Object::DestroySingleObject(second);
    // Freed IDs are never handed out again.
    Object* third = ProduceRuntime(kClassGameObject);
    EXPECT_EQ(counter - 6, third->GetInstanceID());
    Object::DestroySingleObject(third);
}

TEST(InstanceIDs, SkipReservedMovesTheCounterOnlyWhenAboveMinusTenThousand)
{
    ASSERT_GE(GetLowestInstanceIDCounter(), -9999) << "an earlier test moved the counter";
    Object::SkipReservedInstanceIDs();
    EXPECT_EQ(-10002, Object::AllocateNextLowestInstanceID());

    while (GetLowestInstanceIDCounter() > -20000)
        Object::AllocateNextLowestInstanceID();
    const InstanceID counter = GetLowestInstanceIDCounter();
    Object::SkipReservedInstanceIDs();
    EXPECT_EQ(counter - 2, Object::AllocateNextLowestInstanceID());
}

TEST(InstanceIDs, ProduceOfUnknownOrAbstractClassesGivesNullSilently)
{
    LogCapture capture;
    EXPECT_EQ(nullptr, ProduceRuntime(7));
    EXPECT_EQ(nullptr, ProduceRuntime(-1));
    EXPECT_EQ(nullptr, ProduceRuntime(kClassIDCount));
    EXPECT_EQ(nullptr, ProduceRuntime(kClassBehaviour));
    EXPECT_EQ(nullptr, ProduceRuntime(kClassGlobalGameManager));
    EXPECT_EQ("", capture.Stop());
}

TEST(InstanceIDs, LoadingThreadObjectsStayUnregisteredUntilRegistration)
{
    std::vector<Object*> loaded;
    std::thread loader([&loaded] {
        for (InstanceID id = 50002; id <= 50040; id += 2)
            loaded.push_back(Object::Produce(kClassTexture2D, id, kMemBaseObject, kCreateObjectFromNonMainThread));
    });
    loader.join();
    ASSERT_EQ(20u, loaded.size());
    for (Object* object : loaded)
    {
        ASSERT_NE(nullptr, object);
        EXPECT_EQ(kClassTexture2D, object->GetClassID());
        EXPECT_EQ(nullptr, InstanceIDToObject(object->GetInstanceID()));
        EXPECT_FALSE(IsObjectAvailable(object->GetInstanceID()));
    }

    GetObjectMutexLocked();
    for (Object* object : loaded)
        Object::RegisterLoadedObject(object);
    ReleaseObjectMutex();

    for (Object* object : loaded)
    {
        EXPECT_EQ(object, InstanceIDToObject(object->GetInstanceID()));
        EXPECT_EQ(object, InstanceIDToObjectThreadSafe(object->GetInstanceID(), 1));
        Object::DestroySingleObject(object);
    }
}

TEST(InstanceIDs, ModeTwoRegistersWithTheMutexAlreadyHeld)
{
    GetObjectMutexLocked();
    Object* withID = Object::Produce(kClassMesh, 60002, kMemBaseObject, kCreateObjectDefaultNoLock);
    Object* runtime = Object::Produce(kClassMesh, 0, kMemBaseObject, kCreateObjectDefaultNoLock);
    ReleaseObjectMutex();
    EXPECT_EQ(withID, InstanceIDToObject(60002));
    EXPECT_LT(runtime->GetInstanceID(), 0);
    EXPECT_EQ(runtime, InstanceIDToObject(runtime->GetInstanceID()));
    Object::DestroySingleObject(withID);
    Object::DestroySingleObject(runtime);
}

TEST(InstanceIDs, AnIDAlreadyPresentKeepsTheFirstObject)
{
    Object* first = Object::Produce(kClassMesh, 70002, kMemBaseObject, kCreateObjectDefault);
    Object* second = Object::Produce(kClassMesh, 70002, kMemBaseObject, kCreateObjectDefault);
    EXPECT_EQ(first, InstanceIDToObject(70002));
    // Destroying the object that never got the entry leaves the first one registered.
    Object::DestroySingleObject(second);
    EXPECT_EQ(first, InstanceIDToObject(70002));
    Object::DestroySingleObject(first);
    EXPECT_EQ(nullptr, InstanceIDToObject(70002));
}

TEST(InstanceIDs, ReservedTableKeysCannotBeRegistered)
{
    for (InstanceID reserved : {kInstanceIDTableEmptyKey, kInstanceIDTableDeletedKey})
    {
        LogCapture capture;
        Object* object = Object::Produce(kClassMesh, reserved, kMemBaseObject, kCreateObjectDefault);
        ASSERT_NE(nullptr, object);
        EXPECT_NE(std::string::npos, capture.Stop().find("cannot be registered"));
        EXPECT_EQ(nullptr, InstanceIDToObject(reserved));
        EXPECT_FALSE(IsObjectAvailable(reserved));
        Object::DestroySingleObject(object);
    }
}

TEST(InstanceIDs, NullAndUnknownIDsResolveToNothing)
{
    Object::DestroySingleObject(nullptr);
    EXPECT_EQ(nullptr, InstanceIDToObject(0));
    EXPECT_EQ(nullptr, InstanceIDToObject(-999999));  // run-time objects cannot be reloaded
    EXPECT_EQ(nullptr, InstanceIDToObject(424242));   // no persistent manager: stays absent
    EXPECT_EQ(nullptr, InstanceIDToObjectThreadSafe(424242, 1));
    EXPECT_EQ(nullptr, InstanceIDToObjectOrLoadThreaded(424242, true));
    EXPECT_EQ(nullptr, ReadObjectThroughPersistentManager(-12));
    EXPECT_FALSE(IsObjectAvailable(424242));
    int32_t fileID = 7;
    int64_t pathID = 7;
    InstanceIDToLocalFileAndPathID(424242, fileID, pathID);
    EXPECT_EQ(0, fileID);
    EXPECT_EQ(0, pathID);
}

TEST(InstanceIDs, PersistentObjectsLoadOnDemandAndDestroyingForgetsTheirFile)
{
    FakePersistentLoader loader;
    const InstanceID id = loader.AddFileObject("sharedassets0.assets", 5, kClassMaterial);
    EXPECT_TRUE(IsObjectAvailable(id));

    PPtr<Object> reference = PPtr<Object>::FromInstanceID(id);
    Object* object = reference;
    ASSERT_NE(nullptr, object);
    EXPECT_EQ(kClassMaterial, object->GetClassID());
    EXPECT_TRUE(object->IsPersistent());
    EXPECT_EQ(object, static_cast<Object*>(reference));  // live now: no second read
    EXPECT_EQ(1, loader.reads);

    Object::DestroySingleObject(object);
    ASSERT_EQ(1u, loader.unpersistCalls.size());
    EXPECT_EQ(std::make_pair(id, 1), loader.unpersistCalls[0]);
    EXPECT_EQ(nullptr, static_cast<Object*>(reference));
    EXPECT_FALSE(IsObjectAvailable(id));
}

TEST(InstanceIDs, ThreadSafeLookupFindsPendingObjectsButNeverLoads)
{
    FakePersistentLoader loader;
    const InstanceID id = loader.AddFileObject("level0", 3, kClassMesh);
    EXPECT_EQ(nullptr, InstanceIDToObjectThreadSafe(id, 1));
    EXPECT_EQ(0, loader.reads);

    Object* pending = Object::Produce(kClassMesh, id, kMemBaseObject, kCreateObjectFromNonMainThread);
    loader.pending[id] = pending;
    EXPECT_EQ(pending, InstanceIDToObjectThreadSafe(id, 1));
    EXPECT_EQ(0, loader.reads);
    Object::DeleteDetachedObject(pending);
}

TEST(InstanceIDs, UnloadByIDDetachesTheFileAndDestroysTheLiveObject)
{
    FakePersistentLoader loader;
    const InstanceID id = loader.AddFileObject("resources.assets", 9, kClassTextAsset);
    ASSERT_NE(nullptr, InstanceIDToObject(id));
    UnloadObjectByInstanceID(id);
    EXPECT_EQ(nullptr, FindLiveObject(id));
    EXPECT_EQ(std::make_pair(id, 0), loader.unpersistCalls.at(0));
    UnloadObjectByInstanceID(id);  // nothing left: only the file is asked again
}

TEST(InstanceIDs, RemoveLiveInstanceIDsZeroesOnlyLiveOnes)
{
    Object* live = ProduceRuntime(kClassMesh);
    InstanceID ids[] = {live->GetInstanceID(), 12345678, 0, -3};
    RemoveLiveInstanceIDs(ids, 4);
    EXPECT_EQ(0, ids[0]);
    EXPECT_EQ(12345678, ids[1]);
    EXPECT_EQ(-3, ids[3]);
    Object::DestroySingleObject(live);
}

// Positive IDs above every live one are not looked up: the bound must follow
// entries and departures exactly, including an object whose ID was taken.
TEST(InstanceIDs, RemoveLiveInstanceIDsFindsPositiveIDsAsTheTableChanges)
{
    auto produceAt = [](InstanceID id) { return Object::Produce(kClassMesh, id, kMemBaseObject, kCreateObjectDefault); };
    Object* high = produceAt(500);
    Object* low = produceAt(300);
    Object* duplicate = produceAt(500);  // not entered: 500 keeps its first object
    InstanceID ids[] = {500, 300, 502};
    RemoveLiveInstanceIDs(ids, 3);
    EXPECT_EQ((std::vector<InstanceID>{0, 0, 502}), std::vector<InstanceID>(ids, ids + 3));

    Object::DestroySingleObject(duplicate);
    Object::DestroySingleObject(low);
    InstanceID stillLive[] = {500};
    RemoveLiveInstanceIDs(stillLive, 1);
    EXPECT_EQ(0, stillLive[0]);

    Object::DestroySingleObject(high);
    Object* lower = produceAt(100);  // after the last positive entry left
    InstanceID again[] = {100, 500};
    RemoveLiveInstanceIDs(again, 2);
    EXPECT_EQ(0, again[0]);
    EXPECT_EQ(500, again[1]);
    Object::DestroySingleObject(lower);
}

TEST(InstanceIDs, FindAllDerivedObjectsFiltersByClassAndSorts)
{
    Object* texture = ProduceRuntime(kClassTexture2D);
    Object* cubemap = ProduceRuntime(kClassCubemap);
    Object* mesh = ProduceRuntime(kClassMesh);
    Object* file = Object::Produce(kClassRenderTexture, 80002, kMemBaseObject, kCreateObjectDefault);

    std::vector<Object*> textures;
    Object::FindAllDerivedObjects(kClassTexture, textures, true);
    EXPECT_EQ((std::vector<Object*>{cubemap, texture, file}), textures);

    std::vector<InstanceID> ids;
    Object::FindAllDerivedObjectIDs(kClassTexture2D, ids, true);
    EXPECT_EQ((std::vector<InstanceID>{cubemap->GetInstanceID(), texture->GetInstanceID()}), ids);

    std::vector<Object*> unsorted;
    Object::FindAllDerivedObjects(kClassNamedObject, unsorted, false);
    EXPECT_EQ(4u, unsorted.size());

    for (Object* object : {texture, cubemap, mesh, file})
        Object::DestroySingleObject(object);
}

namespace
{
struct FakeWrapper
{
    Object* native = nullptr;
    InstanceID instanceID = 0;
};
std::set<uint32_t> s_LiveHandles;
uint32_t s_NextHandle = 1;

ScriptingWrapperFunctions MakeFakeScripting()
{
    ScriptingWrapperFunctions functions{};
    functions.gcHandleNew = [](void*, bool) { s_LiveHandles.insert(s_NextHandle); return s_NextHandle++; };
    functions.gcHandleFree = [](uint32_t handle) { s_LiveHandles.erase(handle); };
    functions.setCachedPtr = [](void* wrapper, Object* native) { static_cast<FakeWrapper*>(wrapper)->native = native; };
    functions.setInstanceID = [](void* wrapper, InstanceID id) { static_cast<FakeWrapper*>(wrapper)->instanceID = id; };
    return functions;
}
}

TEST(InstanceIDs, TheWrapperOfADestroyedObjectReportsNoObject)
{
    const ScriptingWrapperFunctions functions = MakeFakeScripting();
    Seam<ScriptingWrapperFunctions>() = functions;
    Object* object = ProduceRuntime(kClassGameObject);
    FakeWrapper wrapper{object, object->GetInstanceID()};
    object->SetCachedScriptingObject(&wrapper);
    EXPECT_EQ(1u, s_LiveHandles.count(object->GetScriptingGCHandle()));

    Object::DestroySingleObject(object);
    EXPECT_EQ(0, wrapper.instanceID);
    EXPECT_EQ(nullptr, wrapper.native);
    EXPECT_TRUE(s_LiveHandles.empty());
    Seam<ScriptingWrapperFunctions>() = ScriptingWrapperFunctions{};
}

TEST(InstanceIDs, ASecondWrapperReplacesTheFirstAndItsHandle)
{
    Seam<ScriptingWrapperFunctions>() = MakeFakeScripting();
    Object* object = ProduceRuntime(kClassGameObject);
    FakeWrapper first{object, object->GetInstanceID()};
    FakeWrapper second{object, object->GetInstanceID()};
    object->SetCachedScriptingObject(&first);
    const uint32_t firstHandle = object->GetScriptingGCHandle();
    object->SetCachedScriptingObject(&first);
    EXPECT_EQ(firstHandle, object->GetScriptingGCHandle()) << "the same wrapper keeps its handle";
    EXPECT_EQ(1u, s_LiveHandles.size());

    object->SetCachedScriptingObject(&second);
    EXPECT_EQ(&second, object->GetCachedScriptingObject());
    EXPECT_EQ(0u, s_LiveHandles.count(firstHandle)) << "the first handle is freed";
    EXPECT_EQ(1u, s_LiveHandles.size());
    EXPECT_EQ(nullptr, first.native) << "the first wrapper no longer points here";
    EXPECT_EQ(object, second.native);

    Object::DestroySingleObject(object);
    EXPECT_TRUE(s_LiveHandles.empty());
    Seam<ScriptingWrapperFunctions>() = ScriptingWrapperFunctions{};
}

TEST(InstanceIDs, ConcurrentCreationGivesUniqueRegisteredIDs)
{
    const int kThreads = 4;
    const int kPerThread = 500;
    std::vector<std::vector<Object*>> made(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&made, t] {
            for (int i = 0; i < kPerThread; ++i)
                made[t].push_back(Object::Produce(kClassMesh, 0, kMemBaseObject, kCreateObjectDefault));
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    std::set<InstanceID> ids;
    for (const std::vector<Object*>& list : made)
    {
        for (Object* object : list)
        {
            ids.insert(object->GetInstanceID());
            EXPECT_EQ(object, FindLiveObject(object->GetInstanceID()));
        }
    }
    EXPECT_EQ(size_t(kThreads * kPerThread), ids.size());
    for (const std::vector<Object*>& list : made)
        for (Object* object : list)
            Object::DestroySingleObject(object);
}
