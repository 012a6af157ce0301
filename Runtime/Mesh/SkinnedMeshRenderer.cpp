/*
 * Turns each renderer's mesh, pose and blend weights into skinned vertices. UpdateAllSkinnedMeshes
 * walks the shared list of renderers; PrepareSkin builds a record for each, and SubmitSkin then
 * either skins on the device at once or fills a slot of the CPU batch. Renderers with cloth go
 * another way: their records run as separate jobs into m_CPUOutput, the result goes to physics,
 * and FinishClothSkinning copies that array to the output buffer. Bone matrices come from explicit
 * bone transforms or from an animator bound by CreateSkinCache. m_SkinningJobFence guards that
 * binding and is waited for before the mapping is freed.
 */
#include "Runtime/Mesh/SkinnedMeshRenderer.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Simd/MatrixKernels.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/SharedMeshData.h"
#include "Runtime/Mesh/SkinRecord.h"
#include "Runtime/Mesh/SkinnedMeshRendererSeams.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Shaders/DeviceDrawing.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/Utilities/Crc32.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
const float kBlendShapeEpsilon = 0.0001f;
// Slots of a frame's CPU skinning batch kept on the stack.
const int32_t kStackSkinningSlots = 24;

// The list of every skinned renderer, made empty by static initialisation.
List<SkinnedMeshRenderer> s_SkinnedRenderers;

// Callers may test either result: a null pointer comes with a count of 0, and a valid pointer with
// a positive count.
const Matrix4x4f* GetBindPoses(Object* mesh, int32_t* count)
{
    *count = 0;
    const SkinnedMeshRendererFunctions& functions = Seam<SkinnedMeshRendererFunctions>();
    if (mesh == nullptr || functions.getBindPoses == nullptr)
        return nullptr;
    const Matrix4x4f* bindPoses = functions.getBindPoses(mesh, count);
    if (bindPoses == nullptr || *count <= 0)
    {
        *count = 0;
        return nullptr;
    }
    return bindPoses;
}

InstanceID InstanceIDOf(const GameObject* gameObject)
{
    return gameObject != nullptr ? gameObject->GetInstanceID() : kInstanceIDNone;
}

// The renderer's own 1, 2 or 4 bones per vertex, else the quality setting's.
int32_t BonesPerVertex(int32_t skinQuality)
{
    if (skinQuality == 1 || skinQuality == 2 || skinQuality == 4)
        return skinQuality;
    const QualitySettings* quality = GetQualitySettingsPtr();
    const int32_t bones = quality != nullptr ? quality->GetCurrent().blendWeights : 4;
    // Anything but 1 or 2 becomes 4, so a setting of 3 gives 4; a record takes no other number of
    // bones.
    return bones == 1 || bones == 2 ? bones : 4;
}

// The source vertices of stream 0, skinned in place of their own stride.
void SetSourceVertices(SkinRecord& record, const VertexData& vertices)
{
    const StreamInfo& stream = vertices.GetStream(0);
    // Borrowed memory: nothing here keeps the vertices alive. On the batch path SubmitSkin takes
    // the reference that does.
    record.sourceVertices = vertices.GetData() != nullptr ? vertices.GetData() + stream.offset : nullptr;
    record.sourceStride = stream.stride;
    record.outputStride = stream.stride;
}

// The normal and tangent the CPU kernels skin: those of stream 0.
void SetSkinnedChannels(SkinRecord& record, const VertexData& vertices)
{
    const ChannelInfo& normal = vertices.GetChannel(kShaderChannelNormal);
    const ChannelInfo& tangent = vertices.GetChannel(kShaderChannelTangent);
    // A channel in another stream counts as absent, since the kernels receive the vertices of
    // stream 0 alone. The offsets are stored regardless and mean something only while their flag
    // is set.
    record.hasNormals = normal.IsValid() && normal.stream == 0 ? 1 : 0;
    record.hasTangents = tangent.IsValid() && tangent.stream == 0 ? 1 : 0;
    record.normalOffset = normal.offset;
    record.tangentOffset = tangent.offset;
}
}

SkinnedMeshRenderer::SkinnedMeshRenderer() : m_ListNode(this), m_CPUOutput(kMemRenderer) {}

SkinnedMeshRenderer::~SkinnedMeshRenderer()
{
    // Leaving the list and the animator first keeps updates and animator events from reaching a
    // renderer that is being taken apart.
    RemoveFromSkinnedList();
    ClearAnimatorBinding();
    // ClearAnimatorBinding returns early when no animator is bound, so the wait is repeated here
    // for a job that may still be running.
    if (!m_SkinningJobFence.IsEmpty())
        SyncJobFence(m_SkinningJobFence);
    if (GfxDevice* device = GetUncheckedGfxDevice())
    {
        device->FreeSkinJobHandle(m_SkinJobHandle);
        if (m_OutputBuffer != nullptr)
            device->DeleteBuffer(m_OutputBuffer);
        device->DeleteGPUSkinPoseBuffer(m_SkinningTarget);
    }
}

void SkinnedMeshRenderer::AddToSkinnedList()
{
    s_SkinnedRenderers.push_back(m_ListNode);
}

List<SkinnedMeshRenderer>& SkinnedMeshRenderer::GetSkinnedList()
{
    return s_SkinnedRenderers;
}

Object* SkinnedMeshRenderer::GetMesh() const
{
    Object* mesh = m_Mesh;
    // m_Mesh can name an object of another class; this check is what makes the static cast in
    // GetSkinnedMesh valid.
    if (mesh == nullptr || !IsDerivedFrom(mesh->GetClassID(), kClassMesh))
        return nullptr;
    return mesh;
}

Mesh* SkinnedMeshRenderer::GetSkinnedMesh() const
{
    return static_cast<Mesh*>(GetMesh());
}

void SkinnedMeshRenderer::SetBlendShapeWeights(const float* weights, int32_t count)
{
    // A negative count empties the weights, because the end pointer then equals the start.
    m_BlendShapeWeights.assign(weights, weights + std::max(count, 0));
    m_BlendShapeWeightCount = std::max(count, 0);
}

// ---- The animator binding ----

void SkinnedMeshRenderer::BindAnimator(Object* animator, const int32_t* skeletonIndices, int32_t count)
{
    // Clearing first removes the old event, so a renderer never listens to two animators at once,
    // and binding null amounts to unbinding.
    ClearAnimatorBinding();
    if (animator == nullptr)
        return;
    m_Animator = animator;
    if (count > 0)
        m_SkeletonIndices.assign(skeletonIndices, skeletonIndices + count);
    animator->AddEvent(&SkinnedMeshRenderer::AnimatorEvent, this);
}

void SkinnedMeshRenderer::ClearAnimatorBinding()
{
    m_RootSkeletonIndex = 0;
    if (m_Animator == nullptr)
        return;
    m_Animator->RemoveEvent(&SkinnedMeshRenderer::AnimatorEvent, this);
    // The skinning job reads the animator's pose and this renderer's mapping.
    if (!m_SkinningJobFence.IsEmpty())
        SyncJobFence(m_SkinningJobFence);
    // Swapping with an empty vector gives the memory back, which clear() need not do. It has to
    // follow the wait, because the job reads this mapping.
    SkeletonIndices().swap(m_SkeletonIndices);
    m_Animator = nullptr;
}

void SkinnedMeshRenderer::AnimatorEvent(void* userData, Object*, int32_t eventKind)
{
    // Destruction too: a renderer must never keep a pointer to a dead animator.
    if (eventKind == kAnimatorClearEvent || eventKind == kWillDestroyEvent)
        static_cast<SkinnedMeshRenderer*>(userData)->ClearAnimatorBinding();
}

// Connects the renderer to an animator by turning the mesh's bone name hashes into skeleton
// indices. The old binding is dropped first and the new one made last, so a failure at any step
// leaves the renderer unbound rather than half bound.
bool SkinnedMeshRenderer::CreateSkinCache()
{
    // 1.
    ClearAnimatorBinding();
    // 2.
    Mesh* mesh = GetSkinnedMesh();
    if (mesh == nullptr)
        return false;
    const int32_t boneCount = int32_t(mesh->GetBindPoses().size());
    // The mapping is built one for one with the bind poses, so each bone needs both a pose and a
    // name hash.
    if (int32_t(mesh->GetBoneNameHashes().size()) != boneCount)
    {
        ErrorStringObject("Bones do not match bindpose.", mesh->GetInstanceID());
        return false;
    }
    // 3.
    IAnimation* animation = GetIAnimation();
    Object* animator = m_GameObject != nullptr ? m_GameObject->QueryComponentInParentsExactClassID(kClassAnimator)
                                               : nullptr;
    if (animator == nullptr || animation == nullptr)
        return false;
    if (!m_SkinningJobFence.IsEmpty())
        SyncJobFence(m_SkinningJobFence);
    // 4.
    uint16_t rootIndex = 0;
    const Component* animatorComponent = static_cast<const Component*>(animator);
    // An animator on the renderer's own object keeps root index 0. Otherwise the mesh's root bone
    // hash is looked up, or, when that is 0, the CRC-32 of this object's transform path relative
    // to the animator. If both give 0 there is nothing to look up and the binding fails.
    if (animatorComponent->GetGameObjectPtr() != m_GameObject)
    {
        uint32_t hash = mesh->GetRootBoneNameHash();
        if (hash == 0)
        {
            const Transform* animatorTransform = animatorComponent->GetGameObject().GetTransformPtr();
            const std::string path = m_GameObject->GetTransform().CalculateTransformPath(animatorTransform);
            hash = path.empty() ? 0 : ComputeCrc32(path.data(), path.size());
        }
        int16_t mapped = 0;
        if (hash == 0 || !animation->GetSkeletonBoneIndices(*animator, &hash, 1, &mapped))
            return false;
        rootIndex = uint16_t(mapped);
    }
    // 5.
    std::vector<int16_t> mapped(size_t(boneCount), 0);
    if (boneCount > 0 &&
        !animation->GetSkeletonBoneIndices(*animator, mesh->GetBoneNameHashes().data(), boneCount, mapped.data()))
        return false;
    // The lookup writes 16-bit indices, while the binding stores 32-bit ones.
    std::vector<int32_t> indices(mapped.begin(), mapped.end());
    // 6.
    BindAnimator(animator, indices.data(), boneCount);
    // Has to follow BindAnimator, whose clearing step sets this index back to 0.
    m_RootSkeletonIndex = rootIndex;
    return true;
}

// Every condition has to hold: the renderer asks for it and is not forbidden, the player setting
// is on, and the device has transform feedback. Missing player settings count as a no.
bool SkinnedMeshRenderer::CanUseGPUSkinning() const
{
    if (m_GPUSkinningForbidden || !m_GPUSkinningRequested)
        return false;
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->gpuSkinning && GetGraphicsCaps().hasTransformFeedback;
}

// ---- Bone matrices ----

Transform* SkinnedMeshRenderer::GetActualRootBone() const
{
    // The root bone is kept as an ID and looked up on each call. When the ID gives no transform,
    // the renderer's own one stands in, and that is null without a game object.
    if (Transform* root = dynamic_object_cast<Transform>(InstanceIDToObject(m_RootBone)))
        return root;
    return m_GameObject != nullptr ? m_GameObject->GetTransformPtr() : nullptr;
}

// The two sources differ in meaning: bone transforms give world matrices, while the animator's job
// gives matrices with the bind poses already applied. Callers look at m_Bones to know which kind
// they get, and must not apply bind poses to the second.
bool SkinnedMeshRenderer::CalculateBoneMatrices(Matrix4x4f* output, int32_t count)
{
    if (count <= 0)
        return false;
    if (m_Bones.empty())
    {
        int32_t bindPoseCount = 0;
        if (GetBindPoses(GetMesh(), &bindPoseCount) == nullptr)
            return false;
        const SkinnedMeshRendererFunctions& functions = Seam<SkinnedMeshRendererFunctions>();
        if (functions.animatorSkinningJob == nullptr || functions.prepareSkinningJobData == nullptr)
            return false;
        void* jobData = functions.prepareSkinningJobData(*this, output, count);
        if (jobData == nullptr)
            return false;
        // Called directly rather than scheduled, so the work runs on the calling thread and sets
        // no fence.
        functions.animatorSkinningJob(jobData);
        return true;
    }

    if (static_cast<size_t>(count) > m_Bones.size())
        return false;
    bool anyBone = false;
    for (int32_t i = 0; i < count; ++i)
    {
        const Transform* bone = m_Bones[i];
        if (bone != nullptr)
        {
            output[i] = bone->GetLocalToWorldMatrix();
            anyBone = true;
        }
        else
        {
            // A missing bone still fills its place, so the matrices after it keep their index.
            // When every bone is missing the output is all identity, yet the result is false.
            output[i] = Matrix4x4f::identity();
        }
    }
    return anyBone;
}

bool SkinnedMeshRenderer::CalculateSkinningMatrices(Matrix4x4f* output, Matrix4x4f* temporary, int32_t count)
{
    // The animator's job gives skinning matrices (bind poses applied).
    if (m_Bones.empty())
        return CalculateBoneMatrices(output, count);
    // temporary needs room for count matrices here; on the animator path above it is not used.
    if (!CalculateBoneMatrices(temporary, count))
        return false;
    int32_t bindPoseCount = 0;
    const Matrix4x4f* bindPoses = GetBindPoses(GetMesh(), &bindPoseCount);
    if (bindPoses == nullptr)
    {
        for (int32_t i = 0; i < count; ++i)
            CopyMatrix4x4f(&temporary[i], &output[i]);
        return true;
    }
    // Extra bind poses are harmless and go unused, but with fewer than count the multiplication
    // would read past their end.
    if (bindPoseCount < count)
    {
        ErrorString(FormatString("The mesh has %d bind poses for %d bones; its skinning matrices cannot be computed.",
                                 bindPoseCount, count));
        return false;
    }
    MultiplyMatrixArrays4x4(temporary, bindPoses, output, static_cast<size_t>(count));
    return true;
}

bool SkinnedMeshRenderer::FillBoneMatrices(SkinRecord& record, Mesh& mesh, int32_t boneCount, const Matrix4x4f& root)
{
    if (!m_Bones.empty())
    {
        // World matrices into the record, then root x world x bind pose in
        // place (each output reads only its own inputs).
        if (!CalculateBoneMatrices(record.boneMatrices, boneCount))
            return false;
        MultiplyMatrixArraysWithBase4x4(&root, record.boneMatrices, mesh.GetBindPoses().data(), record.boneMatrices,
                                        size_t(boneCount));
        return true;
    }
    // The animator's pose, on a job after the animator's own.
    const SkinnedMeshRendererFunctions& functions = Seam<SkinnedMeshRendererFunctions>();
    IAnimation* animation = GetIAnimation();
    if (functions.animatorSkinningJob == nullptr || functions.prepareSkinningJobData == nullptr ||
        animation == nullptr || m_Animator == nullptr)
        return false;
    void* jobData = functions.prepareSkinningJobData(*this, record.boneMatrices, boneCount);
    if (jobData == nullptr)
        return false;
    // The job writes into the record's own matrices, so the record must outlive it. Both sides
    // keep the fence: the record's copy is waited for before skinning or freeing, the renderer's
    // before the animator mapping changes. The root matrix is not used on this path.
    ScheduleJobDepends(m_SkinningJobFence, functions.animatorSkinningJob, jobData,
                       animation->GetAnimatorFence(*m_Animator));
    record.dependency = m_SkinningJobFence;
    return true;
}

// ---- Skin records ----

SkinRecord* SkinnedMeshRenderer::PrepareSkin(uint32_t flags)
{
    // 1.
    Mesh* mesh = GetSkinnedMesh();
    if (mesh == nullptr || mesh->GetSubMeshCount() == 0)
        return nullptr;
    // 2.
    int32_t boneCount = int32_t(mesh->GetBindPoses().size());
    int32_t shapeCount = 0;
    const int32_t weightLimit = std::min<int32_t>(m_BlendShapeWeightCount, int32_t(m_BlendShapeWeights.size()));
    // The count runs up to the last active weight and is not the number of active ones: weights 0,
    // 30, 0, 70, 0 give 4. Zeros in between are copied along and skipped by ApplyBlendShapes,
    // which keeps weight and channel indices equal.
    for (int32_t i = 0; i < weightLimit; ++i)
        if (m_BlendShapeWeights[size_t(i)] > kBlendShapeEpsilon)
            shapeCount = i + 1;
    // A channel past the mesh's has no frames to apply.
    shapeCount = std::min<int32_t>(shapeCount, int32_t(mesh->GetBlendShapeData().channels.size()));

    // 3.
    bool skinned = false;
    bool gpuPath = false;
    if (boneCount >= 1)
    {
        // An index past the matrices would make skinning read outside the bone array, so such a
        // renderer gets no record at all.
        if (!mesh->CheckBoneIndices(boneCount))
        {
            ErrorStringObject("Bone influences do not match bones.", InstanceIDOf(m_GameObject));
            return nullptr;
        }
        // The order matters: CreateSkinCache runs only when there is a skin, no bone transform and
        // no animator bound yet. After a failed lookup it is therefore tried again at the next
        // call.
        skinned = !mesh->GetSkin().empty() && (!m_Bones.empty() || m_Animator != nullptr || CreateSkinCache());
        // The device path covers bones alone. Blend shapes are added by CPU code, and cloth takes
        // its vertices from the CPU output, so either one rules it out.
        if (skinned && (flags & kSkinAllowGPU) != 0 && shapeCount == 0 && m_Cloth == nullptr &&
            CanUseGPUSkinning())
        {
            // The pose buffer is made the first time the device may skin
            // this renderer; a device without GPU skinning gives none, and
            // the renderer skins on the CPU.
            if (m_SkinningTarget == nullptr)
                if (GfxDevice* device = GetUncheckedGfxDevice())
                    m_SkinningTarget = device->CreateGPUSkinPoseBuffer();
            gpuPath = m_SkinningTarget != nullptr;
        }
    }
    // A mesh can have bind poses and still not be skinned, for instance when no animator is found;
    // zero keeps bones out of the record.
    if (!skinned)
        boneCount = 0;
    // Nothing deforms this mesh, so null is a normal answer here and is not reported.
    if (!skinned && shapeCount == 0 && m_Cloth == nullptr)
        return nullptr;

    // Influences first: building a reduced cache may copy the shared data,
    // and the source pointer below must name the data that stays.
    const int32_t quality = BonesPerVertex(m_SkinQuality);
    const void* influences = skinned ? mesh->GetBoneInfluences(quality) : nullptr;

    // 4.
    SkinRecord* record = AllocateSkinRecord(boneCount, shapeCount);
    if (record == nullptr)
        return nullptr;
    record->vertexCount = int32_t(mesh->GetVertexCount());

    // 5.
    Transform* root = GetActualRootBone();
    if (skinned)
    {
        record->bonesPerVertex = quality;
        record->influences = influences;
        record->boneCount = boneCount;
        const Matrix4x4f rootMatrix = root != nullptr ? root->GetWorldToLocalMatrixNoScale() : Matrix4x4f::identity();
        if (influences == nullptr || !FillBoneMatrices(*record, *mesh, boneCount, rootMatrix))
        {
            FreeSkinRecord(record);
            return nullptr;
        }
    }
    else if (m_Cloth != nullptr && root != nullptr)
    {
        const Vector3f scale = root->GetWorldScaleLossy();
        Matrix4x4f scaling = Matrix4x4f::identity();
        scaling.m_Data[0] = scale.x, scaling.m_Data[5] = scale.y, scaling.m_Data[10] = scale.z;
        record->boneMatrices[0] = scaling;
    }
    else
    {
        // DeformSkinnedMesh applies the first matrix whenever the pointer is set and there are
        // neither bones nor shapes. The spare matrix of a fresh record is uninitialised, so the
        // pointer has to go.
        record->boneMatrices = nullptr;
    }

    // 6.
    if (shapeCount > 0)
    {
        // The weights are copied, so later changes on the renderer do not reach the job. The shape
        // data is only pointed to and must stay unchanged until the record has run.
        std::copy(m_BlendShapeWeights.begin(), m_BlendShapeWeights.begin() + shapeCount, record->blendShapeWeights);
        record->blendShapeCount = shapeCount;
        record->blendShapeData = &mesh->GetBlendShapeData();
    }

    // 7.
    const VertexData& vertices = mesh->GetVertexData();
    const StreamInfo& stream = vertices.GetStream(0);
    SetSourceVertices(*record, vertices);

    // 8.
    const uint32_t bytes = uint32_t(stream.stride) * uint32_t(record->vertexCount);
    // The output keeps the source layout, so its size is that of the whole stream: a stride of 32
    // and 1000 vertices give 32000 bytes.
    PrepareOutputBuffer(bytes, gpuPath);
    // Kept for SubmitSkin, which asks for the mesh's draw buffers with the channels of this same
    // stream.
    m_PreparedChannelMask = stream.channelMask;

    // 9.
    record->deviceSkinning = gpuPath ? 1 : 0;
    // The device path ends here. Its hasNormals and hasTangents stay 0 from the zeroed header;
    // SubmitSkin passes the channel mask to the device instead.
    if (gpuPath)
        return record;
    SetSkinnedChannels(*record, vertices);
    // Without this flag outputVertices stays null, and the job needs an outputOverride:
    // DeformSkinnedMesh writes nothing without a target.
    if ((flags & kSkinPrepareCPUOutput) != 0)
    {
        m_CPUOutput.resize_uninitialized(bytes);
        record->outputVertices = m_CPUOutput.data();
    }
    return record;
}

SkinRecord* SkinnedMeshRenderer::PrepareSkinForUpdate(uint32_t flags)
{
    SkinRecord* record = PrepareSkin(flags);
    // The influence buffer must have the same number of bones per vertex as the record. CPU
    // records read their influences from memory and leave the buffer null.
    if (record != nullptr && record->deviceSkinning != 0)
        if (Mesh* mesh = GetSkinnedMesh())
            record->skinBuffer = mesh->GetSkinBuffer(record->bonesPerVertex);
    return record;
}

// Builds a record whose matrices are finished on return, so it carries no dependency. It sets no
// output and takes no reference to the shared data: outputVertices has to be set before the record
// runs, and the mesh must stay unedited until it has.
SkinRecord* SkinnedMeshRenderer::PrepareSkinForEmission(const Matrix4x4f& rootMatrix)
{
    Mesh* mesh = GetSkinnedMesh();
    if (mesh == nullptr || mesh->GetBindPoses().empty() || mesh->GetSkin().empty())
        return nullptr;
    const int32_t boneCount = int32_t(mesh->GetBindPoses().size());
    if (!mesh->CheckBoneIndices(boneCount))
    {
        ErrorStringObject("Bone influences do not match bones.", InstanceIDOf(m_GameObject));
        return nullptr;
    }
    if (m_Bones.empty() && m_Animator == nullptr && !CreateSkinCache())
        return nullptr;
    if (m_Bones.size() < size_t(boneCount))
        return nullptr;
    const int32_t quality = BonesPerVertex(m_SkinQuality);
    // Fetched ahead of the vertex pointer for the same reason as in PrepareSkin: this call may
    // replace the shared data.
    const void* influences = mesh->GetBoneInfluences(quality);
    SkinRecord* record = AllocateSkinRecord(boneCount, 0);
    if (record == nullptr || influences == nullptr || !CalculateBoneMatrices(record->boneMatrices, boneCount))
    {
        // One exit serves all three failures, because FreeSkinRecord accepts null.
        FreeSkinRecord(record);
        return nullptr;
    }
    MultiplyMatrixArraysWithBase4x4(&rootMatrix, record->boneMatrices, mesh->GetBindPoses().data(),
                                    record->boneMatrices, size_t(boneCount));
    record->bonesPerVertex = quality;
    record->influences = influences;
    record->boneCount = boneCount;
    record->vertexCount = int32_t(mesh->GetVertexCount());
    SetSourceVertices(*record, mesh->GetVertexData());
    SetSkinnedChannels(*record, mesh->GetVertexData());
    return record;
}

void SkinnedMeshRenderer::PrepareOutputBuffer(uint32_t bytes, bool gpuPath)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr || bytes == 0)
        return;
    if (m_OutputBuffer == nullptr)
        m_OutputBuffer = device->CreateVertexBuffer();
    if (m_OutputBuffer == nullptr)
        return;
    const int32_t usage = gpuPath ? 3 : 2;
    // The buffer is set up again only when its usage or size changes, so a steady mesh keeps its
    // buffer from frame to frame. No vertex data is passed; skinning supplies it later.
    if (m_OutputBuffer->GetUsage() != usage || m_OutputBuffer->GetBufferSize() != bytes)
        device->UpdateBuffer(m_OutputBuffer, usage, 0, bytes, nullptr, 0);
}

// Takes over the record in every case. True means that the slot holds it and the batch's job will
// free it; false means that it has already been freed and the caller may use the slot again.
bool SkinnedMeshRenderer::SubmitSkin(SkinRecord* record, SkinningJobSlot& slot, bool lastGPURecord)
{
    GfxDevice& device = GetGfxDevice();
    device.FreeSkinJobHandle(m_SkinJobHandle);
    m_SkinJobHandle = 0;
    Mesh* mesh = GetSkinnedMesh();
    if (record == nullptr || mesh == nullptr)
    {
        FreeSkinRecord(record);
        return false;
    }
    if (record->deviceSkinning != 0)
    {
        // The device is handed the matrices right below, so the animator's job must have finished.
        // On the CPU path the skinning job does this waiting itself.
        if (!record->dependency.IsEmpty())
            SyncJobFence(record->dependency);
        device.UpdateSkinPoseBuffer(m_SkinningTarget, record->boneMatrices, record->boneCount);
        MeshDrawBuffers buffers;
        if (mesh->GetMeshBuffers(buffers, m_PreparedChannelMask) && buffers.streamCount > 0)
        {
            device.SkinOnGPU(buffers.streams[0], record->skinBuffer, m_SkinningTarget, m_OutputBuffer,
                             uint32_t(record->vertexCount), uint32_t(record->bonesPerVertex), m_PreparedChannelMask,
                             lastGPURecord);
            GfxDrawStats& stats = device.GetFrameStats().GetDrawStats();
            ++stats.skinnedMeshes;
            stats.skinnedVertices += uint32_t(record->vertexCount);
        }
        FreeSkinRecord(record);
        return false;
    }
    // The job reads the source vertices: they stay while the record holds them.
    record->sharedMeshData = mesh->AcquireSharedMeshData();
    m_SkinJobHandle = device.AllocateSkinJobHandle();
    slot.handle = m_SkinJobHandle;
    slot.record = record;
    slot.output = m_OutputBuffer;
    slot.outputSize = uint32_t(record->outputStride) * uint32_t(record->vertexCount);
    return true;
}

void SkinnedMeshRenderer::UploadSkinnedVertices(const SkinRecord& record)
{
    IPhysics* physics = GetIPhysics();
    if (physics == nullptr || m_Cloth == nullptr || record.outputVertices == nullptr)
        return;
    const uint8_t* vertices = record.outputVertices;
    // The three channels are interleaved in one vertex, hence a single stride for all pointers; an
    // absent channel is passed as null.
    physics->SetClothVertices(m_Cloth, vertices, record.hasNormals != 0 ? vertices + record.normalOffset : nullptr,
                              record.hasTangents != 0 ? vertices + record.tangentOffset : nullptr,
                              record.outputStride, record.vertexCount);
}

void SkinnedMeshRenderer::FinishClothSkinning(const std::vector<SkinnedMeshRenderer*>& renderers)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    for (SkinnedMeshRenderer* renderer : renderers)
    {
        if (renderer == nullptr || renderer->m_CPUOutput.empty())
            continue;
        if (device != nullptr && renderer->m_OutputBuffer != nullptr)
        {
            // The smaller size limits the copy, so neither the CPU array nor the buffer is overrun
            // if they differ.
            const size_t bytes = std::min(renderer->m_CPUOutput.size(), renderer->m_OutputBuffer->GetBufferSize());
            if (void* mapped = device->BeginBufferWrite(renderer->m_OutputBuffer, 0, bytes))
            {
                std::memcpy(mapped, renderer->m_CPUOutput.data(), bytes);
                device->EndBufferWrite(renderer->m_OutputBuffer, bytes);
            }
        }
        // The cloth's world bounds (its positions as written) in the root
        // bone's space.
        const Transform* root = renderer->GetActualRootBone();
        const Mesh* mesh = renderer->GetSkinnedMesh();
        const uint32_t stride = mesh != nullptr ? mesh->GetVertexData().GetStream(0).stride : 0;
        // The stride test also protects the loop below: with a stride of 0 the offset would never
        // advance.
        if (root != nullptr && stride >= sizeof(Vector3f))
        {
            const Matrix4x4f worldToRoot = root->GetWorldToLocalMatrixNoScale();
            MinMaxAABB bounds;
            for (size_t offset = 0; offset + sizeof(Vector3f) <= renderer->m_CPUOutput.size(); offset += stride)
            {
                Vector3f p;
                std::memcpy(&p, renderer->m_CPUOutput.data() + offset, sizeof(p));
                bounds.Encapsulate(worldToRoot.MultiplyPoint3(p));
            }
            // With no position added the box stays invalid, and the renderer keeps its former
            // bounds.
            if (bounds.IsValid())
                renderer->m_WorldBounds = AABB(bounds);
        }
        renderer->m_BoundsDirty = 0;
    }
}

void SkinnedMeshRenderer::UpdateAllSkinnedMeshes(int32_t kind, std::vector<SkinnedMeshRenderer*>* processed)
{
    // Cleared before the early returns, so the caller does not see renderers left over from an
    // earlier update.
    if (processed != nullptr)
        processed->clear();
    List<SkinnedMeshRenderer>& list = GetSkinnedList();
    if (list.empty())
        return;

    // 1.
    size_t listed = 0;
    // Counted first so that both arrays can be sized for the largest case, a record for every
    // listed renderer.
    for (ListNode<SkinnedMeshRenderer>* node = list.begin(); node != list.end(); node = node->GetNext())
        ++listed;
    SkinnedMeshRenderer** renderers = static_cast<SkinnedMeshRenderer**>(
        TAVIX_MALLOC_ALIGNED(kMemTempAlloc, sizeof(SkinnedMeshRenderer*) * listed, 16));
    SkinRecord** records = static_cast<SkinRecord**>(TAVIX_MALLOC_ALIGNED(kMemTempAlloc, sizeof(SkinRecord*) * listed, 16));
    if (renderers == nullptr || records == nullptr)
    {
        TAVIX_FREE(kMemTempAlloc, renderers);
        TAVIX_FREE(kMemTempAlloc, records);
        return;
    }

    // 2.
    size_t count = 0;
    // Record indices stay below listed, so this starting value means that no record uses the
    // device.
    size_t lastGPU = listed;
    const uint32_t flags = kind == kSkinUpdateRender ? kSkinAllowGPU : kSkinPrepareCPUOutput;
    for (ListNode<SkinnedMeshRenderer>* node = list.begin(); node != list.end(); node = node->GetNext())
    {
        SkinnedMeshRenderer* renderer = node->GetOwner();
        const bool cloth = renderer->m_Cloth != nullptr;
        // True when kind and renderer do not belong together: a render update skips renderers with
        // cloth, and a cloth update skips those without.
        if ((kind == kSkinUpdateRender) == cloth)
            continue;
        SkinRecord* record = renderer->PrepareSkinForUpdate(flags);
        if (record == nullptr)
            continue;
        record->noCloth = cloth ? 0 : 1;
        // Later hits overwrite earlier ones, so the index of the last device record remains.
        if (record->deviceSkinning != 0)
            lastGPU = count;
        renderers[count] = renderer;
        records[count] = record;
        ++count;
    }

    if (kind == kSkinUpdateRender && count > 0)
    {
        // 3.
        SkinningJobSlot stackSlots[kStackSkinningSlots];
        SkinningJobSlot* slots = stackSlots;
        // Up to 24 records fit on the stack; a 25th moves the whole batch to the heap.
        if (count > size_t(kStackSkinningSlots))
            slots = static_cast<SkinningJobSlot*>(
                TAVIX_MALLOC_ALIGNED(kMemTempAlloc, sizeof(SkinningJobSlot) * count, 16));
        int32_t slotCount = 0;
        for (size_t i = 0; i < count; ++i)
        {
            // The slots could not be allocated. Nothing will run, but each record still has to be
            // freed.
            if (slots == nullptr)
            {
                FreeSkinRecord(records[i]);
                continue;
            }
            // Cleared on each round, because heap slots start uninitialised and a slot that
            // SubmitSkin refused is offered again.
            slots[slotCount] = SkinningJobSlot{};
            // For records on CPU, device and CPU in that order, slots 0 and 1 receive records 0
            // and 2, and record 1 is submitted as the last device record.
            if (renderers[i]->SubmitSkin(records[i], slots[slotCount], i == lastGPU))
                ++slotCount;
        }
        if (slotCount > 0)
            GetGfxDevice().ExecuteSkinningJobs(&SkinRecordJob, slots, slotCount);
        if (slots != stackSlots)
            TAVIX_FREE(kMemTempAlloc, slots);
    }
    else if (kind == kSkinUpdateCloth && count > 0)
    {
        // 4. Each record on a job of its own, kept for the cloth.
        JobFence* fences = static_cast<JobFence*>(TAVIX_MALLOC_ALIGNED(kMemTempAlloc, sizeof(JobFence) * count, 16));
        for (size_t i = 0; i < count; ++i)
        {
            // The output pointer and offsets are still needed after the job, so the job must not
            // free the record; the second loop does.
            records[i]->freeAfterRun = 0;
            if (fences != nullptr)
            {
                // The block is raw memory, so each fence has to be constructed before it is used.
                new (&fences[i]) JobFence();
                ScheduleJob(fences[i], &SkinRecordJob, records[i]);
            }
            else
                SkinRecordJob(records[i]);
        }
        // A loop of its own, so that every job is scheduled before the first wait and the jobs can
        // overlap.
        for (size_t i = 0; i < count; ++i)
        {
            if (fences != nullptr)
                SyncJobFence(fences[i]);
            renderers[i]->UploadSkinnedVertices(*records[i]);
            FreeSkinRecord(records[i]);
        }
        TAVIX_FREE(kMemTempAlloc, fences);
    }

    // 5.
    if (processed != nullptr)
        processed->assign(renderers, renderers + count);
    // The caller holds copies of the renderer pointers by now, in a vector that
    // FinishClothSkinning can take.
    TAVIX_FREE(kMemTempAlloc, renderers);
    TAVIX_FREE(kMemTempAlloc, records);
}
