/*
 * Tests the bank codec from two sides. Some tests call its functions directly on a bank in memory,
 * which also shows where the codec read and sought; others open a bank through an FMOD system in
 * pull mode and check the mixed output. Banks come from the writer, at times with single fields
 * overwritten, or are put together by hand. They are laid out as a 60-byte header, the sample
 * headers, the name table and the data. Opens of a hashed bank share headers in one table, so a
 * successful open has to be closed before its test ends.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Audio/banks/ImaAdpcm.h"
#include "Runtime/Audio/banks/SampleBank.h"
#include "Runtime/Audio/banks/writer/SampleBankWriter.h"
#include "Runtime/Platform/FMOD/SoundLibrary.h"
#include "tests/Audio/SampleBanks/MemoryCodecFile.h"
#include "tests/Platform/FMOD/SoundLibraryTestUtilities.h"

using namespace SampleBanks;

namespace
{
// A bank in memory that records what the reader asks of the file.
struct MemoryFile : MemoryCodecFile
{
    // Access recording is switched on here; the seek and shared-header tests rely on seeks and
    // readsAt.
    explicit MemoryFile(std::vector<unsigned char> data) : MemoryCodecFile(std::move(data), true) {}

    FMOD_RESULT Open(FMOD_MODE mode = FMOD_SOFTWARE, FMOD_CREATESOUNDEXINFO* exinfo = nullptr)
    {
        return SampleBankCodec()->open(&state, mode, exinfo);
    }
    void Close() { SampleBankCodec()->close(&state); }
    FMOD_CODEC_WAVEFORMAT Format(int index)
    {
        FMOD_CODEC_WAVEFORMAT format{};
        EXPECT_EQ(FMOD_OK, SampleBankCodec()->getwaveformat(&state, index, &format));
        return format;
    }
    // Reads from the start of the sample. The result is cut to the bytes that arrived, so asking
    // for too much tells the sample's length: 20000 values asked of an 11520-sample MPEG sound
    // give 11520. Such a short read still has to return FMOD_OK.
    template<class T>
    std::vector<T> Read(int subsound, unsigned int count)
    {
        std::vector<T> out(count);
        EXPECT_EQ(FMOD_OK, SampleBankCodec()->setposition(&state, subsound, 0, FMOD_TIMEUNIT_PCM));
        unsigned int got = 0;
        EXPECT_EQ(FMOD_OK, SampleBankCodec()->read(&state, out.data(), count * sizeof(T), &got));
        out.resize(got / sizeof(T));
        return out;
    }
};

std::vector<unsigned char> Bytes(const void* data, size_t size)
{
    const unsigned char* p = static_cast<const unsigned char*>(data);
    return std::vector<unsigned char>(p, p + size);
}

BankSample Pcm16(int channels, int frames, int rate = 44100)
{
    BankSample sample;
    sample.channels = channels;
    sample.rate = rate;
    std::vector<int16_t> pcm(static_cast<size_t>(frames) * channels);
    // The ramp makes a sample's position readable from its value: 370 is index 10. It wraps past
    // index 885, where 885 * 37 = 32745 is the last value that fits 16 bits.
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<int16_t>(i * 37);
    sample.data = Bytes(pcm.data(), pcm.size() * 2);
    return sample;
}

std::vector<unsigned char> Write(const BankOptions& options, const std::vector<BankSample>& samples)
{
    std::vector<unsigned char> out;
    EXPECT_TRUE(WriteSampleBank(options, samples, &out));
    return out;
}

// A bank around hand-made sample headers, for fields the writer never sets.
std::vector<unsigned char> RawBank(uint32_t codec, const std::vector<unsigned char>& headers, uint32_t count,
                                   uint32_t dataSize)
{
    std::vector<unsigned char> out(60, 0);
    memcpy(out.data(), "FSB5", 4);
    // The words from byte 4 on: version 1, sample count, size of the sample headers, size of the
    // name table (none), data size and codec. The offsets 8, 12, 16, 20 and 24 used in the tests
    // follow from this order.
    const uint32_t fields[6] = {1, count, static_cast<uint32_t>(headers.size()), 0, dataSize, codec};
    memcpy(out.data() + 4, fields, sizeof(fields));
    out.insert(out.end(), headers.begin(), headers.end());
    out.resize(out.size() + dataSize, 0);
    return out;
}

// Writes the low byte first whatever the machine's order: 22050, which is 0x5622, becomes 22 56 00
// 00.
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

uint32_t Get32(const std::vector<unsigned char>& b, size_t at)
{
    uint32_t v;
    memcpy(&v, b.data() + at, 4);
    return v;
}

void Set32(std::vector<unsigned char>* b, size_t at, uint32_t v)
{
    memcpy(b->data() + at, &v, 4);
}

class SampleBankTest : public ::testing::Test
{
protected:
    // The table is checked on both sides of a test, so an open that was not closed, or a failed
    // one that left an entry, is reported by the test that caused it.
    void SetUp() override { ASSERT_EQ(0, SharedHeaderCount()); }
    void TearDown() override { EXPECT_EQ(0, SharedHeaderCount()); }
};
} // namespace

TEST_F(SampleBankTest, RefusesDamagedOrUnsupportedBanks)
{
    BankOptions pcm16;
    // Many cases below change one field of this valid bank, so a refusal can be put down to that
    // field.
    const std::vector<unsigned char> good = Write(pcm16, {Pcm16(2, 1000)});
    BankSample withLayout = Pcm16(2, 100);
    withLayout.layout = 1; // the chunk header sits at 60 + 8
    BankOptions mpeg;
    mpeg.codec = 11;
    BankSample sixChannels;
    sixChannels.channels = 6;
    sixChannels.length = 1152;
    sixChannels.data.assign(100, 0);
    struct Case
    {
        const char* what;
        std::vector<unsigned char> bank;
        FMOD_MODE mode;
        FMOD_RESULT expected;
    };
    std::vector<Case> cases;
    auto add = [&](const char* what, std::vector<unsigned char> bank, FMOD_RESULT expected,
                   FMOD_MODE mode = FMOD_SOFTWARE) { cases.push_back({what, std::move(bank), mode, expected}); };
    std::vector<unsigned char> b = good;
    memcpy(b.data(), "FSB4", 4);
    add("magic FSB4", b, FMOD_ERR_FORMAT);
    b = good, Set32(&b, 4, 2);
    add("version 2", b, FMOD_ERR_FORMAT);
    b = good, Set32(&b, 8, 0);
    add("no samples", b, FMOD_ERR_FILE_BAD);
    b = good, Set32(&b, 24, 3);
    add("codec 3", b, FMOD_ERR_FORMAT);
    // Bits 1 to 4 of the header word hold the rate index. The byte is 0x30 here; clearing the four
    // bits and putting in 11 gives 0x36 and leaves the channel bits alone.
    b = good, b[60] = static_cast<unsigned char>((b[60] & ~0x1E) | (11 << 1));
    add("rate index 11", b, FMOD_ERR_INTERNAL);
    // A chunk header keeps a more-follows flag in bit 0, the payload size in bits 1 to 24 and the
    // type from bit 25 up. The mask keeps flag and size, so the type alone changes to 6. With type
    // 2, in the next case, the same 1-byte payload is too short for a rate, which takes 4 bytes.
    b = Write(pcm16, {withLayout}), Set32(&b, 68, (Get32(b, 68) & 0x1FFFFFF) | (6u << 25));
    add("chunk type 6", b, FMOD_ERR_FORMAT);
    b = Write(pcm16, {withLayout}), Set32(&b, 68, (Get32(b, 68) & 0x1FFFFFF) | (2u << 25));
    add("rate chunk of 1 byte", b, FMOD_ERR_INTERNAL);
    b = good, Set32(&b, 32, 2);
    add("hardware bank, software mode", b, FMOD_ERR_FORMAT, FMOD_SOFTWARE);
    b = Write([] { BankOptions o; o.bigEndian = true; return o; }(), {Pcm16(2, 10)});
    // With FMOD_OPENMEMORY_POINT the samples stay in the caller's memory, where big-endian data
    // can't be swapped without writing to it, so the open has to fail.
    add("swapped PCM16 in place", b, FMOD_ERR_MEMORY_CANTPOINT, FMOD_OPENMEMORY_POINT);
    add("6-channel MPEG sample", Write(mpeg, {sixChannels}), FMOD_ERR_TOOMANYCHANNELS);
    // Two samples (13 + 8 header bytes); the stated headers size loses 4
    // bytes to the name table, so the second header runs past it.
    b = Write(pcm16, {withLayout, Pcm16(1, 10)}), Set32(&b, 12, 17), Set32(&b, 16, 4);
    // The two sizes still add up to the 21 bytes written, so the data start where they did and the
    // total size gives nothing away. The second header would take bytes 13 to 20, but the headers
    // now end after 17.
    add("sample header past the headers", b, FMOD_ERR_FILE_BAD);
    b = good, Set32(&b, 20, Get32(b, 20) + 1);
    add("data past the end of the file", b, FMOD_ERR_FILE_BAD);
    // At 8 bytes for each header this count asks for about 16 GiB, a product that does not fit 32
    // bits, so the check against the headers size must not wrap.
    b = good, Set32(&b, 8, 0x7FFFFFFF);
    add("sample count beyond the headers", b, FMOD_ERR_FILE_BAD);
    b = good, b.resize(40);
    add("truncated header", b, FMOD_ERR_FORMAT);
    for (Case& c : cases)
    {
        MemoryFile file(c.bank);
        EXPECT_EQ(c.expected, file.Open(c.mode)) << c.what;
        // A failed open is not followed by close, so it must free its own state and leave no
        // pointer to it.
        EXPECT_EQ(nullptr, file.state.plugindata) << c.what;
    }

    MemoryFile three(Write(pcm16, {Pcm16(1, 10), Pcm16(1, 10), Pcm16(1, 10)}));
    // The bank's samples are 0 to 2; an inclusion list that names 5 is an error and is not passed
    // over.
    int list[1] = {5};
    FMOD_CREATESOUNDEXINFO info{};
    info.cbsize = sizeof(info);
    info.numsubsounds = 1;
    info.inclusionlist = list;
    EXPECT_EQ(FMOD_ERR_INVALID_PARAM, three.Open(FMOD_SOFTWARE, &info));
}

TEST_F(SampleBankTest, SampleInformationFromHeaderWordAndChunks)
{
    // 44,100 Hz, stereo, offset 0, 1000 samples.
    const uint64_t word = 0x00000FA000000030ull;
    BankOptions options;
    std::vector<unsigned char> written = Write(options, {Pcm16(2, 1000)});
    uint64_t stored;
    // In the word, bit 0 says whether chunks follow, bits 1 to 4 give the rate (8 is 44,100 Hz),
    // bits 5 and 6 the channels (1 is stereo), and the bits from 34 up the length: 1000 << 34 puts
    // 4000, or 0xFA0, in the upper half.
    memcpy(&stored, written.data() + 60, 8);
    EXPECT_EQ(word, stored);

    struct Case
    {
        const char* what;
        uint32_t codec;
        std::vector<std::pair<uint32_t, std::vector<unsigned char>>> chunks;
        int channels, rate, blockAlign, loopStart, loopEnd;
        unsigned int mask;
        FMOD_MODE mode = FMOD_SOFTWARE;
    };
    // The channel field is a code and not a count: 2 stands for six channels.
    const uint64_t six = (word & ~0x60ull) | (2u << 5);
    // A chunk overrides the header word: 22 56 00 00 is 22050 Hz. A loop from 500 (F4 01) to 400
    // (90 01) runs backwards and falls back to the whole sample, 0 to 999. The block size is one
    // frame for PCM, 2 * 36 = 72 bytes for stereo ADPCM, and 1152 * 4 = 4608 bytes for a decoded
    // stereo MPEG frame.
    const std::vector<Case> cases = {
        {"plain", 2, {}, 2, 44100, 4, 0, 999, 0},
        {"mono 22050 by chunks", 2, {{1, {1}}, {2, {0x22, 0x56, 0, 0}}}, 1, 22050, 2, 0, 999, 0},
        {"loop start after end", 2, {{3, {0xF4, 1, 0, 0, 0x90, 1, 0, 0}}}, 2, 44100, 4, 0, 999, 0},
        {"loop kept", 2, {{3, {100, 0, 0, 0, 200, 0, 0, 0}}}, 2, 44100, 4, 100, 200, 0},
        {"ADPCM kept compressed", 7, {}, 2, 44100, 72, 0, 999, 0, FMOD_SOFTWARE | FMOD_CREATECOMPRESSEDSAMPLE},
        {"MPEG kept compressed", 11, {}, 2, 44100, 4608, 0, 999, 0, FMOD_SOFTWARE | FMOD_CREATECOMPRESSEDSAMPLE},
        {"4 channels", 2, {{1, {4}}}, 4, 44100, 8, 0, 999, 0x33},
        {"layout 1", 2, {{8, {1}}}, 2, 44100, 4, 0, 999, 0x20000000},
    };
    for (const Case& c : cases)
    {
        std::vector<unsigned char> headers;
        Put64(&headers, word | (c.chunks.empty() ? 0 : 1));
        // The comma joins a chunk's header and its payload into one loop step. The first of the
        // two chunks in the mono case gets 1 | 1 << 1 | 1 << 25, or 0x02000003.
        for (size_t i = 0; i < c.chunks.size(); ++i)
            Put32(&headers, (i + 1 < c.chunks.size() ? 1u : 0u) |
                                (static_cast<uint32_t>(c.chunks[i].second.size()) << 1) | (c.chunks[i].first << 25)),
                headers.insert(headers.end(), c.chunks[i].second.begin(), c.chunks[i].second.end());
        MemoryFile file(RawBank(c.codec, headers, 1, 4000));
        ASSERT_EQ(FMOD_OK, file.Open(c.mode)) << c.what;
        const FMOD_CODEC_WAVEFORMAT f = file.Format(0);
        EXPECT_EQ(c.channels, f.channels) << c.what;
        EXPECT_EQ(c.rate, f.frequency) << c.what;
        EXPECT_EQ(1000u, f.lengthpcm) << c.what;
        // With a single sample the byte length runs to the end of the data, so it is 4000 for the
        // mono and ADPCM cases too and is not worked out from the format.
        EXPECT_EQ(4000u, f.lengthbytes) << c.what;
        EXPECT_EQ(c.blockAlign, f.blockalign) << c.what;
        EXPECT_EQ(c.loopStart, f.loopstart) << c.what;
        EXPECT_EQ(c.loopEnd, f.loopend) << c.what;
        EXPECT_EQ(c.mask, f.channelmask) << c.what;
        file.Close();
    }
    std::vector<unsigned char> headers;
    Put64(&headers, six);
    MemoryFile file(RawBank(2, headers, 1, 12000));
    ASSERT_EQ(FMOD_OK, file.Open());
    EXPECT_EQ(0x3Fu, file.Format(0).channelmask);
    file.Close();
}

TEST_F(SampleBankTest, MonoSampleInStereoBankReadsOnBothSides)
{
    BankOptions options;
    MemoryFile file(Write(options, {Pcm16(1, 8), Pcm16(2, 8)}));
    ASSERT_EQ(FMOD_OK, file.Open());
    EXPECT_EQ(2, file.state.numsubsounds);
    EXPECT_EQ(1, file.Format(0).channels);
    // A direct read gives the mono sample with the stereo sample's channel count, although Format
    // still reports 1. Eight mono frames thus come out as 16 values, each one doubled.
    const std::vector<int16_t> mono = file.Read<int16_t>(0, 16);
    ASSERT_EQ(16u, mono.size());
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(static_cast<int16_t>(i * 37), mono[2 * i]);
        EXPECT_EQ(mono[2 * i], mono[2 * i + 1]);
    }
    file.Close();
}

// Opened as System sounds, each sample of a bank mixing channel counts keeps
// its own count: a mono sample is neither widened nor halved in length,
// whether it comes before or after a stereo one.
TEST_F(SampleBankTest, MixedChannelBankOpensAsSystemSounds)
{
    FMOD::System* system = MakePullSystem();
    ASSERT_EQ(FMOD_OK, system->registerCodec(SampleBankCodec(), nullptr, 100));
    // At 48 kHz, the mixer's own rate, nothing is resampled, so a pulled frame can be matched to
    // one sample.
    std::vector<BankSample> samples = {Pcm16(1, 64, 48000), Pcm16(2, 16, 48000), Pcm16(1, 48, 48000)};
    samples[2].markers = {40};
    const std::vector<unsigned char> bank = Write(BankOptions{}, samples);
    // Kept compressed, each channel's decoder reads with its sample's count too.
    for (FMOD_MODE kind : {FMOD_CREATESAMPLE, FMOD_CREATESTREAM, FMOD_CREATECOMPRESSEDSAMPLE})
    {
        FMOD_CREATESOUNDEXINFO info{};
        info.cbsize = sizeof(info);
        info.length = static_cast<unsigned int>(bank.size());
        info.suggestedsoundtype = FMOD_SOUND_TYPE_FSB;
        FMOD::Sound* sound = nullptr;
        ASSERT_EQ(FMOD_OK, system->createSound(reinterpret_cast<const char*>(bank.data()),
                                               FMOD_OPENMEMORY | FMOD_SOFTWARE | kind, &info, &sound));
        const struct
        {
            int channels;
            unsigned int frames;
        } expected[] = {{1, 64}, {2, 16}, {1, 48}};
        for (int i = 0; i < 3; ++i)
        {
            FMOD::Sound* sub = nullptr;
            ASSERT_EQ(FMOD_OK, sound->getSubSound(i, &sub));
            int channels = 0;
            ASSERT_EQ(FMOD_OK, sub->getFormat(nullptr, &channels, nullptr));
            unsigned int length = 0;
            ASSERT_EQ(FMOD_OK, sub->getLength(&length, FMOD_TIMEUNIT_PCM));
            EXPECT_EQ(expected[i].channels, channels) << i << " mode " << kind;
            EXPECT_EQ(expected[i].frames, length) << i << " mode " << kind;
        }
        int points = 0;
        FMOD::Sound* last = nullptr;
        ASSERT_EQ(FMOD_OK, sound->getSubSound(2, &last));
        ASSERT_EQ(FMOD_OK, last->getNumSyncPoints(&points));
        EXPECT_EQ(1, points);
        // Mono sample i holds i * 37: frame 10 of the mix is sample 10,
        // panned to the centre.
        PlayNow(system, last);
        // Pulled data are stereo, so frame 10 is out[20] and out[21]: 370 / 32768 * 0.7071 is
        // about 0.00798 on each side.
        const std::vector<float> out = Pull(system, 16);
        EXPECT_NEAR(370.0f / 32768.0f * 0.70710678f, out[20], 1e-4f) << kind;
        EXPECT_NEAR(out[20], out[21], 1e-6f);
        EXPECT_EQ(FMOD_OK, sound->release());
    }
    EXPECT_EQ(FMOD_OK, system->release());
}

// Samples of more than two channels play folded to stereo: front speakers to
// their side, centre and surrounds at -3 dB, LFE dropped; loud sums clamp.
TEST_F(SampleBankTest, WideSamplesFoldToStereo)
{
    FMOD::System* system = MakePullSystem();
    ASSERT_EQ(FMOD_OK, system->registerCodec(SampleBankCodec(), nullptr, 100));
    constexpr float h = 0.70710678f;
    // The first row gives left = 1000 + 0.7071 * (3000 + 5000), about 6657, and right = 2000 +
    // 0.7071 * (3000 + 6000), about 8364; the 4000 of the LFE appears in neither. The last row
    // would reach 51213 either way and must stop at 32767 and -32768.
    const struct
    {
        std::vector<int16_t> frame;
        int layout;
        float left, right; // in 16-bit units
    } cases[] = {
        // FL FR FC LFE BL BR (mask 0x3F)
        {{1000, 2000, 3000, 4000, 5000, 6000}, -1, 1000 + h * 8000, 2000 + h * 9000},
        // a layout flag names no speakers: the usual 5.1 layout
        {{1000, 2000, 3000, 4000, 5000, 6000}, 1, 1000 + h * 8000, 2000 + h * 9000},
        // FL FR FC LFE BL BR SL SR
        {{100, 200, 300, 400, 500, 600, 700, 800}, -1, 100 + h * 1500, 200 + h * 1700},
        // FL FR BL BR (0x33)
        {{1000, -1000, 2000, -2000}, -1, 1000 + h * 2000, -1000 - h * 2000},
        {{30000, -30000, 0, 0, 30000, -30000}, -1, 32767, -32768},
    };
    for (const auto& c : cases)
    {
        BankSample sample;
        sample.channels = static_cast<int>(c.frame.size());
        sample.rate = 48000;
        sample.layout = c.layout;
        // The 32 frames are all the same, so the level does not depend on which frame the check
        // picks.
        for (int f = 0; f < 32; ++f)
            sample.data.insert(sample.data.end(), reinterpret_cast<const unsigned char*>(c.frame.data()),
                               reinterpret_cast<const unsigned char*>(c.frame.data() + c.frame.size()));
        const std::vector<unsigned char> bank = Write(BankOptions{}, {sample});
        FMOD_CREATESOUNDEXINFO info{};
        info.cbsize = sizeof(info);
        info.length = static_cast<unsigned int>(bank.size());
        info.suggestedsoundtype = FMOD_SOUND_TYPE_FSB;
        // Streams fold each piece as they read it.
        for (FMOD_MODE kind : {FMOD_CREATESAMPLE, FMOD_CREATESTREAM})
        {
            FMOD::Sound* sound = nullptr;
            ASSERT_EQ(FMOD_OK, system->createSound(reinterpret_cast<const char*>(bank.data()),
                                                   FMOD_OPENMEMORY | FMOD_SOFTWARE | kind, &info, &sound));
            FMOD::Sound* sub = nullptr;
            ASSERT_EQ(FMOD_OK, sound->getSubSound(0, &sub));
            unsigned int length = 0;
            ASSERT_EQ(FMOD_OK, sub->getLength(&length, FMOD_TIMEUNIT_PCM));
            EXPECT_EQ(32u, length);
            PlayNow(system, sub);
            const std::vector<float> out = Pull(system, 16);
            // The fold already gives stereo, so the centre-pan factor of a mono sample does not
            // apply here.
            EXPECT_NEAR(c.left / 32768.0f, out[20], 1e-4f) << c.frame.size() << " mode " << kind;
            EXPECT_NEAR(c.right / 32768.0f, out[21], 1e-4f) << c.frame.size() << " mode " << kind;
            EXPECT_EQ(FMOD_OK, sound->release());
        }
    }
    EXPECT_EQ(FMOD_OK, system->release());
}

// A sample header may claim any length: opened as a System sound, the
// decoded data grow with what the bank holds, not with the claim.
unsigned int g_LargestBlock = 0;
TEST_F(SampleBankTest, ClaimedLengthDoesNotSizeTheSystemSound)
{
    // The hooks go in before the System is created, so its blocks come from them from the start.
    // They note the largest single request and not the total.
    ASSERT_EQ(FMOD_OK, FMOD_Memory_Initialize(
                           [](unsigned int size, FMOD_MEMORY_TYPE, const char*) -> void* {
                               g_LargestBlock = std::max(g_LargestBlock, size);
                               return malloc(size);
                           },
                           [](void* p, unsigned int size, FMOD_MEMORY_TYPE, const char*) -> void* {
                               g_LargestBlock = std::max(g_LargestBlock, size);
                               return realloc(p, size);
                           },
                           [](void* p, FMOD_MEMORY_TYPE, const char*) { free(p); }));
    g_LargestBlock = 0;
    FMOD::System* system = MakePullSystem();
    ASSERT_EQ(FMOD_OK, system->registerCodec(SampleBankCodec(), nullptr, 100));
    std::vector<unsigned char> bank = Write(BankOptions{}, {Pcm16(2, 100)});
    // The header word's top 30 bits: the length in samples.
    uint64_t word = 0;
    memcpy(&word, bank.data() + 60, 8);
    // The length field was 100, or 0x64; with these bits it reads 0x3FFFFFF4, over a billion
    // samples. At 4 bytes each that is just under 4 GiB, so the claimed size still fits 32 bits
    // and could really be asked for.
    word |= 0x3FFFFFF0ull << 34;
    memcpy(bank.data() + 60, &word, 8);
    FMOD_CREATESOUNDEXINFO info{};
    info.cbsize = sizeof(info);
    info.length = static_cast<unsigned int>(bank.size());
    info.suggestedsoundtype = FMOD_SOUND_TYPE_FSB;
    FMOD::Sound* sound = nullptr;
    ASSERT_EQ(FMOD_OK, system->createSound(reinterpret_cast<const char*>(bank.data()),
                                           FMOD_OPENMEMORY | FMOD_SOFTWARE, &info, &sound));
    FMOD::Sound* sub = nullptr;
    ASSERT_EQ(FMOD_OK, sound->getSubSound(0, &sub));
    unsigned int length = 0;
    ASSERT_EQ(FMOD_OK, sub->getLength(&length, FMOD_TIMEUNIT_PCM));
    // The bank holds 400 data bytes, which are 100 stereo samples, and that is the length
    // reported.
    EXPECT_EQ(100u, length);
    EXPECT_LT(g_LargestBlock, 1u << 20);
    EXPECT_EQ(FMOD_OK, sound->release());
    EXPECT_EQ(FMOD_OK, system->release());
    // Blocks taken through the hooks have to go back through them, so they are removed after the
    // System's release.
    FMOD_Memory_Initialize(nullptr, nullptr, nullptr);
}

// Clips kept compressed in memory open their banks as compressed samples:
// the System holds them decoded, as a direct read gives them.
TEST_F(SampleBankTest, CompressedSampleOpensAsSystemSound)
{
    FMOD::System* system = MakePullSystem();
    ASSERT_EQ(FMOD_OK, system->registerCodec(SampleBankCodec(), nullptr, 100));
    BankOptions ima;
    ima.codec = 7;
    const std::vector<unsigned char> bank = Write(ima, {Pcm16(1, 256, 48000)});
    MemoryFile file(bank);
    ASSERT_EQ(FMOD_OK, file.Open());
    // ADPCM loses detail, so the System's output is compared with what a direct read decodes and
    // not with the ramp that went in.
    const std::vector<int16_t> decoded = file.Read<int16_t>(0, 256);
    file.Close();
    ASSERT_EQ(256u, decoded.size());

    FMOD_CREATESOUNDEXINFO info{};
    info.cbsize = sizeof(info);
    info.length = static_cast<unsigned int>(bank.size());
    info.suggestedsoundtype = FMOD_SOUND_TYPE_FSB;
    FMOD::Sound* sound = nullptr;
    ASSERT_EQ(FMOD_OK, system->createSound(reinterpret_cast<const char*>(bank.data()),
                                           FMOD_OPENMEMORY | FMOD_SOFTWARE | FMOD_CREATECOMPRESSEDSAMPLE, &info,
                                           &sound));
    FMOD::Sound* sample = nullptr;
    ASSERT_EQ(FMOD_OK, sound->getSubSound(0, &sample));
    unsigned int length = 0;
    ASSERT_EQ(FMOD_OK, sample->getLength(&length, FMOD_TIMEUNIT_PCM));
    EXPECT_EQ(256u, length);
    FMOD_MODE mode = 0;
    ASSERT_EQ(FMOD_OK, sample->getMode(&mode));
    EXPECT_TRUE(mode & FMOD_CREATECOMPRESSEDSAMPLE);
    PlayNow(system, sample);
    const std::vector<float> out = Pull(system, 128);
    // Blocks hold 64 samples: frame 10 lies in the first, 70 and 127 in the second, so the step
    // from one block to the next is covered.
    for (int frame : {10, 70, 127})
        EXPECT_NEAR(decoded[frame] / 32768.0f * 0.70710678f, out[2 * frame], 1e-4f) << frame;
    EXPECT_EQ(FMOD_OK, sound->release());
    EXPECT_EQ(FMOD_OK, system->release());
}

TEST_F(SampleBankTest, PcmConversions)
{
    BankOptions pcm8;
    pcm8.codec = 1;
    BankSample bytes;
    bytes.data = {0, 0, 0};
    std::vector<unsigned char> stored = Write(pcm8, {bytes}); // the stored bytes 00 80 FF
    // The data are the last three bytes of the file. Stored 8-bit samples are unsigned around 128
    // and are read as signed: 0x00 gives -128, 0x80 gives 0, 0xFF gives 127.
    stored[stored.size() - 3] = 0x00, stored[stored.size() - 2] = 0x80, stored[stored.size() - 1] = 0xFF;
    MemoryFile eight(stored);
    ASSERT_EQ(FMOD_OK, eight.Open());
    EXPECT_EQ((std::vector<int8_t>{-128, 0, 127}), eight.Read<int8_t>(0, 3));
    eight.Close();

    // Big-endian 16-bit data: the bytes 01 02 are 258.
    std::vector<unsigned char> swapped = Write(BankOptions(), {Pcm16(1, 1)});
    // The value 1 in the word at 32 marks big-endian data. Read low byte first, the same two bytes
    // would be 0x0201, or 513.
    Set32(&swapped, 32, 1);
    swapped[swapped.size() - 2] = 0x01, swapped[swapped.size() - 1] = 0x02;
    MemoryFile sixteen(swapped);
    ASSERT_EQ(FMOD_OK, sixteen.Open());
    EXPECT_EQ((std::vector<int16_t>{258}), sixteen.Read<int16_t>(0, 1));
    sixteen.Close();
}

TEST_F(SampleBankTest, ImaAdpcmBlocks)
{
    unsigned char block[36] = {0, 0, 0, 0, 0x77, 0xF7, 0xFF};
    int16_t out[64];
    ASSERT_TRUE(DecodeImaBlock(block, 1, out));
    // The first value is the predictor from the block's header; then each byte gives its low half
    // first. Code 7 at step 7 adds 0 + 7 + 3 + 1 = 11 and raises the index by 8 to step 16, which
    // adds 30, then step 34 adds 63: 11, 41, 104. Code F subtracts in the same way: at step 73 it
    // takes off 136, giving -32. A zero code still adds an eighth of the step, here 724 / 8 = 90,
    // so -956 becomes -866.
    const int16_t expected[8] = {0, 11, 41, 104, -32, -325, -956, -866};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(expected[i], out[i]) << i;

    // Through the reader: the bad step index fails the read with 19.
    std::vector<unsigned char> headers;
    Put64(&headers, (64ull << 34) | (8u << 1));
    std::vector<unsigned char> bank = RawBank(7, headers, 1, 36);
    memcpy(bank.data() + bank.size() - 36, block, 36);
    MemoryFile good(bank);
    ASSERT_EQ(FMOD_OK, good.Open());
    const std::vector<int16_t> decoded = good.Read<int16_t>(0, 64);
    ASSERT_EQ(64u, decoded.size());
    EXPECT_EQ(-866, decoded[7]);
    good.Close();
    // Byte 2 of the block is the step index; the step table ends at 88, so 89 would read past it.
    // The open still succeeds, and the error appears when the block is decoded.
    bank[bank.size() - 34] = 89;
    MemoryFile bad(bank);
    ASSERT_EQ(FMOD_OK, bad.Open());
    int16_t sink[64];
    unsigned int got = 0;
    EXPECT_EQ(FMOD_ERR_FILE_BAD, SampleBankCodec()->read(&bad.state, sink, sizeof(sink), &got));
    bad.Close();

    // Every layout survives the encoder and decoder: a slow sine per channel.
    for (int channels : {1, 2, 3, 6})
    {
        std::vector<int16_t> pcm(64 * channels), back(64 * channels);
        // The phase differs by channel, so channels mixed up in the block's interleaving would
        // miss the limit below. That limit of 400 is 5 percent of the peak.
        for (int f = 0; f < 64; ++f)
            for (int c = 0; c < channels; ++c)
                pcm[f * channels + c] = static_cast<int16_t>(8000 * std::sin(f * 0.1 + c));
        std::vector<unsigned char> encoded(36 * channels);
        EncodeImaBlock(pcm.data(), channels, encoded.data());
        ASSERT_TRUE(DecodeImaBlock(encoded.data(), channels, back.data()));
        for (size_t i = 0; i < pcm.size(); ++i)
            EXPECT_NEAR(pcm[i], back[i], 400) << channels << " channels, sample " << i;
    }
}

TEST_F(SampleBankTest, SetPosition)
{
    BankOptions options;
    MemoryFile file(Write(options, {Pcm16(1, 10), Pcm16(2, 2000)}));
    ASSERT_EQ(FMOD_OK, file.Open());
    const unsigned int dataStart = 60 + Get32(file.bytes, 12) + Get32(file.bytes, 16);
    const unsigned int sampleOffset = 32; // the first sample's 20 bytes, padded
    // 1000 stereo 16-bit frames are 4000 bytes. The raw byte position below is taken as given,
    // even though 123 falls inside a frame.
    EXPECT_EQ(FMOD_OK, SampleBankCodec()->setposition(&file.state, 1, 1000, FMOD_TIMEUNIT_PCM));
    EXPECT_EQ(dataStart + sampleOffset + 4000, file.seeks.back());
    EXPECT_EQ(FMOD_OK, SampleBankCodec()->setposition(&file.state, 1, 123, FMOD_TIMEUNIT_RAWBYTES));
    EXPECT_EQ(dataStart + sampleOffset + 123, file.seeks.back());
    EXPECT_EQ(FMOD_ERR_INVALID_POSITION, SampleBankCodec()->setposition(&file.state, -1, 0, FMOD_TIMEUNIT_PCM));
    EXPECT_EQ(FMOD_ERR_INVALID_POSITION, SampleBankCodec()->setposition(&file.state, 2, 0, FMOD_TIMEUNIT_PCM));
    file.Close();

    // ADPCM to sample 100: block 1, then 36 samples decoded and dropped.
    BankOptions ima;
    ima.codec = 7;
    BankSample ramp = Pcm16(1, 256);
    MemoryFile adpcm(Write(ima, {ramp}));
    ASSERT_EQ(FMOD_OK, adpcm.Open());
    const unsigned int start = 60 + Get32(adpcm.bytes, 12);
    // Sample 100 lies 36 samples into block 1 (100 - 64). The seek goes to that block's first
    // byte, start + 36, where 36 is the size of a mono block in bytes; that the two numbers are
    // equal is chance.
    ASSERT_EQ(FMOD_OK, SampleBankCodec()->setposition(&adpcm.state, 0, 100, FMOD_TIMEUNIT_PCM));
    EXPECT_EQ(start + 36, adpcm.seeks.back());
    // After sample 100 block 1 has 28 samples left, so the first read is served by the block that
    // the seek decoded.
    int16_t after[28], whole[128];
    unsigned int got = 0;
    ASSERT_EQ(FMOD_OK, SampleBankCodec()->read(&adpcm.state, after, sizeof(after), &got));
    EXPECT_EQ(sizeof(after), got);
    ASSERT_EQ(FMOD_OK, SampleBankCodec()->setposition(&adpcm.state, 0, 0, FMOD_TIMEUNIT_PCM));
    ASSERT_EQ(FMOD_OK, SampleBankCodec()->read(&adpcm.state, whole, sizeof(whole), &got));
    EXPECT_EQ(0, memcmp(after, whole + 100, sizeof(after)));

    // Reset drops the rest of the decoded block: after sample 100 and a
    // reset, reading goes on at block 2 (sample 128). No unit tells the
    // position of an ADPCM or PCM sample.
    ASSERT_EQ(FMOD_OK, SampleBankCodec()->setposition(&adpcm.state, 0, 100, FMOD_TIMEUNIT_PCM));
    // After the seek the file stands at block 2 with 28 decoded samples waiting. Reset discards
    // them without moving the file back.
    ASSERT_EQ(FMOD_OK, SampleBankCodec()->reset(&adpcm.state));
    ASSERT_EQ(FMOD_OK, SampleBankCodec()->read(&adpcm.state, after, sizeof(after), &got));
    int16_t third[64];
    ASSERT_EQ(FMOD_OK, SampleBankCodec()->setposition(&adpcm.state, 0, 128, FMOD_TIMEUNIT_PCM));
    ASSERT_EQ(FMOD_OK, SampleBankCodec()->read(&adpcm.state, third, sizeof(third), &got));
    EXPECT_EQ(0, memcmp(after, third, sizeof(after)));
    unsigned int position = 0;
    for (FMOD_TIMEUNIT unit : {FMOD_TIMEUNIT_PCM, FMOD_TIMEUNIT_PCMBYTES, FMOD_TIMEUNIT_RAWBYTES})
    {
        EXPECT_EQ(FMOD_ERR_INVALID_PARAM, SampleBankCodec()->getposition(&adpcm.state, &position, unit));
    }
    adpcm.Close();
}

TEST_F(SampleBankTest, SharedHeadersAreReadOnceForAHashedBank)
{
    for (bool hashed : {true, false})
    {
        BankOptions options;
        // The hash is all that differs between the two rounds. With it, the second open finds the
        // headers the first one read; without it, each open reads its own.
        options.hash[3] = hashed ? 7 : 0;
        const std::vector<unsigned char> bank = Write(options, {Pcm16(1, 10), Pcm16(2, 10)});
        MemoryFile first(bank), second(bank);
        ASSERT_EQ(FMOD_OK, first.Open());
        ASSERT_EQ(FMOD_OK, second.Open());
        EXPECT_EQ(hashed ? 1 : 0, SharedHeaderCount());
        // The shared headers count once, with the open that read them; the
        // caller's figure is added to.
        unsigned int firstUsed = 1000, secondUsed = 0;
        ASSERT_EQ(FMOD_OK, SampleBankCodec()->getmemoryused(&first.state, &firstUsed));
        ASSERT_EQ(FMOD_OK, SampleBankCodec()->getmemoryused(&second.state, &secondUsed));
        const unsigned int headers = Get32(bank, 12);
        // The 1000 was in the figure beforehand. In the hashed round the first open is charged for
        // the headers on top of its own state, the second for its own state alone.
        if (hashed)
            EXPECT_GT(firstUsed - 1000, secondUsed + headers);
        else
            EXPECT_EQ(firstUsed - 1000, secondUsed);
        EXPECT_GT(secondUsed, headers);
        auto headerReads = [](const MemoryFile& f) { return std::count(f.readsAt.begin(), f.readsAt.end(), 60u); };
        EXPECT_EQ(1, headerReads(first));
        EXPECT_EQ(hashed ? 0 : 1, headerReads(second)) << hashed;
        EXPECT_EQ(2, second.Format(1).channels);
        // The open that read the headers closes first. The second still uses them, so the entry
        // has to last until the final close.
        first.Close();
        EXPECT_EQ(hashed ? 1 : 0, SharedHeaderCount());
        EXPECT_EQ(2, second.Format(1).channels);
        second.Close();
        EXPECT_EQ(0, SharedHeaderCount());
    }
    // A failed first open leaves no entry behind.
    BankOptions options;
    options.hash[0] = 1;
    std::vector<unsigned char> bad = Write(options, {Pcm16(1, 10)});
    // The rate index is 8 here, and 8 | 11 is 11, which the codec refuses. The hash is set, so an
    // entry left over from the failed open would show in the count.
    bad[60] = static_cast<unsigned char>(bad[60] | (11 << 1));
    MemoryFile failing(bad);
    EXPECT_EQ(FMOD_ERR_INTERNAL, failing.Open());
    EXPECT_EQ(0, SharedHeaderCount());
}

TEST_F(SampleBankTest, WrittenBanksReadBackEqual)
{
    BaseAllocator* allocator = GetMemoryManager().AllocatorForLabel(kMemFMOD);
    FMOD::System* system = nullptr;
    ASSERT_EQ(FMOD_OK, FMOD::System_Create(&system));
    ASSERT_EQ(FMOD_OK, system->setOutput(FMOD_OUTPUTTYPE_PULL));
    ASSERT_EQ(FMOD_OK, system->init(32, FMOD_INIT_NORMAL, nullptr));
    ASSERT_EQ(FMOD_OK, system->registerCodec(SampleBankCodec(), nullptr, 100));
    bool first = true;

    struct Case
    {
        uint32_t codec;
        int bytes;
    };
    // The second number is the size of one input sample in bytes. Codec 7 takes 16-bit input and
    // stores it as ADPCM. With the two header versions this makes eight banks.
    for (const Case& c : {Case{1, 1}, Case{2, 2}, Case{5, 4}, Case{7, 2}})
        for (int version : {0, 1})
        {
            std::vector<BankSample> samples(2);
            for (int i = 0; i < 2; ++i)
            {
                BankSample& s = samples[i];
                s.channels = 2;
                s.rate = i ? 22050 : 44100;
                // 128 and 192 frames are whole ADPCM blocks of 64, so the lengths come back exact
                // for that codec too.
                const int frames = 128 + 64 * i;
                s.data.resize(static_cast<size_t>(frames) * 2 * c.bytes);
                for (int k = 0; k < frames * 2; ++k)
                {
                    const double v = std::sin(k * 0.05);
                    if (c.bytes == 1)
                        s.data[k] = static_cast<unsigned char>(static_cast<int8_t>(v * 100));
                    else if (c.bytes == 2)
                    {
                        const int16_t x = static_cast<int16_t>(v * 8000);
                        memcpy(&s.data[2 * k], &x, 2);
                    }
                    else
                    {
                        const float x = static_cast<float>(v);
                        memcpy(&s.data[4 * k], &x, 4);
                    }
                }
                s.name = i ? "second" : "first";
                s.namedMarkers = {{10, "hit"}};
                s.markers = {20, 30};
                s.loop = true, s.loopStart = 5, s.loopEnd = 100;
            }
            BankOptions options;
            options.codec = c.codec;
            options.version = version;
            const std::vector<unsigned char> bank = Write(options, samples);
            EXPECT_EQ(version == 0 ? 0u : 1u, Get32(bank, 4));

            MemoryFile file(bank);
            ASSERT_EQ(FMOD_OK, file.Open());
            for (int i = 0; i < 2; ++i)
            {
                const FMOD_CODEC_WAVEFORMAT f = file.Format(i);
                EXPECT_STREQ(samples[i].name.c_str(), f.name);
                EXPECT_EQ(samples[i].rate, f.frequency);
                EXPECT_EQ(5, f.loopstart);
                EXPECT_EQ(100, f.loopend);
                const size_t size = samples[i].data.size();
                const std::vector<unsigned char> read = file.Read<unsigned char>(i, static_cast<unsigned int>(size));
                ASSERT_EQ(size, read.size()) << c.codec << " v" << version;
                // The other codecs give the input back byte for byte; ADPCM is lossy and is
                // compared sample by sample with a margin of 300.
                if (c.codec != 7)
                {
                    EXPECT_EQ(samples[i].data, read) << c.codec << " v" << version;
                    continue;
                }
                for (size_t k = 0; k < size / 2; ++k)
                {
                    int16_t a, b;
                    memcpy(&a, &samples[i].data[2 * k], 2);
                    memcpy(&b, &read[2 * k], 2);
                    EXPECT_NEAR(a, b, 300) << k;
                }
            }
            file.Close();

            FMOD_CREATESOUNDEXINFO info{};
            info.cbsize = sizeof(info);
            info.length = static_cast<unsigned int>(bank.size());
            info.suggestedsoundtype = FMOD_SOUND_TYPE_FSB;
            FMOD::Sound* sound = nullptr;
            // Live blocks are counted before the open and again after the release; an equal count
            // means the sound gave back what it took.
            const int blocksBefore = allocator->AllocationCount();
            ASSERT_EQ(FMOD_OK, system->createSound(reinterpret_cast<const char*>(bank.data()),
                                                   FMOD_OPENMEMORY | FMOD_SOFTWARE, &info, &sound));
            int count = 0;
            ASSERT_EQ(FMOD_OK, sound->getNumSubSounds(&count));
            ASSERT_EQ(2, count);
            FMOD::Sound* second = nullptr;
            ASSERT_EQ(FMOD_OK, sound->getSubSound(1, &second));
            char name[64];
            ASSERT_EQ(FMOD_OK, second->getName(name, sizeof(name)));
            EXPECT_STREQ("second", name);
            unsigned int length = 0;
            ASSERT_EQ(FMOD_OK, second->getLength(&length, FMOD_TIMEUNIT_PCM));
            EXPECT_EQ(192u, length);
            int points = 0;
            ASSERT_EQ(FMOD_OK, second->getNumSyncPoints(&points));
            // One named and two plain markers make three points. They come in order of position,
            // so point 0 is the named one at 10.
            ASSERT_EQ(3, points);
            FMOD_SYNCPOINT* point = nullptr;
            unsigned int offset = 0;
            ASSERT_EQ(FMOD_OK, second->getSyncPoint(0, &point));
            ASSERT_EQ(FMOD_OK, second->getSyncPointInfo(point, name, sizeof(name), &offset, FMOD_TIMEUNIT_PCM));
            EXPECT_STREQ("hit", name);
            EXPECT_EQ(10u, offset);
            ASSERT_EQ(FMOD_OK, sound->release());
            // The first open grows the System's own lists for good.
            if (!first)
            {
                EXPECT_EQ(blocksBefore, allocator->AllocationCount()) << c.codec << " v" << version;
            }
            first = false;
        }
    EXPECT_EQ(FMOD_OK, system->release());
}

TEST_F(SampleBankTest, MpegSamplesDecodeAndSeek)
{
    // Ten silent MPEG-1 Layer III frames of 1152 samples at 44.1 kHz, mono.
    std::vector<unsigned char> frames;
    for (int i = 0; i < 10; ++i)
    {
        // These four bytes name 128 kbit/s at 44.1 kHz without padding: 144 * 128000 / 44100 is
        // 417 bytes a frame, hence 413 zero bytes after the header.
        const unsigned char header[4] = {0xFF, 0xFB, 0x90, 0xC0};
        frames.insert(frames.end(), header, header + 4);
        frames.resize(frames.size() + 413, 0);
    }
    BankOptions options;
    options.codec = 11;
    BankSample sample;
    sample.length = 11520;
    sample.data = frames;
    MemoryFile file(Write(options, {sample}));
    ASSERT_EQ(FMOD_OK, file.Open());
    EXPECT_EQ(FMOD_SOUND_FORMAT_PCM16, file.Format(0).format);
    // More is asked for than the 10 * 1152 = 11520 samples there are, so the count shows that the
    // end is found and that nothing is cut off for decoder delay.
    std::vector<int16_t> pcm = file.Read<int16_t>(0, 20000);
    EXPECT_EQ(11520u, pcm.size());
    EXPECT_EQ(std::count(pcm.begin(), pcm.end(), 0), static_cast<long>(pcm.size()));
    // From sample 5000 on, what is left.
    ASSERT_EQ(FMOD_OK, SampleBankCodec()->setposition(&file.state, 0, 5000, FMOD_TIMEUNIT_PCM));
    std::vector<int16_t> rest(20000);
    unsigned int got = 0;
    EXPECT_EQ(FMOD_OK, SampleBankCodec()->read(&file.state, rest.data(), 40000, &got));
    // Sample 5000 lies 392 samples into frame 4. The 6520 samples left, 13040 bytes, show that the
    // seek lands on the sample itself and not on the frame's start at 4608.
    EXPECT_EQ(2u * (11520 - 5000), got);
    file.Close();
}
