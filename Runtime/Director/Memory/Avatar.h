#pragma once
// An avatar: the holder of a rig's avatar constant (null when it holds no
// data). No avatar asset class is in the build; rigs are built in code and
// held by this record, and the queries answer for a null avatar too.

#include "Runtime/Director/Memory/AvatarMemory.h"

namespace kinovar
{
class Avatar
{
public:
    explicit Avatar(const AvatarConstant* constant = nullptr) : m_AvatarConstant(constant) {}

    // The avatar's constant; null for a null avatar or one without data.
    static const AvatarConstant* GetAvatarConstant(const Avatar* avatar)
    {
        return avatar != nullptr ? avatar->m_AvatarConstant : nullptr;
    }
    // The constant has a human part whose skeleton has nodes.
    static bool HasHumanSkeleton(const Avatar* avatar)
    {
        const AvatarConstant* constant = GetAvatarConstant(avatar);
        if (constant == nullptr || constant->m_Human.IsNull())
            return false;
        const Human& human = *constant->m_Human;
        return !human.m_Skeleton.IsNull() && human.m_Skeleton->m_Node.count != 0;
    }

private:
    const AvatarConstant* m_AvatarConstant;
};
}
