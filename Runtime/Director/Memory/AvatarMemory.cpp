#include "Runtime/Director/Memory/AvatarMemory.h"

#include <cassert>
#include <cstring>

#include "Runtime/Director/Memory/AnimationAllocators.h"
#include "Runtime/Director/Memory/FlatWriting.h"
#include "Runtime/Director/Memory/MotionOutput.h"
#include "Runtime/Director/Memory/ValueArrays.h"
#include "Runtime/Serialize/SerializeConversions.h"

namespace kinovar
{
namespace
{
// No loaded data supplies a rig yet: a constant with one is a caller's fault.
bool RefusesRig(const AvatarConstant& constant)
{
    const bool rig = !constant.m_AvatarSkeleton.IsNull() || constant.IsHuman();
    assert(!rig && "avatar rigs need the human skeleton code");
    return rig;
}

template<class T>
T* CreateAvatarRecord(const AvatarConstant& constant, memory::Allocator& allocator)
{
    if (RefusesRig(constant))
        return nullptr;
    return CreateBlobRecord<T>(&allocator, 16);
}

template<class T>
void FreeAvatarRecord(T* record, memory::Allocator& allocator)
{
    if (record != nullptr)
        allocator.Deallocate(record);
}
}

AvatarConstant* CreateAvatarConstant(Skeleton* skeleton, SkeletonPose* skeletonPose, SkeletonPose* defaultPose,
                                     Human* human, Skeleton* rootMotionSkeleton, int32_t rootMotionBoneIndex,
                                     const xform& rootMotionBoneX, memory::Allocator& allocator)
{
    const bool rig = skeleton != nullptr || skeletonPose != nullptr || defaultPose != nullptr || human != nullptr ||
                     rootMotionSkeleton != nullptr;
    assert(!rig && "avatar rigs need the human skeleton code");
    if (rig)
        return nullptr;
    AvatarConstant* constant = CreateBlobRecord<AvatarConstant>(&allocator, 16);
    if (constant == nullptr)
        return nullptr;
    // Without a skeleton no node maps to the root-motion bone.
    constant->m_RootMotionBoneIndex = rootMotionBoneIndex;
    constant->m_RootMotionBoneX = rootMotionBoneX;
    return constant;
}

AvatarConstant* CreateDefaultAvatarConstant(memory::Allocator& allocator)
{
    return CreateAvatarConstant(nullptr, nullptr, nullptr, nullptr, nullptr, -1, xform(), allocator);
}

void DestroyAvatarConstant(AvatarConstant* constant, memory::Allocator& allocator)
{
    FreeAvatarRecord(constant, allocator);
}

void RegisterAvatarConstantFieldRenames()
{
    RegisterFieldRename("AvatarConstant", "m_Skeleton", "m_AvatarSkeleton");
    RegisterFieldRename("AvatarConstant", "m_SkeletonPose", "m_AvatarSkeletonPose");
}

AvatarMemory* CreateAvatarMemory(const AvatarConstant& constant, memory::Allocator& allocator)
{
    return CreateAvatarRecord<AvatarMemory>(constant, allocator);
}

void DestroyAvatarMemory(AvatarMemory* memory, memory::Allocator& allocator)
{
    FreeAvatarRecord(memory, allocator);
}

AvatarInput* CreateAvatarInput(const AvatarConstant& constant, memory::Allocator& allocator)
{
    return CreateAvatarRecord<AvatarInput>(constant, allocator);
}

void DestroyAvatarInput(AvatarInput* input, memory::Allocator& allocator)
{
    FreeAvatarRecord(input, allocator);
}

AvatarOutput* CreateAvatarOutput(const AvatarConstant& constant, bool, bool, memory::Allocator& allocator)
{
    // The poses are the rig's; without one the output starts empty.
    return CreateAvatarRecord<AvatarOutput>(constant, allocator);
}

void DestroyAvatarOutput(AvatarOutput* output, memory::Allocator& allocator)
{
    if (output == nullptr)
        return;
    DestroyValueArray(output->m_Values, allocator);
    DestroyValueArrayMask(output->m_ValueMask, allocator);
    FreeAvatarRecord(output->m_MotionOutput, allocator);
    FreeAvatarRecord(output->m_HumanPose, allocator);
    FreeAvatarRecord(output->m_GoalHumanPose, allocator);
    allocator.Deallocate(output);
}

AvatarWorkspace* CreateAvatarWorkspace(const AvatarConstant& constant, memory::Allocator& allocator)
{
    return CreateAvatarRecord<AvatarWorkspace>(constant, allocator);
}

void DestroyAvatarWorkspace(AvatarWorkspace* workspace, memory::Allocator& allocator)
{
    FreeAvatarRecord(workspace, allocator);
}

size_t WriteFlatAvatarMemory(const AvatarMemory& memory, dynamic_array<uint8_t>& buffer)
{
    buffer.clear();
    {
        BlobWrite writer(buffer, 0, kFlatWritingPlatform);
        writer.Push(sizeof(AvatarMemory), &memory, 16);
        for (const xform* x : {&memory.m_AvatarX, &memory.m_LeftFootX, &memory.m_RightFootX})
        {
            writer.TransferScalar(x->t);
            writer.TransferScalar(x->q);
            writer.TransferScalar(x->s);
        }
        writer.TransferScalar(memory.m_Pivot);
        writer.TransferScalar(memory.m_PivotWeight);
        writer.TransferScalar(memory.m_FirstEval);
        writer.TransferScalar(memory.m_SkeletonPoseOutputReady);
        writer.Pop();
    }
    return buffer.size();
}

size_t RestoreAvatarMemory(AvatarMemory*& memory, size_t blockSize, const AvatarMemory& recorded,
                           memory::Allocator& allocator)
{
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    const size_t size = WriteFlatAvatarMemory(recorded, buffer);
    void* target = nullptr;
    if (memory != nullptr)
    {
        memory::InPlaceAllocator inPlace(memory, blockSize);
        target = inPlace.Allocate(size, 16);
    }
    if (target == nullptr)
    {
        target = allocator.Allocate(size, 16);
        if (target == nullptr)
            return blockSize;
        FreeAvatarRecord(memory, allocator);
        blockSize = size;
    }
    std::memcpy(target, buffer.data(), size);
    memory = static_cast<AvatarMemory*>(target);
    return blockSize;
}
}
