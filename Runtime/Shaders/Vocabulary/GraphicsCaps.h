#pragma once
// GraphicsCaps: the one process-wide record of what the graphics device can
// do. The device back ends fill it while they are created (the OpenGL ES
// detection fills the general part and its GraphicsCapsGLES sub-record, the
// Metal device the general part), device initialisation then calls
// ComputeRenderingPathFlags, and from there on everything else only reads it.
// Until a back end fills it, it holds the conservative defaults below.
//
// Threads: written on the main thread during device creation; read-only
// afterwards, from any thread.
//
// Index tables (texture formats 0-61, render-texture formats 0-21) are
// read through the Supports* queries, which answer false for an ID outside
// the table: format IDs come from asset data.

#include <cstdint>
#include <string>

enum
{
    kGraphicsCapsTextureFormatCount = 62,       // texture format IDs 0-61
    kGraphicsCapsRenderTextureFormatCount = 22, // render-texture formats 0-21
    kGraphicsCapsDepthFormatCount = 3,
};

// Non-power-of-two texture support.
enum NPOTCaps : int32_t
{
    kNPOTNone = 0,
    kNPOTRestricted = 1,
    kNPOTFull = 2,
};

// The OpenGL ES device's own part of the record, filled by its capability
// detection. The GL level comes first (1 ES 2.0, 2 ES 3.0, 3 ES 3.1, 4 ES
// 3.1 with the extension pack, 6-13 desktop core levels in rising order; 0
// on other back ends). Construction clears it all; the detection adds the
// fields it needs.
struct GraphicsCapsGLES
{
    int32_t featureLevel = 0;
    // The integer of "OpenGL ES <n>..." in the version text, else 0.
    int32_t esVersion = 0;
    // 4 (the 16-bit 5-6-5 render-texture format) when the default
    // framebuffer is 5-6-5 on ES, else 0.
    int32_t backBufferFormat = 0;
    int32_t maxVertexAttributes = 0;
    int32_t maxVertexUniformComponents = 0;
    int32_t maxSamples = 0;
    int32_t maxShaderStorageBufferBindings = 0;
    int32_t maxAtomicCounterBufferBindings = 0;
    int32_t maxUniformBlockSize = 0;
    int32_t maxUniformBufferBindings = 0;
    int32_t maxTransformFeedbackBuffers = 0;
    bool hasVertexTextureUnits = false;
    bool isForceClamped = false;          // the "-force-clamped" command-line option
    bool hasDesktopContextForced = false; // desktop, or "-force-desktop-glcontext"
    // Vendor flags from the renderer and vendor texts.
    bool isPowerVR = false;
    bool isMali = false;
    bool isAdreno = false;
    bool isTegra = false;
    bool isIntel = false;
    bool isAMDOrATI = false;
    bool isVivante = false;
    bool isNvidia = false;
    bool isPowerVROrMali = false;
    // The shader program kinds the device runs ("glcore ", "gles ",
    // "gles3 "), a list of space-terminated words.
    std::string shaderProgramTypes;

    // Debug facilities: driver message output, the core/KHR debug interface,
    // object labels (core/KHR debug or "GL_EXT_debug_label").
    bool hasDebugOutput = false;
    bool hasDebugKHR = false;
    bool hasDebugLabel = false;
    bool hasNVDepthNonlinear = false;      // "GL_NV_depth_nonlinear" is used
    bool hasNVCoverageSample = false;      // "GL_NV_coverage_sample" is used
    bool hasMultiDrawIndirect = false;
    bool hasDirectStateAccess = false;
    // Re-bind the read and draw framebuffers after querying GL_SAMPLES.
    bool rebindFramebufferAfterSamplesQuery = false;
    // 2: copies between buffers on the GPU; 1: through client memory.
    int32_t bufferCopyMode = 0;
    bool hasSRGBDecode = false;
    bool hasSRGBCompressedFormats = false; // sRGB forms of the S3TC formats
    bool hasPVRTCSRGB = false;
    // Framebuffer sRGB is switched off around colour blits when both are set.
    bool srgbBlitNeedsWorkaround = false;
    bool srgbBlitDisablesFramebufferSRGB = false;
    bool hasTextureBaseLevel = false;
    bool hasTextureStorage = false;        // immutable storage (glTexStorage*)
    bool hasTextureStorageLevel1 = false;  // the same, on ES 2.0 only
    bool hasTextureMultisample = false;
    bool hasRGTextures = false;            // one- and two-channel (RG) texture formats
    // 2 texture swizzle; 1 BGRA8888 texture formats; 0 neither.
    int32_t textureSwizzleMode = 0;
    bool isNotDesktop = false;
    bool hasStencilTexturing = false;
    bool hasSamplerObjects = false;
    bool hasInternalFormatQuery2 = false;
    bool hasRandomWrite3D = false;         // 3D render textures as random-write targets
    bool hasPackedDepthStencil = false;
    bool hasInvalidateFramebuffer = false; // glInvalidateFramebuffer or its ES 2 discard form
    bool hasBlitFramebuffer = false;
    bool hasSeparateReadDrawFramebuffers = false; // GL_DRAW_FRAMEBUFFER / GL_READ_FRAMEBUFFER
    bool hasScaledMultisampleBlit = false;
    bool needsDesktopDriverWorkaround = false;
    bool hasMultipleRenderTargets = false;
    bool has24BitDepth = false;
    bool allowsRenderingPath3 = false;     // consulted by cameras before their third path
    bool hasImplementationColorReadFormat = false;
    bool hasClearDepthf = false;           // depth clears in single precision
    bool hasMapBuffer = false;
    bool hasMapBufferRange = false;
    bool hasMapBufferRangeStreaming = false;
    bool hasCopyBuffer = false;
    bool hasVertexArrayObject = false;
    bool hasIndirectParameters = false;
    bool hasQueryBufferObject = false;
    bool hasClearBufferObject = false;
    bool hasHighpFragmentPrecision = false;
    bool hasShaderTextureLOD = false;
    // With no colour surface the draw buffers are set to {GL_NONE}.
    bool setsDrawBufferNoneWithoutColor = false;
    bool hasGeometryShaders = false;
    bool hasTessellationShaders = false;
    bool hasBufferStorage = false;
    bool hasUniformBuffers = false;
    bool hasUniformBufferSkinning = false;
    bool hasWireframe = false;             // glPolygonMode (desktop)
    bool hasDisjointTimerQuery = false;
    // Driver workarounds no rule sets on this platform (they stay false).
    bool requiresProgramRebind = false;        // use program 0 before re-using a program
    bool requiresFinishOncePerFrame = false;   // glFinish before the first upload of a frame
    bool requiresUnbindAfterUpload = false;    // bind 0 to the upload target after use
    bool etcWithoutTextureStorage = false;     // ETC/EAC textures without immutable storage
    bool retrievesProgramBinaries = false;     // compiled programs are never stored
    bool loadsProgramBinaries = false;
    // The state reset switches seamless cube-map filtering on (no rule sets
    // it on this platform).
    bool usesSeamlessCubeMaps = false;
    // Colour writes are switched off by blending (zero, one) rather than by
    // the colour mask; and sRGB write is not asked of a linear off-screen
    // target. No rule sets either on this platform.
    bool masksColorWritesByBlending = false;
    bool limitsSRGBWriteToSRGBTargets = false;
    // Buffer writes map their range unsynchronised (no rule sets it on this
    // platform; stream buffers do so past offset 0 regardless).
    bool usesUnsynchronizedMapping = false;
    // A render-target change binds the target at once instead of before the
    // first draw into it (no rule sets it on this platform).
    bool bindsRenderTargetsImmediately = false;
};

struct GraphicsCaps
{
    // Every member zero or false but the defaults given beside it, and the
    // tables: texture formats 0-21 and render-texture formats 7 and 9
    // supported, every sample count allowed.
    GraphicsCaps();

    // Sets the rendering-path flags from the filled record and the machine's
    // physical memory (GetPhysicalMemoryMB; 0 when unknown). Called once by
    // device initialisation after the back end filled the record.
    void ComputeRenderingPathFlags();
    void ComputeRenderingPathFlags(int32_t physicalMemoryMB);

    // "" when a device of the given renderer kind meets its OpenGL version
    // requirement, else the message start-up shows. Renderer kinds: 8 and 11
    // OpenGL ES, 17 desktop OpenGL core; every other kind (4 null, 16 Metal)
    // has no requirement.
    std::string GetRequirementsMessage(int32_t renderer) const;

    // Format tables; false for an ID outside the table.
    bool SupportsTextureFormat(int32_t format) const;
    bool SupportsRenderTextureFormat(int32_t format) const;
    bool SupportsRandomWrite(int32_t renderTextureFormat) const;

    // Driver texts (the renderer name appears in the requirement messages).
    std::string rendererString;
    std::string vendorString;
    std::string driverVersionString;
    std::string versionString;
    std::string fullVersionString;

    int32_t shaderCaps = 20;                  // 20; 30 or more allows rendering path 2
    uint32_t alwaysPresentVertexChannels = 4; // vertex channels every declaration includes
    float videoMemoryMB = 16.0f;
    int32_t maxAnisoLevel = 1;               // anisotropy passed to the device is clamped to it
    int32_t maxTexImageUnits = 8;            // a program with more texture parameters is unsupported
    int32_t maxTexUnits = 1;
    int32_t maxTexCoords = 1;
    int32_t maxTextureSize = 256;
    int32_t maxCubeMapSize = 64;
    int32_t maxRenderTextureSize = 128;
    int32_t maxMRTs = 1;                     // simultaneous render targets
    bool hasAnisoFilter = false;

    // A false entry means the format is decompressed on the CPU.
    bool supportsTextureFormat[kGraphicsCapsTextureFormatCount] = {};
    bool supportsRenderTextureFormat[kGraphicsCapsRenderTextureFormatCount] = {};
    bool supportsRandomWrite[kGraphicsCapsRenderTextureFormatCount] = {};
    // Multisample counts each format supports (bit n: n samples).
    uint32_t supportedSampleCounts[kGraphicsCapsRenderTextureFormatCount] = {};
    uint32_t supportedSampleCountsSRGB[kGraphicsCapsRenderTextureFormatCount] = {};
    uint32_t supportedDepthSampleCounts[kGraphicsCapsDepthFormatCount] = {};

    int32_t npotTextures = kNPOTNone;                // NPOTCaps
    int32_t npotRenderTextures = kNPOTNone;          // NPOTCaps

    // Computed by ComputeRenderingPathFlags: the camera's rendering path 2
    // (light pre-pass) and 3 (deferred); a camera asking for an unavailable
    // one falls back to path 1 (forward). Path 2 needs shader level 30,
    // render textures, native depth textures, two-sided stencil, the
    // render-texture format 1 and either unknown memory or more than 449 MB.
    bool hasPrePassRenderLoop = false;
    bool hasDeferredRenderLoop = false;
    bool hasHDRDeferred = false;                 // HDR render textures under deferred shading

    GraphicsCapsGLES gles = {};               // gles.featureLevel is the OpenGL level

    // The device also accepts GPU programs of these OpenGL ES generations.
    bool hasES20Compatibility = false;
    bool hasES30Compatibility = false;
    bool hasES31Compatibility = false;
    int32_t majorVersion = 0;                // the OpenGL version the driver reports
    int32_t minorVersion = 0;

    // Render textures.
    bool usesTopTextureOrigin = false;           // no projection flip, texel-size sign kept
    bool hasMultiSample = false;                 // render textures may have several samples
    bool hasMultiSampleRenderToTexture = false;
    bool hasMultiSampleAutoResolve = false;      // no separate resolved surface needed
    bool hasMipLevelRendering = false;           // rendering into mip levels other than 0
    bool hasMipMappedRenderTextures = false;
    bool has3DTexture = false;
    bool needsPOTCompressedTextures = false;     // when npotTextures is 0 or 1
    bool hasRenderTextures = false;
    bool hasCameraRenderTextures = false;        // cameras may render straight into render textures
    bool hasRenderToCubemap = false;
    bool hasRenderTo3D = false;
    bool hasNativeDepthTexture = false;          // depth render textures without colour
    bool hasSampledDepthOfColorRT = false;       // a colour render texture's depth sampled as a texture
    bool hasNativeShadowMap = false;             // hardware comparison
    bool forbidsSampledDepthOfColorRT = false;
    bool noMipMappedCubeRenderTextures = false;
    bool noMipMappedVolumeRenderTextures = false;
    bool hasFilterableHalfRenderTextures = false;
    bool hasFilterableFloatRenderTextures = false;
    bool hasDepthStencilTexture = false;         // packed depth-stencil textures
    bool hasRenderTargetStencil = false;
    bool hasStencil = false;
    bool hasTwoSidedStencil = false;
    bool hasRenderTextureActivationKeepsProjection = false;
    bool hasDontCareLoadAction = false;
    // Pixel centres sit half a texel off the rasteriser's grid: pixel and
    // full-screen projections are moved by half a texel. No device here sets it.
    bool needsHalfTexelOffset = false;

    // Textures and sampling.
    bool hasS3TCCompression = false;
    bool hasHalfLinearFiltering = false;
    bool hasFloatLinearFiltering = false;
    bool hasSRGBTextures = false;
    bool hasSRGBWriteControl = false;
    bool hasLinearColorRendering = false;        // the player may render in linear colour space
    bool hasShadowSamplers = false;
    bool hasMipLevelBias = false;
    bool hasMipMaxLevel = false;
    bool hasSparseTextures = false;

    // Drawing and blending.
    bool hasInstancing = false;
    bool hasIndirectDraw = false;
    bool hasDrawBaseVertex = false;
    bool hasNativeQuad = false;                  // without it quads are drawn as indexed triangles
    // Immediate mode draws from its own vertex buffer, not the dynamic one.
    bool disableDynamicVBOForImmediate = false;
    // Immediate-mode default bindings use the generic inputs from 12 on.
    bool usesGenericVertexInputs = false;
    bool hasHalfFloatVertices = false;
    bool hasSNorm8Vertices = false;              // signed normalised byte components
    // 32-bit vertex colours must be stored in the device's own byte order.
    bool usesDeviceVertexColorOrder = false;
    bool hasComputeShaders = false;
    bool hasTransformFeedback = false;
    bool hasTimerQuery = false;
    bool hasStereo = false;
    bool hasBlendSubtract = false;
    bool hasBlendReverseSubtract = false;
    bool hasBlendMinMax = false;
    bool hasBlendAdvanced = false;
    bool hasBlendAdvancedCoherent = false;
    bool hasBlendLogicOps = false;
    bool hasSeparateAlphaBlend = false;
    // The source colour (or one minus it) as a source factor and the
    // destination colour as a destination factor (OpenGL ES 2.0 and later).
    bool hasBlendOwnColorFactors = false;
    // Clear() may clear part of a target (a viewport smaller than the
    // target); without it the clear is drawn as a quad. Starts true.
    bool hasNonFullscreenClear = true;
    // Clip-space depth runs from -1 to 1 (OpenGL conventions).
    bool usesMinusOneToOneClipDepth = false;
    // Lightmaps are stored RGBM-encoded (read with shader level 30 and up).
    bool hasRGBMLightmaps = false;
    // Opaque draws of a camera with the default sort mode are not ordered
    // front to back: tile-based GPUs remove hidden surfaces themselves.
    bool disablesDefaultFrontToBackSorting = false;  // the GPU removes hidden surfaces itself
    // Point-light shadow cubes hold distances in 8-bit RGBA (no float
    // render targets to rely on: the OpenGL ES devices).
    bool needsColor8PointLightShadows = false;
    bool hasLinearGBuffer = false;               // G-buffer targets 0 and 1 read and written linear
    bool usesDepthBiasForDepthPass = false;      // the deferred leftover depth draw wants a depth bias
    bool hasLightVolumeSlots = false;            // light-volume meshes bind channels 0/1 at slots 12/13

    bool isOpenGLES = false;
    bool isGLESLevel1 = false;
    bool isDesktopGL = false;
};

// The record; never null. Constructed before main, lives until exit.
GraphicsCaps& GetGraphicsCaps();
