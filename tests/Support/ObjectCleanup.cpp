/*
 * Destroys objects directly on behalf of tests, either one hierarchy or whatever came to life
 * after a snapshot of the instance IDs. Both ways end in one helper that empties a game object of
 * its components before destroying it. The snapshot has to be taken before the test creates
 * anything, since what is new is found by searching it.
 */
#include "tests/Support/ObjectCleanup.h"

#include <algorithm>

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Transform/Transform.h"

namespace
{
void DestroyComponentsAndGameObject(GameObject* go)
{
    // Each component leaves the list before it is destroyed, so the game object is not left
    // pointing at a dead one.
    while (go->GetComponentCount() > 0)
    {
        Component* component = &go->GetComponentAtIndex(go->GetComponentCount() - 1);
        go->RemoveComponentAtIndex(go->GetComponentCount() - 1);
        Object::DestroySingleObject(component);
    }
    Object::DestroySingleObject(go);
}
}

void DestroyHierarchy(GameObject* go)
{
    Transform* transform = go->GetTransformPtr();
    if (transform != nullptr)
    {
        while (transform->GetChildrenCount() > 0)
        {
            GameObject* child = transform->GetChild(transform->GetChildrenCount() - 1).GetGameObjectPtr();
            // The loop relies on the recursive call detaching the child; one without a game object
            // would stay last and be met for ever.
            if (child == nullptr)
                break;
            DestroyHierarchy(child);
        }
        transform->RemoveFromParent(false);
    }
    go->WillDestroyGameObject();
    DestroyComponentsAndGameObject(go);
}

std::vector<InstanceID> LiveInstanceIDs()
{
    std::vector<InstanceID> ids;
    for (const auto& entry : *GetInstanceIDMap())
        ids.push_back(entry.first);
    std::sort(ids.begin(), ids.end());
    return ids;
}

void DestroyObjectsCreatedSince(const std::vector<InstanceID>& before)
{
    std::vector<InstanceID> created;
    for (InstanceID id : LiveInstanceIDs())
    {
        // The binary search needs the snapshot in ascending order, as LiveInstanceIDs returns it.
        if (!std::binary_search(before.begin(), before.end(), id))
            created.push_back(id);
    }
    for (InstanceID id : created)
    {
        GameObject* go = dynamic_object_cast<GameObject>(FindLiveObject(id));
        if (go == nullptr)
            continue;
        // RemoveFromParent leaves the parent pointer to its caller: cleared
        // here, or a child made before its parent would later reach for the
        // parent destroyed first.
        if (Transform* transform = go->GetTransformPtr())
        {
            transform->RemoveFromParent(false);
            transform->SetParentInternal(nullptr);
            while (transform->GetChildrenCount() > 0)
            {
                Transform& child = transform->GetChild(0);
                child.RemoveFromParent(false);
                child.SetParentInternal(nullptr);
            }
        }
        DestroyComponentsAndGameObject(go);
    }
    // The IDs are looked up afresh, because the first pass has already destroyed some of these
    // objects.
    for (InstanceID id : created)
    {
        if (Object* object = FindLiveObject(id))
            Object::DestroySingleObject(object);
    }
}
