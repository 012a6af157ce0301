#include "Runtime/Mesh/SkinnedMeshRenderer.h"

#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Simd/MatrixKernels.h"
#include "Runtime/Mesh/SkinnedMeshRendererSeams.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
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
}

SkinnedMeshRenderer::~SkinnedMeshRenderer()
{
    ClearAnimatorBinding();
}

Object* SkinnedMeshRenderer::GetMesh() const
{
    Object* mesh = m_Mesh;
    if (mesh == nullptr || !IsDerivedFrom(mesh->GetClassID(), kClassMesh))
        return nullptr;
    return mesh;
}

void SkinnedMeshRenderer::BindAnimator(Object* animator, const int32_t* skeletonIndices, int32_t count)
{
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
    if (m_Animator == nullptr)
        return;
    m_Animator->RemoveEvent(&SkinnedMeshRenderer::AnimatorEvent, this);
    // The skinning job reads the animator's pose and this renderer's mapping.
    if (!m_SkinningJobFence.IsEmpty())
        SyncJobFence(m_SkinningJobFence);
    SkeletonIndices().swap(m_SkeletonIndices);
    m_Animator = nullptr;
}

void SkinnedMeshRenderer::AnimatorEvent(void* userData, Object*, int32_t eventKind)
{
    // Destruction too: a renderer must never keep a pointer to a dead animator.
    if (eventKind == kAnimatorClearEvent || eventKind == kWillDestroyEvent)
        static_cast<SkinnedMeshRenderer*>(userData)->ClearAnimatorBinding();
}

bool SkinnedMeshRenderer::CanUseGPUSkinning() const
{
    if (m_GPUSkinningForbidden || !m_GPUSkinningRequested)
        return false;
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->gpuSkinning && GetGraphicsCaps().hasTransformFeedback;
}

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
            output[i] = Matrix4x4f::identity();
        }
    }
    return anyBone;
}

bool SkinnedMeshRenderer::CalculateSkinningMatrices(Matrix4x4f* output, Matrix4x4f* temporary, int32_t count)
{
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
    if (bindPoseCount < count)
    {
        ErrorString(FormatString("The mesh has %d bind poses for %d bones; its skinning matrices cannot be computed.",
                                 bindPoseCount, count));
        return false;
    }
    MultiplyMatrixArrays4x4(temporary, bindPoses, output, static_cast<size_t>(count));
    return true;
}
