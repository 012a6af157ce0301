/*
 * Stateless helpers for primitive counts, rectangle flips and dimension names, computed from their
 * arguments alone.
 */
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <algorithm>

uint32_t GetPrimitiveCount(uint32_t count, GfxPrimitiveType topology)
{
    switch (topology)
    {
    case kPrimitiveTriangles: return count / 3;
    // The guard keeps the unsigned subtraction from wrapping at 0 or 1 vertices.
    case kPrimitiveTriangleStrip: return count > 2 ? count - 2 : 0;
    // Dividing first drops a partial quad: 10 vertices give 2 * 2 = 4.
    case kPrimitiveQuads: return count / 4 * 2;
    case kPrimitiveLines: return count / 2;
    case kPrimitiveLineStrip: return count > 1 ? count - 1 : 0;
    case kPrimitivePoints: return count;
    default: return 0;
    }
}

RectInt FlipRectVertically(const RectInt& rect, int32_t targetHeight)
{
    RectInt result = rect;
    result.y = std::max(0, targetHeight - rect.y - rect.height);
    // Using the clamped y cuts off an overhang: y 90, height 20 in 100 gives y 0, height 10.
    result.height = std::max(0, (targetHeight - rect.y) - result.y);
    return result;
}

const char* GetTextureDimensionName(int32_t dimension)
{
    static const char* const kNames[] = {"NONE", "1D", "2D", "3D", "cubemap", "any"};
    if (dimension < 0 || dimension > kTexDimAny)
        return "unknown";
    return kNames[dimension];
}
