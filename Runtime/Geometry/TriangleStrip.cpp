/*
 * Both functions slide the same window of three indices over the strip and apply the same
 * degenerate test, so a destination sized from the count is filled exactly.
 */
#include "Runtime/Geometry/TriangleStrip.h"

namespace
{
inline bool IsDegenerate(uint16_t a, uint16_t b, uint16_t c)
{
    return a == b || b == c || a == c;
}
}

int32_t CountTrianglesInStrip(const uint16_t* indices, int32_t count)
{
    if (indices == nullptr)
        return 0;
    int32_t triangles = 0;
    for (int32_t k = 0; k + 2 < count; ++k)
    {
        if (!IsDegenerate(indices[k], indices[k + 1], indices[k + 2]))
            ++triangles;
    }
    return triangles;
}

int32_t ConvertStripToTriangleList(const uint16_t* indices, int32_t count, uint16_t* destination)
{
    if (indices == nullptr || destination == nullptr)
        return 0;
    uint16_t* out = destination;
    for (int32_t k = 0; k + 2 < count; ++k)
    {
        const uint16_t a = indices[k], b = indices[k + 1], c = indices[k + 2];
        if (IsDegenerate(a, b, c))
            continue;
        // Parity follows the strip position, not the triangles written: in 0 1 2 2 3 4 positions 1
        // and 2 are dropped, and position 3 gives 3 2 4.
        const bool odd = (k & 1) != 0;
        *out++ = odd ? b : a;
        *out++ = odd ? a : b;
        *out++ = c;
    }
    return int32_t(out - destination);
}
