#include "Runtime/Shaders/Vocabulary/ShaderLanguageModule.h"

#include "Runtime/Shaders/Vocabulary/ShaderKeywords.h"
#include "Runtime/Shaders/Vocabulary/ShaderTags.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

namespace
{
ShaderParserStateHooks s_ParserHooks;

void InitializeCallback(void*) { InitializeShaderLanguage(); }
void CleanupCallback(void*) { CleanupShaderLanguage(); }
RuntimeInitializeAndCleanup s_ShaderLanguageInit(InitializeCallback, CleanupCallback, -2);
}

void SetShaderParserStateHooks(const ShaderParserStateHooks& hooks) { s_ParserHooks = hooks; }

void InitializeShaderLanguage()
{
    ShaderKeywordRegistry::Create();
    CreateShaderTagTable();
    if (s_ParserHooks.createStateStack != nullptr)
        s_ParserHooks.createStateStack();
}

void CleanupShaderLanguage()
{
    if (s_ParserHooks.destroyStateStack != nullptr)
        s_ParserHooks.destroyStateStack();
    ShaderKeywordRegistry::Destroy();
    DestroyShaderTagTable();
}
