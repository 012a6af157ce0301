// A stored ScriptMapper: any bytes read as one (plain, or with the transfer
// flag that leaves the shader list out, by the input's size), then every
// listed name looked up directly, as a former name and through the shader
// parser's resolution over the listed references. References are raw
// instance IDs; three live shaders (instance IDs -2, -4, -6 in a fresh
// process) let some of them resolve. The name index must stay consistent
// with the list.

#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

namespace
{
int DropConsoleLine(int32_t, const char*, va_list) { return 0; }

void SetUp()
{
    InitializeMemory();
    ExecuteRuntimeInitializations();
    RegisterClassList();
    RegisterAllClasses();
    InitializeAllClasses();
    PostInitializeAllClasses();
    SetConsoleHook(&DropConsoleLine);
    // Kept for the process: targets for the references of the inputs.
    for (const char* text : {"Shader \"Legacy Shaders/Diffuse\" { }", "Shader \"Sprites/Default\" { }",
                             "Shader \"Fuzz\" { Fallback \"Diffuse\" }"})
    {
        Shader* shader = static_cast<Shader*>(
            Object::Produce(kClassShader, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        shader->AssignScript(text);
    }
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Ready = (SetUp(), true);
    (void)s_Ready;
    static const uint8_t kEmpty = 0;
    if (data == nullptr || size == 0)
    {
        data = &kEmpty;
        size = 1;
    }
    ScriptMapper* mapper = static_cast<ScriptMapper*>(
        Object::Produce(kClassScriptMapper, kInstanceIDNone, kMemManager, kCreateObjectDefault));
    SetManagerPtrInContext(ManagerContext::kScriptMapper, mapper);

    uint8_t* block = const_cast<uint8_t*>(data);
    MemoryCacherReadBlocks source(&block, size, size);
    BinaryRead transfer(size % 2 == 0 ? 0u : kSkipShaderListTransferFlag, kMemSerialization);
    transfer.GetCachedReader().InitRead(source, 0, size);
    mapper->VirtualRedirectTransfer(transfer);

    ShaderDependencyList references;
    for (const auto& [reference, name] : mapper->GetShaders().GetObjectToName())
    {
        references.push_back(reference);
        Shader* found = mapper->FindShader(name);
        // Listed under its name, a live shader is found under it (itself or
        // a later entry of the same name).
        if (found == nullptr && static_cast<Shader*>(reference) != nullptr)
            abort();
        FindRenamedShaderName(name.c_str());
    }
    for (size_t i = 0; i < references.size() && i < 4; ++i)
    {
        const std::string& name = mapper->GetShaders().GetObjectToName().at(references[i]);
        ShaderDependencyList dependencies = references;
        FindShaderForParser(name.c_str(), dependencies, true);
        FindShaderForParser(name.c_str(), dependencies, false);
    }
    Object::DestroySingleObject(mapper);
    return 0;
}
