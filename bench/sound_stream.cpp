// A 60-second PCM16 stereo 48 kHz WAV file opened as a stream through the
// engine's files and pulled whole (2,880,000 frames in 1024-frame pulls),
// open and release included. Baseline in the same run: the same file read
// through a FileAccessor in 64 KiB pieces and converted to stereo floats in
// a plain loop. Goal: the stream at most 2x the baseline.
//
// Runs interleaved, six times, aggregates only (bench/InterleavedMain.h).

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Platform/FMOD/SoundLibrary.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/FileSystemTypes.h"
#include "bench/InterleavedMain.h"

namespace
{
constexpr unsigned int kRate = 48000;
constexpr unsigned int kFrames = 60 * kRate;
constexpr unsigned int kPull = 1024;
std::string g_Path;

void Put32(FILE* file, uint32_t v)
{
    fwrite(&v, 4, 1, file); // little-endian, as the machine writes it
}

void WriteWav(const std::string& path)
{
    FILE* file = fopen(path.c_str(), "wb");
    const uint32_t dataBytes = kFrames * 4;
    fwrite("RIFF", 1, 4, file);
    Put32(file, 36 + dataBytes);
    fwrite("WAVEfmt ", 1, 8, file);
    Put32(file, 16);
    const uint16_t format[2] = {1, 2};
    fwrite(format, 2, 2, file);
    Put32(file, kRate);
    Put32(file, kRate * 4);
    const uint16_t align[2] = {4, 16};
    fwrite(align, 2, 2, file);
    fwrite("data", 1, 4, file);
    Put32(file, dataBytes);
    std::vector<int16_t> samples(2 * kRate);
    uint32_t state = 12345;
    for (int16_t& s : samples)
    {
        state = state * 1664525u + 1013904223u;
        s = static_cast<int16_t>(state >> 16);
    }
    for (int second = 0; second < 60; ++second)
        fwrite(samples.data(), 2, samples.size(), file);
    fclose(file);
}

void BM_StreamPulledWhole(benchmark::State& state)
{
    FMOD::System* system = nullptr;
    FMOD::System_Create(&system);
    system->setOutput(FMOD_OUTPUTTYPE_PULL);
    system->init(8, FMOD_INIT_NORMAL, nullptr);
    std::vector<float> out(2 * kPull);
    for (auto _ : state)
    {
        FMOD::Sound* sound = nullptr;
        if (system->createStream(g_Path.c_str(), FMOD_LOOP_OFF, nullptr, &sound) != FMOD_OK)
        {
            state.SkipWithError("the stream did not open");
            break;
        }
        FMOD::Channel* channel = nullptr;
        system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel);
        unsigned int length = 0;
        sound->getLength(&length, FMOD_TIMEUNIT_PCM);
        if (length != kFrames)
        {
            state.SkipWithError("the stream has the wrong length");
            break;
        }
        for (unsigned int done = 0; done < kFrames; done += kPull)
        {
            system->pull(out.data(), kPull);
            benchmark::DoNotOptimize(out.data());
        }
        // Every frame was played: the channel ended at the sound's end.
        bool playing = true;
        if (channel->isPlaying(&playing) == FMOD_OK && playing)
        {
            state.SkipWithError("the stream did not play to its end");
            break;
        }
        sound->release();
    }
    system->release();
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kFrames) * 4);
}
BENCHMARK(BM_StreamPulledWhole)->Unit(benchmark::kMillisecond);

void BM_FileReadConvertedToFloat(benchmark::State& state)
{
    std::vector<int16_t> piece(32768);
    std::vector<float> out(piece.size());
    for (auto _ : state)
    {
        FileAccessor file;
        file.Open(g_Path.c_str(), kFilePermissionRead, 0);
        file.Seek(44, kFileOriginBegin);
        uint64_t read = 0;
        while (file.Read(piece.size() * 2, piece.data(), &read) && read > 0)
        {
            const size_t count = read / 2;
            for (size_t i = 0; i < count; ++i)
                out[i] = piece[i] * (1.0f / 32768.0f);
            benchmark::DoNotOptimize(out.data());
        }
        file.Close();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kFrames) * 4);
}
BENCHMARK(BM_FileReadConvertedToFloat)->Unit(benchmark::kMillisecond);
}

int main(int argc, char** argv)
{
    InitializeMemory();
    CreateFileSystem();
    g_Path = "/tmp/tavix_bench_stream_" + std::to_string(getpid()) + ".wav";
    WriteWav(g_Path);
    const int result = RunInterleavedBenchmarks(argc, argv);
    unlink(g_Path.c_str());
    DestroyFileSystem();
    return result;
}
