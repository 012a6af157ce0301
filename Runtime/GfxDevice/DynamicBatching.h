#pragma once
// The copy routines of dynamic batching (GfxDevice::DynamicBatchMesh): index
// copies with the vertex offset added, quad expansion and strip joining, and
// the vertex copy through the matrix kernels. Pure functions of their
// arguments: any thread.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Matrix4x4.h"

struct DynamicBatchMeshData;

// Indices a mesh of count indices adds to a batch: quads become 6 per 4; a
// strip that joins a batch adds two joining indices, and one more when its
// count is odd.
uint32_t DynamicBatchIndexCount(uint32_t count, GfxPrimitiveType topology, bool join);

// Copies count indices adding (baseVertex - firstVertex). A strip that joins
// a batch (join) first writes the previous last index (destination[-1]) and
// its own first index, so degenerate triangles link the meshes; a strip of
// odd length repeats its last index, so the next mesh keeps its winding.
// Returns the number written.
uint32_t DynamicBatchIndexCopy(uint16_t* destination, const uint16_t* source, uint32_t count, uint32_t firstVertex,
                               uint32_t baseVertex, bool strip, bool join);
// Quads: each group (i0, i1, i2, i3) becomes (i0, i1, i2, i0, i2, i3), with
// the offset added; a trailing partial group is dropped. Returns the number
// written.
uint32_t DynamicBatchQuadIndexCopy(uint16_t* destination, const uint16_t* source, uint32_t count,
                                   uint32_t firstVertex, uint32_t baseVertex);

// The packed size of a batch vertex: position, normal, tangent, extra bytes.
uint32_t DynamicBatchVertexSize(bool normal, bool tangent, uint32_t extraBytes);
// Writes vertexCount vertices from firstVertex on, transformed by the matrix,
// packed: position (12 bytes), normal (12) when present, tangent (16) when
// present, then the mesh's extra bytes unchanged.
void DynamicBatchVertexCopy(const Matrix4x4f& matrix, const DynamicBatchMeshData& mesh, uint32_t firstVertex,
                            uint32_t vertexCount, bool normal, bool tangent, uint8_t* destination);
