/*
 * Builds a complete bank in memory: a fixed header, a packed 64-bit header per sample with its
 * chunks behind it, an optional name table and the sample data. WriteSampleBank collects the last
 * three in separate buffers, because the fixed header states their sizes, and then joins them.
 * Encode converts a sample to the bank's codec or passes encoded data through. out is cleared only
 * once every sample was accepted, so a false return leaves it as it was.
 */
#include "Runtime/Audio/banks/writer/SampleBankWriter.h"

#include <cstring>

#include "Runtime/Audio/banks/ImaAdpcm.h"
#include "Runtime/Logging/LogAssert.h"

namespace SampleBanks
{
namespace
{
// A rate's index is its code in the sample header, so the order must not change. Other rates are
// written as a chunk.
const int kRates[11] = {4000, 8000, 11000, 12000, 16000, 22050, 24000, 32000, 44100, 48000, 96000};

// Shifting makes the bytes little-endian on any host: 0x11223344 becomes 44 33 22 11. The bank's
// bigEndian option does not affect these fields.
void Put32(std::vector<unsigned char>* out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out->push_back(static_cast<unsigned char>(v >> (8 * i)));
}

void Put64(std::vector<unsigned char>* out, uint64_t v)
{
    Put32(out, static_cast<uint32_t>(v));
    Put32(out, static_cast<uint32_t>(v >> 32));
}

void PutChunk(std::vector<unsigned char>* out, uint32_t type, const void* data, uint32_t size, bool more)
{
    // Bit 0 says that another chunk follows, bits 1 to 24 hold the size and the bits from 25 the
    // type. A last chunk of type 2 with 4 bytes gives 0x04000008.
    Put32(out, (more ? 1u : 0u) | (size << 1) | (type << 25));
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

int BytesPerSample(uint32_t codec)
{
    return codec == 1 ? 1 : codec == 2 ? 2 : 4;
}

bool Encode(const BankOptions& options, const BankSample& sample, std::vector<unsigned char>* data, uint32_t* length)
{
    const uint32_t codec = options.codec;
    *length = sample.length;
    if (codec == 1 || codec == 2 || codec == 5)
    {
        const int bytes = BytesPerSample(codec);
        *data = sample.data;
        // Input bytes are signed: -128 becomes 0, 0 becomes 128 and 127 becomes 255.
        if (codec == 1) // stored unsigned
            for (unsigned char& byte : *data)
                byte = static_cast<unsigned char>(byte + 128);
        // Input is little-endian; each sample's bytes are reversed, so 01 02 03 04 becomes 04 03
        // 02 01. A trailing partial sample is left alone.
        if (options.bigEndian && bytes > 1)
            for (size_t i = 0; i + bytes <= data->size(); i += bytes)
                for (int a = 0, b = bytes - 1; a < b; ++a, --b)
                    std::swap((*data)[i + a], (*data)[i + b]);
        // A length of 0 means to derive it: 4000 bytes of 16-bit stereo give 4000 / (2 * 2) =
        // 1000.
        if (*length == 0)
            *length = static_cast<uint32_t>(sample.data.size() / (bytes * sample.channels));
        return true;
    }
    if (codec == 7)
    {
        // Whole blocks: the last is padded with its final sample's silence.
        const size_t frames = sample.data.size() / (2 * sample.channels);
        if (*length == 0)
            *length = static_cast<uint32_t>(frames);
        // Rounds up: one frame more than a block makes two blocks, and an exact multiple adds
        // none. The buffer below starts as zeros, which become the padding, while length keeps the
        // unpadded frame count.
        const size_t blocks = (frames + kImaBlockSamples - 1) / kImaBlockSamples;
        std::vector<int16_t> pcm(blocks * kImaBlockSamples * sample.channels, 0);
        memcpy(pcm.data(), sample.data.data(), frames * 2 * sample.channels);
        data->assign(blocks * kImaBlockBytes * sample.channels, 0);
        for (size_t b = 0; b < blocks; ++b)
            EncodeImaBlock(pcm.data() + b * kImaBlockSamples * sample.channels, sample.channels,
                           data->data() + b * kImaBlockBytes * sample.channels);
        return true;
    }
    // Data for these codecs come already encoded. No length is derived from them, so the caller
    // has to supply it.
    if (codec == 11 || codec == 15)
    {
        *data = sample.data;
        return true;
    }
    ErrorString("Sample bank writer: unsupported codec");
    return false;
}
} // namespace

bool WriteSampleBank(const BankOptions& options, const std::vector<BankSample>& samples,
                     std::vector<unsigned char>* out)
{
    if (samples.empty())
    {
        ErrorString("Sample bank writer: a bank needs a sample");
        return false;
    }
    std::vector<unsigned char> headers, names, data;
    for (size_t i = 0; i < samples.size(); ++i)
    {
        const BankSample& sample = samples[i];
        if (sample.channels < 1 || sample.channels > kImaMaxChannels || sample.rate <= 0 ||
            (options.codec == 7 && sample.channels > kImaMaxChannels))
        {
            ErrorString("Sample bank writer: a sample needs 1 to 8 channels and a rate");
            return false;
        }
        std::vector<unsigned char> encoded;
        uint32_t length = 0;
        if (!Encode(options, sample, &encoded, &length))
            return false;
        // Offsets are stored in units of 32 bytes, counted from the start of the data section.
        // After 100 bytes the next sample is moved to 128 and stored as 4.
        while (data.size() % 32)
            data.push_back(0);
        // Tested after the padding, when data.size() is the sample's offset: the header has 27
        // bits for the offset in units and 30 for the length.
        if (data.size() / 32 >= (1u << 27) || length >= (1u << 30))
        {
            ErrorString("Sample bank writer: the bank is too large");
            return false;
        }
        int rateIndex = -1;
        for (int r = 0; r < 11; ++r)
            if (kRates[r] == sample.rate)
                rateIndex = r;
        // The header has two bits for the channel count, enough for these four; other counts go
        // into a chunk of type 1.
        const int channelCode = sample.channels == 1 ? 0 : sample.channels == 2 ? 1 : sample.channels == 6 ? 2
                              : sample.channels == 8                          ? 3
                                                                              : -1;
        std::vector<unsigned char> chunks;
        struct Pending
        {
            uint32_t type;
            std::vector<unsigned char> bytes;
        };
        std::vector<Pending> list;
        if (channelCode < 0)
            list.push_back({1, {static_cast<unsigned char>(sample.channels)}});
        if (rateIndex < 0)
        {
            std::vector<unsigned char> b;
            Put32(&b, static_cast<uint32_t>(sample.rate));
            list.push_back({2, b});
        }
        if (sample.loop)
        {
            std::vector<unsigned char> b;
            Put32(&b, sample.loopStart);
            Put32(&b, sample.loopEnd);
            list.push_back({3, b});
        }
        if (!sample.namedMarkers.empty())
        {
            std::vector<unsigned char> b;
            // Each marker takes 260 bytes: its 32-bit value and a zero-filled name field of 256.
            // Longer names are cut to 255 bytes, so a terminator remains.
            for (const auto& marker : sample.namedMarkers)
            {
                Put32(&b, marker.first);
                char name[256] = {};
                strncpy(name, marker.second.c_str(), sizeof(name) - 1);
                b.insert(b.end(), name, name + sizeof(name));
            }
            list.push_back({4, b});
        }
        if (!sample.markers.empty())
        {
            std::vector<unsigned char> b;
            for (uint32_t marker : sample.markers)
                Put32(&b, marker);
            list.push_back({5, b});
        }
        // A negative layout means that the sample has none.
        if (sample.layout >= 0)
            list.push_back({8, {static_cast<unsigned char>(sample.layout)}});
        if (!sample.codecChunk.empty())
            list.push_back({11, sample.codecChunk});
        // Bit 0 announces chunks, bits 1 to 4 hold the rate code, 5 and 6 the channel code, 7 to
        // 33 the offset and 34 to 63 the length. Stereo at 48000 Hz, without chunks and at byte
        // 64, gives 18 + 32 + 256 = 306 below the length. Codes 8 and 0 fill the fields when a
        // chunk gives the real value.
        const uint64_t word = (list.empty() ? 0u : 1u) | (static_cast<uint64_t>(rateIndex < 0 ? 8 : rateIndex) << 1) |
                              (static_cast<uint64_t>(channelCode < 0 ? 0 : channelCode) << 5) |
                              (static_cast<uint64_t>(data.size() / 32) << 7) | (static_cast<uint64_t>(length) << 34);
        Put64(&headers, word);
        for (size_t c = 0; c < list.size(); ++c)
        {
            if (list[c].bytes.size() >= (1u << 24))
            {
                ErrorString("Sample bank writer: a chunk is too large");
                return false;
            }
            PutChunk(&headers, list[c].type, list[c].bytes.data(), static_cast<uint32_t>(list[c].bytes.size()),
                     c + 1 < list.size());
        }
        // Appended only now, because the header above took its offset from data's size before this
        // sample.
        data.insert(data.end(), encoded.begin(), encoded.end());
    }
    bool named = false;
    for (const BankSample& sample : samples)
        named = named || !sample.name.empty();
    // The table holds one offset per sample, counted from its own start, with the terminated names
    // behind it. Names "a" and "bc" get offsets 8 and 10, 13 bytes in all. Once one sample is
    // named, unnamed ones get an empty string; with no names the section is empty.
    if (named)
    {
        const uint32_t table = static_cast<uint32_t>(4 * samples.size());
        names.resize(table);
        for (size_t i = 0; i < samples.size(); ++i)
        {
            const uint32_t at = static_cast<uint32_t>(names.size());
            memcpy(names.data() + 4 * i, &at, 4); // the writer runs little-endian
            names.insert(names.end(), samples[i].name.begin(), samples[i].name.end());
            names.push_back(0);
        }
    }
    out->clear();
    out->insert(out->end(), {'F', 'S', 'B', '5'});
    Put32(out, options.version == 0 ? 0u : 1u);
    Put32(out, static_cast<uint32_t>(samples.size()));
    Put32(out, static_cast<uint32_t>(headers.size()));
    Put32(out, static_cast<uint32_t>(names.size()));
    Put32(out, static_cast<uint32_t>(data.size()));
    Put32(out, options.codec);
    Put32(out, options.vorbisPacking);
    Put32(out, options.bigEndian ? 1u : 0u);
    // Version 0 has one more word here, which makes its fixed header 64 bytes long instead of 60.
    if (options.version == 0)
        Put32(out, 0);
    Put64(out, options.headerValue);
    out->insert(out->end(), options.hash, options.hash + 16);
    out->insert(out->end(), headers.begin(), headers.end());
    out->insert(out->end(), names.begin(), names.end());
    out->insert(out->end(), data.begin(), data.end());
    return true;
}
} // namespace SampleBanks
