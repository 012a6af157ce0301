/*
 * Describes a render target, creates its device surfaces on demand and makes surfaces the active
 * target. Settings can change while the texture has no surfaces; Create then checks them against
 * the device's capabilities, builds the surfaces and registers them in RenderSurfaceMap and
 * TextureIDMap. SetActive leads through GetCreated, so a texture can be activated without an
 * earlier Create, and ends in SetActiveMRT, which resolves outgoing multisampled targets and sets
 * viewport and projection flip. DestroySurfaces undoes the registrations. Awakened textures are
 * linked in a static list, which lets all of them be released and recreated together.
 */
#include "Runtime/Textures/RenderTexture.h"

#include <algorithm>
#include <limits>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/ScreenManager/ScreenManager.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Shaders/DeviceDrawing.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/Textures/RenderSurfaceMap.h"
#include "Runtime/Textures/TextureIDMap.h"

namespace
{
// Indexed by colour format, so a format has to pass IsValidColorFormat first; stored values can
// lie outside the table.
constexpr int32_t kBytesPerPixel[RenderTexture::kColorFormatCount] = {4, 4, 8, 4, 2, 2, 2, 4, 4, 8, 8,
                                                                      16, 8, 4, 4, 2, 1, 16, 8, 4, 4, 4};
constexpr int32_t kDepthBytesPerPixel[RenderTexture::kDepthFormatCount] = {0, 2, 4};

constexpr int32_t kFormatDepth = 1;
constexpr int32_t kFormatShadowMap = 3;
constexpr int32_t kFormatDefault = 7;
constexpr int32_t kFormatDefaultHDR = 9;

constexpr uint32_t kSurfaceResolved = 0x200;
constexpr uint32_t kSurfaceDepthTexture = 0x20;

// Head of a doubly linked list threaded through the textures themselves, so linking allocates
// nothing. It does not own them.
RenderTexture* s_ListHead = nullptr;

bool IsDepthFormat(int32_t format) { return format == kFormatDepth || format == kFormatShadowMap; }
bool IsHalfFormat(int32_t format) { return format == 2 || format == 13 || format == 15; }
bool IsFloatFormat(int32_t format) { return format == 11 || format == 12 || format == 14; }
bool IsValidColorFormat(int32_t format) { return format >= 0 && format < RenderTexture::kColorFormatCount; }
bool IsValidDepthFormat(int32_t format) { return format >= 0 && format < RenderTexture::kDepthFormatCount; }

int32_t FullMipChainCount(int32_t width, int32_t height)
{
    return CalculateMipMapCount3D(std::max(width, 1), std::max(height, 1), 1);
}

// Bit n of the mask stands for n samples: 0x16 has bits 1, 2 and 4 set, so 4 samples are supported
// and 8 are not. The limit of 32 keeps the shift defined.
bool SupportsSamples(uint32_t mask, int32_t samples) { return samples < 32 && ((mask >> samples) & 1u) != 0; }

RenderSurfaceHandle Handle(RenderSurfaceBase* surface) { return RenderSurfaceHandle(surface); }

// The cast truncates towards zero, so half is added away from zero: 2.5 gives 3 and -2.5 gives -3.
int32_t RoundToInt(float value) { return int32_t(value >= 0.0f ? value + 0.5f : value - 0.5f); }
}

// An estimate from the settings, not a figure from the device. Colour is multiplied by faces or
// slices, extended by mips, then one depth buffer is added and the sum is multiplied by the
// samples.
int64_t ComputeRenderTextureMemorySize(int32_t width, int32_t height, int32_t colorFormat, int32_t depthFormat,
                                       int32_t dimension, int32_t volumeDepth, bool mipMap, int32_t antiAliasing)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    int64_t colorBytes = IsValidColorFormat(colorFormat) ? kBytesPerPixel[colorFormat] : 0;
    // With native depth support the depth surface itself is the texture, so the colour surface
    // counts as no memory.
    if ((colorFormat == kFormatShadowMap && caps.hasNativeShadowMap) ||
        (colorFormat == kFormatDepth && caps.hasNativeDepthTexture))
        colorBytes = 0;
    const int64_t depthBytes = IsValidDepthFormat(depthFormat) ? kDepthBytesPerPixel[depthFormat] : 0;
    const int64_t pixels = int64_t(std::max(width, 0)) * int64_t(std::max(height, 0));
    int64_t size = pixels * colorBytes;
    if (dimension == kTextureDimensionCube)
        size *= 6;
    else if (dimension == kTextureDimension3D)
        size *= std::max(volumeDepth, 1);
    // A mip chain adds about a third: 256x256 at 4 bytes is 262144, plus 87381 for the smaller
    // levels. A 16-bit depth buffer then adds 131072, for 480597 bytes in all.
    if (mipMap && caps.hasMipMappedRenderTextures)
        size += size / 3;
    size += pixels * depthBytes;
    return size * std::max(antiAliasing, 1);
}

void SetTexturePropertyWithIdentityScale(Texture* texture, int32_t propertyName, ShaderPropertySheet& sheet)
{
    sheet.SetTextureWithScaleAndOffset(propertyName, texture, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
}

RenderTexture::RenderTexture(int32_t memoryLabel, int32_t creationMode) : Super(memoryLabel, creationMode)
{
    m_TextureSettings.m_WrapMode = 1;
    // A second texture ID, reserved for the object's whole life, under which the depth buffer of a
    // colour texture can be sampled. Create decides whether it is used.
    m_SecondaryTexID = NewTextureID();
}

RenderTexture::~RenderTexture()
{
    // Repeats the unlinking of CleanupBeforeDestroy, so that no freed texture stays in the list
    // when clean-up did not run. A second call changes nothing.
    UnlinkFromList();
    FreeTextureID(m_SecondaryTexID);
}

// Returns void, which lets the setters write it in a return statement and lets Create log and
// return false in one comma expression.
void RenderTexture::ObjectMessage(const char* message, bool warning) const
{
    LogMessage(message, 0, "", __LINE__, warning ? kLogScriptingWarning : kLogError, GetInstanceID());
}

// --- List ------------------------------------------------------------------------------

void RenderTexture::LinkToList()
{
    // Awakening can happen more than once; without unlinking first, the texture would be linked
    // twice and the list would break.
    UnlinkFromList();
    m_ListNext = s_ListHead;
    if (s_ListHead != nullptr)
        s_ListHead->m_ListPrevious = this;
    s_ListHead = this;
}

// A null previous pointer can mean the head or a texture that is not linked. The comparison with
// s_ListHead tells them apart, so unlinking twice does no damage.
void RenderTexture::UnlinkFromList()
{
    if (m_ListPrevious != nullptr)
        m_ListPrevious->m_ListNext = m_ListNext;
    else if (s_ListHead == this)
        s_ListHead = m_ListNext;
    if (m_ListNext != nullptr)
        m_ListNext->m_ListPrevious = m_ListPrevious;
    m_ListPrevious = m_ListNext = nullptr;
}

// --- Life cycle ------------------------------------------------------------------------

void RenderTexture::AwakeFromLoad(int32_t awakeMode)
{
    Super::AwakeFromLoad(awakeMode);
    // Loaded values are brought into range before anything derives from them. The sample count is
    // limited to 1 to 8 but not rounded, so 3 stays 3 here.
    m_Width = std::max(m_Width, 1);
    m_Height = std::max(m_Height, 1);
    m_VolumeDepth = std::max(m_VolumeDepth, 1);
    m_AntiAliasing = std::clamp(m_AntiAliasing, 1, 8);
    if (IsDepthFormat(m_ColorFormat))
        m_MipMap = false;
    // Cube faces are square; the width wins over a different stored height.
    if (m_Dimension == kTextureDimensionCube)
        m_Height = m_Width;
    // Wrap mode 0 is kept just for power-of-two sizes in non-depth formats: 300x256 with mode 0
    // gets mode 1.
    if (((!IsPowerOfTwoSize(m_Width) || !IsPowerOfTwoSize(m_Height)) && m_TextureSettings.m_WrapMode == 0) ||
        IsDepthFormat(m_ColorFormat))
        m_TextureSettings.m_WrapMode = 1;
    LinkToList();
    // Comes after the corrections because it derives from the final size. Awakening makes no
    // surfaces; that is left to Create.
    UpdateTexelSizeAndMipCount(m_MipMap);
}

void RenderTexture::CleanupBeforeDestroy()
{
    // Release needs the object intact, as it may log and switch the active target. Unlinking
    // follows, so ReleaseAll can no longer reach the texture.
    Release();
    UnlinkFromList();
    TextureIDMap::Erase(m_SecondaryTexID);
    Super::CleanupBeforeDestroy();
}

int32_t RenderTexture::GetRuntimeMemorySize() const
{
    const int64_t size = ComputeRenderTextureMemorySize(m_Width, m_Height, m_ColorFormat, m_DepthFormat, m_Dimension,
                                                        m_VolumeDepth, m_MipMap, m_AntiAliasing);
    // Large targets exceed 32 bits: 8192x8192 at 16 bytes with 8 samples is 8 GiB, which is
    // reported as 2147483647.
    return int32_t(std::min<int64_t>(size, std::numeric_limits<int32_t>::max()));
}

// Takes the mip choice as an argument because Create may have to drop mips that m_MipMap asks for.
// A zero side leaves the old texel size, which avoids a division by zero; 100x50 gives 0.01 and
// 0.02.
void RenderTexture::UpdateTexelSizeAndMipCount(bool mipMap)
{
    SetMipCount(1);
    if (m_Width != 0 && m_Height != 0)
    {
        SetTexelSize(1.0f / float(m_Width), 1.0f / float(m_Height));
        if (mipMap)
            SetMipCount(FullMipChainCount(m_Width, m_Height));
    }
}

// The answer depends on the current dimension as well as on the device, so it can change after
// SetDimension. Create asks again for that reason.
bool RenderTexture::IsMipMapAllowed(bool requested) const
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!requested || !caps.hasMipMappedRenderTextures)
        return false;
    if (m_Dimension == kTextureDimensionCube && caps.noMipMappedCubeRenderTextures)
        return false;
    return !(m_Dimension == kTextureDimension3D && caps.noMipMappedVolumeRenderTextures);
}

// True when the depth surface itself is the texture to sample. Create then gives it the main
// texture ID and marks the colour surface as never used.
bool RenderTexture::IsDepthOnly() const
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    return (m_ColorFormat == kFormatDepth && caps.hasNativeDepthTexture) ||
           (m_ColorFormat == kFormatShadowMap && caps.hasNativeShadowMap);
}

// --- Settings ----------------------------------------------------------------------------

void RenderTexture::SetWidth(int32_t width)
{
    // Existing surfaces keep the properties they were made with. The setters below refuse changes
    // for the same reason, and Release has to come first.
    if (IsCreated())
        return ObjectMessage("Setting width of already created render texture is not supported!");
    // Stored without a range check; Create rejects sides below 1.
    m_Width = width;
    UpdateTexelSizeAndMipCount(m_MipMap);
}

void RenderTexture::SetHeight(int32_t height)
{
    if (IsCreated())
        return ObjectMessage("Setting height of already created render texture is not supported!");
    m_Height = height;
    UpdateTexelSizeAndMipCount(m_MipMap);
}

void RenderTexture::SetAntiAliasing(int32_t samples)
{
    // Stricter than loading: only the four listed counts pass, and a refused value leaves the old
    // one in place.
    if (samples != 1 && samples != 2 && samples != 4 && samples != 8)
        return ObjectMessage("Invalid antiAliasing value (must be 1, 2, 4 or 8)");
    if (IsCreated())
        return ObjectMessage("Setting anti-aliasing of already created render texture is not supported!");
    m_AntiAliasing = samples;
}

void RenderTexture::SetDepthFormat(int32_t format)
{
    if (!IsValidDepthFormat(format))
        return ErrorString("Invalid DepthBufferFormat!");
    if (IsCreated())
        return ObjectMessage("Setting depth format of already created render texture is not supported!");
    m_DepthFormat = format;
}

void RenderTexture::SetColorFormat(int32_t format)
{
    // The default format is replaced by the device's choice before the range check. Without a
    // device it is stored as it is, and Create resolves it later.
    if (format == kFormatDefault && IsGfxDevice())
        format = GetGfxDevice().GetDefaultRenderTextureFormat();
    if (!IsValidColorFormat(format))
        return ErrorString("Invalid RenderTextureFormat!");
    if (IsCreated())
        return ObjectMessage("Setting color format of already created render texture is not supported!");
    m_ColorFormat = format;
    if (IsDepthFormat(format))
        m_TextureSettings.m_Aniso = 0;
}

void RenderTexture::SetMipMap(bool mipMap)
{
    if (IsCreated())
        return ObjectMessage("Setting mipmap mode of already created render texture is not supported!");
    // What is stored is the permitted value, not the requested one, so the dimension should be set
    // before this call.
    m_MipMap = IsMipMapAllowed(mipMap);
    UpdateTexelSizeAndMipCount(m_MipMap);
}

void RenderTexture::SetMipMapGeneration(bool generate)
{
    // The rule reads the mip and depth settings as they are now, so those have to be set earlier.
    // The request is overridden with a warning and the setter goes on.
    if (m_MipMap && m_DepthFormat != 0 && !generate)
    {
        ObjectMessage("Mipmapped RenderTextures with manual mip generation can't have depth buffer", true);
        generate = true;
    }
    if (IsCreated())
        return ObjectMessage("Setting mipmap generation of already created render texture is not supported!");
    m_GenerateMips = generate;
}

void RenderTexture::SetSRGBReadWrite(bool sRGB)
{
    if (IsCreated())
        return ObjectMessage("Setting sRGB mode of already created render texture is not supported!");
    const int32_t hdrFormat = IsGfxDevice() ? GetGfxDevice().GetDefaultHDRRenderTextureFormat() : kFormatDefaultHDR;
    // sRGB is kept only when the active colour space is 1 and the format is not the HDR default.
    // It is judged against the current colour format, so SetColorFormat belongs before this call.
    m_SRGB = sRGB && GetActiveColorSpace() == 1 && m_ColorFormat != hdrFormat;
}

void RenderTexture::SetDimension(int32_t dimension)
{
    if (IsCreated())
        return ObjectMessage("Setting dimension of already created render texture is not supported!");
    m_Dimension = dimension;
}

void RenderTexture::SetVolumeDepth(int32_t depth)
{
    if (IsCreated())
        return ObjectMessage("Setting volume depth of already created render texture is not supported!");
    m_VolumeDepth = depth;
}

void RenderTexture::SetShadowSamplingMode(int32_t mode)
{
    // Other formats ignore the request. For a shadow map the new mode is applied at once, even
    // after creation.
    if (mode == m_ShadowSamplingMode || m_ColorFormat != kFormatShadowMap)
        return;
    m_ShadowSamplingMode = mode;
    ApplySettings();
}

void RenderTexture::ApplySettings()
{
    if (!IsGfxDevice())
        return;
    const GraphicsCaps& caps = GetGraphicsCaps();
    const GfxDeviceRenderer renderer = GetGfxDevice().GetRenderer();
    if (renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x || renderer == kGfxRendererOpenGLCore)
    {
        // On the OpenGL renderers, formats without linear filtering support are set to filter mode
        // 0. This overwrites the stored setting, so the earlier filter mode does not come back.
        if (((IsHalfFormat(m_ColorFormat) || IsDepthFormat(m_ColorFormat)) && !caps.hasHalfLinearFiltering) ||
            (IsFloatFormat(m_ColorFormat) && !caps.hasFloatLinearFiltering))
            m_TextureSettings.m_FilterMode = 0;
    }
    if (IsDepthFormat(m_ColorFormat) || m_SecondaryTexIDUsed)
        m_TextureSettings.m_Aniso = 0;
    Super::ApplySettings();
    // The depth buffer is a texture of its own on the device, so its ID needs the same settings
    // applied separately.
    if (m_SecondaryTexIDUsed)
        m_TextureSettings.Apply(m_SecondaryTexID, GetDimension(), HasMipMap(), GetActiveStoredColorSpace(),
                                GetShadowSamplingMode());
}

// --- Creation --------------------------------------------------------------------------------

bool RenderTexture::Create()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!caps.hasRenderTextures || !IsGfxDevice())
        return false;
    // An existing texture counts as success, so callers may call Create without asking first.
    if (IsCreated())
        return true;
    // Gives back surfaces that may remain before the handles are overwritten, and sets the
    // registered memory to 0.
    DestroySurfaces();
    GfxDevice& device = GetGfxDevice();

    if (m_Width < 1 || m_Height < 1)
        return ObjectMessage("RenderTexture.Create failed: width & height must be larger than 0"), false;
    const bool powerOfTwo = IsPowerOfTwoSize(m_Width) && IsPowerOfTwoSize(m_Height);
    // SetWidth and SetHeight change one side at a time, so a cube can reach this point with
    // unequal sides although loading makes them equal.
    if (m_Dimension == kTextureDimensionCube && (!powerOfTwo || m_Width != m_Height))
    {
        ObjectMessage("RenderTexture.Create failed: cube maps must be power of two and width must match height");
        return false;
    }
    if (!device.CanCreateRenderTexture(m_Width, m_Height, m_ColorFormat))
    {
        if (!powerOfTwo)
            return ObjectMessage("RenderTexture.Create failed: requested size is too large."), false;
        // The loop below does not go under 4 per side, so a device limit of 3 or less could never
        // be met and the loop would not end.
        if (caps.maxRenderTextureSize <= 3)
            return ObjectMessage("RenderTexture.Create failed: maxRenderTextureSize is too small"), false;
        while (!device.CanCreateRenderTexture(m_Width, m_Height, m_ColorFormat))
        {
            // Halves both sides until the device accepts them, for example 4096x1024 to 2048x512.
            // The members themselves change, so the texture reports the smaller size from then on.
            m_Width = std::max(m_Width / 2, 4);
            m_Height = std::max(m_Height / 2, 4);
        }
    }
    // Formats come from files: outside the tables they are unsupported.
    if (!IsValidColorFormat(m_ColorFormat) || !IsValidDepthFormat(m_DepthFormat) ||
        !caps.SupportsRenderTextureFormat(m_ColorFormat))
        return ObjectMessage("RenderTexture.Create failed: format unsupported."), false;
    if (!powerOfTwo && caps.npotRenderTextures == kNPOTNone)
        return ObjectMessage("RenderTexture.Create failed: non-power-of-two sizes not supported."), false;
    if (m_Dimension == kTextureDimensionCube && (!caps.hasRenderToCubemap || IsDepthFormat(m_ColorFormat)))
        return ObjectMessage("RenderTexture.Create failed: cubemap not supported."), false;
    if (m_Dimension == kTextureDimension3D && (!caps.has3DTexture || !caps.hasRenderTo3D))
        return ObjectMessage("RenderTexture.Create failed: volume texture not supported."), false;

    const bool depthOnly = IsDepthOnly();
    if (depthOnly && m_DepthFormat == 0)
    {
        ObjectMessage("RenderTexture.Create: Depth|ShadowMap RenderTexture requested without a depth buffer. "
                      "Changing to a 16 bit depth buffer.",
                      true);
        // A depth-only texture has nothing to sample without a depth buffer. The new format is
        // stored in the member and so remains after Release.
        m_DepthFormat = 1;
    }
    // Halving keeps powers of two, so the earlier test still holds after the size was reduced. The
    // local value can be false while m_MipMap stays true.
    bool mipMap = powerOfTwo && IsMipMapAllowed(m_MipMap);

    // The default formats are resolved into a local variable; m_ColorFormat keeps the request, so
    // a later Create can resolve it again.
    int32_t deviceFormat = m_ColorFormat;
    if (m_ColorFormat == kFormatDefaultHDR)
        deviceFormat = device.GetDefaultHDRRenderTextureFormat();
    else if (m_ColorFormat == kFormatDefault)
        deviceFormat = device.GetDefaultRenderTextureFormat();

    int32_t samples = 1;
    if (caps.hasMultiSample && m_Dimension == kTextureDimension2D)
    {
        // The check on deviceFormat is separate from the one on m_ColorFormat because the device
        // may have substituted another format; an unknown one supports no multisampling.
        const uint32_t colorMask = IsValidColorFormat(deviceFormat)
                                       ? (m_SRGB ? caps.supportedSampleCountsSRGB : caps.supportedSampleCounts)[deviceFormat]
                                       : 0u;
        const uint32_t depthMask = caps.supportedDepthSampleCounts[m_DepthFormat];
        samples = std::clamp(m_AntiAliasing, 1, 8);
        // Colour and depth surfaces must have the same sample count, so it is halved until both
        // support it: 8 requested with a depth mask for 2 and 4 ends at 4 at most. One sample
        // needs no support bit.
        while (samples > 1 && !(SupportsSamples(colorMask, samples) && SupportsSamples(depthMask, samples)))
            samples /= 2;
    }
    // Multisampled surfaces get no mip chain here, whatever m_MipMap says.
    if (samples > 1)
        mipMap = false;

    // The main texture ID has to name the surface that shaders sample. For colour textures that is
    // the colour surface itself, or the resolved one when the device does not resolve by itself.
    TextureID colorID = 0;
    TextureID resolvedID = 0;
    TextureID depthID = 0;
    m_SecondaryTexIDUsed = false;
    if (depthOnly)
        depthID = samples == 1 ? m_TexID : 0;
    else
    {
        if (samples == 1 || caps.hasMultiSampleAutoResolve)
            colorID = m_TexID;
        else
            resolvedID = m_TexID;
        // Depth can be sampled beside the colour only for single-sampled 2D textures with a depth
        // buffer, on devices that allow it. The flag tells ApplySettings and the ID map that the
        // second ID is live.
        if (m_Dimension == kTextureDimension2D && samples == 1 && m_DepthFormat != 0 &&
            caps.hasSampledDepthOfColorRT && !caps.forbidsSampledDepthOfColorRT)
        {
            depthID = m_SecondaryTexID;
            m_SecondaryTexIDUsed = true;
        }
    }

    const TextureDimension dimension = TextureDimension(m_Dimension);
    uint32_t colorFlags = 0;
    if (m_GenerateMips)
        colorFlags |= kSurfaceCreateAutoGenerateMips;
    if (mipMap && samples == 1)
        colorFlags |= kSurfaceCreateMipmap;
    if (m_SRGB)
        colorFlags |= kSurfaceCreateSRGB;
    // A depth-only texture still gets a colour surface, because both handles are required below;
    // the flag marks it as unused.
    if (depthOnly)
        colorFlags |= kSurfaceCreateNeverUsed;
    m_ColorHandle = device.CreateRenderColorSurface(colorID, m_Width, m_Height, samples, m_VolumeDepth, dimension,
                                                    deviceFormat, colorFlags)
                        .object;
    // Without automatic resolving, the multisampled colour needs a single-sampled partner that
    // ResolveAntiAliasedSurface copies into.
    const bool needsResolved = samples > 1 && !caps.hasMultiSampleAutoResolve;
    if (needsResolved)
        m_ResolvedColorHandle = device.CreateRenderColorSurface(resolvedID, m_Width, m_Height, 1, m_VolumeDepth,
                                                                dimension, deviceFormat, colorFlags | kSurfaceResolved)
                                    .object;

    uint32_t depthFlags = 0;
    if (m_ColorFormat == kFormatShadowMap)
    {
        // Creation resets the sampling mode, so SetShadowSamplingMode has to be called again after
        // each Create.
        m_ShadowSamplingMode = 0;
        depthFlags |= kSurfaceCreateShadowmap;
    }
    if (m_CreateDepthTexture)
        depthFlags |= kSurfaceDepthTexture;
    // A depth surface that is neither sampled nor given a format exists only to fill the handle.
    if (depthID == 0 && m_DepthFormat == 0)
        depthFlags |= kSurfaceCreateNeverUsed;
    m_DepthHandle =
        device.CreateRenderDepthSurface(depthID, m_Width, m_Height, samples, dimension, m_DepthFormat, depthFlags).object;

    // One missing surface fails the whole texture, and the surfaces that were made are destroyed.
    // The registered memory is still 0 here, so the statistics do not change.
    if (m_ColorHandle == nullptr || m_DepthHandle == nullptr || (needsResolved && m_ResolvedColorHandle == nullptr))
    {
        ObjectMessage("RenderTexture.Create failed");
        DestroySurfaces();
        m_SecondaryTexIDUsed = false;
        return false;
    }

    // The amount is remembered because DestroySurfaces has to subtract exactly what was added,
    // even if settings change in between.
    m_RegisteredMemorySize = ComputeRenderTextureMemorySize(m_Width, m_Height, m_ColorFormat, m_DepthFormat,
                                                            m_Dimension, m_VolumeDepth, m_MipMap, m_AntiAliasing);
    device.GetFrameStats().ChangeRenderTextureBytes(m_RegisteredMemorySize);

    TextureIDMap::Insert(m_TexID, this);
    if (m_SecondaryTexIDUsed)
        TextureIDMap::Insert(m_SecondaryTexID, this);
    device.SetRenderSurfaceName(m_ColorHandle, GetName());
    device.SetRenderSurfaceName(m_DepthHandle, GetName());
    // Colour and depth surfaces can be bound as targets, so both lead back to this texture. The
    // resolved surface is not registered.
    RenderSurfaceMap::Register(m_ColorHandle, this);
    RenderSurfaceMap::Register(m_DepthHandle, this);
    SetStoredColorSpaceNoDirty(m_SRGB ? 1 : 0);
    // Uses the mip choice that was really made: a multisampled texture gets a mip count of 1 even
    // when m_MipMap is set.
    UpdateTexelSizeAndMipCount(mipMap);
    ApplySettings();
    return true;
}

// Creates the surfaces on first use. Null stands for a null argument, missing device support or a
// failed Create, and SetActive treats each as the back buffer.
RenderTexture* RenderTexture::GetCreated(RenderTexture* texture)
{
    if (texture == nullptr || !GetGraphicsCaps().hasRenderTextures)
        return nullptr;
    if (!texture->IsCreated() && !texture->Create())
        return nullptr;
    return texture;
}

void RenderTexture::Release()
{
    if (IsGfxDevice() && GetActive(0) == this)
    {
        // Switches to the back buffer first, so the device is not left with destroyed surfaces as
        // its active target.
        ObjectMessage("Releasing render texture that is set to be RenderTexture.active!");
        SetActive(nullptr, 0, -1, 0);
    }
    // The object and its settings remain, so a later Create can build the surfaces again.
    DestroySurfaces();
}

void RenderTexture::ReleaseAll()
{
    // With the back buffer bound first, the releases below do not find an active texture and do
    // not log its error.
    if (IsGfxDevice())
        SetActive(nullptr, 0, -1, 0);
    for (RenderTexture* texture = s_ListHead; texture != nullptr; texture = texture->m_ListNext)
        texture->Release();
}

void RenderTexture::ReleaseAllForRecreation()
{
    // Noted before the release, since afterwards IsCreated no longer tells which textures had
    // surfaces.
    for (RenderTexture* texture = s_ListHead; texture != nullptr; texture = texture->m_ListNext)
        texture->m_RecreateAfterRelease = texture->IsCreated();
    ReleaseAll();
}

void RenderTexture::RecreateReleased()
{
    for (RenderTexture* texture = s_ListHead; texture != nullptr; texture = texture->m_ListNext)
    {
        if (!texture->m_RecreateAfterRelease)
            continue;
        // Cleared before the attempt, so a texture whose Create fails is not tried again by the
        // next call.
        texture->m_RecreateAfterRelease = false;
        if (!texture->IsCreated())
            texture->Create();
    }
}

void RenderTexture::DestroySurfaces()
{
    // Unregistered while the pointers are still known. A stale entry would name this texture as
    // owner of a new surface at the same address. Null handles are ignored by the map.
    RenderSurfaceMap::Unregister(m_ColorHandle);
    RenderSurfaceMap::Unregister(m_DepthHandle);
    if (!IsGfxDevice())
    {
        // With no device there is nothing to destroy the surfaces with, so the handles and the
        // amount are just forgotten.
        m_ColorHandle = m_ResolvedColorHandle = m_DepthHandle = nullptr;
        m_RegisteredMemorySize = 0;
        return;
    }
    GfxDevice& device = GetGfxDevice();
    device.GetFrameStats().ChangeRenderTextureBytes(-m_RegisteredMemorySize);
    m_RegisteredMemorySize = 0;
    const RenderCameraSeams& cameras = Seam<RenderCameraSeams>();
    for (RenderSurfaceBase** surface : {&m_ColorHandle, &m_ResolvedColorHandle, &m_DepthHandle})
    {
        if (*surface == nullptr)
            continue;
        // Holders of the pointer are told before the surface is destroyed, while it still exists.
        if (cameras.dropSurfaceReferences != nullptr)
            cameras.dropSurfaceReferences(*surface, this);
        RenderSurfaceHandle handle(*surface);
        device.DestroyRenderSurface(handle);
        *surface = nullptr;
    }
}

// --- Active target -----------------------------------------------------------------------------

bool RenderTexture::SetActive(RenderTexture* texture, int32_t mipLevel, int32_t cubeFace, uint32_t flags)
{
    // A null texture and one that cannot be created both end up at the back buffer, so a true
    // result does not prove that the given texture is active.
    RenderTexture* created = GetCreated(texture);
    RenderSurfaceBase* color = nullptr;
    RenderSurfaceBase* depth = nullptr;
    if (created != nullptr)
    {
        color = created->m_ColorHandle;
        depth = created->m_DepthHandle;
        // A texture without mips has only level 0, so another requested level is replaced.
        if (!created->HasMipMap())
            mipLevel = 0;
    }
    else
    {
        GfxDevice& device = GetGfxDevice();
        color = device.GetBackBufferColorSurface().object;
        depth = device.GetBackBufferDepthSurface().object;
        mipLevel = 0;
    }
    // The single colour surface and texture are passed by address, as arrays of one element.
    return SetActiveMRT(1, &color, depth, &created, mipLevel, cubeFace, flags);
}

bool RenderTexture::SetActiveMRT(int32_t count, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth,
                                 RenderTexture* const* textures, int32_t mipLevel, int32_t cubeFace, uint32_t flags)
{
    GfxDevice& device = GetGfxDevice();
    const GraphicsCaps& caps = GetGraphicsCaps();
    RenderSurfaceBase* const backColor = device.GetBackBufferColorSurface().object;
    RenderSurfaceBase* const backDepth = device.GetBackBufferDepthSurface().object;
    RenderTexture* firstTexture = textures != nullptr ? textures[0] : nullptr;

    // 1-2. Targets with their load and store actions (taken and reset by
    // SetRenderTargets).
    RenderSurfaceBase* targets[kMaxSupportedRenderTargets] = {};
    // At least one target is always set, and the count cannot run past the fixed array.
    count = std::clamp(count, 1, int32_t(kMaxSupportedRenderTargets));
    if (!caps.hasRenderTextures)
    {
        count = 1;
        depth = backDepth;
        firstTexture = nullptr;
    }
    for (int32_t i = 0; i < count; ++i)
    {
        RenderSurfaceBase* given = caps.hasRenderTextures && colors != nullptr ? colors[i] : nullptr;
        // A null entry means the back buffer, so unused slots below count are not left empty.
        targets[i] = given != nullptr ? given : backColor;
        // The load action is written into the surface itself, so it has to be set before
        // SetRenderTargets reads and resets it.
        if (targets[i] != nullptr && (flags & kRTActivateDontCareColor) != 0)
            targets[i]->loadAction = kLoadActionDontCare;
    }
    if (depth == nullptr)
        depth = backDepth;
    if (depth != nullptr && (flags & kRTActivateDontCareDepth) != 0)
        depth->loadAction = kLoadActionDontCare;
    const bool backBuffer = targets[0] == nullptr || targets[0]->backBuffer != 0;

    // 3.
    if (backBuffer)
        mipLevel = 0;
    else
        mipLevel = std::clamp(mipLevel, 0, FullMipChainCount(targets[0]->width, targets[0]->height) - 1);

    // 4.
    uint32_t setupFlags = flags & kRTActivateForceRebind;
    if (flags & kRTActivateDontCareColor)
        setupFlags |= 1;
    if (flags & kRTActivateDontCareDepth)
        setupFlags |= 2;
    if (flags & kRTActivateDeviceFlag)
        setupFlags |= 8;

    // 5.
    if (firstTexture != nullptr && firstTexture->m_Dimension == kTextureDimension3D)
    {
        // The static flag limits the message to once per run; later attempts return false
        // silently. The previous targets stay bound.
        static bool s_Logged = false;
        if (!s_Logged)
            ErrorString("3D RenderTexture cannot be set as active render target");
        s_Logged = true;
        return false;
    }
    // Runs before the switch because the device still reports the old targets here. A multisampled
    // colour that leaves the set is resolved now, so its resolved surface has the finished image.
    const int32_t activeCount = device.GetActiveRenderTargetCount();
    for (int32_t i = 0; i < activeCount; ++i)
    {
        RenderSurfaceBase* active = device.GetActiveRenderColorSurface(i).object;
        RenderTexture* owner = RenderSurfaceMap::Find(active);
        if (owner == nullptr || owner->m_ResolvedColorHandle == nullptr)
            continue;
        const bool stays = std::find(targets, targets + count, active) != targets + count;
        if (!stays || (setupFlags & 2) != 0)
            owner->ResolveAntiAliasedSurface();
    }
    SetRenderTargets(device, count, targets, depth, mipLevel, cubeFace, setupFlags);

    // 6.
    if ((flags & kRTActivateNoViewport) == 0)
    {
        // The back buffer takes the rendering camera's viewport, then the screen size, then the
        // surface size. Other targets use the size of the chosen mip: 256x128 at level 3 gives
        // 32x16.
        RectInt viewport;
        if (backBuffer)
        {
            Rectf cameraViewport;
            const RenderCameraSeams& cameras = Seam<RenderCameraSeams>();
            if (cameras.getRenderingCameraViewport != nullptr && cameras.getRenderingCameraViewport(&cameraViewport))
            {
                // Edges are rounded and the size is their difference, so neighbouring viewports
                // meet without a gap. With x 10.4 and width 20.3, the edges are 10 and 31 and the
                // width is 21; rounding the width alone would give 20.
                const int32_t left = RoundToInt(cameraViewport.x);
                const int32_t bottom = RoundToInt(cameraViewport.y);
                viewport = RectInt(left, bottom, RoundToInt(cameraViewport.x + cameraViewport.width) - left,
                                   RoundToInt(cameraViewport.y + cameraViewport.height) - bottom);
            }
            else if (ScreenManager* screen = GetScreenManagerPtr())
                viewport = RectInt(0, 0, screen->GetWidth(), screen->GetHeight());
            else if (targets[0] != nullptr)
                viewport = RectInt(0, 0, targets[0]->width, targets[0]->height);
        }
        else
            viewport = RectInt(0, 0, targets[0]->width >> mipLevel, targets[0]->height >> mipLevel);
        device.SetViewport(viewport);
    }

    // 7. The display is never flipped; render textures are unless the
    // device's textures start at the top.
    bool invert = false;
    if (!caps.usesTopTextureOrigin && !backBuffer)
    {
        RenderTexture* owner = firstTexture != nullptr ? firstTexture : RenderSurfaceMap::Find(targets[0]);
        // A surface with no known owner is flipped; an owner can turn the flip off with
        // m_FlipProjection.
        invert = owner != nullptr ? owner->m_FlipProjection : true;
    }
    device.SetInvertProjectionMatrix(invert);
    return true;
}

RenderTexture* RenderTexture::GetActive(int32_t index)
{
    GfxDevice& device = GetGfxDevice();
    // The colour surface is tried first. The depth surface is the fallback, for a target whose
    // colour has no registered owner. Null means that neither surface is registered.
    if (RenderTexture* owner = RenderSurfaceMap::Find(device.GetActiveRenderColorSurface(index).object))
        return owner;
    return RenderSurfaceMap::Find(device.GetActiveRenderDepthSurface().object);
}

// Does nothing unless a separate resolved surface exists, so it may be called for single-sampled
// textures too.
void RenderTexture::ResolveAntiAliasedSurface()
{
    if (m_ResolvedColorHandle != nullptr && m_ColorHandle != nullptr && IsGfxDevice())
        GetGfxDevice().ResolveColorSurface(Handle(m_ColorHandle), Handle(m_ResolvedColorHandle));
}

void RenderTexture::DiscardContents(RenderTexture* texture, bool color, bool depth)
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    auto discard = [&device](RenderSurfaceBase* surface) {
        RenderSurfaceHandle handle(surface);
        if (handle.IsValid())
            device.DiscardContents(handle);
    };
    // Null stands for the back buffer here, as it does in SetActive.
    if (texture == nullptr)
    {
        if (color)
            discard(device.GetBackBufferColorSurface().object);
        if (depth)
            discard(device.GetBackBufferDepthSurface().object);
        return;
    }
    if (!texture->IsCreated())
        return;
    if (color)
    {
        discard(texture->m_ColorHandle);
        // The resolved copy belongs to the colour contents, so both are discarded together.
        discard(texture->m_ResolvedColorHandle);
    }
    if (depth)
        discard(texture->m_DepthHandle);
}

void RenderTexture::GrabPixels(int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (GetCreated(this) == nullptr)
        return;
    RenderSurfaceBase* source = m_AntiAliasing < 2 ? m_ColorHandle : m_ResolvedColorHandle;
    if (source == nullptr)
        return;
    // A negative origin cuts off the part outside the texture: x -10 with width 100 becomes x 0
    // with width 90.
    if (x < 0)
    {
        width += x;
        x = 0;
    }
    if (y < 0)
    {
        height += y;
        y = 0;
    }
    width = std::min(width, m_Width);
    height = std::min(height, m_Height);
    // Nothing is left after the cut when the rectangle lies wholly at negative coordinates, so no
    // device call is made.
    if (width <= 0 || height <= 0)
        return;
    GfxDevice& device = GetGfxDevice();
    device.GrabIntoRenderTexture(Handle(source), Handle(m_DepthHandle), x, y, width, height);
    ++device.GetFrameStats().GetDrawStats().renderTextureGrabs;
}

void RenderTexture::SetTexelSizeYSign(bool positive)
{
    if (GetGraphicsCaps().usesTopTextureOrigin)
        return;
    // Starts from the magnitude, so repeated calls with the same argument give the same sign: 0.01
    // with false is -0.01 the first time and the second.
    const float magnitude = GetTexelSizeY() < 0.0f ? -GetTexelSizeY() : GetTexelSizeY();
    SetTexelSize(GetTexelSizeX(), positive ? magnitude : -magnitude);
}

// --- Stored form -----------------------------------------------------------------------------------

template<class TransferFunction>
void RenderTexture::Transfer(TransferFunction& transfer)
{
    // The order is the stored layout and has to match between reading and writing. Dimension,
    // volume depth and the surface handles are not transferred here, and loaded numbers are
    // brought into range by AwakeFromLoad or checked by Create.
    Super::Transfer(transfer);
    transfer.Transfer(m_Width, "m_Width");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_AntiAliasing, "m_AntiAliasing");
    transfer.Transfer(m_DepthFormat, "m_DepthFormat");
    transfer.Transfer(m_ColorFormat, "m_ColorFormat");
    transfer.Transfer(m_MipMap, "m_MipMap");
    transfer.Transfer(m_GenerateMips, "m_GenerateMips");
    transfer.Transfer(m_SRGB, "m_SRGB");
    // Three bools come before this, so padding is needed ahead of the settings record.
    transfer.Align();
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
}

IMPLEMENT_OBJECT_CLASS(RenderTexture, false)
