/*
 * Supplies input for tests of compressed images: single blocks or words written into a buffer,
 * repeatable random bytes, and ASTC blocks paired with the astcenc library's own decoding as the
 * expected result.
 */
#include "tests/Image/CompressedTestData.h"

#include <astcenc.h>

#include <cstring>
#include <random>

// Each block takes 8 bytes, modulation word first and colour word second, both in the machine's
// byte order. The buffer must already reach index * 8 + 8 bytes.
void PutPVRTCBlock(std::vector<uint8_t>& data, size_t index, uint32_t modulation, uint32_t color)
{
    std::memcpy(&data[index * 8], &modulation, 4);
    std::memcpy(&data[index * 8 + 4], &color, 4);
}

void PutBigEndian64(std::vector<uint8_t>& data, size_t offset, uint64_t word)
{
    for (int32_t i = 0; i < 8; ++i)
        data[offset + i] = uint8_t(word >> (56 - 8 * i));
}

std::vector<uint8_t> RandomBytes(size_t count, uint32_t seed)
{
    // The standard fixes this generator's output, so a seed gives the same bytes on every run.
    std::mt19937 rng(seed);
    std::vector<uint8_t> bytes(count);
    for (uint8_t& b : bytes)
        b = uint8_t(rng());
    return bytes;
}

ASTCReference EncodeWithAstcenc(int32_t width, int32_t height, int32_t edge)
{
    // Stays empty if any astcenc step fails, so callers can detect failure by checking for empty
    // blocks.
    ASTCReference out;
    std::vector<uint8_t> picture(size_t(width) * height * 4);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
        {
            uint8_t* p = &picture[(size_t(y) * width + x) * 4];
            p[0] = uint8_t(x * 255 / width);
            p[1] = uint8_t(y * 255 / height);
            p[2] = uint8_t((x * y) & 0xFF);
            p[3] = uint8_t(255 - x * 7);
        }
    astcenc_config config;
    astcenc_context* context = nullptr;
    if (astcenc_config_init(ASTCENC_PRF_LDR, unsigned(edge), unsigned(edge), 1, ASTCENC_PRE_FASTEST, 0, &config) !=
            ASTCENC_SUCCESS ||
        astcenc_context_alloc(&config, 1, &context) != ASTCENC_SUCCESS)
        return out;
    const astcenc_swizzle identity = {ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
    void* slice = picture.data();
    astcenc_image image = {unsigned(width), unsigned(height), 1, ASTCENC_TYPE_U8, &slice};
    // Partial blocks count as whole: width 10 with edge 4 gives 3 blocks across, at 16 bytes each.
    std::vector<uint8_t> blocks(size_t((width + edge - 1) / edge) * ((height + edge - 1) / edge) * 16);
    std::vector<uint8_t> decoded(size_t(width) * height * 4);
    bool ok = astcenc_compress_image(context, &image, &identity, blocks.data(), blocks.size(), 0) == ASTCENC_SUCCESS;
    // The image descriptor points at this variable, so changing it sends the decoded pixels to the
    // new buffer instead of over the source picture.
    slice = decoded.data();
    ok = ok && astcenc_decompress_image(context, blocks.data(), blocks.size(), &image, &identity, 0) == ASTCENC_SUCCESS;
    astcenc_context_free(context);
    if (ok)
    {
        out.blocks = std::move(blocks);
        out.decoded = std::move(decoded);
    }
    return out;
}
