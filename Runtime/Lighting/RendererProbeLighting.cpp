/*
 * Resolves one renderer's light-probe SH and reflection record, falling back to the defaults
 * passed in when its usage or the scene's managers offer nothing. GetRendererProbeSH builds on
 * InterpolateRendererLightProbes, which also updates the renderer's index; the reflection path
 * leaves the renderer unchanged.
 */
#include "Runtime/Lighting/RendererProbeLighting.h"

#include "Runtime/GI/LightmapSettings.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Lighting/ReflectionProbeManager.h"
#include "Runtime/RenderLoops/BaseRenderer.h"
#include "Runtime/Transform/Transform.h"

bool RendererUsesLightProbes(const BaseRenderer& renderer, bool interpolationPossible, bool indexedProbesPossible)
{
    const int32_t usage = renderer.GetLightProbeUsage();
    const bool wanted = (usage == 1 && interpolationPossible) || (usage == 2 && indexedProbesPossible);
    return wanted && renderer.GetLightmapIndex() >= 0xFFFE && renderer.GetLightmapIndexDynamic() >= 0xFFFE;
}

bool InterpolateRendererLightProbes(BaseRenderer& renderer, const AABB& worldBounds, SphericalHarmonicsL2& sh)
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    const int32_t usage = renderer.GetLightProbeUsage();
    if (settings == nullptr || (usage != 1 && usage != 2))
        return false;
    // The light probe index has two meanings: here it names a stored probe, while for usage 1 it
    // is the search hint. Returning early keeps the hint write-back from overwriting the chosen
    // probe.
    if (usage == 2)
        return settings->GetLightProbeSH(renderer.GetLightProbeIndex(), sh);
    const Transform* anchor = renderer.GetProbeAnchor();
    const Vector3f position = anchor != nullptr ? anchor->GetPosition() : worldBounds.GetCenter();
    int32_t hint = renderer.GetLightProbeIndex();
    settings->InterpolateLightProbes(position, hint, sh);
    renderer.SetLightProbeIndex(hint);
    return true;
}

void GetRendererProbeSH(BaseRenderer& renderer, const AABB& worldBounds, const SphericalHarmonicsL2& defaultSH,
                        bool useProbes, SphericalHarmonicsL2& sh)
{
    // The flag is tested first, so without it the renderer's hint stays untouched.
    if (useProbes && InterpolateRendererLightProbes(renderer, worldBounds, sh))
        return;
    sh = defaultSH;
}

void GetRendererReflectionData(const BaseRenderer& renderer, const AABB& worldBounds,
                               const ReflectionProbeRecord& defaultRecord, ReflectionProbeRecord& record)
{
    const ReflectionProbeManager* manager = GetReflectionProbeManager();
    const int32_t usage = renderer.GetReflectionProbeUsage();
    // The manager can be missing, since RenderSettings creates and destroys it; the default record
    // then applies.
    if (usage >= 1 && manager != nullptr)
    {
        manager->GetBlendRecord(worldBounds, renderer.GetProbeAnchor(), usage, record);
        return;
    }
    record = defaultRecord;
}
