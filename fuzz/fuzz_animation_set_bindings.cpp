// Animation set bindings from fuzzed clips: up to three stored clips read
// through the binary read, merged into one set, bound on a fixed hierarchy
// (root -> "Body" with a sprite renderer -> "Arm", and "Head") in both
// variants (the flattened one over a fixed rig whose nodes are those paths),
// the writers run over fuzzed values, then everything destroyed.
// No crash, no sanitizer report, no write outside the records.
//
// Input: one flags byte (bits 0-1: clips - 1, three at most; bit 2: drop
// constant transforms), then per clip a 32-bit length and its bytes, then
// the values the writers take (floats, then ints).

#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ObjectReadFuzzSupport.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/BindingHashes.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Director/Bindings/AnimationSetBindings.h"
#include "Runtime/Director/Bindings/BoundCurveSet.h"
#include "Runtime/Director/Human/Skeleton.h"
#include "Runtime/Director/Memory/AnimationAllocators.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/Serialize/SerializeConversions.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

namespace
{
TypeTree* s_SetBindingsClipTree = nullptr;
kinovar::AvatarConstant* s_SetBindingsRig = nullptr;

// A rig of the hierarchy's paths, nodes named as a flattened hierarchy
// names its children; built once, never freed.
kinovar::AvatarConstant* BuildSetBindingsRig()
{
    static kinovar::memory::ChainedAllocator s_Blocks;
    const char* paths[4] = {"", "Body", "Body/Arm", "Head"};
    const char* names[4] = {"", "Body", "Arm", "Head"};
    const int32_t parents[4] = {-1, 0, 1, 0};
    kinovar::Skeleton* skeleton = kinovar::CreateBlobRecord<kinovar::Skeleton>(&s_Blocks);
    kinovar::SkeletonPose* pose = kinovar::CreateBlobRecord<kinovar::SkeletonPose>(&s_Blocks, 16);
    kinovar::AvatarConstant* avatar = kinovar::CreateBlobRecord<kinovar::AvatarConstant>(&s_Blocks, 16);
    kinovar::ResizeBlobArray(skeleton->m_Node, 4, &s_Blocks);
    kinovar::ResizeBlobArray(skeleton->m_ID, 4, &s_Blocks);
    kinovar::ResizeBlobArray(pose->m_X, 4, &s_Blocks);
    kinovar::ResizeBlobArray(avatar->m_SkeletonNameIDArray, 4, &s_Blocks);
    for (uint32_t i = 0; i < 4; ++i)
    {
        skeleton->m_Node[i].m_ParentId = parents[i];
        skeleton->m_ID[i] = ComputeNameHash(paths[i]);
        avatar->m_SkeletonNameIDArray[i] = ComputeNameHash(names[i]);
    }
    avatar->m_AvatarSkeleton.Set(skeleton);
    avatar->m_DefaultPose.Set(pose);
    avatar->m_RootMotionBoneIndex = 1;
    return avatar;
}

int DropSetBindingsFuzzConsoleLine(int32_t, const char*, va_list)
{
    return 0;
}

void StartSetBindingsFuzzEngine()
{
    SetCurrentThreadAsMain();
    InitializeMemory();
    ExecuteRuntimeInitializations();
    InitializeFieldRenames();
    RegisterBasicTypeConversions();
    RegisterClassList();
    RegisterAllClasses();
    CreateMessageHandler();
    ManagerContext::Initialize();
    // As the player: the module first, so the classes register their bindings.
    CreateAnimationModule();
    InitializeAllClasses();
    PostInitializeAllClasses();
    BuildMessageHandlerClassTables();
    SetConsoleHook(&DropSetBindingsFuzzConsoleLine);
    s_SetBindingsClipTree = new TypeTree(kMemTypeTree);
    s_SetBindingsRig = BuildSetBindingsRig();
}

template<class T>
T TakeSetBindingsValue(const uint8_t*& cursor, const uint8_t* end)
{
    T value{};
    if (size_t(end - cursor) >= sizeof(T))
    {
        std::memcpy(&value, cursor, sizeof(T));
        cursor += sizeof(T);
    }
    return value;
}

// Fills every part of the values from the rest of the input (zeros after).
void FillSetBindingsValues(kinovar::ValueArray& values, const uint8_t*& cursor, const uint8_t* end)
{
    for (float& value : values.m_FloatValues)
        value = TakeSetBindingsValue<float>(cursor, end);
    for (int32_t& value : values.m_IntValues)
        value = TakeSetBindingsValue<int32_t>(cursor, end);
    for (kinovar::BlobArray<kinovar::float4>* part :
         {&values.m_PositionValues, &values.m_QuaternionValues, &values.m_ScaleValues})
    {
        for (kinovar::float4& value : *part)
            value = TakeSetBindingsValue<kinovar::float4>(cursor, end);
    }
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Started = (StartSetBindingsFuzzEngine(), true);
    (void)s_Started;
    if (size < 1)
        return 0;
    const uint8_t flags = data[0];
    const uint32_t clipCount = (flags & 3) + 1 > 3 ? 3 : (flags & 3) + 1;
    const bool dropConstants = (flags & 4) != 0;
    const uint8_t* cursor = data + 1;
    const uint8_t* end = data + size;

    GameObject* root = CreateGameObjectWithComponents("Root", "Transform", nullptr);
    GameObject* body = CreateGameObjectWithComponents("Body", "Transform", "SpriteRenderer", nullptr);
    GameObject* arm = CreateGameObjectWithComponents("Arm", "Transform", nullptr);
    GameObject* head = CreateGameObjectWithComponents("Head", "Transform", nullptr);
    body->GetTransform().SetParent(&root->GetTransform());
    arm->GetTransform().SetParent(&body->GetTransform());
    head->GetTransform().SetParent(&root->GetTransform());

    std::vector<AnimationClip*> clips;
    for (uint32_t i = 0; i < clipCount; ++i)
    {
        const uint32_t length = TakeSetBindingsValue<uint32_t>(cursor, end);
        const size_t available = size_t(end - cursor) < length ? size_t(end - cursor) : length;
        AnimationClip* clip = static_cast<AnimationClip*>(
            Object::Produce(kClassAnimationClip, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        ReadObjectAs(*clip, *s_SetBindingsClipTree, cursor, available, 0);
        cursor += available;
        clips.push_back(clip);
    }

    kinovar::memory::KinovarAllocator allocator(kMemAnimation);
    kinovar::AvatarConstant* avatar = kinovar::CreateDefaultAvatarConstant(allocator);
    kinovar::AnimationSetBindings* set =
        kinovar::CreateAnimationSetBindingsForClips(clips.data(), uint32_t(clips.size()), allocator);
    if (set != nullptr)
    {
        kinovar::BoundCurveSet* bound =
            kinovar::CreateBoundCurveSet(*set, root->GetTransform(), *avatar, nullptr, dropConstants, allocator);
        if (bound != nullptr)
        {
            kinovar::ValueArray& values = *bound->valueMemory->values;
            FillSetBindingsValues(values, cursor, end);
            kinovar::WriteBoundFloats(*bound, values);
            kinovar::WriteBoundObjectReferences(*bound, values);
            kinovar::WriteTransformCurves(*bound, values, root->GetTransform());
            kinovar::WriteRootTransform(*bound, values, root->GetTransform(), (flags & 8) != 0);
            kinovar::ApplyTransformChanges(root->GetTransform());
            // A target destroyed under the set: its curves unbind.
            DestroyObjectHighLevel(arm, true);
            kinovar::WriteBoundFloats(*bound, values);
            kinovar::WriteTransformCurves(*bound, values, root->GetTransform());
            kinovar::DestroyBoundCurveSet(bound, allocator);
        }
        kinovar::SkeletonTransformBinding* exposed =
            kinovar::CreateExposedTransformBinding(root->GetTransform(), *s_SetBindingsRig, allocator);
        if (exposed != nullptr)
        {
            kinovar::BoundCurveSet* flat = kinovar::CreateBoundCurveSetOptimized(
                *set, root->GetTransform(), *s_SetBindingsRig, nullptr, *exposed, dropConstants, allocator);
            if (flat != nullptr)
            {
                kinovar::ValueArray& values = *flat->valueMemory->values;
                kinovar::WriteBoundFloats(*flat, values);
                kinovar::WriteBoundObjectReferences(*flat, values);
            }
            kinovar::DestroyBoundCurveSet(flat, allocator);
            kinovar::DestroySkeletonTransformBinding(exposed, allocator);
        }
        kinovar::DestroyAnimationSetBindings(set, allocator);
    }
    kinovar::DestroyAvatarConstant(avatar, allocator);
    for (AnimationClip* clip : clips)
        Object::DestroySingleObject(clip);
    DestroyObjectHighLevel(root, true);
    return 0;
}
