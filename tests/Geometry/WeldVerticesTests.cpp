/*
 * Runs vertex welding on a cube with repeated corners, on meshes with nothing to merge and on an
 * index list that points past the vertices. WeldVertices changes positions and indices in place
 * and fills remap from old vertex to new, so the tests keep copies of the arrays to compare
 * against. The refusal test also sends console output through a hook into a shared string, where
 * it looks for the message.
 */
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Geometry/WeldVertices.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// A cube as meshes store it: 4 vertices per face, so each corner 3 times.
void MakeCube(std::vector<Vector3f>& positions, std::vector<uint16_t>& indices)
{
    // Each row holds the faces at 0 and 1 of one axis: z, then x, then y.
    const int faces[6][4][3] = {
        {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
        {{0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}}, {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}},
        {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, {{0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {0, 1, 1}},
    };
    for (int f = 0; f < 6; ++f)
    {
        // Taken before the face's corners are added: the second face has base 4 and gets the
        // indices 4 5 6 4 6 7.
        const uint16_t base = static_cast<uint16_t>(positions.size());
        for (const auto& c : faces[f])
            positions.emplace_back(float(c[0]), float(c[1]), float(c[2]));
        for (uint16_t k : {0, 1, 2, 0, 2, 3})
            indices.push_back(static_cast<uint16_t>(base + k));
    }
}

// Lines pile up across calls, so a test clears this before it installs the hook.
std::string s_Log;
int CaptureLine(int32_t, const char* format, va_list args)
{
    char line[1024];
    // A line longer than 1023 characters is cut, and still ends in a null.
    std::vsnprintf(line, sizeof(line), format, args);
    s_Log += line;
    return 0;
}
}

TEST(WeldVerticesTest, CubeOf24VerticesWeldsToItsEightCorners)
{
    std::vector<Vector3f> positions;
    std::vector<uint16_t> indices;
    MakeCube(positions, indices);
    const std::vector<Vector3f> original = positions;
    const std::vector<uint16_t> originalIndices = indices;
    std::vector<uint32_t> remap;

    ASSERT_TRUE(WeldVertices(positions, remap, indices));
    ASSERT_EQ(positions.size(), 8u);
    ASSERT_EQ(remap.size(), 24u);
    // Kept vertices in first-seen order: the first face's four corners first.
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(remap[i], i);
    for (size_t i = 0; i < 24; ++i)
        EXPECT_EQ(positions[remap[i]], original[i]) << i;
    // Welded indices carry new numbers, so they are compared through the positions they lead to.
    // Index 8, the third face's first corner, is (0, 0, 0) again and must lead to the same place
    // as index 0.
    for (size_t i = 0; i < indices.size(); ++i)
    {
        ASSERT_LT(indices[i], 8u);
        EXPECT_EQ(positions[indices[i]], original[originalIndices[i]]) << i;
    }
    // With exactly 8 positions left, no equal pair means each corner was kept once.
    for (size_t a = 0; a < 8; ++a)
        for (size_t b = a + 1; b < 8; ++b)
            EXPECT_NE(positions[a], positions[b]);
}

TEST(WeldVerticesTest, NothingToWeldReturnsFalseAndKeepsTheArrays)
{
    std::vector<Vector3f> positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    std::vector<uint16_t> indices = {0, 1, 2, 1, 3, 2};
    const auto keptPositions = positions;
    const auto keptIndices = indices;
    std::vector<uint32_t> remap;
    EXPECT_FALSE(WeldVertices(positions, remap, indices));
    EXPECT_EQ(positions, keptPositions);
    EXPECT_EQ(indices, keptIndices);

    std::vector<Vector3f> one = {{1, 2, 3}};
    std::vector<Vector3f> none;
    std::vector<uint16_t> noIndices;
    EXPECT_FALSE(WeldVertices(one, remap, noIndices));
    EXPECT_FALSE(WeldVertices(none, remap, noIndices));
}

TEST(WeldVerticesTest, IndexAtOrAboveTheVertexCountIsRefusedWithArraysUnchanged)
{
    // Vertices 0 and 2 are equal, so this is not the nothing-to-weld case: the false below answers
    // index 3, which equals the vertex count.
    std::vector<Vector3f> positions = {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}};
    std::vector<uint16_t> indices = {0, 1, 2, 0, 2, 3};
    const auto keptPositions = positions;
    const auto keptIndices = indices;
    std::vector<uint32_t> remap;

    s_Log.clear();
    LogConsoleHook previous = GetConsoleHook();
    SetConsoleHook(&CaptureLine);
    const bool welded = WeldVertices(positions, remap, indices);
    // The earlier hook goes back before the checks, so only output of the weld is captured and
    // later tests log as before.
    SetConsoleHook(previous);

    EXPECT_FALSE(welded);
    EXPECT_EQ(positions, keptPositions);
    EXPECT_EQ(indices, keptIndices);
    EXPECT_NE(s_Log.find("triangle index 3 at position 5"), std::string::npos) << s_Log;
}
