/*
 * Fills a skinning job's output with one matrix per bone, read from the Animator's skeleton pose.
 * The job takes the evaluated pose once it is marked ready, else a temporary default pose, and
 * falls back to identity matrices when there is neither. Unless raw matrices are asked for, each
 * bone is moved into the root bone's rigid frame and combined with its bind pose. The Animator's
 * avatar data is read without any wait here, so it must stay unchanged while the job runs.
 */
#include "Runtime/Director/Animator/AnimatorSkinningJob.h"

#include <cmath>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Animation/AnimationMath.h"
#include "Runtime/Director/Animator/Animator.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Matrix4x4.h"

namespace kinovar
{
namespace
{
float4 Cross3(const float4& a, const float4& b)
{
    return float4(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f);
}

float Length3(const float4& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// Column-major product of two affine matrices.
SkeletonMatrix Multiply(const SkeletonMatrix& a, const SkeletonMatrix& b)
{
    SkeletonMatrix result;
    for (int c = 0; c < 4; ++c)
    {
        const float4& column = b.m_Col[c];
        float4 sum = a.m_Col[0] * column.x + a.m_Col[1] * column.y + a.m_Col[2] * column.z;
        // The implied bottom row is 0, 0, 0, 1, so only the fourth column picks up a's
        // translation. The w components carry no meaning, and ToMatrix ignores them.
        if (c == 3)
            sum = sum + a.m_Col[3];
        result.m_Col[c] = sum;
    }
    return result;
}

// Drops the bottom row, so the source has to be affine.
SkeletonMatrix FromMatrix(const Matrix4x4f& m)
{
    SkeletonMatrix result;
    for (int c = 0; c < 4; ++c)
        result.m_Col[c] = float4(m.Get(0, c), m.Get(1, c), m.Get(2, c), 0.0f);
    return result;
}

void ToMatrix(const SkeletonMatrix& s, Matrix4x4f& m)
{
    for (int c = 0; c < 4; ++c)
    {
        m.Get(0, c) = s.m_Col[c].x;
        m.Get(1, c) = s.m_Col[c].y;
        m.Get(2, c) = s.m_Col[c].z;
        m.Get(3, c) = c == 3 ? 1.0f : 0.0f;
    }
}

void SetIdentity(Matrix4x4f& m)
{
    // Elements 0, 5, 10 and 15 are the diagonal.
    for (int i = 0; i < 16; ++i)
        m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}
}

// Inverts only rotation and translation: the first two columns are made orthonormal, the third
// axis is their cross product, and the matrix's own third column is never read. Scale is left out,
// so a root's scale stays in the bones multiplied by the result. Columns (2,0,0) and (0,3,0) with
// translation (5,0,0) give identity axes and translation (-5,0,0).
SkeletonMatrix InverseRigidFrame(const SkeletonMatrix& matrix)
{
    float4 x(1, 0, 0, 0), y(0, 1, 0, 0), z(0, 0, 1, 0);
    const float4& first = matrix.m_Col[0];
    const float firstLength = Length3(first);
    // A near-zero first column, or a second one nearly parallel to it, leaves all three axes at
    // identity, which avoids dividing by a tiny length.
    if (firstLength > 0.000001f)
    {
        const float4 unitX = first * (1.0f / firstLength);
        const float4 second = matrix.m_Col[1];
        const float projection = unitX.x * second.x + unitX.y * second.y + unitX.z * second.z;
        const float4 orthogonal = second + unitX * -projection;
        const float orthogonalLength = Length3(orthogonal);
        if (orthogonalLength > 0.000001f)
        {
            x = unitX;
            y = orthogonal * (1.0f / orthogonalLength);
            z = Cross3(x, y);
        }
    }
    // The transposed rotation: its columns are the axes' components.
    SkeletonMatrix inverse;
    inverse.m_Col[0] = float4(x.x, y.x, z.x, 0.0f);
    inverse.m_Col[1] = float4(x.y, y.y, z.y, 0.0f);
    inverse.m_Col[2] = float4(x.z, y.z, z.z, 0.0f);
    const float4& t = matrix.m_Col[3];
    inverse.m_Col[3] = float4(-(x.x * t.x + x.y * t.y + x.z * t.z), -(y.x * t.x + y.y * t.y + y.z * t.z),
                              -(z.x * t.x + z.y * t.y + z.z * t.z), 0.0f);
    return inverse;
}
}

void AnimatorSkinningJob(void* jobData)
{
    AnimatorSkinningJobData& job = *static_cast<AnimatorSkinningJobData*>(jobData);
    const Animator* animator = static_cast<const Animator*>(job.animator);
    const AnimatorAvatarData* data = animator != nullptr ? &animator->GetAvatarData() : nullptr;
    const kinovar::AvatarConstant* avatar = data != nullptr ? data->m_AvatarConstant : nullptr;
    const kinovar::AvatarOutput* output = data != nullptr ? data->m_AvatarOutput : nullptr;
    kinovar::memory::KinovarAllocator temporary(kMemTempAlloc);
    const kinovar::SkeletonMatrixPose* pose = nullptr;
    kinovar::SkeletonMatrixPose* defaultPose = nullptr;
    if (output != nullptr && output->m_SkeletonMatrixPose != nullptr && avatar != nullptr)
    {
        // The ready flag decides, because the output matrices exist before they hold a frame's
        // pose. Only the default pose is also kept in defaultPose, as this job has to destroy it;
        // the evaluated one stays with the Animator.
        if (data->m_AvatarMemory != nullptr && data->m_AvatarMemory->m_SkeletonPoseOutputReady)
            pose = output->m_SkeletonMatrixPose;
        else
            pose = defaultPose = animator->GetDefaultSkinningPose(temporary);  // not evaluated yet
    }
    if (pose == nullptr)
    {
        LogMessage("no animated pose. thread failure.", 0, "", __LINE__, kLogError, 0);
        for (int32_t i = 0; i < job.boneCount; ++i)
            kinovar::SetIdentity(job.output[i]);
    }
    else
    {
        const uint32_t nodes = pose->m_X.count;
        kinovar::SkeletonMatrix inverseRoot = kinovar::InverseRigidFrame(
            job.rootBoneIndex >= 0 && uint32_t(job.rootBoneIndex) < nodes ? pose->m_X[uint32_t(job.rootBoneIndex)]
                                                                          : kinovar::SkeletonMatrix{});
        for (int32_t i = 0; i < job.boneCount; ++i)
        {
            const int32_t node = job.boneIndices != nullptr ? job.boneIndices[i] : -1;
            // The sign is tested before the unsigned cast. Without an index array every node is
            // -1, so each bone becomes identity.
            if (node < 0 || uint32_t(node) >= nodes)
            {
                kinovar::SetIdentity(job.output[i]);
                continue;
            }
            kinovar::SkeletonMatrix bone = pose->m_X[uint32_t(node)];
            if (!job.raw)
            {
                // Applied right to left: the bind pose first, then the bone's pose matrix, then
                // the inverse root frame.
                bone = kinovar::Multiply(inverseRoot, bone);
                if (job.bindPoses != nullptr)
                    bone = kinovar::Multiply(bone, kinovar::FromMatrix(job.bindPoses[i]));
            }
            kinovar::ToMatrix(bone, job.output[i]);
        }
    }
    // Has to use the allocator that made the pose.
    kinovar::DestroySkeletonMatrixPose(defaultPose, temporary);
    if (job.bindPoses != nullptr && job.releaseBindPoses != nullptr)
        job.releaseBindPoses(job.bindPosesOwner);
    // The job block goes last, since job refers into it and the release call above still reads its
    // fields.
    FreeMemory(jobData, kMemTempJobAlloc);
}
