/*
 * Turns chosen lights into the values, keywords and textures that shaders read. The forward passes
 * meet in SetMainLightValues, which writes position, light matrix, type keywords, colour and light
 * texture for one light; SetupForwardBaseLights adds up to four vertex lights around it. The
 * vertex-lit path is separate: SetupVertexLitLights copies and fades the GPU records, then
 * SetupVertexLights moves them to view space and fills eight slots. Both paths write to the
 * current device's built-in values, where a value that is not written keeps what an earlier call
 * left.
 */
#include "Runtime/Lighting/LightShaderParameters.h"

#include <cmath>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/ActiveLights.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Lighting/SharedLightData.h"
#include "Runtime/RenderLoops/RenderLoopLighting.h"
#include "Runtime/Shaders/DeviceDrawing.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/Vocabulary/ShaderKeywords.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
ShaderPropertyName s_LightTexture0("_LightTexture0");

constexpr int32_t kMaxVertexLightSlots = 8;

BuiltinParamValues& LightParams()
{
    return GetGfxDevice().GetBuiltinParamValues();
}

Vector4f ScaledGpuColor(const LightGpuData& gpu, float weight)
{
    return Vector4f(gpu.color.x * weight, gpu.color.y * weight, gpu.color.z * weight, gpu.color.w * weight);
}

// w tells the two kinds apart: 0 for a directional light, whose xyz points against the light's
// direction, and 1 for a light with a real position.
Vector4f WorldLightPosition(const SharedLightData& light)
{
    if (light.type == kLightDirectional)
        return Vector4f(-light.GetDirection(), 0.0f);
    return Vector4f(light.GetPosition(), 1.0f);
}

// Light lists carry untyped pointers; the entry must really be an ActiveLight, as nothing checks
// the cast.
const SharedLightData& LightOf(const void* activeLight)
{
    return *static_cast<const ActiveLight*>(activeLight)->light;
}

void SetMainLightValues(const SharedLightData& light, ShaderKeywordSet& keywords, float fade)
{
    BuiltinParamValues& params = LightParams();
    params.SetVectorParam(kShaderVecWorldSpaceLightPos0, WorldLightPosition(light));
    // The matrix starts as the device's current one because CalculateLightMatrix leaves it alone
    // for some lights, such as a directional light without a cookie. Storing it again then changes
    // nothing, where an uninitialised local would put garbage into the device.
    Matrix4x4f matrix = params.GetMatrixParam(kShaderMatLightMatrix);
    CalculateLightMatrix(light, matrix);
    params.SetMatrixParam(kShaderMatLightMatrix, matrix);
    SetLightKeywords(light, keywords);
    SetupLightColorAndCookie(light, fade);
}
}

void SetLightKeywords(const SharedLightData& light, ShaderKeywordSet& keywords)
{
    // The loop relies on the light-type keywords being numbered without gaps from kKeywordSpot to
    // kKeywordPointCookie. Clearing them first keeps the previous light's type from staying on
    // beside the new one.
    for (int32_t k = kKeywordSpot; k <= kKeywordPointCookie; ++k)
        keywords.Disable(k);
    switch (light.type)
    {
    case kLightSpot: keywords.Enable(kKeywordSpot); break;
    case kLightDirectional: keywords.Enable(light.hasCookie != 0 ? kKeywordDirectionalCookie : kKeywordDirectional); break;
    case kLightPoint: keywords.Enable(light.hasCookie != 0 ? kKeywordPointCookie : kKeywordPoint); break;
    default: break;
    }
}

void SetupLightColorAndCookie(const SharedLightData& light, float fade)
{
    LightParams().SetVectorParam(kShaderVecLightColor0Forward, ScaledGpuColor(light.gpuData, fade));
    const Texture* cookie = light.hasCookie != 0 ? static_cast<Texture*>(PPtr<Texture>::FromInstanceID(light.cookie))
                                                 : nullptr;
    const Texture* texture = nullptr;
    switch (light.type)
    {
    case kLightPoint: texture = cookie != nullptr ? cookie : GetBuiltinAttenuationTexture(); break;
    case kLightDirectional: texture = cookie; break;
    case kLightSpot:
        texture = cookie;
        if (texture == nullptr)
            if (const RenderSettings* settings = GetRenderSettingsPtr())
                texture = settings->GetSpotCookie();
        break;
    default: break;
    }
    // Without a texture, as for a directional light that has no cookie, the property sheet keeps
    // the texture of an earlier light.
    if (texture != nullptr)
        GetDefaultPassContext().properties.SetTexture(s_LightTexture0.GetID(), texture);
}

void CalculateLightMatrix(const SharedLightData& light, Matrix4x4f& matrix)
{
    const Matrix4x4f& worldToLocal = light.worldToLocal;
    switch (light.type)
    {
    case kLightPoint:
    {
        // S(1/range) * worldToLocal: the first three rows scaled.
        const float s = 1.0f / light.range;
        matrix = worldToLocal;
        // The last row is left out, so w stays 1 for points and the scale takes effect. With range
        // 10, a point 10 units from the light ends up at length 10 * 0.1 = 1.
        for (int32_t column = 0; column < 4; ++column)
            for (int32_t row = 0; row < 3; ++row)
                matrix.Get(row, column) *= s;
        break;
    }
    case kLightDirectional:
    {
        if (light.hasCookie == 0)
            break;
        Matrix4x4f translate;
        translate.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
        Matrix4x4f scale;
        const float s = 1.0f / light.cookieSize;
        scale.SetScale(Vector3f(s, s, 0.0f));
        // Applied right to left: into light space, divided by the cookie size, then shifted by
        // half so the light's axis falls on the middle of the cookie. With cookieSize 10, local x
        // = -5 gives 0, 0 gives 0.5 and 5 gives 1; z is flattened to 0.
        matrix = translate * scale * worldToLocal;
        break;
    }
    case kLightSpot:
    {
        Matrix4x4f projection;
        projection.SetIdentity();
        // With row 3 set to (0, 0, 2 / cotangent, 0), w grows with the depth along the light's
        // axis. After the divide by w the range cancels out: x / w = local x * cotangent / (2 *
        // local z), while the undivided xyz still holds the position in units of the range.
        projection.Get(3, 2) = 2.0f / light.spotCotangent;
        projection.Get(3, 3) = 0.0f;
        Matrix4x4f scale;
        const float s = 1.0f / light.range;
        scale.SetScale(Vector3f(s, s, s));
        matrix = projection * scale * worldToLocal;
        break;
    }
    default: break;
    }
}

void SetupAdditivePixelLight(const SharedLightData& light, ShaderKeywordSet& keywords, float fade)
{
    SetMainLightValues(light, keywords, fade);
}

// Without a main light its colour alone is cleared; the position, matrix, light-type keywords and
// light texture stay as they were.
void SetupForwardBaseLights(const ForwardLightSet& lights, ShaderKeywordSet& keywords)
{
    BuiltinParamValues& params = LightParams();
    // The array holds the additional pixel lights first and the vertex lights after them, so the
    // vertex lights start at that offset.
    const void* const* entries = lights.GetLights() + lights.additionalPixelLightCount;
    const int32_t vertexCount = lights.vertexLightCount < 4 ? lights.vertexLightCount : 4;
    // 1-3. Up to four vertex lights.
    if (vertexCount > 0)
    {
        // Each vector holds one coordinate for four lights, light i in component i. Unused
        // components keep position 0 and attenuation 1, and their colour is written as black.
        Vector4f x(0, 0, 0, 0), y(0, 0, 0, 0), z(0, 0, 0, 0), attenuation(1, 1, 1, 1);
        for (int32_t i = 0; i < 4; ++i)
        {
            Vector4f color(0, 0, 0, 0);
            if (i < vertexCount)
            {
                const SharedLightData& light = LightOf(entries[i]);
                float weight = 1.0f;
                // The first vertex light takes the complement of lastLightFade: a fade of 0.75
                // gives it weight 0.25. This case wins over the next one, so a single vertex light
                // gets secondFade just when lastLightFade is exactly 1.
                if (i == 0 && lights.lastLightFade != 1.0f)
                    weight = 1.0f - lights.lastLightFade;
                else if (i == vertexCount - 1)
                    weight = lights.secondFade;
                const Vector3f position = light.GetPosition();
                x.GetPtr()[i] = position.x;
                y.GetPtr()[i] = position.y;
                z.GetPtr()[i] = position.z;
                attenuation.GetPtr()[i] = light.gpuData.attenuation;
                color = ScaledGpuColor(light.gpuData, weight);
            }
            params.SetVectorParam(BuiltinShaderVectorParam(kShaderVecLightColor0 + i), color);
        }
        params.SetVectorParam(kShaderVec4LightPosX0, x);
        params.SetVectorParam(kShaderVec4LightPosY0, y);
        params.SetVectorParam(kShaderVec4LightPosZ0, z);
        params.SetVectorParam(kShaderVec4LightAtten0, attenuation);
        keywords.Enable(kKeywordVertexLightOn);
    }
    else
        keywords.Disable(kKeywordVertexLightOn);
    // 4. The main light.
    if (lights.mainLight != nullptr)
        SetMainLightValues(LightOf(lights.mainLight), keywords, 1.0f);
    else
        params.SetVectorParam(kShaderVecLightColor0Forward, Vector4f(0, 0, 0, 0));
}

void SetupVertexLights(int32_t count, const LightGpuData* lights, ShaderKeywordSet& keywords)
{
    BuiltinParamValues& params = LightParams();
    const Matrix4x4f& view = GetGfxDevice().GetViewMatrix();
    // The slots are addressed by adding i to the first parameter of each group, so a count above
    // eight would write into unrelated parameters.
    count = count < 0 ? 0 : (count > kMaxVertexLightSlots ? kMaxVertexLightSlots : count);
    bool anySpot = false, anyLocal = false;
    for (int32_t i = 0; i < count; ++i)
    {
        const LightGpuData& light = lights[i];
        params.SetVectorParam(BuiltinShaderVectorParam(kShaderVecLightColor0 + i), light.color);
        const Vector3f position(light.position.x, light.position.y, light.position.z);
        // The record stores its type as a float. For a directional light the position field holds
        // a direction, so it is rotated without translation and negated to point towards the
        // light.
        if (light.type == float(kLightDirectional))
            params.SetVectorParam(BuiltinShaderVectorParam(kShaderVecLightPosition0 + i),
                                  Vector4f(-view.MultiplyVector3(position), 0.0f));
        else
        {
            params.SetVectorParam(BuiltinShaderVectorParam(kShaderVecLightPosition0 + i),
                                  Vector4f(view.MultiplyPoint3(position), 1.0f));
            anyLocal = true;
        }
        const float range2 = light.range * light.range;
        if (light.spotAngle > 0.0f)
        {
            const Vector3f spot(light.spotDirection.x, light.spotDirection.y, light.spotDirection.z);
            params.SetVectorParam(BuiltinShaderVectorParam(kShaderVecSpotDirection0 + i),
                                  Vector4f(-view.MultiplyVector3(spot), 0.0f));
            // The full cone angle in radians; t / 2 is then the half angle and t / 4 half of that.
            // For 60 degrees c2 = cos 30 = 0.866, c4 = cos 15 = 0.966 and the scale is 1 / 0.100,
            // about 10.
            const float t = light.spotAngle / 360.0f * 2.0f * 3.1415927f;
            const float c4 = std::cos(t / 4.0f), c2 = std::cos(t / 2.0f);
            // For a tiny angle both cosines round to the same float; the test avoids the division
            // by zero.
            const float scale = c4 - c2 == 0.0f ? 1.0f : 1.0f / (c4 - c2);
            params.SetVectorParam(BuiltinShaderVectorParam(kShaderVecLightAtten0 + i),
                                  Vector4f(c2, scale, light.attenuation, range2));
            anySpot = true;
        }
        else
        {
            // No cone: the cosine limit -1 is one that no angle falls below, so the light is not
            // cut off in any direction.
            params.SetVectorParam(BuiltinShaderVectorParam(kShaderVecSpotDirection0 + i), Vector4f(0, 0, 1, 0));
            params.SetVectorParam(BuiltinShaderVectorParam(kShaderVecLightAtten0 + i),
                                  Vector4f(-1.0f, 1.0f, light.attenuation, range2));
        }
    }
    // Slots left over from a call with more lights are blackened, so those lights do not linger.
    for (int32_t i = count; i < kMaxVertexLightSlots; ++i)
    {
        params.SetVectorParam(BuiltinShaderVectorParam(kShaderVecLightPosition0 + i), Vector4f(0, 0, 1, 0));
        params.SetVectorParam(BuiltinShaderVectorParam(kShaderVecLightColor0 + i), Vector4f(0, 0, 0, 0));
    }
    params.SetVectorParam(kShaderVecVertexLightParams, Vector4f(float(count), 0.0f, 1.0f, 0.0f));
    for (int32_t k = kKeywordSpot; k <= kKeywordPointCookie; ++k)
        keywords.Disable(k);
    // One keyword serves the whole batch: a single spot light selects "SPOT" even among point
    // lights, and directional lights alone leave the light-type keywords off.
    if (anySpot)
        keywords.Enable(kKeywordSpot);
    else if (anyLocal)
        keywords.Enable(kKeywordPoint);
}

void SetupVertexLitLights(int32_t count, const void* const* lights, ShaderKeywordSet& keywords)
{
    count = count < 0 ? 0 : (count > kMaxVertexLightSlots ? kMaxVertexLightSlots : count);
    LightGpuData gpu[kMaxVertexLightSlots];
    for (int32_t i = 0; i < count; ++i)
    {
        const ActiveLight& active = *static_cast<const ActiveLight*>(lights[i]);
        // The record is copied before it is faded, because the original belongs to the light and
        // the fade to this list entry. The fade goes into rgb, while w is set to 1.
        gpu[i] = active.light->gpuData;
        gpu[i].color = Vector4f(active.fade * gpu[i].color.x, active.fade * gpu[i].color.y,
                                active.fade * gpu[i].color.z, 1.0f);
    }
    SetupVertexLights(count, gpu, keywords);
}

void SetLightScissorRect(const Rectf& lightRect, const Rectf& viewport, uint32_t flags, GfxDevice& device)
{
    // The light rectangle is in fractions of the viewport. In an 800 x 600 viewport at (100, 50),
    // x = 0.25 and y = 0.5 give pixel (200, 300), and (300, 350) once the origin is added.
    Rectf pixels(lightRect.x * viewport.width, lightRect.y * viewport.height, lightRect.width * viewport.width,
                 lightRect.height * viewport.height);
    if ((flags & 1u) == 0)
    {
        pixels.x += viewport.x;
        pixels.y += viewport.y;
    }
    const RectInt rect = RectfToRectInt(pixels);
    device.EmptyRectHook(rect);
    device.SetScissorRect(rect);
}

void ApplyScissor(bool enable, const RectInt& rect, GfxDevice& device)
{
    if (enable)
        device.SetScissorRect(rect);
    else
        device.DisableScissor();
}
