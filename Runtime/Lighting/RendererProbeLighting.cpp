#include "Runtime/Lighting/RendererProbeLighting.h"

#include "Runtime/RenderLoops/BaseRenderer.h"

bool RendererUsesLightProbes(const BaseRenderer& renderer, bool interpolationPossible, bool indexedProbesPossible)
{
    const int32_t usage = renderer.GetLightProbeUsage();
    const bool wanted = (usage == 1 && interpolationPossible) || (usage == 2 && indexedProbesPossible);
    return wanted && renderer.GetLightmapIndex() >= 0xFFFE && renderer.GetLightmapIndexDynamic() >= 0xFFFE;
}
