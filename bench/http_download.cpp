// A 64 MiB body downloaded over HTTP from a server on 127.0.0.1 (in this
// process, with its content length) through the engine's download object:
// the transport's connection on its transfer thread, the engine entries and
// the in-memory download buffer; against the baseline: a bare libcurl easy
// handle writing the same bytes into memory. The summary prints the road's
// time over the baseline's (goal: at most 1.3).

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/WebRequest/WWW.h"
#include "tests/WebRequest/TestHttpServer.h"

namespace
{
const uint64_t kHttpDownloadSize = 64u << 20;
std::vector<uint8_t> g_HttpBody;
TestHttpServer* g_HttpServer = nullptr;
std::string g_HttpUrl;

void SetupHttpDownload()
{
    InitializeMemory();
    ExecuteRuntimeInitializations();
    g_HttpBody.resize(kHttpDownloadSize);
    uint64_t x = 0x9E3779B97F4A7C15ull;
    for (size_t i = 0; i < g_HttpBody.size(); i += 8)
    {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        std::memcpy(&g_HttpBody[i], &x, 8);
    }
    g_HttpServer = new TestHttpServer();
    TestHttpRoute route;
    route.body = g_HttpBody;
    route.chunked = false;
    route.chunkSize = 64 * 1024;
    g_HttpServer->SetRoute("/body.bin", route);
    g_HttpUrl = g_HttpServer->Url("/body.bin");
}

void BM_DownloadThroughTheEngine(benchmark::State& state)
{
    for (auto _ : state)
    {
        WWW* download = WWW::Create(g_HttpUrl.c_str(), nullptr, 0, {}, false, 0, 0, 0);
        while (!download->IsDownloadDone())
            ThreadSleep(0.0001);
        if (download->GetError() != "" || download->GetSize() != g_HttpBody.size())
            state.SkipWithError(("download failed: " + download->GetError()).c_str());
        benchmark::DoNotOptimize(download->GetData());
        download->Release();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(g_HttpBody.size()));
}

size_t AppendHttpBytes(char* data, size_t size, size_t count, void* buffer)
{
    std::vector<uint8_t>& bytes = *static_cast<std::vector<uint8_t>*>(buffer);
    bytes.insert(bytes.end(), data, data + size * count);
    return size * count;
}

void BM_CurlEasyIntoMemory(benchmark::State& state)
{
    for (auto _ : state)
    {
        std::vector<uint8_t> bytes;
        CURL* curl = curl_easy_init();
        curl_easy_setopt(curl, CURLOPT_URL, g_HttpUrl.c_str());
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &AppendHttpBytes);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &bytes);
        if (curl_easy_perform(curl) != CURLE_OK || bytes.size() != g_HttpBody.size())
            state.SkipWithError("download failed");
        curl_easy_cleanup(curl);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(g_HttpBody.size()));
}

// Both sides share the loopback server and the machine, so single runs swing
// with the load: the summary compares the medians of five repetitions, the
// two interleaved.
BENCHMARK(BM_CurlEasyIntoMemory)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_DownloadThroughTheEngine)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(5);

class HttpRatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
        {
            const auto it = run.counters.find("bytes_per_second");
            if (it != run.counters.end() && run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                median[run.run_name.function_name] = it->second.value;
        }
    }
    double Throughput(const std::string& name) const
    {
        const auto it = median.find(name);
        return it != median.end() ? it->second : 0.0;
    }

private:
    std::map<std::string, double> median;
};
} // namespace

int main(int argc, char** argv)
{
    for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"})
        unsetenv(name);
    SetupHttpDownload();
    benchmark::Initialize(&argc, argv);
    HttpRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double baseline = reporter.Throughput("BM_CurlEasyIntoMemory");
    const double road = reporter.Throughput("BM_DownloadThroughTheEngine");
    if (baseline > 0 && road > 0)
        std::printf("64 MiB over loopback, median runs: engine %.2f GB/s, libcurl into memory %.2f GB/s, "
                    "engine time / libcurl time = %.2f (goal 1.3)\n",
                    road / 1e9, baseline / 1e9, baseline / road);
    delete g_HttpServer;
    benchmark::Shutdown();
    return 0;
}
