#pragma once
// IMA ADPCM blocks as banks store them: per channel a 36-byte block of a
// 4-byte header (predictor = first sample, step index, reserved) and 32
// bytes of 4-bit codes, low nibble first: 64 samples per channel.
#include <cstdint>

namespace SampleBanks
{
enum
{
    kImaBlockBytes = 36,
    kImaBlockSamples = 64,
    kImaMaxChannels = 8
};

// Decodes one block per channel (36 x channels bytes) into 64 interleaved
// frames. Mono: one block; stereo: both headers, then 4-byte groups of codes
// alternating between the channels; more: the channels' blocks interleaved
// in 2-byte units. False on a step index above 88.
bool DecodeImaBlock(const unsigned char* in, int channels, int16_t* out);

// Encodes 64 frames per channel into the same layout (the writer's side).
void EncodeImaBlock(const int16_t* in, int channels, unsigned char* out);
} // namespace SampleBanks
