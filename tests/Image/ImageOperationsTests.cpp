/*
 * Exercises clipping, blitting, resizing, scaling, padding and mip generation on small images.
 * Expected results come from hand-worked bytes, from the same operation done in separate steps, or
 * from stb_image_resize called directly. Pixels turns an image into a plain vector for comparison
 * and FillRandom gives repeatable contents. Cases with unsupported input capture the log and count
 * or match its messages.
 */
#include "tests/Image/ImageTestSupport.h"

#include "Runtime/Image/ImageBlitter.h"
#include "Runtime/Image/ImageOperations.h"
#include "Runtime/Math/Color.h"

// The library itself, to tell which filter the engine chose.
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STB_IMAGE_RESIZE_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb/stb_image_resize.h>
#pragma GCC diagnostic pop

namespace
{
// Copies just the visible bytes of each row, so images with different row strides can be compared.
// The result carries no size or format; tests check those separately.
std::vector<uint8_t> Pixels(const ImageReference& image)
{
    std::vector<uint8_t> out;
    const int32_t bytes = image.GetWidth() * GetBytesPerPixel(image.GetFormat());
    for (int32_t y = 0; y < image.GetHeight(); ++y)
        out.insert(out.end(), image.GetRowPtr(y), image.GetRowPtr(y) + bytes);
    return out;
}

// A fixed seed gives the same bytes on every run. Raw bytes are written whatever the format, and
// the const reference does not protect the pixels, since it is a view of them.
void FillRandom(const ImageReference& image, uint32_t seed)
{
    std::mt19937 rng(seed);
    const int32_t bytes = image.GetWidth() * GetBytesPerPixel(image.GetFormat());
    for (int32_t y = 0; y < image.GetHeight(); ++y)
        for (int32_t i = 0; i < bytes; ++i)
            image.GetRowPtr(y)[i] = uint8_t(rng());
}
}

TEST(ImageReference, ClipImageMovesAndCutsTheRectangle)
{
    std::vector<uint8_t> buffer(16 * 16 * 4);
    const ImageReference view(16, 16, 64, kTexFormatRGBA32, buffer.data());
    struct Case
    {
        int32_t x, y, w, h;
        int32_t left, top, width, height;  // width 0: empty
    };
    // A negative start moves to 0 with the size kept, and only then is the far side cut: x -4 with
    // width 8 stays 8 wide, while y 10 with height 8 is cut to 6. A start past the edge or a
    // negative size gives an empty view. The INT32_MAX sizes would overflow if simply added to the
    // start.
    const Case cases[] = {
        {-4, 10, 8, 8, 0, 10, 8, 6},     {3, 2, 5, 4, 3, 2, 5, 4},       {20, 0, 4, 4, 0, 0, 0, 0},
        {15, 15, 9, 9, 15, 15, 1, 1},    {4, 4, -1, 3, 0, 0, 0, 0},      {2, 0, INT32_MAX, INT32_MAX, 2, 0, 14, 16},
        {INT32_MIN, 0, INT32_MAX, 2, 0, 0, 16, 2},
    };
    for (const Case& c : cases)
    {
        const ImageReference clipped = view.ClipImage(c.x, c.y, c.w, c.h);
        EXPECT_EQ(clipped.GetFormat(), kTexFormatRGBA32);
        EXPECT_EQ(clipped.GetRowBytes(), 64);
        // Even an empty result keeps the parent's format and row bytes, which is why those are
        // checked first.
        if (c.width == 0)
        {
            EXPECT_FALSE(clipped.HasData()) << c.x << "," << c.y;
            continue;
        }
        // The view shares the parent's memory and stride. For the clip at (3, 2) it starts at byte
        // 2 * 64 + 3 * 4 = 140.
        EXPECT_EQ(clipped.GetImageData(), buffer.data() + c.top * 64 + c.left * 4) << c.x << "," << c.y;
        EXPECT_EQ(clipped.GetWidth(), c.width);
        EXPECT_EQ(clipped.GetHeight(), c.height);
    }
    const ImageReference empty = ImageReference(0, 4, 0, kTexFormatRGB24, nullptr).ClipImage(0, 0, 2, 2);
    EXPECT_FALSE(empty.HasData());
    EXPECT_EQ(empty.GetFormat(), kTexFormatRGB24);
}

TEST(ImageReference, BlitFromRegionClearAndFlip)
{
    Image source(4, 3, kTexFormatRGBA32);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 4; ++x)
        {
            // Red and green hold the pixel's own coordinates, so a copied pixel tells where it
            // came from.
            const uint8_t pixel[4] = {uint8_t(x), uint8_t(y), 7, 255};
            std::memcpy(source.GetRowPtr(y) + x * 4, pixel, 4);
        }
    Image destination(3, 3, kTexFormatARGB32);
    // The 9s mark pixels that the blit must leave alone.
    destination.ClearImage(ColorRGBA32(9, 9, 9, 9), kClearImageColor | kClearImageAlpha);
    // Destination (0, 0) takes source (2, 1); only 2x2 pixels lie inside.
    source.BlitFromRegion(2, 1, destination);
    // Source (2, 1) is 2, 1, 7, 255 in RGBA and becomes 255, 2, 1, 7 in ARGB. The third pixel
    // would need source column 4, which does not exist, so it keeps its 9s.
    EXPECT_EQ(std::vector<uint8_t>(destination.GetRowPtr(0), destination.GetRowPtr(0) + 12),
              (std::vector<uint8_t>{255, 2, 1, 7, 255, 3, 1, 7, 9, 9, 9, 9}));
    // Source rows 1 and 2 fill destination rows 0 and 1; nothing is left for row 2.
    EXPECT_EQ(std::vector<uint8_t>(destination.GetRowPtr(2), destination.GetRowPtr(2) + 4),
              (std::vector<uint8_t>{9, 9, 9, 9}));
    const std::vector<uint8_t> before = Pixels(destination);
    // The most negative offset cannot be negated in 32 bits. Such a blit must write nothing.
    source.BlitFromRegion(INT32_MIN, 0, destination);
    source.BlitFromRegion(0, INT32_MIN, destination);
    EXPECT_EQ(Pixels(destination), before);

    source.FlipImageY();
    // Byte 1 holds the original row number, so the rows have swapped ends.
    EXPECT_EQ(source.GetRowPtr(0)[1], 2);
    EXPECT_EQ(source.GetRowPtr(2)[1], 0);

    LogCapture log;
    Image floats(2, 2, kTexFormatRGBAFloat);
    floats.ClearImage(ColorRGBA32(1, 2, 3, 4), kClearImageColor);
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"Clearing float images not supported in player"});
}

// The last argument chooses the rule for keeping the buffer: false accepts one that is large
// enough, true wants the exact size. Pointer equality shows which happened.
TEST(Image, SetSizeKeepsOrReplacesTheBuffer)
{
    Image image(8, 8, kTexFormatRGBA32);  // 256 + 16 bytes
    uint8_t* const first = image.GetImageData();
    image.SetSize(4, 4, kTexFormatRGB24, false);  // 48 + 16 fit: kept
    EXPECT_EQ(image.GetImageData(), first);
    EXPECT_EQ(image.GetRowBytes(), 12);
    image.SetSize(4, 4, kTexFormatRGB24, true);  // not exactly 272: a buffer of 64
    uint8_t* const exact = image.GetImageData();
    ASSERT_NE(exact, nullptr);
    image.SetSize(6, 2, kTexFormatRGBA32, true);  // 48 + 16, exactly the buffer: kept
    EXPECT_EQ(image.GetImageData(), exact);
    image.SetSize(64, 64, kTexFormatRGBA32, false);  // larger: replaced
    // Only non-null is checked, because a new allocation may land on an address that was just
    // freed.
    EXPECT_NE(image.GetImageData(), nullptr);
    EXPECT_EQ(image.GetWidth(), 64);
    image.SetSize(4, 4, kTexFormatDXT5, false);      // no image format: no buffer
    EXPECT_FALSE(image.HasData());
    EXPECT_EQ(image.GetFormat(), kTexFormatDXT5);
}

TEST(Image, AssignReformatAndMove)
{
    Image source(5, 3, kTexFormatRGBA32);
    FillRandom(source, 1);
    Image copy;
    copy.AssignFrom(source);
    EXPECT_EQ(copy.GetWidth(), 5);
    EXPECT_EQ(Pixels(copy), Pixels(source));

    // A view into the image's own buffer is copied out before resizing.
    Image self(6, 6, kTexFormatRGB24);
    FillRandom(self, 2);
    const ImageReference part = self.ClipImage(2, 3, 3, 2);
    // The expected pixels are taken first, as part points into the buffer that the next assignment
    // may replace. After that assignment part must not be read.
    Image expected;
    expected.AssignFrom(part);
    self.AssignFrom(part, true);
    EXPECT_EQ(self.GetWidth(), 3);
    EXPECT_EQ(self.GetHeight(), 2);
    EXPECT_EQ(Pixels(self), Pixels(expected));
    self.AssignFrom(self);
    EXPECT_EQ(Pixels(self), Pixels(expected));

    Image reformatted;
    reformatted.AssignFrom(source);
    reformatted.Reformat(5, 3, kTexFormatARGB32, kBlitCopy);
    ASSERT_EQ(reformatted.GetFormat(), kTexFormatARGB32);
    // Alpha moves from byte 3 in RGBA to byte 0 in ARGB, and red from byte 0 to byte 1.
    EXPECT_EQ(reformatted.GetRowPtr(2)[0], source.GetRowPtr(2)[3]);
    EXPECT_EQ(reformatted.GetRowPtr(2)[1], source.GetRowPtr(2)[0]);
    uint8_t* const data = reformatted.GetImageData();
    // With size and format unchanged the buffer stays in place, even though the blit mode differs.
    reformatted.Reformat(5, 3, kTexFormatARGB32, kBlitPointScale);
    EXPECT_EQ(reformatted.GetImageData(), data);

    // Moving hands over the buffer itself, so the address survives both moves and the source is
    // left without data.
    Image moved(std::move(reformatted));
    EXPECT_EQ(moved.GetImageData(), data);
    EXPECT_FALSE(reformatted.HasData());
    copy = std::move(moved);
    EXPECT_EQ(copy.GetImageData(), data);
}

TEST(BlitImage, HighQualityScalingFormats)
{
    struct Case
    {
        // The scaling field is the format in which the resampling is done; 0 means the pair cannot
        // be scaled this way. It may differ from both ends, as RGB24 does for RGB565 to RGB565.
        int32_t source, destination, scaling;
    };
    const Case cases[] = {
        {kTexFormatRGB565, kTexFormatRGB565, kTexFormatRGB24},     {kTexFormatARGB4444, kTexFormatRGB565, kTexFormatARGB32},
        {kTexFormatRGBA4444, kTexFormatRGB565, kTexFormatRGBA32},  {kTexFormatBGRA32, kTexFormatAlpha8, kTexFormatAlpha8},
        {kTexFormatRGBAFloat, kTexFormatARGBFloat, kTexFormatARGBFloat}, {kTexFormatRHalf, kTexFormatRHalf, 0},
        {kTexFormatRGBA32, kTexFormatRGBAHalf, kTexFormatRGBA32},  {kTexFormatABGR32, kTexFormatRGFloat, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetHighQualityScalingFormat(c.source, c.destination), c.scaling) << c.source << " " << c.destination;
}

TEST(BlitImage, HighQualityFiltersBySide)
{
    // Alpha8 64x64 -> 32x32 shrinks with Mitchell; 32x32 -> 32x64 keeps the
    // width and grows the height: cubic B-spline on both axes.
    struct Case
    {
        int32_t sourceWidth, sourceHeight, width, height;
        // The filter is chosen for each axis separately. In the 40x10 to 20x30 case the width
        // halves and takes Mitchell, while the height triples and takes the B-spline.
        stbir_filter horizontal, vertical;
    };
    const Case cases[] = {
        {64, 64, 32, 32, STBIR_FILTER_MITCHELL, STBIR_FILTER_MITCHELL},
        {32, 32, 32, 64, STBIR_FILTER_CUBICBSPLINE, STBIR_FILTER_CUBICBSPLINE},
        {40, 10, 20, 30, STBIR_FILTER_MITCHELL, STBIR_FILTER_CUBICBSPLINE},
    };
    for (const Case& c : cases)
    {
        Image source(c.sourceWidth, c.sourceHeight, kTexFormatAlpha8);
        FillRandom(source, 3);
        Image scaled(c.width, c.height, kTexFormatAlpha8);
        BlitImage(scaled, source, kBlitHighQualityScale);
        std::vector<uint8_t> expected(size_t(c.width) * c.height);
        // The comparison is byte for byte, so edge mode, colour space and filters must match what
        // the engine passes. Alpha8 has one byte per pixel, so the strides equal the widths.
        ASSERT_TRUE(stbir_resize(source.GetImageData(), c.sourceWidth, c.sourceHeight, c.sourceWidth, expected.data(),
                                 c.width, c.height, c.width, STBIR_TYPE_UINT8, 1, 0, 0, STBIR_EDGE_CLAMP,
                                 STBIR_EDGE_CLAMP, c.horizontal, c.vertical, STBIR_COLORSPACE_LINEAR, nullptr));
        EXPECT_EQ(Pixels(scaled), expected) << c.width << "x" << c.height;
    }
}

TEST(BlitImage, HighQualityConvertsThroughTheScalingFormat)
{
    // RGB565 to RGB565 goes through RGB24 on both sides.
    Image source(9, 7, kTexFormatRGB565);
    FillRandom(source, 4);
    Image scaled(5, 11, kTexFormatRGB565);
    BlitImage(scaled, source, kBlitHighQualityScale);

    // Repeats the conversion by hand: widen at 9x7, scale to 5x11, then narrow again. Narrowing
    // before scaling would lose precision and change the result.
    Image wide(9, 7, kTexFormatRGB24);
    BlitImage(wide, source, kBlitCopy);
    Image wideScaled(5, 11, kTexFormatRGB24);
    BlitImage(wideScaled, wide, kBlitHighQualityScale);
    Image expected(5, 11, kTexFormatRGB565);
    BlitImage(expected, wideScaled, kBlitCopy);
    EXPECT_EQ(Pixels(scaled), Pixels(expected));

    // One side in the scaling format: RGBA4444 -> RGBA32.
    Image nibbles(6, 6, kTexFormatRGBA4444);
    FillRandom(nibbles, 5);
    Image bytes(3, 3, kTexFormatRGBA32);
    BlitImage(bytes, nibbles, kBlitHighQualityScale);
    Image converted(6, 6, kTexFormatRGBA32);
    BlitImage(converted, nibbles, kBlitCopy);
    Image direct(3, 3, kTexFormatRGBA32);
    BlitImage(direct, converted, kBlitHighQualityScale);
    EXPECT_EQ(Pixels(bytes), Pixels(direct));

    // No scaling format, or a mode past 3: logged, destination untouched.
    LogCapture log;
    Image halves(4, 4, kTexFormatRHalf);
    FillRandom(halves, 6);
    Image target(2, 2, kTexFormatRHalf);
    // A different seed from the source, so an unwanted copy into the target would show.
    FillRandom(target, 7);
    const std::vector<uint8_t> before = Pixels(target);
    BlitImage(target, halves, kBlitHighQualityScale);
    BlitImage(target, halves, 4);
    EXPECT_EQ(Pixels(target), before);
    EXPECT_EQ(log.Messages().size(), 2u);
}

TEST(ImageOperations, PadImageBorderRepeatsTheLastPixelAndRow)
{
    Image image(4, 3, kTexFormatRGB24);
    FillRandom(image, 8);
    const std::vector<uint8_t> original = Pixels(image);
    PadImageBorder(image, 2, 2);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 4; ++x)
        {
            // Only the top-left 2x2 is valid, so coordinates stop at 1. Pixel (3, 2) must repeat
            // (1, 1), which starts at byte (1 * 4 + 1) * 3 = 15 of the original.
            const int32_t fromX = std::min(x, 1), fromY = std::min(y, 1);
            EXPECT_EQ(0, std::memcmp(image.GetRowPtr(y) + x * 3, &original[size_t(fromY * 4 + fromX) * 3], 3))
                << x << "," << y;
        }
    const std::vector<uint8_t> padded = Pixels(image);
    // A zero width leaves no last pixel to repeat, and an empty reference has no memory; both
    // calls must do nothing.
    PadImageBorder(image, 0, 2);
    PadImageBorder(ImageReference(), 1, 1);
    EXPECT_EQ(Pixels(image), padded);
}

TEST(ImageOperations, PadCompressedImageBlocks)
{
    // ETC 8-byte blocks: 6x6 (2x2 blocks) into 12x10 (3x3 blocks).
    std::vector<uint8_t> source(4 * 8);
    // Values 1 to 32 are distinct and never 0, so copied blocks cannot be mistaken for zero fill.
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = uint8_t(i + 1);
    std::vector<uint8_t> destination(9 * 8, 0xCD);
    PadCompressedImageBlocks(kTexFormatETC_RGB4, source.data(), 6, 6, destination.data(), 12, 10, true);
    std::vector<uint8_t> expected(9 * 8, 0);
    // Sizes round up to whole 4x4 blocks. Each source row of two blocks is 16 bytes, but a
    // destination row is 3 * 8 = 24, so the second row lands at byte 24.
    std::copy(source.begin(), source.begin() + 16, expected.begin());
    std::copy(source.begin() + 16, source.end(), expected.begin() + 24);
    EXPECT_EQ(destination, expected);

    // Without zero fill the rest stays; DXT5 blocks are 16 bytes.
    std::vector<uint8_t> dxt(2 * 16, 7);
    std::vector<uint8_t> grid(4 * 16, 0xCD);
    PadCompressedImageBlocks(kTexFormatDXT5, dxt.data(), 8, 4, grid.data(), 8, 8, false);
    // An 8x4 source is one row of two blocks, 32 bytes; byte 32 begins the second row, which must
    // keep its filler.
    EXPECT_EQ(std::count(grid.begin(), grid.end(), 7), 32);
    EXPECT_EQ(grid[32], 0xCD);

    LogCapture log;
    // The source is wider than the destination. The refusal must come before copying, since dxt
    // holds half the bytes an 8x8 source would need.
    PadCompressedImageBlocks(kTexFormatDXT5, dxt.data(), 8, 8, grid.data(), 4, 8, true);
    EXPECT_EQ(log.Messages().size(), 1u);
}

TEST(ImageOperations, MipChainsBlitEachLevelIntoTheNext)
{
    // 2D: every level is the bilinear blit of the one before.
    const int32_t levels = CalculateMipMapCount3D(6, 4, 1);
    // The one extra byte is a guard: it must still be 0xCD once the chain is written.
    std::vector<uint8_t> chain(CalculateImageMipMapSize(6, 4, kTexFormatRGBA32, levels) + 1, 0xCD);
    FillRandom(ImageReference(6, 4, 24, kTexFormatRGBA32, chain.data()), 9);
    GenerateMipMapChain(chain.data(), 6, 4, 1, kTexFormatRGBA32);
    size_t offset = 0;
    // Sizes halve, round down and stop at 1, giving 6x4, 3x2, 1x1. The offset moves past the
    // current level before the comparison, so it reads the next one: 96, then 96 + 24 = 120.
    for (int32_t i = 0, w = 6, h = 4; i + 1 < levels; ++i, w = std::max(w / 2, 1), h = std::max(h / 2, 1))
    {
        const int32_t nw = std::max(w / 2, 1), nh = std::max(h / 2, 1);
        Image expected(nw, nh, kTexFormatRGBA32);
        BlitImageWithMode(ImageReference(w, h, w * 4, kTexFormatRGBA32, chain.data() + offset), expected,
                          kBlitBilinearScale);
        offset += size_t(w) * h * 4;
        EXPECT_EQ(0, std::memcmp(chain.data() + offset, expected.GetImageData(), size_t(nw) * nh * 4)) << i;
    }
    EXPECT_EQ(chain.back(), 0xCD);

    // 3D: each slice of the next level averages the blits of two slices.
    std::vector<uint8_t> volume(16 + 2 + 1, 0);  // 2x2x4, 1x1x2, 1x1x1
    for (size_t i = 0; i < 16; ++i)
        volume[i] = uint8_t(i * 16 + 3);
    GenerateMipMapChain(volume.data(), 2, 2, 4, kTexFormatAlpha8);
    for (int32_t k = 0; k < 2; ++k)
    {
        Image a(1, 1, kTexFormatAlpha8), b(1, 1, kTexFormatAlpha8);
        // Slices are 4 bytes, so for k = 1 the pair starts at bytes 8 and 12.
        BlitImageWithMode(ImageReference(2, 2, 2, kTexFormatAlpha8, volume.data() + 8 * k), a, kBlitBilinearScale);
        BlitImageWithMode(ImageReference(2, 2, 2, kTexFormatAlpha8, volume.data() + 8 * k + 4), b, kBlitBilinearScale);
        // Both slices are rounded to bytes before averaging, and the shift rounds down: 5 and 6
        // give 5.
        EXPECT_EQ(volume[16 + k], uint8_t((a.GetImageData()[0] + b.GetImageData()[0]) >> 1)) << k;
    }
    EXPECT_EQ(volume[18], uint8_t((volume[16] + volume[17]) >> 1));

    LogCapture log;
    // A zero width and a compressed format are both refused, with one message for each call.
    GenerateMipMapChain(chain.data(), 0, 4, 1, kTexFormatRGBA32);
    GenerateMipMapChain(chain.data(), 4, 4, 1, kTexFormatDXT1);
    EXPECT_EQ(log.Messages().size(), 2u);
}
