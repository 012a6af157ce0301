#include "Runtime/Mono/CoreScriptingClasses.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Mono/ScriptingLookup.h"

namespace
{
CoreScriptingClasses* s_Core = nullptr;
const char kEngineAssembly[] = "TavixEngine.dll";
}

void FreeCoreScriptingClasses()
{
    TAVIX_DELETE(s_Core, kMemScriptManager);
    s_Core = nullptr;
}

void BuildCoreScriptingClasses()
{
    FreeCoreScriptingClasses();
    s_Core = TAVIX_NEW(CoreScriptingClasses, kMemScriptManager)();
    CoreScriptingClasses& core = *s_Core;
    core.object = FindScriptingClassOrError(kEngineAssembly, "TavixEngine", "Object");
    core.setProjectFolder = FindScriptingMethodOrError(kEngineAssembly, "TavixEngine", "StackTraceUtility",
                                                       "SetProjectFolder");
    core.extractStackTrace = FindScriptingMethodOrError(kEngineAssembly, "TavixEngine", "StackTraceUtility",
                                                        "ExtractStackTrace");
    core.postprocessStacktrace = FindScriptingMethodOrError(kEngineAssembly, "TavixEngine", "StackTraceUtility",
                                                            "PostprocessStacktrace");
    core.extractStringFromExceptionInternal = FindScriptingMethodOrError(
        kEngineAssembly, "TavixEngine", "StackTraceUtility", "ExtractStringFromExceptionInternal");
}

const CoreScriptingClasses& GetCoreScriptingClasses()
{
    if (s_Core == nullptr)
        BuildCoreScriptingClasses();
    return *s_Core;
}
