// The GL format table and its reverse lookup.

#include "Runtime/GfxDevice/opengles/TranslateGLES.h"

#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"

namespace
{
// Gathers the five columns in the order FormatDescGLES declares them, so each table line below
// reads as internal format, external format, type, flags, swizzle.
FormatDescGLES Row(uint32_t internalFormat, uint32_t externalFormat, uint32_t type, uint32_t flags, uint32_t swizzle)
{
    return FormatDescGLES{internalFormat, externalFormat, type, flags, swizzle};
}
}

// Fills rows 0 to 72 by index, choosing GL enums from the feature level and the caps. The row
// number is the format's identity, and GetFormatFromInternalGLES returns the same numbers as
// literals, so moving a row means changing both functions. The caps must be final before the call,
// since the rows hold the results of the choices and not the conditions.
void BuildFormatTableGLES(const GraphicsCaps& caps, int32_t level, FormatDescGLES (&rows)[kFormatGLESCount])
{
    const GraphicsCapsGLES& gles = caps.gles;
    // Levels 6 to 13 are desktop GL here; level 1 is OpenGL ES 2.0 and levels 2 to 4 are ES 3.x.
    const bool desktop = level >= 6 && level <= 13;
    const bool storage = gles.hasTextureStorage;
    // ES 2.0 texture uploads want an unsized internal format equal to the external one, whereas
    // immutable texture storage takes sized formats only. So level 1 counts as sized only when it
    // has texture storage.
    const bool sized = level != 1 || storage;
    const bool sRGB = caps.hasSRGBTextures;
    const int32_t swizzleMode = gles.textureSwizzleMode;
    // S is the immutable-storage flag or nothing, and it is merged into nearly every row, so a
    // single cap switches the table between the two ways of allocating textures.
    const uint32_t S = storage ? uint32_t(kFormatFlagImmutable) : 0u;
    const uint32_t compressed = S | kFormatFlagCompressed;
    // ETC and EAC rows have flags of their own: they lose the immutable flag when
    // etcWithoutTextureStorage is set, even though other compressed rows keep it.
    const uint32_t etc = kFormatFlagCompressed | kFormatFlagBlockLimited | (gles.etcWithoutTextureStorage ? 0u : S);
    // The two enums have different values, and the ES 2.0 half-float extension accepts only the
    // OES one.
    const uint32_t half = level == 1 ? GL_HALF_FLOAT_OES : GL_HALF_FLOAT;
    const uint32_t stencil = caps.hasStencil ? uint32_t(kFormatFlagStencil) : 0u;
    const uint32_t ub = GL_UNSIGNED_BYTE;

    rows[0] = Row(0, 0, 0, 0, kSwizzleNone);
    rows[1] = Row(GL_RGB8, GL_RGB, ub, S, kSwizzleRGB);
    // Without sRGB textures the row falls back to the linear format, so sampling does no decoding.
    // With them, level 1 without storage gets GL_SRGB_EXT as both internal and external format,
    // while level 3 gets GL_SRGB8 with plain GL_RGB.
    const uint32_t srgb8 = sRGB ? (sized ? GL_SRGB8 : GL_SRGB_EXT) : (sized ? GL_RGB8 : GL_RGB);
    const uint32_t srgb8External = sRGB && !sized ? GL_SRGB_EXT : GL_RGB;
    rows[2] = Row(srgb8, srgb8External, ub, S, kSwizzleRGB);
    rows[3] = Row(GL_RGBA8, GL_RGBA, ub, S, kSwizzleRGBA);
    const uint32_t srgb8a8 = sRGB ? (sized ? GL_SRGB8_ALPHA8 : GL_SRGB_ALPHA_EXT) : (sized ? GL_RGBA8 : GL_RGBA);
    const uint32_t srgb8a8External = sRGB && !sized ? GL_SRGB_ALPHA_EXT : GL_RGBA;
    rows[4] = Row(srgb8a8, srgb8a8External, ub, S, kSwizzleRGBA);
    // Rows 5 and 6 copy the formats of rows 1 and 2 and differ only in swizzle, as row 8 takes its
    // internal format from row 4. The source rows must therefore be filled first.
    rows[5] = Row(rows[1].internalFormat, rows[1].externalFormat, ub, S, kSwizzleBGR);
    rows[6] = Row(rows[2].internalFormat, rows[2].externalFormat, ub, S, kSwizzleBGR);
    // Mode 1: BGRA data the driver takes as it is; otherwise RGBA swizzled.
    uint32_t bgraInternal = sized ? GL_RGBA8 : GL_RGBA;
    // Desktop GL has no BGRA internal format, so BGRA there is only the layout of the incoming
    // data over GL_RGBA8. On ES the internal format is BGRA as well: GL_BGRA8_EXT with texture
    // storage, otherwise the unsized GL_BGRA_EXT.
    if (swizzleMode == 1)
        bgraInternal = desktop ? GL_RGBA8 : (storage ? GL_BGRA8_EXT : GL_BGRA_EXT);
    const uint32_t bgraExternal = swizzleMode == 1 ? GL_BGRA_EXT : GL_RGBA;
    rows[7] = Row(bgraInternal, bgraExternal, ub, S, kSwizzleBGRA);
    rows[8] = Row(rows[4].internalFormat, bgraExternal, ub, S, kSwizzleBGRA);
    rows[9] = Row(GL_RGBA8, GL_RGBA, ub, S, kSwizzleARGB);
    rows[10] = Row(sized ? GL_SRGB8_ALPHA8 : GL_SRGB_ALPHA_EXT, GL_RGBA, ub, S, kSwizzleARGB);
    // The REV type packs red into the lowest ten bits and alpha into the top two.
    rows[11] = Row(GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, S, kSwizzleRGBA);
    rows[12] = Row(GL_R8, GL_RED, ub, S, kSwizzleR);
    const bool alphaStorage = level != 1 && storage && swizzleMode != 0;
    // In mode 2 alpha is kept in a red texture, and the swizzle moves red into alpha when
    // sampling.
    rows[13] = Row(swizzleMode == 2 ? GL_R8 : GL_ALPHA, swizzleMode == 2 ? GL_RED : GL_ALPHA, ub,
                   alphaStorage ? uint32_t(kFormatFlagImmutable) : 0u, kSwizzleAlphaFromRed);
    rows[14] = Row(GL_R16, GL_RED, GL_UNSIGNED_SHORT, S, kSwizzleAlphaFromRed);
    rows[15] = Row(GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, S, kSwizzleRGB);
    rows[16] = Row(GL_RGB5_A1, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, S, kSwizzleRGBA);
    rows[17] = Row(GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, S, kSwizzleRGBA);
    // Same storage as row 17; only the swizzle tells the two apart, so the reverse lookup cannot
    // return this row.
    rows[18] = Row(GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, S, kSwizzleBGRA);
    rows[19] = Row(GL_R16F, GL_RED, half, S | kFormatFlagHalf, kSwizzleR);
    rows[20] = Row(GL_RG16F, GL_RG, half, S | kFormatFlagHalf, kSwizzleRG);
    rows[21] = Row(GL_RGBA16F, GL_RGBA, half, S | kFormatFlagHalf, kSwizzleRGBA);
    rows[22] = Row(GL_R32F, GL_RED, GL_FLOAT, S | kFormatFlagFloat, kSwizzleR);
    rows[23] = Row(GL_RG32F, GL_RG, GL_FLOAT, S | kFormatFlagFloat, kSwizzleRG);
    rows[24] = Row(GL_RGB32F, GL_RGB, GL_FLOAT, S | kFormatFlagFloat, kSwizzleRGB);
    rows[25] = Row(GL_RGBA32F, GL_RGBA, GL_FLOAT, S | kFormatFlagFloat, kSwizzleRGBA);
    // Integer textures need the _INTEGER external formats; GL rejects an upload that pairs GL_RED
    // with GL_R32I.
    rows[26] = Row(GL_R32I, GL_RED_INTEGER, GL_INT, S | kFormatFlagInteger, kSwizzleR);
    rows[27] = Row(GL_RG32I, GL_RG_INTEGER, GL_INT, S | kFormatFlagInteger, kSwizzleRG);
    rows[28] = Row(GL_RGBA32I, GL_RGBA_INTEGER, GL_INT, S | kFormatFlagInteger, kSwizzleRGBA);
    // The nonlinear variant takes the place of plain 16-bit depth in row 29 and in the last
    // fallback of row 30.
    const uint32_t depth16 = gles.hasNVDepthNonlinear ? GL_DEPTH_COMPONENT16_NONLINEAR_NV : GL_DEPTH_COMPONENT16;
    rows[29] = Row(depth16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, S | kFormatFlagDepth, kSwizzleRGBA);
    const uint32_t depthFlags = S | kFormatFlagDepth | stencil;
    // Packed depth-stencil is preferred, then 24-bit depth, then the 16-bit format of row 29.
    if (gles.hasPackedDepthStencil)
        rows[30] = Row(GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, depthFlags, kSwizzleRGBA);
    else if (gles.has24BitDepth)
        rows[30] = Row(GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, ub, depthFlags, kSwizzleRGBA);
    else
        rows[30] = Row(depth16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, depthFlags, kSwizzleRGBA);
    // External format and type are 0 here and in the rows below. Compressed uploads pass a byte
    // count and the internal format instead of a pixel layout.
    rows[31] = Row(GL_STENCIL_INDEX8, 0, 0, S | stencil, kSwizzleRGBA);
    rows[32] = Row(GL_COVERAGE_COMPONENT4_NV, 0, 0, S, kSwizzleRGBA);

    // In the S3TC rows the odd ones are linear and the even ones sRGB. Without the cap, an even
    // row repeats the linear format of the row before it, so row 34 equals row 33.
    const bool s3tcSRGB = gles.hasSRGBCompressedFormats;
    rows[33] = Row(GL_COMPRESSED_RGB_S3TC_DXT1_EXT, 0, 0, compressed, kSwizzleRGB);
    rows[34] = Row(s3tcSRGB ? GL_COMPRESSED_SRGB_S3TC_DXT1_EXT : GL_COMPRESSED_RGB_S3TC_DXT1_EXT, 0, 0, compressed,
                   kSwizzleRGB);
    rows[35] = Row(GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, compressed, kSwizzleRGBA);
    rows[36] = Row(s3tcSRGB ? GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT : GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0,
                   compressed, kSwizzleRGBA);
    rows[37] = Row(GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, compressed, kSwizzleRGBA);
    rows[38] = Row(s3tcSRGB ? GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT : GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0,
                   compressed, kSwizzleRGBA);

    const bool pvrtcSRGB = gles.hasPVRTCSRGB;
    const uint32_t pvrtc[4][2] = {
        {GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, GL_COMPRESSED_SRGB_PVRTC_2BPPV1_EXT},
        {GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, GL_COMPRESSED_SRGB_PVRTC_4BPPV1_EXT},
        {GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, GL_COMPRESSED_SRGB_ALPHA_PVRTC_2BPPV1_EXT},
        {GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, GL_COMPRESSED_SRGB_ALPHA_PVRTC_4BPPV1_EXT},
    };
    // Each entry fills a linear and an sRGB row: i = 2 writes rows 43 and 44. The first two
    // entries have no alpha, which is why the swizzle changes at i = 2.
    for (int32_t i = 0; i < 4; ++i)
    {
        const uint32_t swizzle = i < 2 ? kSwizzleRGB : kSwizzleRGBA;
        rows[39 + 2 * i] = Row(pvrtc[i][0], 0, 0, compressed, swizzle);
        rows[40 + 2 * i] = Row(pvrtcSRGB ? pvrtc[i][1] : pvrtc[i][0], 0, 0, compressed, swizzle);
    }
    rows[47] = Row(GL_ATC_RGB_AMD, 0, 0, compressed, kSwizzleRGB);
    rows[48] = Row(GL_ATC_RGBA_INTERPOLATED_ALPHA_AMD, 0, 0, compressed, kSwizzleRGBA);

    // ES 2.0 has ETC1 only. Later levels name ETC2 instead, whose decoders also read ETC1 data, so
    // the same texture bytes work on both.
    rows[49] = Row(level == 1 ? GL_ETC1_RGB8_OES : GL_COMPRESSED_RGB8_ETC2, 0, 0, etc, kSwizzleRGB);
    // ETC1 has no sRGB form, so at level 1 this row is the same as row 49.
    rows[50] = Row(level == 1 ? GL_ETC1_RGB8_OES : GL_COMPRESSED_SRGB8_ETC2, 0, 0, etc, kSwizzleRGB);
    rows[51] = Row(GL_COMPRESSED_RGB8_ETC2, 0, 0, etc, kSwizzleRGB);
    rows[52] = Row(GL_COMPRESSED_SRGB8_ETC2, 0, 0, etc, kSwizzleRGB);
    rows[53] = Row(GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2, 0, 0, etc, kSwizzleRGBA);
    rows[54] = Row(GL_COMPRESSED_SRGB8_PUNCHTHROUGH_ALPHA1_ETC2, 0, 0, etc, kSwizzleRGBA);
    rows[55] = Row(GL_COMPRESSED_RGBA8_ETC2_EAC, 0, 0, etc, kSwizzleRGBA);
    rows[56] = Row(GL_COMPRESSED_SRGB8_ALPHA8_ETC2_EAC, 0, 0, etc, kSwizzleRGBA);
    rows[57] = Row(GL_COMPRESSED_R11_EAC, 0, 0, etc, kSwizzleR);
    rows[58] = Row(GL_COMPRESSED_SIGNED_R11_EAC, 0, 0, etc, kSwizzleR);
    rows[59] = Row(GL_COMPRESSED_RG11_EAC, 0, 0, etc, kSwizzleRG);
    rows[60] = Row(GL_COMPRESSED_SIGNED_RG11_EAC, 0, 0, etc, kSwizzleRG);

    const uint32_t astc[6][2] = {
        {GL_COMPRESSED_RGBA_ASTC_4x4_KHR, GL_COMPRESSED_SRGB8_ALPHA8_ASTC_4x4_KHR},
        {GL_COMPRESSED_RGBA_ASTC_5x5_KHR, GL_COMPRESSED_SRGB8_ALPHA8_ASTC_5x5_KHR},
        {GL_COMPRESSED_RGBA_ASTC_6x6_KHR, GL_COMPRESSED_SRGB8_ALPHA8_ASTC_6x6_KHR},
        {GL_COMPRESSED_RGBA_ASTC_8x8_KHR, GL_COMPRESSED_SRGB8_ALPHA8_ASTC_8x8_KHR},
        {GL_COMPRESSED_RGBA_ASTC_10x10_KHR, GL_COMPRESSED_SRGB8_ALPHA8_ASTC_10x10_KHR},
        {GL_COMPRESSED_RGBA_ASTC_12x12_KHR, GL_COMPRESSED_SRGB8_ALPHA8_ASTC_12x12_KHR},
    };
    // Block sizes keep the order of the array, two rows each: 8x8 is i = 3 and fills rows 67 and
    // 68. Unlike the PVRTC rows, the sRGB form is used without asking a cap.
    for (int32_t i = 0; i < 6; ++i)
    {
        rows[61 + 2 * i] = Row(astc[i][0], 0, 0, compressed, kSwizzleRGBA);
        rows[62 + 2 * i] = Row(astc[i][1], 0, 0, compressed, kSwizzleRGBA);
    }
}

// Maps a GL internal format back to a row number without looking at the table or the caps. Several
// rows can share one internal format, so the answer is one representative and the swizzle is lost:
// GL_RGB8 gives row 1, though row 5 stores it too.
FormatGLES GetFormatFromInternalGLES(uint32_t internalFormat)
{
    switch (internalFormat)
    {
        case GL_RGB8: return FormatGLES(1);
        case GL_SRGB8: return FormatGLES(2);
        // The unsized and sized sRGB names both lead to row 4, since the table uses either one
        // depending on the level.
        case GL_SRGB_ALPHA_EXT:
        case GL_SRGB8_ALPHA8: return FormatGLES(4);
        case GL_BGRA8_EXT: return FormatGLES(7);
        case GL_RGB10_A2: return FormatGLES(11);
        case GL_ALPHA:
        case GL_ALPHA8: return FormatGLES(13);
        case GL_ALPHA16: return FormatGLES(14);
        case GL_RGB565: return FormatGLES(15);
        case GL_RGB5_A1: return FormatGLES(16);
        case GL_RGBA4: return FormatGLES(17);
        case GL_R16:
        case GL_R16F: return FormatGLES(19);
        case GL_RG16F: return FormatGLES(20);
        case GL_RGBA16F: return FormatGLES(21);
        case GL_R32F: return FormatGLES(22);
        case GL_RG32F: return FormatGLES(23);
        case GL_RGB32F: return FormatGLES(24);
        case GL_RGBA32F: return FormatGLES(25);
        // Both 16-bit depth formats give row 29, even when row 30 has fallen back to one of them.
        case GL_DEPTH_COMPONENT16:
        case GL_DEPTH_COMPONENT16_NONLINEAR_NV: return FormatGLES(29);
        case GL_DEPTH_COMPONENT24:
        case GL_DEPTH24_STENCIL8: return FormatGLES(30);
        case GL_COMPRESSED_RGB_S3TC_DXT1_EXT: return FormatGLES(33);
        case GL_COMPRESSED_SRGB_S3TC_DXT1_EXT: return FormatGLES(34);
        case GL_COMPRESSED_RGBA_S3TC_DXT3_EXT: return FormatGLES(35);
        case GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT: return FormatGLES(36);
        case GL_COMPRESSED_RGBA_S3TC_DXT5_EXT: return FormatGLES(37);
        case GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT: return FormatGLES(38);
        case GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG: return FormatGLES(39);
        case GL_COMPRESSED_SRGB_PVRTC_2BPPV1_EXT: return FormatGLES(40);
        case GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG: return FormatGLES(41);
        case GL_COMPRESSED_SRGB_PVRTC_4BPPV1_EXT: return FormatGLES(42);
        case GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG: return FormatGLES(43);
        case GL_COMPRESSED_SRGB_ALPHA_PVRTC_2BPPV1_EXT: return FormatGLES(44);
        case GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG: return FormatGLES(45);
        case GL_COMPRESSED_SRGB_ALPHA_PVRTC_4BPPV1_EXT: return FormatGLES(46);
        case GL_ATC_RGB_AMD: return FormatGLES(47);
        case GL_ATC_RGBA_INTERPOLATED_ALPHA_AMD: return FormatGLES(48);
        case GL_ETC1_RGB8_OES: return FormatGLES(49);
        // Beyond level 1, rows 49 and 51 both hold this format; the lookup answers with the ETC2
        // row and leaves 49 to the ETC1 enum.
        case GL_COMPRESSED_RGB8_ETC2: return FormatGLES(51);
        case GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2: return FormatGLES(53);
        case GL_COMPRESSED_RGBA8_ETC2_EAC: return FormatGLES(55);
        case GL_COMPRESSED_R11_EAC: return FormatGLES(57);
        case GL_COMPRESSED_SIGNED_R11_EAC: return FormatGLES(58);
        case GL_COMPRESSED_RG11_EAC: return FormatGLES(59);
        case GL_COMPRESSED_SIGNED_RG11_EAC: return FormatGLES(60);
        default: break;
    }
    // ASTC: linear forms on odd rows 61-71, sRGB forms on even rows 62-72.
    const uint32_t astcLinear[6] = {GL_COMPRESSED_RGBA_ASTC_4x4_KHR,  GL_COMPRESSED_RGBA_ASTC_5x5_KHR,
                                    GL_COMPRESSED_RGBA_ASTC_6x6_KHR,  GL_COMPRESSED_RGBA_ASTC_8x8_KHR,
                                    GL_COMPRESSED_RGBA_ASTC_10x10_KHR, GL_COMPRESSED_RGBA_ASTC_12x12_KHR};
    const uint32_t astcSRGB[6] = {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_4x4_KHR,  GL_COMPRESSED_SRGB8_ALPHA8_ASTC_5x5_KHR,
                                  GL_COMPRESSED_SRGB8_ALPHA8_ASTC_6x6_KHR,  GL_COMPRESSED_SRGB8_ALPHA8_ASTC_8x8_KHR,
                                  GL_COMPRESSED_SRGB8_ALPHA8_ASTC_10x10_KHR, GL_COMPRESSED_SRGB8_ALPHA8_ASTC_12x12_KHR};
    // The arrays must keep the block-size order of the table, because the row is computed from the
    // index: sRGB 6x6 is found at i = 2 and gives 62 + 4 = 66.
    for (int32_t i = 0; i < 6; ++i)
    {
        if (internalFormat == astcLinear[i])
            return FormatGLES(61 + 2 * i);
        if (internalFormat == astcSRGB[i])
            return FormatGLES(62 + 2 * i);
    }
    // GL_RGBA8 has no case of its own and is answered here, as is any value not matched above, so
    // a caller cannot tell an unknown format from RGBA8.
    return kFormatRGBA8GLES;
}
