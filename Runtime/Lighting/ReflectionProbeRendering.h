#pragma once
// The global count of reflection probes being rendered: a probe's render
// raises it for its duration, and the sky leaves the sun's light out while
// it is above zero (SetupSkyboxLighting).
//
// Main thread.

#include <cstdint>

int32_t GetReflectionProbeRenderingCount();

class ReflectionProbeRenderingScope
{
public:
    ReflectionProbeRenderingScope();
    ~ReflectionProbeRenderingScope();
    ReflectionProbeRenderingScope(const ReflectionProbeRenderingScope&) = delete;
    ReflectionProbeRenderingScope& operator=(const ReflectionProbeRenderingScope&) = delete;
};
