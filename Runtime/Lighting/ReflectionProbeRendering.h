#pragma once
// Rendering reflection probes (the reflection probe manager's side in
// ReflectionProbeRendering.cpp: the probe camera, the pooled buffers, the
// probe textures, the cube and planar renders), and the global count of
// probes being rendered: a probe's render raises it for its duration, and
// the sky leaves the sun's light out while it is above zero
// (SetupSkyboxLighting).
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
