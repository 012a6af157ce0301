// Loading every object of a set of serialized files through the persistent
// manager (open on first use, instance-ID mapping, activation map, reference
// resolution across files, registration and AwakeFromLoad in class order)
// against the bare loop that produces and reads the same objects straight
// from the open files, in one run. Destroying the objects (and creating and
// destroying the manager) is left out of the timing in both; both destroy
// them in the order they were made, so each timed pass finds the allocator's
// free lists in the same state (freed in table order, the next pass's
// objects would land on scattered addresses).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/PersistentObjectLoader.h"
#include "Runtime/PersistentManager/PersistentManager.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/Serialize/TransferPPtr.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/Writer/SerializedFileWriter.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

namespace
{
class BenchAsset : public EditorExtension
{
    DECLARE_OBJECT_CLASS(BenchAsset, EditorExtension, ClassID(7))
public:
    BenchAsset(int32_t memoryLabel, int32_t creationMode) : EditorExtension(memoryLabel, creationMode) {}
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        TRANSFER(m_Index);
        TRANSFER(m_Weights);
        TRANSFER(m_Links);
    }
    int32_t m_Index = 0;
    std::vector<float> m_Weights;
    std::vector<PPtr<BenchAsset>> m_Links;
};
}
IMPLEMENT_OBJECT_CLASS(BenchAsset, false)

namespace
{
const int kFileCount = 4;
const int kObjectsPerFile = 20000;

std::string PathName(int file)
{
    return "bench" + std::to_string(file) + ".assets";
}
std::string FilePath(int file)
{
    return "/tmp/tavix_bench_persistent_" + std::to_string(file) + ".assets";
}

// While writing, a reference's instance ID is its file form: file ID *
// 1000000 + path ID.
class FileFormLoader : public PersistentObjectLoader
{
public:
    InstanceID LookupInstanceID(const char*, int64_t) override { return 0; }
    Object* ReadObjectThreaded(InstanceID) override { return nullptr; }
    Object* LoadObject(InstanceID) override { return nullptr; }
    Object* FindPendingThreadedObject(InstanceID) override { return nullptr; }
    bool IsObjectAvailable(InstanceID) override { return false; }
    void MakeObjectUnpersistent(InstanceID, int32_t) override {}
    void InstanceIDToLocalFileAndPathID(InstanceID instanceID, int32_t& fileID, int64_t& pathID) override
    {
        fileID = instanceID / 1000000;
        pathID = instanceID % 1000000;
    }
    InstanceID LocalFileAndPathIDToInstanceID(int32_t, int64_t) override { return 0; }
    void LoadObjectsThreaded(const InstanceID*, int32_t) override {}
    int32_t LoadFileCompletely(const char*) override { return 1; }
    void DoneLoadingManagers() override {}
};

// Each object links to its neighbour in the file and to the object of the
// same path ID in the next file.
void WriteFiles()
{
    FileFormLoader fileForm;
    SetPersistentObjectLoader(&fileForm);
    for (int file = 0; file < kFileCount; ++file)
    {
        SerializedFileWriter writer;
        writer.AddExternalReference(PathName((file + 1) % kFileCount).c_str());
        BenchAsset* object = static_cast<BenchAsset*>(
            Object::Produce(ClassID(7), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        object->m_Weights.assign(8, 0.5f);
        for (int i = 1; i <= kObjectsPerFile; ++i)
        {
            object->m_Index = i;
            object->m_Links.assign({PPtr<BenchAsset>::FromInstanceID(i % kObjectsPerFile + 1),
                                    PPtr<BenchAsset>::FromInstanceID(1000000 + i)});
            writer.AddObject(i, *object, kReadWriteFromSerializedFile);
        }
        Object::DestroySingleObject(object);
        writer.WriteToFile(FilePath(file).c_str());
    }
    SetPersistentObjectLoader(nullptr);
}

void BM_BareObjectReadLoop(benchmark::State& state)
{
    std::vector<SerializedFile*> files;
    for (int file = 0; file < kFileCount; ++file)
    {
        SerializedFile* opened = CreateSerializedFile();
        if (opened->Init(FilePath(file).c_str(), ResourceImageGroup(), 7168, 0, 0, -1) != kSerializedFileOk)
        {
            state.SkipWithError("open failed");
            opened->Release();
            return;
        }
        files.push_back(opened);
    }
    std::vector<Object*> objects;
    objects.reserve(size_t(kFileCount) * kObjectsPerFile);
    InstanceID next = 2;
    for (auto _ : state)
    {
        for (SerializedFile* file : files)
        {
            for (int i = 1; i <= kObjectsPerFile; ++i)
            {
                Object* object = Object::Produce(ClassID(7), next, kMemBaseObject, kCreateObjectFromNonMainThread);
                next += 2;
                file->ReadObject(i, true, true, nullptr, nullptr, *object);
                objects.push_back(object);
            }
        }
        state.PauseTiming();
        for (Object* object : objects)
            Object::DeleteDetachedObject(object);
        objects.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFileCount * kObjectsPerFile);
    for (SerializedFile* file : files)
        file->Release();
}

void BM_PersistentManagerLoadAll(benchmark::State& state)
{
    std::vector<Object*> loaded;
    for (auto _ : state)
    {
        state.PauseTiming();
        CreatePersistentManager();
        PersistentManager& manager = GetPersistentManager();
        for (int file = 0; file < kFileCount; ++file)
            manager.SetPathRemap(PathName(file), FilePath(file));
        state.ResumeTiming();
        for (int file = 0; file < kFileCount; ++file)
            manager.LoadFileCompletely(PathName(file));
        state.PauseTiming();
        Object::FindAllDerivedObjects(ClassID(7), loaded, true);
        if (loaded.size() != size_t(kFileCount) * kObjectsPerFile)
            state.SkipWithError("not every object was loaded");
        for (Object* object : loaded)
            Object::DestroySingleObject(object);
        loaded.clear();
        CleanupPersistentManager();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFileCount * kObjectsPerFile);
}

BENCHMARK(BM_BareObjectReadLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PersistentManagerLoadAll)->Unit(benchmark::kMillisecond);
}

int main(int argc, char** argv)
{
    InitializeMemory();
    ExecuteRuntimeInitializations();
    CreateFileSystem();
    RegisterClassList();
    AddClassRegistrationCallbacks(ClassID(7), &BenchAsset::RegisterClass, nullptr, nullptr, nullptr);
    RegisterAllClasses();
    WriteFiles();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (int file = 0; file < kFileCount; ++file)
        std::remove(FilePath(file).c_str());
    return 0;
}
