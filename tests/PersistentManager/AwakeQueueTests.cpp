/*
 * Checks how loaded objects are queued by class, registered and then awakened in a fixed order.
 * Objects are made unregistered, added to a queue, given their place in the instance ID lookup by
 * RegisterInstanceIDs, and only then awakened by AwakeFromLoadAll. The tests read the result from
 * a shared awake log, which each must empty before it starts, or from the sorted array itself.
 * Script components are ordered through process-wide hooks, which the test installs and removes
 * again.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/PersistentManager/AwakeQueue.h"
#include "Runtime/PersistentManager/ScriptLoadingHooks.h"
#include "tests/PersistentManagerTSan/PersistentTestSupport.h"

TEST(AwakeQueue, FilesClassesIntoTheirArrays)
{
    struct Case
    {
        ClassID classID;
        int32_t array;
    };
    // Related classes can share an array, as the 2D and 3D rigid bodies do in 5, but a derived
    // class need not follow its base: RectTransform goes to 4 while Transform goes to 7.
    const Case cases[] = {
        {kClassAnimator, 8}, {kClassMonoBehaviour, 9}, {156, 1},           {kClassRigidbody2D, 5},
        {kClassRigidbody, 5}, {61 /* BoxCollider2D */, 6}, {kClassGameObject, 7}, {kClassCanvas, 3},
        {kClassRectTransform, 4}, {kClassTransform, 7}, {kClassTexture2D, 2}, {78 /* TagManager */, 0},
        {kClassTimeManager, 0}, {ClassID(kClassLinkedAsset), 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.array, AwakeQueue::GetQueueIndex(c.classID)) << "class " << c.classID;
}

namespace
{
// Objects of the test class made unregistered, as a loader makes them.
std::vector<LinkedAsset*> MakeUnregistered(const std::vector<InstanceID>& ids)
{
    std::vector<LinkedAsset*> objects;
    // The objects come back in the order of the given IDs, so callers can match objects[i] with
    // ids[i].
    for (InstanceID id : ids)
        objects.push_back(static_cast<LinkedAsset*>(
            Object::Produce(ClassID(kClassLinkedAsset), id, kMemBaseObject, kCreateObjectFromNonMainThread)));
    return objects;
}
}

TEST(AwakeQueue, RegistersThenAwakensEachArrayInAscendingInstanceIDOrder)
{
    // Entries left by earlier tests are taken out of the log, since the comparison below expects
    // exactly four.
    TakeAwakeLog();
    std::vector<LinkedAsset*> objects = MakeUnregistered({900008, 900002, 900006, 900004});
    AwakeQueue queue(kMemTempAlloc);
    for (LinkedAsset* object : objects)
        queue.Add(*object);
    // Adding to the queue does not register an object; the lookup finds it only after
    // RegisterInstanceIDs.
    EXPECT_EQ(nullptr, FindLiveObject(900002));
    queue.RegisterInstanceIDs();
    EXPECT_EQ(objects[1], FindLiveObject(900002));
    queue.AwakeFromLoadAll();
    const std::vector<std::pair<InstanceID, int32_t>> expected = {
        {900002, 3}, {900004, 3}, {900006, 3}, {900008, 3}};
    EXPECT_EQ(expected, TakeAwakeLog());
    for (LinkedAsset* object : objects)
        Object::DestroySingleObject(object);
}

// The passes after registration must notice objects an earlier awakening
// destroyed, whether or not any object went before the pass began.
TEST(AwakeQueue, AnObjectDestroyedByAnEarlierAwakeningIsNotAwakened)
{
    // Both rounds use the same four IDs, so each must leave none of its objects alive.
    for (bool otherDestroyedFirst : {false, true})
    {
        SCOPED_TRACE(otherDestroyedFirst);
        TakeAwakeLog();
        std::vector<LinkedAsset*> objects = MakeUnregistered({900102, 900104, 900106, 900108});
        AwakeQueue queue(kMemTempAlloc);
        for (LinkedAsset* object : objects)
            queue.Add(*object);
        queue.RegisterInstanceIDs();
        // This object was never in the queue. Its destruction falls between registration and
        // awakening, which gives the second case of the comment above.
        if (otherDestroyedFirst)
            Object::DestroySingleObject(
                Object::Produce(ClassID(kClassLinkedAsset), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        // While this is set, an awakened object destroys the next one: 900102 removes 900104 and
        // 900106 removes 900108, so only the first and third reach the log.
        LinkedAssetBehaviour::s_DestroyNextOnAwake = true;
        queue.AwakeFromLoadAll();
        LinkedAssetBehaviour::s_DestroyNextOnAwake = false;
        const std::vector<std::pair<InstanceID, int32_t>> expected = {{900102, 3}, {900106, 3}};
        EXPECT_EQ(expected, TakeAwakeLog());
        // The second and fourth objects were destroyed during the pass, so their pointers must not
        // be used again.
        Object::DestroySingleObject(objects[0]);
        Object::DestroySingleObject(objects[2]);
    }
}

namespace
{
// The hooks are plain function pointers without captures, so they find their answers in these
// maps.
std::map<InstanceID, InstanceID> s_ScriptOf;
std::map<InstanceID, int32_t> s_OrderOf;
InstanceID BehaviourScript(Object& behaviour)
{
    return s_ScriptOf[behaviour.GetInstanceID()];
}
int32_t ExecutionOrder(Object& script)
{
    // An ID that is not in the map is inserted with 0, so a script without an entry has order 0.
    return s_OrderOf[script.GetInstanceID()];
}
Object* Make(ClassID classID)
{
    return Object::Produce(classID, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault);
}
}

TEST(AwakeQueue, AwakeAllOrdersScriptComponentsByExecutionOrderThenHigherIDFirst)
{
    Object* scripts[] = {Make(kClassMonoScript), Make(kClassMonoScript), Make(kClassMonoScript)};
    s_OrderOf = {{scripts[0]->GetInstanceID(), -100}, {scripts[1]->GetInstanceID(), 0},
                 {scripts[2]->GetInstanceID(), 50}};
    Object* behaviours[] = {Make(kClassMonoBehaviour), Make(kClassMonoBehaviour), Make(kClassMonoBehaviour),
                            Make(kClassMonoBehaviour)};
    // Orders 50, 0, -100, 0 in order of creation (IDs descend).
    const int scriptOf[] = {2, 1, 0, 1};
    // Behaviour 0 gets scripts[2] and so order 50, while behaviours 1 and 3 share scripts[1] and
    // tie at 0, which brings the instance ID into play.
    for (int i = 0; i < 4; ++i)
        s_ScriptOf[behaviours[i]->GetInstanceID()] = scripts[scriptOf[i]]->GetInstanceID();
    const ScriptLoadingHooks hooks{&BehaviourScript, nullptr, &ExecutionOrder};
    Seam<ScriptLoadingHooks>() = hooks;

    AwakeQueue queue(kMemTempAlloc);
    for (Object* behaviour : behaviours)
        queue.Add(*behaviour);
    // The order is asked for with the behaviour's ID, not the script's: the first hook leads to
    // scripts[2], the last one to its order of 50.
    EXPECT_EQ(50, AwakeQueue::GetScriptExecutionOrder(behaviours[0]->GetInstanceID()));
    queue.AwakeAll(kActivateAwakeFromLoad);
    // The hooks are process-wide, so they are taken out again before other tests can run with
    // them.
    Seam<ScriptLoadingHooks>() = ScriptLoadingHooks{};

    // -100, then the two with order 0 (the higher ID, made earlier, first), then 50.
    std::vector<InstanceID> order;
    // Array 9 is where MonoBehaviour is filed. It still holds its items after AwakeAll, so the
    // sorted order can be read from it.
    for (const AwakeQueue::Item& item : queue.GetArray(9))
        order.push_back(item.instanceID);
    const std::vector<InstanceID> expected = {behaviours[2]->GetInstanceID(), behaviours[1]->GetInstanceID(),
                                              behaviours[3]->GetInstanceID(), behaviours[0]->GetInstanceID()};
    EXPECT_EQ(expected, order);
    // With the hooks removed the answer is 0, even though the map still holds -100 for this
    // script.
    EXPECT_EQ(0, AwakeQueue::GetScriptExecutionOrder(scripts[0]->GetInstanceID()));
    for (Object* object : behaviours)
        Object::DestroySingleObject(object);
    for (Object* object : scripts)
        Object::DestroySingleObject(object);
}
