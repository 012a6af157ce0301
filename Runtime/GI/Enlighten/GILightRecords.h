#pragma once
// An engine light turned into a kit light record and handed to the kit's
// worker under the light's state hash as GUID. Spot lights become
// Spotlight, directional lights DirectionalLight, point lights PointLight;
// area lights and lights with bounce intensity 0 send nothing. Colours are
// channel x intensity x bounce intensity through the sRGB curve (alpha not
// converted), whatever the project's colour space.
//
// Threads: main thread.

#include "Runtime/GI/Kit/EnlightenKit.h"
#include "Runtime/Utilities/Hash128.h"

class HLRTManager;
class Light;

// The record the light becomes (the type code says which member holds it).
struct GILightRecord
{
    int32_t type = -1; // Enlighten::LightTypeCode, -1 for none
    Enlighten::DirectionalLight directional;
    Enlighten::PointLight point;
    Enlighten::Spotlight spot;
};
// False for a light the kit does not take (area lights, bounce intensity 0).
bool FillGILightRecord(const Light& light, const Enlighten::LightFalloffTable* falloff, GILightRecord& record);

// True when a command was sent or executed.
bool SendLightToGI(const Hash128& guid, const Light& light, HLRTManager* manager);
// (x, y, z, 0): the world rotation applied to (0, 0, 1); zero for point lights.
Geo::v128 GetLightGIDirection(const Light& light);
Geo::v128 GetLightGIColor(const Light& light);
// The spot's cone and inner angle (radians) of its full angle in degrees.
void GetSpotLightGIAngles(float spotAngle, float& cone, float& inner);
