#pragma once
// Compressed data for the decoder tests and the decoder fuzz seeds (no test
// framework here: the seed writer links it too).

#include <cstddef>
#include <cstdint>
#include <vector>

// A PVRTC block at index (Morton order) of data: modulation word, colour
// word, little-endian.
void PutPVRTCBlock(std::vector<uint8_t>& data, size_t index, uint32_t modulation, uint32_t color);

// An ETC or EAC block word stored big-endian at offset.
void PutBigEndian64(std::vector<uint8_t>& data, size_t offset, uint64_t word);

// Bytes of a fixed pseudo-random sequence.
std::vector<uint8_t> RandomBytes(size_t count, uint32_t seed);

// A smooth RGBA picture encoded by astcenc with square blocks of the edge,
// and astcenc's own decoding of it (empty when astcenc fails).
struct ASTCReference
{
    std::vector<uint8_t> blocks;
    std::vector<uint8_t> decoded;
};
ASTCReference EncodeWithAstcenc(int32_t width, int32_t height, int32_t edge);
