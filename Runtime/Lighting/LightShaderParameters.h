#pragma once
// Light shader parameters: the chosen lights of a forward pass turned into
// what shaders read: the device's built-in light values, the light-type
// keywords, "_LightTexture0" in the global property sheet, and for the
// additive pass of a spot or point light a scissor rectangle.
//
// Thread of the forward loop (the main thread); the built-in values belong
// to the current device.

#include <cstdint>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"

class GfxDevice;
class ShaderKeywordSet;
class SharedLightData;
struct ActiveLight;
struct ForwardLightSet;
struct LightGpuData;

// Clears "SPOT" ... "POINT_COOKIE" and sets the light's.
void SetLightKeywords(const SharedLightData& light, ShaderKeywordSet& keywords);
// "_LightColor0" (the GPU colour times the fade) and the light texture: a
// point light's cookie or the attenuation texture, a directional light's
// cookie, a spot light's cookie or the render settings' spot cookie.
void SetupLightColorAndCookie(const SharedLightData& light, float fade);
// The light-space matrix of the light's type; left as it was for a
// directional light without cookie and for an area light.
void CalculateLightMatrix(const SharedLightData& light, Matrix4x4f& matrix);
void SetupAdditivePixelLight(const SharedLightData& light, ShaderKeywordSet& keywords, float fade);
// The main light and up to four vertex lights of a base pass.
void SetupForwardBaseLights(const ForwardLightSet& lights, ShaderKeywordSet& keywords);
// The eight vertex-light slots from the records (n of them, n <= 8; the
// rest cleared) and their keywords.
void SetupVertexLights(int32_t count, const LightGpuData* lights, ShaderKeywordSet& keywords);
// Up to eight culled lights, each coloured by its fade.
void SetupVertexLitLights(int32_t count, const void* const* lights, ShaderKeywordSet& keywords);

// The light's screen rectangle in pixels of the viewport (offset by its
// origin unless bit 0 of flags is set) as the device's scissor.
void SetLightScissorRect(const Rectf& lightRect, const Rectf& viewport, uint32_t flags, GfxDevice& device);
void ApplyScissor(bool enable, const RectInt& rect, GfxDevice& device);
