// The mesh record: sharing, bounds, clearing, users, load validation and
// the checked edits.

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Mesh/MeshRenderer.h"
#include "Runtime/Mesh/SharedMeshRenderingData.h"
#include "tests/Mesh/MeshTestSupport.h"
#include "tests/Support/LogCapture.h"

namespace
{
class MeshTest : public testing::Test
{
protected:
    void SetUp() override { LogCapture::Clear(); }

    // A mesh of count vertices with one triangle list submesh.
    static void Fill(Mesh& mesh, uint32_t count, const std::vector<uint32_t>& triangles)
    {
        const std::vector<Vector3f> positions = Positions(count);
        mesh.SetVertices(positions.data(), count);
        // A fatal assertion in a helper leaves only the helper, so the calling test goes on after
        // a failure here.
        ASSERT_TRUE(mesh.SetTriangles(triangles.data(), uint32_t(triangles.size()), 0));
    }
    // Copies the list into a standard vector for comparison. A refused submesh index gives an
    // empty list.
    static std::vector<uint32_t> Indices(const Mesh& mesh, int32_t subMesh)
    {
        dynamic_array<uint32_t> out;
        mesh.GetIndices(out, subMesh);
        return std::vector<uint32_t>(out.begin(), out.end());
    }
};

TEST_F(MeshTest, NewMeshHasOneZeroedSubMeshZeroBoundsBothDirtyBitsAndIsReadable)
{
    ScopedMesh mesh;
    ASSERT_EQ(mesh->GetSubMeshCount(), 1);
    const SubMesh& s = mesh->GetSubMesh(0);
    EXPECT_EQ(s.topology, 0);
    // All four fields are unsigned, so one sum of 0 stands for four zeros.
    EXPECT_EQ(s.firstByte + s.indexCount + s.firstVertex + s.vertexCount, 0u);
    EXPECT_EQ(mesh->GetBounds(), AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)));
    // Both bits start set, so the first use uploads vertices and indices.
    EXPECT_EQ(mesh->GetState() & 3, 3);
    EXPECT_TRUE(mesh->GetIsReadable());
    EXPECT_EQ(mesh->GetMaxBoneIndexCache(), -1);
    EXPECT_EQ(mesh->GetRenderingData()->GetRefCount(), 1);
}

TEST_F(MeshTest, DataAcquiredBeforeAnEditIsUnchangedAfterIt)
{
    ScopedMesh mesh;
    Fill(*mesh, 3, {0, 1, 2});
    // Takes a second reference to the block. While it is held, an edit has to move the mesh to a
    // block of its own instead of writing into this one.
    SharedMeshData* held = mesh->AcquireSharedMeshData();
    const Vector3f moved[3] = {{9, 9, 9}, {8, 8, 8}, {7, 7, 7}};
    mesh->SetVertices(moved, 3);
    const uint32_t triangle[3] = {2, 1, 0};
    mesh->SetTriangles(triangle, 3, 0);

    // The mesh now points at another block, while the held one keeps its first position and first
    // index.
    EXPECT_NE(&mesh->GetSharedData(), held);
    Vector3f first;
    std::memcpy(&first, held->m_VertexData.GetData(), sizeof(first));
    EXPECT_EQ(first, Vector3f(0, 0, 0));
    EXPECT_EQ(held->GetIndices()[0], 0);
    EXPECT_EQ(mesh->GetSharedData().GetIndices()[0], 2);
    // The mesh let go of its reference when it moved, so the test's is the last one. Nothing may
    // read held after the release below.
    EXPECT_EQ(held->GetRefCount(), 1);
    held->Release();
}

TEST_F(MeshTest, BoundsOfEveryVertexCountAreTheOneByOneBox)
{
    // Counts across the four-at-a-time loop and its tail; positions only, so
    // the last vertex ends the block; a NaN component is passed over.
    for (uint32_t n = 1; n <= 11; ++n)
    {
        SCOPED_TRACE(n);
        std::vector<Vector3f> positions;
        // The remainders scatter the values, so that the extremes do not simply sit at the first
        // or last vertex; x runs -2, 0, 2, -1, 1 and repeats.
        for (uint32_t i = 0; i < n; ++i)
            positions.push_back(Vector3f(float((i * 7) % 5) - 2.0f, float((i * 3) % 4) * -1.5f, float(i % 3) + 0.25f));
        // Index 2 lies inside the first group of four, so the NaN passes through the
        // four-at-a-time loop and not just the tail.
        if (n > 3)
            positions[2].y = std::numeric_limits<float>::quiet_NaN();
        Vector3f lo(std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                    std::numeric_limits<float>::infinity());
        Vector3f hi = -lo;
        for (const Vector3f& p : positions)
            for (int32_t c = 0; c < 3; ++c)
            {
                // A comparison with NaN is false, so this reference box keeps its old value there,
                // the same result the mesh must give.
                lo[c] = p[c] < lo[c] ? p[c] : lo[c];
                hi[c] = p[c] > hi[c] ? p[c] : hi[c];
            }
        ScopedMesh mesh;
        mesh->SetVertices(positions.data(), n);
        EXPECT_EQ(mesh->GetBounds().GetMin(), lo);
        EXPECT_EQ(mesh->GetBounds().GetMax(), hi);
    }
}

TEST_F(MeshTest, BoundsTakeBlendShapeDeltasButNotWithoutVertices)
{
    ScopedMesh mesh;
    // The last field is the vertex the delta belongs to: vertex 1 at (1, 2, -1) moves to (1, 12,
    // -1).
    BlendShapeVertex delta{Vector3f(0, 10, 0), {}, {}, 1};
    mesh->GetBlendShapeData().vertices.push_back(delta);
    // The delta names a vertex that does not exist yet, so the box must stay zero.
    mesh->RecalculateBounds();
    EXPECT_EQ(mesh->GetBounds(), AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)));

    Fill(*mesh, 3, {0, 1, 2});
    mesh->RecalculateBounds();
    // Positions (0,0,0) (1,2,-1) (2,4,-2) and (1,12,-1).
    EXPECT_EQ(mesh->GetBounds().GetMin(), Vector3f(0, 0, -2));
    EXPECT_EQ(mesh->GetBounds().GetMax(), Vector3f(2, 12, 0));
    EXPECT_EQ(mesh->GetSubMesh(0).localAABB.GetMin(), Vector3f(0, 0, -2));
    // The submesh box leaves the delta out: its top is 4, where the whole mesh reaches 12.
    EXPECT_EQ(mesh->GetSubMesh(0).localAABB.GetMax(), Vector3f(2, 4, 0));

    // A submesh's box holds only the vertices its indices name.
    const uint32_t lastTwo[6] = {2, 1, 2, 1, 2, 2};
    ASSERT_TRUE(mesh->SetTriangles(lastTwo, 6, 0));
    EXPECT_EQ(mesh->GetSubMesh(0).localAABB.GetMin(), Vector3f(1, 2, -2));
    EXPECT_EQ(mesh->GetSubMesh(0).localAABB.GetMax(), Vector3f(2, 4, -1));
    EXPECT_EQ(mesh->GetSubMesh(0).firstVertex, 1u);
    EXPECT_EQ(mesh->GetSubMesh(0).vertexCount, 2u);
}

TEST_F(MeshTest, ClearKeepingTheLayoutLeavesChannelsAndFormatsWithNoVertices)
{
    // Alone, and with the block held elsewhere (a canvas renderer's), which
    // the clear must leave whole.
    for (const bool held : {false, true})
    {
        SCOPED_TRACE(held ? "held" : "alone");
        ScopedMesh mesh;
        Fill(*mesh, 3, {0, 1, 2});
        const float uvs[9] = {};
        // Three components for three vertices. A dimension other than the usual 2 shows that the
        // clear keeps the format and not just the channel bit.
        mesh->SetUVs(1, uvs, 3, 3);
        const uint32_t mask = mesh->GetChannelMask();
        // The second reference makes the mesh's block shared, so both clears below have to work on
        // another one.
        SharedMeshData* holder = held ? mesh->AcquireSharedMeshData() : nullptr;

        mesh->Clear(true);
        EXPECT_EQ(mesh->GetVertexCount(), 0u);
        EXPECT_EQ(mesh->GetChannelMask(), mask);
        EXPECT_EQ(mesh->GetVertexData().GetChannel(kShaderChannelTexCoord1).dimension, 3);
        EXPECT_EQ(mesh->GetSubMeshCount(), 1);
        EXPECT_TRUE(mesh->GetIndexBuffer().empty());
        EXPECT_NE(mesh->GetState() & Mesh::kVertexDataChanged, 0);

        // Filled again so that the full clear also starts from a mesh with vertices.
        Fill(*mesh, 3, {0, 1, 2});
        mesh->Clear(false);
        EXPECT_EQ(mesh->GetChannelMask(), 0u);
        if (holder != nullptr)
        {
            // Two clears and a refill later, the holder still sees the 3 vertices, 3 indices and
            // channels it acquired.
            EXPECT_EQ(holder->GetVertexCount(), 3u);
            EXPECT_EQ(holder->GetIndexCount(), 3u);
            EXPECT_EQ(holder->m_VertexData.GetChannelMask(), mask);
            holder->Release();
        }
    }
}

TEST_F(MeshTest, UsersHearChangesAndTheDeleteBeforeTheListIsEmptied)
{
    Mesh* mesh = NewMesh();
    MeshUserRecorder* user = NewMeshUser(*mesh);
    Fill(*mesh, 3, {0, 1, 2});
    // Vertices (modified, bounds for a new count), triangles (bounds, modified).
    EXPECT_EQ(user->journal, (std::vector<std::string>{"modified", "bounds", "bounds", "modified"}));

    user->journal.clear();
    const std::vector<Vector3f> same = Positions(3);
    // The vertex count is unchanged, so the bounds are not recomputed and no bounds message is
    // sent.
    mesh->SetVertices(same.data(), 3);
    EXPECT_EQ(user->journal, std::vector<std::string>{"modified"});

    // The mesh pointer is dead after this, but the recorder lives on and can be asked what it
    // heard.
    DestroyMesh(mesh);
    EXPECT_EQ(user->journal.back(), "deleted");
    // One user was still listed when the message arrived, and its node is out of the list
    // afterwards: the message goes first, the unlinking second.
    EXPECT_EQ(user->usersAtDelete, 1u);
    EXPECT_FALSE(user->node.IsInList());
    Object::DestroySingleObject(user);
}

TEST_F(MeshTest, StoredSubMeshesOutsideTheBuffersAreEmptiedAtLoad)
{
    struct Case
    {
        const char* what;
        uint32_t firstByte, indexCount, firstVertex, vertexCount;
        uint16_t badIndex;  // written at index 1 when not 0
    };
    // The mesh has 3 vertices and 3 indices, or 6 bytes, and each row breaks one rule. Byte 1 plus
    // two indices ends at 5, inside the buffer, so only the odd start is wrong. Byte 4 plus three
    // indices ends at 10. Index 3 is one past the last vertex. Vertices 1 .. 3 need a fourth
    // vertex.
    const Case cases[] = {
        {"odd first byte", 1, 2, 0, 3, 0},
        {"range past the index buffer", 4, 3, 0, 3, 0},
        {"index past the vertex count", 0, 3, 0, 3, 3},
        {"vertex range past the vertex count", 0, 3, 1, 3, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        LogCapture log;
        ScopedMesh mesh;
        Fill(*mesh, 3, {0, 1, 2});
        // Writes the fields directly, past the checks of the setters, the way stored data would
        // arrive.
        SharedMeshData& data = mesh->GetWritableSharedData();
        SubMesh& s = data.m_SubMeshes[0];
        s.firstByte = c.firstByte;
        s.indexCount = c.indexCount;
        s.firstVertex = c.firstVertex;
        s.vertexCount = c.vertexCount;
        if (c.badIndex != 0)
            data.GetIndices()[1] = c.badIndex;

        mesh->AwakeFromLoad(0);
        int logged = 0;
        // Looks for part of the text only, since the full message holds more than this phrase.
        for (const std::string& m : LogCapture::Messages())
            logged += m.find("has a submesh (0) whose indices or vertices lie outside its buffers") != std::string::npos;
        EXPECT_EQ(logged, 1);
        // The submesh stays in place but is empty, so later reads find no indices and its box
        // becomes zero.
        EXPECT_EQ(mesh->GetSubMesh(0).indexCount, 0u);
        EXPECT_TRUE(Indices(*mesh, 0).empty());
        mesh->RecalculateBounds();
        EXPECT_EQ(mesh->GetSubMesh(0).localAABB, AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)));
    }
}

// ---- Edits ----------------------------------------------------------------------

TEST_F(MeshTest, SetVerticesTakesAtMost65535)
{
    LogCapture log;
    ScopedMesh mesh;
    // One vertex over the limit is refused whole and the mesh stays empty, not cut to fit. With
    // 65535 the same array is taken and no second message appears.
    std::vector<Vector3f> positions = Positions(65536);
    mesh->SetVertices(positions.data(), 65536);
    EXPECT_EQ(LogCapture::CountMessages("Mesh.vertices is too large. A mesh may not have more than 65000 vertices."), 1);
    EXPECT_EQ(mesh->GetVertexCount(), 0u);
    mesh->SetVertices(positions.data(), 65535);
    EXPECT_EQ(mesh->GetVertexCount(), 65535u);
    EXPECT_EQ(LogCapture::Messages().size(), 1u);
}

TEST_F(MeshTest, ShrinkingBelowAUsedIndexIsRefusedAndGrowingFillsNewColoursWithFF)
{
    LogCapture log;
    ScopedMesh mesh;
    Fill(*mesh, 3, {0, 1, 2});
    const ColorRGBA32 colors[3] = {{1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}};
    mesh->SetColors32(colors, 3);

    const std::vector<Vector3f> two = Positions(2);
    // Index 2 is still in use, so two vertices are not enough; the refusal leaves all three in
    // place.
    mesh->SetVertices(two.data(), 2);
    EXPECT_EQ(LogCapture::CountMessages("Mesh.vertices is too small. The supplied vertex array has less vertices than "
                                        "are referenced by the triangles array."),
              1);
    EXPECT_EQ(mesh->GetVertexCount(), 3u);

    const std::vector<Vector3f> five = Positions(5);
    // Growing keeps the old colours for vertices 0 .. 2 and gives the two new ones opaque white.
    mesh->SetVertices(five.data(), 5);
    ColorRGBA32 out[5];
    mesh->GetColors32(out);
    EXPECT_EQ(out[2], ColorRGBA32(1, 2, 3, 4));
    EXPECT_EQ(out[3], ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(out[4], ColorRGBA32(255, 255, 255, 255));
}

TEST_F(MeshTest, SameVertexCountKeepsTheBoundsAnotherRecomputesThem)
{
    ScopedMesh mesh;
    Fill(*mesh, 3, {0, 1, 2});
    const AABB before = mesh->GetBounds();
    const Vector3f far[3] = {{100, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    // The vertex at x = 100 lies outside the old box, yet the box stays. Code that moves vertices
    // without changing their number has to call RecalculateBounds itself.
    mesh->SetVertices(far, 3);
    EXPECT_EQ(mesh->GetBounds(), before);
    const Vector3f four[4] = {{100, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    // One more vertex makes the count differ, and the box is computed anew.
    mesh->SetVertices(four, 4);
    EXPECT_EQ(mesh->GetBounds().GetMax().x, 100.0f);
}

TEST_F(MeshTest, SetTrianglesRefusals)
{
    struct Case
    {
        std::vector<uint32_t> indices;
        int32_t subMesh;
        const char* message;
    };
    // Seven indices do not divide by 3, submesh 1 does not exist in a mesh of one, and index 4 is
    // just past four vertices.
    const Case cases[] = {
        {{0, 1, 2, 0, 1, 2, 0}, 0,
         "Failed setting triangles. The number of supplied triangle indices must be a multiple of 3."},
        {{0, 1, 2}, 1, "Failed setting triangles. Submesh index is out of bounds."},
        {{0, 1, 4}, 0,
         "Failed setting triangles. Some indices are referencing out of bounds vertices. IndexCount: 3, VertexCount: 4"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        LogCapture log;
        ScopedMesh mesh;
        // Ends in 3 so that the first list differs from each refused one; a partly applied edit
        // would then show in the comparison below.
        Fill(*mesh, 4, {0, 1, 3});
        EXPECT_FALSE(mesh->SetTriangles(c.indices.data(), uint32_t(c.indices.size()), c.subMesh));
        EXPECT_EQ(LogCapture::CountMessages(c.message), 1);
        EXPECT_EQ(Indices(*mesh, 0), (std::vector<uint32_t>{0, 1, 3}));
    }
    LogCapture log;
    ScopedMesh mesh;
    // A null list with a count that is not zero is refused before anything is read.
    EXPECT_FALSE(mesh->SetTriangles(nullptr, 3, 0));
    EXPECT_EQ(LogCapture::CountMessages("failed setting triangles. triangles is NULL"), 1);
}

// Index lists of every length around the vector passes' steps (8 and 16),
// with values on both sides of 32768, given as 32 and 16 bits, on a mesh of
// positions only (the last vertex's position ends the block) and on one with
// colours after them: the stored indices, the vertex range and the bounds
// are those of the list itself.
TEST_F(MeshTest, IndexListsOfAnyLengthKeepTheirValuesRangeAndBounds)
{
    // Must be above 32768, because from there on a 16-bit index turns negative if it is compared
    // as signed, and minimum and maximum would come out wrong.
    constexpr uint32_t kVertexCount = 40000;
    std::vector<Vector3f> positions(kVertexCount);
    for (uint32_t i = 0; i < kVertexCount; ++i)
        positions[i] = Vector3f(float(i * 37 % 101), -float(i * 13 % 29), float(i % 5) - 2.0f);
    const std::vector<ColorRGBA32> colors(kVertexCount, ColorRGBA32(1, 2, 3, 4));
    for (bool withColors : {false, true})
        for (uint32_t count : {3u, 15u, 18u, 24u, 33u, 48u, 51u})
            for (bool sixteen : {false, true})
            {
                SCOPED_TRACE(testing::Message() << "colours " << withColors << " count " << count << " 16-bit "
                                                << sixteen);
                // For count 3 the list becomes 3, 39999, 32771: first vertex 3 and a range of
                // 39999 - 3 + 1 = 39997.
                std::vector<uint32_t> list(count);
                for (uint32_t i = 0; i < count; ++i)
                    list[i] = (i * 7919u + count) % kVertexCount;
                list[count / 2] = kVertexCount - 1;  // the block's last position
                list[count - 1] = 32768 + count;
                // Every value is below 40000, so narrowing to 16 bits loses nothing.
                std::vector<uint16_t> list16(list.begin(), list.end());
                ScopedMesh mesh;
                mesh->SetVertices(positions.data(), kVertexCount);
                if (withColors)
                    mesh->SetColors32(colors.data(), kVertexCount);
                // The flag has to match the pointer, since the call sees only untyped memory. The
                // count is in indices for both widths.
                ASSERT_TRUE(mesh->SetIndices(sixteen ? static_cast<const void*>(list16.data()) : list.data(),
                                             count, 0, kSubMeshTriangles,
                                             sixteen ? uint32_t(Mesh::kIndices16Bit) : 0u));
                EXPECT_EQ(Indices(*mesh, 0), list);
                const uint32_t lowest = *std::min_element(list.begin(), list.end());
                const uint32_t highest = *std::max_element(list.begin(), list.end());
                EXPECT_EQ(mesh->GetSubMesh(0).firstVertex, lowest);
                EXPECT_EQ(mesh->GetSubMesh(0).vertexCount, highest - lowest + 1);
                // The expected box is built from the listed vertices alone; the mesh has far more,
                // and none of the others may widen it.
                Vector3f lo = positions[list[0]], hi = lo;
                for (uint32_t v : list)
                {
                    lo = Vector3f(std::min(lo.x, positions[v].x), std::min(lo.y, positions[v].y),
                                  std::min(lo.z, positions[v].z));
                    hi = Vector3f(std::max(hi.x, positions[v].x), std::max(hi.y, positions[v].y),
                                  std::max(hi.z, positions[v].z));
                }
                EXPECT_EQ(mesh->GetSubMesh(0).localAABB.GetMin(), lo);
                EXPECT_EQ(mesh->GetSubMesh(0).localAABB.GetMax(), hi);
            }

    // A 32-bit index past 65535 is refused wherever it stands, also one
    // whose low 16 bits name a vertex the mesh has.
    for (uint32_t at : {0u, 9u, 20u})
    {
        LogCapture log;
        ScopedMesh mesh;
        mesh->SetVertices(positions.data(), 8);
        std::vector<uint32_t> list(21, 1);
        // 0x10002 cut to 16 bits is 2, a vertex this mesh has, so the check has to look at the
        // value before it is narrowed.
        list[at] = 0x10002;
        EXPECT_FALSE(mesh->SetTriangles(list.data(), 21, 0));
        EXPECT_EQ(LogCapture::CountMessages("Failed setting triangles. Some indices are referencing out of bounds "
                                            "vertices. IndexCount: 21, VertexCount: 8"),
                  1);
    }
}

TEST_F(MeshTest, ChannelSettersRemoveOnNullRefuseWrongLengthsAndIgnoreBadUVSets)
{
    LogCapture log;
    ScopedMesh mesh;
    Fill(*mesh, 3, {0, 1, 2});
    const Vector3f normals[3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    mesh->SetNormals(normals, 3);
    EXPECT_TRUE(mesh->GetVertexData().HasChannel(kShaderChannelNormal));

    // A wrong length is refused with a message and the old normals stay; only a null array removes
    // the channel.
    mesh->SetNormals(normals, 2);
    EXPECT_EQ(LogCapture::CountMessages("Mesh.normals is out of bounds. The supplied array needs to be the same size "
                                        "as the Mesh.vertices array."),
              1);
    EXPECT_TRUE(mesh->GetVertexData().HasChannel(kShaderChannelNormal));
    mesh->SetNormals(nullptr, 0);
    EXPECT_FALSE(mesh->GetVertexData().HasChannel(kShaderChannelNormal));

    // Room for 5 components on 3 vertices, so even the refused dimension of 5 below describes an
    // array of full size.
    const float uvs[15] = {};
    mesh->SetUVs(2, uvs, 2, 2);
    // The message counts UV sets from 1, so set 2 is named uv3.
    EXPECT_EQ(LogCapture::CountMessages("Mesh.uv3 is out of bounds. The supplied array needs to be the same size as "
                                        "the Mesh.vertices array."),
              1);
    const uint32_t mask = mesh->GetChannelMask();
    const size_t logged = LogCapture::Messages().size();
    // A dimension of 5 and a set numbered 4 are ignored without any message, unlike a wrong
    // length. The mask and the message count taken above prove that nothing changed.
    mesh->SetUVs(0, uvs, 5, 3);
    mesh->SetUVs(4, uvs, 2, 3);
    EXPECT_EQ(mesh->GetChannelMask(), mask);
    EXPECT_EQ(LogCapture::Messages().size(), logged);

    const float uv3[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    mesh->SetUVs(1, uv3, 3, 3);
    float back[9] = {};
    mesh->GetUVs(1, back, 3);
    // Compared byte by byte: the floats are stored as they are, so no tolerance is needed.
    EXPECT_EQ(std::memcmp(back, uv3, sizeof(back)), 0);
}

TEST_F(MeshTest, SubMeshEditsShiftLaterRangesAndGetIndicesChecksTheSubMesh)
{
    LogCapture log;
    ScopedMesh mesh;
    // Submesh 0 takes 3 * 2 = 6 bytes, so the next submesh starts at byte 6.
    Fill(*mesh, 6, {0, 1, 2});
    mesh->SetSubMeshCount(2, false);
    const uint32_t second[3] = {3, 4, 5};
    ASSERT_TRUE(mesh->SetTriangles(second, 3, 1));
    EXPECT_EQ(mesh->GetSubMesh(1).firstByte, 6u);

    const uint32_t bigger[9] = {0, 1, 2, 2, 1, 0, 1, 2, 0};
    // Growing submesh 0 to 9 indices, or 18 bytes, pushes submesh 1 from byte 6 to 18. Its indices
    // and vertex range must not change with the move.
    ASSERT_TRUE(mesh->SetTriangles(bigger, 9, 0));
    EXPECT_EQ(mesh->GetSubMesh(1).firstByte, 18u);
    EXPECT_EQ(Indices(*mesh, 1), (std::vector<uint32_t>{3, 4, 5}));
    EXPECT_EQ(mesh->GetSubMesh(1).firstVertex, 3u);
    EXPECT_EQ(mesh->GetSubMesh(1).vertexCount, 3u);

    // Submesh 2 is one past the last, which gives an empty list and one message.
    EXPECT_TRUE(Indices(*mesh, 2).empty());
    EXPECT_EQ(LogCapture::CountMessages("Failed getting indices. Submesh index is out of bounds."), 1);

    // Dropping submesh 1 also removes its 6 bytes, leaving 24 - 6 = 18.
    mesh->SetSubMeshCount(1, false);
    EXPECT_EQ(mesh->GetIndexBuffer().size(), 18u);
}

TEST_F(MeshTest, CopyTransformedMovesPositionsAndNormalisesNormals)
{
    ScopedMesh source;
    Fill(*source, 3, {0, 1, 2});
    // The zero normal is there on purpose: dividing it by its length would give NaN.
    const Vector3f normals[3] = {{0, 0, 1}, {0, 1, 0}, {0, 0, 0}};
    source->SetNormals(normals, 3);

    ScopedMesh copy;
    // Moves x by 1 and doubles y, so vertex 1 goes from (1, 2, -1) to (2, 4, -1).
    Matrix4x4f m = Matrix4x4f::identity();
    m.SetTranslate(Vector3f(1, 0, 0));
    m.Get(1, 1) = 2.0f;  // scale y by 2
    copy->CopyTransformed(*source, m);
    ASSERT_EQ(copy->GetVertexCount(), 3u);
    Vector3f positions[3];
    copy->GetVertices(positions);
    EXPECT_EQ(positions[1], Vector3f(2, 4, -1));
    const StrideIterator<Vector3f> n = copy->GetChannelBegin3(kShaderChannelNormal);
    EXPECT_EQ(n.Get(0), Vector3f(0, 0, 1));
    // The scale in y changes this normal's length, so it is back to (0, 1, 0) only because it is
    // normalised afterwards.
    EXPECT_EQ(n.Get(1), Vector3f(0, 1, 0));
    // A normal without length stays zero.
    EXPECT_EQ(n.Get(2), Vector3f(0, 0, 0));
    EXPECT_EQ(Indices(*copy, 0), (std::vector<uint32_t>{0, 1, 2}));
}
}

namespace
{
TEST_F(MeshTest, MeshRendererBindsAtTheFrontOfTheUserListAndForgetsADestroyedMesh)
{
    Mesh* first = NewMesh();
    ScopedMesh second;
    // Joins the list before the renderer does, so the renderer can be at the front only by being
    // inserted there.
    MeshUserRecorder* user = NewMeshUser(*first);
    MeshRenderer* renderer =
        static_cast<MeshRenderer*>(Object::Produce(ClassID(23), 0, kMemBaseObject, kCreateObjectDefault));

    renderer->SetSharedMesh(PPtr<Mesh>(first));
    EXPECT_EQ(renderer->GetSharedMesh(), first);
    EXPECT_EQ(renderer->GetSharedMeshID(), first->GetInstanceID());
    EXPECT_EQ(first->GetObjectUsers().front(), renderer);
    EXPECT_EQ(first->GetObjectUsers().back(), user);

    // The same mesh again changes nothing; another clears the subset list.
    renderer->SetMaterialCount(2);
    renderer->SetSubsetIndex(0, 1);
    renderer->SetSharedMesh(PPtr<Mesh>(first));
    EXPECT_FALSE(renderer->GetSubsetIndices().empty());
    renderer->SetSharedMesh(PPtr<Mesh>(second.mesh));
    EXPECT_TRUE(renderer->GetSubsetIndices().empty());
    // Binding the second mesh took the renderer out of the first one's list, where only the
    // recorder is left.
    EXPECT_EQ(first->GetObjectUsers().size_slow(), 1u);
    EXPECT_EQ(second->GetObjectUsers().front(), renderer);

    renderer->SetSharedMesh(PPtr<Mesh>(first));
    // Destroyed while the renderer is bound to it. The renderer must then report no mesh instead
    // of a dangling pointer.
    DestroyMesh(first);
    EXPECT_EQ(renderer->GetSharedMesh(), nullptr);
    // Neither object belongs to the mesh, so both outlive it and are destroyed by the test.
    Object::DestroySingleObject(renderer);
    Object::DestroySingleObject(user);
}
}

namespace
{
TEST_F(MeshTest, BindPosesForTheSkinnedRendererComeFromTheMeshOnly)
{
    ScopedMesh mesh;
    // Starts at -1 so that a count of 0 proves the call wrote it.
    int32_t count = -1;
    // A mesh without bind poses gives a null pointer and a count of 0.
    EXPECT_EQ(GetMeshBindPoses(mesh.mesh, &count), nullptr);
    EXPECT_EQ(count, 0);
    mesh->GetWritableSharedData().m_BindPose.push_back(Matrix4x4f::identity());
    mesh->GetWritableSharedData().m_BindPose.push_back(Matrix4x4f::identity());
    // The result points into the mesh's own array and is no copy, so a caller must not keep it
    // across a change to the bind poses.
    EXPECT_EQ(GetMeshBindPoses(mesh.mesh, &count), mesh->GetBindPoses().data());
    EXPECT_EQ(count, 2);

    // An object of another class, even one that uses the mesh, gives null and resets the count
    // from 2 to 0.
    MeshUserRecorder* notAMesh = NewMeshUser(*mesh);
    EXPECT_EQ(GetMeshBindPoses(notAMesh, &count), nullptr);
    EXPECT_EQ(count, 0);
    Object::DestroySingleObject(notAMesh);
}
}
