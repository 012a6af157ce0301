#pragma once
// The skinned mesh renderer's state that its bone-matrix routines read, and
// those routines: the mesh accessor, the binding to an animator and its
// release, the GPU-skinning eligibility test, bone and skinning matrices.
//
// The renderer component itself (class 137, with its serialized fields,
// skin caches and the per-frame skinning pass) comes with the mesh code; it
// keeps this state and these routines. The mesh's bind poses and the
// animation module's skinning job are reached through
// SkinnedMeshRendererSeams.h.
//
// Threads: main thread (bone transforms, the animator binding and object
// events are main-thread state).

#include <cstdint>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Transform/Transform.h"

class SkinnedMeshRenderer
{
public:
    typedef std::vector<PPtr<Transform>, StlAllocator<PPtr<Transform>, kMemRenderer>> BoneList;
    typedef std::vector<int32_t, StlAllocator<int32_t, kMemRenderer>> SkeletonIndices;

    SkinnedMeshRenderer() = default;
    // Releases the animator binding.
    ~SkinnedMeshRenderer();
    SkinnedMeshRenderer(const SkinnedMeshRenderer&) = delete;
    SkinnedMeshRenderer& operator=(const SkinnedMeshRenderer&) = delete;

    // The mesh (class 43 or derived), loaded on demand; null when the
    // reference is empty, cannot be loaded or names another class.
    Object* GetMesh() const;
    void SetMesh(Object* mesh) { m_Mesh = PPtr<Object>(mesh); }

    const BoneList& GetBones() const { return m_Bones; }
    void SetBones(const BoneList& bones) { m_Bones = bones; }

    // Binds the animator whose skeleton the bones map into (index per bone)
    // and listens for its clearing and destruction. A previous binding is
    // released first.
    void BindAnimator(Object* animator, const int32_t* skeletonIndices, int32_t count);
    // When an animator is bound: stops listening to it, waits for a pending
    // skinning job, frees the bone mapping and clears the binding. Also runs
    // when the animator clears its bindings (event 3) or is destroyed.
    void ClearAnimatorBinding();
    Object* GetBoundAnimator() const { return m_Animator; }
    const SkeletonIndices& GetSkeletonIndices() const { return m_SkeletonIndices; }

    // The fence of the skinning job scheduled for this renderer.
    void SetSkinningJobFence(const JobFence& fence) { m_SkinningJobFence = fence; }
    const JobFence& GetSkinningJobFence() const { return m_SkinningJobFence; }

    void SetGPUSkinningForbidden(bool forbidden) { m_GPUSkinningForbidden = forbidden; }
    void SetGPUSkinningRequested(bool requested) { m_GPUSkinningRequested = requested; }
    // False when forbidden or not asked for; otherwise the player settings'
    // "gpuSkinning" and the device's skinning support (transform feedback,
    // through which the device skins).
    bool CanUseGPUSkinning() const;

    // count world matrices of the first count bones (identity for a bone
    // whose Transform is missing); true when at least one bone had one.
    // False for count <= 0 and for more matrices than bones. Without bones
    // the bound animator's skeleton gives them through the animation
    // module's skinning job, when the mesh has bind poses and job data can
    // be had.
    bool CalculateBoneMatrices(Matrix4x4f* output, int32_t count);
    // The bone matrices into temporary, then output = bone matrix x bind
    // pose (a copy when the mesh has no bind poses). False when the bone
    // matrices fail, and (logged) when the mesh has fewer bind poses than
    // count.
    bool CalculateSkinningMatrices(Matrix4x4f* output, Matrix4x4f* temporary, int32_t count);

private:
    static void AnimatorEvent(void* userData, Object* sender, int32_t eventKind);

    PPtr<Object> m_Mesh;
    BoneList m_Bones;
    Object* m_Animator = nullptr;
    SkeletonIndices m_SkeletonIndices;
    JobFence m_SkinningJobFence;
    bool m_GPUSkinningForbidden = false;
    bool m_GPUSkinningRequested = false;
};
