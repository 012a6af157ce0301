// Writes the seeds of the image fuzz targets (fuzz_decode_pvrtc,
// fuzz_decode_etc, fuzz_decode_astc, fuzz_texture_pixels) with the image
// tests' data helpers:
//   decoder_fuzz_seeds <corpus folder>

#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Image/TextureFormat.h"
#include "fuzz/DecoderFuzzSupport.h"
#include "tests/Image/CompressedTestData.h"

namespace
{
// The index is the seed's position in its list, so inserting a seed in the middle renames the
// later ones. The target's folder must already exist.
bool WriteSeed(const std::string& folder, const char* target, int index, const std::vector<uint8_t>& bytes)
{
    const std::string path = folder + "/" + target + "/seed" + std::to_string(index);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

// The header is taken by value, so the data is appended to a private copy that is then returned.
std::vector<uint8_t> Seed(std::vector<uint8_t> header, const std::vector<uint8_t>& data)
{
    header.insert(header.end(), data.begin(), data.end());
    return header;
}

// The texture-pixels header: format index, sides less one, rectangle, u, v,
// clamp.
std::vector<uint8_t> PixelsHeader(uint8_t formatIndex, int32_t width, int32_t height, int32_t x, int32_t y, int32_t w,
                                  int32_t h, float u, float v, bool clamp)
{
    std::vector<uint8_t> bytes = {formatIndex};
    // Each value is cut to 16 bits, low byte first. A width of 20 is stored as 19, giving 13 00,
    // and an x of -1 gives FF FF. With the format byte, two floats and the clamp byte the header
    // is 22 bytes long.
    for (int32_t value : {width - 1, height - 1, x, y, w, h})
    {
        bytes.push_back(uint8_t(value));
        bytes.push_back(uint8_t(value >> 8));
    }
    for (float f : {u, v})
    {
        uint8_t raw[4];
        // Copies the bits of the float unchanged, in the byte order of the host.
        std::memcpy(raw, &f, 4);
        bytes.insert(bytes.end(), raw, raw + 4);
    }
    bytes.push_back(clamp ? 1 : 0);
    return bytes;
}
}

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    bool ok = true;

    // PVRTC: punch-through 4bpp blocks, interpolated 2bpp blocks, random
    // levels (one not a power of two), smaller and larger destinations.
    {
        // An 8x8 level at 4 bits per pixel is four blocks of 8 bytes, hence 32.
        std::vector<uint8_t> punch(32);
        // The colour word works out to 0x83FFFC01: opaque cyan in the high half, opaque red in the
        // low half, and bit 0 set to select the punch-through mode. 0xAAAAAAAA gives each pixel
        // the modulation value 2, which is the transparent one in that mode.
        for (size_t i = 0; i < 4; ++i)
            PutPVRTCBlock(punch, i, 0xAAAAAAAAu, (0x8000u | 31 << 5 | 31) << 16 | 0x8000u | 31 << 10 | 1);
        // A 16x8 level at 2 bits per pixel is also four blocks. Here bit 0 of the colour word
        // selects the interpolated modulation.
        std::vector<uint8_t> interpolated(32);
        for (size_t i = 0; i < 4; ++i)
            PutPVRTCBlock(interpolated, i, 0x00EF00FFu, 0xFFFF8001u);
        // Data lengths follow the level sizes, such as 32x32 at 4 bits giving 512 bytes. The 4x2
        // level still gets 32 bytes, because PVRTC stores at least two blocks by two.
        const std::vector<std::vector<uint8_t>> seeds = {
            Seed(DecoderFuzzHeader(3, 8, 8, 8, 8), punch),
            Seed(DecoderFuzzHeader(0, 16, 8, 16, 8), interpolated),
            Seed(DecoderFuzzHeader(2, 32, 32, 20, 40), RandomBytes(512, 1)),
            Seed(DecoderFuzzHeader(1, 64, 16, 64, 16), RandomBytes(256, 2)),
            Seed(DecoderFuzzHeader(2, 4, 2, 4, 2), RandomBytes(32, 3)),
            Seed(DecoderFuzzHeader(2, 12, 8, 12, 8), RandomBytes(64, 4)),
        };
        for (size_t i = 0; i < seeds.size(); ++i)
            ok &= WriteSeed(folder, "fuzz_decode_pvrtc", int(i), seeds[i]);
    }

    // ETC, EAC and ETC2: random levels of every format, the 6x6 ETC level at
    // its 18 bytes, hand-made T-mode and punch-through blocks.
    {
        std::vector<std::vector<uint8_t>> seeds;
        // 13x7 pixels touch 4x2 blocks, at most 128 bytes with 16-byte blocks, so 256 bytes are
        // enough for each selector. Neither side is a multiple of four, and the destination is
        // wider but shorter than the image.
        for (uint8_t selector = 0; selector < 8; ++selector)
            seeds.push_back(Seed(DecoderFuzzHeader(selector, 13, 7, 16, 5), RandomBytes(256, 10 + selector)));
        // 36 pixels at 4 bits are 18 bytes, while the four blocks that a 6x6 level touches would
        // take 32.
        seeds.push_back(Seed(DecoderFuzzHeader(0, 6, 6, 6, 6), RandomBytes(18, 20)));
        std::vector<uint8_t> blocks(16);
        // The red byte 0xFB holds base 31 and difference +3. Their sum, 34, overflows five bits,
        // and that is how ETC2 marks a T-mode block.
        PutBigEndian64(blocks, 0, 0xFB000002'00000000ull);
        // Bit 33 is clear, which marks a non-opaque block in the punch-through format, and the
        // index bits give each pixel index 2, the transparent one.
        PutBigEndian64(blocks, 8, 0x80808000'FFFF0000ull);
        seeds.push_back(Seed(DecoderFuzzHeader(5, 8, 4, 8, 4), blocks));
        seeds.push_back(Seed(DecoderFuzzHeader(6, 8, 4, 8, 4), blocks));
        for (size_t i = 0; i < seeds.size(); ++i)
            ok &= WriteSeed(folder, "fuzz_decode_etc", int(i), seeds[i]);
    }

    // ASTC: astcenc's encodings of one picture at several block sizes, one
    // cut short.
    {
        std::vector<std::vector<uint8_t>> seeds;
        for (int32_t format : {kTexFormatASTC_RGBA_4x4, kTexFormatASTC_RGB_6x6, kTexFormatASTC_RGBA_8x8,
                               kTexFormatASTC_RGB_12x12})
        {
            const int32_t edge = GetASTCBlockEdge(format);
            const ASTCReference encoded = EncodeWithAstcenc(37, 21, edge);
            // The selector is the distance from the first ASTC constant, so it depends on the
            // order of the format constants. 37x21 is no multiple of the block edges used here, so
            // the last column and row of blocks are only partly covered.
            seeds.push_back(Seed(DecoderFuzzHeader(uint8_t(format - kTexFormatASTC_RGB_4x4), 37, 21, 30, 25),
                                 encoded.blocks));
        }
        std::vector<uint8_t> cut = EncodeWithAstcenc(20, 20, 5).blocks;
        // 20x20 pixels in 5x5 blocks are 16 blocks or 256 bytes; the cut leaves 131, which is
        // eight whole blocks and 3 bytes of the ninth.
        cut.resize(cut.size() / 2 + 3);
        seeds.push_back(Seed(DecoderFuzzHeader(1, 20, 20, 20, 20), cut));
        for (size_t i = 0; i < seeds.size(); ++i)
            ok &= WriteSeed(folder, "fuzz_decode_astc", int(i), seeds[i]);
    }

    // Texture pixels: rectangles inside and across blocks, whole PVRTC
    // levels, uncompressed levels.
    {
        // The rectangles include edge cases: the single last pixel of a 6x6 level, with u and v
        // outside 0 to 1, and one on an 8-wide level that starts at x = -1 and is 10 wide, so it
        // sticks out by one pixel on both sides.
        const std::vector<std::vector<uint8_t>> seeds = {
            Seed(PixelsHeader(3, 20, 16, 3, 5, 13, 7, 0.4f, 0.7f, false), RandomBytes(320, 30)),
            Seed(PixelsHeader(5, 37, 21, 7, 8, 10, 9, 0.99f, 0.5f, true), EncodeWithAstcenc(37, 21, 6).blocks),
            Seed(PixelsHeader(9, 32, 16, 0, 0, 32, 16, 0.1f, 0.1f, false), RandomBytes(256, 31)),
            Seed(PixelsHeader(0, 6, 6, 5, 5, 1, 1, -0.5f, 2.5f, false), RandomBytes(18, 32)),
            Seed(PixelsHeader(11, 8, 4, -1, 0, 10, 1, 0.75f, 0.0f, false), RandomBytes(128, 33)),
            Seed(PixelsHeader(13, 4, 4, 1, 1, 2, 2, 0.5f, 0.5f, true), RandomBytes(128, 34)),
        };
        for (size_t i = 0; i < seeds.size(); ++i)
            ok &= WriteSeed(folder, "fuzz_texture_pixels", int(i), seeds[i]);
    }
    return ok ? 0 : 1;
}
