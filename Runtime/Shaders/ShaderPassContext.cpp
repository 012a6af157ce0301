/*
 * Keeps the process-wide pass context and copies one context into another.
 */
#include "Runtime/Shaders/ShaderPassContext.h"

#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
RuntimeStatic<ShaderPassContext> s_DefaultPassContext(kMemShader, 16, "ShaderPassContext", "Shader",
                                                      kRuntimeStaticCreateAtInitialize, -1);
}

void ShaderPassContext::CopyFrom(const ShaderPassContext& other)
{
    // applyPassStencil and callerStates are not copied: the destination keeps its own.
    reserved = other.reserved;
    stateFlags = other.stateFlags;
    keywords = other.keywords;
    properties.CopyFrom(other.properties);
}

ShaderPassContext& GetDefaultPassContext() { return *s_DefaultPassContext.GetOrCreate(); }
