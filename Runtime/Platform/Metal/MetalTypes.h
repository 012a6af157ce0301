#pragma once
// The numbers of Metal's enumerations that the Metal device uses, with
// Metal's own values (the device stores them in keys and descriptors).

#include <cstdint>

// A plain integer with constants beside it, not an enum type: other numbers convert without a
// cast, so code that takes a format must cope with unlisted values.
typedef uint64_t MTLPixelFormat;
enum : MTLPixelFormat
{
    MTLPixelFormatInvalid = 0,
    MTLPixelFormatA8Unorm = 1,
    MTLPixelFormatR8Unorm = 10,
    MTLPixelFormatR8Unorm_sRGB = 11,
    MTLPixelFormatR16Unorm = 20,
    MTLPixelFormatR16Float = 25,
    MTLPixelFormatB5G6R5Unorm = 40,
    MTLPixelFormatA1BGR5Unorm = 41,
    MTLPixelFormatABGR4Unorm = 42,
    MTLPixelFormatR32Uint = 53,
    MTLPixelFormatR32Float = 55,
    MTLPixelFormatRG16Float = 65,
    MTLPixelFormatRGBA8Unorm = 70,
    MTLPixelFormatRGBA8Unorm_sRGB = 71,
    MTLPixelFormatBGRA8Unorm = 80,
    MTLPixelFormatBGRA8Unorm_sRGB = 81,
    MTLPixelFormatRGB10A2Unorm = 90,
    MTLPixelFormatRG11B10Float = 92,
    MTLPixelFormatRG32Uint = 103,
    MTLPixelFormatRG32Float = 105,
    MTLPixelFormatRGBA16Float = 115,
    MTLPixelFormatRGBA32Uint = 123,
    MTLPixelFormatRGBA32Float = 125,
    MTLPixelFormatPVRTC_RGB_2BPP = 160,
    MTLPixelFormatPVRTC_RGB_2BPP_sRGB = 161,
    MTLPixelFormatPVRTC_RGB_4BPP = 162,
    MTLPixelFormatPVRTC_RGB_4BPP_sRGB = 163,
    MTLPixelFormatPVRTC_RGBA_2BPP = 164,
    MTLPixelFormatPVRTC_RGBA_2BPP_sRGB = 165,
    MTLPixelFormatPVRTC_RGBA_4BPP = 166,
    MTLPixelFormatPVRTC_RGBA_4BPP_sRGB = 167,
    MTLPixelFormatEAC_R11Unorm = 170,
    MTLPixelFormatEAC_R11Snorm = 172,
    MTLPixelFormatEAC_RG11Unorm = 174,
    MTLPixelFormatEAC_RG11Snorm = 176,
    MTLPixelFormatEAC_RGBA8 = 178,
    MTLPixelFormatEAC_RGBA8_sRGB = 179,
    MTLPixelFormatETC2_RGB8 = 180,
    MTLPixelFormatETC2_RGB8_sRGB = 181,
    MTLPixelFormatETC2_RGB8A1 = 182,
    MTLPixelFormatETC2_RGB8A1_sRGB = 183,
    // In the pairs above, the sRGB number is the linear one plus 1. ASTC differs: LDR is sRGB plus
    // 18, as in 186 and 204 for 4x4, so code that derives one from the other needs both cases.
    MTLPixelFormatASTC_4x4_sRGB = 186,
    MTLPixelFormatASTC_5x5_sRGB = 188,
    MTLPixelFormatASTC_6x6_sRGB = 190,
    MTLPixelFormatASTC_8x8_sRGB = 194,
    MTLPixelFormatASTC_10x10_sRGB = 198,
    MTLPixelFormatASTC_12x12_sRGB = 200,
    MTLPixelFormatASTC_4x4_LDR = 204,
    MTLPixelFormatASTC_5x5_LDR = 206,
    MTLPixelFormatASTC_6x6_LDR = 208,
    MTLPixelFormatASTC_8x8_LDR = 212,
    MTLPixelFormatASTC_10x10_LDR = 216,
    MTLPixelFormatASTC_12x12_LDR = 218,
    MTLPixelFormatDepth32Float = 252,
    MTLPixelFormatStencil8 = 253,
};

// How a format is stored: block width and height in pixels (1 for
// uncompressed formats) and bytes per block; 0 bytes for an unknown format.
struct MTLPixelFormatLayout
{
    // Both block sides are at least 1 in what GetMTLPixelFormatLayout returns, so dividing by them
    // is defined even for an unknown format.
    uint32_t blockWidth;
    uint32_t blockHeight;
    // Counts a block, not a pixel: 4 for RGBA8, but 16 for an ASTC block of 16 to 144 pixels.
    uint32_t bytesPerBlock;
    // The smallest number of blocks along each side a level occupies
    // (PVRTC stores at least 2 x 2 blocks).
    uint32_t minimumBlocks;
};
MTLPixelFormatLayout GetMTLPixelFormatLayout(MTLPixelFormat format);
// Bytes of one row of blocks, and of a whole image, of that size.
uint64_t GetMTLPixelFormatRowBytes(MTLPixelFormat format, uint32_t width);
// Covers one mip level of one slice at one sample, tightly packed. Faces, depth and samples are
// the caller's to multiply in.
uint64_t GetMTLPixelFormatImageBytes(MTLPixelFormat format, uint32_t width, uint32_t height);

// Source is the fragment's output, destination the attachment's content. SourceAlpha and
// OneMinusSourceAlpha with Add, at alpha 0.25, give 0.25 x source + 0.75 x destination.
enum MTLBlendFactor : uint64_t
{
    MTLBlendFactorZero = 0,
    MTLBlendFactorOne = 1,
    MTLBlendFactorSourceColor = 2,
    MTLBlendFactorOneMinusSourceColor = 3,
    MTLBlendFactorSourceAlpha = 4,
    MTLBlendFactorOneMinusSourceAlpha = 5,
    MTLBlendFactorDestinationColor = 6,
    MTLBlendFactorOneMinusDestinationColor = 7,
    MTLBlendFactorDestinationAlpha = 8,
    MTLBlendFactorOneMinusDestinationAlpha = 9,
    MTLBlendFactorSourceAlphaSaturated = 10,
};

enum MTLBlendOperation : uint64_t
{
    MTLBlendOperationAdd = 0,
    // Subtract is source minus destination, ReverseSubtract the other way round; Min and Max
    // ignore the blend factors.
    MTLBlendOperationSubtract = 1,
    MTLBlendOperationReverseSubtract = 2,
    MTLBlendOperationMin = 3,
    MTLBlendOperationMax = 4,
};

// Red 8, green 4, blue 2, alpha 1.
typedef uint64_t MTLColorWriteMask;

// The new value stands on the left: with Less, a fragment passes when its depth is below the
// stored one.
enum MTLCompareFunction : uint64_t
{
    MTLCompareFunctionNever = 0,
    MTLCompareFunctionLess = 1,
    MTLCompareFunctionEqual = 2,
    MTLCompareFunctionLessEqual = 3,
    MTLCompareFunctionGreater = 4,
    MTLCompareFunctionNotEqual = 5,
    MTLCompareFunctionGreaterEqual = 6,
    MTLCompareFunctionAlways = 7,
};

enum MTLStencilOperation : uint64_t
{
    MTLStencilOperationKeep = 0,
    MTLStencilOperationZero = 1,
    MTLStencilOperationReplace = 2,
    // On an 8-bit stencil the clamping forms stop at 255 and 0, while the wrapping ones go from
    // 255 to 0 and back.
    MTLStencilOperationIncrementClamp = 3,
    MTLStencilOperationDecrementClamp = 4,
    MTLStencilOperationInvert = 5,
    MTLStencilOperationIncrementWrap = 6,
    MTLStencilOperationDecrementWrap = 7,
};

enum MTLCullMode : uint64_t
{
    MTLCullModeNone = 0,
    MTLCullModeFront = 1,
    MTLCullModeBack = 2,
};

// Names the vertex order that counts as front-facing, and so decides which triangles MTLCullMode
// drops.
enum MTLWinding : uint64_t
{
    MTLWindingClockwise = 0,
    MTLWindingCounterClockwise = 1,
};

enum MTLTriangleFillMode : uint64_t
{
    MTLTriangleFillModeFill = 0,
    MTLTriangleFillModeLines = 1,
};

// There is no fan, quad or line loop, so such geometry has to be rewritten as one of these.
enum MTLPrimitiveType : uint64_t
{
    MTLPrimitiveTypePoint = 0,
    MTLPrimitiveTypeLine = 1,
    MTLPrimitiveTypeLineStrip = 2,
    MTLPrimitiveTypeTriangle = 3,
    MTLPrimitiveTypeTriangleStrip = 4,
};

// The value is not a size: an index takes 2 << value bytes, 2 for UInt16 and 4 for UInt32.
enum MTLIndexType : uint64_t
{
    MTLIndexTypeUInt16 = 0,
    MTLIndexTypeUInt32 = 1,
};

enum MTLVertexFormat : uint64_t
{
    MTLVertexFormatInvalid = 0,
    MTLVertexFormatUChar2 = 1,
    MTLVertexFormatUChar3 = 2,
    MTLVertexFormatUChar4 = 3,
    // Reaches the shader as floats from 0 to 1 (255 becomes 1.0), where UChar4 delivers the
    // integers.
    MTLVertexFormatUChar4Normalized = 9,
    MTLVertexFormatHalf2 = 25,
    MTLVertexFormatHalf3 = 26,
    MTLVertexFormatHalf4 = 27,
    MTLVertexFormatFloat = 28,
    MTLVertexFormatFloat2 = 29,
    MTLVertexFormatFloat3 = 30,
    MTLVertexFormatFloat4 = 31,
};

enum MTLVertexStepFunction : uint64_t
{
    MTLVertexStepFunctionConstant = 0,
    MTLVertexStepFunctionPerVertex = 1,
    MTLVertexStepFunctionPerInstance = 2,
};

enum MTLSamplerMinMagFilter : uint64_t
{
    MTLSamplerMinMagFilterNearest = 0,
    MTLSamplerMinMagFilterLinear = 1,
};

// Here 0 turns mipmapping off, so Nearest and Linear are one higher than in
// MTLSamplerMinMagFilter; a cast between the two picks the wrong filter.
enum MTLSamplerMipFilter : uint64_t
{
    MTLSamplerMipFilterNotMipmapped = 0,
    MTLSamplerMipFilterNearest = 1,
    MTLSamplerMipFilterLinear = 2,
};

enum MTLSamplerAddressMode : uint64_t
{
    MTLSamplerAddressModeClampToEdge = 0,
    // The value is 2, so a 0 or 1 repeat flag cannot simply be cast.
    MTLSamplerAddressModeRepeat = 2,
};

// 0 is DontCare, so a zero-filled action gives up the attachment's contents rather than loading
// them.
enum MTLLoadAction : uint64_t
{
    MTLLoadActionDontCare = 0,
    MTLLoadActionLoad = 1,
    MTLLoadActionClear = 2,
};

enum MTLStoreAction : uint64_t
{
    MTLStoreActionDontCare = 0,
    MTLStoreActionStore = 1,
    MTLStoreActionMultisampleResolve = 2,
};

enum MTLTextureType : uint64_t
{
    MTLTextureType1D = 0,
    MTLTextureType2D = 2,
    MTLTextureType2DMultisample = 4,
    MTLTextureTypeCube = 5,
    MTLTextureType3D = 7,
};

// Buffer options: 0 is shared storage with the default CPU cache mode.
typedef uint64_t MTLResourceOptions;
// Texture usage bits.
enum : uint64_t
{
    // Bits to combine: a render target that is sampled later needs 1 | 4 = 5.
    MTLTextureUsageShaderRead = 1,
    MTLTextureUsageRenderTarget = 4,
};

enum MTLCommandBufferStatus : uint64_t
{
    MTLCommandBufferStatusNotEnqueued = 0,
    MTLCommandBufferStatusCommitted = 2,
    MTLCommandBufferStatusCompleted = 4,
};

// Unsigned: a subtraction that goes below 0 wraps to a huge coordinate.
struct MTLOrigin
{
    uint64_t x, y, z;
};
struct MTLSize
{
    uint64_t width, height, depth;
};
struct MTLRegion
{
    MTLOrigin origin;
    MTLSize size;
};
inline MTLRegion MTLRegionMake2D(uint64_t x, uint64_t y, uint64_t width, uint64_t height)
{
    // Depth is 1 because a region with a zero side covers no pixels.
    return MTLRegion{{x, y, 0}, {width, height, 1}};
}
inline MTLRegion MTLRegionMake3D(uint64_t x, uint64_t y, uint64_t z, uint64_t width, uint64_t height,
                                 uint64_t depth)
{
    return MTLRegion{{x, y, z}, {width, height, depth}};
}

struct MTLViewport
{
    double originX, originY, width, height, znear, zfar;
};
// Whole, unsigned pixels, unlike the viewport's doubles: a negative or fractional rectangle must
// be clamped and rounded before it is stored here.
struct MTLScissorRect
{
    uint64_t x, y, width, height;
};
struct MTLClearColor
{
    double red, green, blue, alpha;
};
