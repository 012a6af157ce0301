#include "Runtime/Director/Human/Skeleton.h"

namespace kinovar
{
SkeletonPose* CreateSkeletonPose(const Skeleton& skeleton, memory::Allocator& allocator)
{
    SkeletonPose* pose = CreateBlobRecord<SkeletonPose>(&allocator, 16);
    if (pose == nullptr)
        return nullptr;
    if (!ResizeBlobArray(pose->m_X, skeleton.m_Node.count, &allocator))
    {
        allocator.Deallocate(pose);
        return nullptr;
    }
    return pose;
}

void DestroySkeletonPose(SkeletonPose* pose, memory::Allocator& allocator)
{
    if (pose == nullptr)
        return;
    if (pose->m_X.data.Get() != nullptr)
        allocator.Deallocate(pose->m_X.data.Get());
    allocator.Deallocate(pose);
}

int32_t FindSkeletonNode(const Skeleton& skeleton, uint32_t id)
{
    for (uint32_t i = 0; i < skeleton.m_ID.count; ++i)
    {
        if (skeleton.m_ID[i] == id)
            return int32_t(i);
    }
    return -1;
}
}
