// Reading every object of a 64 MiB serialized file against memcpy of the
// same bytes (the ceiling), in one run. Two shapes of the same size: few
// large objects (the stream read is one bulk copy per array) and many small
// ones (the per-object cost: lookup, reader set-up, field reads). The file
// is read as the player reads it, through the engine's file cache whose
// blocks the asynchronous read manager fills (from the page cache), and from
// memory. Every pass checks what it decoded.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Files/AsyncReadManager.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/Writer/MemorySerializedFile.h"
#include "Runtime/Serialize/Writer/SerializedFileWriter.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

namespace
{
class BenchObject : public EditorExtension
{
    DECLARE_OBJECT_CLASS(BenchObject, EditorExtension, ClassID(7))
public:
    BenchObject(int32_t memoryLabel, int32_t creationMode) : EditorExtension(memoryLabel, creationMode) {}
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        TRANSFER(m_Index);
        TRANSFER(m_Weight);
        TRANSFER(m_Name);
        TRANSFER(m_Data);
    }
    int32_t m_Index = 0;
    float m_Weight = 0;
    std::string m_Name;
    std::vector<int32_t> m_Data;
};
}
IMPLEMENT_OBJECT_CLASS(BenchObject, false)

namespace
{
const size_t kFileBytes = size_t(64) << 20;

BenchObject* NewBenchObject()
{
    return static_cast<BenchObject*>(Object::Produce(ClassID(7), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
}

// objectBytes: the size of one object's data (arrays fill it).
const std::vector<uint8_t>& FileBytes(size_t objectBytes)
{
    static std::vector<uint8_t> s_Files[2];
    std::vector<uint8_t>& bytes = s_Files[objectBytes > 4096 ? 1 : 0];
    if (!bytes.empty())
        return bytes;
    SerializedFileWriter writer(kSerializedFileVersionCurrent, false, true);
    BenchObject* object = NewBenchObject();
    object->m_Name = "bench";
    const size_t count = kFileBytes / objectBytes;
    object->m_Data.assign((objectBytes - 24) / 4, 7);
    for (size_t i = 0; i < count; ++i)
    {
        object->m_Index = int32_t(i);
        writer.AddObject(int64_t(i + 1), *object);
    }
    Object::DestroySingleObject(object);
    writer.Write(bytes);
    return bytes;
}

std::string FilePath(size_t objectBytes)
{
    std::string path = "/tmp/tavix_bench_serializedfile_" + std::to_string(objectBytes) + ".assets";
    static std::string s_Written[2];
    std::string& written = s_Written[objectBytes > 4096 ? 1 : 0];
    if (written.empty())
    {
        const std::vector<uint8_t>& bytes = FileBytes(objectBytes);
        FILE* file = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
        written = path;
    }
    return written;
}

void ReadEveryObject(benchmark::State& state, SerializedFile* file, size_t fileBytes)
{
    BenchObject* object = NewBenchObject();
    std::vector<int64_t> pathIDs;
    file->GetAllPathIDs(pathIDs);
    const size_t expectedData = (size_t(state.range(0)) - 24) / 4;
    for (auto _ : state)
    {
        bool decoded = true;
        for (int64_t pathID : pathIDs)
        {
            file->ReadObject(pathID, true, false, nullptr, nullptr, *object);
            decoded = decoded && object->m_Index == int32_t(pathID - 1) && object->m_Name == "bench" &&
                      object->m_Data.size() == expectedData && object->m_Data.back() == 7;
        }
        if (!decoded)
        {
            state.SkipWithError("an object was not read back as written");
            break;
        }
        benchmark::DoNotOptimize(object->m_Data.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fileBytes));
    state.counters["objects"] = double(pathIDs.size());
    Object::DestroySingleObject(object);
}

void BM_Memcpy(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = FileBytes(size_t(state.range(0)));
    std::vector<uint8_t> destination(bytes.size());
    for (auto _ : state)
    {
        std::memcpy(destination.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

void BM_ReadObjects_FromPath(benchmark::State& state)
{
    const size_t objectBytes = size_t(state.range(0));
    std::string path = FilePath(objectBytes);
    SerializedFile* file = CreateSerializedFile();
    if (file->Init(path.c_str(), ResourceImageGroup(), 7168, 0, 0, -1) != kSerializedFileOk)
    {
        state.SkipWithError("open failed");
        file->Release();
        return;
    }
    ReadEveryObject(state, file, FileBytes(objectBytes).size());
    file->Release();
}

void BM_ReadObjects_FromMemory(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = FileBytes(size_t(state.range(0)));
    int32_t result;
    SerializedFile* file = OpenSerializedFileFromMemory(bytes.data(), bytes.size(), 0, "bench", result, 7168);
    if (file == nullptr)
    {
        state.SkipWithError("open failed");
        return;
    }
    ReadEveryObject(state, file, bytes.size());
    file->Release();
}

// 64 KiB objects (1024 of them) and 128-byte objects (524,288). Real time:
// the read thread's work is part of a read from a path.
BENCHMARK(BM_Memcpy)->Arg(65536)->Arg(128)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadObjects_FromPath)->Arg(65536)->Arg(128)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadObjects_FromMemory)->Arg(65536)->Arg(128)->Unit(benchmark::kMillisecond)->UseRealTime();
}

int main(int argc, char** argv)
{
    InitializeMemory();
    ExecuteRuntimeInitializations();
    RegisterClassList();
    AddClassRegistrationCallbacks(ClassID(7), &BenchObject::RegisterClass, nullptr, nullptr, nullptr);
    RegisterAllClasses();
    // The player's file system, whose file cache fills its blocks through the
    // asynchronous read thread.
    CreateFileSystem();
    CreateAsyncReadManager();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    DestroyAsyncReadManager();
    DestroyFileSystem();
    for (size_t size : {size_t(65536), size_t(128)})
        std::remove(("/tmp/tavix_bench_serializedfile_" + std::to_string(size) + ".assets").c_str());
    return 0;
}
