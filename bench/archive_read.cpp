// Reading every member of a 256 MiB LZ4-chunked archive (128 KiB chunks,
// 64 members of 4 MiB) through ArchiveStorageReader, on 1 and 4 threads,
// against the baseline: LZ4_decompress_safe of the same blocks, already in
// memory, into the same kind of 4 MiB destination. The archive is read as a
// page-cached disk file and as a "mem:" file (where the compressed bytes are
// copied from memory instead of through the kernel). The summary at the end
// prints reader throughput over raw LZ4 throughput for each case (goal: at
// least 0.8), from the medians when run with repetitions. On a shared,
// loaded machine add --benchmark_enable_random_interleaving=true, so the
// repetitions of the baseline and the reader alternate instead of running
// minutes apart under different loads.

#include <benchmark/benchmark.h>
#include <lz4.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Archive/ArchiveStorageReader.h"
#include "Runtime/Archive/ArchiveStorageWriter.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/FileUtilities.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem.h"

namespace
{
const uint64_t kMemberSize = 4u << 20;
const int kMemberCount = 64;
const uint64_t kTotal = kMemberSize * kMemberCount;

std::string g_Path;
const char* const kMemoryPath = "mem:/bench_archive.tavix";
ArchiveStorageReader* g_Reader = nullptr;
ArchiveStorageReader* g_MemoryReader = nullptr;
std::vector<uint8_t> g_File;

// Game-data-like bytes: runs of fresh noise and repeats of earlier pieces,
// which LZ4 packs to roughly 40 %.
void FillMember(std::vector<uint8_t>& out, uint64_t seed)
{
    uint64_t x = seed * 0x9E3779B97F4A7C15ull + 1;
    auto next = [&x] { x ^= x << 13; x ^= x >> 7; x ^= x << 17; return x; };
    size_t at = 0;
    while (at < out.size())
    {
        const size_t run = 16 + next() % 48;
        const size_t n = std::min(run, out.size() - at);
        if (at > 4096 && next() % 10 < 6)
        {
            const size_t from = at - 1 - next() % 4000;
            for (size_t i = 0; i < n; ++i)
                out[at + i] = out[from + i];
        }
        else
        {
            for (size_t i = 0; i < n; ++i)
                out[at + i] = uint8_t(next() & 0x3F);
        }
        at += n;
    }
}

void BuildArchive()
{
    CreateFileSystem();
    GetFileSystem()->AcquireMemoryFileSystem();
    char pattern[] = "/var/tmp/tavix_bench_archive_XXXXXX";
    const int fd = mkstemp(pattern);
    if (fd < 0)
        std::abort();
    close(fd);
    g_Path = pattern;
    ArchiveStorageWriter writer;
    if (!writer.Open(g_Path.c_str(), false, false) || !writer.BeginBlock(2, 1, 0x20000))
        std::abort();
    std::vector<uint8_t> member(kMemberSize);
    for (int m = 0; m < kMemberCount; ++m)
    {
        FillMember(member, m + 1);
        writer.AddData(member.data(), member.size());
        writer.AddNode(("CAB-bench/member" + std::to_string(m)).c_str(), 4, int64_t(m * kMemberSize), int64_t(kMemberSize));
    }
    uint32_t crc;
    if (!writer.Finish(&crc))
        std::abort();

    // The whole file in memory for the baseline (this also warms the page cache).
    FileAccessor file;
    if (!file.Open(g_Path.c_str(), kFilePermissionRead, 0))
        std::abort();
    g_File.resize(file.Size());
    uint64_t got = 0;
    file.Read(g_File.size(), g_File.data(), &got);
    file.Close();

    g_Reader = TAVIX_NEW(ArchiveStorageReader, kMemFile)();
    if (g_Reader->Initialize(g_Path.c_str()) != 0)
        std::abort();
    if (!WriteBytesToFile(g_File.data(), g_File.size(), kMemoryPath))
        std::abort();
    g_MemoryReader = TAVIX_NEW(ArchiveStorageReader, kMemFile)();
    if (g_MemoryReader->Initialize(kMemoryPath) != 0)
        std::abort();
    uint64_t packed = 0;
    for (const ArchiveStorageBlock& b : g_Reader->GetBlocks())
        packed += b.compressedSize;
    fprintf(stderr, "archive: %llu MiB in %zu blocks, %.1f %% after LZ4\n", (unsigned long long)(kTotal >> 20),
            g_Reader->GetBlocks().size(), 100.0 * double(packed) / double(kTotal));
}

// Every thread of a multi-threaded run calls this first: one builds.
void Setup()
{
    static std::once_flag once;
    std::call_once(once, BuildArchive);
}

void BM_RawLz4(benchmark::State& state)
{
    Setup();
    const ArchiveBlockList& blocks = g_Reader->GetBlocks();
    const uint64_t dataStart = g_Reader->GetHeader().GetDataOffset();
    // Block offsets in the file, and their member and place in it.
    std::vector<uint64_t> offsets(blocks.size() + 1, dataStart);
    for (size_t i = 0; i < blocks.size(); ++i)
        offsets[i + 1] = offsets[i] + blocks[i].compressedSize;
    std::vector<uint8_t> destination(kMemberSize);
    const size_t blocksPerMember = kMemberSize / 0x20000;
    for (auto _ : state)
    {
        for (int m = state.thread_index(); m < kMemberCount; m += state.threads())
            for (size_t b = m * blocksPerMember; b < (m + 1) * blocksPerMember; ++b)
            {
                const int n = LZ4_decompress_safe(reinterpret_cast<const char*>(g_File.data() + offsets[b]),
                                                  reinterpret_cast<char*>(destination.data() + (b % blocksPerMember) * 0x20000),
                                                  int(blocks[b].compressedSize), int(blocks[b].uncompressedSize));
                if (n != int(blocks[b].uncompressedSize))
                    state.SkipWithError("LZ4 decoding failed");
            }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kTotal) / state.threads());
}

void ReadEveryMember(benchmark::State& state, ArchiveStorageReader* reader)
{
    std::vector<uint8_t> destination(kMemberSize);
    reader->OpenFile();
    for (auto _ : state)
    {
        for (int m = state.thread_index(); m < kMemberCount; m += state.threads())
        {
            const ArchiveStorageNode& node = reader->GetNodes()[m];
            uint64_t got = 0;
            if (!reader->Read(uint64_t(node.offset), uint64_t(node.size), destination.data(), &got) || got != kMemberSize)
                state.SkipWithError("archive read failed");
        }
        benchmark::ClobberMemory();
    }
    reader->CloseFile();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kTotal) / state.threads());
}

void BM_ArchiveReader(benchmark::State& state)
{
    Setup();
    ReadEveryMember(state, g_Reader);
}

void BM_ArchiveReaderMemoryFile(benchmark::State& state)
{
    Setup();
    ReadEveryMember(state, g_MemoryReader);
}

BENCHMARK(BM_RawLz4)->Threads(1)->Threads(4)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArchiveReader)->Threads(1)->Threads(4)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArchiveReaderMemoryFile)->Threads(1)->Threads(4)->UseRealTime()->Unit(benchmark::kMillisecond);

// Prints the rows as usual and keeps their throughput for the summary: the
// median of repetitions when there are some, else the single run.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
        {
            const auto it = run.counters.find("bytes_per_second");
            if (it == run.counters.end())
                continue;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                throughput[run.run_name.str()] = it->second.value;
            else if (run.run_type == Run::RT_Iteration && run.repetitions <= 1)
                throughput[run.benchmark_name()] = it->second.value;
        }
    }
    std::map<std::string, double> throughput;
};
} // namespace

int main(int argc, char** argv)
{
    InitializeMemory(); // as the player does
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (int threads : { 1, 4 })
    {
        const std::string suffix = "/real_time/threads:" + std::to_string(threads);
        const double raw = reporter.throughput["BM_RawLz4" + suffix];
        for (const char* name : { "BM_ArchiveReader", "BM_ArchiveReaderMemoryFile" })
        {
            const double reader = reporter.throughput[name + suffix];
            if (raw > 0 && reader > 0)
                printf("%d thread(s): %s %.2f GB/s, raw LZ4 %.2f GB/s, reader / raw LZ4 = %.2f\n", threads, name, reader / 1e9,
                       raw / 1e9, reader / raw);
        }
    }
    if (g_Reader != nullptr)
    {
        g_Reader->CloseFile();
        g_Reader->Release();
        g_MemoryReader->CloseFile();
        g_MemoryReader->Release();
        unlink(g_Path.c_str());
    }
    benchmark::Shutdown();
    return 0;
}
