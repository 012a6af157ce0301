/*
 * Checks the tables that turn format, state and target indices into GL enums for a given
 * capability record and feature level. No GL context is created: a test fills a GraphicsCaps by
 * hand and compares what comes back with expected constants. Format rows are read either straight
 * from BuildFormatTableGLES, through a small wrapper, or through a TranslateGLES object, whose
 * Init must run before its instance lookups; the static lookups are called without one. Many rows
 * and indices are written as bare numbers, so moving a row in a table means renumbering the
 * expectations here.
 */
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/opengles/TranslateGLES.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"

namespace
{
// Owns a complete set of rows built for one driver, so tables for different capabilities can exist
// side by side. The index is not range checked and must stay below kFormatGLESCount. The reference
// returned by the operator lives only as long as the table.
struct FormatTable
{
    FormatTable(const GraphicsCaps& caps, int32_t level) { BuildFormatTableGLES(caps, level, rows); }
    const FormatDescGLES& operator[](int32_t row) const { return rows[row]; }
    FormatDescGLES rows[kFormatGLESCount];
};

// The baseline for the level 2 tests. It is returned by value, so a test can switch single fields
// in its own copy without affecting the others. Swizzle mode 2 is what makes rows 7 and 13 come
// out swizzled below.
GraphicsCaps ES3Caps()
{
    GraphicsCaps caps;
    caps.gles.hasTextureStorage = true;
    caps.gles.textureSwizzleMode = 2;
    caps.gles.hasPackedDepthStencil = true;
    caps.hasSRGBTextures = true;
    caps.hasStencil = true;
    return caps;
}
}

TEST(FormatTableGLES, Level1WithoutTextureStorageIsUnsized)
{
    GraphicsCaps caps;
    caps.hasSRGBTextures = true;
    const FormatTable table(caps, 1);
    // Row 3 names a sized internal format even at this level, whereas rows 2, 4 and 13 take
    // unsized ones. Its flags are zero because nothing here allows immutable storage.
    EXPECT_EQ(table[3].internalFormat, uint32_t(GL_RGBA8));
    EXPECT_EQ(table[3].externalFormat, uint32_t(GL_RGBA));
    EXPECT_EQ(table[3].flags, 0u);
    EXPECT_EQ(table[4].internalFormat, uint32_t(GL_SRGB_ALPHA_EXT));
    // OpenGL ES 2 wants the internal and external format of an upload to be equal, so the sRGB
    // enum appears in both places. With sized formats the external side goes back to GL_RGBA, as
    // the next test expects.
    EXPECT_EQ(table[4].externalFormat, uint32_t(GL_SRGB_ALPHA_EXT));
    EXPECT_EQ(table[2].internalFormat, uint32_t(GL_SRGB_EXT));
    // The OES half float enum has a different value from the core GL_HALF_FLOAT, so the level has
    // to pick the right one.
    EXPECT_EQ(table[19].type, uint32_t(GL_HALF_FLOAT_OES));
    EXPECT_EQ(table[49].internalFormat, uint32_t(GL_ETC1_RGB8_OES));
    EXPECT_EQ(table[13].internalFormat, uint32_t(GL_ALPHA));

    caps.hasSRGBTextures = false;
    const FormatTable noSRGB(caps, 1);
    EXPECT_EQ(noSRGB[4].internalFormat, uint32_t(GL_RGBA));
    EXPECT_EQ(noSRGB[10].internalFormat, uint32_t(GL_SRGB_ALPHA_EXT)) << "row 10 is sRGB whatever the driver says";
}

TEST(FormatTableGLES, SizedFormatsWithStorage)
{
    const FormatTable table(ES3Caps(), 2);
    EXPECT_EQ(table[4].internalFormat, uint32_t(GL_SRGB8_ALPHA8));
    EXPECT_EQ(table[4].externalFormat, uint32_t(GL_RGBA));
    // Flags are compared as whole values, not bit by bit, so a stray extra flag on a row fails as
    // surely as a lost one.
    EXPECT_EQ(table[3].flags, uint32_t(kFormatFlagImmutable));
    EXPECT_EQ(table[21].flags, uint32_t(kFormatFlagImmutable | kFormatFlagHalf));
    EXPECT_EQ(table[21].type, uint32_t(GL_HALF_FLOAT));
    EXPECT_EQ(table[28].flags, uint32_t(kFormatFlagImmutable | kFormatFlagInteger));
    EXPECT_EQ(table[33].flags, uint32_t(kFormatFlagImmutable | kFormatFlagCompressed));
    EXPECT_EQ(table[55].flags, uint32_t(kFormatFlagImmutable | kFormatFlagCompressed | kFormatFlagBlockLimited));
    // The same row is ETC1 at level 1. ETC2 decoders also read ETC1 data, so the row can change
    // its enum without the texture data changing.
    EXPECT_EQ(table[49].internalFormat, uint32_t(GL_COMPRESSED_RGB8_ETC2));
    EXPECT_EQ(table[72].internalFormat, uint32_t(GL_COMPRESSED_SRGB8_ALPHA8_ASTC_12x12_KHR));
    EXPECT_EQ(table[46].internalFormat, uint32_t(GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG)) << "no PVRTC sRGB";
}

TEST(FormatTableGLES, AlphaFromRedWithSwizzle)
{
    const FormatTable table(ES3Caps(), 2);
    EXPECT_EQ(table[13].internalFormat, uint32_t(GL_R8));
    EXPECT_EQ(table[13].externalFormat, uint32_t(GL_RED));
    EXPECT_EQ(table[13].swizzle, uint32_t(kSwizzleAlphaFromRed));
    EXPECT_EQ(table[13].flags, uint32_t(kFormatFlagImmutable));
    // With these entries a stored red of 0.5 is sampled as alpha 0.5 and red 0, which is what a
    // shader expects from an alpha texture.
    const uint32_t* swizzle = TranslateGLES::GetSwizzle(table[13].swizzle);
    EXPECT_EQ(swizzle[3], uint32_t(GL_RED));
    EXPECT_EQ(swizzle[0], uint32_t(GL_ZERO));
}

TEST(FormatTableGLES, BGRAByDriver)
{
    GraphicsCaps caps = ES3Caps();
    // Mode 1 uses the driver's BGRA formats and mode 2 stores RGBA and reorders by swizzle. The
    // level matters too: with mode 1 unchanged, level 6 still gets GL_RGBA8.
    caps.gles.textureSwizzleMode = 1;
    EXPECT_EQ(FormatTable(caps, 2)[7].internalFormat, uint32_t(GL_BGRA8_EXT));
    EXPECT_EQ(FormatTable(caps, 2)[7].externalFormat, uint32_t(GL_BGRA_EXT));
    EXPECT_EQ(FormatTable(caps, 6)[7].internalFormat, uint32_t(GL_RGBA8)) << "desktop";
    caps.gles.hasTextureStorage = false;
    EXPECT_EQ(FormatTable(caps, 1)[7].internalFormat, uint32_t(GL_BGRA_EXT));
    // Texture storage is still off from the step above, so these two lines also show that the
    // swizzled form does not depend on it.
    caps.gles.textureSwizzleMode = 2;
    EXPECT_EQ(FormatTable(caps, 2)[7].externalFormat, uint32_t(GL_RGBA));
    EXPECT_EQ(FormatTable(caps, 2)[7].swizzle, uint32_t(kSwizzleBGRA));
}

TEST(FormatTableGLES, DepthRowFollowsTheDriversDepthFormats)
{
    GraphicsCaps caps = ES3Caps();
    // Copied by value on purpose: the table is a temporary that dies at the end of this statement,
    // and binding a reference to the operator's result would not keep it alive.
    const FormatDescGLES packed = FormatTable(caps, 2)[30];
    EXPECT_EQ(packed.internalFormat, uint32_t(GL_DEPTH24_STENCIL8));
    EXPECT_EQ(packed.type, uint32_t(GL_UNSIGNED_INT_24_8));
    EXPECT_EQ(packed.flags, uint32_t(kFormatFlagImmutable | kFormatFlagDepth | kFormatFlagStencil));

    // The changes to caps add up from here on. Stencil support is still on in this step, yet
    // without the packed format the row falls back to a plain 24-bit depth format.
    caps.gles.hasPackedDepthStencil = false;
    caps.gles.has24BitDepth = true;
    const FormatDescGLES depth24 = FormatTable(caps, 2)[30];
    EXPECT_EQ(depth24.internalFormat, uint32_t(GL_DEPTH_COMPONENT24));
    EXPECT_EQ(depth24.externalFormat, uint32_t(GL_DEPTH_COMPONENT));

    // With neither packed nor 24-bit depth, row 30 drops to the same 16-bit nonlinear format as
    // row 29, and its flags no longer contain stencil.
    caps.gles.has24BitDepth = false;
    caps.gles.hasNVDepthNonlinear = true;
    caps.hasStencil = false;
    const FormatTable table(caps, 2);
    EXPECT_EQ(table[30].internalFormat, uint32_t(GL_DEPTH_COMPONENT16_NONLINEAR_NV));
    EXPECT_EQ(table[30].flags, uint32_t(kFormatFlagImmutable | kFormatFlagDepth));
    EXPECT_EQ(table[29].internalFormat, uint32_t(GL_DEPTH_COMPONENT16_NONLINEAR_NV));
}

TEST(FormatTableGLES, ETCWithoutStorageWhenTheDriverAsks)
{
    GraphicsCaps caps = ES3Caps();
    caps.gles.etcWithoutTextureStorage = true;
    // ES3Caps has texture storage on, so the missing immutable flag comes from
    // etcWithoutTextureStorage alone. The compressed and block limits stay.
    EXPECT_EQ(FormatTable(caps, 2)[51].flags, uint32_t(kFormatFlagCompressed | kFormatFlagBlockLimited));
}

TEST(TranslateGLES, FormatMapsGiveRowZeroForUnknownIDs)
{
    TranslateGLES translate;
    translate.Init(ES3Caps(), 2);
    // Asking for sRGB is a preference, not a demand: id 7 has no sRGB row and keeps its RGB565
    // one, while id 34 moves to row 50. Negative ids, ids far past the end and some ids inside the
    // range give kFormatNoneGLES.
    const struct
    {
        int32_t id;
        bool sRGB;
        FormatGLES row;
    } textureCases[] = {
        {4, false, kFormatRGBA8GLES}, {4, true, kFormatSRGB8A8GLES}, {7, true, kFormatRGB565GLES},
        {1, false, kFormatA8GLES},    {34, true, FormatGLES(50)},    {59, true, FormatGLES(72)},
        {21, false, kFormatNoneGLES}, {61, false, kFormatNoneGLES},  {62, false, kFormatNoneGLES},
        {-1, false, kFormatNoneGLES}, {1000, false, kFormatNoneGLES},
    };
    for (const auto& c : textureCases)
        EXPECT_EQ(translate.GetFormat(c.id, c.sRGB), c.row) << c.id << (c.sRGB ? " sRGB" : "");

    const struct
    {
        int32_t id;
        FormatGLES row;
    } renderCases[] = {
        {0, kFormatRGBA8GLES}, {20, kFormatBGRA8GLES}, {2, kFormatRGBA16FGLES}, {1, kFormatNoneGLES},
        {21, kFormatNoneGLES}, {22, kFormatNoneGLES},  {-1, kFormatNoneGLES},
    };
    for (const auto& c : renderCases)
        EXPECT_EQ(translate.GetRenderTextureFormat(c.id, false), c.row) << c.id;
    EXPECT_EQ(translate.GetRenderTextureFormat(0, true), kFormatSRGB8A8GLES);
    EXPECT_EQ(translate.GetDepthFormat(2), kFormatDepth24GLES);
    EXPECT_EQ(translate.GetDepthFormat(3), kFormatNoneGLES);
}

TEST(TranslateGLES, SRGBTwins)
{
    // A row without an sRGB counterpart maps to itself, as 11 and 47 do, and so does row 2, which
    // is already sRGB. Applying the lookup twice to row 1 therefore still gives 2.
    const std::pair<int32_t, int32_t> cases[] = {{1, 2},   {2, 2},   {9, 10},  {11, 11}, {33, 34}, {45, 46},
                                                 {47, 47}, {49, 50}, {55, 56}, {57, 57}, {61, 62}, {71, 72}};
    for (const auto& [row, twin] : cases)
        EXPECT_EQ(TranslateGLES::GetSRGBFormat(FormatGLES(row)), FormatGLES(twin)) << row;
}

TEST(TranslateGLES, ReverseLookupOfInternalFormats)
{
    // The lookup is many to one: both 24-bit depth formats give row 30. Unknown values such as
    // 0x12345 give row 3, the same answer as GL_RGBA8, so a result of 3 does not prove that the
    // format was recognised.
    const std::pair<uint32_t, int32_t> cases[] = {
        {GL_DEPTH24_STENCIL8, 30}, {GL_DEPTH_COMPONENT24, 30}, {GL_SRGB_ALPHA_EXT, 4},
        {GL_ALPHA8, 13},           {GL_R16, 19},               {GL_COMPRESSED_SRGB_ALPHA_PVRTC_2BPPV1_EXT, 44},
        {GL_COMPRESSED_RGBA_ASTC_6x6_KHR, 65}, {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_10x10_KHR, 70},
        {GL_RGBA8, 3},             {GL_R8, 3},                 {GL_COMPRESSED_SRGB8_ETC2, 3}, {0x12345, 3},
    };
    for (const auto& [internalFormat, row] : cases)
        EXPECT_EQ(GetFormatFromInternalGLES(internalFormat), FormatGLES(row)) << std::hex << internalFormat;
}

TEST(TranslateGLES, DriverDependentTargets)
{
    GraphicsCaps caps;
    TranslateGLES translate;
    translate.Init(caps, 1);
    EXPECT_EQ(translate.GetFramebufferTarget(0), uint32_t(GL_FRAMEBUFFER));
    EXPECT_EQ(translate.GetFramebufferTarget(1), uint32_t(GL_FRAMEBUFFER));
    EXPECT_EQ(translate.GetTextureTarget(kTexDim3D), kInvalidEnumGLES) << "no 3D textures";
    EXPECT_EQ(translate.GetTextureTarget(kTexDim1D), kInvalidEnumGLES);
    EXPECT_EQ(translate.GetVertexFormat(kVertexFormatHalf), uint32_t(GL_HALF_FLOAT_OES));
    // The EXT label extension and KHR_debug use different enums for a program, so the kind follows
    // hasDebugKHR, switched on below.
    EXPECT_EQ(translate.GetObjectLabelKind(kLabelProgram), uint32_t(GL_PROGRAM_OBJECT_EXT));
    EXPECT_EQ(translate.GetObjectLabelKind(kLabelFramebuffer), uint32_t(GL_FRAMEBUFFER));

    caps.gles.hasSeparateReadDrawFramebuffers = true;
    caps.has3DTexture = true;
    caps.gles.hasDebugKHR = true;
    // A second Init on the same object has to replace the driver-dependent entries left by the
    // first, such as the shared framebuffer target for index 1.
    translate.Init(caps, 2);
    EXPECT_EQ(translate.GetFramebufferTarget(1), uint32_t(GL_READ_FRAMEBUFFER));
    EXPECT_EQ(translate.GetTextureTarget(kTexDim3D), uint32_t(GL_TEXTURE_3D));
    EXPECT_EQ(translate.GetVertexFormat(kVertexFormatHalf), uint32_t(GL_HALF_FLOAT));
    EXPECT_EQ(translate.GetObjectLabelKind(kLabelProgram), uint32_t(GL_PROGRAM));
    EXPECT_EQ(translate.GetBufferTarget(kBufferTargetAtomicCounter), uint32_t(GL_ATOMIC_COUNTER_BUFFER));
    EXPECT_EQ(translate.GetBufferTarget(14), kInvalidEnumGLES);
}

TEST(TranslateGLES, EachInitBuildsTheFormatTableOfItsOwnDriver)
{
    // Devices of different levels in one process, in either order: each
    // gets the rows of its own capabilities.
    GraphicsCaps level1Caps;
    const FormatTable level1(level1Caps, 1);
    const FormatTable level2(ES3Caps(), 2);
    for (const bool level1First : {true, false})
    {
        SCOPED_TRACE(level1First);
        for (const int32_t pass : {0, 1})
        {
            // Picks level 1 on the first pass when level1First is true and on the second when it
            // is false, so both orders run.
            const bool isLevel1 = (pass == 0) == level1First;
            TranslateGLES translate;
            // The capabilities passed here are a temporary, so the lookups below must rely on what
            // Init has stored.
            translate.Init(isLevel1 ? level1Caps : ES3Caps(), isLevel1 ? 1 : 2);
            const FormatTable& expected = isLevel1 ? level1 : level2;
            for (int32_t row : {kFormatRGBA8GLES, kFormatR16GLES, kFormatRGBA16FGLES, kFormatDepth24GLES})
            {
                EXPECT_EQ(translate.GetFormatDesc(FormatGLES(row)).internalFormat, expected[row].internalFormat);
                EXPECT_EQ(translate.GetFormatDesc(FormatGLES(row)).type, expected[row].type);
                EXPECT_EQ(translate.GetFormatDesc(FormatGLES(row)).flags, expected[row].flags);
            }
        }
    }
}

TEST(TranslateGLES, ConstantTablesKeepTheirIndices)
{
    // Entries after a gap or at a table's end: where an off-by-one shows.
    EXPECT_EQ(TranslateGLES::GetBlendEquation(4), uint32_t(GL_MAX));
    EXPECT_EQ(TranslateGLES::GetBlendEquation(5), kInvalidEnumGLES);
    EXPECT_EQ(TranslateGLES::GetBlendEquation(21), uint32_t(GL_MULTIPLY_KHR));
    EXPECT_EQ(TranslateGLES::GetBlendEquation(35), uint32_t(GL_HSL_LUMINOSITY_KHR));
    EXPECT_EQ(TranslateGLES::GetBlendEquation(36), kInvalidEnumGLES);
    EXPECT_EQ(TranslateGLES::GetBlendFactor(10), uint32_t(GL_ONE_MINUS_SRC_ALPHA));
    EXPECT_EQ(TranslateGLES::GetCompareFunction(0), uint32_t(GL_ALWAYS));
    EXPECT_EQ(TranslateGLES::GetCompareFunction(8), uint32_t(GL_ALWAYS));
    EXPECT_EQ(TranslateGLES::GetCapability(kCapProgramPointSize), uint32_t(GL_PROGRAM_POINT_SIZE));
    EXPECT_EQ(TranslateGLES::GetCapability(kCapStencilTest), uint32_t(GL_STENCIL_TEST));
    EXPECT_EQ(TranslateGLES::GetTopology(kPrimitiveQuads), kInvalidEnumGLES);
    EXPECT_EQ(TranslateGLES::GetTopology(kPrimitivePoints), uint32_t(GL_POINTS));
    EXPECT_EQ(TranslateGLES::GetReadBuffer(10), uint32_t(GL_COLOR_ATTACHMENT7));
    // Filter 2 blends between mip levels, so it has no minification enum without mipmaps.
    // Magnification never reads mip levels, so there it becomes plain GL_LINEAR.
    EXPECT_EQ(TranslateGLES::GetMinFilter(2, false), kInvalidEnumGLES);
    EXPECT_EQ(TranslateGLES::GetMinFilter(2, true), uint32_t(GL_LINEAR_MIPMAP_LINEAR));
    EXPECT_EQ(TranslateGLES::GetMagFilter(2), uint32_t(GL_LINEAR));
    EXPECT_EQ(TranslateGLES::GetClearMask(3), uint32_t(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT));
    EXPECT_EQ(TranslateGLES::GetMemoryBarrier(12), uint32_t(GL_SHADER_STORAGE_BARRIER_BIT));
    EXPECT_EQ(TranslateGLES::GetBufferUsage(3), uint32_t(GL_STATIC_COPY));
    EXPECT_EQ(TranslateGLES::GetBufferUsage(10), uint32_t(GL_DYNAMIC_DRAW));
    EXPECT_EQ(TranslateGLES::GetBufferUsage(11), kInvalidEnumGLES);
    EXPECT_EQ(TranslateGLES::GetShaderStage(5), uint32_t(GL_COMPUTE_SHADER));
    // This compares pointers, not contents: an index out of range must return the very array used
    // for kSwizzleNone.
    EXPECT_EQ(TranslateGLES::GetSwizzle(99), TranslateGLES::GetSwizzle(kSwizzleNone));
}

TEST(TranslateGLES, VertexAttribKey)
{
    // For format 0 the key is four times count minus one: 4 gives 12 and 2 gives 4. Taking kind +
    // 4 * (count - 1) off the other nonzero counts leaves 48 for format 2, 32 for format 3 and 64
    // for format 4, so the format's share does not rise with its index. A count of zero does not
    // fit that sum and has its own expected key, 19.
    const struct
    {
        int32_t kind, count, format;
        uint32_t key;
    } cases[] = {
        {0, 4, 0, 12}, {1, 4, 2, 61}, {2, 1, 4, 66}, {0, 0, 1, 19}, {1, 3, 3, 41}, {0, 2, 0, 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetVertexAttribKeyGLES(c.kind, c.count, c.format), c.key) << c.kind << " " << c.count << " " << c.format;
}

TEST(TranslateGLES, BlendStateModes)
{
    // The modes behave like combined bits from both operations: 3 or 4 on either side gives 1, 22
    // gives 2, and 23 together with 4 gives 3.
    const struct
    {
        uint8_t rgb, alpha;
        uint32_t mode;
    } cases[] = {{0, 0, 0}, {3, 0, 1}, {0, 4, 1}, {0, 22, 2}, {23, 4, 3}};
    for (const auto& c : cases)
    {
        DeviceBlendStateGLES state;
        state.sourceState.blendOp = c.rgb;
        state.sourceState.blendOpAlpha = c.alpha;
        state.sourceState.srcBlend = 5;
        state.sourceState.dstBlend = 10;
        TranslateGLES::TranslateBlendState(state);
        EXPECT_EQ(state.mode, c.mode) << int(c.rgb) << " " << int(c.alpha);
        EXPECT_EQ(state.srcFactor, GL_SRC_ALPHA);
        EXPECT_EQ(state.dstFactor, GL_ONE_MINUS_SRC_ALPHA);
        // The alpha factors are left unset above, so GL_ONE comes from the source state's default
        // and not from srcBlend.
        EXPECT_EQ(state.srcFactorAlpha, GL_ONE);
        EXPECT_EQ(state.equation, uint16_t(TranslateGLES::GetBlendEquation(c.rgb)));
    }
}

TEST(TranslateGLES, StencilStateBothFaces)
{
    // Different fields are set on the two faces, so mixing up front and back would show. The back
    // function is left at its default, which must translate to GL_ALWAYS.
    DeviceStencilStateGLES state;
    state.sourceState.stencilFuncFront = 3;
    state.sourceState.stencilPassOpFront = 2;
    state.sourceState.stencilFailOpBack = 7;
    state.sourceState.stencilZFailOpBack = 5;
    TranslateGLES::TranslateStencilState(state);
    EXPECT_EQ(state.funcFront, GL_EQUAL);
    EXPECT_EQ(state.passFront, GL_REPLACE);
    EXPECT_EQ(state.funcBack, GL_ALWAYS);
    EXPECT_EQ(state.failBack, GL_DECR_WRAP);
    EXPECT_EQ(state.depthFailBack, GL_INVERT);
}
