/*
 * Connects the animation system to skinned meshes through function tables and one published
 * interface object. Creation fills the two skinning hooks and publishes the module object;
 * destruction empties the hooks and withdraws it. In between, a renderer's bones are first matched
 * to skeleton nodes by hash, and the prepare hook later packs those nodes, the bind poses and the
 * output pointer into a record for the job. Animator questions go through a table of function
 * pointers whose entries may be null, so those used here are tested before the call.
 */
#include "Runtime/Animation/AnimationModule.h"

#include <new>
#include <string>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Animation/AnimatorSeams.h"
#include "Runtime/Animation/AnimatorSkinningJobData.h"
#include "Runtime/Animation/GenericAnimationBinding.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Mesh/SkinnedMeshRendererSeams.h"
#include "Runtime/Modules/ModuleRegistration.h"

namespace
{
void NothingForAnimationModule() {}

// What the fence of an animator the Animator does not answer for is: one
// nothing ever schedules.
JobFence s_UnscheduledAnimatorFence;

// Owned here: made by CreateAnimationModule, deleted by DestroyAnimationModule, and null outside
// that span.
KinovarAnimation* s_Module = nullptr;

// Passed to the job as a plain function pointer with an untyped owner, so the owner must be the
// SharedMeshData stored beside it in bindPosesOwner.
void ReleaseSkinningBindPoses(void* owner)
{
    static_cast<SharedMeshData*>(owner)->Release();
}

// The skinning job's data for a renderer bound to its animator's skeleton:
// one block of temporary job memory holding the record and the bones'
// skeleton nodes, with a reference on the mesh's data for the bind poses
// (the job releases it and frees the block). The job then writes, per
// bone, the root-relative pose times the bind pose: the matrices skinning
// uses.
void* PrepareAnimatorSkinningJobData(SkinnedMeshRenderer& renderer, Matrix4x4f* output, int32_t count)
{
    Object* animator = renderer.GetBoundAnimator();
    const SkinnedMeshRenderer::SkeletonIndices& skeleton = renderer.GetSkeletonIndices();
    Mesh* mesh = renderer.GetSkinnedMesh();
    // All refusals that depend on the renderer come before the allocation and the mesh reference,
    // so returning null leaves nothing to undo.
    if (animator == nullptr || output == nullptr || count <= 0 || skeleton.size() < size_t(count) || mesh == nullptr ||
        mesh->GetBindPoses().size() < size_t(count))
        return nullptr;
    // The indices follow the record in the same block, so one free covers both: 40 bones add 80
    // bytes.
    void* memory = AllocateMemory(sizeof(AnimatorSkinningJobData) + sizeof(int16_t) * size_t(count), 16,
                                  kMemTempJobAlloc);
    if (memory == nullptr)
        return nullptr;
    AnimatorSkinningJobData* job = new (memory) AnimatorSkinningJobData();
    int16_t* bones = reinterpret_cast<int16_t*>(job + 1);
    for (int32_t i = 0; i < count; ++i)
        bones[i] = int16_t(skeleton[size_t(i)]);
    // Taken after the last early return, so no failing path holds a reference. The bind pose
    // pointer below points into this data and relies on that reference until the job releases it.
    SharedMeshData* shared = mesh->AcquireSharedMeshData();
    job->animator = animator;
    job->boneIndices = bones;
    job->rootBoneIndex = renderer.GetRootSkeletonIndex();
    job->bindPoses = shared->m_BindPose.data();
    job->releaseBindPoses = &ReleaseSkinningBindPoses;
    job->bindPosesOwner = shared;
    job->boneCount = count;
    job->output = output;
    return job;
}
}

void RegisterAnimationModule(ModuleCallbackBlock& block)
{
    block.AddPerModule(&NothingForAnimationModule);
    block.AddCreation(&CreateAnimationModule);
    block.AddCleanup(&DestroyAnimationModule);
}

void CreateAnimationModule()
{
    // Copies the pointer as it is now, so the Animator's entry must be filled before this runs.
    Seam<SkinnedMeshRendererFunctions>().animatorSkinningJob = Seam<AnimatorSeams>().animatorSkinningJob;
    Seam<SkinnedMeshRendererFunctions>().prepareSkinningJobData = &PrepareAnimatorSkinningJobData;
    // A repeated call keeps the existing object and only publishes it again.
    if (s_Module == nullptr)
    {
        void* memory = OperatorNewWithLabel(sizeof(KinovarAnimation), kMemAnimation, 16, "", __LINE__);
        s_Module = new (memory) KinovarAnimation();
    }
    SetIAnimation(s_Module);
}

void DestroyAnimationModule()
{
    Seam<SkinnedMeshRendererFunctions>().animatorSkinningJob = nullptr;
    Seam<SkinnedMeshRendererFunctions>().prepareSkinningJobData = nullptr;
    // Another implementation published in the meantime is left in place.
    if (GetIAnimation() == s_Module)
        SetIAnimation(nullptr);
    if (s_Module != nullptr)
        TAVIX_DELETE(s_Module, kMemAnimation);
    s_Module = nullptr;
}

bool KinovarAnimation::GetSkeletonBoneIndices(Object& animator, const uint32_t* boneHashes, int32_t count,
                                              int16_t* outIndices)
{
    const AnimatorSeams& animators = Seam<AnimatorSeams>();
    // An animator that has a transform hierarchy is refused here, without a log message.
    if (animators.hasTransformHierarchy == nullptr || animators.getAvatarSkeleton == nullptr ||
        animators.findSkeletonNode == nullptr || animators.hasTransformHierarchy(animator))
        return false;
    const void* skeleton = animators.getAvatarSkeleton(animator);
    if (skeleton == nullptr)
        return false;
    // An empty request succeeds, but only once a skeleton has been found; neither array is
    // touched.
    if (count <= 0)
        return true;
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t index = animators.findSkeletonNode(skeleton, boneHashes[i]);
        // Stored before the test, so a failure leaves a partly filled array: if the second of
        // three bones is missing, entry 0 holds its node, entry 1 holds -1 and entry 2 is
        // unwritten.
        outIndices[i] = int16_t(index);
        if (index != -1)
            continue;
        Object* avatar = animators.getAvatar != nullptr ? animators.getAvatar(animator) : nullptr;
        const std::string message =
            std::string("The input bones do not match the skeleton of the Avatar(") +
            (avatar != nullptr ? avatar->GetName() : "NULL") +
            ").\nPlease check if the Avatar is generated in optimized mode, or if the Avatar is valid for the "
            "attached SkinnedMeshRenderer.";
        LogMessage(message.c_str(), 0, "", __LINE__, kLogError, avatar != nullptr ? avatar->GetInstanceID() : 0);
        return false;
    }
    return true;
}

void KinovarAnimation::RegisterAnimationBinding(int32_t classID, int32_t customType, IAnimationBinding* binding)
{
    // Without a cache the binding is dropped silently, so registration has to come after the cache
    // exists.
    if (GenericBindingCache* cache = GetGenericBindingCachePtr())
        cache->RegisterBinding(classID, customType, binding);
}

JobFence& KinovarAnimation::GetAnimatorFence(Object& animator)
{
    const AnimatorSeams& animators = Seam<AnimatorSeams>();
    JobFence* fence = animators.getAnimatorFence != nullptr ? animators.getAnimatorFence(animator) : nullptr;
    // Callers get a usable reference in every case; animators without a fence of their own share
    // the static one.
    return fence != nullptr ? *fence : s_UnscheduledAnimatorFence;
}
