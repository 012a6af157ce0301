/*
 * Turns small engine indexes for formats, blend, stencil, filter and buffer state into OpenGL
 * enums by table lookup. The static getters read constant tables and work at any time, while the
 * member getters read tables that Init fills for one device, so Init has to run first. A format
 * takes two steps: the engine ID gives a row number, and GetFormatDesc turns the row into the
 * driver's descriptor. An index outside a table gives kInvalidEnumGLES, or the empty row for
 * formats, so callers can test for refusal. The two Translate methods apply the same lookups to
 * whole blend and stencil states in place.
 */
#include "Runtime/GfxDevice/opengles/TranslateGLES.h"

#include <cstring>

#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"

namespace
{
// Fills holes in the tables below, so that later entries keep their index and a hole reads the
// same as an index out of range.
constexpr uint32_t X = kInvalidEnumGLES;

// The array is taken by reference so that N comes from its type: the bound follows the table when
// entries are added. A plain pointer would not match.
template<class T, size_t N>
uint32_t Lookup(const T (&table)[N], int32_t index)
{
    return index >= 0 && size_t(index) < N ? uint32_t(table[index]) : X;
}

// Engine texture format ID -> row; 0 for IDs without a GL format.
constexpr uint8_t kTextureFormatRows[kTextureFormatMapSizeGLES] = {
    0,  13, 18, 1,  3,  9,  25, 15, 5,  14, // 0-9
    33, 35, 37, 17, 7,  19, 20, 21, 22, 23, // 10-19
    25, 0,  0,  24, 0,  0,  0,  0,  0,  0,  // 20-29
    39, 43, 41, 45, 49, 47, 48, 0,  0,  0,  // 30-39
    0,  57, 58, 59, 60, 51, 53, 55, 61, 63, // 40-49
    65, 67, 69, 71, 61, 63, 65, 67, 69, 71, // 50-59
    0,  0,                                  // 60-61
};

// Render-texture format -> row. Format 21 has no GL format: row 0 like the
// other unmapped formats, so callers refuse it instead of indexing row -1.
constexpr uint8_t kRenderTextureFormatRows[kRenderTextureFormatMapSizeGLES] = {
    3, 0, 21, 0, 15, 17, 16, 0, 11, 0, 0, 25, 23, 20, 22, 19, 12, 28, 27, 26, 7, 0,
};

// Depth format 0 maps to the empty row, 1 to row 29 and 2 to row 30.
constexpr uint8_t kDepthFormatRows[kDepthFormatMapSizeGLES] = {0, 29, 30};

constexpr uint32_t kBufferTargets[kBufferTargetCountGLES] = {
    GL_ELEMENT_ARRAY_BUFFER,    GL_ARRAY_BUFFER,         GL_COPY_WRITE_BUFFER,       GL_COPY_READ_BUFFER,
    GL_PIXEL_PACK_BUFFER,       GL_PIXEL_UNPACK_BUFFER,  GL_DISPATCH_INDIRECT_BUFFER, GL_DRAW_INDIRECT_BUFFER,
    GL_PARAMETER_BUFFER_ARB,    GL_QUERY_BUFFER,         GL_UNIFORM_BUFFER,          GL_TRANSFORM_FEEDBACK_BUFFER,
    GL_SHADER_STORAGE_BUFFER,   GL_ATOMIC_COUNTER_BUFFER,
};

// Indexes 0 and 8 both give GL_ALWAYS, so a zero-filled state passes every comparison.
constexpr uint32_t kCompareFunctions[] = {GL_ALWAYS,  GL_NEVER,   GL_LESS,     GL_EQUAL, GL_LEQUAL,
                                          GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
// GL_ZERO has the value 0 and is a valid result here and in the blend factors, so failure must be
// tested against kInvalidEnumGLES and not against zero.
constexpr uint32_t kStencilOperations[] = {GL_KEEP, GL_ZERO,   GL_REPLACE,   GL_INCR,
                                           GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
// The order is the engine's and not GL's numbering: ordinary alpha blending, for example, is
// source index 5 (GL_SRC_ALPHA) with destination index 10 (GL_ONE_MINUS_SRC_ALPHA).
constexpr uint32_t kBlendFactors[] = {GL_ZERO,      GL_ONE,       GL_DST_COLOR,           GL_SRC_COLOR,
                                      GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_COLOR, GL_DST_ALPHA,
                                      GL_ONE_MINUS_DST_ALPHA, GL_SRC_ALPHA_SATURATE, GL_ONE_MINUS_SRC_ALPHA};
// The sixteen holes keep the advanced equations at 21-35, the range IsAdvancedEquation tests.
// Without them GL_MULTIPLY_KHR would land on index 5.
constexpr uint32_t kBlendEquations[] = {
    GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX,
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, // 5-20: logical operations
    GL_MULTIPLY_KHR, GL_SCREEN_KHR, GL_OVERLAY_KHR, GL_DARKEN_KHR, GL_LIGHTEN_KHR, GL_COLORDODGE_KHR,
    GL_COLORBURN_KHR, GL_HARDLIGHT_KHR, GL_SOFTLIGHT_KHR, GL_DIFFERENCE_KHR, GL_EXCLUSION_KHR, GL_HSL_HUE_KHR,
    GL_HSL_SATURATION_KHR, GL_HSL_COLOR_KHR, GL_HSL_LUMINOSITY_KHR,
};
// 5 basic equations + 16 holes + 15 advanced ones = 36. A dropped or extra entry stops the build;
// two swapped entries do not.
static_assert(sizeof(kBlendEquations) / sizeof(kBlendEquations[0]) == 36);
constexpr uint32_t kShaderStages[] = {GL_VERTEX_SHADER,   GL_TESS_CONTROL_SHADER, GL_TESS_EVALUATION_SHADER,
                                      GL_GEOMETRY_SHADER, GL_FRAGMENT_SHADER,     GL_COMPUTE_SHADER};
// Index 2 has no GL primitive here and gives the invalid value, which keeps lines at 3 and points
// at 5.
constexpr uint32_t kTopologies[] = {GL_TRIANGLES, GL_TRIANGLE_STRIP, X, GL_LINES, GL_LINE_STRIP, GL_POINTS};
// Colour attachment n sits at index n + 3, so attachment 7 is index 10, the last one.
constexpr uint32_t kReadBuffers[] = {GL_NONE,
                                     X,
                                     GL_BACK,
                                     GL_COLOR_ATTACHMENT0,
                                     GL_COLOR_ATTACHMENT1,
                                     GL_COLOR_ATTACHMENT2,
                                     GL_COLOR_ATTACHMENT3,
                                     GL_COLOR_ATTACHMENT4,
                                     GL_COLOR_ATTACHMENT5,
                                     GL_COLOR_ATTACHMENT6,
                                     GL_COLOR_ATTACHMENT7};
// Filter 2 blends between mip levels, which means nothing without mips, so this table refuses it.
constexpr uint32_t kMinFilters[] = {GL_NEAREST, GL_LINEAR, X};
// Filter 1 is linear within a mip level but picks the nearest level; only filter 2 also blends
// between levels.
constexpr uint32_t kMinFiltersMipmapped[] = {GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_LINEAR};
// Magnification never reads smaller mips, so filter 2 falls back to plain linear instead of being
// refused as in kMinFilters.
constexpr uint32_t kMagFilters[] = {GL_NEAREST, GL_LINEAR, GL_LINEAR};
constexpr uint32_t kWrapModes[] = {GL_REPEAT, GL_CLAMP_TO_EDGE};
// The index is a kind and not a bit mask: 2 is stencil alone, and 3 is colour with depth.
constexpr uint32_t kClearMasks[] = {GL_COLOR_BUFFER_BIT, GL_DEPTH_BUFFER_BIT, GL_STENCIL_BUFFER_BIT,
                                    GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT};
// The array has an explicit size, so a missing entry would compile as 0 and Lookup would return 0
// instead of the invalid value. Adding a capability means changing the count and the table
// together.
constexpr uint32_t kCapabilities[kCapabilityCountGLES] = {
    GL_BLEND,                     GL_COLOR_LOGIC_OP,
    GL_CULL_FACE,                 GL_DEBUG_OUTPUT,
    GL_DEBUG_OUTPUT_SYNCHRONOUS,  GL_DEPTH_CLAMP,
    GL_DEPTH_TEST,                GL_DITHER,
    GL_FRAMEBUFFER_SRGB,          GL_LINE_SMOOTH,
    GL_MULTISAMPLE,               GL_POLYGON_OFFSET_FILL,
    GL_POLYGON_OFFSET_LINE,       GL_POLYGON_OFFSET_POINT,
    GL_POLYGON_SMOOTH,            GL_PRIMITIVE_RESTART,
    GL_PRIMITIVE_RESTART_FIXED_INDEX, GL_RASTERIZER_DISCARD,
    GL_SAMPLE_ALPHA_TO_COVERAGE,  GL_SAMPLE_ALPHA_TO_ONE,
    GL_SAMPLE_COVERAGE,           GL_SAMPLE_SHADING,
    GL_SAMPLE_MASK,               GL_SCISSOR_TEST,
    GL_STENCIL_TEST,              GL_TEXTURE_CUBE_MAP_SEAMLESS,
    GL_PROGRAM_POINT_SIZE,
};
// Each entry is a single bit, so the results for several valid indexes can be combined with OR for
// one glMemoryBarrier call.
constexpr uint32_t kMemoryBarriers[] = {
    GL_VERTEX_ATTRIB_ARRAY_BARRIER_BIT, GL_ELEMENT_ARRAY_BARRIER_BIT, GL_UNIFORM_BARRIER_BIT,
    GL_TEXTURE_FETCH_BARRIER_BIT,       GL_SHADER_IMAGE_ACCESS_BARRIER_BIT, GL_COMMAND_BARRIER_BIT,
    GL_PIXEL_BUFFER_BARRIER_BIT,        GL_TEXTURE_UPDATE_BARRIER_BIT, GL_BUFFER_UPDATE_BARRIER_BIT,
    GL_FRAMEBUFFER_BARRIER_BIT,         GL_TRANSFORM_FEEDBACK_BARRIER_BIT, GL_ATOMIC_COUNTER_BARRIER_BIT,
    GL_SHADER_STORAGE_BARRIER_BIT,
};
// Several engine usages share a GL hint, so the mapping cannot be reversed: indexes 0, 4 and 7 all
// give GL_STATIC_DRAW.
constexpr uint32_t kBufferUsages[] = {GL_STATIC_DRAW, GL_DYNAMIC_DRAW, GL_STREAM_DRAW,  GL_STATIC_COPY,
                                      GL_STATIC_DRAW, GL_DYNAMIC_DRAW, GL_STREAM_DRAW,  GL_STATIC_DRAW,
                                      GL_DYNAMIC_DRAW, GL_DYNAMIC_DRAW, GL_DYNAMIC_DRAW};
// Each row names the source of the red, green, blue and alpha a shader reads. Row 7, for example,
// returns zero colour and takes alpha from the stored red channel, as a one-channel alpha texture
// needs.
constexpr uint32_t kSwizzles[kSwizzleKindCount][4] = {
    {GL_ZERO, GL_ZERO, GL_ZERO, GL_ONE},   {GL_RED, GL_ZERO, GL_ZERO, GL_ONE},    {GL_RED, GL_GREEN, GL_ZERO, GL_ONE},
    {GL_RED, GL_GREEN, GL_BLUE, GL_ONE},   {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}, {GL_BLUE, GL_GREEN, GL_RED, GL_ONE},
    {GL_BLUE, GL_GREEN, GL_RED, GL_ALPHA}, {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED},   {GL_ALPHA, GL_RED, GL_GREEN, GL_BLUE},
};

// These two tests hard-code positions in kBlendEquations (3 is GL_MIN, 4 is GL_MAX), so they must
// change along with that table.
bool IsMinMaxEquation(uint8_t equation) { return equation == 3 || equation == 4; }
bool IsAdvancedEquation(uint8_t equation) { return equation >= 21 && equation <= 35; }
}

void TranslateGLES::Init(const GraphicsCaps& caps, int32_t level)
{
    // memcpy converts nothing and takes its length from the destination, so each member array must
    // match its constant table in element type and size.
    std::memcpy(m_TextureFormats, kTextureFormatRows, sizeof(m_TextureFormats));
    std::memcpy(m_RenderTextureFormats, kRenderTextureFormatRows, sizeof(m_RenderTextureFormats));
    std::memcpy(m_DepthFormats, kDepthFormatRows, sizeof(m_DepthFormats));
    std::memcpy(m_BufferTargets, kBufferTargets, sizeof(m_BufferTargets));

    // Each device gets the rows of its own driver: a table kept from an
    // earlier device of another level or capability set would send formats
    // this driver lacks.
    BuildFormatTableGLES(caps, level, m_Formats);

    // One array serves two getters: slots 0-1 hold framebuffer targets and slots 2-4 texture
    // targets, indexed by the dimension value itself.
    m_Targets[2] = GL_TEXTURE_2D;
    // Without 3D textures the slot holds the invalid value, so GetTextureTarget refuses the
    // dimension instead of returning an enum the driver rejects.
    m_Targets[3] = caps.has3DTexture ? GL_TEXTURE_3D : X;
    m_Targets[4] = GL_TEXTURE_CUBE_MAP;

    // The OES extension's half-float enum has a different value from the core one, so the two
    // cannot stand in for each other.
    const uint32_t half = level == 1 ? GL_HALF_FLOAT_OES : GL_HALF_FLOAT;
    const uint32_t vertexFormats[kVertexFormatCountGLES] = {GL_FLOAT, half, GL_UNSIGNED_BYTE, GL_BYTE, GL_UNSIGNED_INT};
    std::memcpy(m_VertexFormats, vertexFormats, sizeof(m_VertexFormats));

    const bool khr = caps.gles.hasDebugKHR;
    // The first six kinds have separate names in the EXT label extension; the last five use the
    // same enum either way. The casts are needed because a conditional on a run-time flag is not a
    // constant, and braces forbid narrowing int to uint32_t.
    const uint32_t labelKinds[kObjectLabelKindCountGLES] = {
        uint32_t(khr ? GL_BUFFER : GL_BUFFER_OBJECT_EXT),
        uint32_t(khr ? GL_SHADER : GL_SHADER_OBJECT_EXT),
        uint32_t(khr ? GL_PROGRAM : GL_PROGRAM_OBJECT_EXT),
        uint32_t(khr ? GL_VERTEX_ARRAY : GL_VERTEX_ARRAY_OBJECT_EXT),
        uint32_t(khr ? GL_QUERY : GL_QUERY_OBJECT_EXT),
        uint32_t(khr ? GL_PROGRAM_PIPELINE : GL_PROGRAM_PIPELINE_OBJECT_EXT),
        GL_TRANSFORM_FEEDBACK,
        GL_SAMPLER,
        GL_TEXTURE,
        GL_RENDERBUFFER,
        GL_FRAMEBUFFER,
    };
    std::memcpy(m_ObjectLabelKinds, labelKinds, sizeof(m_ObjectLabelKinds));

    // With a single framebuffer binding point both slots hold GL_FRAMEBUFFER, so binding for
    // reading then also replaces the draw binding.
    const bool separate = caps.gles.hasSeparateReadDrawFramebuffers;
    m_Targets[0] = separate ? GL_DRAW_FRAMEBUFFER : GL_FRAMEBUFFER;
    m_Targets[1] = separate ? GL_READ_FRAMEBUFFER : GL_FRAMEBUFFER;
}

uint32_t TranslateGLES::GetTextureTarget(int32_t dimension) const
{
    // The lower bound also keeps callers out of the framebuffer slots that share this array.
    return dimension >= kTexDim2D && dimension <= kTexDimCube ? m_Targets[dimension] : X;
}

uint32_t TranslateGLES::GetFramebufferTarget(int32_t index) const
{
    return index == 0 || index == 1 ? m_Targets[index] : X;
}

const FormatDescGLES& TranslateGLES::GetFormatDesc(FormatGLES row) const
{
    // An unknown row yields the empty row's descriptor, so the reference is always usable. It
    // points into this object, and another Init rewrites what it refers to.
    return row >= 0 && row < kFormatGLESCount ? m_Formats[row] : m_Formats[kFormatNoneGLES];
}

FormatGLES TranslateGLES::GetFormat(int32_t textureFormat, bool sRGB) const
{
    if (textureFormat < 0 || textureFormat >= kTextureFormatMapSizeGLES)
        return kFormatNoneGLES;
    // ID 4 maps to row 3, which becomes row 4 with sRGB. ID 1 maps to row 13, which has no twin
    // and stays 13 even when sRGB is asked for.
    const FormatGLES row = FormatGLES(m_TextureFormats[textureFormat]);
    return sRGB ? GetSRGBFormat(row) : row;
}

FormatGLES TranslateGLES::GetRenderTextureFormat(int32_t renderTextureFormat, bool sRGB) const
{
    if (renderTextureFormat < 0 || renderTextureFormat >= kRenderTextureFormatMapSizeGLES)
        return kFormatNoneGLES;
    // Format 0 gives row 3, or 4 with sRGB; format 2 gives row 21 either way. An unmapped format
    // stays at row 0.
    const FormatGLES row = FormatGLES(m_RenderTextureFormats[renderTextureFormat]);
    return sRGB ? GetSRGBFormat(row) : row;
}

FormatGLES TranslateGLES::GetDepthFormat(int32_t depthFormat) const
{
    if (depthFormat < 0 || depthFormat >= kDepthFormatMapSizeGLES)
        return kFormatNoneGLES;
    return FormatGLES(m_DepthFormats[depthFormat]);
}

FormatGLES TranslateGLES::GetSRGBFormat(FormatGLES row)
{
    // Linear rows with an sRGB twin: the pairs 1-2 ... 9-10, the S3TC and
    // PVRTC pairs 33-46, the ETC pairs 49-56 and the ASTC pairs 61-72.
    const bool paired = (row >= 1 && row <= 10) || (row >= 33 && row <= 46) || (row >= 49 && row <= 56) ||
                        (row >= 61 && row <= 72);
    // Within the pairs the odd row is linear and the even one its sRGB twin, so a second call
    // changes nothing: 49 becomes 50, and 50 stays 50. Row 47 is odd but outside the pairs, so it
    // is returned as it is.
    return paired && (row % 2) == 1 ? FormatGLES(row + 1) : row;
}

bool TranslateGLES::HasDepthAndStencil(FormatGLES row) const
{
    const uint32_t flags = GetFormatDesc(row).flags;
    // Both flags are required, so a depth-only row gives false.
    return (flags & kFormatFlagDepth) != 0 && (flags & kFormatFlagStencil) != 0;
}

bool TranslateGLES::IsFloatOrHalf(FormatGLES row) const
{
    return (GetFormatDesc(row).flags & (kFormatFlagFloat | kFormatFlagHalf)) != 0;
}

bool TranslateGLES::IsInteger(FormatGLES row) const { return (GetFormatDesc(row).flags & kFormatFlagInteger) != 0; }

// These three read what Init stored for this device; the same index may give another enum on
// another driver.
uint32_t TranslateGLES::GetVertexFormat(int32_t format) const { return Lookup(m_VertexFormats, format); }
uint32_t TranslateGLES::GetBufferTarget(int32_t target) const { return Lookup(m_BufferTargets, target); }
uint32_t TranslateGLES::GetObjectLabelKind(int32_t kind) const { return Lookup(m_ObjectLabelKinds, kind); }

uint32_t TranslateGLES::GetCompareFunction(int32_t index) { return Lookup(kCompareFunctions, index); }
uint32_t TranslateGLES::GetStencilOperation(int32_t index) { return Lookup(kStencilOperations, index); }
uint32_t TranslateGLES::GetBlendFactor(int32_t index) { return Lookup(kBlendFactors, index); }
uint32_t TranslateGLES::GetBlendEquation(int32_t index) { return Lookup(kBlendEquations, index); }
uint32_t TranslateGLES::GetShaderStage(int32_t index) { return Lookup(kShaderStages, index); }
uint32_t TranslateGLES::GetTopology(int32_t topology) { return Lookup(kTopologies, topology); }
uint32_t TranslateGLES::GetReadBuffer(int32_t index) { return Lookup(kReadBuffers, index); }
uint32_t TranslateGLES::GetMinFilter(int32_t filter, bool hasMips)
{
    // The same filter can differ in validity: 2 gives GL_LINEAR_MIPMAP_LINEAR with mips and the
    // invalid value without.
    return hasMips ? Lookup(kMinFiltersMipmapped, filter) : Lookup(kMinFilters, filter);
}
uint32_t TranslateGLES::GetMagFilter(int32_t filter) { return Lookup(kMagFilters, filter); }
uint32_t TranslateGLES::GetWrapMode(int32_t wrap) { return Lookup(kWrapModes, wrap); }
uint32_t TranslateGLES::GetClearMask(int32_t kind) { return Lookup(kClearMasks, kind); }
uint32_t TranslateGLES::GetCapability(int32_t capability) { return Lookup(kCapabilities, capability); }
uint32_t TranslateGLES::GetMemoryBarrier(int32_t index) { return Lookup(kMemoryBarriers, index); }
uint32_t TranslateGLES::GetBufferUsage(int32_t usage) { return Lookup(kBufferUsages, usage); }

// The result is a pointer to four enums, so an unknown kind falls back to row 0 (zero colour,
// alpha one) and can still be read.
const uint32_t* TranslateGLES::GetSwizzle(uint32_t kind) { return kSwizzles[kind < kSwizzleKindCount ? kind : 0]; }

void TranslateGLES::TranslateBlendState(DeviceBlendStateGLES& state)
{
    const GfxBlendState& source = state.sourceState;
    // The GL enums in these tables fit in 16 bits, so the narrowing loses nothing of them.
    state.srcFactor = uint16_t(GetBlendFactor(source.srcBlend));
    state.dstFactor = uint16_t(GetBlendFactor(source.dstBlend));
    state.srcFactorAlpha = uint16_t(GetBlendFactor(source.srcBlendAlpha));
    state.dstFactorAlpha = uint16_t(GetBlendFactor(source.dstBlendAlpha));
    state.equation = uint16_t(GetBlendEquation(source.blendOp));
    state.equationAlpha = uint16_t(GetBlendEquation(source.blendOpAlpha));
    // Bit 0 marks a min or max equation and bit 1 an advanced one; colour or alpha alone is enough
    // to set either. Colour op 0 with alpha op 4 gives mode 1, and colour op 24 (GL_DARKEN_KHR)
    // gives mode 2.
    uint32_t mode = 0;
    if (IsMinMaxEquation(source.blendOp) || IsMinMaxEquation(source.blendOpAlpha))
        mode |= 1;
    if (IsAdvancedEquation(source.blendOp) || IsAdvancedEquation(source.blendOpAlpha))
        mode |= 2;
    state.mode = mode;
}

void TranslateGLES::TranslateStencilState(DeviceStencilStateGLES& state)
{
    // Front and back faces are translated separately. A zero-filled source gives GL_ALWAYS and
    // GL_KEEP throughout, which leaves the stencil buffer unchanged.
    const GfxStencilState& source = state.sourceState;
    state.funcFront = uint16_t(GetCompareFunction(source.stencilFuncFront));
    state.passFront = uint16_t(GetStencilOperation(source.stencilPassOpFront));
    state.failFront = uint16_t(GetStencilOperation(source.stencilFailOpFront));
    state.depthFailFront = uint16_t(GetStencilOperation(source.stencilZFailOpFront));
    state.funcBack = uint16_t(GetCompareFunction(source.stencilFuncBack));
    state.passBack = uint16_t(GetStencilOperation(source.stencilPassOpBack));
    state.failBack = uint16_t(GetStencilOperation(source.stencilFailOpBack));
    state.depthFailBack = uint16_t(GetStencilOperation(source.stencilZFailOpBack));
}
