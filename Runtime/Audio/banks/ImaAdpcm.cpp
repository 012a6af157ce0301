/*
 * Encodes and decodes 64-sample IMA ADPCM blocks for one to eight channels. A per-channel state of
 * predictor and step index runs through precomputed tables, and the encoder runs the decoder's own
 * step after each code so that both sides stay in agreement. Around that core, the block functions
 * arrange bytes in three layouts: plain for mono, 4-byte groups for stereo and 2-byte units for
 * more channels.
 */
#include "Runtime/Audio/banks/ImaAdpcm.h"

#include <cstring>

namespace SampleBanks
{
namespace
{
const int16_t kSteps[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// Small codes shrink the step by one index and large ones grow it by 2 to 8. The two halves are
// equal because bit 3 is only the sign.
const int8_t kIndexStep[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

// Each (step index, code) pair's signed difference and next index, so a
// sample costs two loads, an add and a clamp.
struct ImaTables
{
    int32_t diff[89][16];
    uint8_t next[89][16];

    ImaTables()
    {
        for (int index = 0; index < 89; ++index)
            for (unsigned code = 0; code < 16; ++code)
            {
                const int step = kSteps[index];
                // The eighth of the step is added for each code, so even code 0 moves the
                // predictor once the step is 8 or more. For step 16, code 5 gives 2 + 16 + 4 = 22
                // and code 13 gives -22.
                int d = step >> 3;
                if (code & 4) d += step;
                if (code & 2) d += step >> 1;
                if (code & 1) d += step >> 2;
                diff[index][code] = (code & 8) ? -d : d;
                const int n = index + kIndexStep[code];
                // Clamping here keeps every stored next index within 0 to 88, so Decode needs no
                // range check as long as it starts from a valid index.
                next[index][code] = static_cast<uint8_t>(n < 0 ? 0 : n > 88 ? 88 : n);
            }
    }
};

const ImaTables g_Tables;

struct ImaChannel
{
    int predictor;
    int index;

    int16_t Decode(unsigned code)
    {
        // The difference is looked up with the old index; the index moves on only afterwards.
        // Swapping the two would scale the code by the wrong step.
        predictor += g_Tables.diff[index][code];
        predictor = predictor < -32768 ? -32768 : predictor > 32767 ? 32767 : predictor;
        index = g_Tables.next[index][code];
        return static_cast<int16_t>(predictor);
    }

    unsigned Encode(int sample)
    {
        // Picks the code whose decoded value the decoder will reproduce.
        const int step = kSteps[index];
        // Held as int because two 16-bit samples can differ by up to 65535.
        int delta = sample - predictor;
        unsigned code = 0;
        if (delta < 0) { code = 8; delta = -delta; }
        // Each test takes off the part of the step its bit stands for. With step 16, predictor 100
        // and sample 125 the delta 25 sets bit 4 and leaves 9, then sets bit 2 and leaves 1,
        // giving code 6, which decodes to 100 + 26 = 126.
        if (delta >= step) { code |= 4; delta -= step; }
        if (delta >= step >> 1) { code |= 2; delta -= step >> 1; }
        if (delta >= step >> 2) code |= 1;
        // Moves the predictor to the decoded value, not to the input sample, so rounding errors
        // are corrected by the next code and do not add up.
        Decode(code);
        return code;
    }
};

bool Header(const unsigned char* h, ImaChannel* channel, int16_t* first)
{
    *first = static_cast<int16_t>(h[0] | (h[1] << 8));
    channel->predictor = *first;
    channel->index = h[2];
    // An index above 88 would read past the tables, so callers must not decode after false. The
    // first sample has been written by then.
    return h[2] <= 88;
}

bool DecodeMono(const unsigned char* block, int channels, int16_t* out)
{
    ImaChannel state;
    if (!Header(block, &state, out))
        return false;
    // The header supplies sample 0, so 63 codes follow. The last, n = 62, is the low half of byte
    // 35, and that byte's high half is unused.
    for (int n = 0; n < kImaBlockSamples - 1; ++n)
        out[(n + 1) * channels] = state.Decode((block[4 + n / 2] >> ((n & 1) * 4)) & 15);
    return true;
}
} // namespace

bool DecodeImaBlock(const unsigned char* in, int channels, int16_t* out)
{
    if (channels == 1)
        return DecodeMono(in, 1, out);
    if (channels == 2)
    {
        ImaChannel state[2];
        if (!Header(in, &state[0], out) || !Header(in + 4, &state[1], out + 1))
            return false;
        // Groups of 4 bytes (8 codes) alternate between the channels; the
        // last code of each channel's block is unused.
        // Both channels in one loop: their decodes do not wait on each other.
        ImaChannel left = state[0], right = state[1];
        const unsigned char* codes = in + 8;
        for (int group = 0; group < 8; ++group, codes += 8)
        {
            // Frame 0 came from the headers, so group 1 starts at frame 9, which is out + 18.
            int16_t* o = out + (1 + group * 8) * 2;
            // Seven groups of 8 codes make 56; the last group gives 7 more, as three full bytes
            // and one low half, for 63 in total.
            const int pairs = group == 7 ? 3 : 4;
            for (int i = 0; i < pairs; ++i)
            {
                o[4 * i] = left.Decode(codes[i] & 15);
                o[4 * i + 1] = right.Decode(codes[4 + i] & 15);
                o[4 * i + 2] = left.Decode(codes[i] >> 4);
                o[4 * i + 3] = right.Decode(codes[4 + i] >> 4);
            }
            if (group == 7)
            {
                o[12] = left.Decode(codes[3] & 15);
                o[13] = right.Decode(codes[7] & 15);
            }
        }
        return true;
    }
    unsigned char block[kImaBlockBytes];
    for (int c = 0; c < channels; ++c)
    {
        // Gathers one channel's 18 two-byte units into a plain mono block. With 6 channels, unit 1
        // of channel 2 comes from byte 2 * (6 + 2) = 16.
        for (int k = 0; k < kImaBlockBytes / 2; ++k)
            memcpy(block + 2 * k, in + 2 * (k * channels + c), 2);
        if (!DecodeMono(block, channels, out + c))
            return false;
    }
    return true;
}

void EncodeImaBlock(const int16_t* in, int channels, unsigned char* out)
{
    unsigned char blocks[kImaMaxChannels][kImaBlockBytes];
    for (int c = 0; c < channels; ++c)
    {
        unsigned char* block = blocks[c];
        ImaChannel state{in[c], 0};
        // Starting near half the first difference keeps a loud attack from
        // smearing over the block's first codes.
        const int firstDelta = in[channels + c] - in[c];
        int index = 0;
        // Finds the first step not below half the difference: a first difference of 1000 looks for
        // 500, passes 494 and stops at 544, index 45. The bound of 88 holds for the largest
        // differences.
        while (index < 88 && kSteps[index] < (firstDelta < 0 ? -firstDelta : firstDelta) / 2)
            ++index;
        state.index = index;
        block[0] = static_cast<unsigned char>(in[c] & 0xFF);
        block[1] = static_cast<unsigned char>((in[c] >> 8) & 0xFF);
        block[2] = static_cast<unsigned char>(index);
        block[3] = 0;
        // The codes are ORed in half a byte at a time, so the bytes must start at zero.
        memset(block + 4, 0, 32);
        for (int n = 0; n < kImaBlockSamples - 1; ++n)
            block[4 + n / 2] |= static_cast<unsigned char>(state.Encode(in[(n + 1) * channels + c]) << ((n & 1) * 4));
    }
    if (channels == 1)
        memcpy(out, blocks[0], kImaBlockBytes);
    else if (channels == 2)
    {
        memcpy(out, blocks[0], 4);
        memcpy(out + 4, blocks[1], 4);
        // Puts the codes in the order the stereo decoder reads: 4 bytes of the left channel, then
        // 4 of the right, eight times, after both headers.
        for (int group = 0; group < 8; ++group)
            for (int c = 0; c < 2; ++c)
                memcpy(out + 8 + (group * 2 + c) * 4, blocks[c] + 4 + group * 4, 4);
    }
    else
        for (int c = 0; c < channels; ++c)
            for (int k = 0; k < kImaBlockBytes / 2; ++k)
                memcpy(out + 2 * (k * channels + c), blocks[c] + 2 * k, 2);
}
} // namespace SampleBanks
