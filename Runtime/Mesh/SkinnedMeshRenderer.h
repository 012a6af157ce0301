#pragma once
// The skinned mesh renderer's skinning: its state, the binding of its mesh
// to an animator's skeleton, the per-frame skin records (bone matrices,
// blend-shape weights, buffers) and their submission to the device, and
// the per-frame pass over every listed renderer.
//
// The renderer component itself (class 137: its stored fields and its
// registration) is not part of this build, so nothing lists a renderer but
// the code that makes one (tests, tools): the pass runs every frame over
// the process-wide list, which the game leaves empty. The services serve
// the particle shape module (PrepareSkinForEmission) and cloth.
//
// Per frame (UpdateAllSkinnedMeshes): each listed renderer prepares a
// record (PrepareSkin), which either goes to the GPU through the device
// (SubmitSkin's GPU path) or becomes a CPU job slot; the device runs the
// slots as one batch (GfxDevice::ExecuteSkinningJobs). Records, slots and
// job data come from the temporary allocators; a pass over an empty list
// allocates nothing.
//
// Threads: main thread (bone transforms, the animator binding, object
// events and the list are main-thread state); skin records run on jobs.

#include <cstdint>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GameObject/ListNode.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Transform/Transform.h"

class GameObject;
class GfxBuffer;
class GPUSkinPoseBuffer;
class Mesh;
struct SkinRecord;
struct SkinningJobSlot;

enum SkinPrepareFlags : uint32_t
{
    kSkinPrepareCPUOutput = 2,  // size the CPU output bytes and write there
    kSkinAllowGPU = 8,          // the GPU path may be chosen
};

enum SkinUpdateKind : int32_t
{
    kSkinUpdateCloth = 0,   // renderers with a cloth, for the cloth step
    kSkinUpdateRender = 1,  // renderers without one, before rendering
};

class SkinnedMeshRenderer
{
public:
    typedef std::vector<PPtr<Transform>, StlAllocator<PPtr<Transform>, kMemRenderer>> BoneList;
    typedef std::vector<int32_t, StlAllocator<int32_t, kMemRenderer>> SkeletonIndices;
    typedef std::vector<float, StlAllocator<float, kMemRenderer>> BlendShapeWeights;

    SkinnedMeshRenderer();
    // Leaves the list, releases the animator binding and the device buffers.
    ~SkinnedMeshRenderer();
    SkinnedMeshRenderer(const SkinnedMeshRenderer&) = delete;
    SkinnedMeshRenderer& operator=(const SkinnedMeshRenderer&) = delete;

    // ---- The process-wide list the per-frame pass walks ----
    void AddToSkinnedList();
    void RemoveFromSkinnedList() { m_ListNode.RemoveFromList(); }
    bool IsInSkinnedList() const { return m_ListNode.IsInList(); }
    static List<SkinnedMeshRenderer>& GetSkinnedList();

    // ---- State ----
    void SetGameObject(GameObject* gameObject) { m_GameObject = gameObject; }
    GameObject* GetGameObject() const { return m_GameObject; }
    // The mesh (class 43 or derived), loaded on demand; null when the
    // reference is empty, cannot be loaded or names another class.
    Object* GetMesh() const;
    Mesh* GetSkinnedMesh() const;
    void SetMesh(Object* mesh) { m_Mesh = PPtr<Object>(mesh); }
    const BoneList& GetBones() const { return m_Bones; }
    void SetBones(const BoneList& bones) { m_Bones = bones; }
    void SetRootBone(InstanceID rootBone) { m_RootBone = rootBone; }
    // The weights of the first count channels (the weight array may be
    // longer or shorter).
    void SetBlendShapeWeights(const float* weights, int32_t count);
    BlendShapeWeights& GetBlendShapeWeights() { return m_BlendShapeWeights; }
    void SetBlendShapeWeightCount(int32_t count) { m_BlendShapeWeightCount = count; }
    // Bones per vertex; 0 takes the quality level's.
    void SetSkinQuality(int32_t quality) { m_SkinQuality = quality; }
    void SetCloth(Object* cloth) { m_Cloth = cloth; }
    Object* GetCloth() const { return m_Cloth; }
    // The device's pose buffer of GPU skinning, made by the first skinning
    // pass that may use it (CanUseGPUSkinning) and owned by the renderer.
    void SetSkinningTarget(GPUSkinPoseBuffer* target) { m_SkinningTarget = target; }
    GPUSkinPoseBuffer* GetSkinningTarget() const { return m_SkinningTarget; }
    GfxBuffer* GetOutputBuffer() const { return m_OutputBuffer; }
    const dynamic_array<uint8_t>& GetCPUOutput() const { return m_CPUOutput; }
    const AABB& GetWorldBounds() const { return m_WorldBounds; }
    uint32_t GetSkinJobHandle() const { return m_SkinJobHandle; }

    // ---- The animator binding ----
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
    uint16_t GetRootSkeletonIndex() const { return m_RootSkeletonIndex; }
    // The binding of the mesh's bones to the skeleton of the Animator on
    // the game object or its nearest ancestor, through the animation
    // module. False, binding nothing, without a mesh, an animator or the
    // module, when the bones cannot be mapped, and (logged) when the mesh's
    // bone name hashes and bind poses differ in count.
    bool CreateSkinCache();

    // The fence of the skinning job scheduled for this renderer.
    void SetSkinningJobFence(const JobFence& fence) { m_SkinningJobFence = fence; }
    const JobFence& GetSkinningJobFence() const { return m_SkinningJobFence; }

    void SetGPUSkinningForbidden(bool forbidden) { m_GPUSkinningForbidden = forbidden; }
    void SetGPUSkinningRequested(bool requested) { m_GPUSkinningRequested = requested; }
    // False when forbidden or not asked for; otherwise the player settings'
    // "gpuSkinning" and the device's skinning support (transform feedback,
    // through which the device skins).
    bool CanUseGPUSkinning() const;

    // ---- Bone matrices ----
    // The transform of the root bone reference, else the game object's.
    Transform* GetActualRootBone() const;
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

    // ---- Skin records ----
    // This frame's record (SkinPrepareFlags), null when there is nothing to
    // deform or it cannot be made ("Bone influences do not match bones."
    // is logged for a skin whose indices reach past the bind poses).
    SkinRecord* PrepareSkin(uint32_t flags);
    // PrepareSkin, with the mesh's GPU influences for the GPU path.
    SkinRecord* PrepareSkinForUpdate(uint32_t flags);
    // A record for sampling the skinned surface: bone matrices from the
    // bone transforms relative to rootMatrix, no blend shapes, no GPU path.
    SkinRecord* PrepareSkinForEmission(const Matrix4x4f& rootMatrix);
    // Hands the record on: the GPU path skins through the device now and
    // frees the record (false); the CPU path fills slot (true) and the
    // record then belongs to the slot's job.
    bool SubmitSkin(SkinRecord* record, SkinningJobSlot& slot, bool lastGPURecord);
    // The record's skinned vertices to the cloth.
    void UploadSkinnedVertices(const SkinRecord& record);
    // After the cloth step: each renderer's CPU output into its output
    // buffer, its bounds from the cloth's, and the renderer marked dirty.
    static void FinishClothSkinning(const std::vector<SkinnedMeshRenderer*>& renderers);
    // The per-frame pass (SkinUpdateKind) over the list; the processed
    // renderers into processed when given.
    static void UpdateAllSkinnedMeshes(int32_t kind, std::vector<SkinnedMeshRenderer*>* processed = nullptr);

private:
    static void AnimatorEvent(void* userData, Object* sender, int32_t eventKind);
    // The matrices of the record (bones or the animator's job); false when
    // they cannot be had.
    bool FillBoneMatrices(SkinRecord& record, Mesh& mesh, int32_t boneCount, const Matrix4x4f& root);
    // The output buffer at the record's size and usage.
    void PrepareOutputBuffer(uint32_t bytes, bool gpuPath);

    ListNode<SkinnedMeshRenderer> m_ListNode;
    GameObject* m_GameObject = nullptr;
    JobFence m_SkinningJobFence;
    uint32_t m_SkinJobHandle = 0;
    PPtr<Object> m_Mesh;
    BoneList m_Bones;
    InstanceID m_RootBone = kInstanceIDNone;
    SkeletonIndices m_SkeletonIndices;
    uint16_t m_RootSkeletonIndex = 0;
    Object* m_Animator = nullptr;
    int32_t m_BlendShapeWeightCount = 0;
    BlendShapeWeights m_BlendShapeWeights;
    AABB m_WorldBounds;
    int32_t m_SkinQuality = 0;
    uint8_t m_BoundsDirty = 0;
    GfxBuffer* m_OutputBuffer = nullptr;
    dynamic_array<uint8_t> m_CPUOutput;
    uint32_t m_PreparedChannelMask = 0;
    Object* m_Cloth = nullptr;
    GPUSkinPoseBuffer* m_SkinningTarget = nullptr;
    bool m_GPUSkinningForbidden = false;
    bool m_GPUSkinningRequested = false;
};
