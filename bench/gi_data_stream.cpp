// 10,000 small reads (2, 4 and 16 bytes in turn, the header fields of GI
// data files) from a 100 KB local file through TavixGeoStream's page
// buffer, against one FileAccessor::ReadAt per read of the same bytes,
// same run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GI/Enlighten/GIDataFiles.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/FileUtilities.h"

namespace
{
// Three reads take 2 + 4 + 16 = 22 bytes, so 10,000 reads take 3,333 x 22 + 2 = 73,328 bytes and
// stay inside the 100,000-byte file.
constexpr int32_t kStreamReads = 10000;
const size_t kStreamReadSizes[3] = {2, 4, 16};

// A temporary file that exists as long as the object. If it can't be created or written in full,
// the process aborts.
struct StreamBenchFile
{
    StreamBenchFile()
    {
        char pattern[] = "/tmp/tavix_gi_stream_XXXXXX";
        const int fd = mkstemp(pattern);
        // Copied only after mkstemp, which writes the real name over the X's in place.
        path = pattern;
        std::vector<uint8_t> bytes(100000);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = uint8_t(i);
        if (fd < 0 || write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size()))
            std::abort();
        close(fd);
    }
    ~StreamBenchFile() { unlink(path.c_str()); }
    std::string path;
};

void BM_TavixGeoStream_10000MixedSmallReads(benchmark::State& state)
{
    StreamBenchFile file;
    FileAccessor accessor;
    accessor.Open(file.path.c_str(), 0, 3);
    uint8_t out[16];
    uint64_t sum = 0;
    for (auto _ : state)
    {
        // A new stream in each iteration begins the same sequence of reads again.
        TavixGeoStream stream(accessor);
        for (int32_t i = 0; i < kStreamReads; ++i)
        {
            stream.Read(out, kStreamReadSizes[i % 3], 1);
            sum += out[0];
        }
    }
    // Uses the sum, so the loop's results count as needed.
    benchmark::DoNotOptimize(sum);
    // Closed before file's destructor unlinks the path.
    accessor.Close();
}
BENCHMARK(BM_TavixGeoStream_10000MixedSmallReads)->UseRealTime();

void BM_ReadAtPerRead_10000MixedSmallReads(benchmark::State& state)
{
    StreamBenchFile file;
    FileAccessor accessor;
    accessor.Open(file.path.c_str(), 0, 3);
    uint8_t out[16];
    uint64_t sum = 0;
    for (auto _ : state)
    {
        // ReadAt takes an explicit position, so it is tracked here: the reads start at 0, 2, 6,
        // 22, 24 and so on.
        uint64_t position = 0;
        for (int32_t i = 0; i < kStreamReads; ++i)
        {
            uint64_t read = 0;
            accessor.ReadAt(position, kStreamReadSizes[i % 3], out, &read);
            position += kStreamReadSizes[i % 3];
            sum += out[0];
        }
    }
    benchmark::DoNotOptimize(sum);
    accessor.Close();
}
BENCHMARK(BM_ReadAtPerRead_10000MixedSmallReads)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    InitializeMemory();
    // The accessors open their files through the file system, so it must exist before the
    // benchmarks run.
    CreateFileSystem();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    DestroyFileSystem();
    return 0;
}
