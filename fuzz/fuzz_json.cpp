// The engine assembly's JSON reader and writer over any text
// (fuzz/Managed/JsonFuzz.cs): read, write what was read, read that again;
// the second tree must equal the first. The runtime starts once.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "ScriptFieldFuzzSupport.h"

namespace
{
ScriptingClass* StartJsonFuzzing(int argc, char** argv)
{
    static ScriptingClass* s_JsonFuzz = nullptr;
    if (s_JsonFuzz != nullptr)
        return s_JsonFuzz;
    StartScriptFieldFuzzEngine(argc, argv, {"TavixEngine.dll", "JsonFuzz.dll"});
    s_JsonFuzz = FindScriptingClass("JsonFuzz.dll", "TavixFuzz", "JsonFuzz");
    if (s_JsonFuzz == nullptr)
        std::abort();
    return s_JsonFuzz;
}
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    StartJsonFuzzing(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ScriptingClass* fuzz = StartJsonFuzzing(0, nullptr);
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
