/*
 * Checks that counting a strip's triangles and converting it to a list agree on the size, keep the
 * winding and skip triangles with a repeated index.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Geometry/TriangleStrip.h"

namespace
{
std::vector<uint16_t> Convert(const std::vector<uint16_t>& strip)
{
    const int32_t triangles = CountTrianglesInStrip(strip.data(), int32_t(strip.size()));
    // A strip without triangles still gets the guard, so back() is valid.
    std::vector<uint16_t> list(size_t(triangles) * 3 + 1, 0xBEEF); // one guard entry
    EXPECT_EQ(triangles * 3, ConvertStripToTriangleList(strip.data(), int32_t(strip.size()), list.data()));
    EXPECT_EQ(0xBEEF, list.back()) << "wrote past the counted size";
    list.pop_back();
    return list;
}
}

TEST(TriangleStrip, ConvertsKeepingTheWindingAndDroppingJoints)
{
    struct Case
    {
        std::vector<uint16_t> strip;
        std::vector<uint16_t> list;
    };
    // In 0 1 2 3 the second triangle starts at odd position 1, so its first two indices swap: 1 2
    // 3 becomes 2 1 3.
    const Case cases[] = {
        {{0, 1, 2, 3}, {0, 1, 2, 2, 1, 3}},
        // Positions 1 and 2 are a joint; position 3 is odd.
        {{0, 1, 2, 2, 3, 4}, {0, 1, 2, 3, 2, 4}},
        {{5, 5, 5, 5}, {}},
        {{7, 8, 7}, {}},
        {{0, 1}, {}},
        {{}, {}},
        {{65535, 0, 65534, 1, 65533}, {65535, 0, 65534, 65534, 0, 1, 65534, 1, 65533}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.list, Convert(c.strip)) << c.strip.size();
    EXPECT_EQ(0, CountTrianglesInStrip(nullptr, 5));
}
