/*
 * Creates and releases the records an Animator needs for its rig, and saves and restores the one
 * that carries state between evaluations. The avatar constant comes first, because its human part,
 * skeleton and root-motion bone decide which poses the output and workspace receive. Builders that
 * allocate several pieces hand a partial record to the matching destroy function and answer null.
 * Each record must therefore be released with the allocator that made it. Saving writes the avatar
 * memory as flat bytes, and restoring copies such bytes over the current block or a new one.
 */
#include "Runtime/Director/Memory/AvatarMemory.h"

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
template<class T>
T* CreateAvatarRecord(memory::Allocator& allocator)
{
    return CreateBlobRecord<T>(&allocator, 16);
}

template<class T>
void FreeAvatarRecord(T* record, memory::Allocator& allocator)
{
    if (record != nullptr)
        allocator.Deallocate(record);
}

// The array is reset to null and 0 after the release, so a second call on it frees nothing.
void FreeIndexArray(BlobArray<int32_t>& array, memory::Allocator& allocator)
{
    if (array.data.Get() != nullptr)
        allocator.Deallocate(array.data.Get());
    array.data.Set(nullptr);
    array.count = 0;
}

// A count of 0 succeeds without an allocation and leaves the array as it was, so an empty skeleton
// is not mistaken for refused memory.
bool MakeIndexArray(BlobArray<int32_t>& array, uint32_t count, memory::Allocator& allocator)
{
    return count == 0 || ResizeBlobArray(array, count, &allocator);
}

// The human skeleton's node count, 0 without a human or skeleton.
uint32_t HumanNodeCount(const AvatarConstant& constant)
{
    return constant.IsHuman() ? constant.m_Human->m_Skeleton->m_Node.count : 0;
}
}

AvatarConstant* CreateAvatarConstant(Skeleton* skeleton, SkeletonPose* skeletonPose, SkeletonPose* defaultPose,
                                     Human* human, Skeleton* rootMotionSkeleton, int32_t rootMotionBoneIndex,
                                     const xform& rootMotionBoneX, memory::Allocator& allocator)
{
    AvatarConstant* constant = CreateBlobRecord<AvatarConstant>(&allocator, 16);
    if (constant == nullptr)
        return nullptr;
    // The rig's records stay their owner's; the constant points at them and
    // owns only the index maps it builds.
    constant->m_AvatarSkeleton.Set(skeleton);
    constant->m_AvatarSkeletonPose.Set(skeletonPose);
    constant->m_DefaultPose.Set(defaultPose);
    constant->m_Human.Set(human);
    constant->m_RootMotionSkeleton.Set(rootMotionSkeleton);
    constant->m_RootMotionBoneIndex = rootMotionBoneIndex;
    constant->m_RootMotionBoneX = rootMotionBoneX;
    bool complete = true;
    // The maps come in two exclusive sets. A human rules out the root-motion map, even when the
    // human has no skeleton and so gets no maps at all.
    if (human != nullptr && !human->m_Skeleton.IsNull() && skeleton != nullptr)
    {
        const Skeleton& humanSkeleton = *human->m_Skeleton;
        // The two maps differ in length: the first has an entry per human node, the second an
        // entry per avatar node. If 2 human nodes map to avatar nodes 3 and 1 of 5, the first
        // holds 3, 1 and the second -1, 1, -1, 0, -1.
        complete = MakeIndexArray(constant->m_HumanSkeletonIndexArray, humanSkeleton.m_Node.count, allocator) &&
                   MakeIndexArray(constant->m_HumanSkeletonReverseIndexArray, skeleton->m_Node.count, allocator);
        if (complete)
        {
            // The forward map must be filled first, as the inversion reads it.
            MapSkeletonIndices(humanSkeleton, *skeleton, constant->m_HumanSkeletonIndexArray.begin());
            InvertSkeletonMapping(constant->m_HumanSkeletonIndexArray.begin(), constant->m_HumanSkeletonIndexArray.count,
                                  constant->m_HumanSkeletonReverseIndexArray.begin(),
                                  constant->m_HumanSkeletonReverseIndexArray.count);
        }
    }
    else if (human == nullptr && rootMotionBoneIndex != -1 && rootMotionSkeleton != nullptr && skeleton != nullptr)
    {
        complete = MakeIndexArray(constant->m_RootMotionSkeletonIndexArray, rootMotionSkeleton->m_Node.count, allocator);
        if (complete)
            MapSkeletonIndices(*rootMotionSkeleton, *skeleton, constant->m_RootMotionSkeletonIndexArray.begin());
    }
    if (!complete)
    {
        DestroyAvatarConstant(constant, allocator);
        return nullptr;
    }
    return constant;
}

AvatarConstant* CreateDefaultAvatarConstant(memory::Allocator& allocator)
{
    return CreateAvatarConstant(nullptr, nullptr, nullptr, nullptr, nullptr, -1, xform(), allocator);
}

void DestroyAvatarConstant(AvatarConstant* constant, memory::Allocator& allocator)
{
    if (constant == nullptr)
        return;
    // Only the index maps built at creation are freed. The skeletons, poses and human are left
    // alone because they belong to whoever supplied them.
    FreeIndexArray(constant->m_HumanSkeletonIndexArray, allocator);
    FreeIndexArray(constant->m_HumanSkeletonReverseIndexArray, allocator);
    FreeIndexArray(constant->m_RootMotionSkeletonIndexArray, allocator);
    allocator.Deallocate(constant);
}

void RegisterAvatarConstantFieldRenames()
{
    RegisterFieldRename("AvatarConstant", "m_Skeleton", "m_AvatarSkeleton");
    RegisterFieldRename("AvatarConstant", "m_SkeletonPose", "m_AvatarSkeletonPose");
}

AvatarMemory* CreateAvatarMemory(const AvatarConstant&, memory::Allocator& allocator)
{
    return CreateAvatarRecord<AvatarMemory>(allocator);
}

void DestroyAvatarMemory(AvatarMemory* memory, memory::Allocator& allocator)
{
    FreeAvatarRecord(memory, allocator);
}

AvatarInput* CreateAvatarInput(const AvatarConstant&, memory::Allocator& allocator)
{
    return CreateAvatarRecord<AvatarInput>(allocator);
}

void DestroyAvatarInput(AvatarInput* input, memory::Allocator& allocator)
{
    FreeAvatarRecord(input, allocator);
}

AvatarOutput* CreateAvatarOutput(const AvatarConstant& constant, bool hasTransformHierarchy, bool applyRootMotion,
                                 memory::Allocator& allocator)
{
    AvatarOutput* output = CreateAvatarRecord<AvatarOutput>(allocator);
    if (output == nullptr)
        return nullptr;
    // The skeleton part depends on the hierarchy flag. With a transform hierarchy only a humanoid
    // gets a skeleton pose; without one, any rig whose skeleton has nodes gets a matrix pose. A
    // non-human rig with a hierarchy gets neither.
    const bool human = constant.IsHuman();
    const Skeleton* skeleton = constant.m_AvatarSkeleton.IsNull() ? nullptr : constant.m_AvatarSkeleton.Get();
    bool complete = true;
    if (human && hasTransformHierarchy && skeleton != nullptr)
        complete = (output->m_SkeletonPose = CreateSkeletonPose(*skeleton, allocator)) != nullptr;
    if (complete && !hasTransformHierarchy && skeleton != nullptr && skeleton->m_Node.count > 0)
        complete = (output->m_SkeletonMatrixPose = CreateSkeletonMatrixPose(*skeleton, allocator)) != nullptr;
    // Any one of the three reasons is enough: a rig that is not human and has bone index -1 still
    // gets a motion output when root motion is applied.
    if (complete && (human || constant.m_RootMotionBoneIndex != -1 || applyRootMotion))
    {
        void* storage = allocator.Allocate(sizeof(MotionOutput), alignof(MotionOutput));
        complete = storage != nullptr;
        if (complete)
        {
            output->m_MotionOutput = new (storage) MotionOutput();
            MotionOutputReset(*output->m_MotionOutput);
        }
    }
    // The second pose is tried only if the first was made; a failure of either releases everything
    // through the destroy call below.
    if (complete && human)
        complete = (output->m_HumanPose = CreateAvatarRecord<HumanPose>(allocator)) != nullptr &&
                   (output->m_GoalHumanPose = CreateAvatarRecord<HumanPose>(allocator)) != nullptr;
    if (!complete)
    {
        DestroyAvatarOutput(output, allocator);
        return nullptr;
    }
    return output;
}

void DestroyAvatarOutput(AvatarOutput* output, memory::Allocator& allocator)
{
    if (output == nullptr)
        return;
    // The values and mask are not made by the create function but attached later, and they are
    // freed here all the same. They must come from the same allocator as the output.
    DestroyValueArray(output->m_Values, allocator);
    DestroyValueArrayMask(output->m_ValueMask, allocator);
    DestroySkeletonPose(output->m_SkeletonPose, allocator);
    DestroySkeletonMatrixPose(output->m_SkeletonMatrixPose, allocator);
    FreeAvatarRecord(output->m_MotionOutput, allocator);
    FreeAvatarRecord(output->m_HumanPose, allocator);
    FreeAvatarRecord(output->m_GoalHumanPose, allocator);
    allocator.Deallocate(output);
}

AvatarWorkspace* CreateAvatarWorkspace(const AvatarConstant& constant, memory::Allocator& allocator)
{
    AvatarWorkspace* workspace = CreateAvatarRecord<AvatarWorkspace>(allocator);
    // Two outcomes share this return. A null record means memory was refused, while a record with
    // null poses means the rig has no avatar skeleton or no human nodes, so callers must test the
    // poses before using them.
    if (workspace == nullptr || constant.m_AvatarSkeleton.IsNull() || HumanNodeCount(constant) == 0)
        return workspace;
    const Skeleton& skeleton = *constant.m_Human->m_Skeleton;
    // The poses are sized by the human skeleton, not the avatar's, so they must be indexed by
    // human nodes.
    workspace->m_LocalPose = CreateSkeletonPose(skeleton, allocator);
    workspace->m_GlobalPose = CreateSkeletonPose(skeleton, allocator);
    workspace->m_ReferencePose = CreateSkeletonPose(skeleton, allocator);
    if (workspace->m_LocalPose == nullptr || workspace->m_GlobalPose == nullptr || workspace->m_ReferencePose == nullptr)
    {
        DestroyAvatarWorkspace(workspace, allocator);
        return nullptr;
    }
    return workspace;
}

void DestroyAvatarWorkspace(AvatarWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace == nullptr)
        return;
    DestroySkeletonPose(workspace->m_LocalPose, allocator);
    DestroySkeletonPose(workspace->m_GlobalPose, allocator);
    DestroySkeletonPose(workspace->m_ReferencePose, allocator);
    allocator.Deallocate(workspace);
}

size_t WriteFlatAvatarMemory(const AvatarMemory& memory, dynamic_array<uint8_t>& buffer)
{
    buffer.clear();
    {
        BlobWrite writer(buffer, 0, kFlatWritingPlatform);
        writer.Push(sizeof(AvatarMemory), &memory, 16);
        // The fields go out one by one in the order the record declares them, because the restore
        // treats the bytes as an AvatarMemory again. A field added to the record must also be
        // written here, at its place in that order, or the restored layout no longer matches.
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
    // The recorded state is flattened into scratch memory before the current block is touched, so
    // it may even be the very record being replaced.
    const size_t size = WriteFlatAvatarMemory(recorded, buffer);
    void* target = nullptr;
    if (memory != nullptr)
    {
        // The bump allocator serves here as a size check: with a block of 128 bytes and 160 to
        // write it answers null. The block must be aligned to 16, so that the address it answers
        // is the block's own start.
        memory::InPlaceAllocator inPlace(memory, blockSize);
        target = inPlace.Allocate(size, 16);
    }
    if (target == nullptr)
    {
        // The new block is obtained before the old one is released. On refusal the old memory, its
        // contents and its size therefore stay valid.
        target = allocator.Allocate(size, 16);
        if (target == nullptr)
            return blockSize;
        FreeAvatarRecord(memory, allocator);
        blockSize = size;
    }
    std::memcpy(target, buffer.data(), size);
    memory = static_cast<AvatarMemory*>(target);
    // After a restore in place this is still the block's full capacity, not the bytes written, so
    // a later and larger record can use the rest. The caller must keep this value for the next
    // restore, and drop other copies of the old pointer.
    return blockSize;
}
}
