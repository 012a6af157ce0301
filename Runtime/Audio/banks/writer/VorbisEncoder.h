#pragma once
// Vorbis samples for banks, from libvorbisenc: the encoder's packets with
// their end positions, and their packing into a bank sample (packet headers,
// one seek entry per second, the setup embedded or named by its id).
#include <cstdint>
#include <vector>

#include "Runtime/Audio/banks/writer/SampleBankWriter.h"

namespace SampleBanks
{
struct VorbisPackets
{
    int channels = 0;
    int rate = 0;
    uint32_t length = 0; // frames encoded
    std::vector<unsigned char> identification, comment, setup;
    std::vector<std::vector<unsigned char>> packets; // audio packets, in order
    std::vector<int64_t> granules;                   // each packet's end position (libvorbisenc's)
    std::vector<int> blocks;                         // each packet's block size
};

// The three header packets only. False (logged) for settings whose blocks
// are not 256 and 2048 samples: libvorbisenc makes those only at 32 kHz or
// more and quality 0 or more.
bool MakeVorbisHeaders(int channels, int rate, float quality, VorbisPackets* out);

// Encodes interleaved 16-bit PCM. Same refusals.
bool EncodeVorbis(const int16_t* pcm, uint32_t frames, int channels, int rate, float quality, VorbisPackets* out);

// Fills the sample's data, length, channels, rate and Vorbis chunk. A compact
// sample names its setup by id only, so the id must be a built-in one.
bool PackVorbisSample(const VorbisPackets& packets, bool compact, BankSample* sample);
} // namespace SampleBanks
