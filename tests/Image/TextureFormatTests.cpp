/*
 * Pins down the arithmetic and the classification of texture formats with tables of expected
 * values. The first test covers the bytes of a single level, the second adds levels up into mip
 * chains and counts them, and the third checks the predicates and block queries that take bare
 * format numbers. The functions called here keep no state between calls as far as the tests rely
 * on it, so cases can be added in any order.
 */
#include "tests/Image/ImageTestSupport.h"

TEST(TextureFormat, ImageSizes)
{
    struct Case
    {
        int32_t width, height, format;
        uint32_t bytes;
    };
    // Block formats round each side up: 17x17 in 8x8 ASTC blocks is 3 x 3 x 16 = 144 bytes. The
    // ETC rows follow the pixel count instead, with a floor of one block: 6x6 at half a byte per
    // pixel is 18, while 1x1 is still 8. A negative side or an unknown format gives 0.
    const Case cases[] = {
        {1, 1, kTexFormatDXT5, 16},          {5, 5, kTexFormatDXT1, 32},         {1, 1, kTexFormatPVRTC_RGB2, 32},
        {1, 1, kTexFormatPVRTC_RGB4, 32},    {32, 32, kTexFormatPVRTC_RGBA2, 256}, {1, 1, kTexFormatETC_RGB4, 8},
        {6, 6, kTexFormatETC_RGB4, 18},      {6, 6, kTexFormatETC2_RGBA8, 36},   {17, 17, kTexFormatASTC_RGB_8x8, 144},
        {100, 50, kTexFormatCrunchA, 0},     {7, 3, kTexFormatATC_RGBA8, 32},    {10, 10, kTexFormatASTC_RGBA_12x12, 16},
        {3, 5, kTexFormatPacked16, 30},      {3, 5, kTexFormatRGB24, 45},        {3, 5, kTexFormatRGBFloat, 180},
        {3, 5, kTexFormatUnsized22, 0},      {3, 5, 999, 0},                     {-3, 5, kTexFormatRGBA32, 0},
        {4, 4, kTexFormatEAC_R_SIGNED, 8},   {2, 2, kTexFormatEAC_RG, 16},       {3, 5, kTexFormatABGR32, 60},
        // Sizes past 32 bits give a size no buffer or stored count matches.
        {65536, 65536, kTexFormatRGBAFloat, kImageSizeOverflow},
        {INT32_MAX, INT32_MAX, kTexFormatASTC_RGB_4x4, kImageSizeOverflow},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CalculateImageSize(c.width, c.height, c.format), c.bytes)
            << c.width << "x" << c.height << " format " << c.format;
}

TEST(TextureFormat, MipChains)
{
    EXPECT_EQ(CalculateImageMipMapSize(4, 4, kTexFormatRGBA32, 3), 64u + 16u + 4u);
    EXPECT_EQ(CalculateImageMipMapSize(4, 4, kTexFormatRGBA32, 0), 0u);
    EXPECT_EQ(CalculateImageMipMapSize(0, 4, kTexFormatRGBA32, 3), 0u);
    // Levels past both sides' last halving are 1x1; a count from a file may
    // be absurd without looping that often.
    EXPECT_EQ(CalculateImageMipMapSize(2, 1, kTexFormatRGBA32, 5), 8u + 4u * 4);
    // Each 1x1 DXT1 level takes one 8-byte block, so INT32_MAX of them pass 32 bits and the sum
    // must saturate, not wrap.
    EXPECT_EQ(CalculateImageMipMapSize(1, 1, kTexFormatDXT1, INT32_MAX), kImageSizeOverflow);
    EXPECT_EQ(CalculateMipMapChainSize(4, 2, kTexFormatAlpha8), 8u + 2u + 1u);
    // The four levels 8, 4, 2 and 1 are each held at the 32-byte minimum.
    EXPECT_EQ(CalculateMipMapChainSize(8, 8, kTexFormatPVRTC_RGB4), 32u * 4);

    struct Count
    {
        int32_t w, h, d, levels;
    };
    // The largest side decides: 1000 halves through 500, 250, 125, 62, 31, 15, 7 and 3 to 1, ten
    // levels. A negative side is outvoted by a positive one, so -5x2 counts two.
    for (const Count& c : {Count{0, 0, 0, 0}, Count{1, 1, 1, 1}, Count{4, 64, 1, 7}, Count{256, 64, 1, 9},
                           Count{1000, 1, 1, 10}, Count{1, 1, 33, 6}, Count{-5, 2, 1, 2}, Count{INT32_MAX, 1, 1, 31}})
        EXPECT_EQ(CalculateMipMapCount3D(c.w, c.h, c.d), c.levels) << c.w << "x" << c.h << "x" << c.d;
}

TEST(TextureFormat, Classes)
{
    for (int32_t f : {1, 9, 21, 22, 30, 36, 41, 59, 60, 61})
        EXPECT_TRUE(IsValidTextureFormat(f)) << f;
    for (int32_t f : {0, 23, 24, 28, 29, 37, 40, 62, 1000, 1001, -1})
        EXPECT_FALSE(IsValidTextureFormat(f)) << f;

    EXPECT_EQ(GetTextureFormatBlockSize(kTexFormatDXT1), 4);
    EXPECT_EQ(GetTextureFormatBlockSize(kTexFormatETC2_RGBA8), 4);
    // ASTC and PVRTC report a block size of 1 here; the true ASTC edge comes from
    // GetASTCBlockEdge.
    EXPECT_EQ(GetTextureFormatBlockSize(kTexFormatASTC_RGBA_6x6), 1);
    EXPECT_EQ(GetTextureFormatBlockSize(kTexFormatPVRTC_RGB4), 1);
    EXPECT_EQ(GetMinimumMipSizeForFormat(kTexFormatASTC_RGBA_6x6), 1);
    EXPECT_EQ(GetMinimumMipSizeForFormat(kTexFormatPVRTC_RGBA2), 16);
    EXPECT_EQ(GetMinimumMipSizeForFormat(kTexFormatPVRTC_RGB4), 8);
    EXPECT_EQ(GetMinimumMipSizeForFormat(kTexFormatEAC_RG_SIGNED), 4);
    EXPECT_EQ(GetMinimumMipSizeForFormat(kTexFormatRGBA32), 1);

    std::vector<int32_t> alpha;
    // The sweep runs past both ends of the format range, so a number wrongly gaining or losing
    // alpha shows up in the list.
    for (int32_t f = -1; f <= 1001; ++f)
        if (HasAlphaTextureFormat(f))
            alpha.push_back(f);
    EXPECT_EQ(alpha, (std::vector<int32_t>{1, 2, 4, 5, 6, 9, 11, 12, 13, 14, 17, 20, 31, 33, 36, 46, 47, 54, 55, 56,
                                           57, 58, 59}));

    EXPECT_EQ(GetASTCBlockEdge(kTexFormatASTC_RGB_10x10), 10);
    EXPECT_EQ(GetASTCBlockEdge(kTexFormatASTC_RGBA_5x5), 5);
    EXPECT_EQ(GetASTCBlockEdge(kTexFormatETC2_RGB), 0);

    EXPECT_TRUE(IsDepthRTFormat(3));
    EXPECT_FALSE(IsDepthRTFormat(2));
    EXPECT_TRUE(IsHalfOrDepthRTFormat(15));
    EXPECT_FALSE(IsHalfOrDepthRTFormat(14));
    EXPECT_TRUE(IsFloatRTFormat(14));
    EXPECT_FALSE(IsFloatRTFormat(13));
}
