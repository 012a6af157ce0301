#pragma once
// Two box helpers of the raycast interface. Reentrant.

#include <cstdint>

// Bounds as the raycast interface passes them: a tag, then the minimum and
// maximum corners.
struct TaggedMinMaxBounds
{
    int32_t tag;
    float min[3];
    float max[3];
};

// A box as centre and (non-negative) extents.
struct CenterExtentsBox
{
    float center[3];
    float extents[3];
};

// Whether bounds overlap any of the count boxes (touching counts); false for
// count 0 or fewer.
bool AnyBoxIntersects(const TaggedMinMaxBounds& bounds, const CenterExtentsBox* boxes, int32_t count);

// A record of eight floats: tag, minimum corner, maximum corner, one more value.
struct BoundsRecord
{
    float tag;
    float min[3];
    float max[3];
    float extra;
};

// The union of the records' corners; with count 0 (or fewer) the minimum is
// +infinity and the maximum -infinity in every component.
void UnionOfBoxes(const BoundsRecord* records, int32_t count, float outMin[3], float outMax[3]);
