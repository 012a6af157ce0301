/*
 * Fills a float buffer with the ambient environment as six square RGBA faces, in the order +X, -X,
 * +Y, -Y, +Z, -Z. CaptureGIEnvironment chooses the source from the render settings: a rendered
 * skybox, three ambient colours, or one flat colour. Rendered and three-colour faces pass through
 * an image and ConvertGIEnvironmentFace, which writes linear RGB with alpha 1; the flat colour is
 * written directly. The caller provides room for 6 x size x size x 4 floats, as no function here
 * checks the buffer's length.
 */
#include "Runtime/GI/Enlighten/GIEnvironmentCapture.h"

#include <cmath>
#include <cstring>

#include "Runtime/Camera/Camera.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GI/Enlighten/GIInputHashing.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Lighting/Skybox.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TempBufferPool.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Each entry holds the rows of a view matrix: right, up and backward axis. The camera looks along
// its negative third axis, so +X has (-1, 0, 0) as third row.
const float kFaceRows[6][9] = {
    {0, 0, -1, 0, -1, 0, -1, 0, 0}, // +X
    {0, 0, 1, 0, -1, 0, 1, 0, 0},   // -X
    {1, 0, 0, 0, 0, 1, 0, -1, 0},   // +Y
    {1, 0, 0, 0, 0, -1, 0, 1, 0},   // -Y
    {1, 0, 0, 0, -1, 0, 0, 0, -1},  // +Z
    {-1, 0, 0, 0, -1, 0, 0, 0, 1},  // -Z
};
// Turns a face index into the pass of a six-pass sky material: face 0 (+X) uses pass 2, face 4
// (+Z) pass 0.
const int32_t kSixPassMap[6] = {2, 3, 4, 5, 0, 1};

void FillFace(float* buffer, int32_t size, int32_t face, const float rgba[4])
{
    // Faces lie one after another; with size 4, face 2 starts at float 2 x 16 x 4 = 128.
    float* out = buffer + size_t(face) * size_t(size) * size_t(size) * 4;
    for (int32_t i = 0; i < size * size; ++i)
        std::memcpy(out + size_t(i) * 4, rgba, 16);
}

bool CaptureSkybox(int32_t size, float* buffer, Material* sky, float intensity)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    if (!caps.hasRenderTextures || !IsGfxDevice())
        return false;
    GfxDevice& device = GetGfxDevice();
    // A frame is opened only when none is running, and each exit below closes only a frame opened
    // here.
    const bool begun = !device.IsInsideFrame();
    if (begun)
    {
        device.BeginFrame();
        if (!device.IsValidState())
        {
            device.EndFrame();
            return false;
        }
    }
    TempBufferPool* pool = GetTempBufferPool();
    RenderTexture* target = nullptr;
    bool floatImage = false;
    // Prefers the float target and falls back to format 0 when it is unsupported or cannot be had.
    // floatImage then makes the readback image match the target.
    if (pool != nullptr && caps.SupportsRenderTextureFormat(2))
    {
        target = pool->GetTempBuffer(size, size, 1, 2, 0, 0, 1);
        floatImage = target != nullptr;
    }
    if (pool != nullptr && target == nullptr)
        target = pool->GetTempBuffer(size, size, 1, 0, 0, 0, 1);
    if (target == nullptr)
    {
        if (begun)
            device.EndFrame();
        return false;
    }
    // Saved only once a target exists, so the exits above have nothing to restore.
    CameraRenderStateBackup state;
    state.Save();
    Image image(size, size, floatImage ? kTexFormatARGBFloat : kTexFormatARGB32);
    RenderTexture::SetActive(target, 0, -1);
    device.SetUserBackfaceMode(true);
    Matrix4x4f projection;
    // A 90 degree view with aspect 1 covers exactly one cube face, so the six views meet without
    // gap or overlap.
    projection.SetPerspective(90.0f, 1.0f, 0.1f, 10.0f);
    device.SetProjectionMatrix(projection);

    // The light's local -Z in world space, with w = 0 for a direction. Without a sun, or a
    // transform on it, the vector stays (0, 0, -1).
    Vector3f sunDirection(0, 0, -1);
    const RenderSettings* settings = GetRenderSettingsPtr();
    if (const Light* sun = settings != nullptr ? settings->GetSun() : nullptr)
        if (sun->GetGameObjectPtr() != nullptr)
            if (const Transform* transform = sun->GetGameObject().QueryComponent<Transform>())
                sunDirection = transform->TransformDirection(sunDirection);
    BuiltinParamValues& builtins = device.GetBuiltinParamValues();
    builtins.SetVectorParam(kShaderVecWorldSpaceLightPos0, Vector4f(sunDirection.x, sunDirection.y, sunDirection.z, 0));
    builtins.SetVectorParam(kShaderVecLightColor0Forward, Vector4f(0, 0, 0, 0));

    const bool sixPasses = sky->GetPassCount() == 6;
    Matrix4x4f identity;
    identity.SetIdentity();
    for (int32_t face = 0; face < 6; ++face)
    {
        const float* r = kFaceRows[face];
        Matrix4x4f view;
        view.SetAxesAsRows(Vector3f(r[0], r[1], r[2]), Vector3f(r[3], r[4], r[5]), Vector3f(r[6], r[7], r[8]));
        device.SetViewMatrix(view);
        device.SetWorldMatrix(identity);
        // The same target serves all faces, so it is cleared to keep the previous face from
        // showing through.
        device.Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
        if (sixPasses)
            DrawSkyboxFace(sky, kSixPassMap[face]);
        else
            DrawSkyboxSphere(sky);
        device.ReadbackImage(image, 0, 0, size, size, 0, 0);
        // Brings the rows into the same order on platforms whose textures start at the bottom.
        if (!caps.usesTopTextureOrigin)
            image.FlipImageY();
        ConvertGIEnvironmentFace(buffer, intensity, image, face);
    }
    device.SetUserBackfaceMode(false);
    // The state goes back before the target returns to the pool, and the frame ends last.
    state.Restore();
    pool->ReleaseTempBuffer(target);
    if (begun)
        device.EndFrame();
    return true;
}
} // namespace

const float* GetGIEnvironmentFaceRows(int32_t face)
{
    return kFaceRows[face];
}

int32_t GetGIEnvironmentSkyPass(int32_t face)
{
    return kSixPassMap[face];
}

void ConvertGIEnvironmentFace(float* buffer, float intensity, const ImageReference& image, int32_t face)
{
    // The image's width sets both the face size and the face offset, so it must equal the size of
    // the capture. An image without data or with too few rows leaves the face untouched, as does
    // any format not handled below.
    const int32_t n = image.GetWidth();
    if (!image.HasData() || n <= 0 || image.GetHeight() < n)
        return;
    float* out = buffer + size_t(face) * size_t(n) * size_t(n) * 4;
    const bool linear = GetActiveColorSpace() == 1;
    if (image.GetFormat() == kTexFormatARGB32)
    {
        for (int32_t y = 0; y < n; ++y)
        {
            const uint8_t* row = image.GetRowPtr(y);
            for (int32_t x = 0; x < n; ++x)
            {
                const uint8_t* t = row + size_t(x) * 4;
                float* o = out + (size_t(y) * size_t(n) + size_t(x)) * 4;
                // Index c + 1 skips the alpha stored first. Intensity is applied before the
                // conversion to linear: byte 51 at intensity 2 converts 0.4.
                for (int c = 0; c < 3; ++c)
                    o[c] = GammaToLinearSpace(intensity * float(t[c + 1]) / 255.0f);
                o[3] = 1.0f;
            }
        }
    }
    else if (image.GetFormat() == kTexFormatARGBFloat)
    {
        for (int32_t y = 0; y < n; ++y)
        {
            const float* row = reinterpret_cast<const float*>(image.GetRowPtr(y));
            for (int32_t x = 0; x < n; ++x)
            {
                const float* t = row + size_t(x) * 4;
                float* o = out + (size_t(y) * size_t(n) + size_t(x)) * 4;
                // In linear colour space the texel is first taken to gamma, so that intensity
                // scales gamma values here as in the byte case.
                for (int c = 0; c < 3; ++c)
                    o[c] = linear ? GammaToLinearSpace(intensity * LinearToGammaSpace(t[c + 1]))
                                  : GammaToLinearSpace(intensity * t[c + 1]);
                o[3] = 1.0f;
            }
        }
    }
}

bool CaptureGIEnvironment(int32_t size, float* buffer)
{
    if (buffer == nullptr || size <= 0)
        return false;
    const RenderSettings* settings = GetRenderSettingsPtr();
    if (settings == nullptr)
        return false;
    const float intensity = settings->m_AmbientIntensity;
    Material* sky = settings->GetSkyboxMaterial();
    // Mode 0 without a sky material falls through to the flat colour, but a failed skybox capture
    // is returned as failure.
    if (settings->m_AmbientMode == 0 && sky != nullptr)
        return CaptureSkybox(size, buffer, sky, intensity);
    if (settings->m_AmbientMode == 1)
    {
        // In face order: the sky colour goes to +Y, the ground colour to -Y and the equator colour
        // to the four sides.
        const ColorRGBAf faces[6] = {GetAmbientEquatorColor(), GetAmbientEquatorColor(), GetAmbientSkyColor(),
                                     GetAmbientGroundColor(),  GetAmbientEquatorColor(), GetAmbientEquatorColor()};
        Image image(size, size, kTexFormatARGB32);
        for (int32_t face = 0; face < 6; ++face)
        {
            const ColorRGBA32 bytes = ConvertColorToRGBA32(faces[face]);
            image.ClearImage(bytes, 3);
            // An intensity of 1 is passed, so m_AmbientIntensity does not enter this conversion.
            ConvertGIEnvironmentFace(buffer, 1.0f, image, face);
        }
        return true;
    }
    const ColorRGBAf sky_ = settings->m_AmbientSkyColor;
    // Intensity scales the gamma values before conversion, as for the other sources. Alpha is
    // scaled too but not converted, so it need not be 1 here.
    const float rgba[4] = {GammaToLinearSpace(sky_.r * intensity), GammaToLinearSpace(sky_.g * intensity),
                           GammaToLinearSpace(sky_.b * intensity), sky_.a * intensity};
    for (int32_t face = 0; face < 6; ++face)
        FillFace(buffer, size, face, rgba);
    return true;
}
