#pragma once
// The engine and script runtime of the script-field fuzz targets: memory,
// every class, a silent console, the runtime on the target's managed folder
// with the assemblies it names (StartScriptFieldFuzzEngine), and for the
// field-zoo targets the fixture's two classes ("FieldZoo": every field
// kind; "CountHolder": arrays of nested classes) with their script caches.
// The script runtime cannot start twice in a process: it starts once, in
// LLVMFuzzerInitialize (or on the first input when replayed). Included by
// one file of each target.

#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/Player/InternalCalls/InternalCallRegistration.h"
#include "Runtime/Serialize/SerializeConversions.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"
#include "BuildPaths.h"

// The script runtime keeps what it allocates for the life of the process,
// and fontconfig its default configuration once a text looks a font up.
// Native records of managed GUI styles, states and offsets live until the
// runtime's collector finalizes their objects; LeakSanitizer does not scan
// the collector's heap, so a record whose object is still alive (held by a
// conservatively scanned stack slot, say) looks leaked.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libmonosgen-2.0.so\n"
           "leak:libfontconfig.so\n"
           "leak:GUIStyle_Init\n"
           "leak:GUIStyleState_Init\n"
           "leak:RectOffset_Init\n";
}

struct FieldZooFuzzClass
{
    ScriptingClass* klass;
    MonoScriptCache* cache;
};

inline int DropFuzzConsoleLine(int32_t, const char*, va_list)
{
    return 0;
}

// The engine and the runtime, with a script manager that opened the
// assemblies of the target's managed folder (the engine assembly first).
// Call once.
inline void StartScriptFieldFuzzEngine(int argc, char** argv, const std::vector<std::string>& assemblies)
{
    SetCurrentThreadAsMain();
    InitializeMemory();
    ExecuteRuntimeInitializations();
    InitializeFieldRenames();
    RegisterBasicTypeConversions();
    RegisterClassList();
    RegisterAllClasses();
    CreateMessageHandler();
    ManagerContext::Initialize();
    InitializeAllClasses();
    PostInitializeAllClasses();
    BuildMessageHandlerClassTables();
    SetConsoleHook(&DropFuzzConsoleLine);
    Seam<ScriptRuntimeSeams>().registerInternalCalls = &RegisterAllInternalCalls;
    if (!InitializeScriptRuntime(TAVIX_FUZZ_MANAGED_FOLDER, TAVIX_FUZZ_MANAGED_FOLDER, argc, argv))
        std::abort();
    MonoManager* manager =
        static_cast<MonoManager*>(Object::Produce(kClassMonoManager, 0, kMemManager, kCreateObjectDefault));
    manager->m_AssemblyNames = assemblies;
    manager->AwakeFromLoad(kDidLoadFromDisk);
}

// Starts everything on the first call and answers the two fixture classes.
inline const FieldZooFuzzClass* StartFieldZooFuzzing(int argc, char** argv)
{
    static FieldZooFuzzClass s_Classes[2];
    static bool s_Started = false;
    if (s_Started)
        return s_Classes;
    s_Started = true;
    StartScriptFieldFuzzEngine(argc, argv, {"TavixEngine.dll", "FieldZoo.dll"});
    const char* names[] = {"FieldZoo", "CountHolder"};
    for (int i = 0; i < 2; ++i)
    {
        ScriptingClass* klass = FindScriptingClass("FieldZoo.dll", "TavixEngine.Tests", names[i]);
        if (klass == nullptr)
            std::abort();
        s_Classes[i] = {klass, MonoScriptCache::Create(klass, 0)};
    }
    return s_Classes;
}

// The fixture's callbacks record every call in a static list; cleared per
// input so that a long run does not grow it without end.
inline void ClearFieldZooCalls()
{
    ScriptingInvocation clear(StartFieldZooFuzzing(0, nullptr)[0].klass, "ClearCalls");
    if (!clear.Check())
        std::abort();  // the fixture assembly lacks the method
    clear.Invoke();
}
