/*
 * Encodes synthetic PCM to Vorbis packets, packs them into sample banks in memory and checks what
 * the codec makes of them: decoded samples, seek offsets, error codes and the reference counts of
 * shared setups. The usual path is Sine or Clicks, Encode, WriteBank, then Bank, which calls the
 * codec's open, read, setposition and close directly; one test goes through an FMOD system
 * instead. ReadAsOgg supplies the reference decoding from the same packets. Parsed setups sit in a
 * cache shared between banks, so a test must close its banks and release its own registrations, or
 * the fixture's TearDown fails.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <mutex>
#include <random>
#include <vector>

#include <ogg/ogg.h>
#include <vorbis/codec.h>
#include <vorbis/vorbisfile.h>

#include "Runtime/Audio/banks/SampleBank.h"
#include "Runtime/Audio/banks/VorbisDecoder.h"
#include "Runtime/Audio/banks/VorbisSetups.h"
#include "Runtime/Audio/banks/writer/SampleBankWriter.h"
#include "Runtime/Audio/banks/writer/VorbisEncoder.h"
#include "Runtime/Platform/FMOD/SoundLibrary.h"
#include "Runtime/Utilities/Crc32.h"
#include "tests/Audio/SampleBanks/MemoryCodecFile.h"

using namespace SampleBanks;

namespace
{
// A bank in memory opened through the codec calls; records where the reader
// seeks.
struct Bank : MemoryCodecFile
{
    // True only after a successful Open, so an explicit Close followed by the destructor closes
    // the codec once, and a bank whose open failed is not closed at all.
    bool open = false;

    explicit Bank(std::vector<unsigned char> data) : MemoryCodecFile(std::move(data), true) {}
    ~Bank() { Close(); }

    FMOD_RESULT Open()
    {
        const FMOD_RESULT result = SampleBankCodec()->open(&state, FMOD_SOFTWARE, nullptr);
        open = result == FMOD_OK;
        return result;
    }
    void Close()
    {
        if (open)
            SampleBankCodec()->close(&state);
        open = false;
    }
    FMOD_RESULT Seek(unsigned int sample) { return SampleBankCodec()->setposition(&state, 0, sample, FMOD_TIMEUNIT_PCM); }
    // Reads to the end in 4 KiB pieces; the last result in *last.
    std::vector<int16_t> ReadAll(FMOD_RESULT* last = nullptr)
    {
        std::vector<int16_t> out;
        int16_t piece[2048];
        unsigned int got = 0;
        FMOD_RESULT result;
        // got counts bytes, hence got / 2 for interleaved 16-bit values. The loop ends on a result
        // other than FMOD_OK or on an empty read, and bytes that come with a failing result are
        // dropped. A normal end and a bad packet both just end the data, so a caller that must
        // tell them apart has to pass last.
        while ((result = SampleBankCodec()->read(&state, piece, sizeof(piece), &got)) == FMOD_OK && got)
            out.insert(out.end(), piece, piece + got / 2);
        if (last)
            *last = result;
        return out;
    }
    // Adds the two lengths stored at bytes 12 and 16 to a fixed 60 bytes: lengths of 100 and 20
    // put the data at 180. It reads the raw bytes, so it also works on a bank that was never
    // opened.
    uint32_t DataStart() const
    {
        uint32_t headers, names;
        memcpy(&headers, bytes.data() + 12, 4);
        memcpy(&names, bytes.data() + 16, 4);
        return 60 + headers + names;
    }
};

std::vector<int16_t> Sine(int channels, int rate, uint32_t frames)
{
    std::vector<int16_t> pcm(static_cast<size_t>(frames) * channels);
    // Channel c is shifted by c radians, so the channels differ and swapped ones would show in a
    // comparison.
    for (uint32_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            pcm[f * channels + c] = static_cast<int16_t>(16000 * std::sin(2 * M_PI * 440 * f / rate + c));
    return pcm;
}

// Quiet noise with loud clicks: libvorbisenc answers with short blocks.
std::vector<int16_t> Clicks(int channels, int rate, uint32_t frames)
{
    std::vector<int16_t> pcm(static_cast<size_t>(frames) * channels);
    // The fixed seed gives the same PCM in each run. The noise spans -200 to 199, and the first 40
    // of every 9000 frames add 28000, for a peak of 28199 that still fits int16_t.
    std::mt19937 random(7);
    for (uint32_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            pcm[f * channels + c] =
                static_cast<int16_t>(static_cast<int>(random() % 400) - 200 + (f % 9000 < 40 ? 28000 : 0));
    (void)rate;
    return pcm;
}

VorbisPackets Encode(const std::vector<int16_t>& pcm, int channels, int rate, float quality)
{
    VorbisPackets packets;
    // EncodeVorbis takes frames, not values: 176400 stereo values are 88200 frames. A failure is
    // recorded here, but the test goes on with whatever packets holds.
    EXPECT_TRUE(EncodeVorbis(pcm.data(), static_cast<uint32_t>(pcm.size() / channels), channels, rate, quality,
                             &packets));
    return packets;
}

std::vector<unsigned char> WriteBank(const VorbisPackets& packets, bool compact)
{
    BankOptions options;
    options.codec = 15;
    // The same flag sets the bank's option and the packer's layout, so the two agree.
    options.vorbisPacking = compact ? 1 : 0;
    BankSample sample;
    EXPECT_TRUE(PackVorbisSample(packets, compact, &sample));
    std::vector<unsigned char> out;
    EXPECT_TRUE(WriteSampleBank(options, {sample}, &out));
    return out;
}

// libvorbisfile's own reading of the same packets in an Ogg stream.
std::vector<int16_t> ReadAsOgg(const VorbisPackets& packets)
{
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);
    std::vector<unsigned char> file;
    // ogg_stream_packetin copies the bytes, so the vector is not written to despite the const_cast
    // and need not outlive the call.
    auto put = [&](const std::vector<unsigned char>& bytes, int64_t granule, bool first, bool last, int64_t number) {
        ogg_packet packet{};
        packet.packet = const_cast<unsigned char*>(bytes.data());
        packet.bytes = static_cast<long>(bytes.size());
        packet.b_o_s = first;
        packet.e_o_s = last;
        packet.granulepos = granule;
        packet.packetno = number;
        ogg_stream_packetin(&stream, &packet);
    };
    auto pages = [&](bool flush) {
        ogg_page page;
        // ogg_stream_pageout yields a page once enough data has gathered, while ogg_stream_flush
        // forces out the rest. A page points into the stream's own buffers, so it is copied before
        // the next call.
        while (flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page))
        {
            file.insert(file.end(), page.header, page.header + page.header_len);
            file.insert(file.end(), page.body, page.body + page.body_len);
        }
    };
    put(packets.identification, 0, true, false, 0);
    put(packets.comment, 0, false, false, 1);
    put(packets.setup, 0, false, false, 2);
    // Vorbis audio has to start on a fresh page, so the headers are flushed before the first audio
    // packet goes in.
    pages(true);
    for (size_t i = 0; i < packets.packets.size(); ++i)
    {
        // Numbers continue after the three headers, from 3. The last packet carries e_o_s and the
        // final granule, by which libvorbisfile trims the padding of the last block.
        put(packets.packets[i], packets.granules[i], false, i + 1 == packets.packets.size(), 3 + i);
        pages(false);
    }
    pages(true);
    ogg_stream_clear(&stream);

    struct Memory
    {
        const std::vector<unsigned char>* bytes;
        size_t at;
    } memory{&file, 0};
    // With no seek_func libvorbisfile treats the source as unseekable and reads it front to back.
    // The read callback clamps to the bytes left, so the end of the file comes back as 0 items.
    ov_callbacks callbacks{};
    callbacks.read_func = [](void* out, size_t size, size_t count, void* source) -> size_t {
        Memory* m = static_cast<Memory*>(source);
        const size_t n = std::min(size * count, m->bytes->size() - m->at);
        memcpy(out, m->bytes->data() + m->at, n);
        m->at += n;
        return n / size;
    };
    OggVorbis_File vf;
    std::vector<int16_t> out;
    EXPECT_EQ(0, ov_open_callbacks(&memory, &vf, nullptr, 0, callbacks));
    char piece[4096];
    int section = 0;
    long got;
    // The arguments ask for little-endian, 2-byte, signed samples. The result is in bytes; 0 marks
    // the end and a negative value an error, and both stop the loop.
    while ((got = ov_read(&vf, piece, sizeof(piece), 0, 2, 1, &section)) > 0)
        out.insert(out.end(), reinterpret_cast<int16_t*>(piece), reinterpret_cast<int16_t*>(piece + got));
    ov_clear(&vf);
    return out;
}

class VorbisBanks : public ::testing::Test
{
protected:
    // Every test releases what it registers: the cache starts empty.
    void SetUp() override { ASSERT_EQ(0, VorbisSetupCount()); }
    // Runs after the test body has returned, when its local Banks are already closed. A count
    // above 0 therefore means a register without its release.
    void TearDown() override { EXPECT_EQ(0, VorbisSetupCount()); }
};
} // namespace

TEST_F(VorbisBanks, BuiltInTableAssemblesLibvorbisencPackets)
{
    std::vector<unsigned char> packet(kVorbisSetupMaxBytes);
    for (int i = 0; i < kVorbisSetupCount; ++i)
    {
        // An entry rebuilt into packet must match its own length and its id, which is the packet's
        // CRC-32. The lookup must return this very entry, so two entries with one id would fail.
        const int length = AssembleVorbisSetup(kVorbisSetupTable[i], packet.data());
        ASSERT_EQ(kVorbisSetupTable[i].length, length);
        EXPECT_EQ(kVorbisSetupTable[i].id, ComputeCrc32(packet.data(), static_cast<size_t>(length))) << i;
        EXPECT_EQ(&kVorbisSetupTable[i], FindBuiltinVorbisSetup(kVorbisSetupTable[i].id));
    }
    // The 48 kHz mono q0.0 packet is a patch of the 44.1 kHz one and equals
    // what libvorbisenc makes.
    const VorbisSetupEntry* entry = FindBuiltinVorbisSetup(0x2F8DD637u);
    ASSERT_NE(nullptr, entry);
    ASSERT_NE(nullptr, entry->base);
    // The base's checksum differs from the entry's id, so an assembly that merely copied the base
    // would fail the comparison below.
    EXPECT_EQ(0xE0F25222u, ComputeCrc32(entry->base, static_cast<size_t>(entry->length)));
    VorbisPackets headers;
    ASSERT_TRUE(MakeVorbisHeaders(1, 48000, 0.0f, &headers));
    ASSERT_EQ(3365u, headers.setup.size());
    ASSERT_EQ(3365, AssembleVorbisSetup(*entry, packet.data()));
    EXPECT_EQ(0, memcmp(headers.setup.data(), packet.data(), 3365));
}

TEST_F(VorbisBanks, EncoderRefusesSettingsWithOtherBlockSizes)
{
    VorbisPackets packets;
    // Rate and quality both matter: 44100 Hz is refused at -0.1, though other tests encode it at
    // 0.0.
    EXPECT_FALSE(MakeVorbisHeaders(2, 22050, 0.4f, &packets));
    EXPECT_FALSE(MakeVorbisHeaders(2, 44100, -0.1f, &packets));
    EXPECT_TRUE(MakeVorbisHeaders(2, 32000, 0.0f, &packets));
}

TEST_F(VorbisBanks, RegisteringSetups)
{
    const VorbisPackets packets = Encode(Sine(1, 48000, 4800), 1, 48000, 0.0f);
    const uint32_t id = ComputeCrc32(packets.setup.data(), packets.setup.size());
    {
        // A compact bank whose id is built in opens; two share one entry.
        Bank first(WriteBank(packets, true)), second(WriteBank(packets, true));
        ASSERT_EQ(FMOD_OK, first.Open());
        ASSERT_EQ(FMOD_OK, second.Open());
        EXPECT_EQ(1, VorbisSetupCount());
        EXPECT_EQ(2, VorbisSetupReferences(id));
        // Closing one bank drops one reference and leaves the entry to second, whose destructor at
        // the end of the scope brings the count to 0.
        first.Close();
        EXPECT_EQ(1, VorbisSetupReferences(id));
        EXPECT_EQ(4800u, second.ReadAll().size());
    }
    EXPECT_EQ(0, VorbisSetupReferences(id));

    // Damaged chunks: the id not built in, an embedded setup that is not one,
    // or one libvorbis refuses. None leaves an entry.
    struct Case
    {
        const char* what;
        bool compact;
        size_t at; // byte of the chunk changed (from its end for the full packing)
        FMOD_RESULT expected;
    };
    const Case cases[] = {
        {"unknown id", true, 0, FMOD_ERR_INTERNAL},
        {"not 05 vorbis", false, 0, FMOD_ERR_FORMAT},
        {"refused by libvorbis", false, 40, FMOD_ERR_FILE_BAD},
    };
    for (const Case& c : cases)
    {
        BankSample sample;
        ASSERT_TRUE(PackVorbisSample(packets, c.compact, &sample));
        std::vector<unsigned char>& chunk = sample.codecChunk;
        // A compact chunk starts with the setup id, so flipping byte 0 gives an unknown one. A
        // full chunk ends with the setup packet, so size minus setup size is the packet's first
        // byte. There the type 5 becomes 1, or bytes 40 to 103 of the packet become 0xFF while its
        // head stays intact.
        if (c.compact)
            chunk[c.at] ^= 0xFF;
        else if (c.at == 0)
            chunk[chunk.size() - packets.setup.size()] = 1; // an identification packet's type
        else
            memset(chunk.data() + chunk.size() - packets.setup.size() + c.at, 0xFF, 64); // codebooks
        BankOptions options;
        options.codec = 15;
        options.vorbisPacking = c.compact;
        std::vector<unsigned char> bytes;
        ASSERT_TRUE(WriteSampleBank(options, {sample}, &bytes));
        Bank bank(bytes);
        EXPECT_EQ(c.expected, bank.Open()) << c.what;
        // bank is still in scope here, so a count of 0 shows that the failed open itself left
        // nothing registered.
        EXPECT_EQ(0, VorbisSetupCount()) << c.what;
    }

    Bank any(WriteBank(packets, true));
    EXPECT_EQ(FMOD_ERR_INTERNAL, ReleaseVorbisSetup(&any.state, 0x12345678u));
    // A setup parsed for one channel count does not serve another.
    EXPECT_EQ(FMOD_OK, RegisterVorbisSetup(&any.state, 2, 48000, id, nullptr, 0));
    // Opening succeeds and takes a second reference to the stereo entry; the mono sample fails
    // only when Seek binds it. Close returns the bank's reference, and the release below returns
    // the one taken by hand.
    ASSERT_EQ(FMOD_OK, any.Open());
    EXPECT_EQ(FMOD_ERR_INTERNAL, any.Seek(0));
    any.Close();
    EXPECT_EQ(FMOD_OK, ReleaseVorbisSetup(&any.state, id));
}

TEST_F(VorbisBanks, DecodesAsLibvorbisfileDoes)
{
    const VorbisPackets packets = Encode(Sine(2, 44100, 88200), 2, 44100, 0.4f);
    // The first packet yields no frames and each further 2048 block yields 1024 after another such
    // block: 87 * 1024 = 89088, of which the last 888 are cut to leave 88200.
    ASSERT_EQ(88u, packets.packets.size());
    const std::vector<int16_t> expected = ReadAsOgg(packets);
    ASSERT_EQ(88200u * 2, expected.size());
    for (bool compact : {false, true})
    {
        Bank bank(WriteBank(packets, compact));
        ASSERT_EQ(FMOD_OK, bank.Open());
        FMOD_CODEC_WAVEFORMAT format{};
        ASSERT_EQ(FMOD_OK, SampleBankCodec()->getwaveformat(&bank.state, 0, &format));
        EXPECT_EQ(88200u, format.lengthpcm);
        EXPECT_EQ(4, format.blockalign); // decoded to 16-bit stereo
        // Read before any positioning starts at the data start.
        FMOD_RESULT last = FMOD_OK;
        const std::vector<int16_t> decoded = bank.ReadAll(&last);
        EXPECT_EQ(FMOD_ERR_FILE_EOF, last);
        ASSERT_EQ(expected.size(), decoded.size()) << compact;
        EXPECT_TRUE(decoded == expected) << compact;
    }
}

TEST_F(VorbisBanks, SeeksThroughTheTableAndAScan)
{
    const int rate = 44100;
    const VorbisPackets packets = Encode(Clicks(2, rate, 5 * rate), 2, rate, 0.4f);
    Bank bank(WriteBank(packets, false));
    ASSERT_EQ(FMOD_OK, bank.Open());
    const std::vector<int16_t> whole = bank.ReadAll();
    ASSERT_EQ(5u * rate * 2, whole.size());

    // Within the first second the scan starts at the data start; 3.5 × rate
    // starts at the table's entry 2.
    const void* chunk = nullptr;
    unsigned int chunkSize = 0;
    ASSERT_EQ(FMOD_OK, GetCodecChunk(&bank.state, 0, &chunk, &chunkSize));
    // The table starts 16 bytes into the chunk. An entry is 8 bytes, a sample position and then an
    // offset from the data start, so entry 2 is at table + 16. Its position is at most 3 * 44100 =
    // 132300, before the target 154350.
    const unsigned char* table = static_cast<const unsigned char*>(chunk) + 16;
    uint32_t entry2[2];
    memcpy(entry2, table + 16, 8);
    EXPECT_LE(entry2[0], 3u * rate);
    bank.seeks.clear();
    ASSERT_EQ(FMOD_OK, bank.Seek(rate - 5));
    ASSERT_GE(bank.seeks.size(), 2u);
    EXPECT_EQ(bank.DataStart(), bank.seeks[1]); // [0] is the bind's
    bank.seeks.clear();
    ASSERT_EQ(FMOD_OK, bank.Seek(rate * 7 / 2));
    EXPECT_EQ(bank.DataStart() + entry2[1], bank.seeks[1]);

    // Random targets read what decoding from the start gives there.
    std::mt19937 random(3);
    for (int i = 0; i < 20; ++i)
    {
        const uint32_t target = random() % (5 * rate);
        ASSERT_EQ(FMOD_OK, bank.Seek(target));
        int16_t piece[2 * 300];
        unsigned int got = 0;
        ASSERT_EQ(FMOD_OK, SampleBankCodec()->read(&bank.state, piece, sizeof(piece), &got));
        // Close to the end fewer than 300 frames remain: target 220400 leaves 100, so got is 400
        // bytes and the result is still FMOD_OK.
        const size_t frames = std::min<size_t>(300, 5 * rate - target);
        ASSERT_EQ(frames * 4, got) << target;
        EXPECT_EQ(0, memcmp(piece, whole.data() + 2 * target, got)) << target;
    }
}

TEST_F(VorbisBanks, ScanPositionsFollowBlockSizes)
{
    // Packets of blocks 2048, 2048, 256, 256, 2048, 2048 taken from a clicky
    // stream: the scan stops at the packet after which the target could come
    // from the next packet, and seeks back to it.
    const VorbisPackets source = Encode(Clicks(1, 44100, 44100), 1, 44100, 0.4f);
    vorbis_info info;
    vorbis_comment comment;
    vorbis_info_init(&info);
    vorbis_comment_init(&comment);
    // libvorbis wants the headers in this order, with b_o_s set on the first. info must be filled
    // from them because the block size of an audio packet depends on the modes listed in the
    // setup.
    const std::vector<unsigned char>* headers[3] = {&source.identification, &source.comment, &source.setup};
    for (int i = 0; i < 3; ++i)
    {
        ogg_packet packet{};
        packet.packet = const_cast<unsigned char*>(headers[i]->data());
        packet.bytes = static_cast<long>(headers[i]->size());
        packet.b_o_s = i == 0;
        packet.packetno = i;
        ASSERT_EQ(0, vorbis_synthesis_headerin(&info, &comment, &packet));
    }
    std::vector<unsigned char> longPacket, shortPacket;
    for (const std::vector<unsigned char>& bytes : source.packets)
    {
        ogg_packet packet{};
        packet.packet = const_cast<unsigned char*>(bytes.data());
        packet.bytes = static_cast<long>(bytes.size());
        const long block = vorbis_packet_blocksize(&info, &packet);
        (block == 2048 ? longPacket : shortPacket) = bytes;
    }
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    ASSERT_FALSE(longPacket.empty());
    ASSERT_FALSE(shortPacket.empty());

    VorbisPackets crafted = source;
    // Packets of one stream stay decodable with its setup in a new order. The test compares seek
    // offsets, not sound, and the length of 40000 keeps the targets inside the sample.
    crafted.packets = {longPacket, longPacket, shortPacket, shortPacket, longPacket, longPacket, longPacket};
    crafted.granules.assign(crafted.packets.size(), 0);
    crafted.blocks = {2048, 2048, 256, 256, 2048, 2048, 2048};
    crafted.length = 40000;
    Bank bank(WriteBank(crafted, true));
    ASSERT_EQ(FMOD_OK, bank.Open());
    std::vector<uint32_t> starts;
    uint32_t at = bank.DataStart();
    for (const std::vector<unsigned char>& packet : crafted.packets)
    {
        starts.push_back(at);
        // A 2-byte size precedes each packet in the data.
        at += 2 + static_cast<uint32_t>(packet.size());
    }
    // Positions after the packets: 0, 1024, 1600, 1728, 2304, 3328.
    const struct
    {
        uint32_t target;
        int packet;
    } cases[] = {{1024, 0}, {1025, 1}, {2048, 1}, {2049, 2}, {2176, 2}, {2177, 3},
                 {2304, 3}, {2305, 4}, {3328, 4}, {3329, 5}};
    // A packet advances the position by a quarter of the previous block plus a quarter of its own:
    // 512 + 64 takes 1024 to 1600. As the next block may be 2048, the scan stops at the first
    // packet where position + own block / 4 + 512 reaches the target. That is 1024 + 512 + 512 =
    // 2048 after packet 1 and 1600 + 64 + 512 = 2176 after packet 2, so target 2048 stops at 1,
    // 2049 at 2 and 2177 at 3.
    for (const auto& c : cases)
    {
        bank.seeks.clear();
        ASSERT_EQ(FMOD_OK, bank.Seek(c.target));
        EXPECT_EQ(starts[c.packet], bank.seeks.back()) << c.target;
    }
}

TEST_F(VorbisBanks, OverlongPacketsFail)
{
    const VorbisPackets packets = Encode(Sine(1, 44100, 44100), 1, 44100, 0.0f);
    std::vector<unsigned char> bytes = WriteBank(packets, true);
    Bank probe(bytes);
    // probe is never opened and only lends DataStart. second is the size field of the second
    // packet, and 6145 = 0x1801 goes in low byte first, as 0x01, 0x18.
    const uint32_t second = probe.DataStart() + 2 + static_cast<uint32_t>(packets.packets[0].size());
    bytes[second] = 6145 & 0xFF;
    bytes[second + 1] = 6145 >> 8;
    Bank bank(bytes);
    // The bad size does not stop the open; it is met once reading or scanning gets to that packet.
    ASSERT_EQ(FMOD_OK, bank.Open());
    FMOD_RESULT last = FMOD_OK;
    bank.ReadAll(&last);
    EXPECT_EQ(FMOD_ERR_INTERNAL, last);
    EXPECT_EQ(FMOD_ERR_INTERNAL, bank.Seek(20000));
    EXPECT_EQ(FMOD_OK, bank.Seek(0)); // nothing past the first packet is needed
}

TEST_F(VorbisBanks, TheVorbisCodecOpensNothingByItself)
{
    FMOD_CODEC_DESCRIPTION* codec = VorbisCodec();
    EXPECT_STREQ("FMOD Vorbis Codec", codec->name);
    EXPECT_EQ(28, codec->type);
    FMOD_CODEC_STATE state{};
    // FMOD_ERR_FORMAT is how a codec tells FMOD that the data is not its own, so that others are
    // tried.
    EXPECT_EQ(FMOD_ERR_FORMAT, codec->open(&state, FMOD_SOFTWARE, nullptr));
}

TEST_F(VorbisBanks, OpensThroughTheSystem)
{
    FMOD::System* system = nullptr;
    ASSERT_EQ(FMOD_OK, FMOD::System_Create(&system));
    ASSERT_EQ(FMOD_OK, system->setOutput(FMOD_OUTPUTTYPE_PULL));
    ASSERT_EQ(FMOD_OK, system->init(32, FMOD_INIT_NORMAL, nullptr));
    // Has to come before createSound, which chooses among the codecs registered by then.
    ASSERT_EQ(FMOD_OK, system->registerCodec(SampleBankCodec(), nullptr, 100));
    // Two samples of one built-in setup; the layer decodes them whole at open.
    BankSample first, second;
    const VorbisPackets a = Encode(Sine(1, 44100, 30000), 1, 44100, 0.0f);
    const VorbisPackets b = Encode(Clicks(1, 44100, 50000), 1, 44100, 0.0f);
    ASSERT_TRUE(PackVorbisSample(a, true, &first));
    ASSERT_TRUE(PackVorbisSample(b, true, &second));
    BankOptions options;
    options.codec = 15;
    options.vorbisPacking = 1;
    std::vector<unsigned char> bank;
    ASSERT_TRUE(WriteSampleBank(options, {first, second}, &bank));

    FMOD_CREATESOUNDEXINFO info{};
    // With FMOD_OPENMEMORY the first argument of createSound is a data pointer, not a path, so the
    // size must come from info.length; FMOD also requires cbsize.
    info.cbsize = sizeof(info);
    info.length = static_cast<unsigned int>(bank.size());
    info.suggestedsoundtype = FMOD_SOUND_TYPE_FSB;
    FMOD::Sound* sound = nullptr;
    ASSERT_EQ(FMOD_OK, system->createSound(reinterpret_cast<const char*>(bank.data()), FMOD_OPENMEMORY | FMOD_SOFTWARE,
                                           &info, &sound));
    int count = 0;
    ASSERT_EQ(FMOD_OK, sound->getNumSubSounds(&count));
    ASSERT_EQ(2, count);
    FMOD::Sound* sub = nullptr;
    // The samples differ in length, so 50000 frames prove that index 1 is the second sample and
    // not the 30000-frame sine.
    ASSERT_EQ(FMOD_OK, sound->getSubSound(1, &sub));
    unsigned int length = 0;
    ASSERT_EQ(FMOD_OK, sub->getLength(&length, FMOD_TIMEUNIT_PCM));
    EXPECT_EQ(50000u, length);
    ASSERT_EQ(FMOD_OK, sound->release());
    EXPECT_EQ(FMOD_OK, system->release());
}

TEST_F(VorbisBanks, SamplesWithoutTheirSetupHoldTheSharedOne)
{
    // A full bank may leave its setup out and name it by id only: it then
    // decodes with the entry another bank registered, holding it alive.
    const VorbisPackets packets = Encode(Sine(2, 44100, 44100), 2, 44100, 0.7f);
    const uint32_t id = ComputeCrc32(packets.setup.data(), packets.setup.size());
    BankSample stripped;
    ASSERT_TRUE(PackVorbisSample(packets, false, &stripped));
    // The setup is the chunk's tail, so cutting it leaves the id and the seek table in place. The
    // field at byte 12 must be cleared along with it, or the chunk would still announce a setup.
    stripped.codecChunk.resize(stripped.codecChunk.size() - packets.setup.size());
    memset(stripped.codecChunk.data() + 12, 0, 4); // no setup of its own
    BankOptions options;
    options.codec = 15;
    std::vector<unsigned char> strippedBank;
    ASSERT_TRUE(WriteSampleBank(options, {stripped}, &strippedBank));

    Bank owner(WriteBank(packets, false)), user(strippedBank);
    // owner opens first, so the entry already exists when user opens and takes its own reference.
    ASSERT_EQ(FMOD_OK, owner.Open());
    ASSERT_EQ(FMOD_OK, user.Open());
    EXPECT_EQ(2, VorbisSetupReferences(id));
    const std::vector<int16_t> expected = owner.ReadAll();
    // From here user's reference alone keeps the entry, and its decoding must still equal what
    // owner read.
    owner.Close();
    EXPECT_EQ(1, VorbisSetupReferences(id));
    EXPECT_TRUE(user.ReadAll() == expected);
    user.Close();

}

// A sample that names a setup it does not store fails alone, when it is
// bound (33): the bank opens, its other samples decode, and the built-in
// table is no fallback for it.
TEST_F(VorbisBanks, ASampleWhoseSetupIsNowhereFailsAloneWhenBound)
{
    BankOptions options;
    options.codec = 15;
    auto strip = [](const VorbisPackets& packets) {
        BankSample sample;
        EXPECT_TRUE(PackVorbisSample(packets, false, &sample));
        // The id at byte 4 survives the cut and is all the sample has left to find its setup by.
        sample.codecChunk.resize(sample.codecChunk.size() - packets.setup.size());
        memset(sample.codecChunk.data() + 12, 0, 4);
        return sample;
    };
    const VorbisPackets good = Encode(Sine(2, 44100, 20000), 2, 44100, 0.7f);
    // libvorbisenc's mono 44.1 kHz q0.0 setup is built in.
    const VorbisPackets builtin = Encode(Sine(1, 44100, 20000), 1, 44100, 0.0f);
    ASSERT_NE(nullptr, FindBuiltinVorbisSetup(ComputeCrc32(builtin.setup.data(), builtin.setup.size())));
    BankSample unknown = strip(good);
    // With its id intact this sample would find the setup that stored brings into the same bank
    // and would decode, as in the last case.
    unknown.codecChunk[4] ^= 0xFF;
    BankSample stored;
    ASSERT_TRUE(PackVorbisSample(good, false, &stored));

    const struct
    {
        const char* name;
        std::vector<BankSample> samples;
        int failing;  // the sub-sound that fails to bind; -1 none
    } cases[] = {
        {"unknown id beside a good sample", {stored, unknown}, 1},
        {"built-in id alone", {strip(builtin)}, 0},
        // Stored by a later sample of the same bank: known once the bank is open.
        {"stored by the next sample", {strip(good), stored}, -1},
    };
    for (const auto& c : cases)
    {
        std::vector<unsigned char> bytes;
        ASSERT_TRUE(WriteSampleBank(options, c.samples, &bytes)) << c.name;
        Bank bank(bytes);
        ASSERT_EQ(FMOD_OK, bank.Open()) << c.name;
        for (int sub = 0; sub < static_cast<int>(c.samples.size()); ++sub)
        {
            // read takes no index and continues with the sub-sound bound here, so ReadAll depends
            // on this call. A missing setup surfaces now and not at open, which lets strip(good)
            // precede the sample that stores its setup.
            const FMOD_RESULT bound = SampleBankCodec()->setposition(&bank.state, sub, 0, FMOD_TIMEUNIT_PCM);
            if (sub == c.failing)
            {
                EXPECT_EQ(FMOD_ERR_INTERNAL, bound) << c.name;
                int16_t piece[256];
                unsigned int got = 0;
                // After a failed bind, read must fail too and not carry on with the sub-sound
                // bound before, which in the first case is the good one.
                EXPECT_EQ(FMOD_ERR_INTERNAL, SampleBankCodec()->read(&bank.state, piece, sizeof(piece), &got))
                    << c.name;
                continue;
            }
            ASSERT_EQ(FMOD_OK, bound) << c.name << ", sub-sound " << sub;
            FMOD_RESULT last = FMOD_OK;
            const std::vector<int16_t> pcm = bank.ReadAll(&last);
            // 20000 stereo frames are 40000 values. The mono built-in sample does not get this
            // far, as its bind fails.
            EXPECT_EQ(40000u, pcm.size()) << c.name << ", sub-sound " << sub;
        }
        bank.Close();
    }
}
