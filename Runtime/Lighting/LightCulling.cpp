#include "Runtime/Lighting/LightCulling.h"

#include "Runtime/Lighting/SharedLightData.h"

bool IsLightValid(const SharedLightData& light)
{
    if (light.type == kLightPoint)
        return light.range >= 1e-8f;
    if (light.type == kLightSpot)
        return light.range >= 0.001f && light.spotAngle >= 0.001f;
    return true;
}

bool IsLightRelevant(const SharedLightData& light, uint32_t cullingMask)
{
    if (light.type == kLightArea)
        return false;
    if (light.actuallyLightmapped != 0 && light.lightmapping != kLightmappingMixed)
        return false;
    if ((light.cullingMask & cullingMask) == 0)
        return false;
    if (!(light.intensity >= 0.001f))
        return false;
    return IsLightValid(light);
}
