/*
 * Answers from the first seven index entries alone, stopping at the first set.
 */
#include "Runtime/Animation/ClipMuscleConstant.h"

namespace kinovar
{
bool HasRootMotionCurves(const ClipMuscleConstant& constant)
{
    for (uint32_t i = 0; i < 7; ++i)
    {
        if (constant.m_IndexArray[i] != -1)
            return true;
    }
    return false;
}
}
