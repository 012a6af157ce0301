#pragma once
// Helpers of the image suites: a capture of logged messages, and test
// images whose buffers end exactly at their last pixel and whose row gaps
// are poisoned under AddressSanitizer, so a read or write past any row is
// reported.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "Runtime/Image/ImageReference.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "tests/Support/LogCapture.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define TAVIX_TEST_POISON(addr, size) ASAN_POISON_MEMORY_REGION((addr), (size))
#define TAVIX_TEST_UNPOISON(addr, size) ASAN_UNPOISON_MEMORY_REGION((addr), (size))
#else
#define TAVIX_TEST_POISON(addr, size) ((void)(addr), (void)(size))
#define TAVIX_TEST_UNPOISON(addr, size) ((void)(addr), (void)(size))
#endif

// Rows of width x bytes per pixel, each followed by a poisoned gap of at
// least 8 bytes (none after the last row).
class TestImage
{
public:
    TestImage(int32_t width, int32_t height, int32_t format)
        : m_Width(width), m_Height(height), m_Format(format), m_PixelBytes(GetBytesPerPixel(format))
    {
        const int32_t used = width * m_PixelBytes;
        m_RowBytes = (used + 7) / 8 * 8 + 8;
        m_Buffer.assign(size_t(m_RowBytes) * (height - 1) + used, 0xCD);
        for (int32_t y = 0; y + 1 < height; ++y)
            TAVIX_TEST_POISON(m_Buffer.data() + size_t(y) * m_RowBytes + used, m_RowBytes - used);
    }
    ~TestImage() { TAVIX_TEST_UNPOISON(m_Buffer.data(), m_Buffer.size()); }
    TestImage(const TestImage&) = delete;
    TestImage& operator=(const TestImage&) = delete;

    ImageReference View() { return ImageReference(m_Width, m_Height, m_RowBytes, m_Format, m_Buffer.data()); }
    uint8_t* Pixel(int32_t x, int32_t y) { return m_Buffer.data() + size_t(y) * m_RowBytes + size_t(x) * m_PixelBytes; }
    int32_t Width() const { return m_Width; }
    int32_t Height() const { return m_Height; }
    int32_t Format() const { return m_Format; }
    int32_t PixelBytes() const { return m_PixelBytes; }

    // The pixels, rows packed.
    std::vector<uint8_t> Packed()
    {
        std::vector<uint8_t> out;
        for (int32_t y = 0; y < m_Height; ++y)
            out.insert(out.end(), Pixel(0, y), Pixel(0, y) + m_Width * m_PixelBytes);
        return out;
    }
    void SetPacked(const std::vector<uint8_t>& pixels)
    {
        ASSERT_EQ(pixels.size(), size_t(m_Width) * m_Height * m_PixelBytes);
        for (int32_t y = 0; y < m_Height; ++y)
            std::memcpy(Pixel(0, y), &pixels[size_t(y) * m_Width * m_PixelBytes], size_t(m_Width) * m_PixelBytes);
    }
    // Random bytes; float and half formats get values in [-0.25, 1.25]
    // with a few infinities and NaNs.
    void FillRandom(std::mt19937& rng);

private:
    int32_t m_Width;
    int32_t m_Height;
    int32_t m_Format;
    int32_t m_PixelBytes;
    int32_t m_RowBytes = 0;
    std::vector<uint8_t> m_Buffer;
};

// Every format an image view accepts.
inline std::vector<int32_t> AllImageFormats()
{
    std::vector<int32_t> formats;
    for (int32_t f = 0; f <= 1001; ++f)
        if (IsImageFormat(f))
            formats.push_back(f);
    return formats;
}

// The integer formats of the converters.
inline const std::vector<int32_t>& IntegerFormats()
{
    static const std::vector<int32_t> formats = {1001, 1, 7, 3, 2, 5, 8, 1000, 13, 14, 4};
    return formats;
}
// The float and half formats.
inline const std::vector<int32_t>& FloatFormats()
{
    static const std::vector<int32_t> formats = {18, 19, 23, 20, 6, 15, 16, 17};
    return formats;
}
