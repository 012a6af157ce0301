/*
 * Makes the empty shell of an animation set and releases a filled one. Creation allocates the
 * clip, parameter and layer arrays at their final counts, and the set's builder later hangs
 * binding arrays, masks and the value constant on them. Release walks the same counts, so the
 * counts must stay as they were when the arrays were made.
 */
#include "Runtime/Director/Memory/AnimationSet.h"

#include <new>

namespace kinovar
{
namespace
{
// A null answer has two meanings, no elements wanted or memory refused, so the caller must look at
// the count as well. The count is widened to size_t before the multiplication to keep the product
// out of 32-bit arithmetic on 64-bit targets.
template<class T>
T* AllocateFilled(uint32_t count, const T& value, memory::Allocator& allocator)
{
    if (count == 0)
        return nullptr;
    T* elements = static_cast<T*>(allocator.Allocate(size_t(count) * sizeof(T), alignof(T) > 4 ? alignof(T) : 4));
    if (elements != nullptr)
    {
        for (uint32_t i = 0; i < count; ++i)
            new (elements + i) T(value);
    }
    return elements;
}

void FreeIfSet(void* pointer, memory::Allocator& allocator)
{
    if (pointer != nullptr)
        allocator.Deallocate(pointer);
}
}

AnimationSet* CreateAnimationSet(uint32_t clipCount, uint32_t layerCount, uint32_t parameterCount,
                                 memory::Allocator& allocator)
{
    AnimationSet* set = CreateBlobRecord<AnimationSet>(&allocator);
    if (set == nullptr)
        return nullptr;
    // The counts are stored before the arrays are made because the release on failure uses them as
    // loop bounds.
    set->m_ClipCount = clipCount;
    set->m_LayerCount = layerCount;
    set->m_ParameterCount = parameterCount;
    set->m_ClipArray = AllocateFilled(clipCount, AnimationSetClip(), allocator);
    set->m_ParameterMap = AllocateFilled(parameterCount, int32_t(-1), allocator);
    set->m_LayerMaskArray = AllocateFilled<ValueArrayMask*>(layerCount, nullptr, allocator);
    // A null array is a failure only when its count is not 0: a set with 3 clips and 0 parameters
    // is complete with a null parameter map.
    if ((clipCount != 0 && set->m_ClipArray == nullptr) || (parameterCount != 0 && set->m_ParameterMap == nullptr) ||
        (layerCount != 0 && set->m_LayerMaskArray == nullptr))
    {
        DestroyAnimationSet(set, allocator);
        return nullptr;
    }
    return set;
}

void DestroyAnimationSet(AnimationSet* set, memory::Allocator& allocator)
{
    if (set == nullptr)
        return;
    for (uint32_t l = 0; set->m_LayerMaskArray != nullptr && l < set->m_LayerCount; ++l)
        DestroyValueArrayMask(set->m_LayerMaskArray[l], allocator);
    // The null test covers a set whose clip array was refused although its count is already
    // stored. The clip and its int value table are not freed here, since the table is the clip's
    // own.
    for (uint32_t c = 0; set->m_ClipArray != nullptr && c < set->m_ClipCount; ++c)
    {
        AnimationSetClip& clip = set->m_ClipArray[c];
        for (int16_t* map : {clip.m_PositionIndex, clip.m_QuaternionIndex, clip.m_EulerIndex, clip.m_EulerOrder,
                             clip.m_ScaleIndex, clip.m_FloatIndex, clip.m_IntIndex})
            FreeIfSet(map, allocator);
    }
    FreeIfSet(set->m_ClipArray, allocator);
    FreeIfSet(set->m_ParameterMap, allocator);
    FreeIfSet(set->m_LayerMaskArray, allocator);
    DestroyValueArrayConstant(set->m_ValueArrayConstant, allocator);
    allocator.Deallocate(set);
}
}
