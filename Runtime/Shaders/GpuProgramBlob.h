#pragma once
// Compiled GPU program blobs: each compiled program of a shader is kept as
// one blob, parsed into a program record when the variant is first needed.
//
// Blob layout (little-endian; every value 32-bit unsigned unless said
// otherwise; a string is a 32-bit length, that many bytes, then zero bytes
// up to a multiple of 4):
//   1. magic 0xC02C8A6
//   2. program type
//   3. three values the reader skips
//   4. keyword count K, then K keyword strings
//   5. program data: length L, L bytes, zero bytes up to a multiple of 4
//   6. a mask OR-ed into the record's channel mask
//   7. binding count N, then N pairs {source channel, target slot}; a target
//      of 0xFFFFFFFF (-1) marks the source used without binding a slot
//   8. parameter group count G; each group: name string, size, parameter
//      count P, then P parameters {name string, index, value B (rows),
//      value C (columns), matrix switch, a skipped value, value A (value
//      type)}. Group 0 is the program's own block (its name and size are
//      dropped); every later group is a constant buffer {name, size}.
//   9. resource binding count R; each {name string, kind, index, extra}:
//      kind 0 texture (dimension = extra's low byte, sampler = extra >> 8,
//      -1 when those 24 bits are all ones), 1 the bind point of the
//      constant buffer of that name, 2 buffer (a binding outside 0-63 is
//      refused, logged); other kinds are skipped.
// Names are interned as shader property names, so the property-name module
// must have started.
//
// Blobs are asset data: every count and length is checked against the bytes
// left before anything is allocated; a target outside 0-27 (other than -1)
// or a source channel beyond the 32 bits of the channel mask makes the blob
// malformed. Keywords are registered only once the whole blob has parsed.
//
// Threads: main thread (the keyword registry is main-thread state).

#include <cstdint>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/Shaders/GpuProgramParameters.h"
#include "Runtime/Shaders/Vocabulary/ShaderKeywords.h"

enum : uint32_t { kGpuProgramBlobMagic = 0xC02C8A6u };

// A parsed program blob.
struct GpuProgramBlobRecord
{
    uint32_t programType = 0;
    ShaderKeywordSet keywords;
    std::vector<uint8_t, StlAllocator<uint8_t, kMemShader>> programData;
    // Source channel per input slot, the slots bound and the channels used
    // (with the blob's channel mask OR-ed in).
    VertexChannelBindings channelBindings;
    GpuProgramParameters parameters;
};

// The program type, or 0 when the blob is shorter than 8 bytes or does not
// begin with the magic. Lets the shader code refuse a type the device cannot
// run before parsing.
uint32_t GetGpuProgramBlobType(const uint8_t* begin, const uint8_t* end);

// A new record (free it with DeleteGpuProgramBlobRecord), or null when the
// blob is malformed; nothing built for a malformed blob is kept.
GpuProgramBlobRecord* ReadGpuProgramBlob(const uint8_t* begin, const uint8_t* end);
void DeleteGpuProgramBlobRecord(GpuProgramBlobRecord* record);
