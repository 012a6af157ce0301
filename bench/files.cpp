// Reading a 256 MiB file (page-cached) in 64 KiB and 1 MiB requests with
// plain pread (the baseline), the FileAccessor and the asynchronous read
// manager, two ways:
//   - streaming: every request lands in a small reused buffer (one for pread
//     and the accessor; depth buffers for the async reader, which keeps
//     depth requests in flight and waits for each in queue order);
//   - into memory: the requests fill one 256 MiB destination (loading a file
//     whole); the async reader gets every request queued at once.
// The "vs_pread" counter is each row's throughput over pread's of the same
// request size and way, measured in this run.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Files/AsyncReadManager.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

namespace
{
const uint64_t kFileSize = uint64_t(256) << 20;
std::string g_Path;
double g_PreadBytesPerSecond[2][2] = {}; // [streaming, into memory][64 KiB, 1 MiB]
char* g_Destination = nullptr;          // 256 MiB, for the into-memory rows

int SizeIndex(uint64_t request) { return request == (64u << 10) ? 0 : 1; }

void MakeFile()
{
    if (!g_Path.empty())
        return;
    char pattern[] = "/var/tmp/tavix_bench_files_XXXXXX";
    const int fd = mkstemp(pattern);
    if (fd < 0)
        std::abort();
    g_Path = pattern;
    std::vector<char> chunk(1 << 20);
    for (size_t i = 0; i < chunk.size(); ++i)
        chunk[i] = char(i * 31);
    for (uint64_t written = 0; written < kFileSize; written += chunk.size())
    {
        if (write(fd, chunk.data(), chunk.size()) != ssize_t(chunk.size()))
            std::abort();
    }
    // Warm the page cache so every reader sees the same memory-speed file.
    for (uint64_t at = 0; at < kFileSize; at += chunk.size())
    {
        if (pread(fd, chunk.data(), chunk.size(), off_t(at)) != ssize_t(chunk.size()))
            std::abort();
    }
    close(fd);
}

// Throughput from the wall time of one benchmark run; the pread rows
// (registered first) set the baseline of their request size.
struct Throughput
{
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();

    void Report(benchmark::State& state, uint64_t request, bool isBaseline, bool intoMemory = false) const
    {
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double bytesPerSecond = double(state.iterations()) * double(kFileSize) / seconds;
        state.SetBytesProcessed(int64_t(state.iterations() * kFileSize));
        double& baseline = g_PreadBytesPerSecond[intoMemory ? 1 : 0][SizeIndex(request)];
        if (isBaseline)
            baseline = bytesPerSecond;
        if (baseline > 0)
            state.counters["vs_pread"] = bytesPerSecond / baseline;
    }
};

void BM_Pread(benchmark::State& state)
{
    MakeFile();
    const uint64_t request = uint64_t(state.range(0));
    std::vector<char> buffer(request);
    const int fd = open(g_Path.c_str(), O_RDONLY);
    const Throughput throughput;
    for (auto _ : state)
    {
        for (uint64_t at = 0; at < kFileSize; at += request)
        {
            if (pread(fd, buffer.data(), request, off_t(at)) != ssize_t(request))
                state.SkipWithError("short read");
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    throughput.Report(state, request, true);
    close(fd);
}

void BM_FileAccessor(benchmark::State& state)
{
    MakeFile();
    const uint64_t request = uint64_t(state.range(0));
    std::vector<char> buffer(request);
    FileAccessor file;
    if (!file.Open(g_Path.c_str(), kFilePermissionRead, 0))
        state.SkipWithError("open failed");
    const Throughput throughput;
    for (auto _ : state)
    {
        for (uint64_t at = 0; at < kFileSize; at += request)
        {
            uint64_t read = 0;
            if (!file.ReadAt(at, request, buffer.data(), &read) || read != request)
                state.SkipWithError("short read");
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    throughput.Report(state, request, false);
}

// depth requests in flight, each waited for in the order it was queued.
void BM_AsyncReadManager(benchmark::State& state)
{
    MakeFile();
    const uint64_t request = uint64_t(state.range(0));
    const int depth = int(state.range(1));
    std::vector<std::unique_ptr<AsyncReadCommand>> commands;
    std::vector<std::vector<char>> buffers(depth, std::vector<char>(request));
    for (int i = 0; i < depth; ++i)
    {
        commands.push_back(std::make_unique<AsyncReadCommand>());
        commands.back()->path = g_Path;
        commands.back()->buffer = buffers[i].data();
        commands.back()->size = request;
    }
    const uint64_t count = kFileSize / request;
    const Throughput throughput;
    for (auto _ : state)
    {
        uint64_t queued = 0;
        for (uint64_t done = 0; done < count; ++done)
        {
            while (queued < count && queued < done + uint64_t(depth))
            {
                AsyncReadCommand& c = *commands[queued % depth];
                c.offset = queued * request;
                AsyncReadRequest(c);
                ++queued;
            }
            AsyncReadCommand& c = *commands[done % depth];
            AsyncReadWaitDone(c);
            if (c.GetStatus() != kAsyncReadDone)
                state.SkipWithError("read failed");
        }
    }
    throughput.Report(state, request, false);
}

char* Destination()
{
    if (g_Destination == nullptr)
    {
        g_Destination = static_cast<char*>(std::malloc(kFileSize));
        // Fault the pages in and write them once through the kernel, so no
        // row pays for first touches (memset 0 would become calloc).
        std::memset(g_Destination, 1, kFileSize);
        const int fd = open(g_Path.c_str(), O_RDONLY);
        for (uint64_t at = 0; at < kFileSize; at += 1 << 20)
        {
            if (pread(fd, g_Destination + at, 1 << 20, off_t(at)) != 1 << 20)
                std::abort();
        }
        close(fd);
    }
    return g_Destination;
}

void BM_PreadIntoMemory(benchmark::State& state)
{
    MakeFile();
    const uint64_t request = uint64_t(state.range(0));
    char* destination = Destination();
    const int fd = open(g_Path.c_str(), O_RDONLY);
    const Throughput throughput;
    for (auto _ : state)
    {
        for (uint64_t at = 0; at < kFileSize; at += request)
        {
            if (pread(fd, destination + at, request, off_t(at)) != ssize_t(request))
                state.SkipWithError("short read");
        }
        benchmark::DoNotOptimize(destination);
    }
    throughput.Report(state, request, true, true);
    close(fd);
}

void BM_FileAccessorIntoMemory(benchmark::State& state)
{
    MakeFile();
    const uint64_t request = uint64_t(state.range(0));
    char* destination = Destination();
    FileAccessor file;
    if (!file.Open(g_Path.c_str(), kFilePermissionRead, 0))
        state.SkipWithError("open failed");
    const Throughput throughput;
    for (auto _ : state)
    {
        for (uint64_t at = 0; at < kFileSize; at += request)
        {
            uint64_t read = 0;
            if (!file.ReadAt(at, request, destination + at, &read) || read != request)
                state.SkipWithError("short read");
        }
        benchmark::DoNotOptimize(destination);
    }
    throughput.Report(state, request, false, true);
}

void BM_AsyncReadManagerIntoMemory(benchmark::State& state)
{
    MakeFile();
    const uint64_t request = uint64_t(state.range(0));
    char* destination = Destination();
    const uint64_t count = kFileSize / request;
    std::vector<std::unique_ptr<AsyncReadCommand>> commands;
    for (uint64_t i = 0; i < count; ++i)
    {
        commands.push_back(std::make_unique<AsyncReadCommand>());
        commands.back()->path = g_Path;
        commands.back()->buffer = destination + i * request;
        commands.back()->offset = i * request;
        commands.back()->size = request;
    }
    const Throughput throughput;
    for (auto _ : state)
    {
        for (auto& c : commands)
            AsyncReadRequest(*c);
        for (auto& c : commands)
        {
            AsyncReadWaitDone(*c);
            if (c->GetStatus() != kAsyncReadDone)
                state.SkipWithError("read failed");
        }
    }
    throughput.Report(state, request, false, true);
}

BENCHMARK(BM_Pread)->Arg(64 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FileAccessor)->Arg(64 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AsyncReadManager)
    ->Args({64 << 10, 1})
    ->Args({64 << 10, 8})
    ->Args({1 << 20, 1})
    ->Args({1 << 20, 8})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_PreadIntoMemory)->Arg(64 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FileAccessorIntoMemory)->Arg(64 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AsyncReadManagerIntoMemory)->Arg(64 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();
}

int main(int argc, char** argv)
{
    InitializeMemory(); // as the player does
    CreateFileSystem();
    CreateAsyncReadManager();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    DestroyAsyncReadManager();
    DestroyFileSystem();
    if (!g_Path.empty())
        unlink(g_Path.c_str());
    std::free(g_Destination);
    return 0;
}
