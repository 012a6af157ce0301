#include "Runtime/Director/Bindings/SkeletonTransformBinding.h"

#include <cassert>

#include "Runtime/Animation/BindingHashes.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Transform/Transform.h"

namespace kinovar
{
namespace
{
// The skeleton node of a path hash: none while avatars carry no skeleton.
int32_t SkeletonNodeOfPath(const AvatarConstant* avatar, uint32_t)
{
    (void)avatar;
    assert((avatar == nullptr || avatar->m_AvatarSkeleton.IsNull()) && "avatar rigs need the human skeleton code");
    return -1;
}

int32_t NameIndexOfPath(const AvatarConstant* avatar, uint32_t pathHash)
{
    if (avatar == nullptr)
        return -1;
    for (uint32_t i = 0; i < avatar->m_SkeletonNameIDArray.count; ++i)
    {
        if (avatar->m_SkeletonNameIDArray[i] == pathHash)
            return int32_t(i);
    }
    return -1;
}

// A destroyed transform leaves every slot that held it.
void OnSkeletonTransformEvent(void* userData, Object* sender, int32_t eventKind)
{
    if (eventKind != kWillDestroyEvent)
        return;
    SkeletonTransformBinding& binding = *static_cast<SkeletonTransformBinding*>(userData);
    for (uint32_t i = 0; i < binding.nodeCount; ++i)
    {
        if (binding.nodeTransforms[i] == sender)
            binding.nodeTransforms[i] = nullptr;
    }
    for (uint32_t i = 0; i < binding.exposedCount; ++i)
    {
        if (binding.exposed[i].transform == sender)
            binding.exposed[i].transform = nullptr;
    }
}

// Calls visit once for every distinct transform the binding holds.
template<class Visit>
void ForEachBoundTransform(SkeletonTransformBinding& binding, Visit visit)
{
    dynamic_array<Transform*> seen(kMemTempAlloc);
    auto once = [&](Transform* transform) {
        if (transform == nullptr)
            return;
        for (Transform* other : seen)
        {
            if (other == transform)
                return;
        }
        seen.push_back(transform);
        visit(*transform);
    };
    for (uint32_t i = 0; i < binding.nodeCount; ++i)
        once(binding.nodeTransforms[i]);
    for (uint32_t i = 0; i < binding.exposedCount; ++i)
        once(binding.exposed[i].transform);
}

void RegisterSkeletonNotifications(SkeletonTransformBinding& binding)
{
    ForEachBoundTransform(binding, [&](Transform& transform) { transform.AddEvent(&OnSkeletonTransformEvent, &binding); });
}
}

void CollectTransformPaths(Transform& transform, uint32_t state, TransformPathTable& table, const AvatarConstant* avatar,
                           bool skeletonMode)
{
    const uint32_t pathHash = EndHashState(state);
    table.push_back({pathHash, &transform, skeletonMode ? SkeletonNodeOfPath(avatar, pathHash) : NameIndexOfPath(avatar, pathHash)});
    for (int32_t i = 0; i < transform.GetChildrenCount(); ++i)
    {
        Transform& child = transform.GetChild(i);
        const GameObject* gameObject = child.GetGameObjectPtr();
        CollectTransformPaths(child, AppendPathHash(state, gameObject != nullptr ? gameObject->GetName() : ""), table, avatar,
                              skeletonMode);
    }
}

const TransformPathEntry* FindTransformPath(const TransformPathTable& table, uint32_t pathHash)
{
    for (const TransformPathEntry& entry : table)
    {
        if (entry.pathHash == pathHash)
            return &entry;
    }
    return nullptr;
}

SkeletonTransformBinding* CreateSkeletonTransformBinding(Transform& root, const AvatarConstant& avatar,
                                                         memory::Allocator& allocator)
{
    TransformPathTable table(kMemTempAlloc);
    CollectTransformPaths(root, BeginHashState(), table, &avatar, true);
    SkeletonTransformBinding* binding = CreateBlobRecord<SkeletonTransformBinding>(&allocator);
    if (binding == nullptr)
        return nullptr;
    binding->rootGameObjectID = root.GetGameObjectPtr() != nullptr ? root.GetGameObjectInstanceID() : 0;
    // Without a skeleton (every avatar until rigs exist) no node is bound.
    RegisterSkeletonNotifications(*binding);
    return binding;
}

SkeletonTransformBinding* CreateExposedTransformBinding(Transform& root, const AvatarConstant& avatar,
                                                        memory::Allocator& allocator)
{
    TransformPathTable table(kMemTempAlloc);
    CollectTransformPaths(root, BeginHashState(), table, &avatar, false);
    dynamic_array<ExposedTransform> exposed(kMemTempAlloc);
    for (const TransformPathEntry& entry : table)
    {
        if (entry.transform->GetParent() != &root)
            continue;
        // A child's skinned mesh renderer could name another node to write;
        // that component is not in the build.
        const ExposedTransform candidate{entry.transform, entry.index, entry.index};
        if (candidate.writeNodeIndex != -1)
            exposed.push_back(candidate);
    }
    SkeletonTransformBinding* binding = CreateBlobRecord<SkeletonTransformBinding>(&allocator);
    if (binding == nullptr)
        return nullptr;
    if (!exposed.empty())
    {
        binding->exposed =
            static_cast<ExposedTransform*>(allocator.Allocate(exposed.size() * sizeof(ExposedTransform), alignof(ExposedTransform)));
        if (binding->exposed == nullptr)
        {
            allocator.Deallocate(binding);
            return nullptr;
        }
        for (size_t i = 0; i < exposed.size(); ++i)
            binding->exposed[i] = exposed[i];
        binding->exposedCount = uint32_t(exposed.size());
    }
    RegisterSkeletonNotifications(*binding);
    return binding;
}

void DestroySkeletonTransformBinding(SkeletonTransformBinding* binding, memory::Allocator& allocator)
{
    if (binding == nullptr)
        return;
    ForEachBoundTransform(*binding,
                          [&](Transform& transform) { transform.RemoveEvent(&OnSkeletonTransformEvent, binding); });
    if (binding->nodeTransforms != nullptr)
        allocator.Deallocate(binding->nodeTransforms);
    if (binding->exposed != nullptr)
        allocator.Deallocate(binding->exposed);
    allocator.Deallocate(binding);
}
}
