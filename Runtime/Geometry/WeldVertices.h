#pragma once
// Welding of duplicate vertex positions, done before a mesh is handed to the
// physics engine as a collision mesh.
//
// Positions weld when x, y and z compare equal as floats and their bit
// patterns hash to the same bucket: NaN never welds, and whether -0 welds
// with +0 depends on the bucket. The kept vertices stay in their first-seen
// order.
//
// Threads: any thread; the bucket table is temporary memory of the calling
// thread.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Math/Vector3.h"

// The array form behind WeldVertices: positions[0, vertexCount) are
// compacted in place, remap receives vertexCount entries, every index is
// replaced by remap[index]. Returns false and changes nothing when nothing
// welds, and when an index is at or above vertexCount (logged: such an index
// has no remap entry). keptCount receives the number of positions kept.
bool WeldVertexPositions(Vector3f* positions, size_t vertexCount, uint32_t* remap, uint16_t* indices,
                         size_t indexCount, size_t* keptCount);

// positions shrink to the kept vertices, remap is resized to one entry per
// original vertex (its old vertex -> kept vertex), triangle indices point at
// the kept vertices. False with positions and indices unchanged when nothing
// welds or an index is out of range.
template<class PositionAllocator, class RemapAllocator, class IndexAllocator>
bool WeldVertices(std::vector<Vector3f, PositionAllocator>& positions, std::vector<uint32_t, RemapAllocator>& remap,
                  std::vector<uint16_t, IndexAllocator>& indices)
{
    remap.resize(positions.size());
    size_t kept = 0;
    if (!WeldVertexPositions(positions.data(), positions.size(), remap.data(), indices.data(), indices.size(), &kept))
        return false;
    positions.resize(kept);
    return true;
}
