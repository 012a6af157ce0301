#pragma once
// Whether shadows are drawn, the keywords that choose a receiver's or a
// collection pass's shadow variant, and the shadow values shaders sample
// with: the cascades' matrices, splits, spheres and scales, and the fade
// data of "_LightShadowData".
//
// Main thread (the render loops).

#include <cstdint>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

class Camera;
class ShaderKeywordSet;

// Supported, the quality level's shadows on and, when asked, a shadow
// distance above 0.
bool ShadowsEnabled(bool checkDistance);
// Render textures, cube-map targets, shadow-map rendering and at least
// restricted non-power-of-two render textures.
bool ShadowsSupported();
// Never on OpenGL ES 2.0; else quality shadows 2 or more and a distance.
bool SoftShadowsEnabled();

// The shadow keywords of a light type (0 spot, 1 directional, 2 point) and
// shadow type (1 hard, 2 soft) for a pass that samples the map (screen:
// the screen-space texture instead).
void SetShadowKeywords(ShaderKeywordSet& keywords, int32_t lightType, int32_t shadowType, bool screenSpace,
                       bool soft);
// Every shadow keyword off but "SHADOWS_OFF".
void ClearShadowKeywords(ShaderKeywordSet& keywords);

// "_World2Shadow1..3", the split distances and spheres, the cascade scales
// and "SHADOWS_SINGLE_CASCADE" (below two cascades).
void SetCascadeShaderParams(const Matrix4x4f* worldToShadow, int32_t cascadeCount, const float* splitDistances,
                            const Vector4f* splitSpheres, ShaderKeywordSet& keywords);

// (1 - strength, far / d, 1 / (0.2 d), -(f - 0.2 d) / (0.2 d)); without a
// fade distance (f <= 0): (1 - strength, +inf, 0, 1).
Vector4f ComputeLightShadowData(const Camera& camera, float strength, float shadowDistance, float fadeDistance);
