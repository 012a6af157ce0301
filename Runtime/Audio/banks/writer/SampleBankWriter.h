#pragma once
// Writes sample banks the reader opens: PCM8/16/float as given, IMA ADPCM
// encoded from 16-bit PCM, MPEG frames and Vorbis packets as given.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace SampleBanks
{
struct BankSample
{
    int channels = 1;
    int rate = 44100;
    // PCM8 (signed), PCM16 and float: the samples, interleaved, in native
    // order. ADPCM: 16-bit PCM to encode. MPEG and Vorbis: the encoded bytes.
    std::vector<unsigned char> data;
    uint32_t length = 0; // samples per channel; 0: from the data (PCM, ADPCM)
    std::string name;
    bool loop = false;
    uint32_t loopStart = 0, loopEnd = 0;
    std::vector<std::pair<uint32_t, std::string>> namedMarkers;
    std::vector<uint32_t> markers;
    int layout = -1; // the layout chunk's value; -1: none
    std::vector<unsigned char> codecChunk; // Vorbis information, as given
};

struct BankOptions
{
    uint32_t codec = 2; // 1 PCM8, 2 PCM16, 5 float, 7 IMA ADPCM, 11 MPEG, 15 Vorbis
    int version = 1;    // 0: the 64-byte header
    bool bigEndian = false; // 16-bit and float data written byte-swapped, flags bit 0
    uint32_t vorbisPacking = 0;
    uint64_t headerValue = 0;
    unsigned char hash[16] = {};
};

// False (and an error logged) for a codec or sample the bank cannot hold.
bool WriteSampleBank(const BankOptions& options, const std::vector<BankSample>& samples,
                     std::vector<unsigned char>* out);
} // namespace SampleBanks
