/*
 * Keeps the record of what the graphics device can do and answers questions about it. The
 * constructor sets starting values, and the rendering-path flags are worked out from the fields as
 * they stand at the time of the call. The format queries and the requirements message only read
 * the record, which the program shares through one accessor.
 */
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"

#include "Runtime/Utilities/PhysicalMemory.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
// Render-texture format 1 enters the pre-pass requirement.
constexpr int32_t kPrePassRenderTextureFormat = 1;
// Inclusive: shaderCaps of 30 is enough.
constexpr int32_t kPrePassMinimumShaderCaps = 30;
constexpr int32_t kPrePassMaximumSmallMemoryMB = 449;

template<size_t N>
bool TableEntry(const bool (&table)[N], int32_t index)
{
    // The sign is tested before the cast, which would turn a negative index into a huge one.
    // Out-of-range formats count as unsupported.
    return index >= 0 && static_cast<size_t>(index) < N && table[index];
}
}

GraphicsCaps::GraphicsCaps()
{
    // Uncompressed and float formats (IDs 0-21) are sampleable everywhere;
    // compressed ones wait for the back end's word.
    for (int32_t format = 0; format <= 21; ++format)
        supportsTextureFormat[format] = true;
    // The default colour and HDR render-texture formats.
    supportsRenderTextureFormat[7] = true;
    supportsRenderTextureFormat[9] = true;
    // All bits set, so no sample count is ruled out until a mask is narrowed.
    for (uint32_t& mask : supportedSampleCounts)
        mask = ~0u;
    for (uint32_t& mask : supportedSampleCountsSRGB)
        mask = ~0u;
    for (uint32_t& mask : supportedDepthSampleCounts)
        mask = ~0u;
}

void GraphicsCaps::ComputeRenderingPathFlags()
{
    ComputeRenderingPathFlags(GetPhysicalMemoryMB());
}

void GraphicsCaps::ComputeRenderingPathFlags(int32_t physicalMemoryMB)
{
    // A size of 0 passes as enough; otherwise 449 MB fails and 450 MB passes.
    const bool enoughMemory = physicalMemoryMB == 0 || physicalMemoryMB > kPrePassMaximumSmallMemoryMB;
    // A snapshot: call this again if one of the fields read here changes later.
    hasPrePassRenderLoop = shaderCaps >= kPrePassMinimumShaderCaps && hasRenderTextures && hasNativeDepthTexture &&
                           hasTwoSidedStencil && SupportsRenderTextureFormat(kPrePassRenderTextureFormat) &&
                           enoughMemory;
    hasDeferredRenderLoop = false;
}

// An empty string means that no complaint applies, either because the version suffices or because
// this renderer and feature level have no check.
std::string GraphicsCaps::GetRequirementsMessage(int32_t renderer) const
{
    // Version 3.1 becomes 31, so one comparison covers major and minor.
    const int32_t version = majorVersion * 10 + minorVersion;
    const char* name = rendererString.c_str();
    if (renderer == 8 || renderer == 11)
    {
        switch (gles.featureLevel)
        {
            case 1:
                if (version >= 20)
                    return std::string();
                return FormatString("OpenGL ES 2.0 is required. Your GPU (%s) or OpenGL ES drivers only supports OpenGL %i.%i",
                                    name, majorVersion, minorVersion);
            case 2:
                // Without this case the message below would report version 0.0.
                if (version == 0)
                    return FormatString("Your GPU (%s) or driver doesn't support OpenGL ES 3", name);
                if (version >= 30)
                    return std::string();
                return FormatString("OpenGL ES 3.0 is required. Your GPU (%s) or OpenGL ES drivers only supports OpenGL %i.%i",
                                    name, majorVersion, minorVersion);
            case 3:
            // Levels 3 and 4 share the 3.1 minimum.
            case 4:
                if (version >= 31)
                    return std::string();
                return FormatString("OpenGL ES 3.1 is required. Your GPU (%s) or OpenGL ES drivers only supports OpenGL %i.%i",
                                    name, majorVersion, minorVersion);
            default:
                return std::string();
        }
    }
    if (renderer == 17)
    {
        if (version >= 32)
            return std::string();
        return FormatString("OpenGL 3.2 is required. Your GPU (%s) or OpenGL drivers only supports OpenGL %i.%i", name,
                            majorVersion, minorVersion);
    }
    return std::string();
}

bool GraphicsCaps::SupportsTextureFormat(int32_t format) const { return TableEntry(supportsTextureFormat, format); }

bool GraphicsCaps::SupportsRenderTextureFormat(int32_t format) const
{
    return TableEntry(supportsRenderTextureFormat, format);
}

bool GraphicsCaps::SupportsRandomWrite(int32_t renderTextureFormat) const
{
    return TableEntry(supportsRandomWrite, renderTextureFormat);
}

GraphicsCaps& GetGraphicsCaps()
{
    // Built on the first call, and from then on every caller gets the same modifiable object.
    static GraphicsCaps s_Caps;
    return s_Caps;
}
