#include "tests/Image/CompressedTestData.h"
#include "tests/Image/ImageTestSupport.h"

#include "Runtime/Image/TextureDecompression.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"

#include <cstdarg>
#include <cstdio>

namespace
{
uint32_t PixelAt(const std::vector<uint8_t>& rgba, int32_t width, int32_t x, int32_t y)
{
    uint32_t p;
    std::memcpy(&p, &rgba[(size_t(y) * width + x) * 4], 4);
    return p;
}

constexpr uint32_t Rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return r | g << 8 | b << 16 | a << 24; }

// The formats DecompressNativeTextureFormat decodes.
std::vector<int32_t> DecodableFormats()
{
    std::vector<int32_t> formats = {30, 31, 32, 33, 34, 45, 46, 47};
    for (int32_t f = 48; f <= 59; ++f)
        formats.push_back(f);
    return formats;
}
}

TEST(TextureDecompression, UndecodedFormatsLeaveTheDestinationAlone)
{
    const std::vector<uint8_t> data = RandomBytes(1024, 1);
    for (int32_t format : {int32_t(kTexFormatDXT5), int32_t(kTexFormatATC_RGBA8), int32_t(kTexFormatEAC_RG),
                           int32_t(kTexFormatCrunchA), int32_t(kTexFormatRGBA32), int32_t(kTexFormatDXT1),
                           int32_t(kTexFormatEAC_R), 0, 999})
    {
        std::vector<uint8_t> dest(16 * 16 * 4, 0xCD);
        EXPECT_FALSE(DecompressNativeTextureFormat(format, 16, 16, data.data(), data.size(), 16, 16, dest.data()))
            << format;
        EXPECT_FALSE(DecompressNativeTextureFormat(format, 16, 16, 7, data.data(), data.size(), 16, 16, dest.data()));
        EXPECT_EQ(dest, std::vector<uint8_t>(16 * 16 * 4, 0xCD)) << format;
    }
}

TEST(TextureDecompression, BadSizesAreRefused)
{
    LogCapture log;
    const std::vector<uint8_t> data = RandomBytes(4096, 2);
    std::vector<uint8_t> dest(64 * 64 * 4, 0xCD);
    struct Case
    {
        int32_t format, width, height, destWidth, destHeight;
    };
    const Case cases[] = {
        {kTexFormatETC2_RGB, 0, 4, 4, 4},         {kTexFormatETC2_RGB, 4, -4, 4, 4},
        {kTexFormatETC2_RGB, 4, 4, -1, 4},        {kTexFormatASTC_RGB_4x4, 4, 0, 4, 4},
        {kTexFormatPVRTC_RGB4, 12, 8, 12, 8},     {kTexFormatPVRTC_RGB2, 16, 24, 16, 24},
        {kTexFormatPVRTC_RGBA4, 0, 8, 8, 8},      {kTexFormatPVRTC_RGBA2, INT32_MIN, 8, 8, 8},
    };
    for (const Case& c : cases)
    {
        log.Clear();
        EXPECT_FALSE(DecompressNativeTextureFormat(c.format, c.width, c.height, data.data(), data.size(), c.destWidth,
                                                   c.destHeight, dest.data()))
            << c.format << " " << c.width << "x" << c.height;
        EXPECT_EQ(log.Messages().size(), 1u);
    }
    EXPECT_EQ(dest, std::vector<uint8_t>(64 * 64 * 4, 0xCD));
    // A missing source with a byte count, a missing destination.
    EXPECT_FALSE(DecompressETC2RGB(nullptr, 8, 4, 4, 4, 4, dest.data()));
    EXPECT_FALSE(DecompressETC2RGB(data.data(), 8, 4, 4, 4, 4, nullptr));
    EXPECT_FALSE(DecompressASTC(data.data(), 16, 4, 4, 7, 4, 4, dest.data()));
}

TEST(TextureDecompression, NeedsDecompressionOnlyForUnsupportedCompressedFormats)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    const GraphicsCaps saved = caps;
    for (int32_t f = 0; f < kGraphicsCapsTextureFormatCount; ++f)
        caps.supportsTextureFormat[f] = false;
    EXPECT_FALSE(TextureFormatNeedsDecompression(kTexFormatRGBA32));
    EXPECT_FALSE(TextureFormatNeedsDecompression(kTexFormatRGB565));
    EXPECT_FALSE(TextureFormatNeedsDecompression(999));
    EXPECT_TRUE(TextureFormatNeedsDecompression(kTexFormatETC2_RGB));
    EXPECT_TRUE(TextureFormatNeedsDecompression(kTexFormatCrunchB));
    EXPECT_TRUE(TextureFormatNeedsDecompression(kTexFormatASTC_RGBA_12x12));
    caps.supportsTextureFormat[kTexFormatETC2_RGB] = true;
    caps.supportsTextureFormat[kTexFormatRGBA32] = true;
    EXPECT_FALSE(TextureFormatNeedsDecompression(kTexFormatETC2_RGB));
    EXPECT_FALSE(TextureFormatNeedsDecompression(kTexFormatRGBA32));
    caps = saved;
}

namespace
{
std::vector<std::string>& ConsoleLines()
{
    static std::vector<std::string> lines;
    return lines;
}
int CaptureConsole(int32_t, const char* format, va_list args)
{
    char text[256];
    vsnprintf(text, sizeof(text), format, args);
    ConsoleLines().push_back(text);
    return 0;
}
}

TEST(TextureDecompression, WarningNamesTheFamily)
{
    const LogConsoleHook previous = GetConsoleHook();
    SetConsoleHook(&CaptureConsole);
    ConsoleLines().clear();
    for (int32_t format : {11, 30, 34, 36, 44, 46, 55, 29, 9})
        PrintDecompressionWarning(format);
    SetConsoleHook(previous);
    const std::vector<std::string> expected = {
        "WARNING: DXT texture format is not supported, decompressing texture\n",
        "WARNING: PVRTC texture format is not supported, decompressing texture\n",
        "WARNING: ETC texture format is not supported, decompressing texture\n",
        "WARNING: ATC texture format is not supported, decompressing texture\n",
        "WARNING: EAC texture format is not supported, decompressing texture\n",
        "WARNING: ETC2 texture format is not supported, decompressing texture\n",
        "WARNING: ASTC texture format is not supported, decompressing texture\n",
        "WARNING: Crunch texture format is not supported, decompressing texture\n",
        "WARNING: Compressed texture format (9) is not supported, decompressing texture\n",
    };
    EXPECT_EQ(ConsoleLines(), expected);
}

// Colour A black (opaque, RGB 554 with the mode bit), colour B white
// (opaque RGB 555).
constexpr uint32_t kBlackWhiteInterpolated = 0xFFFF8001u;

TEST(PVRTCDecoding, PunchThroughModulationGivesTransparentMidpoint)
{
    // Four equal 4bpp blocks in mode 1 with every value 2: colour A red
    // (31, 0, 0), colour B cyan (0, 31, 31), both opaque.
    std::vector<uint8_t> data(32);
    const uint32_t colorA = 0x8000 | (31 << 10) | 1;
    const uint32_t colorB = 0x8000 | (31 << 5) | 31;
    for (size_t i = 0; i < 4; ++i)
        PutPVRTCBlock(data, i, 0xAAAAAAAAu, colorB << 16 | colorA);
    std::vector<uint8_t> dest(8 * 8 * 4, 0xCD);
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatPVRTC_RGBA4, 8, 8, data.data(), data.size(), 8, 8, dest.data()));
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
            ASSERT_EQ(PixelAt(dest, 8, x, y), Rgba(127, 127, 127, 0)) << x << "," << y;
}

TEST(PVRTCDecoding, CornersBlendTheWrappedNeighbourBlocks)
{
    // 8x8 at 4bpp is a 2x2 grid; only block (0, 0) (Morton index 0) has a
    // red colour A, every block modulates fully towards A.
    std::vector<uint8_t> data(32);
    PutPVRTCBlock(data, 0, 0, 0x8000u | (31 << 10));
    for (size_t i = 1; i < 4; ++i)
        PutPVRTCBlock(data, i, 0, 0x8000u);
    std::vector<uint8_t> dest(8 * 8 * 4);
    ASSERT_TRUE(DecompressPVRTC(data.data(), data.size(), 8, 8, false, 8, 8, dest.data()));
    EXPECT_EQ(PixelAt(dest, 8, 2, 2), Rgba(255, 0, 0, 255));  // the block's own centre
    EXPECT_EQ(PixelAt(dest, 8, 0, 0), Rgba(63, 0, 0, 255));   // a quarter from each block
    EXPECT_EQ(PixelAt(dest, 8, 7, 7), Rgba(15, 0, 0, 255));   // 1/16 of block (0, 0) across the wrap
    EXPECT_EQ(PixelAt(dest, 8, 6, 6), Rgba(0, 0, 0, 255));    // between the other three only
}

TEST(PVRTCDecoding, TwoBitModulationModes)
{
    // 16x8 at 2bpp, four equal blocks. Stored values (pixels with x + y
    // even) are 3 in rows 0 and 2, 0 in rows 1 and 3; pixel (1, 0) is
    // interpolated: both directions 4/8, horizontal only 8/8, vertical
    // only 0/8. Bit 0 flags the single-direction modes, bit 20 picks
    // vertical.
    struct Case
    {
        uint32_t modulation;
        uint32_t interpolated;
    };
    const Case cases[] = {{0x00FF00FEu, 127}, {0x00EF00FFu, 255}, {0x00FF00FFu, 0}};
    for (const Case& c : cases)
    {
        std::vector<uint8_t> data(32);
        for (size_t i = 0; i < 4; ++i)
            PutPVRTCBlock(data, i, c.modulation, kBlackWhiteInterpolated);
        std::vector<uint8_t> dest(16 * 8 * 4);
        ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatPVRTC_RGB2, 16, 8, data.data(), data.size(), 16, 8,
                                                  dest.data()));
        EXPECT_EQ(PixelAt(dest, 16, 0, 0), Rgba(255, 255, 255, 255)) << std::hex << c.modulation;
        EXPECT_EQ(PixelAt(dest, 16, 1, 1), Rgba(0, 0, 0, 255)) << std::hex << c.modulation;
        const uint32_t v = c.interpolated;
        EXPECT_EQ(PixelAt(dest, 16, 1, 0), Rgba(v, v, v, 255)) << std::hex << c.modulation;
    }

    // Direct mode: one bit per pixel, colour B where set.
    std::vector<uint8_t> data(32);
    for (size_t i = 0; i < 4; ++i)
        PutPVRTCBlock(data, i, 0x0000000Fu, kBlackWhiteInterpolated & ~1u);
    std::vector<uint8_t> dest(16 * 8 * 4);
    ASSERT_TRUE(DecompressPVRTC(data.data(), data.size(), 16, 8, true, 16, 8, dest.data()));
    EXPECT_EQ(PixelAt(dest, 16, 3, 0), Rgba(255, 255, 255, 255));
    EXPECT_EQ(PixelAt(dest, 16, 4, 0), Rgba(0, 0, 0, 255));
}

TEST(ETCDecoding, HandMadeBlocks)
{
    struct Case
    {
        const char* name;
        int32_t format;
        uint64_t alphaWord;  // ETC2 RGBA8 only
        uint64_t colorWord;
        uint32_t pixel00;
    };
    const Case cases[] = {
        // Individual mode, every index 0: base colour + the first modifier
        // of table 0 (+2): R 0xA, G 0x5, B 0x3.
        {"individual", kTexFormatETC2_RGB, 0, 0xAA553300'00000000ull, Rgba(172, 87, 53, 255)},
        // Differential, not opaque, index 2 everywhere: transparent black.
        {"punch-through", kTexFormatETC2_RGBA1, 0, 0x80808000'FFFF0000ull, 0},
        // R1 = 31, dR = +1 overflows: T mode; colour 1 = R bits 60-59 and
        // 57-56 (0b1111), index 0 paints colour 1.
        {"T mode", kTexFormatETC2_RGB, 0, 0xFB000002'00000000ull, Rgba(255, 0, 0, 255)},
        // EAC alpha: base 100, multiplier 0 gives the base for every index.
        {"EAC base", kTexFormatETC2_RGBA8, 0x6400FFFF'FFFFFFFFull, 0, Rgba(2, 2, 2, 100)},
        // Base 250, multiplier 15, table 0, index 7 (+14): clamped to 255.
        {"EAC clamp", kTexFormatETC2_RGBA8, 0xFAF0FFFF'FFFFFFFFull, 0, Rgba(2, 2, 2, 255)},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> data(c.format == kTexFormatETC2_RGBA8 ? 16 : 8);
        if (c.format == kTexFormatETC2_RGBA8)
        {
            PutBigEndian64(data, 0, c.alphaWord);
            PutBigEndian64(data, 8, c.colorWord);
        }
        else
            PutBigEndian64(data, 0, c.colorWord);
        std::vector<uint8_t> dest(16 * 4, 0xCD);
        ASSERT_TRUE(DecompressNativeTextureFormat(c.format, 4, 4, data.data(), data.size(), 4, 4, dest.data()));
        for (int32_t i = 0; i < 16; ++i)
            EXPECT_EQ(PixelAt(dest, 4, i % 4, i / 4), c.pixel00) << c.name << " pixel " << i;
    }
}

namespace
{
// What a decoder writes of a width x height image into a destination of
// destWidth x destHeight: ETC writes whole blocks' columns and rows up to
// the destination's size, the others only the image's pixels.
void WrittenExtent(int32_t format, int32_t width, int32_t height, int32_t destWidth, int32_t destHeight,
                   int32_t& columns, int32_t& rows)
{
    const bool etc = format == kTexFormatETC_RGB4 || IsCompressedETC2TextureFormat(format);
    columns = std::min(destWidth, etc ? (width + 3) / 4 * 4 : width);
    rows = std::min(destHeight, etc ? (height + 3) / 4 * 4 : height);
}
}

TEST(TextureDecompression, EveryDecoderWritesOnlyInsideItsDestination)
{
    // Each format decodes random data of several sizes into destinations
    // that end exactly at their last pixel (ASan reports any write past
    // them): narrower and lower, and wider and higher than the image. The
    // pixels written equal those of a decode into the image's own size;
    // the rest stay untouched.
    for (int32_t format : DecodableFormats())
    {
        const bool pvrtc = IsCompressedPVRTCTextureFormat(format);
        const std::vector<std::pair<int32_t, int32_t>> sizes =
            pvrtc ? std::vector<std::pair<int32_t, int32_t>>{{8, 8}, {16, 8}, {4, 32}, {32, 16}, {1, 1}, {2, 64}}
                  : std::vector<std::pair<int32_t, int32_t>>{{6, 6}, {13, 7}, {16, 16}, {1, 1}, {25, 3}};
        for (auto [width, height] : sizes)
        {
            const std::vector<uint8_t> data = RandomBytes(CalculateImageSize(width, height, format), uint32_t(format));
            std::vector<uint8_t> full(size_t(width) * height * 4, 0xCD);
            ASSERT_TRUE(DecompressNativeTextureFormat(format, width, height, data.data(), data.size(), width, height,
                                                      full.data()));
            for (auto [destWidth, destHeight] : {std::pair{std::max(width - 3, 1), std::max(height - 2, 1)},
                                                 std::pair{width + 5, height + 3}, std::pair{width, 1}})
            {
                std::vector<uint8_t> dest(size_t(destWidth) * destHeight * 4, 0xCD);
                ASSERT_TRUE(DecompressNativeTextureFormat(format, width, height, data.data(), data.size(), destWidth,
                                                          destHeight, dest.data()));
                int32_t columns, rows;
                WrittenExtent(format, width, height, destWidth, destHeight, columns, rows);
                for (int32_t y = 0; y < destHeight; ++y)
                    for (int32_t x = 0; x < destWidth; ++x)
                    {
                        const uint32_t got = PixelAt(dest, destWidth, x, y);
                        if (x < columns && y < rows)
                        {
                            if (x < width && y < height)
                            {
                                ASSERT_EQ(got, PixelAt(full, width, x, y))
                                    << format << " " << width << "x" << height << " into " << destWidth << "x"
                                    << destHeight << " at " << x << "," << y;
                            }
                        }
                        else
                            ASSERT_EQ(got, 0xCDCDCDCDu) << format << " " << width << "x" << height << " into "
                                                        << destWidth << "x" << destHeight << " at " << x << "," << y;
                    }
            }
        }
    }
}

TEST(TextureDecompression, ShortSourcesDecodeMissingBlocksAsZeros)
{
    // 6x6 ETC is sized at 18 bytes but stored as four 8-byte blocks; short
    // sources of every block format decode the blocks they hold and zero
    // the rest, reading nothing past their end (the source vectors end at
    // their last byte).
    for (int32_t format : DecodableFormats())
    {
        if (IsCompressedPVRTCTextureFormat(format))
            continue;
        const int32_t edge = IsCompressedASTCTextureFormat(format) ? GetASTCBlockEdge(format) : 4;
        const int32_t blockBytes = (format == kTexFormatETC2_RGBA8 || IsCompressedASTCTextureFormat(format)) ? 16 : 8;
        const int32_t width = edge * 2 - 1, height = edge * 2;  // 2x2 blocks
        const std::vector<uint8_t> whole = RandomBytes(size_t(blockBytes) * 4, 7);
        std::vector<uint8_t> reference(size_t(width) * height * 4);
        ASSERT_TRUE(DecompressNativeTextureFormat(format, width, height, whole.data(), whole.size(), width, height,
                                                  reference.data()));
        for (size_t kept : {size_t(0), size_t(blockBytes) * 1 + 3, size_t(blockBytes) * 3})
        {
            const std::vector<uint8_t> source(whole.begin(), whole.begin() + kept);
            std::vector<uint8_t> dest(size_t(width) * height * 4, 0xCD);
            ASSERT_TRUE(DecompressNativeTextureFormat(format, width, height, source.data(), source.size(), width,
                                                      height, dest.data()));
            const size_t blocksKept = kept / blockBytes;
            for (int32_t y = 0; y < height; ++y)
                for (int32_t x = 0; x < width; ++x)
                {
                    const size_t block = size_t(y / edge) * 2 + size_t(x / edge);
                    const uint32_t expected = block < blocksKept ? PixelAt(reference, width, x, y) : 0u;
                    ASSERT_EQ(PixelAt(dest, width, x, y), expected)
                        << format << " with " << kept << " bytes at " << x << "," << y;
                }
        }
    }
    // The 6x6 ETC image of 18 bytes: its first two blocks (one block row)
    // decode, the second row is zeros.
    const std::vector<uint8_t> data = RandomBytes(CalculateImageSize(6, 6, kTexFormatETC_RGB4), 9);
    ASSERT_EQ(data.size(), 18u);
    std::vector<uint8_t> dest(6 * 6 * 4, 0xCD);
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatETC_RGB4, 6, 6, data.data(), data.size(), 6, 6, dest.data()));
    EXPECT_EQ(PixelAt(dest, 6, 5, 5), 0u);
    EXPECT_NE(PixelAt(dest, 6, 0, 0) >> 24, 0u);
}

TEST(ASTCDecoding, MatchesAstcencOwnDecoding)
{
    for (int32_t format : {kTexFormatASTC_RGBA_4x4, kTexFormatASTC_RGB_6x6, kTexFormatASTC_RGBA_8x8,
                           kTexFormatASTC_RGB_12x12})
    {
        const int32_t edge = GetASTCBlockEdge(format);
        const int32_t width = 37, height = 21;
        const ASTCReference reference = EncodeWithAstcenc(width, height, edge);
        ASSERT_EQ(reference.blocks.size(), CalculateImageSize(width, height, format));
        ASSERT_NE(PixelAt(reference.decoded, width, 0, 0), PixelAt(reference.decoded, width, width - 1, height - 1));
        // Twice: the second decode reuses the pooled context.
        for (int32_t pass = 0; pass < 2; ++pass)
        {
            std::vector<uint8_t> dest(size_t(width) * height * 4, 0xCD);
            ASSERT_TRUE(DecompressNativeTextureFormat(format, width, height, reference.blocks.data(),
                                                      reference.blocks.size(), width, height, dest.data()));
            EXPECT_EQ(dest, reference.decoded) << format << " pass " << pass;
        }
    }
    // A 10x10 image of 6x6 blocks into a destination 8 rows high: 8 rows.
    const ASTCReference reference = EncodeWithAstcenc(10, 10, 6);
    ASSERT_EQ(reference.blocks.size(), 4u * 16);
    std::vector<uint8_t> dest(10 * 8 * 4, 0xCD);
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatASTC_RGB_6x6, 10, 10, reference.blocks.data(),
                                              reference.blocks.size(), 10, 8, dest.data()));
    EXPECT_TRUE(std::equal(dest.begin(), dest.end(), reference.decoded.begin()));
}
