/*
 * Loads a probe set's positions from a stream into an object that lives in kit memory. Create and
 * Destroy pair placement construction with explicit destruction, so a plain delete must not be
 * used.
 */
#include "Runtime/GI/Enlighten/ProbeSetPositions.h"

#include <new>

#include "Runtime/GI/Enlighten/GIDataFiles.h"
#include "Runtime/GI/Kit/GeoMemory.h"

ProbeSetPositions* ProbeSetPositions::Create()
{
    void* memory = Geo::GeoAlignedMalloc(sizeof(ProbeSetPositions), 8, "Runtime/GI/Enlighten/ProbeSetPositions",
                                         __LINE__, "ProbeSetPositions");
    return memory == nullptr ? nullptr : new (memory) ProbeSetPositions();
}

void ProbeSetPositions::Destroy(ProbeSetPositions* positions)
{
    if (positions == nullptr)
        return;
    positions->~ProbeSetPositions();
    Geo::GeoAlignedFree(positions, "Runtime/GI/Enlighten/ProbeSetPositions", __LINE__, "ProbeSetPositions ptr");
}

bool ProbeSetPositions::Read(TavixGeoStream& stream)
{
    uint32_t count = 0;
    if (stream.Read(&count, 4, 1) != 1)
        return false;
    // The product is widened first: with a 32-bit size_t, 2^28 elements of 16 bytes would wrap to
    // 0 and pass.
    if (uint64_t(count) * sizeof(Geo::v128) > stream.GetBytesLeft())
        return false;
    m_Positions.resize_uninitialized(count);
    return stream.Read(m_Positions.data(), sizeof(Geo::v128), count) == count;
}
