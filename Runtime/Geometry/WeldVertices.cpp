/*
 * Replaces vertices at equal positions by the first one seen and points the triangle indices at
 * it. Indices are checked before anything is written; then one pass finds duplicates through a
 * chained hash table and fills remap, and a last pass rewrites the indices through remap.
 */
#include "Runtime/Geometry/WeldVertices.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
inline uint32_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

inline uint32_t PositionBucket(const Vector3f& p, uint32_t bucketMask)
{
    // 32-bit wrap-around on the bit patterns, top bit cleared.
    const uint32_t h = (FloatBits(p.x) + 11u * FloatBits(p.y) - 17u * FloatBits(p.z)) & 0x7FFFFFFFu;
    return (h ^ (h >> 12) ^ (h >> 22)) & bucketMask;
}

inline bool SamePosition(const Vector3f& a, const Vector3f& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
}

bool WeldVertexPositions(Vector3f* positions, size_t vertexCount, uint32_t* remap, uint16_t* indices,
                         size_t indexCount, size_t* keptCount)
{
    *keptCount = vertexCount;
    if (vertexCount == 0)
        return false;
    // Checked before anything changes: an index without a vertex has no remap
    // entry to read.
    for (size_t i = 0; i < indexCount; ++i)
    {
        if (indices[i] >= vertexCount)
        {
            ErrorString(FormatString("Cannot weld vertices: triangle index %u at position %zu is not below the vertex count %zu.",
                                     static_cast<unsigned>(indices[i]), i, vertexCount));
            return false;
        }
    }
    // Chain links are int32_t with -1 as the end, and the doubling below must reach vertexCount in
    // 32 bits: it stops at 2^31 at the latest.
    if (vertexCount > UINT32_MAX / 2)
        return false;

    uint32_t bucketCount = 1;
    while (bucketCount < vertexCount)
        bucketCount <<= 1;
    const uint32_t bucketMask = bucketCount - 1;

    // Chains hold kept vertices, newest first; -1 ends a chain.
    int32_t* heads = static_cast<int32_t*>(TAVIX_MALLOC(kMemTempAlloc, sizeof(int32_t) * (bucketCount + vertexCount)));
    int32_t* next = heads + bucketCount;
    // Bytes of 0xFF make each head -1; a next entry is written just before its vertex becomes a
    // head.
    std::memset(heads, 0xFF, sizeof(int32_t) * bucketCount);

    uint32_t kept = 0;
    for (size_t i = 0; i < vertexCount; ++i)
    {
        const Vector3f p = positions[i];
        const uint32_t bucket = PositionBucket(p, bucketMask);
        int32_t match = heads[bucket];
        while (match >= 0 && !SamePosition(positions[match], p))
            match = next[match];
        if (match >= 0)
        {
            remap[i] = static_cast<uint32_t>(match);
            continue;
        }
        // kept is at most i, so this overwrites a position already read. A, B, A, C are compacted
        // to A, B, C with remap 0, 1, 0, 2.
        positions[kept] = p;
        remap[i] = kept;
        next[kept] = heads[bucket];
        heads[bucket] = static_cast<int32_t>(kept);
        ++kept;
    }
    TAVIX_FREE(kMemTempAlloc, heads);

    // Without a duplicate each position was copied onto itself, so the array is unchanged.
    if (kept == vertexCount)
        return false;
    for (size_t i = 0; i < indexCount; ++i)
        indices[i] = static_cast<uint16_t>(remap[indices[i]]);
    *keptCount = kept;
    return true;
}
