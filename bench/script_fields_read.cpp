// Script fields read from binary data by the cached command list, against
// memcpy of the same bytes, in one run: 32 floats (also in a stream opened
// once, without the reader's set-up), an array of 1,000 ints and 8 short
// strings. The goal: numbers and arrays within 3x of memcpy
// (strings allocate managed text and have no goal).
#include <cstdint>
#include <cstring>
#include <vector>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptFieldBinaryRead.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingGC.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "bench/InterleavedMain.h"
#include "BuildPaths.h"

namespace
{
// Installed by BenchImage before the runtime starts; it ignores its arguments and prints nothing
// itself, so log text stays out of the benchmark's output.
int DropConsoleLine(int32_t, const char*, va_list)
{
    return 0;
}

// The function-local static runs the set-up on the first call, and later calls return the same
// image. The order matters: memory manager first, then the console hook and an empty internal-call
// registration, then the runtime, and last the assembly, which needs the domain the runtime made.
ScriptingImage* BenchImage()
{
    static ScriptingImage* s_Image = [] {
        InitializeMemory();
        SetConsoleHook(&DropConsoleLine);
        Seam<ScriptRuntimeSeams>().registerInternalCalls = [] {};
        InitializeScriptRuntime(TAVIX_BENCH_MANAGED_FOLDER, TAVIX_BENCH_MANAGED_FOLDER, 0, nullptr);
        const std::string file = std::string(TAVIX_BENCH_MANAGED_FOLDER) + "/TavixScriptFieldsBench.dll";
        MonoAssembly* assembly = mono_domain_assembly_open(mono_domain_get(), file.c_str());
        return mono_assembly_get_image(assembly);
    }();
    return s_Image;
}

void Append(std::vector<uint8_t>& bytes, const void* data, size_t size)
{
    const uint8_t* begin = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), begin, begin + size);
}

// 32 values from 0 to 15.5 in steps of 0.5, packed without a count or padding: 128 bytes.
std::vector<uint8_t> FloatBytes()
{
    std::vector<uint8_t> bytes;
    for (int32_t i = 0; i < 32; ++i)
    {
        const float value = float(i) * 0.5f;
        Append(bytes, &value, 4);
    }
    return bytes;
}

// An array is stored as its 4-byte element count and then the elements, so this gives 4 + 1,000 *
// 4 = 4,004 bytes.
std::vector<uint8_t> IntArrayBytes()
{
    std::vector<uint8_t> bytes;
    const int32_t count = 1000;
    Append(bytes, &count, 4);
    for (int32_t i = 0; i < count; ++i)
        Append(bytes, &i, 4);
    return bytes;
}

// Each string takes 4 bytes of length, 7 characters and 1 byte of padding, 12 in all, so every
// length starts on a 4-byte boundary. Eight strings make 96 bytes. The array's closing zero is not
// part of the 7 copied characters.
std::vector<uint8_t> StringBytes()
{
    std::vector<uint8_t> bytes;
    for (int32_t i = 0; i < 8; ++i)
    {
        const char text[] = "name_00";
        const int32_t length = 7;
        Append(bytes, &length, 4);
        Append(bytes, text, 7);
        bytes.push_back(0);  // alignment
    }
    return bytes;
}

// Each timed pass builds a reader, opens it over the bytes, fills the fields and closes it, so the
// set-up is part of the figure. The same instance is overwritten every time, which leaves object
// creation out.
void ReadFields(benchmark::State& state, const char* className, const std::vector<uint8_t>& stored)
{
    ScriptingClass* klass = ScriptingClassFromNameInImage(BenchImage(), "TavixBench", className);
    MonoScriptCache* cache = MonoScriptCache::Create(klass, 0);
    ScriptingObject* instance = ScriptingObjectNew(klass);
    // The handle keeps the instance reachable until the loop is over. Reading strings allocates
    // managed memory, so a collection can happen in between.
    const ScriptingGCHandle handle = ScriptingGCHandleNew(instance);
    // The block table below takes writable pointers, so the const input is copied first. The copy
    // must outlive the reader.
    std::vector<uint8_t> bytes = stored;
    uint8_t* blocks[1] = {bytes.data()};
    // One block as long as the whole data, so no read has to cross from one block to the next.
    MemoryCacherReadBlocks source(blocks, bytes.size(), bytes.size());
    for (auto _ : state)
    {
        BinaryRead read(0, kMemTempAlloc);
        read.GetCachedReader().InitRead(source, 0, bytes.size());
        TransferScriptFields(read, instance, klass, cache);
        read.GetCachedReader().End();
    }
    // The rate is based on the stored size, the same number Memcpy uses, so the two can be
    // compared directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    ScriptingGCHandleFree(handle);
    cache->Release();
}

// The fields alone, read again and again from a stream opened once: what a
// load pays per object after the object's own fields, in the same stream.
void ReadFieldsInOpenStream(benchmark::State& state, const char* className, const std::vector<uint8_t>& stored)
{
    ScriptingClass* klass = ScriptingClassFromNameInImage(BenchImage(), "TavixBench", className);
    MonoScriptCache* cache = MonoScriptCache::Create(klass, 0);
    ScriptingObject* instance = ScriptingObjectNew(klass);
    const ScriptingGCHandle handle = ScriptingGCHandleNew(instance);
    std::vector<uint8_t> bytes = stored;
    uint8_t* blocks[1] = {bytes.data()};
    MemoryCacherReadBlocks source(blocks, bytes.size(), bytes.size());
    // Reader and stream are set up once, outside the timed loop, and closed only after it.
    BinaryRead read(0, kMemTempAlloc);
    read.GetCachedReader().InitRead(source, 0, bytes.size());
    for (auto _ : state)
    {
        // Each pass consumes the stream to its end, so it has to be rewound before the next one
        // finds its fields.
        read.GetCachedReader().SetPosition(0);
        TransferScriptFields(read, instance, klass, cache);
    }
    read.GetCachedReader().End();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    ScriptingGCHandleFree(handle);
    cache->Release();
}

// The destination is allocated before timing. DoNotOptimize and ClobberMemory make the copied
// bytes count as used, since the compiler could otherwise drop the copy.
void Memcpy(benchmark::State& state, const std::vector<uint8_t>& stored)
{
    std::vector<uint8_t> destination(stored.size());
    for (auto _ : state)
    {
        std::memcpy(destination.data(), stored.data(), stored.size());
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(stored.size()));
}

void BM_Read32Floats(benchmark::State& state) { ReadFields(state, "ThirtyTwoFloats", FloatBytes()); }
void BM_Read32FloatsInOpenStream(benchmark::State& state)
{
    ReadFieldsInOpenStream(state, "ThirtyTwoFloats", FloatBytes());
}
void BM_Memcpy32Floats(benchmark::State& state) { Memcpy(state, FloatBytes()); }
void BM_ReadIntArray1000(benchmark::State& state) { ReadFields(state, "ThousandInts", IntArrayBytes()); }
void BM_MemcpyIntArray1000(benchmark::State& state) { Memcpy(state, IntArrayBytes()); }
void BM_Read8ShortStrings(benchmark::State& state) { ReadFields(state, "EightStrings", StringBytes()); }
void BM_Memcpy8ShortStrings(benchmark::State& state) { Memcpy(state, StringBytes()); }
}

BENCHMARK(BM_Read32Floats);
BENCHMARK(BM_Read32FloatsInOpenStream);
BENCHMARK(BM_Memcpy32Floats);
BENCHMARK(BM_ReadIntArray1000);
BENCHMARK(BM_MemcpyIntArray1000);
BENCHMARK(BM_Read8ShortStrings);
BENCHMARK(BM_Memcpy8ShortStrings);

int main(int argc, char** argv) { return RunInterleavedBenchmarks(argc, argv); }
