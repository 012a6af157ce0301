#include "Runtime/GameCode/CloneObject.h"

#include <algorithm>
#include <string>

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/GameObject/Component.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/PersistentManager/AwakeQueue.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/ReferenceRemap.h"
#include "Runtime/Transform/Transform.h"

// ---------------------------------------------------------------------------
// Remap table

void TempRemapTable::Sort()
{
    std::sort(m_Pairs.begin(), m_Pairs.end(), [](const Pair& a, const Pair& b) { return a.first < b.first; });
}

InstanceID TempRemapTable::FindClone(InstanceID source) const
{
    const_iterator it = std::lower_bound(m_Pairs.begin(), m_Pairs.end(), source,
                                         [](const Pair& pair, InstanceID id) { return pair.first < id; });
    return it != m_Pairs.end() && it->first == source ? it->second : kInstanceIDNone;
}

int32_t RemapFunctorTempRemapTable::GenerateInstanceID(int32_t instanceID, uint32_t)
{
    const InstanceID clone = m_Table.FindClone(instanceID);
    return clone != kInstanceIDNone ? clone : instanceID;
}

// ---------------------------------------------------------------------------
// Producing the copies (object mutex held)

namespace
{
CloneScriptPreparation* s_CloneScriptPreparation = nullptr;

Object* ProduceClone(Object& source)
{
    Object* clone = Object::Produce(source.GetClassID(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefaultNoLock);
    if (clone != nullptr && s_CloneScriptPreparation != nullptr && IsDerivedFrom(clone->GetClassID(), kClassMonoBehaviour))
        s_CloneScriptPreparation(*clone, source);
    return clone;
}

// One game object of the hierarchy: the copy with its settings and copied
// components; returns the copy's transform with the local pose copied (null
// when the source has no transform or the copy got none).
Transform* ProduceClonedGameObject(GameObject& source, const Transform* sourceTransform, TempRemapTable& table)
{
    GameObject* copy = static_cast<GameObject*>(
        Object::Produce(kClassGameObject, kInstanceIDNone, kMemBaseObject, kCreateObjectDefaultNoLock));
    if (copy == nullptr)
        return nullptr;
    table.Add(source.GetInstanceID(), copy->GetInstanceID());
    copy->CopySettingsFrom(source);

    for (int32_t i = 0; i < source.GetComponentCount(); ++i)
    {
        Component* component = source.GetComponentContainer()[size_t(i)].second;
        if (component == nullptr)
            continue;
        Component* clone = dynamic_object_cast<Component>(ProduceClone(*component));
        if (clone == nullptr)
            continue;
        copy->AppendComponentEntry(clone);
        table.Add(component->GetInstanceID(), clone->GetInstanceID());
    }

    if (sourceTransform == nullptr)
        return nullptr;
    Transform* transform = copy->GetTransformPtr();
    if (transform == nullptr)
        return nullptr;
    transform->CopyLocalTRS(*sourceTransform);
    return transform;
}

// The hierarchy below a game object, depth first in child order (the table
// lists each game object before its components and its subtree). An explicit
// stack keeps deep hierarchies off the call stack. Returns the top copy's
// transform, which has no parent.
Transform* ProduceClonedGameObjectHierarchy(GameObject& source, Transform* sourceTransform, TempRemapTable& table)
{
    struct Pending
    {
        GameObject* source;
        Transform* sourceTransform;
        Transform* parentCopy;
    };
    std::vector<Pending, StlAllocator<Pending, kMemTempAlloc>> stack;
    stack.push_back({&source, sourceTransform, nullptr});
    Transform* top = nullptr;
    bool first = true;
    while (!stack.empty())
    {
        const Pending pending = stack.back();
        stack.pop_back();
        Transform* copy = ProduceClonedGameObject(*pending.source, pending.sourceTransform, table);
        if (first)
        {
            top = copy;
            first = false;
        }
        if (copy == nullptr)
            continue;
        if (pending.parentCopy != nullptr)
        {
            copy->SetParentInternal(pending.parentCopy);
            pending.parentCopy->GetChildrenInternal().push_back(copy);
        }
        const TransformChildren& children = pending.sourceTransform->GetChildren();
        copy->GetChildrenInternal().reserve(children.size());
        // Pushed last child first, so children are produced (and appended to
        // their parent's child list) in order.
        for (size_t i = children.size(); i-- > 0;)
        {
            Transform* child = children[i];
            GameObject* childObject = child != nullptr ? child->GetGameObjectPtr() : nullptr;
            if (childObject != nullptr)
                stack.push_back({childObject, child, copy});
        }
    }
    return top;
}

Transform* FindTransformOfCopy(Object& copy)
{
    if (GameObject* go = dynamic_object_cast<GameObject>(&copy))
        return go->GetTransformPtr();
    if (Component* component = dynamic_object_cast<Component>(&copy))
        return component->GetGameObjectPtr() != nullptr ? component->GetGameObjectPtr()->GetTransformPtr() : nullptr;
    return nullptr;
}

void AppendCloneSuffix(Object& copy)
{
    std::string name = copy.GetName();
    name += "(Clone)";
    copy.SetName(name.c_str());
}
}

void SetCloneScriptPreparation(CloneScriptPreparation* preparation)
{
    s_CloneScriptPreparation = preparation;
}

// ---------------------------------------------------------------------------
// Cloning

Object* CloneObjectImpl(Object* source, TempRemapTable& table)
{
    if (source == nullptr)
        return nullptr;

    // The island: the whole game object of a game object or an attached
    // component, else the object alone.
    GameObject* island = dynamic_object_cast<GameObject>(source);
    if (island == nullptr)
    {
        if (Component* component = dynamic_object_cast<Component>(source))
            island = component->GetGameObjectPtr();
    }

    GetObjectMutexLocked();
    if (island != nullptr)
    {
        ProduceClonedGameObjectHierarchy(*island, island->GetTransformPtr(), table);
    }
    else
    {
        Object* clone = ProduceClone(*source);
        if (clone != nullptr)
            table.Add(source->GetInstanceID(), clone->GetInstanceID());
    }
    ReleaseObjectMutex();
    table.Sort();

    // One writer for every object: its blocks are reused from object to
    // object, each write starting over at position 0.
    BlockMemoryCacheWriter writer(kMemTempAlloc);
    RemapFunctorTempRemapTable functor(table);
    ReferenceRemap remap(functor, true, kIsCloningObject);
    for (const TempRemapTable::Pair& pair : table)
    {
        Object* original = FindLiveObject(pair.first);
        Object* clone = FindLiveObject(pair.second);
        if (original == nullptr || clone == nullptr)
            continue;
        // Their state was copied while producing (a RectTransform is not skipped).
        const ClassID classID = original->GetClassID();
        if (classID == kClassGameObject || classID == kClassTransform)
            continue;

        BinaryWrite write(kIsCloningObject, writer);
        original->VirtualRedirectTransfer(write);
        write.CompleteWriting();

        MemoryCacherReadBlocks blocks(writer.GetBlocks(), writer.GetDataLength(), BlockMemoryCacheWriter::kCacheSize);
        BinaryRead read(kIsCloningObject | kCloneReadExtraFlag, clone->GetMemoryLabel());
        read.GetCachedReader().InitRead(blocks, 0, writer.GetDataLength());
        clone->VirtualRedirectTransfer(read);
        read.GetCachedReader().End();

        clone->VirtualRedirectTransfer(remap);
    }

    return FindLiveObject(table.FindClone(source->GetInstanceID()));
}

void AwakeAndActivateClonedObjects(const TempRemapTable& table)
{
    // The awake queue groups the copies by class and wakes script behaviours
    // last, in script execution order; copies destroyed by an earlier awake
    // are skipped.
    AwakeQueue queue(kMemTempAlloc);
    queue.Reserve(table.size());
    for (const TempRemapTable::Pair& pair : table)
    {
        Object* clone = FindLiveObject(pair.second);
        if (clone == nullptr)
            continue;
        clone->SetHideFlags(0);
        queue.Add(*clone);
    }
    queue.AwakeAll(kInstantiateOrCreateFromCodeAwakeFromLoad, false);
}

Object* CloneObject(Object* source)
{
    TempRemapTable table;
    Object* clone = CloneObjectImpl(source, table);
    if (clone != nullptr)
        AppendCloneSuffix(*clone);
    AwakeAndActivateClonedObjects(table);
    return clone;
}

Object* InstantiateObjectNoAwake(Object* source, const Vector3f& position, const Quaternionf& rotation,
                                 TempRemapTable& table)
{
    Object* clone = CloneObjectImpl(source, table);
    if (clone == nullptr)
        return nullptr;
    Transform* transform = FindTransformOfCopy(*clone);
    AppendCloneSuffix(*clone);
    if (transform != nullptr)
    {
        if (transform->GetClassID() == kClassRectTransform)
            transform->AwakeFromLoad(kDefaultAwakeFromLoad);
        transform->SetPosition(position);
        transform->SetRotation(rotation);
    }
    return clone;
}

Object* InstantiateObject(Object* source, const Vector3f& position, const Quaternionf& rotation)
{
    TempRemapTable table;
    Object* clone = InstantiateObjectNoAwake(source, position, rotation, table);
    AwakeAndActivateClonedObjects(table);
    return clone;
}
