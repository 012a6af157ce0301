/*
 * Tests one min/max box against a list of centre/extents boxes and merges the corners of a list of
 * records, working axis by axis and keeping no state between calls.
 */
#include "Runtime/Modules/RaycastBounds.h"

#include <cmath>
#include <limits>

bool AnyBoxIntersects(const TaggedMinMaxBounds& bounds, const CenterExtentsBox* boxes, int32_t count)
{
    float center[3], extents[3];
    for (int axis = 0; axis < 3; ++axis)
    {
        center[axis] = (bounds.min[axis] + bounds.max[axis]) * 0.5f;
        // The absolute value keeps the extents non-negative even when min and max are swapped.
        extents[axis] = std::fabs(bounds.max[axis] - bounds.min[axis]) * 0.5f;
    }
    for (int32_t i = 0; i < count; ++i)
    {
        bool overlaps = true;
        // With centre 4 and extents 2, a box at 7 with extents 1 touches: 3 <= 3.
        for (int axis = 0; axis < 3 && overlaps; ++axis)
            overlaps = std::fabs(center[axis] - boxes[i].center[axis]) <= extents[axis] + boxes[i].extents[axis];
        if (overlaps)
            return true;
    }
    return false;
}

void UnionOfBoxes(const BoundsRecord* records, int32_t count, float outMin[3], float outMax[3])
{
    for (int axis = 0; axis < 3; ++axis)
    {
        outMin[axis] = std::numeric_limits<float>::infinity();
        outMax[axis] = -std::numeric_limits<float>::infinity();
    }
    for (int32_t i = 0; i < count; ++i)
        for (int axis = 0; axis < 3; ++axis)
        {
            // fmin and fmax return the other operand when one is NaN, so a NaN corner is ignored.
            outMin[axis] = std::fmin(outMin[axis], records[i].min[axis]);
            outMax[axis] = std::fmax(outMax[axis], records[i].max[axis]);
        }
}
