/*
 * Pins down the byte order and rounding of packed colours and the size left by rectangle
 * intersections.
 */
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(ColorRGBA32, PacksRedInTheLowByte)
{
    const ColorRGBA32 c(0x11, 0x22, 0x33, 0x44);
    EXPECT_EQ(c.GetUInt32(), 0x44332211u);
    EXPECT_EQ(ColorRGBA32(0x44332211u), c);
    // The packed integer is also the memory layout the vertex kernels copy.
    uint32_t bytes;
    std::memcpy(&bytes, &c, 4);
    EXPECT_EQ(bytes, 0x44332211u);
}

TEST(ColorRGBA32, FromFloatClampsAndRounds)
{
    // 0.5 scales to 127.5 and rounds up to 128, while 0.998 below gives 254.49 and rounds down;
    // NaN becomes 0.
    const ColorRGBA32 c(ColorRGBAf(-1.0f, 0.5f, 2.0f, std::nanf("")));
    EXPECT_EQ(c, ColorRGBA32(0, 128, 255, 0));
    EXPECT_EQ(ColorRGBA32(ColorRGBAf(1.0f / 255.0f, 0.998f, 0, 1)), ColorRGBA32(1, 254, 0, 255));
}

TEST(Rect, IntersectClampsToEmpty)
{
    Rectf r(0, 0, 10, 10);
    r.Intersect(Rectf(5, -5, 10, 10));
    EXPECT_EQ(r, Rectf(5, 0, 5, 5));
    // Nothing overlaps here, so both sizes must stop at zero instead of going negative.
    r.Intersect(Rectf(20, 20, 1, 1));
    EXPECT_EQ(r.width, 0.0f);
    EXPECT_EQ(r.height, 0.0f);
    EXPECT_TRUE(r.IsEmpty());
}
