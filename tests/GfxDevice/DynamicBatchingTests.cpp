/*
 * Drives dynamic batching through a recording device and reads back the resulting draw, its
 * vertices and indices, the statistics and the logged errors. BeginDynamicBatching sets the vertex
 * size, the room for vertices and indices and the topology; each accepted DynamicBatchMesh then
 * adds its transformed vertices and shifted indices, and EndDynamicBatching issues the draw. A
 * refused mesh leaves the rest of the batch as it was. The last tests call the copying helpers
 * directly, to reach strip joins, copy lengths and channel masks one by one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/DynamicBatching.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "tests/GfxDevice/GfxDeviceTestSupport.h"

namespace
{
// Meshes of position + colour (4 bytes): 16 bytes a vertex.
struct MeshVertex
{
    // The position fills bytes 0 to 11 and the colour bytes 12 to 15. The offsets in MeshData and
    // the copies back out of recorded draws rely on this layout.
    float x, y, z;
    uint32_t color;
};

DynamicBatchMeshData MeshData(const std::vector<MeshVertex>& vertices)
{
    DynamicBatchMeshData data;
    // Points into the caller's vector, which must stay alive and unresized until the mesh has been
    // batched.
    data.vertices = reinterpret_cast<const uint8_t*>(vertices.data());
    data.stride = sizeof(MeshVertex);
    data.extraOffset = 12;
    data.extraBytes = 4;
    return data;
}

std::vector<MeshVertex> Vertices(int32_t count)
{
    std::vector<MeshVertex> vertices;
    // Both x and the colour carry the vertex number, so a batched vertex can be traced to its
    // source: vertex 2 has x = 2 and colour 0xFF000002.
    for (int32_t i = 0; i < count; ++i)
        vertices.push_back(MeshVertex{float(i), 0.0f, 0.0f, 0xFF000000u | uint32_t(i)});
    return vertices;
}

const uint32_t kChannels = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);

Matrix4x4f Translation(float x)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(x, 0.0f, 0.0f));
    return m;
}
}

TEST(DynamicBatching, StripMeshesAreJoinedByDegenerateIndices)
{
    RecordingGfxDevice device;
    const std::vector<MeshVertex> vertices = Vertices(8);
    const uint16_t first[3] = {0, 1, 2};     // odd: its last index repeats
    const uint16_t second[4] = {4, 5, 6, 7}; // from vertex 4 of the same mesh data
    Matrix4x4f identity;
    identity.SetIdentity();
    device.BeginDynamicBatching(VertexChannelBindings(), kChannels, 16, nullptr, 64, 64, kPrimitiveTriangleStrip);
    device.DynamicBatchMesh(identity, MeshData(vertices), 0, 3, first, 3, 0);
    // The first vertex, 4, is taken off each index and the 3 vertices already in the batch are
    // added, so 4 5 6 7 become 3 4 5 6.
    device.DynamicBatchMesh(identity, MeshData(vertices), 4, 4, second, 4, 0);
    device.EndDynamicBatching(kNoScaleTransform);

    ASSERT_EQ(device.GetDraws().size(), 1u);
    const RecordedDraw& draw = device.GetDraws()[0];
    EXPECT_EQ(draw.topology, kPrimitiveTriangleStrip);
    EXPECT_EQ(draw.vertexCount, 7u);
    // 0 1 2, the repeated 2, the joining pair (2, 3), then 3 4 5 6.
    EXPECT_EQ(draw.indices, (std::vector<uint16_t>{0, 1, 2, 2, 2, 3, 3, 4, 5, 6}));
    const GfxBatchStats& stats = device.GetFrameStats().GetDrawStats().dynamicBatching;
    EXPECT_EQ(stats.batches, 1u);
    EXPECT_EQ(stats.objects, 2u);
    EXPECT_EQ(stats.vertices, 7u);
    // A strip of 10 indices counts as 10 - 2 = 8 primitives, the degenerate ones included.
    EXPECT_EQ(stats.primitives, 8u);
    // The batch is drawn in world space.
    EXPECT_EQ(LogEntries(device, {"SetWorldMatrixAndType"}).size(), 1u);
}

TEST(DynamicBatching, QuadsBecomeTrianglesAndVerticesAreTransformed)
{
    RecordingGfxDevice device;
    const std::vector<MeshVertex> vertices = Vertices(4);
    const uint16_t quad[4] = {0, 1, 2, 3};
    // The room for 8 indices is counted in quad corners: the two quads fit although they come out
    // as 12 triangle indices.
    device.BeginDynamicBatching(VertexChannelBindings(), kChannels, 16, nullptr, 8, 8, kPrimitiveQuads);
    device.DynamicBatchMesh(Translation(10.0f), MeshData(vertices), 0, 4, quad, 4, 0);
    device.DynamicBatchMesh(Translation(20.0f), MeshData(vertices), 0, 4, quad, 4, 0);
    device.EndDynamicBatching(kNoScaleTransform);

    ASSERT_EQ(device.GetDraws().size(), 1u);
    const RecordedDraw& draw = device.GetDraws()[0];
    EXPECT_EQ(draw.topology, kPrimitiveTriangles);
    // A quad a b c d becomes a b c and a c d; the second quad's indices are shifted by the first
    // one's 4 vertices.
    EXPECT_EQ(draw.indices, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
    // Stops the test on a wrong size, because the copy below reads all 128 bytes.
    ASSERT_EQ(draw.vertices.size(), 8u * 16);
    MeshVertex v[8];
    std::memcpy(v, draw.vertices.data(), sizeof(v));
    // Vertex 1 belongs to the first mesh, 1 + 10 = 11. Vertex 6 is vertex 2 of the second, 2 + 20
    // = 22.
    EXPECT_EQ(v[1].x, 11.0f);
    EXPECT_EQ(v[6].x, 22.0f);
    EXPECT_EQ(v[6].color, vertices[2].color);
    EXPECT_EQ(device.GetFrameStats().GetDrawStats().dynamicBatching.primitives, 4u);
}

TEST(DynamicBatching, AMeshPastTheReservedCapacityIsDroppedWithAnError)
{
    GfxLogCapture log;
    RecordingGfxDevice device;
    const std::vector<MeshVertex> vertices = Vertices(6);
    const uint16_t triangle[3] = {0, 1, 2};
    Matrix4x4f identity;
    identity.SetIdentity();
    // The 6 indices are enough for both triangles, so it is the limit of 5 vertices that turns the
    // second mesh away.
    device.BeginDynamicBatching(VertexChannelBindings(), kChannels, 16, nullptr, 5, 6, kPrimitiveTriangles);
    device.DynamicBatchMesh(identity, MeshData(vertices), 0, 3, triangle, 3, 0);
    device.DynamicBatchMesh(identity, MeshData(vertices), 0, 3, triangle, 3, 0);  // 6 vertices > 5
    device.EndDynamicBatching(kNoScaleTransform);
    EXPECT_TRUE(log.Contains("does not fit the batch"));
    ASSERT_EQ(device.GetDraws().size(), 1u);
    EXPECT_EQ(device.GetDraws()[0].vertexCount, 3u);
    EXPECT_EQ(device.GetFrameStats().GetDrawStats().dynamicBatching.objects, 1u);

    // A vertex format other than the batch's is refused too.
    DynamicBatchMeshData wide = MeshData(vertices);
    // 12 bytes of position and 8 extra make 20 bytes, against the 16 given to
    // BeginDynamicBatching.
    wide.extraBytes = 8;
    device.BeginDynamicBatching(VertexChannelBindings(), kChannels, 16, nullptr, 64, 64, kPrimitiveTriangles);
    device.DynamicBatchMesh(identity, wide, 0, 3, triangle, 3, 0);
    device.EndDynamicBatching(kNoScaleTransform);
    EXPECT_TRUE(log.Contains("does not fit the batch's 16 bytes"));
    // Still the one draw from before: a batch whose only mesh was refused issues none.
    EXPECT_EQ(device.GetDraws().size(), 1u);

    // So is a mesh whose extra data would be read past its own vertex.
    DynamicBatchMeshData overrun = MeshData(vertices);
    // The vertex still comes to 12 + 4 = 16 bytes, so the batch's size matches. The extra bytes
    // would end at 14 + 4 = 18, though, past the stride of 16.
    overrun.extraOffset = 14;
    device.BeginDynamicBatching(VertexChannelBindings(), kChannels, 16, nullptr, 64, 64, kPrimitiveTriangles);
    device.DynamicBatchMesh(identity, overrun, 0, 3, triangle, 3, 0);
    device.EndDynamicBatching(kNoScaleTransform);
    EXPECT_TRUE(log.Contains("(stride 16) does not fit"));
    EXPECT_EQ(device.GetDraws().size(), 1u);
}

// The checks and the vertex routine are chosen once for a run of meshes of
// one layout: a change of layout is checked again, and a refused layout is
// refused each time it comes.
TEST(DynamicBatching, EachLayoutOfAListBatchIsCheckedAndCopiedWithItsOwnStride)
{
    GfxLogCapture log;
    RecordingGfxDevice device;
    const std::vector<MeshVertex> vertices = Vertices(3);
    // The padding moves the colour to byte 16 and the stride to 20, while the batch still takes 16
    // bytes a vertex. Copying with the first mesh's stride or offset would give wrong positions or
    // the padding value 7 as colour.
    struct PaddedVertex
    {
        float x, y, z;
        uint32_t padding;
        uint32_t color;
    };
    const PaddedVertex padded[3] = {{0, 0, 0, 7, 0xAA000000u}, {1, 0, 0, 7, 0xAA000001u}, {2, 0, 0, 7, 0xAA000002u}};
    DynamicBatchMeshData paddedMesh;
    paddedMesh.vertices = reinterpret_cast<const uint8_t*>(padded);
    paddedMesh.stride = sizeof(PaddedVertex);
    paddedMesh.extraOffset = 16;
    paddedMesh.extraBytes = 4;
    DynamicBatchMeshData overrun = MeshData(vertices);
    overrun.extraOffset = 14;
    const uint16_t triangle[3] = {0, 1, 2};
    device.BeginDynamicBatching(VertexChannelBindings(), kChannels, 16, nullptr, 64, 64, kPrimitiveTriangles);
    device.DynamicBatchMesh(Translation(10.0f), MeshData(vertices), 0, 3, triangle, 3, 0);
    device.DynamicBatchMesh(Translation(20.0f), paddedMesh, 0, 3, triangle, 3, 0);
    // From here refused and accepted layouts alternate. A check result carried over from the
    // previous mesh would either drop the mesh at 40 or let the one at 50 in.
    device.DynamicBatchMesh(Translation(30.0f), overrun, 0, 3, triangle, 3, 0);
    device.DynamicBatchMesh(Translation(40.0f), MeshData(vertices), 0, 3, triangle, 3, 0);
    device.DynamicBatchMesh(Translation(50.0f), overrun, 0, 3, triangle, 3, 0);
    device.EndDynamicBatching(kNoScaleTransform);

    const std::vector<std::string> messages = log.Messages();
    // One message for each of the two refusals, at 30 and at 50.
    EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                            [](const std::string& m) { return m.find("(stride 16) does not fit") != std::string::npos; }),
              2);
    ASSERT_EQ(device.GetDraws().size(), 1u);
    const RecordedDraw& draw = device.GetDraws()[0];
    // Refused meshes leave no gap: the mesh at 40 follows directly with vertices 6 to 8.
    EXPECT_EQ(draw.indices, (std::vector<uint16_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    ASSERT_EQ(draw.vertices.size(), 9u * 16);
    MeshVertex v[9];
    std::memcpy(v, draw.vertices.data(), sizeof(v));
    const float x[9] = {10, 11, 12, 20, 21, 22, 40, 41, 42};
    const uint32_t color[9] = {0xFF000000u, 0xFF000001u, 0xFF000002u, 0xAA000000u, 0xAA000001u,
                               0xAA000002u, 0xFF000000u, 0xFF000001u, 0xFF000002u};
    for (int i = 0; i < 9; ++i)
    {
        EXPECT_EQ(v[i].x, x[i]) << i;
        EXPECT_EQ(v[i].color, color[i]) << i;
    }
    EXPECT_EQ(device.GetFrameStats().GetDrawStats().dynamicBatching.objects, 3u);
}

TEST(DynamicBatching, WithoutAChunkMeshesAreDroppedQuietly)
{
    RecordingGfxDevice device;
    // With chunks failing there is no memory to batch into, yet the mesh and end calls are still
    // made; they must add neither a draw nor a count.
    device.SetFailDynamicVBOChunks(true);
    const std::vector<MeshVertex> vertices = Vertices(3);
    const uint16_t triangle[3] = {0, 1, 2};
    Matrix4x4f identity;
    identity.SetIdentity();
    device.BeginDynamicBatching(VertexChannelBindings(), kChannels, 16, nullptr, 8, 8, kPrimitiveTriangles);
    device.DynamicBatchMesh(identity, MeshData(vertices), 0, 3, triangle, 3, 0);
    device.EndDynamicBatching(kNoScaleTransform);
    EXPECT_TRUE(device.GetDraws().empty());
    EXPECT_EQ(device.GetFrameStats().GetDrawStats().dynamicBatching.batches, 0u);
}

TEST(DynamicBatching, VertexCopyTransformsNormalsAndTangentsOnEveryPath)
{
    // Position, normal, tangent and 24 extra bytes: beyond the kernels' 20.
    struct Source
    {
        float p[3], n[3], t[4];
        uint8_t extra[24];
    };
    Source source = {{1, 2, 3}, {0, 1, 0}, {1, 0, 0, -1}, {}};
    for (int32_t i = 0; i < 24; ++i)
        source.extra[i] = uint8_t(i);
    Matrix4x4f m;
    // Equal z and w, the sine and cosine of 45 degrees, turn (x, y) into (-y, x). Position (1, 2)
    // becomes (-2, 1), and the translation makes it (3, 1).
    m.SetTRS(Vector3f(5, 0, 0), Quaternionf(0.0f, 0.0f, 0.70710677f, 0.70710677f), Vector3f(1, 1, 1));
    // 8 bytes stay within the kernels' limit and 24 exceed it; the results must be the same either
    // way.
    for (uint32_t extraBytes : {8u, 24u})
    {
        DynamicBatchMeshData mesh;
        mesh.vertices = reinterpret_cast<const uint8_t*>(&source);
        mesh.stride = sizeof(Source);
        mesh.tangentOffset = offsetof(Source, t);
        mesh.extraOffset = offsetof(Source, extra);
        mesh.extraBytes = extraBytes;
        // Sized for the larger case: position, normal, tangent and 24 extra bytes.
        uint8_t out[12 + 12 + 16 + 24] = {};
        DynamicBatchVertexCopy(m, mesh, 0, 1, true, true, out);
        float f[6];
        std::memcpy(f, out, sizeof(f));
        EXPECT_NEAR(f[0], 3.0f, 1e-5f) << extraBytes;  // (1, 2, 3) turned 90 degrees about z, then +5 in x
        EXPECT_NEAR(f[1], 1.0f, 1e-5f);
        // Directions must not be translated: with the +5 this would read 4.
        EXPECT_NEAR(f[3], -1.0f, 1e-5f);  // normal (0, 1, 0) -> (-1, 0, 0)
        // The extra bytes, then the tangent (the channels' order).
        EXPECT_EQ(std::memcmp(out + 24, source.extra, extraBytes), 0);
        float t[4];
        std::memcpy(t, out + 24 + extraBytes, sizeof(t));
        EXPECT_NEAR(t[1], 1.0f, 1e-5f);   // tangent (1, 0, 0) -> (0, 1, 0)
        EXPECT_EQ(t[3], -1.0f);           // w unchanged
    }
}

TEST(DynamicBatching, IndexCopyCases)
{
    const uint16_t source[5] = {3, 4, 5, 6, 7};
    // An empty strip writes nothing even when asked to join, as it has no first index to join to.
    const struct
    {
        uint32_t count;
        bool strip;
        bool join;
        std::vector<uint16_t> expected;  // after the previous index 9
    } cases[] = {
        {3, false, false, {10, 11, 12}},
        {3, false, true, {10, 11, 12}},           // lists never join
        {4, true, false, {10, 11, 12, 13}},
        {3, true, false, {10, 11, 12, 12}},       // odd strip: last repeated
        {4, true, true, {9, 10, 10, 11, 12, 13}}, // joining pair first
        {0, true, true, {}},
    };
    for (const auto& c : cases)
    {
        // Entry 0 stands for the last index already in the batch. Joining reads it from just
        // before the write position, which is why the copy starts at buffer + 1.
        uint16_t buffer[16] = {9};
        // firstVertex 3 and base vertex 10: an offset of 7.
        const uint32_t written = DynamicBatchIndexCopy(buffer + 1, source, c.count, 3, 10, c.strip, c.join);
        EXPECT_EQ(std::vector<uint16_t>(buffer + 1, buffer + 1 + written), c.expected) << c.count << c.strip << c.join;
        // The count worked out beforehand must match what is written: a joined strip of 4 gives 2
        // + 4 = 6, an unjoined one of 3 gives 3 + 1 = 4.
        EXPECT_EQ(written, DynamicBatchIndexCount(c.count, c.strip ? kPrimitiveTriangleStrip : kPrimitiveTriangles,
                                                  c.join));
    }

    // The offset copy at every length through its wide, half, pair and
    // single steps: each index wraps on its own, nothing past the count.
    uint16_t in[20];
    // The first 16 values overflow when 0x20 is added, 0xFFF0 becoming 0x0010, and a carry
    // spilling into a neighbouring index would show. From i = 16 the inputs have themselves
    // wrapped to 0 and up, and the sum no longer overflows.
    for (uint16_t i = 0; i < 20; ++i)
        in[i] = uint16_t(0xFFF0u + i);
    for (uint32_t count = 0; count <= 20; ++count)
    {
        // One entry more than the longest copy, so that out[count] exists as a guard at count 20
        // too.
        uint16_t out[21];
        std::fill(std::begin(out), std::end(out), uint16_t(0xBEEF));
        CopyIndicesWithOffset(out, in, count, 0x20);
        for (uint32_t i = 0; i < count; ++i)
            EXPECT_EQ(out[i], uint16_t(0x10u + i)) << count << " " << i;
        EXPECT_EQ(out[count], 0xBEEF) << count;
    }
}

TEST(DynamicBatching, SpriteGeometryWritesVerticesForTheMaskAndIndicesFromTheBaseVertex)
{
    const float sprite[4][5] = {{0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {1, 1, 0, 1, 1}, {0, 1, 0, 0, 1}};
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    Matrix4x4f m = Translation(2.0f);
    for (uint32_t mask : {0x0Du, 0x0Fu, 0x8Fu, 0x8Du})
    {
        // Mask 0x0D takes 24 bytes a vertex. Bit 0x02 adds 12 and bit 0x80 another 16, which makes
        // 52 for 0x8F, but 0x80 without 0x02 adds nothing, so 0x8D stays at 24.
        const uint32_t size = mask == 0x8Fu ? 52 : (mask & 0x02) ? 36 : 24; // a tangent needs the normal
        // Room for the largest vertex and one guard byte. With smaller masks the first byte after
        // the fourth vertex serves as the guard.
        std::vector<uint8_t> vertices(4 * 52 + 1, 0xCD);
        std::vector<uint16_t> written(6 + 1, 0xCDCD);
        uint8_t* vertexWrite = vertices.data();
        uint16_t* indexWrite = written.data();
        // Moves both write pointers past what it wrote, so a following sprite could continue
        // there. The final 10 is the base vertex added to each index, turning 3 into 13.
        WriteSpriteGeometry(vertexWrite, indexWrite, mask, m, sprite, 4, indices, 6, 0xFFFFFFFFu, 10);
        EXPECT_EQ(vertices.data() + 4 * size, vertexWrite) << mask;
        EXPECT_EQ(written.data() + 6, indexWrite);
        EXPECT_EQ((std::vector<uint16_t>{10, 11, 12, 10, 12, 13, 0xCDCD}), written);
        float x;
        std::memcpy(&x, vertices.data() + size, 4);
        EXPECT_EQ(3.0f, x); // second vertex: 1 + 2
        EXPECT_EQ(0xCD, vertices[4 * size]);
    }
}
