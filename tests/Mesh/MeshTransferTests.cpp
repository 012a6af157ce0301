// The mesh's stored form: byte sizes of the records and of a small mesh,
// every read kind giving the written mesh back, held data left alone by a
// read, and stored arrays that do not fit the vertices dropped.

#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "Runtime/Mesh/CompressedMesh.h"
#include "Runtime/Mesh/MeshRecordsTransfer.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Serialize/ObjectTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "Runtime/Serialize/Writer/SerializedFileWriter.h"
#include "tests/Mesh/MeshTestSupport.h"
#include "tests/Mesh/OldMeshLayout.h"
#include "tests/Serialize/SerializeTestUtilities.h"
#include "tests/Support/LogCapture.h"

namespace
{
// The log capture is reached through static calls, so its text outlives a single check. Tests here
// end with an empty-text check, or count one message, to show whether a read complained.
class MeshTransferTest : public testing::Test
{
protected:
    // Clearing before the test body keeps messages logged during setup or by an earlier test out
    // of the exact counts below.
    void SetUp() override { LogCapture::Clear(); }
    LogCapture capture;
};

// Runs the mesh's own transfer into a block writer in memory and returns the blocks joined as one
// vector. The flags go straight to the writer, which is how a test asks for the cloning form. The
// mesh is taken non-const because the same transfer function also serves reads.
std::vector<uint8_t> WriteMesh(Mesh& mesh, uint32_t flags = 0)
{
    BlockMemoryCacheWriter writer(kMemSerialization);
    BinaryWrite write(flags, writer);
    mesh.VirtualRedirectTransfer(write);
    // Writing is completed before the blocks are collected. EXPECT is used rather than ASSERT
    // because a fatal assertion cannot return from a function that has a result.
    EXPECT_TRUE(write.CompleteWriting());
    return CollectBlocks(writer);
}

// Kind selects the byte order at compile time, BinaryRead for native bytes and BinaryReadSwapped
// for swapped ones. Nothing is returned, so callers judge the read by the mesh and the log. Both
// readers assume the bytes follow the current layout; stored data of another layout goes through
// ReadMeshVersioned.
template<class Kind>
void ReadMesh(Mesh& mesh, const std::vector<uint8_t>& bytes, uint32_t flags = 0)
{
    VectorCacheReader source(bytes, 256);
    Kind read(flags, kMemSerialization);
    read.GetCachedReader().InitRead(source, 0, bytes.size());
    mesh.VirtualRedirectTransfer(read);
}

// Reads by the layout the tree describes, not by the one the code has now, so the tree must be the
// one generated for these bytes. Swapped input is announced with kSwapEndianess in the flags
// instead of with a reader type.
void ReadMeshVersioned(Mesh& mesh, const std::vector<uint8_t>& bytes, const TypeTree& tree, uint32_t flags = 0)
{
    VectorCacheReader source(bytes, 256);
    VersionedRead read;
    read.InitRead(tree.Root(), 0, bytes.size(), flags, kMemSerialization).InitRead(source, 0, bytes.size());
    mesh.VirtualRedirectTransfer(read);
}

// The smallest useful mesh: positions and one triangle, with no normals, colours, uvs or skin.
// Several tests depend on its exact size and on its vertex count of 3, so a change here changes
// their numbers.
void MakeTri(Mesh& mesh)
{
    mesh.SetName("Tri");
    const Vector3f positions[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh.SetVertices(positions, 3);
    const uint32_t indices[3] = {0, 1, 2};
    // A fatal assertion in a helper leaves the helper but not the test that called it; the test
    // goes on with a mesh that lacks its triangle.
    ASSERT_TRUE(mesh.SetTriangles(indices, 3, 0));
}

// Compares vertices, indices, the first submesh, bounds and name. Skin, bind poses, blend shapes
// and further submeshes are not looked at; tests that care about those write the read mesh again
// and compare the bytes.
void ExpectSameGeometry(const Mesh& a, const Mesh& b)
{
    ASSERT_EQ(a.GetVertexCount(), b.GetVertexCount());
    EXPECT_EQ(a.GetChannelMask(), b.GetChannelMask());
    // The sizes must agree before the memcmp, which would otherwise run past the shorter buffer.
    // The fatal form stops the comparison here, and the same holds for the index buffers.
    ASSERT_EQ(a.GetVertexData().GetDataSize(), b.GetVertexData().GetDataSize());
    EXPECT_EQ(0, std::memcmp(a.GetVertexData().GetData(), b.GetVertexData().GetData(), a.GetVertexData().GetDataSize()));
    ASSERT_EQ(a.GetIndexBuffer().size(), b.GetIndexBuffer().size());
    EXPECT_EQ(0, std::memcmp(a.GetIndexBuffer().data(), b.GetIndexBuffer().data(), a.GetIndexBuffer().size()));
    // Equal counts do not prove that a submesh exists: the lines below need at least one in both
    // meshes.
    ASSERT_EQ(a.GetSubMeshCount(), b.GetSubMeshCount());
    EXPECT_EQ(a.GetSubMesh(0).indexCount, b.GetSubMesh(0).indexCount);
    EXPECT_EQ(a.GetSubMesh(0).vertexCount, b.GetSubMesh(0).vertexCount);
    EXPECT_EQ(a.GetSubMesh(0).localAABB, b.GetSubMesh(0).localAABB);
    EXPECT_EQ(a.GetBounds(), b.GetBounds());
    // Turning one side into a std::string makes this a comparison of text, even where names are
    // handed out as char pointers.
    EXPECT_EQ(a.GetName(), std::string(b.GetName()));
}

// Four vertices with every kind of stored array: normals, colours, uvs,
// skin, two submeshes, a bind pose and a blend shape with its channel.
void MakeQuad(Mesh& mesh)
{
    // The values in this mesh are chosen to differ from one another, so that an array read in the
    // wrong order or into the wrong place changes the result instead of passing by luck.
    mesh.SetName("Quad");
    // The last point has a z of 0.5, which gives the bounds some depth; a flat quad would leave
    // their z extent at zero.
    const Vector3f positions[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0.5f}};
    const Vector3f normals[4] = {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}, {0, 0, -1}};
    const ColorRGBA32 colors[4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}};
    const float uv[8] = {0, 0, 1, 0, 1, 1, 0, 0.25f};
    mesh.SetVertices(positions, 4);
    mesh.SetNormals(normals, 4);
    mesh.SetColors32(colors, 4);
    mesh.SetUV(0, uv, 4);
    // The second submesh has to exist before triangles can be set on it, so the count comes ahead
    // of both SetTriangles calls.
    mesh.SetSubMeshCount(2, false);
    const uint32_t first[3] = {0, 1, 2}, second[3] = {0, 2, 3};
    ASSERT_TRUE(mesh.SetTriangles(first, 3, 0));
    ASSERT_TRUE(mesh.SetTriangles(second, 3, 1));
    SharedMeshData& shared = mesh.GetWritableSharedData();
    // One influence per vertex. A read drops a skin whose count differs from the vertex count, so
    // a different size here would break the round trip.
    shared.m_Skin.resize(4);
    for (uint32_t i = 0; i < 4; ++i)
        shared.m_Skin[i] = BoneInfluence{{0.75f, 0.25f, 0, 0}, {int32_t(i), 1, 0, 0}};
    // The sixteen elements hold 0 to 15, so a matrix that came back transposed would not match.
    shared.m_BindPose.resize(1);
    for (int i = 0; i < 16; ++i)
        shared.m_BindPose[0][i] = float(i);
    BlendShapeData& shapes = mesh.GetBlendShapeData();
    // The trailing 1 is the index of the vertex the shape moves. It has to stay below 4, since a
    // read throws away blend shapes that point outside the vertices.
    shapes.vertices.push_back(BlendShapeVertex{{0.5f, 0, 0}, {0, 0, 0}, {0, 0, 0}, 1});
    shapes.shapes.push_back(MeshBlendShape{0, 1, true, false});
    MeshBlendShapeChannel channel;
    channel.name.Assign("Smile", kMemString);
    // One frame, in step with the one shape and the one full weight pushed here.
    channel.frameCount = 1;
    shapes.channels.push_back(channel);
    shapes.fullWeights.push_back(100.0f);
}

// The bytes a machine of the other byte order writes: the mesh's index and
// vertex bytes (stored as plain bytes) reversed by hand, every other value
// by the type tree.
std::vector<uint8_t> WriteSwapped(Mesh& mesh, const TypeTree& tree)
{
    // The mesh itself is swapped in place for the write and swapped again afterwards. Swapping
    // twice restores the bytes, so the caller can still compare the mesh with what was read.
    mesh.SwapIndexBytes();
    mesh.GetWritableSharedData().m_VertexData.SwapEndianness();
    std::vector<uint8_t> bytes = WriteMesh(mesh);
    mesh.SwapIndexBytes();
    mesh.GetWritableSharedData().m_VertexData.SwapEndianness();
    // The tree must describe exactly these bytes, because the swap walks them by the sizes and
    // types it lists. It leaves plain byte arrays alone, which is why the index and vertex bytes
    // were turned around beforehand.
    EXPECT_TRUE(SwapObjectBytesByTypeTree(bytes, tree));
    return bytes;
}

template<class T>
std::vector<uint8_t> RecordBytes(T& record)
{
    return WriteBytes(record);
}

// Reads four bytes in the machine's own order. The copy avoids an unaligned access, and the caller
// must make sure that at + 4 does not pass the end.
uint32_t WordAt(const std::vector<uint8_t>& bytes, size_t at)
{
    uint32_t word;
    std::memcpy(&word, bytes.data() + at, 4);
    return word;
}
} // namespace

TEST_F(MeshTransferTest, TriangleWrites388BytesAndEveryReadGivesItBack)
{
    ScopedMesh written;
    MakeTri(*written);
    const std::vector<uint8_t> bytes = WriteMesh(*written);
    // Fatal, because the two words read next lie at 380 and 384 and need the full 388 bytes.
    ASSERT_EQ(388u, bytes.size());
    // Ends with the two empty baked collision arrays.
    EXPECT_EQ(0u, WordAt(bytes, 380));
    // Each empty array is stored as just its 4-byte count, so the two of them fill the last eight
    // bytes.
    EXPECT_EQ(0u, WordAt(bytes, 384));

    TypeTree tree;
    GenerateTypeTree(*written, tree, 0);
    // The version is part of the tree, and versioned reads depend on it: the old-layout test at
    // the end gets a different result from the same arrays under a different version.
    EXPECT_EQ(8, tree.Root()->m_Version);

    ScopedMesh binary, versioned;
    ReadMesh<BinaryRead>(*binary, bytes);
    ReadMeshVersioned(*versioned, bytes, tree);
    ExpectSameGeometry(*written, *binary);
    ExpectSameGeometry(*written, *versioned);
    // Writing the read mesh again also covers what ExpectSameGeometry leaves out, since a lost or
    // altered stored field would change these bytes.
    EXPECT_EQ(bytes, WriteMesh(*binary));
    EXPECT_EQ(bytes, WriteMesh(*versioned));
    EXPECT_EQ("", LogCapture::Text());
}

TEST_F(MeshTransferTest, AReadLeavesHeldSharedDataUnchanged)
{
    ScopedMesh source, target;
    MakeTri(*source);
    const std::vector<uint8_t> bytes = WriteMesh(*source);
    // Taking a reference makes the target's shared data held by somebody else, as it would be by a
    // user still working with it. The read then has to put its result into another object instead
    // of overwriting this one.
    SharedMeshData* held = target->AcquireSharedMeshData();
    const uint32_t heldVertices = held->GetVertexCount();
    ReadMesh<BinaryRead>(*target, bytes);
    // The mesh has moved on to different shared data, while the held object still reports the
    // vertex count noted before the read.
    EXPECT_NE(held, &target->GetSharedData());
    EXPECT_EQ(heldVertices, held->GetVertexCount());
    EXPECT_EQ(3u, target->GetVertexCount());
    // Gives back the reference taken above; without it the old data would stay alive after the
    // test.
    held->Release();
}

TEST_F(MeshTransferTest, RecordSizesAndStoredOrder)
{
    SubMesh subMesh;
    subMesh.indexCount = 6;
    // This count is not part of the stored form. It is 77 in the written record and 99 in the one
    // read into, and the 99 must survive: a read leaves unstored fields as they were.
    subMesh.triangulatedIndexCount = 77;
    std::vector<uint8_t> bytes = RecordBytes(subMesh);
    EXPECT_EQ(44u, bytes.size());
    SubMesh read;
    read.triangulatedIndexCount = 99;
    ReadBytes<BinaryRead>(bytes, read);
    EXPECT_EQ(6u, read.indexCount);
    EXPECT_EQ(99u, read.triangulatedIndexCount);

    MeshBlendShapeChannel channel;
    channel.name.Assign("Smile", kMemString);
    channel.nameHash = 7;
    bytes = RecordBytes(channel);
    // The name takes 4 bytes of length, 5 characters and 3 bytes of zero padding, 12 in all. The
    // hash therefore starts at offset 12 and is followed by eight more bytes.
    ASSERT_EQ(24u, bytes.size());
    EXPECT_EQ(5u, WordAt(bytes, 0));
    EXPECT_EQ(0, std::memcmp(bytes.data() + 4, "Smile\0\0\0", 8));
    EXPECT_EQ(7u, WordAt(bytes, 12));

    CompressedMesh empty;
    // An empty float vector takes 20 bytes (three words, a zero count, the bit size and its
    // padding). The five float vectors make 100, which leaves 64 for the five integer vectors and
    // m_UVInfo.
    EXPECT_EQ(164u, RecordBytes(empty).size());

    Matrix4x4f matrix;
    for (int i = 0; i < 16; ++i)
        matrix[i] = float(i);
    bytes = RecordBytes(matrix);
    ASSERT_EQ(64u, bytes.size());
    // The stored order walks the matrix in steps of four: stored value n is element n / 4 + 4 x (n
    // % 4). For n = 1 that is element 4, and for n = 6 it is 1 + 8 = 9.
    const float expected[16] = {0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15};
    EXPECT_EQ(0, std::memcmp(bytes.data(), expected, 64));

    PackedBitVectorFloat packed;
    packed.m_Data = {1, 2, 3};
    packed.m_BitSize = 5;
    bytes = RecordBytes(packed);
    // Twelve bytes come before the data, then its count at 12, three data bytes at 16 to 18, one
    // of padding, and the bit size at 20 padded to 24.
    ASSERT_EQ(24u, bytes.size());
    EXPECT_EQ(3u, WordAt(bytes, 12));
    EXPECT_EQ(5, bytes[20]);

    dynamic_array<MeshBlendShape> shapes(kMemTempAlloc);
    shapes.resize_initialized(2);
    // A count of 4 bytes, then 12 for each shape: two words, two one-byte flags and two bytes of
    // padding.
    EXPECT_EQ(4u + 24u, WriteBytes(shapes).size());
}

namespace
{
// Wraps the vector in a record so that a single Transfer serves the writer, the tree generator and
// both readers. A versioned read finds the field by its name, so the string is part of the stored
// form.
struct SubMeshVectorRecord
{
    std::vector<SubMesh> m_SubMeshes;
    static const char* GetTypeString() { return "Test"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { transfer.Transfer(m_SubMeshes, "m_SubMeshes"); }
};

// Holds one colour under the name "m_Color". That name is absent from SubMeshVectorRecord, which
// the colour test uses to read from a tree without it.
struct ColorRecord
{
    ColorRGBA32 color;
    static const char* GetTypeString() { return "Test"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { transfer.Transfer(color, "m_Color"); }
};
} // namespace

// A vector of capacity 8 holding 3 submeshes: a read of 5 rebuilds it at
// capacity 5 (the kept submesh keeps its unstored words), 8 grows it in
// place, 2 rebuilds it at 2, 3 leaves it alone; in the binary and the
// versioned read alike.
TEST_F(MeshTransferTest, ReadVectorsGetExactlyTheStoredCapacity)
{
    struct Case
    {
        size_t stored;
        size_t capacity;
    };
    // The case with 3 stored elements is the one that keeps the spare capacity of 8, as the size
    // already fits. With 0 stored the vector gives its memory back and ends at capacity 0.
    for (bool versioned : {false, true})
        for (const Case& c : {Case{5, 5}, Case{8, 8}, Case{2, 2}, Case{3, 8}, Case{0, 0}})
        {
            SCOPED_TRACE(testing::Message() << (versioned ? "versioned " : "binary ") << c.stored);
            SubMeshVectorRecord stored;
            stored.m_SubMeshes.resize(c.stored);
            // Counts of 10, 11, 12 and so on tell the elements apart and cannot be mistaken for
            // default values.
            for (size_t i = 0; i < c.stored; ++i)
                stored.m_SubMeshes[i].indexCount = uint32_t(10 + i);
            TypeTree tree;
            GenerateTypeTree(stored, "Test", tree, 0);
            const std::vector<uint8_t> bytes = WriteBytes(stored);

            SubMeshVectorRecord read;
            // Every case starts from the same vector, three elements in room for eight, so the
            // final capacity shows which path the read took.
            read.m_SubMeshes.reserve(8);
            read.m_SubMeshes.resize(3);
            // A mark in a field that is not stored. It can reach the end only if the read kept the
            // first element or copied it into the new memory; a fresh element would not have the
            // 99.
            read.m_SubMeshes[0].triangulatedIndexCount = 99;
            if (versioned)
                ReadVersioned(bytes, tree, read, "Test");
            else
                ReadBytes<BinaryRead>(bytes, read);
            // Guards the indexing below against a vector shorter than expected.
            ASSERT_EQ(c.stored, read.m_SubMeshes.size());
            EXPECT_EQ(c.capacity, read.m_SubMeshes.capacity());
            for (size_t i = 0; i < c.stored; ++i)
                EXPECT_EQ(10 + i, read.m_SubMeshes[i].indexCount);
            // With nothing stored there is no first element left to carry the mark.
            if (c.stored != 0)
            {
                EXPECT_EQ(99u, read.m_SubMeshes[0].triangulatedIndexCount);
            }
        }
    EXPECT_EQ("", LogCapture::Text());
}

// A colour is four bytes, not a number: stored as 10, 20, 30, 40 it reads
// back as those bytes in native and swapped streams, plain and versioned;
// a versioned read without "rgba" leaves it as it was.
TEST_F(MeshTransferTest, ColoursKeepTheirStoredByteOrderInEveryRead)
{
    ColorRecord stored;
    stored.color = ColorRGBA32(10, 20, 30, 40);
    TypeTree tree;
    GenerateTypeTree(stored, "Test", tree, 0);
    const std::vector<uint8_t> bytes = WriteBytes(stored);
    // The extra parentheses keep the commas in the braces from being taken as separate macro
    // arguments.
    ASSERT_EQ((std::vector<uint8_t>{10, 20, 30, 40}), bytes);
    // A machine of the other byte order stores the same four bytes.
    const std::vector<uint8_t>& swapped = bytes;

    ColorRecord read;
    ReadBytes<BinaryRead>(bytes, read);
    EXPECT_EQ(ColorRGBA32(10, 20, 30, 40).GetUInt32(), read.color.GetUInt32());
    // Starting again from a fresh record keeps the colour of the previous read from passing as the
    // result of this one.
    read = ColorRecord();
    ReadBytes<BinaryReadSwapped>(swapped, read);
    EXPECT_EQ(ColorRGBA32(10, 20, 30, 40).GetUInt32(), read.color.GetUInt32());
    read = ColorRecord();
    ReadVersioned(bytes, tree, read, "Test");
    EXPECT_EQ(ColorRGBA32(10, 20, 30, 40).GetUInt32(), read.color.GetUInt32());
    read = ColorRecord();
    // Here the byte order is a run-time flag. A reader that treated the colour as one 32-bit
    // number would turn 10, 20, 30, 40 into 40, 30, 20, 10.
    ReadVersioned(swapped, tree, read, "Test", kSwapEndianess);
    EXPECT_EQ(ColorRGBA32(10, 20, 30, 40).GetUInt32(), read.color.GetUInt32());

    // No stored colour: nothing to read, the colour stays.
    read.color = ColorRGBA32(1, 2, 3, 4);
    // The tree and the bytes come from a record that has submeshes and no "m_Color", so the
    // versioned read finds no match for the field.
    SubMeshVectorRecord other;
    TypeTree otherTree;
    GenerateTypeTree(other, "Test", otherTree, 0);
    ReadVersioned(WriteBytes(other), otherTree, read, "Test", kSwapEndianess);
    EXPECT_EQ(ColorRGBA32(1, 2, 3, 4).GetUInt32(), read.color.GetUInt32());
    EXPECT_EQ("", LogCapture::Text());
}

// Channel names pass through a temporary string: one longer than its
// inline buffer comes back whole in each read kind.
TEST_F(MeshTransferTest, LongChannelNamesReadBackInEveryKind)
{
    MeshBlendShapeChannel channel;
    // 42 characters. A reader that kept a pointer into its temporary string, or copied only the
    // inline part, would fail the comparisons below.
    const char* name = "A channel name well past any inline buffer";
    channel.name.Assign(name, kMemString);
    TypeTree tree;
    GenerateTypeTree(channel, "MeshBlendShapeChannel", tree, 0);
    const std::vector<uint8_t> bytes = RecordBytes(channel);
    MeshBlendShapeChannel read;
    ReadBytes<BinaryRead>(bytes, read);
    EXPECT_STREQ(name, read.name.c_str());
    MeshBlendShapeChannel versioned;
    ReadVersioned(bytes, tree, versioned, "MeshBlendShapeChannel");
    EXPECT_STREQ(name, versioned.name.c_str());
}

// Bounds: "m_Center" then "m_Extent", each a "Vector3f" with the vector
// flag and three 4-byte "float" members.
TEST(MeshRecordTrees, BoundsEmitTheirTwoVectors)
{
    AABB bounds;
    TypeTree tree;
    GenerateTypeTree(bounds, "m_LocalAABB", tree, 0);
    // Walks the tree as it is laid out: Children gives the first child and Next the following
    // sibling, with a null iterator after the last.
    TypeTreeIterator vector = tree.Root().Children();
    for (const char* name : {"m_Center", "m_Extent"})
    {
        // Fatal, since a null iterator must not be dereferenced by the checks that follow.
        ASSERT_FALSE(vector.IsNull());
        EXPECT_STREQ(name, vector.GetName());
        EXPECT_STREQ("Vector3f", vector.GetType());
        EXPECT_NE(0u, vector->m_MetaFlag & 0x200000u);
        TypeTreeIterator component = vector.Children();
        for (const char* axis : {"x", "y", "z"})
        {
            ASSERT_FALSE(component.IsNull());
            EXPECT_STREQ(axis, component.GetName());
            EXPECT_STREQ("float", component.GetType());
            EXPECT_EQ(4, component->m_ByteSize);
            component = component.Next();
        }
        // After "z" the list must be finished; an additional member would shift every stored byte
        // behind it.
        EXPECT_TRUE(component.IsNull());
        vector = vector.Next();
    }
    EXPECT_TRUE(vector.IsNull());
}

TEST_F(MeshTransferTest, ReadSkinOrBlendShapesThatDoNotFitAreDroppedWithOneError)
{
    ScopedMesh source;
    MakeTri(*source);
    // The vertex index is 3 while the triangle has vertices 0 to 2, so it is one past the end.
    // Writing does not object; the check happens on reading.
    source->GetBlendShapeData().vertices.push_back(BlendShapeVertex{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 3});
    source->GetBlendShapeData().shapes.push_back(MeshBlendShape{0, 1, false, false});
    const std::vector<uint8_t> bytes = WriteMesh(*source);
    ScopedMesh read;
    ReadMesh<BinaryRead>(*read, bytes);
    // Both arrays go, since shapes refer to entries of the vertex list and would be left pointing
    // at nothing. The mesh itself is kept, as the last check shows.
    EXPECT_TRUE(read->GetBlendShapeData().vertices.empty());
    EXPECT_TRUE(read->GetBlendShapeData().shapes.empty());
    EXPECT_EQ(1, LogCapture::Count("point outside their arrays"));
    EXPECT_EQ(3u, read->GetVertexCount());
}

TEST_F(MeshTransferTest, ReadSkinOfAnotherCountIsDroppedAndLevelsAboveThreeReadAsThree)
{
    ScopedMesh source;
    MakeTri(*source);
    // Two influences for three vertices. Using them by vertex index would read past the end for
    // the third, so the read drops the skin as a whole and logs both counts.
    source->GetWritableSharedData().m_Skin.resize(2);
    std::vector<uint8_t> bytes = WriteMesh(*source);
    ScopedMesh read;
    ReadMesh<BinaryRead>(*read, bytes);
    EXPECT_TRUE(read->GetSkin().empty());
    EXPECT_EQ(1, LogCapture::Count("stores 2 bone influences for 3 vertices"));
    EXPECT_EQ(3u, read->GetVertexCount());

    // The level byte follows the name, submeshes, blend shapes, bind poses,
    // bone hashes and root bone hash.
    const size_t levelAt = 8 + 48 + 16 + 4 + 4 + 4;
    // Checks the offset before it is used: a mesh that was never given a level stores 0 here.
    ASSERT_EQ(0, bytes[levelAt]);
    bytes[levelAt] = 7;
    ScopedMesh clamped;
    ReadMesh<BinaryRead>(*clamped, bytes);
    EXPECT_EQ(3, clamped->GetMeshCompression());
}

TEST_F(MeshTransferTest, TruncatedBytesNeverCrash)
{
    ScopedMesh source;
    MakeTri(*source);
    const std::vector<uint8_t> bytes = WriteMesh(*source);
    // The cuts run from no bytes at all to 387, one short of the full 388, so reading stops in
    // different parts of the record.
    for (size_t length : {size_t(0), size_t(10), size_t(100), size_t(200), size_t(387)})
    {
        ScopedMesh read;
        ReadMesh<BinaryRead>(*read, std::vector<uint8_t>(bytes.begin(), bytes.begin() + length));
        // Loading goes on to this step after a read, so it too has to cope with a mesh that was
        // only partly filled. There is nothing to compare; the test passes by getting through.
        read->AwakeFromLoad(0);
    }
}

TEST(PackedBitVector, FloatsQuantiseOverTheirRange)
{
    PackedBitVectorFloat packed;
    const float values[3] = {0.0f, 0.5f, 1.0f};
    // The arguments after the data are items per chunk, bytes between chunks, number of chunks,
    // bits per item and whether the bit count may be reduced. Here that is three chunks of one
    // float at 8 bits.
    packed.PackFloats(values, 1, 4, 3, 8, false);
    EXPECT_EQ(1.0f, packed.m_Range);
    EXPECT_EQ(0.0f, packed.m_Start);
    ASSERT_EQ(3u, packed.m_Data.size());
    EXPECT_EQ(0, packed.m_Data[0]);
    // 0.5 lies at 0.5 x 255 = 127.5 between the ends and is rounded up to 128.
    EXPECT_EQ(128, packed.m_Data[1]);
    EXPECT_EQ(255, packed.m_Data[2]);
    float out[3] = {};
    // A chunk count of -1 stands for what is stored, here three.
    ASSERT_TRUE(packed.UnpackFloats(out, 1, 4, 0, -1));
    // The middle value does not come back as 0.5 but as 128 / 255, about 0.502. The expectation is
    // worked out in double and narrowed once, because the comparison is exact.
    EXPECT_EQ(float(128.0 / 255.0), out[1]);
    EXPECT_EQ(1.0f, out[2]);
    // Past the stored items: refused.
    EXPECT_FALSE(packed.UnpackFloats(out, 1, 4, 1, 3));

    const float equal[2] = {2.5f, 2.5f};
    // With equal values the range is 0 and the start alone gives them back, so no bits and no
    // bytes are needed.
    packed.PackFloats(equal, 2, 8, 1, 8, true);
    EXPECT_EQ(0, packed.m_BitSize);
    EXPECT_TRUE(packed.m_Data.empty());
    ASSERT_TRUE(packed.UnpackFloats(out, 2, 8, 0, 1));
    EXPECT_EQ(2.5f, out[1]);

    // Packing nothing must also clear the range and start left by the previous call, which had a
    // start of 2.5.
    packed.PackFloats(values, 1, 4, 0, 8, false);
    EXPECT_EQ(0u, packed.m_NumItems);
    EXPECT_EQ(0.0f, packed.m_Range);
    EXPECT_EQ(0.0f, packed.m_Start);

    // Adjusting a small range down keeps one bit; 32 bits round-trip the ends.
    const float tiny[2] = {0.0f, 1e-6f};
    // The range is not zero, so the reduction has to stop at one bit. With none, both ends would
    // come back as the start.
    packed.PackFloats(tiny, 1, 4, 2, 8, true);
    EXPECT_EQ(1, packed.m_BitSize);
    packed.PackFloats(values, 1, 4, 3, 32, false);
    ASSERT_TRUE(packed.UnpackFloats(out, 1, 4, 0, -1));
    EXPECT_EQ(0.0f, out[0]);
    EXPECT_EQ(1.0f, out[2]);
}

TEST(PackedBitVector, IntsTakeTheFewestBitsOfTheLargestValue)
{
    struct Case
    {
        std::vector<uint32_t> values;
        int bits;
    };
    // The largest value decides: 5 is 101 in binary and takes 3 bits, zeros take none, 65535 takes
    // 16, and a full word takes 32.
    for (const Case& c : {Case{{0, 5, 3}, 3}, Case{{0, 0}, 0}, Case{{65535}, 16}, Case{{0xFFFFFFFFu, 1}, 32}})
    {
        PackedBitVectorInt packed;
        packed.PackInts(c.values.data(), uint32_t(c.values.size()));
        EXPECT_EQ(c.bits, packed.m_BitSize);
        // Bits are packed without gaps and rounded up to whole bytes: three values of 3 bits are 9
        // bits, (9 + 7) / 8 = 2 bytes. At 0 bits the result is 0.
        EXPECT_EQ((c.values.size() * c.bits + 7) / 8, packed.m_Data.size());
        std::vector<uint32_t> out(c.values.size());
        ASSERT_TRUE(packed.UnpackInts(out.data()));
        EXPECT_EQ(c.values, out);
    }
    PackedBitVectorInt corrupt;
    corrupt.m_NumItems = 4;
    corrupt.m_BitSize = 8;
    // Four items of 8 bits need four bytes and only three are there, so unpacking has to refuse
    // instead of reading past the data.
    corrupt.m_Data.assign(3, 0);
    uint32_t out[4];
    EXPECT_FALSE(corrupt.UnpackInts(out));
    // 40 bits is more than the 32 an item can have, and four such items would need 20 bytes.
    corrupt.m_BitSize = 40;
    EXPECT_FALSE(corrupt.HoldsItems());
}

namespace
{
// The bit layout read one bit at a time: value i holds bits i x size ... of
// the stream, bit b being bit b mod 8 of byte b / 8, least significant first.
uint64_t ReferenceCode(const PackedBytes& data, uint64_t item, uint32_t bitSize)
{
    // Slow on purpose and independent of the real decoder, so the two can be compared. With 5-bit
    // items, item 1 starts at bit 5 of byte 0 and takes its fourth bit from bit 0 of byte 1. The
    // data must reach the item's last bit.
    uint64_t code = 0;
    for (uint32_t b = 0; b < bitSize; ++b)
    {
        const uint64_t bit = item * bitSize + b;
        code |= uint64_t((data[bit / 8] >> (bit % 8)) & 1) << b;
    }
    return code;
}

// Bytes that fill a vector of items exactly (no slack after the last value).
PackedBytes NoiseBytes(uint64_t items, uint32_t bitSize, uint32_t seed)
{
    // 67 items of 3 bits are 201 bits, which gives 26 bytes. Bit size 0 gives an empty vector.
    PackedBytes data((items * bitSize + 7) / 8);
    for (uint8_t& byte : data)
    {
        // A fixed step from the seed, so a failing case repeats with the same bytes. The top byte
        // is taken because the low bits of such a generator repeat quickly.
        seed = seed * 1664525u + 1013904223u;
        byte = uint8_t(seed >> 24);
    }
    return data;
}
} // namespace

// Every bit size, from item offsets on and off a byte edge, into chunk
// layouts consecutive and strided: each value is the one the layout holds,
// converted in double precision, and nothing between the chunks is touched.
TEST(PackedBitVector, UnpackingFollowsTheBitLayoutForEveryBitSizeAndLayout)
{
    // A chunk is a run of floats written side by side, and the stride is the distance in bytes
    // between chunk starts. {3, 36, 67} writes 12 bytes and skips 24, 67 times over.
    struct Layout
    {
        int32_t items;
        int32_t stride;
        int32_t chunks;
    };
    // Chunks longer than a decoding block are decoded one by one.
    const Layout layouts[] = {{1, 4, 67}, {2, 8, 67}, {3, 12, 67}, {3, 36, 67}, {4, 20, 67}, {5, 24, 67}, {300, 1208, 3}};
    for (uint32_t bitSize = 0; bitSize <= 32; ++bitSize)
        for (int32_t first : {0, 3, 8})
            for (const Layout& layout : layouts)
            {
                const int32_t chunks = layout.chunks;
                SCOPED_TRACE(testing::Message() << "bits " << bitSize << " first " << first << " items "
                                                << layout.items << " stride " << layout.stride);
                PackedBitVectorFloat packed;
                // Exactly the items the call asks for: those skipped by the offset plus the ones
                // unpacked. One more would have to be refused.
                packed.m_NumItems = uint32_t(first + layout.items * chunks);
                packed.m_BitSize = uint8_t(bitSize);
                packed.m_Start = -3.25f;
                packed.m_Range = 7.5f;
                packed.m_Data = NoiseBytes(packed.m_NumItems, bitSize, bitSize * 31 + uint32_t(first));
                // The fill value marks bytes that nobody has written, which the gap check below
                // relies on.
                std::vector<uint8_t> out(size_t(layout.stride) * chunks, 0xAB);
                ASSERT_TRUE(packed.UnpackFloats(reinterpret_cast<float*>(out.data()), layout.items, layout.stride,
                                                first, chunks));
                // The largest code maps to the full range, so 8 bits give 7.5 / 255. At 0 bits
                // that divisor would be 0; the code is then 0 too, and each value is the start,
                // -3.25. The shift is done in 64 bits because a 32-bit one could not hold 1 << 32.
                const double scale = bitSize == 0 ? 7.5 : 7.5 / double((uint64_t(1) << bitSize) - 1);
                for (int32_t c = 0; c < chunks; ++c)
                {
                    for (int32_t i = 0; i < layout.items; ++i)
                    {
                        const uint64_t item = uint64_t(first + c * layout.items + i);
                        // Computed in double and rounded to float once at the end. The comparison
                        // below is exact, so a decoder that rounds at an earlier step would fail
                        // it.
                        const float expected = float(scale * double(ReferenceCode(packed.m_Data, item, bitSize)) - 3.25);
                        float value;
                        std::memcpy(&value, out.data() + size_t(c) * layout.stride + size_t(i) * 4, 4);
                        ASSERT_EQ(expected, value) << "chunk " << c << " item " << i;
                    }
                    // Starts right after the chunk's last float. In the layouts without a gap the
                    // loop has nothing to do.
                    for (size_t gap = size_t(layout.items) * 4; gap < size_t(layout.stride); ++gap)
                        ASSERT_EQ(0xAB, out[size_t(c) * layout.stride + gap]);
                }
            }
}

TEST(PackedBitVector, IntsUnpackEveryBitSizeIntoBothWidths)
{
    for (uint32_t bitSize = 1; bitSize <= 32; ++bitSize)
    {
        SCOPED_TRACE(bitSize);
        PackedBitVectorInt packed;
        // 77 is not a multiple of 8, so at odd bit sizes the last value ends inside a byte.
        packed.m_NumItems = 77;
        packed.m_BitSize = uint8_t(bitSize);
        packed.m_Data = NoiseBytes(77, bitSize, bitSize);
        std::vector<uint32_t> wide(77);
        std::vector<uint16_t> narrow(77);
        ASSERT_TRUE(packed.UnpackInts(wide.data()));
        ASSERT_TRUE(packed.UnpackInts(narrow.data()));
        for (uint32_t i = 0; i < 77; ++i)
        {
            const uint64_t code = ReferenceCode(packed.m_Data, i, bitSize);
            ASSERT_EQ(uint32_t(code), wide[i]) << i;
            // The 16-bit output keeps the low half of wider codes: 0x12345 becomes 0x2345. Up to
            // 16 bits both outputs hold the same number.
            ASSERT_EQ(uint16_t(code), narrow[i]) << i;
        }
    }
}

// Normals and byte colours are rebuilt several vertices at a time: every
// vertex matches the one-at-a-time rule, pairs outside the unit circle
// (0.8, 0.8 → 0.7071, 0.7071, ∓0) included, at colour widths both below and
// above the table's limit.
// Vertex counts across the decoder's blocks of vertices (512) and past the
// size where colours of few bits go through a table of code pairs.
TEST_F(MeshTransferTest, DecompressedNormalsAndColoursMatchTheRulePerVertex)
{
    // 37 stays within one block, 1030 is two blocks and 6 vertices, and 4099 is eight blocks and
    // 3, so the leftovers at the end are covered as well.
    for (uint32_t vc : {37u, 1030u, 4099u})
    {
        std::vector<float> positions(3 * vc), xy(2 * vc), colours(4 * vc);
        std::vector<uint32_t> signs(vc), tangentSigns(2 * vc);
        for (uint32_t i = 0; i < vc; ++i)
        {
            positions[3 * i] = float(i);
            positions[3 * i + 2] = float(i % 17);
            // Every fifth pair lies outside the unit circle, as 0.64 + 0.64 = 1.28. The others
            // stay below 0.7 in both directions, at most 0.98 in squares, and so have a real z.
            xy[2 * i] = i % 5 == 0 ? 0.8f : std::sin(float(i)) * 0.7f;
            xy[2 * i + 1] = i % 5 == 0 ? 0.8f : std::cos(float(i) * 1.3f) * 0.7f;
            signs[i] = i % 3 == 0 ? 0 : 1;
            // Tangents have two signs for each vertex, the first for z and the second for w, while
            // normals have one.
            tangentSigns[2 * i] = i % 4 == 0 ? 0 : 1;
            tangentSigns[2 * i + 1] = i % 7 == 0 ? 0 : 1;
            for (int k = 0; k < 4; ++k)
                colours[4 * i + k] = float((i * 7 + uint32_t(k) * 13) % 29) / 28.0f;
        }
        for (int32_t colourBits : {1, 4, 6, 8, 9})
        {
            SCOPED_TRACE(testing::Message() << vc << " vertices, colour bits " << colourBits);
            CompressedMesh compressed;
            compressed.m_Vertices.PackFloats(positions.data(), 3, 12, int32_t(vc), 16, false);
            // Only x and y are packed; z follows from the unit length, and its sign is kept in the
            // separate integer vector.
            compressed.m_Normals.PackFloats(xy.data(), 2, 8, int32_t(vc), 8, false);
            compressed.m_NormalSigns.PackInts(signs.data(), vc);
            compressed.m_Tangents.PackFloats(xy.data(), 2, 8, int32_t(vc), 8, false);
            compressed.m_TangentSigns.PackInts(tangentSigns.data(), 2 * vc);
            compressed.m_FloatColors.PackFloats(colours.data(), 4, 16, int32_t(vc), colourBits, false);
            ScopedMesh mesh;
            ASSERT_TRUE(compressed.Decompress(*mesh));
            ASSERT_EQ(vc, mesh->GetVertexCount());

            std::vector<float> storedXY(2 * vc), storedColours(4 * vc), storedPositions(3 * vc);
            // The expectations start from the packed values and not from the original floats. What
            // packing loses is therefore no mismatch, and the comparisons can be exact.
            ASSERT_TRUE(compressed.m_Normals.UnpackFloats(storedXY.data(), 2, 8, 0, -1));
            ASSERT_TRUE(compressed.m_FloatColors.UnpackFloats(storedColours.data(), 4, 16, 0, -1));
            ASSERT_TRUE(compressed.m_Vertices.UnpackFloats(storedPositions.data(), 3, 12, 0, -1));
            const StrideIterator<Vector3f> normals = mesh->GetChannelBegin3(kShaderChannelNormal);
            const StrideIterator<Vector4f> tangents = mesh->GetChannelBegin4(kShaderChannelTangent);
            const StrideIterator<Vector3f> placed = mesh->GetChannelBegin3(kShaderChannelVertex);
            // The expected colours below are built in plain RGBA order, so the mesh's colours are
            // converted out of the device order before they are read.
            mesh->ConvertColorsFromDeviceOrder(true);
            const StrideIterator<ColorRGBA32> colors = mesh->GetColorBegin();
            ASSERT_FALSE(normals.IsNull());
            ASSERT_FALSE(tangents.IsNull());
            ASSERT_FALSE(colors.IsNull());
            int mismatches = 0;
            // Stops after ten wrong vertices, since a broken decoder would otherwise print
            // thousands of failures for each combination.
            for (uint32_t i = 0; i < vc && mismatches < 10; ++i)
            {
                float x = storedXY[2 * i], y = storedXY[2 * i + 1], z = 0;
                // If x and y leave room, z is the rest of the unit length. Otherwise the pair is
                // scaled back onto the circle and z stays 0: for (0.8, 0.8) the length is about
                // 1.131 and both become 0.7071.
                const float radicand = 1 - x * x - y * y;
                if (radicand >= 0)
                    z = std::sqrt(radicand);
                else
                {
                    const float length = std::sqrt(x * x + y * y);
                    x /= length;
                    y /= length;
                }
                const Vector3f n = normals.Get(i);
                const Vector4f t = tangents.Get(i);
                // Sign 0 means negative, and it is applied to a zero z as well, which gives -0.
                const float normalZ = signs[i] == 0 ? -z : z, tangentZ = tangentSigns[2 * i] == 0 ? -z : z;
                const ColorRGBA32 expected(ColorRGBAf(storedColours[4 * i], storedColours[4 * i + 1],
                                                      storedColours[4 * i + 2], storedColours[4 * i + 3]));
                // 0 and -0 compare equal, so the sign bits are compared separately.
                const bool same = x == n.x && y == n.y && normalZ == n.z && std::signbit(normalZ) == std::signbit(n.z) &&
                                  x == t.x && y == t.y && tangentZ == t.z &&
                                  std::signbit(tangentZ) == std::signbit(t.z) &&
                                  t.w == (tangentSigns[2 * i + 1] != 0 ? 1.0f : -1.0f) &&
                                  expected.GetUInt32() == colors.Get(i).GetUInt32() &&
                                  placed.Get(i) == Vector3f(storedPositions[3 * i], storedPositions[3 * i + 1],
                                                            storedPositions[3 * i + 2]);
                EXPECT_TRUE(same) << "vertex " << i;
                mismatches += same ? 0 : 1;
            }
            // Vertex 0 is an outside pair with sign 0, which makes it the case where z must be
            // exactly -0.
            const Vector3f outside = normals.Get(0);
            EXPECT_NEAR(0.7071f, outside.x, 1e-3f);
            EXPECT_TRUE(outside.z == 0 && std::signbit(outside.z));
        }
    }
}

TEST_F(MeshTransferTest, DecompressRebuildsGeometryAndRefusesInconsistentRecords)
{
    CompressedMesh compressed;
    const float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    compressed.m_Vertices.PackFloats(positions, 3, 12, 3, 16, false);
    const uint16_t indices[3] = {0, 1, 2};
    compressed.m_Triangles.PackInts(indices, 3);
    // Vertex 0: (12, 9, 6) and four bones, the fourth weight implied;
    // vertices 1 and 2: one weight 31.
    const uint32_t weights[5] = {12, 9, 6, 31, 31};
    const uint32_t bones[6] = {1, 2, 3, 4, 5, 6};
    compressed.m_Weights.PackInts(weights, 5);
    compressed.m_BoneIndices.PackInts(bones, 6);
    compressed.m_UVInfo = 0x76;
    // 21 floats: three per vertex for the first uv set and then four per vertex for the second,
    // with the sets one after the other.
    std::vector<float> uvs(3 * 3 + 3 * 4, 0.25f);
    // One value differs from the rest, so the range is 0.25 and not zero. Both values are ends of
    // the range and survive the packing.
    uvs[0] = 0;
    compressed.m_UV.PackFloats(uvs.data(), int32_t(uvs.size()), 0, 1, 8, false);

    ScopedMesh mesh;
    ASSERT_TRUE(compressed.Decompress(*mesh));
    EXPECT_EQ(3u, mesh->GetVertexCount());
    // The buffer is counted in bytes: three 16-bit indices.
    EXPECT_EQ(6u, mesh->GetIndexBuffer().size());
    // Bits 0, 3 and 4: the positions and the two uv channels checked next.
    EXPECT_EQ(0x19u, mesh->GetChannelMask());
    EXPECT_EQ(3, mesh->GetVertexData().GetChannels()[3].dimension);
    EXPECT_EQ(4, mesh->GetVertexData().GetChannels()[4].dimension);
    ASSERT_EQ(3u, mesh->GetSkin().size());
    const BoneInfluence& first = mesh->GetSkin()[0];
    EXPECT_EQ(float(12.0 / 31.0), first.weight[0]);
    EXPECT_EQ(float(4.0 / 31.0), first.weight[3]);
    EXPECT_EQ(4, first.boneIndex[3]);
    EXPECT_EQ(1.0f, mesh->GetSkin()[1].weight[0]);
    EXPECT_EQ(5, mesh->GetSkin()[1].boneIndex[0]);
    EXPECT_EQ("", LogCapture::Text());

    // Normals of 2vc + 2 values: refused, geometry unchanged.
    const float normals[8] = {};
    // Four pairs are eight values where three vertices need six.
    compressed.m_Normals.PackFloats(normals, 2, 8, 4, 8, false);
    EXPECT_FALSE(compressed.Decompress(*mesh));
    EXPECT_EQ(1, LogCapture::Count("Corrupt compressed mesh"));
    EXPECT_EQ(3u, mesh->GetVertexCount());
    // The normals are emptied again so that the refusals below come from the weights.
    compressed.m_Normals = PackedBitVectorFloat();
    // A weight list that runs past the vertices: refused.
    const uint32_t tooMany[4] = {31, 31, 31, 31};
    compressed.m_Weights.PackInts(tooMany, 4);
    EXPECT_FALSE(compressed.IsValid());
    // Counts of bit size 0 take no bytes: billions of weights are refused
    // before anything is sized from them, and bone indices past the four
    // per vertex the weights can use are never unpacked.
    compressed.m_Weights.m_NumItems = 0xFFFFFFF0u;
    compressed.m_Weights.m_BitSize = 0;
    compressed.m_Weights.m_Data.clear();
    EXPECT_FALSE(compressed.IsValid());
    compressed.m_Weights.PackInts(weights, 5);
    compressed.m_BoneIndices.m_NumItems = 0xFFFFFFF0u;
    compressed.m_BoneIndices.m_BitSize = 0;
    compressed.m_BoneIndices.m_Data.clear();
    ASSERT_TRUE(compressed.Decompress(*mesh));
    // At 0 bits each bone index reads as 0, where the earlier decompression gave 4 for this slot.
    EXPECT_EQ(0, mesh->GetSkin()[0].boneIndex[3]);
}

TEST_F(MeshTransferTest, CompressedTriangleWrites372BytesAndReadsBackExactly)
{
    ScopedMesh written;
    MakeTri(*written);
    written->SetMeshCompression(1);
    const std::vector<uint8_t> bytes = WriteMesh(*written);
    ASSERT_EQ(372u, bytes.size());

    ScopedMesh read;
    ReadMesh<BinaryRead>(*read, bytes);
    // Exact in spite of the packing, because the positions contain just 0 and 1, the two ends of
    // the packed range.
    ExpectSameGeometry(*written, *read);
    EXPECT_EQ("", LogCapture::Text());
    // Cloning carries the raw form.
    EXPECT_EQ(388u, WriteMesh(*written, kIsCloningObject).size());
}

TEST_F(MeshTransferTest, SkinWeightsCompressToThirtyFirsts)
{
    ScopedMesh mesh;
    MakeTri(*mesh);
    SharedMeshData& shared = mesh->GetWritableSharedData();
    shared.m_Skin.resize(3);
    // In 31sts these are 12.4, 9.3 and 6.2, stored as 12, 9 and 6. The last weight would be 3.1 on
    // its own but takes what is left, 31 - 27 = 4, so the sum stays exact.
    shared.m_Skin[0] = BoneInfluence{{0.4f, 0.3f, 0.2f, 0.1f}, {1, 2, 3, 4}};
    shared.m_Skin[1] = BoneInfluence{{1.0f, 0, 0, 0}, {5, 0, 0, 0}};
    shared.m_Skin[2] = BoneInfluence{{1.0f, 0, 0, 0}, {6, 0, 0, 0}};
    CompressedMesh compressed;
    compressed.Compress(*mesh, GetMeshCompressionSettings(2));
    // The outputs are sized from the stored item counts, as UnpackInts gets just a pointer and
    // cannot check the room.
    std::vector<uint32_t> weights(compressed.m_Weights.m_NumItems), bones(compressed.m_BoneIndices.m_NumItems);
    ASSERT_TRUE(compressed.m_Weights.UnpackInts(weights.data()));
    ASSERT_TRUE(compressed.m_BoneIndices.UnpackInts(bones.data()));
    EXPECT_EQ((std::vector<uint32_t>{12, 9, 6, 31, 31}), weights);
    EXPECT_EQ((std::vector<uint32_t>{1, 2, 3, 4, 5, 6}), bones);

    ScopedMesh read;
    ASSERT_TRUE(compressed.Decompress(*read));
    ASSERT_EQ(3u, read->GetSkin().size());
    EXPECT_EQ(float(4.0 / 31.0), read->GetSkin()[0].weight[3]);
    EXPECT_EQ(1.0f, read->GetSkin()[2].weight[0]);
    EXPECT_EQ(6, read->GetSkin()[2].boneIndex[0]);
}

namespace
{
// Stands in for the physics module and records what the mesh asks for: kind and size of each
// creation, and each convex handle given back.
struct StoredCollisionPhysics : IPhysics
{
    void* CreateMeshFromCookedData(int32_t kind, const uint8_t*, size_t size) override
    {
        calls.push_back({kind, int32_t(size)});
        // The handle needs to be non-null and recognisable, and nothing here looks behind it. The
        // address of a member serves for that.
        return &calls;
    }
    void ReleaseConvexMesh(void* mesh) override { released.push_back(mesh); }
    std::vector<std::pair<int32_t, int32_t>> calls;
    std::vector<void*> released;
};
}

TEST_F(MeshTransferTest, StoredConvexBytesMakeOneConvexMeshAndReplaceTheHeldOne)
{
    ScopedMesh written;
    MakeTri(*written);
    std::vector<uint8_t> bytes = WriteMesh(*written);
    // The convex array (second to last) holds five bytes, the triangle one none.
    bytes.resize(bytes.size() - 8);
    // A length of 5, the five bytes, and three bytes of padding up to a multiple of four.
    const uint8_t convex[12] = {5, 0, 0, 0, 1, 2, 3, 4, 5, 0, 0, 0};
    bytes.insert(bytes.end(), convex, convex + 12);
    bytes.insert(bytes.end(), 4, 0);

    StoredCollisionPhysics physics;
    // The module is global and has to be in place before the first read, which creates the
    // collision mesh.
    SetIPhysics(&physics);
    {
        // The inner scope ends the mesh while the fake is still installed, so a handle released at
        // that point still reaches it. After that the global pointer is reset, before the fake
        // itself goes away.
        ScopedMesh read;
        ReadMesh<BinaryRead>(*read, bytes);
        ReadMesh<BinaryRead>(*read, bytes);
        ASSERT_EQ(2u, physics.calls.size());
        // Convex data is passed as kind 1, with the size of the bytes alone, without count or
        // padding.
        EXPECT_EQ(1, physics.calls[0].first);
        EXPECT_EQ(5, physics.calls[0].second);
        // The second read released the first handle before replacing it.
        EXPECT_EQ(1u, physics.released.size());
        EXPECT_EQ(nullptr, read->GetBakedCollisionMeshes().triangleMesh);
        EXPECT_EQ(&physics.calls, read->GetBakedCollisionMeshes().convexMesh);
    }
    SetIPhysics(nullptr);
}

TEST_F(MeshTransferTest, EveryReadKindGivesBackEveryStoredArray)
{
    for (void (*make)(Mesh&) : {&MakeTri, &MakeQuad})
    {
        ScopedMesh written;
        make(*written);
        const std::vector<uint8_t> bytes = WriteMesh(*written);
        TypeTree tree;
        GenerateTypeTree(*written, tree, 0);
        const std::vector<uint8_t> swapped = WriteSwapped(*written, tree);
        ASSERT_EQ(bytes.size(), swapped.size());
        // If both byte orders gave the same bytes, the swapped reads below would prove nothing.
        EXPECT_NE(bytes, swapped);

        ScopedMesh plain, versioned, binarySwapped, versionedSwapped;
        ReadMesh<BinaryRead>(*plain, bytes);
        ReadMeshVersioned(*versioned, bytes, tree);
        ReadMesh<BinaryReadSwapped>(*binarySwapped, swapped);
        ReadMeshVersioned(*versionedSwapped, swapped, tree, kSwapEndianess);
        for (Mesh* read : {plain.mesh, versioned.mesh, binarySwapped.mesh, versionedSwapped.mesh})
        {
            SCOPED_TRACE(written->GetName());
            ExpectSameGeometry(*written, *read);
            // Brings in the skin, bind pose, blend shape and second submesh of the quad, which
            // ExpectSameGeometry does not look at.
            EXPECT_EQ(bytes, WriteMesh(*read));
        }
    }
    EXPECT_EQ("", LogCapture::Text());
}

TEST_F(MeshTransferTest, CompressedMeshUnderCloningCarriesItsRawForm)
{
    ScopedMesh written;
    MakeQuad(*written);
    written->SetMeshCompression(2);
    const std::vector<uint8_t> cloned = WriteMesh(*written, kIsCloningObject);
    // Back to level 0, so that the second write gives the raw form without the cloning flag.
    written->SetMeshCompression(0);
    std::vector<uint8_t> raw = WriteMesh(*written);
    // Fatal, because the loop below indexes both vectors by the length of one.
    ASSERT_EQ(raw.size(), cloned.size());
    // The level byte is the one difference.
    size_t differences = 0;
    for (size_t i = 0; i < raw.size(); ++i)
        differences += raw[i] != cloned[i] ? 1 : 0;
    EXPECT_EQ(1u, differences);

    ScopedMesh read;
    // The stored level is 2 although the arrays are raw, so the level alone does not tell which
    // form follows. The read is given the same flag as the write.
    ReadMesh<BinaryRead>(*read, cloned, kIsCloningObject);
    EXPECT_EQ(2, read->GetMeshCompression());
    ExpectSameGeometry(*written, *read);
    read->SetMeshCompression(0);
    EXPECT_EQ(raw, WriteMesh(*read));
    EXPECT_EQ("", LogCapture::Text());
}

TEST_F(MeshTransferTest, OldLayoutArraysBecomeChannels)
{
    OldMeshLayout old;
    old.m_Name = "Old";
    old.m_Vertices.push_back(Vector3f(1, 2, 3));
    old.m_Vertices.push_back(Vector3f(4, 5, 6));
    old.m_Vertices.push_back(Vector3f(7, 8, 9));
    for (uint32_t rgba : {0x04030201u, 0x08070605u, 0x0C0B0A09u})
        old.m_Colors.push_back(OldStoredColor{rgba});
    // Two uvs for three vertices: a short array fills what it can and must not be read past its
    // end.
    old.m_UV1.push_back(Vector2f(0.25f, 0.5f));
    old.m_UV1.push_back(Vector2f(0.75f, 1));
    const uint16_t indices[3] = {0, 1, 2};
    // The index buffer is stored as bytes, so the three 16-bit indices are copied as six.
    old.m_IndexBuffer.assign(reinterpret_cast<const uint8_t*>(indices), reinterpret_cast<const uint8_t*>(indices + 3));
    TypeTree tree;
    GenerateTypeTree(old, "Mesh", tree, 0);
    const std::vector<uint8_t> bytes = WriteBytes(old, "Mesh");

    ScopedMesh read;
    ReadMeshVersioned(*read, bytes, tree);
    EXPECT_EQ("Old", std::string(read->GetName()));
    ASSERT_EQ(3u, read->GetVertexCount());
    // Bits 0, 2 and 4: positions, colours and the second uv set. The empty arrays of the old
    // layout do not add a channel.
    EXPECT_EQ(0x15u, read->GetChannelMask());
    EXPECT_EQ(Vector3f(7, 8, 9), read->GetChannelBegin3(kShaderChannelVertex).Get(2));
    EXPECT_EQ(0x0C0B0A09u, read->GetColorBegin().Get(2).GetUInt32());
    float uv1[6];
    read->GetUVs(1, uv1, 2);
    EXPECT_EQ(0.25f, uv1[0]);
    EXPECT_EQ(1.0f, uv1[3]);
    EXPECT_EQ(0.0f, uv1[4]) << "the third vertex keeps what the resize gave it";
    EXPECT_EQ(6u, read->GetIndexBuffer().size());

    // From version 6 on the separate arrays are never read.
    old.version = 6;
    GenerateTypeTree(old, "Mesh", tree, 0);
    ScopedMesh newer;
    ReadMeshVersioned(*newer, WriteBytes(old, "Mesh"), tree);
    EXPECT_EQ(0u, newer->GetVertexCount());
}
