#pragma once
// The compiled sub-programs of a shader asset, kept as one blob. Once
// decompressed (all integers unsigned 32-bit little-endian): count N, then
// N entries {offset from the blob's start, size}, then the bytes the entries
// point at. Entry i is the compiled data of GpuProgramIndex i. Stored as one
// LZ4 block (no frame) that expands to exactly the stated size.
//
// The blob is asset data: a stated size above 255 times the block's size
// plus 16 (more than LZ4 can expand to) is refused before anything is
// allocated, the block must expand to exactly the stated size, and N and
// every entry must lie inside the expanded bytes; a refused blob leaves no
// data. Any thread (no shared state).

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"

// Expands the block into out (sized to the stated size). False with out
// emptied and reason set to a message when the blob is refused.
bool ExpandSubProgramBlob(const uint8_t* compressed, uint32_t compressedSize, uint32_t decompressedSize,
                          dynamic_array<uint8_t>& out, const char** reason);

// Whether decompressed bytes hold a well-formed entry table.
bool IsValidSubProgramBlob(const uint8_t* blob, size_t size);

// The bytes of entry index of a blob that passed IsValidSubProgramBlob;
// false (null, 0) for an empty blob or an index outside 0..N-1.
bool FindSubProgramBlobEntry(const uint8_t* blob, size_t size, int32_t index, const uint8_t** data, uint32_t* dataSize);

// The LZ4 block of a decompressed blob (for writers: the data builder,
// tests); false when it cannot be compressed.
bool CompressSubProgramBlob(const uint8_t* blob, uint32_t size, dynamic_array<uint8_t>& out);
