// Loading 1,000 script objects of 32 float fields through the persistent
// manager from a file written with type trees, against the same objects from
// a file written without them, in one run. With trees the stored layout is
// compared with the script class's once; when they match, the objects take
// the same binary read as without trees. The goal: within 1.2x.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/PersistentManager/PersistentManager.h"
#include "Runtime/Serialize/ObjectTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/Writer/SerializedFileWriter.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "bench/InterleavedMain.h"
#include "bench/ScriptBenchEngine.h"

namespace
{
const int64_t kObjectCount = 1000;

// The process ID in the name keeps two runs at the same time out of each other's files. Every user
// of the folder, including the removal in main, gets the same string because it is built once.
std::string Folder()
{
    static const std::string folder = "/tmp/tavix_bench_script_load_" + std::to_string(getpid());
    return folder;
}

MonoScript* MakeScript()
{
    MonoScript* script = static_cast<MonoScript*>(
        Object::Produce(kClassMonoScript, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    script->Init("TavixBench", "FloatFieldsBehaviour", "TavixBench", "TavixScriptFieldsBench.dll", false);
    return script;
}

// Writes "withtrees.assets" and "plain.assets": the script at path ID 1 and
// the behaviours at 2..1001, each with its own float values.
bool WriteFiles()
{
    // Engine and file system start here, ahead of the first Produce. Ready() calls this function
    // once per process, so neither is started twice.
    StartScriptBenchEngine({"TavixEngine.dll", "TavixScriptFieldsBench.dll"});
    CreateFileSystem();
    MonoScript* script = MakeScript();
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(
        Object::Produce(kClassMonoBehaviour, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    // The script has to be attached first: GetInstance() below and the type tree both depend on
    // the behaviour knowing its class.
    behaviour->SetScript(script->GetInstanceID(), nullptr);
    if (behaviour->GetInstance() == nullptr)
    {
        std::fprintf(stderr, "the bench script has no class\n");
        return false;
    }
    // One tree, generated from a real behaviour, describes all 1,000 stored ones, so the layout in
    // the file comes from the script class itself.
    TypeTree tree(kMemTypeTree);
    GenerateTypeTree(*behaviour, tree, 0);
    bool written = true;
    // Both passes store identical object bytes; only the tree handed to the writer differs, which
    // leaves the layout check as the difference under test.
    for (bool trees : {true, false})
    {
        SerializedFileWriter writer(kSerializedFileVersionCurrent, false, trees);
        writer.AddObject(1, *script);
        const int32_t typeID = -1;
        writer.AddType(typeID, trees ? &tree : nullptr);
        // File 0, path ID 1 names the script added above, the same target the m_Script bytes of
        // each behaviour hold.
        const int16_t scriptIndex = writer.AddScriptReference(0, 1);
        for (int64_t path = 2; path < 2 + kObjectCount; ++path)
        {
            // No game object, enabled, m_Script = path ID 1, empty name; the
            // 32 floats.
            std::vector<uint8_t> bytes(32 + 128, 0);
            // Offsets: 0-11 game object reference, 12 enabled flag padded to 16, 16-19 script file
            // ID, 20-27 script path ID (low byte first), 28-31 name length, floats from 32. That
            // gives 32 + 32 * 4 = 160 bytes.
            bytes[12] = 1;
            bytes[20] = 1;
            for (int i = 0; i < 32; ++i)
            {
                // Quarter steps are exact in a float: path 2 holds 2.0 to 9.75, path 1001 holds
                // 1001.0 to 1008.75.
                const float value = float(path) + float(i) * 0.25f;
                std::memcpy(bytes.data() + 32 + 4 * i, &value, 4);
            }
            writer.AddObject(path, typeID, int16_t(kClassMonoBehaviour), bytes.data(), bytes.size(), scriptIndex);
        }
        const std::string path = Folder() + (trees ? "/withtrees.assets" : "/plain.assets");
        written = written && writer.WriteToFile(path.c_str());
    }
    Object::DestroySingleObject(behaviour);
    Object::DestroySingleObject(script);
    return written;
}

bool Ready()
{
    // The result is kept, failure included, so later runs neither rewrite the files nor try again.
    static const bool ready = [] {
        std::string command = "mkdir -p " + Folder();
        return std::system(command.c_str()) == 0 && WriteFiles();
    }();
    return ready;
}

void Load(benchmark::State& state, const char* name)
{
    if (!Ready())
    {
        state.SkipWithError("the files could not be written");
        return;
    }
    std::vector<Object*> loaded;
    for (auto _ : state)
    {
        state.PauseTiming();
        // A fresh manager per iteration makes each load start from a file it has not opened yet;
        // creating it stays outside the timing.
        CreatePersistentManager();
        PersistentManager& manager = GetPersistentManager();
        manager.SetPathRemap(name, Folder() + "/" + name);
        state.ResumeTiming();
        manager.LoadFileCompletely(name);
        state.PauseTiming();
        loaded.clear();
        // Paths are visited in ascending order, so after a full load the last entry is the
        // behaviour at 1001, not the script at 1.
        for (int64_t path = 1; path < 2 + kObjectCount; ++path)
            if (Object* object = FindLiveObject(manager.LookupInstanceID(name, path)))
                loaded.push_back(object);
        MonoBehaviour* last = loaded.empty() ? nullptr : dynamic_object_cast<MonoBehaviour>(loaded.back());
        const bool complete =
            loaded.size() == size_t(kObjectCount) + 1 && last != nullptr && last->GetInstance() != nullptr;
        // The objects go only after `complete` has looked at the last one, and before the next
        // iteration loads the same paths again.
        for (Object* object : loaded)
            Object::DestroySingleObject(object);
        CleanupPersistentManager();
        if (!complete)
        {
            // A range-for benchmark loop must be left at once after SkipWithError; the cleanup for
            // this iteration is already done.
            state.SkipWithError("not every object was loaded with its script's instance");
            break;
        }
        state.ResumeTiming();
    }
    // The script object is loaded too but not counted, so an item is one behaviour.
    state.SetItemsProcessed(int64_t(state.iterations()) * kObjectCount);
}

void BM_LoadScriptObjectsWithTypeTrees(benchmark::State& state) { Load(state, "withtrees.assets"); }
void BM_LoadScriptObjectsWithoutTypeTrees(benchmark::State& state) { Load(state, "plain.assets"); }
}

BENCHMARK(BM_LoadScriptObjectsWithTypeTrees)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadScriptObjectsWithoutTypeTrees)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    const int result = RunInterleavedBenchmarks(argc, argv);
    // Removal waits until every repetition has finished, since they all share the files. A failed
    // removal turns the exit code into 1.
    const std::string command = "rm -rf " + Folder();
    return std::system(command.c_str()) == 0 ? result : 1;
}
