#pragma once
// A probe set's probe positions as stored in its "pos" file: four floats per
// probe. The object comes from the kit's allocator, the elements from the
// engine's (label DynamicArray, 16-byte aligned).
//
// Threads: main thread.

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GI/Kit/GIKitData.h"

class TavixGeoStream;

class ProbeSetPositions
{
public:
    static ProbeSetPositions* Create();
    static void Destroy(ProbeSetPositions* positions);

    // A 32-bit count, then that many 16-byte elements; false on a short
    // stream or a count the file cannot hold (nothing allocated for it).
    bool Read(TavixGeoStream& stream);

    dynamic_array<Geo::v128>& GetPositions() { return m_Positions; }
    const dynamic_array<Geo::v128>& GetPositions() const { return m_Positions; }

private:
    ProbeSetPositions() : m_Positions(kMemDynamicArray) {}
    ~ProbeSetPositions() = default;

    dynamic_array<Geo::v128> m_Positions;
};
