// The game's SaveStore.Save of the default record (XML, AES, Base64, the
// temporary file flushed to disk, the backup copy and the rename) against
// File.WriteAllText of the same Base64 text, in one run. Goal: at most 20x
// (a save happens only at round ends and purchases). The save folder is a
// temporary folder of the run's own.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <mono/metadata/object.h>

#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingMethods.h"
#include "Runtime/Player/InternalCalls/InternalCallRegistration.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/PlayerFolders.h"

#include "bench/InterleavedMain.h"
#include "bench/ScriptBenchEngine.h"

namespace
{
typedef void (*SaveCall)(ScriptingException** exception);

std::string s_SaveBenchFolder;

const char* SaveBenchDocuments() { return s_SaveBenchFolder.c_str(); }

struct SaveBenchEngine
{
    SaveCall save = nullptr;
    SaveCall writePlain = nullptr;
};

SaveBenchEngine& GetSaveBenchEngine()
{
    static SaveBenchEngine* s_Engine = [] {
        std::error_code error;
        std::string folder = (std::filesystem::temp_directory_path(error) / "tavix-save-bench-XXXXXX").string();
        if (mkdtemp(folder.data()) == nullptr)
            std::abort();
        s_SaveBenchFolder = folder;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(s_SaveBenchFolder, ignored);
        });
        setenv("TAVIX_SAVE_KEY", "SaveBench-Key-16", 1);
        Seam<ScriptRuntimeSeams>().registerInternalCalls = [] { RegisterAllInternalCalls(); };
        StartScriptBenchEngine(
            {"TavixEngine.dll", "TavixEngine.UI.dll", "TavixTween.dll", "TavixGestures.dll", "TavixGame.dll",
             "TavixGameBench.dll"});
        CreateFileSystem();
        Seam<PlayerFolderSeams>().getDocumentsPath = &SaveBenchDocuments;
        ScriptingClass* files = FindScriptingClass("TavixGameBench.dll", "TavixGameBench", "SaveFiles");
        ScriptingInvocation make(ScriptingFindMethod(files, "Make", 0));
        make.Invoke();
        SaveBenchEngine* engine = new SaveBenchEngine;
        engine->save = reinterpret_cast<SaveCall>(mono_method_get_unmanaged_thunk(ScriptingFindMethod(files, "Save", 0)));
        engine->writePlain =
            reinterpret_cast<SaveCall>(mono_method_get_unmanaged_thunk(ScriptingFindMethod(files, "WritePlain", 0)));
        return engine;
    }();
    return *s_Engine;
}

void RunSaves(benchmark::State& state, SaveCall call)
{
    ScriptingException* exception = nullptr;
    call(&exception);  // the first call compiles
    for (auto _ : state)
        call(&exception);
    if (exception != nullptr)
        state.SkipWithError("the call raised");
}

void BM_WriteAllText_Baseline(benchmark::State& state) { RunSaves(state, GetSaveBenchEngine().writePlain); }
void BM_SaveStoreSave(benchmark::State& state) { RunSaves(state, GetSaveBenchEngine().save); }
}

BENCHMARK(BM_WriteAllText_Baseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveStoreSave)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) { return RunInterleavedBenchmarks(argc, argv); }
