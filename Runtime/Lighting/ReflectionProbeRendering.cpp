#include "Runtime/Lighting/ReflectionProbeRendering.h"

namespace
{
int32_t s_ReflectionProbesRendering = 0;
}

int32_t GetReflectionProbeRenderingCount()
{
    return s_ReflectionProbesRendering;
}

ReflectionProbeRenderingScope::ReflectionProbeRenderingScope()
{
    ++s_ReflectionProbesRendering;
}

ReflectionProbeRenderingScope::~ReflectionProbeRenderingScope()
{
    --s_ReflectionProbesRendering;
}
