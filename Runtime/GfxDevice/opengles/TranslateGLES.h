#pragma once
// TranslateGLES: every engine-level value that reaches GL goes through here.
// Values that depend on the driver (sRGB support, texture storage, BGRA or
// swizzle support, packed depth-stencil, ES 2 against later levels) are
// filled once per device by Init; the rest are constant tables.
//
// The centre is the GL format table: 73 rows (FormatGLES), each saying how
// one kind of pixel data is created and uploaded. Engine texture formats,
// render-texture formats and depth formats map to rows; row 0 means "no GL
// format" and every caller refuses it with a logged error (format numbers
// come from asset data, so an unknown one lands there rather than outside a
// table).
//
// Threads: Init on the GL thread; lookups are reads of constant data.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/opengles/IncludesGLES.h"

struct GraphicsCaps;

// What an invalid entry of a translation table holds; callers never pass
// such an index (an index outside a table answers it too).
constexpr uint32_t kInvalidEnumGLES = 0xBEEFBEEFu;

// Rows of the format table.
enum FormatGLES : int32_t
{
    kFormatNoneGLES = 0,
    kFormatRGB8GLES = 1,
    kFormatSRGB8GLES = 2,
    kFormatRGBA8GLES = 3,
    kFormatSRGB8A8GLES = 4,
    kFormatBGR8GLES = 5,
    kFormatSBGR8GLES = 6,
    kFormatBGRA8GLES = 7,
    kFormatSBGRA8GLES = 8,
    kFormatARGB8GLES = 9,
    kFormatSARGB8GLES = 10,
    kFormatRGB10A2GLES = 11,
    kFormatR8GLES = 12,
    kFormatA8GLES = 13,
    kFormatR16GLES = 14,
    kFormatRGB565GLES = 15,
    kFormatRGB5A1GLES = 16,
    kFormatRGBA4GLES = 17,
    kFormatARGB4GLES = 18,
    kFormatR16FGLES = 19,
    kFormatRG16FGLES = 20,
    kFormatRGBA16FGLES = 21,
    kFormatR32FGLES = 22,
    kFormatRG32FGLES = 23,
    kFormatRGB32FGLES = 24,
    kFormatRGBA32FGLES = 25,
    kFormatR32IGLES = 26,
    kFormatRG32IGLES = 27,
    kFormatRGBA32IGLES = 28,
    kFormatDepth16GLES = 29,
    kFormatDepth24GLES = 30,       // packed with stencil where the driver can
    kFormatStencil8GLES = 31,
    kFormatCoverage4GLES = 32,
    kFormatDXT1GLES = 33,          // 33-38: S3TC, linear and sRGB pairs (DXT1, DXT3, DXT5)
    kFormatPVRTCRGB2GLES = 39,     // 39-46: PVRTC pairs (RGB 2, RGB 4, RGBA 2, RGBA 4 bit)
    kFormatATCRGBGLES = 47,
    kFormatATCRGBAGLES = 48,
    kFormatETC1GLES = 49,          // 49-56: ETC1, ETC2 RGB, RGB A1, RGBA pairs
    kFormatEACR11GLES = 57,        // 57-60: EAC R, R signed, RG, RG signed
    kFormatASTC4x4GLES = 61,       // 61-72: ASTC pairs, 4x4 to 12x12
    kFormatGLESCount = 73,
};

// Format row flags.
enum FormatFlagGLES : uint32_t
{
    kFormatFlagCompressed = 1u << 0,
    kFormatFlagBlockLimited = 1u << 1,   // the mip chain stops at 4-pixel blocks (ETC, EAC)
    kFormatFlagImmutable = 1u << 2,      // created with glTexStorage
    kFormatFlagDepth = 1u << 3,
    kFormatFlagStencil = 1u << 4,
    kFormatFlagFloat = 1u << 5,
    kFormatFlagHalf = 1u << 6,
    kFormatFlagInteger = 1u << 7,
};

// Channel swizzles (GL_TEXTURE_SWIZZLE_R, _G, _B, _A values, GetSwizzle).
enum SwizzleKindGLES : uint32_t
{
    kSwizzleNone = 0,      // 0, 0, 0, 1
    kSwizzleR = 1,
    kSwizzleRG = 2,
    kSwizzleRGB = 3,
    kSwizzleRGBA = 4,
    kSwizzleBGR = 5,
    kSwizzleBGRA = 6,
    kSwizzleAlphaFromRed = 7,
    kSwizzleARGB = 8,
    kSwizzleKindCount = 9,
};

struct FormatDescGLES
{
    uint32_t internalFormat;
    uint32_t externalFormat;
    uint32_t type;
    uint32_t flags;        // FormatFlagGLES
    uint32_t swizzle;      // SwizzleKindGLES
};

enum
{
    kTextureFormatMapSizeGLES = 62,        // engine texture formats 0-61
    kRenderTextureFormatMapSizeGLES = 22,  // render-texture formats 0-21
    kDepthFormatMapSizeGLES = 3,           // 0 none, 1 16-bit, 2 24-bit with stencil
    kVertexFormatCountGLES = 5,
    kBufferTargetCountGLES = 14,
    kObjectLabelKindCountGLES = 11,
};

// Capability indices (ApiGLES::Enable / Disable).
enum CapabilityGLES : int32_t
{
    kCapBlend = 0,
    kCapColorLogicOp,
    kCapCullFace,
    kCapDebugOutput,
    kCapDebugOutputSynchronous,
    kCapDepthClamp,
    kCapDepthTest,
    kCapDither,
    kCapFramebufferSRGB,
    kCapLineSmooth,
    kCapMultisample,
    kCapPolygonOffsetFill,
    kCapPolygonOffsetLine,
    kCapPolygonOffsetPoint,
    kCapPolygonSmooth,
    kCapPrimitiveRestart,
    kCapPrimitiveRestartFixedIndex,
    kCapRasterizerDiscard,
    kCapSampleAlphaToCoverage,
    kCapSampleAlphaToOne,
    kCapSampleCoverage,
    kCapSampleShading,
    kCapSampleMask,
    kCapScissorTest,
    kCapStencilTest,
    kCapTextureCubeMapSeamless,
    kCapProgramPointSize,
    kCapabilityCountGLES = 27,
};

// Object kinds for labels.
enum ObjectLabelKindGLES : int32_t
{
    kLabelBuffer = 0,
    kLabelShader,
    kLabelProgram,
    kLabelVertexArray,
    kLabelQuery,
    kLabelProgramPipeline,
    kLabelTransformFeedback,
    kLabelSampler,
    kLabelTexture,
    kLabelRenderbuffer,
    kLabelFramebuffer,
};

// Buffer target indices.
enum BufferTargetGLES : int32_t
{
    kBufferTargetElementArray = 0,
    kBufferTargetArray,
    kBufferTargetCopyWrite,
    kBufferTargetCopyRead,
    kBufferTargetPixelPack,
    kBufferTargetPixelUnpack,
    kBufferTargetDispatchIndirect,
    kBufferTargetDrawIndirect,
    kBufferTargetParameter,
    kBufferTargetQuery,
    kBufferTargetUniform,
    kBufferTargetTransformFeedback,
    kBufferTargetShaderStorage,
    kBufferTargetAtomicCounter,
};

// Vertex component formats and attribute kinds (the attribute cache key).
enum VertexFormatGLES : int32_t
{
    kVertexFormatFloat = 0,
    kVertexFormatHalf = 1,
    kVertexFormatUNorm8 = 2,
    kVertexFormatSNorm8 = 3,
    kVertexFormatUInt32 = 4,
};
enum VertexAttribKindGLES : int32_t
{
    kVertexAttribFloat = 0,
    kVertexAttribNormalized = 1,
    kVertexAttribInteger = 2,
};

// The attribute cache packs kind, component count and component format into
// one word: kind 0/1/2, count 1-4 as 0/4/8/12 (count 0 as 3), format 0-4 as
// 0/16/48/32/64.
// Inline: the attribute cache builds a key on every call.
inline uint32_t GetVertexAttribKeyGLES(int32_t kind, int32_t componentCount, int32_t format)
{
    static constexpr uint32_t kCountBits[] = {3, 0, 4, 8, 12};
    static constexpr uint32_t kFormatBits[] = {0, 16, 48, 32, 64};
    const uint32_t kindBits = kind >= 0 && kind <= 2 ? uint32_t(kind) : 0;
    const uint32_t countBits = componentCount >= 0 && componentCount <= 4 ? kCountBits[componentCount] : 0;
    const uint32_t formatBits = format >= 0 && format <= 4 ? kFormatBits[format] : 0;
    return kindBits + countBits + formatBits;
}

// Blend and stencil state objects: the engine's description followed by its
// GL translation.
struct DeviceBlendStateGLES : DeviceBlendState
{
    uint16_t srcFactor = 0;
    uint16_t dstFactor = 0;
    uint16_t srcFactorAlpha = 0;
    uint16_t dstFactorAlpha = 0;
    uint16_t equation = 0;
    uint16_t equationAlpha = 0;
    // 0 plain; bit 0 an equation is min or max; bit 1 an advanced equation
    // (21-35).
    uint32_t mode = 0;
};
struct DeviceStencilStateGLES : DeviceStencilState
{
    uint16_t funcFront = 0;
    uint16_t passFront = 0;
    uint16_t failFront = 0;
    uint16_t depthFailFront = 0;
    uint16_t funcBack = 0;
    uint16_t passBack = 0;
    uint16_t failBack = 0;
    uint16_t depthFailBack = 0;
};

// The 73 rows for a driver: a pure function of the capabilities (texture
// storage, sRGB, swizzle mode, depth formats ...) and the level.
void BuildFormatTableGLES(const GraphicsCaps& caps, int32_t level, FormatDescGLES (&rows)[kFormatGLESCount]);

// The row of a GL internal format (the reverse lookup); 3 (RGBA8) for any
// value it does not list.
FormatGLES GetFormatFromInternalGLES(uint32_t internalFormat);

class TranslateGLES
{
public:
    // Fills the driver-dependent tables, the format table included, from
    // this driver's capabilities and level.
    void Init(const GraphicsCaps& caps, int32_t level);

    // Engine texture dimension (2 2D, 3 3D, 4 cube) to GL target.
    uint32_t GetTextureTarget(int32_t dimension) const;
    // 0 draw, 1 read.
    uint32_t GetFramebufferTarget(int32_t index) const;

    const FormatDescGLES& GetFormatDesc(FormatGLES row) const;
    // The row of an engine texture format; with sRGB its sRGB twin. Row 0
    // for an ID outside 0-61 or without a GL format.
    FormatGLES GetFormat(int32_t textureFormat, bool sRGB) const;
    // The row of a render-texture format (0-21); row 0 outside the table
    // and for the formats without a GL format.
    FormatGLES GetRenderTextureFormat(int32_t renderTextureFormat, bool sRGB) const;
    FormatGLES GetDepthFormat(int32_t depthFormat) const;
    // A row's sRGB twin (the row itself when it has none).
    static FormatGLES GetSRGBFormat(FormatGLES row);

    bool HasDepthAndStencil(FormatGLES row) const;
    bool IsFloatOrHalf(FormatGLES row) const;
    bool IsInteger(FormatGLES row) const;

    uint32_t GetVertexFormat(int32_t format) const;
    uint32_t GetBufferTarget(int32_t target) const;
    uint32_t GetObjectLabelKind(int32_t kind) const;

    // Constant tables (kInvalidEnumGLES for an invalid or out-of-range index).
    static uint32_t GetCompareFunction(int32_t index);
    static uint32_t GetStencilOperation(int32_t index);
    static uint32_t GetBlendFactor(int32_t index);
    static uint32_t GetBlendEquation(int32_t index);
    static uint32_t GetShaderStage(int32_t index);
    static uint32_t GetTopology(int32_t topology);
    static uint32_t GetReadBuffer(int32_t index);
    static uint32_t GetMinFilter(int32_t filter, bool hasMips);
    static uint32_t GetMagFilter(int32_t filter);
    static uint32_t GetWrapMode(int32_t wrap);
    static uint32_t GetClearMask(int32_t kind);
    static uint32_t GetCapability(int32_t capability);
    static uint32_t GetMemoryBarrier(int32_t index);
    static uint32_t GetBufferUsage(int32_t usage);
    // The four GL_TEXTURE_SWIZZLE_* values of a swizzle kind (kind 0 for an
    // unknown one).
    static const uint32_t* GetSwizzle(uint32_t kind);

    // Fill the GL half of a state object from its engine description.
    static void TranslateBlendState(DeviceBlendStateGLES& state);
    static void TranslateStencilState(DeviceStencilStateGLES& state);

private:
    // Framebuffer targets (0 draw, 1 read) and texture targets (2 2D, 3 3D,
    // 4 cube) share one index space.
    uint32_t m_Targets[5] = {};
    FormatDescGLES m_Formats[kFormatGLESCount] = {};
    uint8_t m_TextureFormats[kTextureFormatMapSizeGLES] = {};
    uint8_t m_RenderTextureFormats[kRenderTextureFormatMapSizeGLES] = {};
    uint8_t m_DepthFormats[kDepthFormatMapSizeGLES] = {};
    uint32_t m_VertexFormats[kVertexFormatCountGLES] = {};
    uint32_t m_BufferTargets[kBufferTargetCountGLES] = {};
    uint32_t m_ObjectLabelKinds[kObjectLabelKindCountGLES] = {};
};
