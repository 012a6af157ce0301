// WWW.bytes of a finished 8 MiB download (the native get_bytes on a managed
// download) against making a new managed byte array of the same size and
// filling it with memcpy from the same bytes (goal: within 1.1x). One run.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/WebRequest/WWW.h"
#include "artifacts/generated/common/runtime/InternalCallPrototypes.h"

#include "bench/InterleavedMain.h"
#include "bench/ScriptBenchEngine.h"

namespace
{
// 8 << 20 is 8,388,608 bytes, which fits the int32_t length passed to ScriptingArrayNew. It sizes
// the body, the baseline's array and its memcpy, so a change here keeps all three equal.
const size_t kBodySize = size_t(8) << 20;

// A download that finished with its body in memory.
class FinishedDownload : public WWW
{
public:
    // The body gets its full size before anything can query the download, so GetSize and
    // GetPartialSize agree from the start.
    FinishedDownload() : WWW(false, 0, 0, 0), m_Body(kBodySize)
    {
        // The cast keeps the low byte of i * 31: index 9 gives 279, stored as 23. The pattern
        // repeats after 256 bytes.
        for (size_t i = 0; i < kBodySize; ++i)
            m_Body[i] = uint8_t(i * 31u);
    }
    // The pointer stays valid for the object's life, because m_Body is not resized after
    // construction.
    const uint8_t* GetData() override { return m_Body.data(); }
    const uint8_t* GetPartialData() override { return m_Body.data(); }
    uint64_t GetSize() override { return m_Body.size(); }
    uint64_t GetPartialSize() override { return m_Body.size(); }
    double GetETA() override { return 0.0; }
    // Locking can be empty because nothing writes to m_Body once the constructor has returned.
    void LockPartialData() override {}
    void UnlockPartialData() override {}
    void Cancel() override {}
    bool IsDone() const override { return true; }
    float GetProgress() const override { return 1.0f; }
    float GetUploadProgress() const override { return 1.0f; }
    std::string GetError() const override { return std::string(); }
    // Returns a reference, so the URL has to be a member and not a temporary as in GetError.
    const std::string& GetUrl() const override { return m_Url; }
    std::string GetResponseHeaders() override { return std::string(); }
    bool IsDownloadComplete() const override { return true; }
    void BlockUntilDone() override {}
    int32_t GetType() const override { return 1; }
    bool IsDownloadDone() const override { return true; }

private:
    std::vector<uint8_t> m_Body;
    std::string m_Url;
};

struct Bench
{
    FinishedDownload* download = nullptr;
    ScriptingObject* managed = nullptr;
    ScriptingClass* byteClass = nullptr;
};

const Bench& GetBench()
{
    // A static local is initialised once, on the first call, so whichever benchmark runs first
    // starts the engine and both share one download and one managed object.
    static Bench s_Bench = [] {
        // The engine has to be up before the class lookup and the scripting manager access below.
        StartScriptBenchEngine({"TavixEngine.dll"});
        Bench bench;
        // Not deleted here, since the managed object keeps using this pointer until the process
        // ends.
        bench.download = new FinishedDownload();
        ScriptingClass* wwwClass = FindScriptingClass("TavixEngine.dll", "TavixEngine", "WWW");
        bench.managed = ScriptingObjectNew(wwwClass);
        ScriptingGCHandleNew(bench.managed);  // kept for the run
        // WWW_get_bytes receives just the managed object, so this link is how it reaches the
        // download.
        ScriptingObjectSetNativeHandle(bench.managed, bench.download);
        bench.byteClass = GetScriptingManagerPtr()->GetCommonScriptingClasses().byteType;
        return bench;
    }();
    return s_Bench;
}

void BM_NewByteArrayMemcpy_Baseline(benchmark::State& state)
{
    // Fetched before the loop so that starting the engine and filling the body stay out of the
    // measured time.
    const Bench& bench = GetBench();
    for (auto _ : state)
    {
        // Allocation is inside the timed loop because the native getter is also compared on
        // producing a new array.
        ScriptingArray* bytes = ScriptingArrayNew(bench.byteClass, 1, int32_t(kBodySize));
        std::memcpy(ScriptingArrayElementAddress(bytes, 0, 1), bench.download->GetData(), kBodySize);
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBodySize));
}

void BM_WWWGetBytes(benchmark::State& state)
{
    const Bench& bench = GetBench();
    for (auto _ : state)
    {
        ScriptingArray* bytes = WWW_get_bytes(bench.managed);
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBodySize));
}
}

BENCHMARK(BM_NewByteArrayMemcpy_Baseline);
BENCHMARK(BM_WWWGetBytes);

int main(int argc, char** argv) { return RunInterleavedBenchmarks(argc, argv); }
