/*
 * Fills GraphicsCaps and its GL part from the feature level, the driver's version and its
 * extension list. DetectGraphicsCapsGLES makes a short-lived CapsDetector whose Run calls the
 * detection steps in a fixed order, since later steps read what earlier ones stored: the level,
 * the ES version, the vendor flags, then features such as compute support and the swizzle mode.
 * Many decisions go through Rule, which grants a feature by level or else by extension; the
 * force-clamped argument shuts that extension path. The level is lowered in the caller's variable
 * when a desktop context is too old for the level asked for.
 */
#include "Runtime/GfxDevice/opengles/DetectGraphicsCapsGLES.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/Utilities/CommandLine.h"
#include "Runtime/Utilities/PhysicalMemory.h"

// Points into the caps of the last detection. Run sets it and nothing here clears it, so those
// caps must outlive its users.
GraphicsCapsGLES* g_GraphicsCapsGLES = nullptr;

namespace
{
// Vertex channels every declaration includes: normal, colour and tangent.
constexpr uint32_t kRequiredVertexChannels = 134;
// The 16-bit 5-6-5 render-texture format, for a 5-6-5 default framebuffer.
constexpr int32_t kBackBufferFormatRGB565 = 4;
constexpr int32_t kMaxTextureUnits = 32;
constexpr int32_t kMaxVertexAttributes = 11;

// Levels are compared as plain numbers: 1 follows the ES 2 rules, 2 to 4 the ES 3 ones and 6 to 13
// the desktop ones. Level 5 belongs to none of these groups.
bool IsES3(int32_t level) { return level >= 2 && level <= 4; }
bool IsES31(int32_t level) { return level == 3 || level == 4; }
bool IsDesktop(int32_t level) { return level >= 6 && level <= 13; }
bool InRange(int32_t level, int32_t first, int32_t last) { return level >= first && level <= last; }

int32_t ShaderLevelFor(int32_t level)
{
    if (InRange(level, 11, 13))
        return 50;
    if (InRange(level, 9, 10))
        return 41;
    if (InRange(level, 6, 8))
        return 40;
    if (IsES31(level))
        return 50;
    if (level == 2)
        return 40;
    return 30;
}

int32_t SmallestPowerOfTwoNotBelow(int32_t value)
{
    int32_t power = 1;
    // The bound of 1 << 30 stops the shift before it overflows a signed int. 3000 gives 4096, zero
    // or less gives 1, and a value above the bound gives the bound, which is then below the value.
    while (power < value && power < (1 << 30))
        power <<= 1;
    return power;
}

// The version text split at blanks into at most four words; empty words are
// skipped and the fourth word is the rest of the text.
struct VersionWords
{
    std::string words[4];
    int32_t count = 0;
};

// "OpenGL ES 3.2 V@1 build 7" gives OpenGL, ES, 3.2 and the rest in one piece, V@1 build 7. Null
// or blank text gives a count of 0.
VersionWords SplitVersionText(const char* text)
{
    VersionWords result;
    const char* at = text;
    while (at != nullptr && *at != '\0' && result.count < 4)
    {
        while (*at == ' ')
            ++at;
        if (*at == '\0')
            break;
        if (result.count == 3)
        {
            result.words[result.count++] = at;
            break;
        }
        const char* end = std::strchr(at, ' ');
        if (end == nullptr)
            end = at + std::strlen(at);
        result.words[result.count++] = std::string(at, size_t(end - at));
        at = end;
    }
    return result;
}

class CapsDetector
{
public:
    // m_Gles refers into the same caps, so both references write one object. m_Level stays 0 until
    // DetectVersionAndLevel has run, so the rules below must not be asked before that.
    CapsDetector(ApiGLES& api, GraphicsCaps& caps) : m_Api(api), m_Caps(caps), m_Gles(caps.gles) {}

    void Run(int32_t& level);

private:
    bool Reported(const char* name) const { return m_Api.QueryExtension(name); }
    bool AnyReported(std::initializer_list<const char*> names) const
    {
        for (const char* name : names)
            if (Reported(name))
                return true;
        return false;
    }
    // Granted by the level condition, else only when not clamped and one of
    // the extensions is reported.
    bool Rule(bool levelCondition, std::initializer_list<const char*> names) const
    {
        // With a true level condition the extension list is not searched, and clamping does not
        // take the feature away.
        return levelCondition || (!m_Clamped && AnyReported(names));
    }
    // Holds the driver's value from above: 96 with a maximum of 32 gives 32, while 16 stays 16.
    int32_t Limit(GLenum name, int32_t maximum) const { return std::min(m_Api.GetInteger(name), maximum); }

    // Rules used more than once.
    bool RGTextures() const
    {
        return Rule(IsDesktop(m_Level) || IsES3(m_Level), {"GL_EXT_texture_rg", "GL_ARB_texture_rg"});
    }
    bool MultisampledRenderToTexture() const
    {
        return !m_Clamped &&
               AnyReported({"GL_EXT_multisampled_render_to_texture", "GL_IMG_multisampled_render_to_texture"});
    }
    bool S3TC() const
    {
        return !m_Clamped && AnyReported({"GL_EXT_texture_compression_s3tc", "WEBGL_compressed_texture_s3tc",
                                          "WEBKIT_WEBGL_compressed_texture_s3tc"});
    }
    bool TextureStorage(int32_t level) const
    {
        if (InRange(level, 10, 13) || IsES3(level))
            return true;
        if (m_Clamped)
            return false;
        if (Reported("GL_ARB_texture_storage"))
            return true;
        if (!Reported("GL_EXT_texture_storage"))
            return false;
        // At level 1 the EXT storage extension alone is not enough: the texture max level
        // extension has to be there too, or the context has to report an ES version above 2.
        // DetectDriverTexts must have stored esVersion by then.
        if (level == 1 && !Reported("GL_APPLE_texture_max_level"))
            return m_Gles.esVersion > 2;
        return true;
    }
    // Levels 2 to 13 have it except 5. At level 1 the extensions decide, and the two NV ones count
    // just as a pair. Clamping is not looked at here.
    bool MultipleRenderTargets() const
    {
        if (InRange(m_Level, 2, 13) && m_Level != 5)
            return true;
        if (m_Level == 1)
            return Reported("WEBGL_draw_buffers") ||
                   (Reported("GL_NV_draw_buffers") && Reported("GL_NV_fbo_color_attachments"));
        return false;
    }
    bool MapBufferRange() const
    {
        return Rule(IsDesktop(m_Level) || IsES3(m_Level), {"GL_EXT_map_buffer_range", "GL_ARB_map_buffer_range"});
    }

    void DetectVersionAndLevel(int32_t& level);
    void DetectDriverTexts();
    void DetectVendors();
    void DetectFeatures();
    void PrintDriverTexts();
    void DetectLimits();
    void DetectTextureFormats();
    void DetectRandomWrite();

    ApiGLES& m_Api;
    GraphicsCaps& m_Caps;
    GraphicsCapsGLES& m_Gles;
    int32_t m_Level = 0;
    bool m_Clamped = false;
};

void CapsDetector::Run(int32_t& level)
{
    g_GraphicsCapsGLES = &m_Gles;
    m_Clamped = HasCommandLineArgument("force-clamped");
    DetectVersionAndLevel(level);
    DetectDriverTexts();
    DetectVendors();
    DetectFeatures();
    // Needs the swizzle mode and the vendor flags, as DetectRandomWrite needs hasComputeShaders,
    // so both steps come after DetectFeatures.
    DetectTextureFormats();
    DetectRandomWrite();
}

void CapsDetector::DetectVersionAndLevel(int32_t& level)
{
    int32_t major = 2;
    int32_t minor = 0;
    // The two version queries do not exist in ES 2.0, so level 1 keeps the preset 2.0.
    if (level != 1)
    {
        major = m_Api.GetInteger(GL_MAJOR_VERSION);
        minor = m_Api.GetInteger(GL_MINOR_VERSION);
    }
    if (IsDesktop(level))
    {
        // The version gives a ceiling: 3.2 allows 6, 3.3 allows 7, 4.0 allows 8 and 4.3 allows 11.
        // Asking for 13 on a 4.3 context gives 11, while asking for 8 there stays 8.
        int32_t allowed = 13;
        if (major == 4)
            allowed = 8 + minor;
        else if (major == 3)
            allowed = minor >= 3 ? 7 : 6;
        level = std::min(level, allowed);
    }
    m_Level = level;
    m_Caps.majorVersion = major;
    m_Caps.minorVersion = minor;
    m_Gles.featureLevel = level;
    m_Caps.shaderCaps = ShaderLevelFor(level);
}

void CapsDetector::DetectDriverTexts()
{
    const char* vendor = m_Api.GetDriverString(0);
    const char* renderer = m_Api.GetDriverString(1);
    const char* version = m_Api.GetDriverString(2);
    // A null text is stored as empty, since a std::string must not be assigned from a null
    // pointer.
    m_Caps.vendorString = vendor != nullptr ? vendor : "";
    m_Caps.rendererString = renderer != nullptr ? renderer : "";
    m_Caps.fullVersionString = version != nullptr ? version : "";
    m_Gles.isForceClamped = m_Clamped;

    m_Caps.driverVersionString = "n/a";
    m_Gles.esVersion = 0;
    const VersionWords words = SplitVersionText(version);
    // An ES text such as "OpenGL ES 3.2 V@1" gives esVersion 3, since atoi stops at the dot, and
    // the driver version V@1. A desktop text such as "4.5.0 build 7" fails the test and leaves 0
    // and n/a.
    if (words.count >= 3 && words.words[0] == "OpenGL" && words.words[1] == "ES")
    {
        m_Gles.esVersion = std::atoi(words.words[2].c_str());
        if (words.count == 4)
            m_Caps.driverVersionString = words.words[3];
    }
    // The prefix is added when the text lacks it: "4.5.0 build 7" becomes "OpenGL 4.5.0 build 7".
    m_Caps.versionString = words.count > 0 && words.words[0] == "OpenGL" ? m_Caps.fullVersionString
                                                                          : "OpenGL " + m_Caps.fullVersionString;
}

void CapsDetector::DetectVendors()
{
    const std::string& renderer = m_Caps.rendererString;
    auto has = [&renderer](const char* word) { return renderer.find(word) != std::string::npos; };
    m_Gles.isPowerVR = has("PowerVR");
    m_Gles.isMali = has("Mali");
    m_Gles.isAdreno = has("Adreno");
    m_Gles.isTegra = has("Tegra");
    m_Gles.isIntel = has("Intel");
    m_Gles.isAMDOrATI = has("AMD") || has("ATI");
    m_Gles.isVivante = has("Vivante");
    m_Gles.isNvidia = m_Caps.vendorString.find("NVIDIA") != std::string::npos;
    // The engine's tile-based-renderer paths are used on every device.
    m_Gles.isPowerVR = true;
    // True on every device because of the line above. isMali still follows the renderer text and
    // steers the upload targets in DataBufferGLES.
    m_Gles.isPowerVROrMali = m_Gles.isPowerVR || m_Gles.isMali;
}

void CapsDetector::PrintDriverTexts()
{
    PrintConsoleMessage("Renderer: %s\n", m_Caps.rendererString.c_str());
    PrintConsoleMessage("Vendor:   %s\n", m_Caps.vendorString.c_str());
    PrintConsoleMessage("Version:  %s\n", m_Caps.fullVersionString.c_str());
    PrintConsoleMessage("GLES:     %d\n", m_Gles.esVersion);
    const std::string extensions = m_Api.GetExtensionString();
    if (extensions.empty())
        PrintConsoleMessage("glGetString(GL_EXTENSIONS) - failure\n");
    else
        PrintMultilineToConsole(extensions.c_str());
}

// The order of the blocks counts: several caps are combined from ones set earlier in this method,
// so moving a block can make it read a stale value.
void CapsDetector::DetectFeatures()
{
    const int32_t level = m_Level;
    const bool desktop = IsDesktop(level);
    const bool es3 = IsES3(level);
    const bool es31 = IsES31(level);
    GraphicsCaps& caps = m_Caps;
    GraphicsCapsGLES& gles = m_Gles;

    // 1. Fixed on this device.
    caps.hasNonFullscreenClear = false;
    caps.hasDontCareLoadAction = true;
    caps.hasCameraRenderTextures = true;
    caps.hasMipLevelRendering = true;
    caps.hasRenderTextures = true;
    caps.hasTwoSidedStencil = true;
    caps.hasStencil = true;
    caps.hasBlendSubtract = true;
    caps.hasBlendReverseSubtract = true;
    caps.hasSeparateAlphaBlend = true;
    caps.hasBlendOwnColorFactors = true;
    caps.hasRenderTextureActivationKeepsProjection = true;
    caps.hasMipMappedRenderTextures = true;
    caps.hasRenderToCubemap = true;
    caps.usesMinusOneToOneClipDepth = true;
    caps.alwaysPresentVertexChannels = kRequiredVertexChannels;
    const int32_t physicalMB = GetPhysicalMemoryMB();
    // Memory is rounded up to a power of two and a quarter of it counts as video memory: 3000 MB
    // gives 4096 and so 1024. Without a positive size, videoMemoryMB is left as it was.
    if (physicalMB > 0)
        caps.videoMemoryMB = float(SmallestPowerOfTwoNotBelow(physicalMB)) / 4.0f;

    // 2-4.
    caps.hasStereo = desktop && m_Api.GetInteger(GL_STEREO) == 1;
    // Detection leaves debug output off; DebugGLES::InsertMessage returns early while this flag is
    // false.
    gles.hasDebugOutput = false;
    gles.hasDebugKHR = false;
    gles.hasDebugLabel = Reported("GL_EXT_debug_label");
    gles.hasNVDepthNonlinear = !m_Clamped && Reported("GL_NV_depth_nonlinear");
    gles.hasNVCoverageSample = !m_Clamped && Reported("GL_NV_coverage_sample");

    // 5-9.
    caps.hasComputeShaders = InRange(level, 11, 13) || es31 ||
                             (!m_Clamped && Reported("GL_ARB_compute_shader") &&
                              Reported("GL_ARB_shader_image_load_store") &&
                              Reported("GL_ARB_shader_storage_buffer_object"));
    // The two limits are queried just where compute exists, as other contexts may not know these
    // names and would raise a GL error. Without compute they keep their earlier values.
    if (caps.hasComputeShaders)
    {
        gles.maxShaderStorageBufferBindings = Limit(GL_MAX_SHADER_STORAGE_BUFFER_BINDINGS, 24);
        gles.maxAtomicCounterBufferBindings = Limit(GL_MAX_ATOMIC_COUNTER_BUFFER_BINDINGS, 8);
    }
    caps.hasIndirectDraw = Rule(InRange(level, 8, 13) || es31, {"GL_ARB_draw_indirect"});
    caps.hasDrawBaseVertex = Rule(desktop, {"GL_EXT_draw_elements_base_vertex", "GL_OES_draw_elements_base_vertex",
                                            "GL_ARB_draw_elements_base_vertex"});
    gles.hasMultiDrawIndirect =
        Rule(InRange(level, 11, 13), {"GL_EXT_multi_draw_indirect", "GL_ARB_multi_draw_indirect"});
    caps.hasInstancing = Rule(desktop || es3, {"GL_NV_draw_instanced", "GL_EXT_draw_instanced", "GL_ARB_draw_instanced"});

    // 10-13.
    PrintDriverTexts();
    gles.hasDirectStateAccess = Rule(level == 13, {"GL_ARB_direct_state_access"});
    // Uses the context's real version, not the level: a 4.5 context held at level 7 still passes
    // this test.
    const bool version45 = caps.majorVersion > 4 || (caps.majorVersion == 4 && caps.minorVersion >= 5);
    gles.rebindFramebufferAfterSamplesQuery = version45 && gles.isAMDOrATI;
    // Same condition as hasCopyBuffer further down; keep the two in step.
    gles.bufferCopyMode = Rule(desktop || es3, {"GL_ARB_copy_buffer"}) ? 2 : 1;

    // 14. Multisampling.
    caps.hasMultiSampleRenderToTexture = MultisampledRenderToTexture();
    // Levels with multisampling in core come first. Under clamping hasMultiSampleRenderToTexture
    // is already false, so a clamped level 1 ends without multisampling. Otherwise one ARB or
    // APPLE extension is enough, while the NV pair must be complete.
    if (es3 || desktop)
        caps.hasMultiSample = true;
    else if (m_Clamped || caps.hasMultiSampleRenderToTexture)
        caps.hasMultiSample = caps.hasMultiSampleRenderToTexture;
    else if (AnyReported({"GL_ARB_framebuffer_object", "GL_APPLE_framebuffer_multisample"}))
        caps.hasMultiSample = true;
    else
        caps.hasMultiSample = Reported("GL_NV_framebuffer_multisample") && Reported("GL_NV_framebuffer_blit");
    // The IMG extension has its own name for the sample limit. Without multisampling nothing is
    // queried and 1 is stored.
    if (caps.hasMultiSample || caps.hasMultiSampleRenderToTexture)
        gles.maxSamples = m_Api.GetInteger(Reported("GL_IMG_multisampled_render_to_texture") ? GL_MAX_SAMPLES_IMG
                                                                                                : GL_MAX_SAMPLES);
    else
        gles.maxSamples = 1;

    // 15. sRGB.
    caps.hasSRGBTextures = Rule(desktop || es3, {"GL_EXT_sRGB", "GL_EXT_texture_sRGB"});
    gles.hasSRGBDecode = !m_Clamped && Reported("GL_EXT_texture_sRGB_decode");
    gles.hasSRGBCompressedFormats = (desktop && S3TC()) || Reported("GL_NV_sRGB_formats");
    gles.hasPVRTCSRGB = InRange(level, 1, 4) && Reported("GL_EXT_pvrtc_sRGB");
    gles.srgbBlitNeedsWorkaround = false;
    gles.srgbBlitDisablesFramebufferSRGB = false;

    // 16-18. Texture sampling and storage.
    caps.hasMipLevelBias = desktop;
    caps.hasMipMaxLevel = level == 1 ? Reported("GL_APPLE_texture_max_level") : true;
    gles.hasTextureBaseLevel = level != 1;
    caps.npotTextures = Rule(desktop || es3, {"GL_OES_texture_npot", "GL_ARB_texture_non_power_of_two"})
                            ? kNPOTFull
                            : kNPOTRestricted;
    caps.npotRenderTextures = caps.npotTextures;
    gles.hasTextureStorage = TextureStorage(level);
    gles.hasTextureMultisample = Rule(desktop || es31, {"GL_ARB_texture_multisample"});
    caps.hasSparseTextures = !m_Clamped && AnyReported({"GL_ARB_sparse_texture", "GL_EXT_sparse_texture"});
    gles.hasTextureStorageLevel1 = level == 1 && TextureStorage(1);

    // 19. Swizzle mode.
    if (InRange(level, 2, 4) || InRange(level, 7, 13))
        gles.textureSwizzleMode = 2;
    else if (level == 6)
        gles.textureSwizzleMode = 1;
    else if (m_Clamped)
        gles.textureSwizzleMode = 0;
    else if (AnyReported({"GL_ARB_texture_swizzle", "GL_EXT_texture_swizzle"}))
        gles.textureSwizzleMode = 2;
    else if (AnyReported({"GL_APPLE_texture_format_BGRA8888", "GL_EXT_texture_format_BGRA8888",
                          "GL_IMG_texture_format_BGRA8888"}))
        gles.textureSwizzleMode = 1;
    else
        gles.textureSwizzleMode = 0;

    // 20-21.
    gles.isNotDesktop = !desktop;
    caps.has3DTexture = level == 1 ? Reported("GL_OES_texture_3D") : true;
    caps.hasHalfLinearFiltering =
        level == 1 ? AnyReported({"GL_OES_texture_half_float_linear", "GL_ARB_texture_float"}) : true;
    caps.hasFloatLinearFiltering = desktop || AnyReported({"GL_OES_texture_float_linear", "GL_ARB_texture_float"});
    gles.hasDesktopContextForced = desktop || HasCommandLineArgument("force-desktop-glcontext");
    gles.hasStencilTexturing = Rule(InRange(level, 11, 13) || es31, {"GL_ARB_stencil_texturing"});
    gles.hasSamplerObjects = Rule(InRange(level, 7, 13) || es3, {"GL_ARB_sampler_objects"});
    gles.hasInternalFormatQuery2 = Rule(InRange(level, 11, 13), {"GL_ARB_internalformat_query2"});

    // 22. Limits.
    DetectLimits();

    // 23-25. Depth and stencil.
    gles.hasRandomWrite3D = caps.has3DTexture && caps.hasComputeShaders;
    // At level 1 the extensions decide. On Adreno the stencil also needs the cube map depth
    // extension; other GPUs are taken to have it.
    if (level == 1)
    {
        caps.hasRenderTargetStencil = !gles.isAdreno || Reported("GL_OES_depth_texture_cube_map");
        caps.hasNativeDepthTexture = AnyReported({"GL_OES_depth_texture", "GL_GOOGLE_depth_texture",
                                                  "WEBGL_depth_texture", "GL_WEBGL_depth_texture",
                                                  "GL_ARB_depth_texture"});
    }
    else
    {
        caps.hasNativeDepthTexture = true;
        caps.hasRenderTargetStencil = es3 || desktop;
    }
    if (es3 || desktop)
        gles.hasPackedDepthStencil = true;
    else if (level == 1)
        gles.hasPackedDepthStencil = AnyReported({"GL_OES_packed_depth_stencil", "GL_EXT_packed_depth_stencil"});
    else
        gles.hasPackedDepthStencil = false;
    // Built from the three values just set, so it has to follow them. A missing one rules the
    // combined texture out.
    caps.hasDepthStencilTexture =
        caps.hasNativeDepthTexture && caps.hasRenderTargetStencil && gles.hasPackedDepthStencil;

    // 26-27. Framebuffers.
    gles.hasInvalidateFramebuffer =
        Rule(InRange(level, 11, 13) || es3, {"GL_ARB_invalidate_subdata", "GL_EXT_discard_framebuffer"});
    if (desktop)
    {
        gles.hasBlitFramebuffer = true;
        gles.hasSeparateReadDrawFramebuffers = true;
    }
    else
    {
        // Clamped or on ES 3, the level alone decides, so a clamped level 1 gets no blit.
        // Unclamped, the NV route needs both the blit and the read buffer extension; failing that,
        // the ARB one decides.
        if (m_Clamped || es3)
            gles.hasBlitFramebuffer = es3;
        else if (Reported("GL_NV_framebuffer_blit") && Reported("GL_NV_read_buffer"))
            gles.hasBlitFramebuffer = true;
        else
            gles.hasBlitFramebuffer = Reported("GL_ARB_framebuffer_blit");
        // The APPLE resolve needs separate bindings even when clamped.
        gles.hasSeparateReadDrawFramebuffers =
            gles.hasBlitFramebuffer || Reported("GL_APPLE_framebuffer_multisample");
    }
    gles.hasScaledMultisampleBlit = !m_Clamped && Reported("GL_EXT_framebuffer_multisample_blit_scaled");

    // 28-29.
    gles.needsDesktopDriverWorkaround =
        desktop && (!Reported("GL_ARB_ES2_compatibility") || gles.isIntel || gles.isAMDOrATI);
    gles.hasMultipleRenderTargets = MultipleRenderTargets();
    gles.has24BitDepth = level == 1 ? Reported("GL_OES_depth24") : true;
    gles.allowsRenderingPath3 = level != 1;
    // The driver is asked where several targets are supported, and its answer is held to the range
    // 1 to 8: a reported 0 gives 1 and a 16 gives 8.
    caps.maxMRTs = gles.hasMultipleRenderTargets ? std::clamp(m_Api.GetInteger(GL_MAX_COLOR_ATTACHMENTS), 1, 8) : 1;
    caps.isGLESLevel1 = level == 1;
    caps.isDesktopGL = desktop;
    // Core in ES and on desktop from level 9, which is OpenGL 4.1. Below that the compatibility
    // extension grants it. Intel is left out on desktop in both cases, but keeps it on ES.
    if (InRange(level, 1, 4))
        gles.hasImplementationColorReadFormat = true;
    else
        gles.hasImplementationColorReadFormat =
            (InRange(level, 9, 13) || (!m_Clamped && Reported("GL_ARB_ES2_compatibility"))) && !gles.isIntel;

    // 30-31.
    caps.hasSRGBWriteControl = Rule(desktop, {"GL_EXT_sRGB_write_control", "GL_ARB_framebuffer_sRGB"});
    caps.hasLinearColorRendering = false;
    gles.hasClearDepthf = Rule(InRange(level, 9, 13) || InRange(level, 1, 4), {"GL_ARB_ES2_compatibility"});
    caps.maxRenderTextureSize = m_Api.GetInteger(GL_MAX_RENDERBUFFER_SIZE);
    caps.hasShadowSamplers = level == 1 ? Reported("GL_EXT_shadow_samplers") : true;
    caps.hasNativeShadowMap = caps.hasShadowSamplers;
    caps.needsColor8PointLightShadows = true;

    // 32-33. Buffers.
    gles.hasMapBuffer = Rule(desktop, {"GL_OES_mapbuffer", "GL_ARB_vertex_buffer_object"});
    // DataBufferGLES reads this and the next flag: Flush does nothing without the first, and the
    // second picks the upload targets.
    gles.hasMapBufferRange = MapBufferRange();
    gles.hasCopyBuffer = Rule(desktop || es3, {"GL_ARB_copy_buffer"});
    caps.hasHalfFloatVertices = Rule(desktop || es3, {"GL_OES_vertex_half_float"});
    // Normalised GL_BYTE attributes are core from OpenGL ES 2.0 on.
    caps.hasSNorm8Vertices = true;
    gles.hasVertexArrayObject = desktop || es31;
    gles.hasIndirectParameters = !m_Clamped && Reported("GL_ARB_indirect_parameters");
    gles.hasQueryBufferObject =
        Rule(InRange(level, 12, 13), {"GL_ARB_query_buffer_object", "GL_AMD_query_buffer_object"});
    gles.hasClearBufferObject = Rule(InRange(level, 12, 13), {"GL_ARB_clear_buffer_object"});
    gles.hasMapBufferRangeStreaming = MapBufferRange();

    // 34-36. Programs.
    caps.hasES20Compatibility = false;
    caps.hasES30Compatibility = desktop && Reported("GL_ARB_ES3_compatibility");
    caps.hasES31Compatibility = desktop && Reported("GL_ARB_ES3_1_compatibility");
    gles.hasHighpFragmentPrecision = level == 1 ? (gles.isTegra || gles.isAdreno) : true;
    caps.isOpenGLES = InRange(level, 1, 4);
    // Mobile GPUs sort hidden surfaces out themselves: sorting opaque draws
    // by distance would only break batches.
    caps.disablesDefaultFrontToBackSorting = true;
    gles.hasShaderTextureLOD = level == 1 ? Reported("GL_EXT_shader_texture_lod") : true;
    gles.setsDrawBufferNoneWithoutColor = desktop || es3;
    gles.requiresFinishOncePerFrame = false;
    gles.requiresUnbindAfterUpload = false;
    // A blank ends each kind and the search puts one in front, so whole words are compared. With
    // gles3 in the list, a search for gles fails and adds it, while a second gles3 is found and
    // skipped. Level 5 has no kind.
    const char* programType = desktop ? "glcore " : level == 1 ? "gles " : es3 ? "gles3 " : nullptr;
    // A second detection in the process (another device) lists a kind once.
    if (programType != nullptr && (" " + gles.shaderProgramTypes).find(std::string(" ") + programType) == std::string::npos)
        gles.shaderProgramTypes += programType;

    // 37-38. Stages and transform feedback.
    gles.retrievesProgramBinaries = false;
    gles.loadsProgramBinaries = false;
    // Level 4 asks for the extensions even when clamped; the other levels below desktop get
    // nothing then. Desktop has geometry shaders at each of its levels.
    if (desktop)
        gles.hasGeometryShaders = true;
    else if (m_Clamped && level != 4)
        gles.hasGeometryShaders = false;
    else
        gles.hasGeometryShaders =
            AnyReported({"GL_ARB_geometry_shader4", "GL_OES_geometry_shader", "GL_EXT_geometry_shader"});
    // Same scheme, but the level grants it from 8 on, so a clamped level 7 has geometry shaders
    // and no tessellation.
    if (InRange(level, 8, 13))
        gles.hasTessellationShaders = true;
    else if (m_Clamped && level != 4)
        gles.hasTessellationShaders = false;
    else
        gles.hasTessellationShaders = AnyReported(
            {"GL_ARB_tessellation_shader", "GL_OES_tessellation_shader", "GL_EXT_tessellation_shader"});
    // The driver's count is asked for from level 8 or with transform_feedback3, which brought that
    // query, and is held to 4. Other ES 3 and desktop levels count one buffer.
    if (level == 1)
        gles.maxTransformFeedbackBuffers = 0;
    else if (InRange(level, 8, 13) || (!m_Clamped && Reported("GL_ARB_transform_feedback3")))
        gles.maxTransformFeedbackBuffers = Limit(GL_MAX_TRANSFORM_FEEDBACK_BUFFERS, 4);
    else
        gles.maxTransformFeedbackBuffers = es3 || desktop ? 1 : 0;
    caps.hasTransformFeedback = gles.maxTransformFeedbackBuffers > 0;
    // Level 1 is told its limit in four-component vectors, so 256 vectors become 1024 components.
    // The other query already counts components.
    gles.maxVertexUniformComponents = level == 1 ? m_Api.GetInteger(GL_MAX_VERTEX_UNIFORM_VECTORS) * 4
                                                 : m_Api.GetInteger(GL_MAX_VERTEX_UNIFORM_COMPONENTS);

    // 39-41.
    gles.hasBufferStorage = Rule(InRange(level, 12, 13), {"GL_ARB_buffer_storage", "GL_EXT_buffer_storage"});
    gles.hasUniformBuffers = Rule(desktop || es3, {"GL_ARB_uniform_buffer_object"});
    // Without uniform buffers both limits keep their earlier values. The binding count is held to
    // 64, while the block size is taken as reported.
    if (gles.hasUniformBuffers)
    {
        gles.maxUniformBlockSize = m_Api.GetInteger(GL_MAX_UNIFORM_BLOCK_SIZE);
        gles.maxUniformBufferBindings = Limit(GL_MAX_UNIFORM_BUFFER_BINDINGS, 64);
    }
    gles.hasUniformBufferSkinning = gles.hasUniformBuffers && !gles.isAdreno;
    gles.maxVertexAttributes = Limit(GL_MAX_VERTEX_ATTRIBS, kMaxVertexAttributes);

    // 42-43. Blending, wireframe, timers.
    caps.hasBlendMinMax = level == 1 ? Reported("GL_EXT_blend_minmax") : true;
    // Level 4 may have advanced blending when clamped, but the coherent form below is refused
    // under clamping at every level.
    if (m_Clamped && level != 4)
        caps.hasBlendAdvanced = false;
    else
        caps.hasBlendAdvanced = AnyReported({"GL_KHR_blend_equation_advanced", "GL_NV_blend_equation_advanced"});
    caps.hasBlendAdvancedCoherent =
        !m_Clamped &&
        AnyReported({"GL_KHR_blend_equation_advanced_coherent", "GL_NV_blend_equation_advanced_coherent"});
    gles.hasWireframe = desktop;
    caps.hasTimerQuery = Rule(InRange(level, 7, 13), {"GL_ARB_timer_query", "GL_NV_timer_query",
                                                      "GL_EXT_disjoint_timer_query", "GL_INTEL_timer_query"});
    gles.hasDisjointTimerQuery = !m_Clamped && Reported("GL_EXT_disjoint_timer_query");
}

void CapsDetector::DetectLimits()
{
    GraphicsCaps& caps = m_Caps;
    // One number serves three caps: 96 units in the driver become 32 in each.
    const int32_t units = Limit(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, kMaxTextureUnits);
    caps.maxTexImageUnits = units;
    caps.maxTexUnits = units;
    caps.maxTexCoords = units;
    m_Gles.hasVertexTextureUnits = m_Api.GetInteger(GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS) > 0;
    caps.maxTextureSize = m_Api.GetInteger(GL_MAX_TEXTURE_SIZE);
    caps.maxCubeMapSize = m_Api.GetInteger(GL_MAX_CUBE_MAP_TEXTURE_SIZE);

    // 1 stands for no anisotropic filtering. The limit is queried just with the extension, which
    // defines its name, and hasAnisoFilter follows from the result.
    caps.maxAnisoLevel = 1;
    if (!m_Clamped && AnyReported({"GL_EXT_texture_filter_anisotropic", "WEBKIT_EXT_texture_filter_anisotropic"}))
        caps.maxAnisoLevel = m_Api.GetInteger(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT);
    caps.hasAnisoFilter = caps.maxAnisoLevel > 1;

    m_Gles.backBufferFormat = 0;
    // A non-desktop framebuffer with exactly 5, 6 and 5 bits gets the format constant. Others, and
    // desktop ones, keep 0.
    if (!IsDesktop(m_Level))
    {
        const FramebufferBitsGLES bits = m_Api.GetFramebufferBits();
        if (bits.red == 5 && bits.green == 6 && bits.blue == 5)
            m_Gles.backBufferFormat = kBackBufferFormatRGB565;
    }
}

void CapsDetector::DetectTextureFormats()
{
    const int32_t level = m_Level;
    const bool desktop = IsDesktop(level);
    const bool es3 = IsES3(level);
    // The numbers below index supportsTextureFormat directly; an entry not written in this method
    // keeps the value it had.
    bool* formats = m_Caps.supportsTextureFormat;

    formats[10] = !m_Clamped &&
                  AnyReported({"GL_EXT_texture_compression_dxt1", "GL_ANGLE_texture_compression_dxt1"});
    formats[11] = !m_Clamped &&
                  AnyReported({"GL_CHROMIUM_texture_compression_dxt3", "GL_ANGLE_texture_compression_dxt3"});
    formats[12] = !m_Clamped &&
                  AnyReported({"GL_CHROMIUM_texture_compression_dxt5", "GL_ANGLE_texture_compression_dxt5"});
    const bool pvrtc =
        !m_Clamped && AnyReported({"GL_IMG_texture_compression_pvrtc", "WEBGL_compressed_texture_pvrtc"});
    for (int32_t format = 30; format <= 33; ++format)
        formats[format] = pvrtc;
    // AMD and ATI are refused even where the level includes ETC2.
    const bool etc2 = !m_Gles.isAMDOrATI &&
                      Rule(InRange(level, 11, 13) || es3, {"GL_ARB_ES3_compatibility", "WEBGL_compressed_texture_es3"});
    // ETC2 decoders also read ETC1 data, so ETC2 support is enough for this entry.
    formats[34] = (!m_Clamped && AnyReported({"GL_OES_compressed_ETC1_RGB8_texture", "WEBGL_compressed_texture_etc1"})) ||
                  etc2;
    const bool atc = !m_Clamped && AnyReported({"GL_AMD_compressed_ATC_texture", "GL_ATI_texture_compression_atitc",
                                                "WEBGL_compressed_texture_atc"});
    formats[35] = atc;
    formats[36] = atc;
    for (int32_t format = 41; format <= 47; ++format)
        formats[format] = etc2;
    // No level grants ASTC by itself: the extension has to be reported, and under clamping it is
    // looked for just at level 4.
    const bool astc = (!m_Clamped || level == 4) &&
                      AnyReported({"GL_KHR_texture_compression_astc_ldr", "WEBGL_compressed_texture_astc_ldr"});
    for (int32_t format = 48; format <= 59; ++format)
        formats[format] = astc;

    const bool rg = RGTextures();
    m_Gles.hasRGTextures = rg;
    const bool halfFloat = Rule(desktop || es3, {"GL_OES_texture_half_float", "GL_ARB_texture_float"});
    const bool floatTextures = Rule(desktop || es3, {"GL_OES_texture_float", "GL_ARB_texture_float"});
    // Entries 15, 16, 18 and 19 need RG textures besides their float type; 17 and 20 need the
    // float type alone.
    formats[15] = rg && halfFloat;
    formats[16] = rg && halfFloat;
    formats[17] = halfFloat;
    formats[18] = rg && floatTextures;
    formats[19] = rg && floatTextures;
    formats[20] = floatTextures;
    const bool norm16 = InRange(level, 1, 4) ? Reported("GL_EXT_texture_norm16") : true;
    // Entry 9 needs swizzle mode 2 plus 16-bit normalised textures, entry 14 any mode but 0. An
    // unclamped level 1 with a BGRA8888 extension and no swizzle extension has mode 1, so 14 is on
    // and 9 is off.
    formats[9] = m_Gles.textureSwizzleMode == 2 && norm16;
    formats[14] = m_Gles.textureSwizzleMode != 0;
    formats[7] = true;
    formats[8] = desktop;
    formats[2] = false;
    formats[5] = false;
    formats[6] = false;
    m_Caps.hasS3TCCompression = S3TC();
}

void CapsDetector::DetectRandomWrite()
{
    bool* randomWrite = m_Caps.supportsRandomWrite;
    // Every entry is cleared first, so caps filled before do not keep old ones, and contexts
    // without compute return with none.
    for (int32_t format = 0; format < kGraphicsCapsRenderTextureFormatCount; ++format)
        randomWrite[format] = false;
    if (!m_Caps.hasComputeShaders)
        return;
    for (int32_t format : {0, 2, 11, 14, 17, 19})
        randomWrite[format] = true;
    // Desktop adds six formats to the six above, so level 11 ends with twelve and level 3 with
    // six.
    if (IsDesktop(m_Level))
        for (int32_t format : {8, 12, 13, 15, 16, 18})
            randomWrite[format] = true;
}
}

void DetectGraphicsCapsGLES(ApiGLES& api, GraphicsCaps& caps, int32_t& level)
{
    CapsDetector(api, caps).Run(level);
}
