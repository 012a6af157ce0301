// The game's save file from fuzzed bytes: each input is the save file's
// text of a save store, loaded; then, encrypted under the store's key, the
// XML of the record, loaded again (fuzz/Managed/SaveFileFuzz.cs). A load
// must end with a record and raise nothing out of the store (refusals are
// logged errors, which are allowed). The runtime starts once, with the
// game's assemblies, the file system, a documents folder of the target's
// own and the fuzz key as TAVIX_SAVE_KEY.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/PlayerFolders.h"
#include "ScriptFieldFuzzSupport.h"

namespace
{
std::string s_SaveFuzzDocuments;

const char* SaveFuzzDocuments() { return s_SaveFuzzDocuments.c_str(); }

ScriptingClass* StartSaveFileFuzzing(int argc, char** argv)
{
    static ScriptingClass* s_Fuzz = nullptr;
    if (s_Fuzz != nullptr)
        return s_Fuzz;
    std::error_code error;
    std::string folder = (std::filesystem::temp_directory_path(error) / "tavix-save-fuzz-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr)
        std::abort();
    s_SaveFuzzDocuments = folder;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(s_SaveFuzzDocuments, ignored);
    });
    setenv("TAVIX_SAVE_KEY", "SaveFuzz-Key-16b", 1);
    StartScriptFieldFuzzEngine(argc, argv, {"TavixEngine.dll", "TavixEngine.UI.dll", "TavixTween.dll", "TavixGame.dll",
                                            "SaveFileFuzz.dll"});
    // The persistent data folder is found through the file system.
    CreateFileSystem();
    Seam<PlayerFolderSeams>().getDocumentsPath = &SaveFuzzDocuments;
    s_Fuzz = FindScriptingClass("SaveFileFuzz.dll", "TavixFuzz", "SaveFileFuzz");
    if (s_Fuzz == nullptr)
        std::abort();
    return s_Fuzz;
}
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    StartSaveFileFuzzing(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ScriptingClass* fuzz = StartSaveFileFuzzing(0, nullptr);
    ScriptingArray* bytes =
        ScriptingArrayNew(GetScriptingManagerPtr()->GetCommonScriptingClasses().byteType, 1, int32_t(size));
    if (size > 0)
        std::memcpy(ScriptingArrayElementAddress(bytes, 0, 1), data, size);
    ScriptingInvocation run(fuzz, "Run");
    run.logException = false;
    run.Arguments().AddArray(reinterpret_cast<ScriptingObject*>(bytes));
    run.Invoke();
    if (run.exception != nullptr)
        std::abort();
    return 0;
}
