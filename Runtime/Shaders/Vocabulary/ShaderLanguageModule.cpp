/*
 * Hooks shader-language start-up and shutdown into the engine's initialise and clean-up sequence
 * through one static registration object.
 */
#include "Runtime/Shaders/Vocabulary/ShaderLanguageModule.h"

#include "Runtime/Shaders/Vocabulary/ShaderKeywords.h"
#include "Runtime/Shaders/Vocabulary/ShaderTags.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

namespace
{
void InitializeCallback(void*) { InitializeShaderLanguage(); }
void CleanupCallback(void*) { CleanupShaderLanguage(); }
RuntimeInitializeAndCleanup s_ShaderLanguageInit(InitializeCallback, CleanupCallback, -2);
}

void InitializeShaderLanguage()
{
    ShaderKeywordRegistry::Create();
    CreateShaderTagTable();
    // The hook is read at call time, so the parser has to install it before start-up runs;
    // otherwise no state stack is created.
    if (Seam<ShaderParserStateHooks>().createStateStack != nullptr)
        Seam<ShaderParserStateHooks>().createStateStack();
}

void CleanupShaderLanguage()
{
    if (Seam<ShaderParserStateHooks>().destroyStateStack != nullptr)
        Seam<ShaderParserStateHooks>().destroyStateStack();
    ShaderKeywordRegistry::Destroy();
    DestroyShaderTagTable();
}
