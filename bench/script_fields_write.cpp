// Script fields written by the cached command list, against memcpy of the
// bytes written, in one run: 32 floats (also in a stream opened once), an
// array of 1,000 ints and 8 short strings (goal: numbers and arrays within 3x
// of memcpy; strings convert managed text and have no goal). And the
// reference remap of an array of 1,000 engine references, against a plain
// loop handing the same 1,000 IDs to the same remapper.
#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptFieldBinaryWrite.h"
#include "Runtime/Mono/ScriptFieldRemap.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingFields.h"
#include "Runtime/Mono/ScriptingGC.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/CacheWriterBase.h"
#include "Runtime/Serialize/ReferenceRemap.h"
#include "bench/InterleavedMain.h"
#include "bench/ScriptBenchEngine.h"

namespace
{
// Length of the reference array and also the item count per pass in both remap benchmarks, so
// their rates stay comparable.
const int32_t kReferences = 1000;

// One 64 KB block: the write without the clone sink's 256-byte block
// changes (a figure of the commands alone, beside the real sink's).
class FlatCacheWriter : public CacheWriterBase
{
public:
    // Keeps the final size for GetDataLength. A later write replaces it, which lets one sink serve
    // every iteration.
    bool CompleteWriting(size_t size) override
    {
        m_Size = size;
        return true;
    }
    // The block index is ignored and the whole buffer is handed out. This holds only while a write
    // fits in 65,536 bytes, because a second block would overwrite the first; the 1,000 ints need
    // only about 4 KB.
    void LockCacheBlock(int32_t, uint8_t** begin, uint8_t** end) override
    {
        *begin = m_Buffer.data();
        *end = m_Buffer.data() + m_Buffer.size();
    }
    void UnlockCacheBlock(int32_t) override {}
    size_t GetCacheSize() const override { return m_Buffer.size(); }
    const char* GetPathName() const override { return "FlatStream"; }
    size_t GetDataLength() const override { return m_Size; }

private:
    std::vector<uint8_t> m_Buffer = std::vector<uint8_t>(size_t(1) << 16);
    size_t m_Size = 0;
};

// Every block is the same 64 KB: a stream that never ends, for the fields'
// commands alone in a stream opened once (what a clone pays per object after
// its own fields, without the writer's set-up and completion).
class EndlessCacheWriter : public CacheWriterBase
{
public:
    bool CompleteWriting(size_t) override { return true; }
    // Every lock returns the start of the same buffer, so the position can grow without limit
    // while memory use stays fixed. Earlier output is overwritten, so nothing can be read back
    // from this sink.
    void LockCacheBlock(int32_t, uint8_t** begin, uint8_t** end) override
    {
        *begin = m_Buffer.data();
        *end = m_Buffer.data() + m_Buffer.size();
    }
    void UnlockCacheBlock(int32_t) override {}
    size_t GetCacheSize() const override { return m_Buffer.size(); }
    const char* GetPathName() const override { return "EndlessStream"; }
    size_t GetDataLength() const override { return 0; }

private:
    std::vector<uint8_t> m_Buffer = std::vector<uint8_t>(size_t(1) << 16);
};

// Answers every ID with itself, as a clone's table does for references
// outside the copied objects.
class KeepFunctor : public GenerateIDFunctor
{
public:
    // Since the answer equals the question, a remap leaves the references as they were and each
    // iteration starts from the same data.
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t) override { return instanceID; }
};

// The three belong together: TransferScriptFields takes the instance with its own class and the
// cache built for that class. Fixtures are kept in statics and shared by the benchmarks.
struct Fixture
{
    ScriptingClass* klass;
    MonoScriptCache* cache;
    ScriptingObject* instance;
};

// The engine starts on the first call, before the first class lookup. Later calls only do the
// lookup.
ScriptingClass* BenchClass(const char* name)
{
    static bool s_Started = [] {
        StartScriptBenchEngine({"TavixEngine.dll", "TavixScriptFieldsBench.dll"});
        return true;
    }();
    (void)s_Started;
    return FindScriptingClass("TavixScriptFieldsBench.dll", "TavixBench", name);
}

// The field's offset counts from the start of the object, header included. The reference goes in
// through the scripting layer's store function instead of a plain pointer write, because a
// generational collector has to be told of references stored in an object. The named field must
// exist in klass.
void SetField(ScriptingObject* instance, ScriptingClass* klass, const char* name, ScriptingObject* value)
{
    ScriptingField* field = ScriptingClassGetField(klass, name);
    ScriptingObjectStoreReference(instance, reinterpret_cast<char*>(instance) + ScriptingFieldGetOffset(field), value);
}

// Fills a new instance according to its class name. A name that is none of the first three takes
// the last branch, which expects a class with a refs field.
Fixture MakeFixture(const char* className)
{
    ScriptingClass* klass = BenchClass(className);
    ScriptingObject* instance = ScriptingObjectNew(klass);
    // Taken before anything else is allocated, since the arrays and strings below could trigger a
    // collection. The handle is not stored, so the instance stays reachable for the rest of the
    // process, as the static fixtures need.
    ScriptingGCHandleNew(instance);
    Fixture fixture{klass, MonoScriptCache::Create(klass, 0), instance};
    char* data = reinterpret_cast<char*>(instance);
    if (std::strcmp(className, "ThirtyTwoFloats") == 0)
    {
        for (int i = 0; i < 32; ++i)
        {
            const float value = float(i) * 0.5f;
            // Writes straight into the object and relies on the 32 floats lying one after another
            // behind the header: element 0 at the header's end, element 31 at 124 bytes past it.
            std::memcpy(data + kScriptingObjectHeaderSize + i * 4, &value, 4);
        }
    }
    else if (std::strcmp(className, "ThousandInts") == 0)
    {
        ScriptingClass* intClass = FindScriptingClass("mscorlib.dll", "System", "Int32");
        ScriptingArray* values = ScriptingArrayNew(intClass, 4, 1000);
        // Ints hold no references, so they can be stored through the element address without the
        // collector's involvement.
        for (int32_t i = 0; i < 1000; ++i)
            *static_cast<int32_t*>(ScriptingArrayElementAddress(values, i, 4)) = i;
        SetField(instance, klass, "values", reinterpret_cast<ScriptingObject*>(values));
    }
    else if (std::strcmp(className, "EightStrings") == 0)
    {
        const char* names[] = {"s0", "s1", "s2", "s3", "s4", "s5", "s6", "s7"};
        // A new string is made for each field, so the eight fields do not share one object.
        for (const char* name : names)
            SetField(instance, klass, name, reinterpret_cast<ScriptingObject*>(ScriptingStringNew("name_00")));
    }
    else
    {
        ScriptingClass* textAsset = FindScriptingClass("TavixEngine.dll", "TavixEngine", "TextAsset");
        ScriptingArray* refs = ScriptingArrayNew(textAsset, sizeof(ScriptingObject*), kReferences);
        // Each element gets its own engine object and the managed wrapper for it, so the remap
        // meets 1,000 separate references instead of one repeated.
        for (int32_t i = 0; i < kReferences; ++i)
        {
            Object* object = Object::Produce(kClassTextAsset, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault);
            ScriptingArraySetObjectElement(refs, i, GetOrCreateScriptingWrapper(object));
        }
        SetField(instance, klass, "refs", reinterpret_cast<ScriptingObject*>(refs));
    }
    return fixture;
}

// The first call builds all four fixtures, whichever name it asks for. Callers fetch theirs before
// the timed loop, so the building is never measured. The returned references stay valid because
// the fixtures are static. Names other than the first three give the references fixture.
const Fixture& GetFixture(const char* className)
{
    static Fixture s_Floats = MakeFixture("ThirtyTwoFloats");
    static Fixture s_Ints = MakeFixture("ThousandInts");
    static Fixture s_Strings = MakeFixture("EightStrings");
    static Fixture s_References = MakeFixture("ThousandReferences");
    if (std::strcmp(className, "ThirtyTwoFloats") == 0)
        return s_Floats;
    if (std::strcmp(className, "ThousandInts") == 0)
        return s_Ints;
    if (std::strcmp(className, "EightStrings") == 0)
        return s_Strings;
    return s_References;
}

// One full write: writer set-up, the fields, and completion. The returned length is what the
// callers use for their byte rates.
size_t WriteOnce(const Fixture& fixture, CacheWriterBase& writer)
{
    BinaryWrite write(0, writer);
    TransferScriptFields(write, fixture.instance, fixture.klass, fixture.cache);
    // Read before completion, so it counts just what the fields have written up to here.
    const size_t length = write.GetCachedWriter().GetPosition();
    write.CompleteWriting();
    return length;
}

// One sink is used for all iterations, while WriteOnce makes a new BinaryWrite each time. Sink
// must be default-constructible and derive from CacheWriterBase.
template<class Sink>
void WriteFields(benchmark::State& state, const char* className)
{
    const Fixture& fixture = GetFixture(className);
    Sink writer;
    // An untimed write first, so the first use of the sink and of the field commands stays out of
    // the measurement.
    size_t length = WriteOnce(fixture, writer);
    for (auto _ : state)
        length = WriteOnce(fixture, writer);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(length));
}

// The writer is never rewound: each pass continues where the last one stopped. That is why the
// sink has to be the endless one; a sink with a fixed amount of room would run out after enough
// iterations.
void WriteFieldsInOpenStream(benchmark::State& state, const char* className)
{
    const Fixture& fixture = GetFixture(className);
    EndlessCacheWriter writer;
    BinaryWrite write(0, writer);
    const size_t start = write.GetCachedWriter().GetPosition();
    TransferScriptFields(write, fixture.instance, fixture.klass, fixture.cache);
    // The length is the distance moved by one untimed transfer, taken from the starting position.
    // The position after the loop would instead cover all passes together.
    const size_t length = write.GetCachedWriter().GetPosition() - start;
    for (auto _ : state)
        TransferScriptFields(write, fixture.instance, fixture.klass, fixture.cache);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(length));
}

// memcpy of as many bytes as the fields write.
void Memcpy(benchmark::State& state, const char* className)
{
    BlockMemoryCacheWriter writer(kMemTempAlloc);
    // The length comes from a real write of the same fixture, so the copy stays equal in size if
    // the stored format changes. The contents do not matter and are filled with ones.
    const size_t length = WriteOnce(GetFixture(className), writer);
    std::vector<uint8_t> source(length, 1), destination(length);
    for (auto _ : state)
    {
        std::memcpy(destination.data(), source.data(), length);
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(length));
}

// The clone sink (256-byte blocks).
struct BlockSink : BlockMemoryCacheWriter
{
    // Supplies the memory label, since WriteFields creates its sink without arguments.
    BlockSink() : BlockMemoryCacheWriter(kMemTempAlloc) {}
};

void BM_Write32Floats(benchmark::State& state) { WriteFields<BlockSink>(state, "ThirtyTwoFloats"); }
void BM_Write32FloatsFlatSink(benchmark::State& state) { WriteFields<FlatCacheWriter>(state, "ThirtyTwoFloats"); }
void BM_Write32FloatsInOpenStream(benchmark::State& state) { WriteFieldsInOpenStream(state, "ThirtyTwoFloats"); }
void BM_Memcpy32Floats(benchmark::State& state) { Memcpy(state, "ThirtyTwoFloats"); }
void BM_WriteIntArray1000(benchmark::State& state) { WriteFields<BlockSink>(state, "ThousandInts"); }
void BM_WriteIntArray1000FlatSink(benchmark::State& state) { WriteFields<FlatCacheWriter>(state, "ThousandInts"); }
void BM_MemcpyIntArray1000(benchmark::State& state) { Memcpy(state, "ThousandInts"); }
void BM_Write8ShortStrings(benchmark::State& state) { WriteFields<BlockSink>(state, "EightStrings"); }
void BM_Memcpy8ShortStrings(benchmark::State& state) { Memcpy(state, "EightStrings"); }

// A new ReferenceRemap is made in each pass, so its construction is measured along with the walk
// over the fields. The functor is stateless and can be shared.
void BM_RemapReferenceArray1000(benchmark::State& state)
{
    const Fixture& fixture = GetFixture("ThousandReferences");
    KeepFunctor functor;
    for (auto _ : state)
    {
        ReferenceRemap remap(functor, true);
        TransferScriptFields(remap, fixture.instance, fixture.klass, fixture.cache);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kReferences);
}

// The IDs are collected before timing, so the loop holds only the virtual calls and the loads and
// stores of a flat array. What the remap costs beyond this is its work on the managed array and
// wrappers.
void BM_RemapLoop1000(benchmark::State& state)
{
    const Fixture& fixture = GetFixture("ThousandReferences");
    ScriptingField* field = ScriptingClassGetField(fixture.klass, "refs");
    // Reads the array reference straight from the instance at the field's offset, the same place
    // SetField stored it.
    ScriptingArray* refs =
        *reinterpret_cast<ScriptingArray**>(reinterpret_cast<char*>(fixture.instance) + ScriptingFieldGetOffset(field));
    std::vector<int32_t> ids(kReferences);
    for (int32_t i = 0; i < kReferences; ++i)
        ids[size_t(i)] = ScriptingObjectGetInstanceID(ScriptingArrayGetObjectElement(refs, i));
    KeepFunctor functor;
    GenerateIDFunctor* remapper = &functor;
    // Called through the pointer, as the remap does.
    benchmark::DoNotOptimize(remapper);
    for (auto _ : state)
    {
        // The result is written back as the remap would do. The functor returns its input, so the
        // IDs are the same in every iteration.
        for (int32_t& id : ids)
            id = remapper->GenerateInstanceID(id, 0x800);
        benchmark::DoNotOptimize(ids.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kReferences);
}
}

BENCHMARK(BM_Write32Floats);
BENCHMARK(BM_Write32FloatsFlatSink);
BENCHMARK(BM_Write32FloatsInOpenStream);
BENCHMARK(BM_Memcpy32Floats);
BENCHMARK(BM_WriteIntArray1000);
BENCHMARK(BM_WriteIntArray1000FlatSink);
BENCHMARK(BM_MemcpyIntArray1000);
BENCHMARK(BM_Write8ShortStrings);
BENCHMARK(BM_Memcpy8ShortStrings);
BENCHMARK(BM_RemapReferenceArray1000);
BENCHMARK(BM_RemapLoop1000);

int main(int argc, char** argv) { return RunInterleavedBenchmarks(argc, argv); }
