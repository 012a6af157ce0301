// Destroyed hierarchies deleted on the batch-deletion thread while the main
// thread goes on changing the parent they were taken from: the batch thread
// must touch nothing that stays alive (the parent's child list grows and
// shrinks here, reallocating, as a scene's set-up does).
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/GarbageCollector/BatchDelete.h"
#include "Runtime/Transform/Transform.h"

namespace
{
GameObject* MakeHierarchyStressObject(const char* name, GameObject* parent)
{
    GameObject* go = static_cast<GameObject*>(Object::Produce(kClassGameObject, 0, kMemBaseObject, kCreateObjectDefault));
    go->Reset();
    go->SetName(name);
    Transform* transform =
        static_cast<Transform*>(Object::Produce(kClassTransform, 0, kMemBaseObject, kCreateObjectDefault));
    transform->Reset();
    go->AddComponentInternal(transform);
    if (parent != nullptr)
        transform->SetParent(&parent->GetTransform(), Transform::kLocalPositionStays | Transform::kDisableNotifications);
    go->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    go->Activate();
    return go;
}

// The player's destroy batch: every object goes to the batch thread.
void HierarchyStressBatch(Object* const* objects, int32_t count)
{
    std::vector<InstanceID> ids;
    for (int32_t i = 0; i < count; ++i)
        ids.push_back(objects[i]->GetInstanceID());
    BatchDeleteObjects(ids.data(), count);
}
}

TEST(BatchDeleteStress, DestroyedChildrenGoWhileTheirParentsListChanges)
{
    const GameObjectDestroySeams saved = Seam<GameObjectDestroySeams>();
    Seam<GameObjectDestroySeams>().destroyObjectBatch = &HierarchyStressBatch;
    CreateBatchDeleteObjectsThread();
    ASSERT_TRUE(IsBatchDeleteObjectsThreadRunning());

    GameObject* parent = MakeHierarchyStressObject("Parent", nullptr);
    const InstanceID parentID = parent->GetInstanceID();
    std::vector<GameObject*> siblings;
    for (int round = 0; round < 1500; ++round)
    {
        GameObject* child = MakeHierarchyStressObject("Child", parent);
        MakeHierarchyStressObject("Grandchild", child);
        DestroyObjectWithChecks(child);
        // New siblings come and go while the batch thread deletes the child.
        for (int i = 0; i < 6; ++i)
            siblings.push_back(MakeHierarchyStressObject("Sibling", parent));
        for (GameObject* sibling : siblings)
            DestroyObjectWithChecks(sibling);
        siblings.clear();
    }
    ShutdownBatchDeleteObjectsThread();
    Seam<GameObjectDestroySeams>() = saved;

    ASSERT_EQ(parent, FindLiveObject(parentID));
    EXPECT_EQ(0, parent->GetTransform().GetChildrenCount());
    DestroyObjectWithChecks(parent);
    EXPECT_EQ(nullptr, FindLiveObject(parentID));
}
