/*
 * Turns a time and two frame deltas into the built-in shader vectors of one frame.
 * SetFrameShaderParameters gathers the inputs from the time manager and the active colour space,
 * then hands them to WriteFrameShaderParameters, which does the arithmetic and writes straight
 * into the given block. Nothing is remembered between calls, so the block holds the values of the
 * latest one.
 */
#include "Runtime/Shaders/ShaderFrameParameters.h"

#include <algorithm>
#include <cmath>

#include "Runtime/GfxDevice/BuiltinParamValues.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Time/TimeManager.h"

namespace
{
// The same single-precision pi the shader library uses.
constexpr float kPi = 3.1415927f;
constexpr float kMinimumDeltaTime = 0.005f;
constexpr float kMaximumDeltaTime = 0.2f;

struct ColorSpaceConstants
{
    float grey;
    float twice;
    float luminance[3];
    float dielectricSpecular;
};
// Linear: the gamma-space constants converted (0.5 -> 0.21404114, 2 ->
// 4.594794); luminance weights and the dielectric reflectance to match.
constexpr ColorSpaceConstants kLinearConstants = {0.21404114f, 4.594794f, {0.03968192f, 0.45802179f, 0.0060965396f},
                                                  0.039999984f};
constexpr ColorSpaceConstants kGammaConstants = {0.5f, 2.0f, {0.22f, 0.707f, 0.071f}, 0.2209163f};
}

void WriteFrameShaderParameters(BuiltinParamValues& values, float t, float dt, float sdt, bool linearColorSpace)
{
    // At t = 40 this holds (2, 40, 80, 120).
    values.SetVectorParam(kShaderVecTime, Vector4f(t / 20.0f, t, t * 2.0f, t * 3.0f));
    values.SetVectorParam(kShaderVecSinTime,
                          Vector4f(std::sin(t / 8.0f), std::sin(t / 4.0f), std::sin(t / 2.0f), std::sin(t)));
    values.SetVectorParam(kShaderVecCosTime,
                          Vector4f(std::cos(t / 8.0f), std::cos(t / 4.0f), std::cos(t / 2.0f), std::cos(t)));
    // Each component wraps at pi on its own: t = 2 gives about (2, 0.858, 2.858, 1.717).
    values.SetVectorParam(kShaderVecPiTime, Vector4f(std::fmod(t, kPi), std::fmod(t * 2.0f, kPi),
                                                     std::fmod(t * 3.0f, kPi), std::fmod(t * 4.0f, kPi)));

    // The clamp also keeps the reciprocals finite (a first frame's delta is 0).
    dt = std::clamp(dt, kMinimumDeltaTime, kMaximumDeltaTime);
    // A delta of 0 becomes 0.005 with reciprocal 200; one of 0.5 becomes 0.2 with reciprocal 5.
    sdt = std::clamp(sdt, kMinimumDeltaTime, kMaximumDeltaTime);
    values.SetVectorParam(kShaderVecDeltaTime, Vector4f(dt, 1.0f / dt, sdt, 1.0f / sdt));

    const ColorSpaceConstants& c = linearColorSpace ? kLinearConstants : kGammaConstants;
    // Only x, y and z depend on the colour space; w stays 0.5 here and 2 in the next vector.
    values.SetVectorParam(kShaderVecColorSpaceGrey, Vector4f(c.grey, c.grey, c.grey, 0.5f));
    values.SetVectorParam(kShaderVecColorSpaceDouble, Vector4f(c.twice, c.twice, c.twice, 2.0f));
    values.SetVectorParam(kShaderVecColorSpaceLuminance,
                          Vector4f(c.luminance[0], c.luminance[1], c.luminance[2], linearColorSpace ? 1.0f : 0.0f));
    // The last component is the share left over after the reflectance: about 0.96 in linear space,
    // 0.779 in gamma space.
    values.SetVectorParam(kShaderVecColorSpaceDielectricSpec, Vector4f(c.dielectricSpecular, c.dielectricSpecular,
                                                                       c.dielectricSpecular, 1.0f - c.dielectricSpecular));
}

void SetFrameShaderParameters(float t)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr)
        return;
    const TimeManager* time = GetTimeManagerPtr();
    if (t < 0.0f)
        t = time != nullptr ? static_cast<float>(time->GetTimeSinceLevelLoad()) : 0.0f;
    // Without a time manager both deltas are 0, which the clamp raises to 0.005.
    const float dt = time != nullptr ? time->GetDeltaTime() : 0.0f;
    const float sdt = time != nullptr ? time->GetSmoothDeltaTime() : 0.0f;
    WriteFrameShaderParameters(device->GetBuiltinParamValues(), t, dt, sdt, GetActiveColorSpace() == 1);
}
