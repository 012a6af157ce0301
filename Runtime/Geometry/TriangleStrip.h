#pragma once
// Triangle strips of 16-bit indices turned into triangle lists. Position k
// of a strip (0 <= k <= count - 3) is the triangle (k, k + 1, k + 2); a
// triangle with two equal indices is a joint the strip uses to restart and
// is dropped. Odd positions swap their first two indices so that every
// triangle keeps the winding of the first one.
//
// Callers that copy a mesh's sub-meshes count first, size the destination
// at three indices per triangle, then convert. Any thread.

#include <cstdint>

// Non-degenerate triangles of the strip; 0 for fewer than three indices or
// a null strip.
int32_t CountTrianglesInStrip(const uint16_t* indices, int32_t count);
// Writes three indices per non-degenerate position, in strip order; the
// destination holds 3 x CountTrianglesInStrip(indices, count) entries.
// Returns the number of indices written.
int32_t ConvertStripToTriangleList(const uint16_t* indices, int32_t count, uint16_t* destination);
