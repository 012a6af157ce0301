/*
 * Checks the built-in shader vectors written each frame and the text that explains an unsupported
 * GPU. The value tests fill a local block from a time, two delta times and a colour-space flag.
 * The later tests go through the current graphics device, which CurrentDevice installs for one
 * scope and removes at its end.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/GfxDevice/BuiltinParamValues.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/Shaders/ShaderFrameParameters.h"
#include "Runtime/Shaders/ShaderStartup.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"

namespace
{
void ExpectVector(const BuiltinParamValues& values, BuiltinShaderVectorParam index, float x, float y, float z, float w)
{
    const Vector4f& v = values.GetVectorParam(index);
    EXPECT_FLOAT_EQ(v.x, x) << GetBuiltinVectorName(index);
    EXPECT_FLOAT_EQ(v.y, y) << GetBuiltinVectorName(index);
    EXPECT_FLOAT_EQ(v.z, z) << GetBuiltinVectorName(index);
    EXPECT_FLOAT_EQ(v.w, w) << GetBuiltinVectorName(index);
}

TEST(ShaderFrameParameters, TimeValues)
{
    BuiltinParamValues values;
    WriteFrameShaderParameters(values, 2.0f, 0.02f, 0.04f, false);
    // For time t = 2 the parts are t/20, t, 2t and 3t.
    ExpectVector(values, kShaderVecTime, 0.1f, 2.0f, 4.0f, 6.0f);
    // Sine and cosine take t/8, t/4, t/2 and t.
    ExpectVector(values, kShaderVecSinTime, std::sin(0.25f), std::sin(0.5f), std::sin(1.0f), std::sin(2.0f));
    ExpectVector(values, kShaderVecCosTime, std::cos(0.25f), std::cos(0.5f), std::cos(1.0f), std::cos(2.0f));
    const float pi = 3.1415927f;
    // The parts are t, 2t, 3t and 4t, each wrapped into the range from 0 to pi: 2 stays, 4 and 6
    // lose one pi, and 8 loses two.
    ExpectVector(values, kShaderVecPiTime, 2.0f, 4.0f - pi, 6.0f - pi, 8.0f - 2.0f * pi);
    // Each delta is followed by its reciprocal: 1/0.02 = 50 and 1/0.04 = 25.
    ExpectVector(values, kShaderVecDeltaTime, 0.02f, 50.0f, 0.04f, 25.0f);
}

TEST(ShaderFrameParameters, DeltaTimesAreClamped)
{
    BuiltinParamValues values;
    WriteFrameShaderParameters(values, 0.0f, 1.0f, 0.0f, false);
    // A delta of 1 is cut to 0.2. A delta of 0 is raised to 0.005, so its reciprocal is 200 and
    // not a division by zero.
    ExpectVector(values, kShaderVecDeltaTime, 0.2f, 5.0f, 0.005f, 200.0f);
}

TEST(ShaderFrameParameters, ColorSpaceConstants)
{
    BuiltinParamValues values;
    WriteFrameShaderParameters(values, 0.0f, 0.1f, 0.1f, false);
    ExpectVector(values, kShaderVecColorSpaceGrey, 0.5f, 0.5f, 0.5f, 0.5f);
    ExpectVector(values, kShaderVecColorSpaceDouble, 2.0f, 2.0f, 2.0f, 2.0f);
    ExpectVector(values, kShaderVecColorSpaceLuminance, 0.22f, 0.707f, 0.071f, 0.0f);
    ExpectVector(values, kShaderVecColorSpaceDielectricSpec, 0.2209163f, 0.2209163f, 0.2209163f, 1.0f - 0.2209163f);

    // Reuses the block, so the flag has to replace the earlier values. Grey becomes 0.5 converted
    // from sRGB to linear, and double becomes 2 to the power 2.2; their w parts stay 0.5 and 2.
    WriteFrameShaderParameters(values, 0.0f, 0.1f, 0.1f, true);
    ExpectVector(values, kShaderVecColorSpaceGrey, 0.21404114f, 0.21404114f, 0.21404114f, 0.5f);
    ExpectVector(values, kShaderVecColorSpaceDouble, 4.594794f, 4.594794f, 4.594794f, 2.0f);
    ExpectVector(values, kShaderVecColorSpaceLuminance, 0.03968192f, 0.45802179f, 0.0060965396f, 1.0f);
    ExpectVector(values, kShaderVecColorSpaceDielectricSpec, 0.039999984f, 0.039999984f, 0.039999984f,
                 1.0f - 0.039999984f);
}

// Installs a recording device as the current one for a test.
class CurrentDevice
{
public:
    explicit CurrentDevice(GfxDeviceRenderer renderer) : m_Device(renderer) { SetGfxDevice(&m_Device); }
    // Runs before m_Device is destroyed, so the global pointer never outlasts it. It sets null and
    // not the previous device, so these objects must not be nested.
    ~CurrentDevice() { SetGfxDevice(nullptr); }
    RecordingGfxDevice& Get() { return m_Device; }

private:
    RecordingGfxDevice m_Device;
};

TEST(ShaderFrameParameters, SetWritesTheCurrentDevicesBlock)
{
    SetFrameShaderParameters(1.0f); // no device: nothing to do
    CurrentDevice device(kGfxRendererNull);
    // Without a time manager the deltas are 0, clamped; the colour space
    // is unknown, so gamma.
    SetFrameShaderParameters(2.0f);
    const BuiltinParamValues& values = device.Get().GetBuiltinParamValues();
    ExpectVector(values, kShaderVecTime, 0.1f, 2.0f, 4.0f, 6.0f);
    ExpectVector(values, kShaderVecDeltaTime, 0.005f, 200.0f, 0.005f, 200.0f);
    ExpectVector(values, kShaderVecColorSpaceDouble, 2.0f, 2.0f, 2.0f, 2.0f);
}

TEST(ShaderStartup, GpuUnsupportedReasonFollowsTheCurrentRenderer)
{
    EXPECT_EQ(GetGpuUnsupportedReason(), "");
    GraphicsCaps& caps = GetGraphicsCaps();
    // A full copy, because the capabilities are global and the test changes two fields.
    const GraphicsCaps saved = caps;
    caps.rendererString = "TestGPU";
    caps.gles.featureLevel = 2;
    {
        CurrentDevice device(kGfxRendererOpenGLES3x);
        EXPECT_EQ(GetGpuUnsupportedReason(), "Your GPU (TestGPU) or driver doesn't support OpenGL ES 3");
    }
    {
        CurrentDevice device(kGfxRendererMetal);
        // The same capabilities give no reason under Metal, so the answer depends on the renderer
        // of the current device.
        EXPECT_EQ(GetGpuUnsupportedReason(), "");
    }
    caps = saved;
}
}
