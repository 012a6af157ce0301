// A bundle downloaded over HTTP from a server on 127.0.0.1 (in this process,
// chunked without a content length) into the asset cache, through the whole
// road: the download object and its transfer thread, the streamed loader,
// the archive converter on its own thread (the LZ4 chunks copied as they
// are, their CRC-32 decoded on the way) and the cache entry committed;
// against the baseline: libcurl fetching the same bytes into memory. The
// bundle holds 64 MiB of game-data-like content in 128 KiB LZ4 chunks. The
// summary prints the road's throughput over the baseline's (goal: at least
// 0.5).

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Archive/ArchiveStorageWriter.h"
#include "Runtime/AssetCache/CachingManager.h"
#include "Runtime/Preload/PreloadManager.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/FileUtilities.h"
#include "Runtime/VirtualFileSystem/PlayerFolders.h"
#include "Runtime/WebRequest/CachedDownload.h"
#include "Runtime/WebRequest/WWW.h"
#include "tests/WebRequest/TestHttpServer.h"

namespace
{
const uint64_t kContentSize = 64u << 20;
std::string g_Library;
std::vector<uint8_t> g_Archive;
TestHttpServer* g_Server = nullptr;
std::string g_Url;

// Game-data-like bytes: runs of fresh noise and repeats of earlier pieces.
void Fill(std::vector<uint8_t>& out)
{
    uint64_t x = 0x9E3779B97F4A7C15ull;
    auto next = [&x] { x ^= x << 13; x ^= x >> 7; x ^= x << 17; return x; };
    size_t at = 0;
    while (at < out.size())
    {
        const size_t n = std::min<size_t>(16 + next() % 48, out.size() - at);
        const bool repeat = at > 4096 && next() % 10 < 6;
        const size_t from = repeat ? at - 1 - next() % 4000 : 0;
        for (size_t i = 0; i < n; ++i)
            out[at + i] = repeat ? out[from + i] : uint8_t(next() & 0x3F);
        at += n;
    }
}

void Setup()
{
    InitializeMemory();
    ExecuteRuntimeInitializations();
    CreateFileSystem();
    char pattern[] = "/tmp/tavix_bench_library_XXXXXX";
    g_Library = mkdtemp(pattern);
    Seam<PlayerFolderSeams>().getLibraryPath = [] { return g_Library.c_str(); };
    GetCachingManager();

    std::vector<uint8_t> content(kContentSize);
    Fill(content);
    const std::string path = g_Library + "/bundle.tavix3d";
    ArchiveStorageWriter writer;
    const char header[] = "serialized file placeholder";
    uint32_t crc = 0;
    if (!writer.Open(path.c_str(), false, false) || !writer.BeginBlock(2, 1, 0x20000) ||
        !writer.AddData(header, sizeof(header)) || !writer.AddData(content.data(), content.size()) ||
        !writer.AddNode("CAB-bench", 4, 0, sizeof(header)) ||
        !writer.AddNode("CAB-bench.resS", 0, sizeof(header), int64_t(content.size())) || !writer.Finish(&crc))
    {
        std::fprintf(stderr, "could not write the bundle\n");
        std::exit(1);
    }
    FileAccessor file;
    file.Open(path.c_str(), kFilePermissionRead, 0);
    g_Archive.resize(file.Size());
    uint64_t got = 0;
    file.Read(g_Archive.size(), g_Archive.data(), &got);
    file.Close();
    DeleteFileOrDirectory(path.c_str());

    g_Server = new TestHttpServer();
    TestHttpRoute route;
    route.body = g_Archive;
    route.chunkSize = 64 * 1024;
    g_Server->SetRoute("/bundle.tavix3d", route);
    g_Url = g_Server->Url("/bundle.tavix3d");
}

void BM_DownloadBundleIntoCache(benchmark::State& state)
{
    for (auto _ : state)
    {
        WWW* download = WWW::Create(g_Url.c_str(), nullptr, 0, {}, true, 1, 0, 0);
        // Stored: the streamed record has had its last block and committed
        // the entry (the bundle's integration is not part of the road timed).
        for (;;)
        {
            const CachedDownload* loader = download->GetStreamLoader();
            if (loader != nullptr && loader->complete.load())
                break;
            if (loader == nullptr && download->IsDownloadDone())
                break;
            ThreadSleep(0.0001);
        }
        if (!download->IsCached() || download->GetError() != "")
            state.SkipWithError(("not cached: " + download->GetError()).c_str());
        download->Release();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(g_Archive.size()));
}

size_t Append(char* data, size_t size, size_t count, void* buffer)
{
    std::vector<uint8_t>& bytes = *static_cast<std::vector<uint8_t>*>(buffer);
    bytes.insert(bytes.end(), data, data + size * count);
    return size * count;
}

void BM_CurlIntoMemory(benchmark::State& state)
{
    for (auto _ : state)
    {
        std::vector<uint8_t> bytes;
        CURL* curl = curl_easy_init();
        curl_easy_setopt(curl, CURLOPT_URL, g_Url.c_str());
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Append);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &bytes);
        if (curl_easy_perform(curl) != CURLE_OK || bytes.size() != g_Archive.size())
            state.SkipWithError("download failed");
        curl_easy_cleanup(curl);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(g_Archive.size()));
}

// Both sides share the loopback server and the machine, so single runs swing
// with the load: the summary compares the medians of five repetitions.
BENCHMARK(BM_CurlIntoMemory)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_DownloadBundleIntoCache)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(5);

// Prints the rows as usual and keeps each benchmark's median throughput (its
// last run's when it ran once) for the summary.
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
                median[run.run_name.function_name] = it->second.value;
            else if (run.run_type == Run::RT_Iteration)
                last[run.run_name.function_name] = it->second.value;
        }
    }
    double Throughput(const std::string& name) const
    {
        const auto it = median.find(name);
        if (it != median.end())
            return it->second;
        const auto single = last.find(name);
        return single != last.end() ? single->second : 0.0;
    }

private:
    std::map<std::string, double> median;
    std::map<std::string, double> last;
};
} // namespace

int main(int argc, char** argv)
{
    for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"})
        unsetenv(name);
    Setup();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double baseline = reporter.Throughput("BM_CurlIntoMemory");
    const double road = reporter.Throughput("BM_DownloadBundleIntoCache");
    if (baseline > 0 && road > 0)
        std::printf("bundle of %.1f MiB (64 MiB content), median runs: into the cache %.2f GB/s, libcurl into memory %.2f GB/s, "
                    "cache / memory = %.2f (goal 0.5)\n",
                    double(g_Archive.size()) / (1 << 20), road / 1e9, baseline / 1e9, road / baseline);
    delete g_Server;
    ReleasePreloadManager();
    DestroyCachingManager();
    DeleteFileOrDirectory(g_Library.c_str());
    benchmark::Shutdown();
    return 0;
}
