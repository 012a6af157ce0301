// Triangulation, upload and draw buffers on the recording device, and the
// load preparation (format conversion, dropped copies, IDs, baking).

#include <cstring>

#include <gtest/gtest.h>

#include "Runtime/Containers/HandleAllocator.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Mesh/SharedMeshRenderingData.h"
#include "Runtime/Shaders/DeviceDrawing.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "tests/Mesh/MeshTestSupport.h"
#include "tests/Support/LogCapture.h"

namespace
{
// Runs one submesh starting at byte 0 through the conversion and returns only what was appended
// after the source indices. When out is given it receives the submesh with its triangulated range
// filled in.
std::vector<uint16_t> Triangulate(int32_t topology, std::vector<uint16_t> indices, SubMesh* out = nullptr)
{
    SubMesh s;
    s.topology = topology;
    s.indexCount = uint32_t(indices.size());
    dynamic_array<uint16_t> array(kMemTempAlloc);
    array.assign(indices.data(), indices.data() + indices.size());
    TriangulateStripsAndQuads(&s, 1, array);
    if (out != nullptr)
        *out = s;
    return std::vector<uint16_t>(array.begin() + indices.size(), array.end());
}

TEST(MeshTriangulation, StripsAndQuadsBecomeTriangleLists)
{
    // The strip's later triangles, 1 2 2 and 2 2 3, repeat an index and are dropped.
    EXPECT_EQ(Triangulate(1, {0, 1, 2, 2, 3}), (std::vector<uint16_t>{0, 1, 2}));
    // Every second triangle of a strip has its first two indices swapped, 1 2 3 becoming 2 1 3, so
    // that all keep the same winding.
    EXPECT_EQ(Triangulate(1, {0, 1, 2, 3}), (std::vector<uint16_t>{0, 1, 2, 2, 1, 3}));
    SubMesh quads;
    // Nine indices hold two whole quads and the ninth is ignored. A quad a b c d becomes a b c and
    // a c d.
    EXPECT_EQ(Triangulate(2, {0, 1, 2, 3, 4, 5, 6, 7, 8}, &quads),
              (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
    // The list starts right after the 9 source indices of 2 bytes each: 9 * 2 = 18.
    EXPECT_EQ(quads.triangulatedFirstByte, 18u);
    EXPECT_EQ(quads.triangulatedIndexCount, 12u);
    // Too short to convert, or another topology: nothing appended.
    EXPECT_TRUE(Triangulate(1, {0, 1}).empty());
    EXPECT_TRUE(Triangulate(2, {0, 1, 2}).empty());
    EXPECT_TRUE(Triangulate(0, {0, 1, 2}).empty());
}

TEST(MeshTriangulation, TwoStripsGetConsecutiveRangesAfterTheExistingIndices)
{
    SubMesh s[2];
    s[0].topology = s[1].topology = 1;
    s[0].indexCount = s[1].indexCount = 4;
    s[1].firstByte = 8;
    const uint16_t source[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    dynamic_array<uint16_t> array(kMemTempAlloc);
    array.assign(source, source + 8);
    TriangulateStripsAndQuads(s, 2, array);
    // Eight source indices take 16 bytes. The first strip adds 6 indices, or 12 bytes, so the
    // second list starts at 28 and the array ends with 8 + 6 + 6 = 20 indices.
    EXPECT_EQ(s[0].triangulatedFirstByte, 16u);
    EXPECT_EQ(s[1].triangulatedFirstByte, 28u);
    EXPECT_EQ(array.size(), 20u);
    // Byte 28 is index 14, where the second strip's own first vertex must stand.
    EXPECT_EQ(array[14], 4);
}

// A mesh test with the recording device as the current device.
class MeshGpuTest : public testing::Test
{
protected:
    void SetUp() override
    {
        LogCapture::Clear();
        // The device has to be current before a mesh is made, and its log is cleared so that tests
        // count only their own calls. The draw seams are global too, and TearDown empties them
        // again.
        SetGfxDevice(&m_Device);
        m_Device.ClearLog();
        Seam<MeshDrawSeams>() = MeshDrawSeams{&GetMeshSubMeshCount, &GetMeshDrawBuffers, &GetMeshSubMeshDrawRange};
    }
    void TearDown() override
    {
        m_Meshes.clear();  // destroyed while the device exists
        SetGfxDevice(nullptr);
        SetIPhysics(nullptr);
        Seam<MeshDrawSeams>() = MeshDrawSeams{};
    }
    // The returned reference stays valid when more meshes are made, because the vector holds
    // pointers. With no triangles given, the submesh keeps an empty index list.
    Mesh& Make(uint32_t vertexCount, const std::vector<uint32_t>& triangles)
    {
        m_Meshes.emplace_back(std::make_unique<ScopedMesh>());
        Mesh& mesh = **m_Meshes.back();
        const std::vector<Vector3f> positions = Positions(vertexCount);
        mesh.SetVertices(positions.data(), vertexCount);
        if (!triangles.empty())
            mesh.SetTriangles(triangles.data(), uint32_t(triangles.size()), 0);
        return mesh;
    }
    int Count(const char* prefix) const
    {
        int count = 0;
        // rfind with position 0 can match only at the start of an entry, so this counts prefixes,
        // not occurrences.
        for (const std::string& entry : m_Device.GetLog())
            count += entry.rfind(prefix, 0) == 0;
        return count;
    }
    static int Streams(const Mesh& mesh)
    {
        int count = 0;
        for (const VertexStreamSource& s : mesh.GetRenderingData()->m_VertexStreams)
            count += s.buffer != nullptr;
        return count;
    }

    // Declared before the meshes, so the device is destroyed after them even if TearDown left
    // some.
    RecordingGfxDevice m_Device;
    std::vector<std::unique_ptr<ScopedMesh>> m_Meshes;
};

TEST_F(MeshGpuTest, UploadFillsOneStreamPerUsedStream)
{
    Mesh& plain = Make(3, {0, 1, 2});
    plain.UploadMeshData();
    EXPECT_EQ(Streams(plain), 1);
    // Both dirty bits, set on a new mesh, are cleared by the upload.
    EXPECT_EQ(plain.GetState() & 3, 0);
    MeshDrawBuffers buffers;
    ASSERT_TRUE(plain.GetMeshBuffers(buffers, 1));
    EXPECT_NE(buffers.indexBuffer, nullptr);
    EXPECT_NE(buffers.declaration, nullptr);

    Mesh& skinned = Make(3, {0, 1, 2});
    skinned.GetWritableSharedData().m_Skin.resize_initialized(3, BoneInfluence{});
    const float uvs[6] = {};
    skinned.SetUVs(0, uvs, 2, 3);
    skinned.UploadMeshData();
    // Skin together with a UV channel splits the vertices over two streams, where positions alone
    // needed one.
    EXPECT_EQ(Streams(skinned), 2);
}

TEST_F(MeshGpuTest, IndexDataOfLessThanTwoBytesHasNoIndexBuffer)
{
    // One index takes 2 bytes, so neither size holds a whole index.
    for (size_t bytes : {0u, 1u})
    {
        Mesh& mesh = Make(3, {});
        mesh.GetWritableSharedData().m_IndexBuffer.resize_initialized(bytes, 0);
        // The array was resized behind the setters' back, so the index change is flagged by hand.
        mesh.SetChannelsDirty(0, true);
        mesh.UploadMeshData();
        EXPECT_EQ(mesh.GetRenderingData()->m_IndexBuffer, nullptr);
    }
}

TEST_F(MeshGpuTest, NewColoursUploadTheVerticesOnly)
{
    Mesh& mesh = Make(3, {0, 1, 2});
    mesh.UploadMeshData();
    const GfxBuffer* indexBuffer = mesh.GetRenderingData()->m_IndexBuffer;
    m_Device.ClearLog();
    const ColorRGBA32 colors[3] = {};
    mesh.SetColors32(colors, 3);
    MeshDrawBuffers buffers;
    // Asking for the buffers is what triggers the pending upload; SetColors32 only marks the
    // vertices as changed.
    mesh.GetMeshBuffers(buffers, 0x5);
    ASSERT_EQ(Count("UpdateBuffer("), 1);
    char expected[64];
    // Log entries carry the buffer's address, so the prefix is printed with the same %p format.
    // One update in total and none for this address means the vertex buffer was the one written.
    std::snprintf(expected, sizeof(expected), "UpdateBuffer(%p", static_cast<const void*>(indexBuffer));
    EXPECT_EQ(Count(expected), 0);
}

TEST_F(MeshGpuTest, QuadsDrawFromTheirTriangulatedList)
{
    Mesh& mesh = Make(8, {});
    const uint16_t quads[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    // The flag tells SetIndices that the untyped pointer leads to 16-bit values.
    ASSERT_TRUE(mesh.SetIndices(quads, 8, 0, kSubMeshQuads, Mesh::kIndices16Bit));
    m_Device.ClearLog();
    VertexChannelBindings bindings;
    bindings.channelMask = 1;
    DrawMeshRaw(bindings, mesh, 0);
    // Eight quad indices fill bytes 0 .. 15; the triangle list drawn below begins at 16.
    EXPECT_EQ(mesh.GetSubMesh(0).triangulatedFirstByte, 16u);
    ASSERT_EQ(m_Device.GetDraws().size(), 1u);
    const RecordedDraw& draw = m_Device.GetDraws()[0];
    EXPECT_EQ(draw.topology, kPrimitiveTriangles);
    EXPECT_EQ(draw.indices, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
}

// ---- Load ------------------------------------------------------------------------

TEST_F(MeshGpuTest, FormatsTheDeviceLacksBecomeFloat)
{
    // The capabilities are global. They are restored straight after the load, with no fatal
    // assertion in between that could leave them changed for other tests.
    const GraphicsCaps saved = GetGraphicsCaps();
    GetGraphicsCaps().hasHalfFloatVertices = false;
    GetGraphicsCaps().hasSNorm8Vertices = false;
    Mesh& mesh = Make(2, {});
    uint16_t formats[kShaderChannelCount];
    std::memcpy(formats, kDefaultChannelFormats, sizeof(formats));
    formats[kShaderChannelTexCoord0] = MakeChannelFormat(kChannelFormatFloat16, 2);
    formats[kShaderChannelNormal] = MakeChannelFormat(kChannelFormatByte, 4);
    uint32_t streams[kMaxVertexStreams];
    mesh.GetStreamsLayout(streams);
    mesh.ResizeVertices(2, 0x0B, 0, formats, streams);
    VertexData& vertices = mesh.GetWritableSharedData().m_VertexData;
    // The bits of 1.0 in half precision, written to the first vertex's first UV component only;
    // that is why just uvs[0] is compared.
    const uint16_t halfOne = 0x3C00;
    std::memcpy(vertices.GetChannelIterator(kShaderChannelTexCoord0).address, &halfOne, 2);
    const int8_t normal[4] = {0, 0, 127, 0};
    std::memcpy(vertices.GetChannelIterator(kShaderChannelNormal).address, normal, 4);

    mesh.AwakeFromLoad(0);
    GetGraphicsCaps() = saved;
    const ChannelInfo& uv = mesh.GetVertexData().GetChannel(kShaderChannelTexCoord0);
    const ChannelInfo& n = mesh.GetVertexData().GetChannel(kShaderChannelNormal);
    EXPECT_EQ(uv.format, kChannelFormatFloat);
    EXPECT_EQ(uv.dimension, 2);
    EXPECT_EQ(n.format, kChannelFormatFloat);
    // The four signed bytes become three floats: 127 / 127 = 1 for z, while the fourth byte is
    // dropped.
    EXPECT_EQ(n.dimension, 3);
    float uvs[4];
    mesh.GetUVs(0, uvs, 2);
    EXPECT_EQ(uvs[0], 1.0f);
    EXPECT_EQ(mesh.GetChannelBegin3(kShaderChannelNormal).Get(0), Vector3f(0, 0, 1));
}

TEST_F(MeshGpuTest, UnreadableMeshesDropTheirCopiesButKeepTheirBuffers)
{
    Mesh& mesh = Make(3, {0, 1, 2});
    mesh.SetIsReadable(false);
    // Keeps the 3 * 2 = 6 index bytes while the vertex bytes go; the vertex count outlives the
    // data it counted.
    mesh.SetKeepIndices(true);
    mesh.AwakeFromLoad(0);
    EXPECT_EQ(mesh.GetVertexData().GetData(), nullptr);
    EXPECT_EQ(mesh.GetVertexCount(), 3u);
    EXPECT_EQ(mesh.GetIndexBuffer().size(), 6u);
    EXPECT_EQ(Streams(mesh), 1);
    EXPECT_NE(mesh.GetRenderingData()->m_IndexBuffer, nullptr);

    // Changed after load: a draw does not upload it again.
    mesh.SetChannelsDirty(1, false);
    m_Device.ClearLog();
    MeshDrawBuffers buffers;
    EXPECT_TRUE(mesh.GetMeshBuffers(buffers, 1));
    EXPECT_EQ(Count("UpdateBuffer("), 0);

    Mesh& skinned = Make(3, {0, 1, 2});
    // Skin alone keeps both copies, although the mesh is unreadable and the keep-indices flag is
    // not set.
    skinned.GetWritableSharedData().m_Skin.resize_initialized(3, BoneInfluence{});
    skinned.SetIsReadable(false);
    skinned.AwakeFromLoad(0);
    EXPECT_NE(skinned.GetVertexData().GetData(), nullptr);
    EXPECT_EQ(skinned.GetIndexBuffer().size(), 6u);
}

TEST_F(MeshGpuTest, MeshIDsAreTakenOnceAndGivenBack)
{
    Mesh& mesh = Make(3, {0, 1, 2});
    mesh.AwakeFromLoad(0);
    const uint32_t id = mesh.GetMeshID();
    EXPECT_NE(id, 0u);
    mesh.AwakeFromLoad(0);
    EXPECT_EQ(mesh.GetMeshID(), id);
    // Destroys the mesh and gives its ID back; the mesh reference above is dead from here on,
    // which is why the ID was copied first.
    m_Meshes.clear();
    ScopedMesh next;
    next->AwakeFromLoad(0);
    EXPECT_EQ(next->GetMeshID(), id);  // the freed slot comes back first
}

// Counts bakes by kind and hands out the counter's address as the collision mesh, so a release can
// be matched to its kind. The array has two entries, so kind must be 0 or 1.
struct BakingPhysics : IPhysics
{
    void* CreateCollisionMesh(Mesh*, int32_t kind, const Matrix4x4f&, int32_t) override
    {
        ++bakes[kind];
        return &bakes[kind];
    }
    void ReleaseTriangleMesh(void* mesh) override { released.push_back(mesh); }
    void ReleaseConvexMesh(void* mesh) override { released.push_back(mesh); }
    int bakes[2] = {0, 0};
    std::vector<void*> released;
};

TEST_F(MeshGpuTest, UsageFlagsSixBakeBothMeshesOnceAndDestructionReleasesThem)
{
    BakingPhysics physics;
    SetIPhysics(&physics);
    Mesh& mesh = Make(3, {0, 1, 2});
    // 6 is binary 110, one bit for each of the two collision meshes.
    mesh.SetMeshUsageFlags(6);
    mesh.BakeCollisionMeshes();
    // The second call finds both meshes baked and up to date, so the counts stay at 1.
    mesh.BakeCollisionMeshes();
    EXPECT_EQ(physics.bakes[0], 1);
    EXPECT_EQ(physics.bakes[1], 1);
    EXPECT_EQ(mesh.GetBakedCollisionMeshes().stale, 0);
    const std::vector<Vector3f> positions = Positions(3);
    mesh.SetVertices(positions.data(), 3);
    // An edit only marks the baked meshes as stale; they are neither rebaked nor released until
    // later.
    EXPECT_EQ(mesh.GetBakedCollisionMeshes().stale, 1);
    // Done here and not left to TearDown, because physics is a local of this test and must still
    // exist when the mesh releases its collision meshes.
    m_Meshes.clear();
    EXPECT_EQ(physics.released, (std::vector<void*>{&physics.bakes[0], &physics.bakes[1]}));
}
}
