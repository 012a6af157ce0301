// Vorbis samples of a bank through the reader's codec calls, from a bank in
// memory, in 4,096-byte reads as the library asks for them. A 60-s stereo
// sample at 44.1 kHz (libvorbisenc, quality 0.4):
// - decoding it whole against libvorbisfile's ov_read of the same packets in
//   an Ogg file in memory (goal: at most 1.1x);
// - a seek to 30 s against decoding from the start to 30 s (goal: at most
//   0.05x).
//
// Runs interleaved, six times, aggregates only (bench/InterleavedMain.h).

#include <cmath>
#include <cstring>
#include <mutex>
#include <random>
#include <vector>

#include <ogg/ogg.h>
#include <vorbis/vorbisfile.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Audio/banks/SampleBank.h"
#include "Runtime/Audio/banks/writer/SampleBankWriter.h"
#include "Runtime/Audio/banks/writer/VorbisEncoder.h"
#include "bench/InterleavedMain.h"
#include "tests/Audio/SampleBanks/MemoryCodecFile.h"

namespace
{
// Encodes one synthetic stereo signal to Vorbis packets and wraps the same packets twice, in a
// sample bank and in an Ogg file, both held in memory. The bank benchmarks go through the codec's
// open, setposition, read and close; the Ogg one goes through libvorbisfile with callbacks that
// read from a vector. Encoding, wrapping and opening happen before the timed loops, which cover
// only seeking and decoding. Each benchmark opens its own copy, and only the encoded packets are
// shared.
constexpr int kRate = 44100;
constexpr uint32_t kFrames = 60 * kRate;
constexpr unsigned int kPiece = 4096;

using MemoryBank = MemoryCodecFile;

// Two tones and a little noise, encoded once for every benchmark.
const SampleBanks::VorbisPackets& Packets()
{
    // The first caller pays for the encoding and later calls return the same packets. The fixed
    // random seed makes the noise, and so the packets' input, the same in each run.
    static const SampleBanks::VorbisPackets packets = [] {
        std::vector<int16_t> pcm(2 * kFrames);
        std::mt19937 random(5);
        // Samples are interleaved, left at 2f and right at 2f + 1, with the second tone at 660 Hz
        // on the left and 770 Hz on the right. The peak is at most 9000 + 4000 + 300 = 13,300,
        // well within 16 bits, so the cast cannot overflow.
        for (uint32_t f = 0; f < kFrames; ++f)
            for (int c = 0; c < 2; ++c)
                pcm[2 * f + c] = static_cast<int16_t>(9000 * std::sin(2 * M_PI * 440 * f / kRate) +
                                                      4000 * std::sin(2 * M_PI * (660 + 110 * c) * f / kRate) +
                                                      static_cast<int>(random() % 600) - 300);
        SampleBanks::VorbisPackets out;
        SampleBanks::EncodeVorbis(pcm.data(), kFrames, 2, kRate, 0.4f, &out);
        return out;
    }();
    return packets;
}

std::vector<unsigned char> Bank()
{
    SampleBanks::BankSample sample;
    SampleBanks::PackVorbisSample(Packets(), false, &sample);
    SampleBanks::BankOptions options;
    options.codec = 15;
    std::vector<unsigned char> out;
    SampleBanks::WriteSampleBank(options, {sample}, &out);
    return out;
}

// Builds the Ogg stream packet by packet with libogg: three header packets, then the audio with
// its granule positions, collected page by page into one vector.
std::vector<unsigned char> OggFile()
{
    const SampleBanks::VorbisPackets& packets = Packets();
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);
    std::vector<unsigned char> file;
    // libogg copies the packet's bytes when it takes them in, so the const_cast only satisfies the
    // field's type and the shared packets stay unchanged.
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
    // Without flush, a page comes out only once enough data has gathered; with it, whatever is
    // held comes out at once. Either way the loop runs until libogg has no page to give.
    auto pages = [&](bool flush) {
        ogg_page page;
        while (flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page))
        {
            file.insert(file.end(), page.header, page.header + page.header_len);
            file.insert(file.end(), page.body, page.body + page.body_len);
        }
    };
    put(packets.identification, 0, true, false, 0);
    put(packets.comment, 0, false, false, 1);
    put(packets.setup, 0, false, false, 2);
    // Ogg Vorbis needs the audio to begin on a fresh page, so the headers are flushed out before
    // the first audio packet goes in.
    pages(true);
    for (size_t i = 0; i < packets.packets.size(); ++i)
    {
        // Headers took packet numbers 0 to 2, so audio starts at 3. Only the last packet carries
        // the end-of-stream mark.
        put(packets.packets[i], packets.granules[i], false, i + 1 == packets.packets.size(), 3 + i);
        pages(false);
    }
    // Writes out the packets still waiting for a full page; without it the end of the stream would
    // be lost.
    pages(true);
    ogg_stream_clear(&stream);
    return file;
}

struct OggMemory
{
    std::vector<unsigned char> bytes;
    size_t at = 0;
};

// Follows fread: it copies what is left at most and returns whole items, so 0 tells libvorbisfile
// that the data has ended. size must not be 0.
size_t OggRead(void* out, size_t size, size_t count, void* source)
{
    OggMemory* m = static_cast<OggMemory*>(source);
    const size_t n = std::min(size * count, m->bytes.size() - m->at);
    memcpy(out, m->bytes.data() + m->at, n);
    m->at += n;
    return n / size;
}

// Any position from 0 to the size itself is accepted, the end included, since libvorbisfile seeks
// there to learn the length. A target outside returns -1 and leaves the position alone, which
// keeps the subtraction in OggRead from wrapping.
int OggSeek(void* source, ogg_int64_t offset, int whence)
{
    OggMemory* m = static_cast<OggMemory*>(source);
    const int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<int64_t>(m->at)
                                                                     : static_cast<int64_t>(m->bytes.size());
    if (base + offset < 0 || base + offset > static_cast<int64_t>(m->bytes.size()))
        return -1;
    m->at = static_cast<size_t>(base + offset);
    return 0;
}

long OggTell(void* source)
{
    return static_cast<long>(static_cast<OggMemory*>(source)->at);
}

// Reads until `frames` stereo frames came, from where the bank stands.
void ReadFrames(FMOD_CODEC_DESCRIPTION* codec, MemoryBank* bank, std::vector<unsigned char>* out, uint32_t frames)
{
    // A stereo frame of 16-bit samples is 4 bytes. For 1,323,123 frames that is 5,292,492 bytes:
    // 1,292 full pieces and a last one of 460, if each read fills its piece.
    uint64_t bytes = 4ull * frames;
    unsigned int got = 0;
    // An error or a read of 0 bytes ends the loop too, so a sample shorter than asked for cannot
    // keep it running.
    while (bytes > 0 &&
           codec->read(&bank->state, out->data(), static_cast<unsigned int>(bytes < kPiece ? bytes : kPiece), &got) ==
               FMOD_OK &&
           got)
    {
        benchmark::DoNotOptimize(out->data());
        bytes -= got;
    }
}

void BM_DecodeBank60s(benchmark::State& state)
{
    MemoryBank bank(Bank());
    FMOD_CODEC_DESCRIPTION* codec = SampleBanks::SampleBankCodec();
    if (codec->open(&bank.state, FMOD_SOFTWARE, nullptr) != FMOD_OK)
    {
        state.SkipWithError("the bank does not open");
        return;
    }
    std::vector<unsigned char> out(kPiece);
    for (auto _ : state)
    {
        // Each pass decodes to the end, so the position has to go back to frame 0 before the next
        // one.
        codec->setposition(&bank.state, 0, 0, FMOD_TIMEUNIT_PCM);
        ReadFrames(codec, &bank, &out, kFrames);
    }
    codec->close(&bank.state);
}
BENCHMARK(BM_DecodeBank60s)->Unit(benchmark::kMillisecond);

void BM_OvReadOgg60s(benchmark::State& state)
{
    OggMemory memory{OggFile(), 0};
    // There is no close callback because the bytes belong to the local OggMemory, which outlives
    // vf.
    ov_callbacks callbacks{OggRead, OggSeek, nullptr, OggTell};
    OggVorbis_File vf;
    if (ov_open_callbacks(&memory, &vf, nullptr, 0, callbacks) != 0)
    {
        state.SkipWithError("the Ogg file does not open");
        return;
    }
    std::vector<char> out(kPiece);
    for (auto _ : state)
    {
        ov_raw_seek(&vf, 0);
        int section = 0;
        // Asks for little-endian, signed 16-bit samples. ov_read returns the bytes it wrote, 0 at
        // the end and a negative value on an error, so the loop stops on both.
        while (ov_read(&vf, out.data(), kPiece, 0, 2, 1, &section) > 0)
            benchmark::DoNotOptimize(out.data());
    }
    ov_clear(&vf);
}
BENCHMARK(BM_OvReadOgg60s)->Unit(benchmark::kMillisecond);

void BM_SeekBankTo30s(benchmark::State& state)
{
    MemoryBank bank(Bank());
    FMOD_CODEC_DESCRIPTION* codec = SampleBanks::SampleBankCodec();
    if (codec->open(&bank.state, FMOD_SOFTWARE, nullptr) != FMOD_OK)
    {
        state.SkipWithError("the bank does not open");
        return;
    }
    // Times the seek alone; no frame is read afterwards. The target is frame 30 x 44,100 + 123 =
    // 1,323,123.
    for (auto _ : state)
        codec->setposition(&bank.state, 0, 30 * kRate + 123, FMOD_TIMEUNIT_PCM);
    codec->close(&bank.state);
}
BENCHMARK(BM_SeekBankTo30s)->Unit(benchmark::kMillisecond);

void BM_DecodeBankTo30s(benchmark::State& state)
{
    MemoryBank bank(Bank());
    FMOD_CODEC_DESCRIPTION* codec = SampleBanks::SampleBankCodec();
    if (codec->open(&bank.state, FMOD_SOFTWARE, nullptr) != FMOD_OK)
    {
        state.SkipWithError("the bank does not open");
        return;
    }
    std::vector<unsigned char> out(kPiece);
    for (auto _ : state)
    {
        codec->setposition(&bank.state, 0, 0, FMOD_TIMEUNIT_PCM);
        // Decodes exactly as many frames as the seek benchmark skips, so the two times can be
        // compared directly.
        ReadFrames(codec, &bank, &out, 30 * kRate + 123);
    }
    codec->close(&bank.state);
}
BENCHMARK(BM_DecodeBankTo30s)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    GetMemoryManager();
    return RunInterleavedBenchmarks(argc, argv);
}
