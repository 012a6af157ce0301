// One managed wrapper per engine object, bound under the object mutex.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingGC.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingMethods.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingThreads.h"
#include "Runtime/Scripting/TextAsset.h"
#include "tests/Mono/MonoTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/ObjectCleanup.h"

namespace
{
// Asks the managed class for its own count of constructor runs. The count is never reset here, so
// a caller compares two readings instead of expecting a fixed number.
int RecordersConstructed()
{
    ScriptingInvocation count(TestClass("Recorder"), "Constructed");
    ScriptingException* exception = nullptr;
    return count.InvokeReturningInt(&exception);
}
}

TEST(ScriptingWrappers, AnObjectKeepsOneWrapperUntilItIsDestroyed)
{
    GameObject* go = CreateGameObjectWithComponents("Wrapped", "Transform", nullptr);
    // The first request makes the wrapper. The later ones, by pointer or by ID, must find this one
    // and not make another.
    ScriptingObject* wrapper = GetOrCreateScriptingWrapper(go);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(ScriptingObjectGetClass(wrapper), TestClass("GameObject", "TavixEngine"));
    EXPECT_EQ(GetOrCreateScriptingWrapper(go), wrapper);
    EXPECT_EQ(GetScriptingWrapperForInstanceID(go->GetInstanceID()), wrapper);
    // The wrapper holds both the ID and the native pointer, and native code finds its way back
    // from a managed reference through them.
    EXPECT_EQ(ScriptingObjectGetInstanceID(wrapper), go->GetInstanceID());
    EXPECT_EQ(ScriptingObjectGetCachedPtr(wrapper), go);
    // A nonzero handle shows that the engine object holds on to its wrapper through the garbage
    // collector.
    EXPECT_NE(go->GetScriptingGCHandle(), 0u);

    // A class without a wrapper class of its own gets its nearest base's.
    Object* transform = &go->GetComponentAtIndex(0);
    EXPECT_EQ(ScriptingObjectGetClass(GetOrCreateScriptingWrapper(transform)), TestClass("Transform", "TavixEngine"));

    DestroyHierarchy(go);
    // Destroying the engine object does not remove the managed one, which scripts may still refer
    // to. Its ID and pointer are cleared instead, so a stale reference leads to no object rather
    // than to freed memory.
    EXPECT_EQ(ScriptingObjectGetInstanceID(wrapper), 0);
    EXPECT_EQ(ScriptingObjectGetCachedPtr(wrapper), nullptr);
    // ID 0 means no object, so a cleared wrapper cannot be turned back into a live one.
    EXPECT_EQ(GetScriptingWrapperForInstanceID(0), nullptr);
    EXPECT_EQ(GetOrCreateScriptingWrapper(nullptr), nullptr);
}

TEST(ScriptingWrappers, AnObjectFitsItsWrapperClassAndItsBases)
{
    GameObject* go = CreateGameObjectWithComponents("Typed", "Transform", nullptr);
    Object* transform = &go->GetComponentAtIndex(0);
    EXPECT_TRUE(ScriptingObjectFitsClass(go, TestClass("GameObject", "TavixEngine")));
    EXPECT_TRUE(ScriptingObjectFitsClass(go, TestClass("Object", "TavixEngine")));
    // A game object is not a component, though both derive from Object. The check follows the
    // managed base classes of the wrapper's class.
    EXPECT_FALSE(ScriptingObjectFitsClass(go, TestClass("Component", "TavixEngine")));
    EXPECT_TRUE(ScriptingObjectFitsClass(transform, TestClass("Component", "TavixEngine")));
    // A missing object or a missing class simply does not fit, and neither may crash.
    EXPECT_FALSE(ScriptingObjectFitsClass(nullptr, TestClass("Object", "TavixEngine")));
    EXPECT_FALSE(ScriptingObjectFitsClass(go, nullptr));
    DestroyHierarchy(go);
}

TEST(ScriptingWrappers, ABehavioursWrapperIsItsScriptInstance)
{
    GameObject* go = CreateGameObjectWithComponents("Scripted", "Transform", nullptr);
    // Read before the component is added, because other tests construct Recorders too.
    const int constructed = RecordersConstructed();
    MonoBehaviour* withScript =
        static_cast<MonoBehaviour*>(AddComponent(*go, kClassMonoBehaviour, TestClass("Recorder")));
    ASSERT_NE(withScript, nullptr);
    ScriptingObject* instance = GetOrCreateScriptingWrapper(withScript);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance, withScript->GetInstance());
    EXPECT_EQ(ScriptingObjectGetClass(instance), TestClass("Recorder"));
    EXPECT_EQ(ScriptingObjectGetCachedPtr(instance), withScript);
    // Exactly one more than before: the constructor ran when the component got its instance, and
    // asking for the wrapper returned that instance without building a second.
    EXPECT_EQ(RecordersConstructed(), constructed + 1);

    // Without a managed instance there is no wrapper, not even one of the
    // MonoBehaviour class.
    MonoBehaviour* without = static_cast<MonoBehaviour*>(AddComponent(*go, kClassMonoBehaviour));
    ASSERT_NE(without, nullptr);
    EXPECT_EQ(GetOrCreateScriptingWrapper(without), nullptr);
    // The failed request must not leave anything cached on the object, or a later call would
    // return it.
    EXPECT_EQ(without->GetCachedScriptingObject(), nullptr);
    DestroyHierarchy(go);
}

// Two threads ask for the wrappers of the same objects in the same order, so both often find an
// object without one at the same moment. Whichever binds first, both must end up with the same
// wrapper.
TEST(ScriptingWrappers, TwoThreadsBindingOneObjectEndWithOneWrapper)
{
    // A race shows up only now and then, so many objects give it many chances.
    const int kObjects = 300;
    std::vector<Object*> objects;
    for (int i = 0; i < kObjects; ++i)
        objects.push_back(Object::Produce(kClassTextAsset, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));

    // One vector per thread, so the results need no lock and the threads share only the objects
    // under test.
    std::vector<ScriptingObject*> seen[2];
    ScriptingDomain* domain = ScriptingGetDomain();
    std::atomic<int> ready{0};
    auto bind = [&](int index) {
        // A thread must be attached to the domain before it touches managed objects, and it is
        // detached again before it ends.
        ScriptingThread* thread = ScriptingThreadAttach(domain);
        ready.fetch_add(1);
        // Spins until both threads are attached, so neither gets through the list before the other
        // has started. Sleeping here would make the starts drift apart.
        while (ready.load() < 2)
        {
        }
        for (Object* object : objects)
            seen[index].push_back(GetOrCreateScriptingWrapper(object));
        ScriptingThreadDetach(thread);
    };
    std::thread first(bind, 0);
    std::thread second(bind, 1);
    // Both threads must have ended before their results are read, and the captured locals must
    // outlive them.
    first.join();
    second.join();

    for (int i = 0; i < kObjects; ++i)
    {
        ASSERT_NE(seen[0][size_t(i)], nullptr);
        EXPECT_EQ(seen[0][size_t(i)], seen[1][size_t(i)]) << i;
        // The wrapper both threads saw must also be the one the object kept, not one that was
        // replaced afterwards.
        EXPECT_EQ(objects[size_t(i)]->GetCachedScriptingObject(), seen[0][size_t(i)]);
        EXPECT_EQ(ScriptingObjectGetInstanceID(seen[0][size_t(i)]), objects[size_t(i)]->GetInstanceID());
        Object::DestroySingleObject(objects[size_t(i)]);
    }
}

TEST(ScriptingWrappers, ManagedClassesMapToEngineClassesOfTheirKind)
{
    // The managed class asked about and the engine class it must map to.
    struct Case
    {
        ScriptingClass* klass;
        ClassID expected;
    };
    // Engine classes map to their own ID, while script behaviours and script objects share
    // kClassMonoBehaviour whatever their name. A class matching neither gets kClassObject or, like
    // Plain and a null class, kClassIDNone.
    const Case cases[] = {
        {TestClass("GameObject", "TavixEngine"), kClassGameObject},
        {TestClass("RectTransform", "TavixEngine"), kClassRectTransform},
        {TestClass("Camera", "TavixEngine"), 20},
        // A script class named like an engine class is a script behaviour.
        {TestClass("Camera"), kClassMonoBehaviour},
        {TestClass("Recorder"), kClassMonoBehaviour},
        {TestClass("ScriptableObject", "TavixEngine"), kClassMonoBehaviour},
        {TestClass("DerivedAsset"), kClassMonoBehaviour},
        {TestClass("CustomObject"), kClassObject},
        {TestClass("Plain"), kClassIDNone},
        {nullptr, kClassIDNone},
    };
    // The name after the check is streamed only when the check fails, so the null case does not
    // ask for one while it passes.
    for (const Case& c : cases)
        EXPECT_EQ(ScriptingClassToEngineClassID(c.klass), c.expected) << ScriptingClassGetName(c.klass);
}

// A peer is a managed object tied to a native one that is not an engine object. The native side
// supplies a 64-bit slot that stores the garbage collector handle, and the peer stores the address
// of that slot.
TEST(ScriptingWrappers, APeerIsMadeOnceAndPointsBackAtItsSlot)
{
    EXPECT_EQ(GetOrCreateScriptingPeer(nullptr, TestClass("Peer")), nullptr);
    // Zero marks a slot without a peer, so the slot must start at zero for the first call to make
    // one.
    uint64_t slot = 0;
    ScriptingObject* peer = GetOrCreateScriptingPeer(&slot, TestClass("Peer"));
    ASSERT_NE(peer, nullptr);
    EXPECT_NE(slot, 0u);
    void* back = nullptr;
    // The peer's first field lies directly behind the object header. It is copied out as raw bytes
    // because the native side has no type for this managed class.
    std::memcpy(&back, reinterpret_cast<char*>(peer) + kScriptingObjectHeaderSize, sizeof(back));
    EXPECT_EQ(back, &slot);
    EXPECT_EQ(GetOrCreateScriptingPeer(&slot, TestClass("Peer")), peer);
    // The slot is a local variable, so nothing else would free its handle.
    ScriptingGCHandleFree(ScriptingGCHandle(slot));
}

TEST(ScriptingWrappers, AStaticMethodReceivesAnObjectsWrapper)
{
    Object* object = Object::Produce(kClassTextAsset, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault);
    // The object has no wrapper yet, so passing it to the managed method must make one on the way.
    ScriptingInvokeStaticWithObject(ScriptingFindMethod(TestClass("Receiver"), "Receive", 1), object);
    ScriptingInvocation received(TestClass("Receiver"), "Received");
    // Two nulls would compare equal here, so the next check rules that out.
    EXPECT_EQ(received.Invoke(), object->GetCachedScriptingObject());
    EXPECT_NE(object->GetCachedScriptingObject(), nullptr);

    LogCapture log;
    // There is no exception parameter to hand an error back through. What the managed method
    // throws is logged, exactly once, and the native caller carries on.
    ScriptingInvokeStaticWithObject(ScriptingFindMethod(TestClass("Receiver"), "Refuse", 1), object);
    EXPECT_EQ(CountOccurrences(log.Text(), "ArgumentException: refused"), 1) << log.Text();
    Object::DestroySingleObject(object);
}
