/*
 * Fills a test image with random pixels suited to its format: floats, halves or plain bytes.
 * Drawing real values for the float formats keeps special cases deliberate instead of leaving them
 * to random bit patterns.
 */
#include "tests/Image/ImageTestSupport.h"

#include "Runtime/Image/HalfFloat.h"

namespace
{
float RandomFloat(std::mt19937& rng)
{
    // Infinity, NaN and negative zero each take about one draw in 64.
    const uint32_t pick = rng() % 64;
    if (pick == 0)
        return std::numeric_limits<float>::infinity();
    if (pick == 1)
        return std::numeric_limits<float>::quiet_NaN();
    if (pick == 2)
        return -0.0f;
    // The range passes both ends of 0 to 1, so clamping gets exercised too.
    return std::uniform_real_distribution<float>(-0.25f, 1.25f)(rng);
}
}

void TestImage::FillRandom(std::mt19937& rng)
{
    const bool half = IsHalfTextureFormat(m_Format);
    const bool single = IsFloatTextureFormat(m_Format);
    for (int32_t y = 0; y < m_Height; ++y)
    {
        uint8_t* row = Pixel(0, y);
        const int32_t bytes = m_Width * m_PixelBytes;
        if (single)
            for (int32_t i = 0; i < bytes; i += 4)
            {
                const float v = RandomFloat(rng);
                std::memcpy(row + i, &v, 4);
            }
        else if (half)
            for (int32_t i = 0; i < bytes; i += 2)
            {
                const uint16_t v = FloatToHalfRounded(RandomFloat(rng));
                std::memcpy(row + i, &v, 2);
            }
        else
            for (int32_t i = 0; i < bytes; ++i)
                row[i] = uint8_t(rng());
    }
}
