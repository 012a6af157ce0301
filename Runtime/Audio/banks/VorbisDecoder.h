#pragma once
// Decoding of one open bank's Vorbis samples: packets read through the
// codec state's file calls (2- or 20-byte packet headers), synthesised by
// libvorbis with a setup from the process-wide cache, given as interleaved
// 16-bit PCM; positioning through the sample's seek table and a scan of
// packet modes.
#include <cstdint>

#include "Runtime/Platform/FMOD/SoundLibraryCodec.h"

namespace SampleBanks
{
struct VorbisDecoder;

// The sample a decoder is bound to: where its data lie in the codec's range,
// its length (output stops there) and its seek table (8-byte entries:
// sample position, byte offset of a packet from the data start).
struct VorbisSample
{
    int channels;
    int rate;
    uint32_t setupId;
    uint32_t dataStart; // in the codec's range
    uint32_t dataSize;
    uint32_t length;    // samples per channel
    const unsigned char* seekTable;
    uint32_t seekEntries;
};

VorbisDecoder* CreateVorbisDecoder(bool compact);
void DestroyVorbisDecoder(VorbisDecoder* decoder);

// Attaches the setup the cache holds for the sample's id and channel count
// (33 when there is none) and restarts the synthesis at the data start.
FMOD_RESULT BindVorbisSetup(FMOD_CODEC_STATE* state, VorbisDecoder* decoder, const VorbisSample& sample);
// Up to size / (2 × channels) frames of the bound sample. 22 at its end with
// nothing read; 19 for a packet libvorbis refuses, 33 for one over 6144 bytes.
FMOD_RESULT ReadVorbis(FMOD_CODEC_STATE* state, VorbisDecoder* decoder, void* buffer, unsigned int size,
                       unsigned int* read);
// Moves to a sample position; reading goes on from there.
FMOD_RESULT SetVorbisPosition(FMOD_CODEC_STATE* state, VorbisDecoder* decoder, uint32_t target);
// Moves to a byte offset in the sample's data, with the synthesis restarted.
FMOD_RESULT SetVorbisByteOffset(FMOD_CODEC_STATE* state, VorbisDecoder* decoder, uint32_t offset);

// Drops the synthesis's pending output; the next packet starts it afresh.
void ResetVorbisDecoder(VorbisDecoder* decoder);
// What the decoder itself takes; libvorbis does not report the blocks it
// allocates for the synthesis.
unsigned int VorbisDecoderBytes();

// The library's Vorbis codec (type 28): banks drive it; it opens nothing by
// itself (25).
FMOD_CODEC_DESCRIPTION* VorbisCodec();
} // namespace SampleBanks
