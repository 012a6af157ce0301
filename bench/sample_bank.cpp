// Reading a bank's samples through the reader's codec calls, from a bank in
// memory, in 4,096-byte reads as the library asks for them:
// - a PCM16 stereo sample of 10 s at 44.1 kHz against memcpy of its bytes in
//   the same pieces (goal: at most 1.5x);
// - an IMA ADPCM stereo sample of 10 s decoded to 16-bit against memcpy of
//   the decoded bytes (goal: at most 60x).
//
// Runs interleaved, six times, aggregates only (bench/InterleavedMain.h).

#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Audio/banks/SampleBank.h"
#include "Runtime/Audio/banks/writer/SampleBankWriter.h"
#include "bench/InterleavedMain.h"
#include "tests/Audio/SampleBanks/MemoryCodecFile.h"

namespace
{
constexpr int kFrames = 441000;
constexpr unsigned int kPiece = 4096;

using MemoryBank = MemoryCodecFile;

std::vector<unsigned char> StereoPcm()
{
    std::vector<int16_t> pcm(2 * kFrames);
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<int16_t>(9000 * std::sin(i * 0.01));
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(pcm.data());
    return std::vector<unsigned char>(bytes, bytes + pcm.size() * 2);
}

std::vector<unsigned char> Bank(uint32_t codec)
{
    SampleBanks::BankSample sample;
    sample.channels = 2;
    sample.data = StereoPcm();
    SampleBanks::BankOptions options;
    options.codec = codec;
    std::vector<unsigned char> out;
    SampleBanks::WriteSampleBank(options, {sample}, &out);
    return out;
}

void ReadWhole(benchmark::State& state, uint32_t codec)
{
    MemoryBank bank(Bank(codec));
    FMOD_CODEC_DESCRIPTION* codecCalls = SampleBanks::SampleBankCodec();
    if (codecCalls->open(&bank.state, FMOD_SOFTWARE, nullptr) != FMOD_OK)
    {
        state.SkipWithError("the bank does not open");
        return;
    }
    std::vector<unsigned char> out(kPiece);
    for (auto _ : state)
    {
        codecCalls->setposition(&bank.state, 0, 0, FMOD_TIMEUNIT_PCM);
        unsigned int got = 0;
        while (codecCalls->read(&bank.state, out.data(), kPiece, &got) == FMOD_OK && got)
            benchmark::DoNotOptimize(out.data());
    }
    codecCalls->close(&bank.state);
    state.SetBytesProcessed(state.iterations() * int64_t(kFrames) * 4);
}

void CopyWhole(benchmark::State& state)
{
    const std::vector<unsigned char> source = StereoPcm();
    std::vector<unsigned char> out(kPiece);
    for (auto _ : state)
        for (size_t at = 0; at < source.size(); at += kPiece)
        {
            memcpy(out.data(), source.data() + at, source.size() - at < kPiece ? source.size() - at : kPiece);
            benchmark::DoNotOptimize(out.data());
        }
    state.SetBytesProcessed(state.iterations() * int64_t(kFrames) * 4);
}

void BM_ReadPcm16Stereo(benchmark::State& state)
{
    ReadWhole(state, 2);
}
BENCHMARK(BM_ReadPcm16Stereo)->Unit(benchmark::kMillisecond);

void BM_DecodeAdpcmStereo(benchmark::State& state)
{
    ReadWhole(state, 7);
}
BENCHMARK(BM_DecodeAdpcmStereo)->Unit(benchmark::kMillisecond);

void BM_MemcpyOfPcmBytes(benchmark::State& state)
{
    CopyWhole(state);
}
BENCHMARK(BM_MemcpyOfPcmBytes)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    GetMemoryManager();
    return RunInterleavedBenchmarks(argc, argv);
}
