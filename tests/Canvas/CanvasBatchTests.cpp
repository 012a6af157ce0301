// Canvas batching: depth sort, batch and sub-batch building, the job chain
// (expansion, combine, sort, build) and the geometry job writing into a
// recording device's buffers.
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/UI/CanvasBatchJobs.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "tests/Canvas/CanvasTestSupport.h"
#include "tests/GfxDevice/GfxDeviceTestSupport.h"
#include "tests/Support/LogCapture.h"

using namespace UI;

namespace
{
// Checks canvas batching from the inside out. The first tests call the sort and build functions
// directly on hand-made flat entries, where input order stands for hierarchy order. The fixture
// tests then push render entries and real meshes through the job chain and read the vertex and
// index buffers back from the recording device. The last test starts from canvas and renderer
// components instead. Expected numbers follow from the small rectangles, quads and tints that the
// helpers make, so a change to a helper's geometry changes what the tests must expect.
const float kInf = std::numeric_limits<float>::infinity();

// A flat entry over a rectangle, one quad of geometry.
CanvasBatchEntry MakeEntry(float x0, float y0, float x1, float y1, int32_t material = 1, int32_t texture = 1)
{
    // Both rectangles hold the same edges with opposite signs, so two entries overlap strictly
    // when one's rect is less than the other's negatedRect in all four components. For 0-100
    // against 50-150 that reads 0 < 150 and -100 < -50 on both axes.
    CanvasBatchEntry e;
    // Zeroing the whole struct first leaves the fields not set below, such as nestedCanvas,
    // rectClipping and alphaTexture, false or 0. The sub-mesh is then constructed afresh over the
    // zeroed bytes.
    std::memset(static_cast<void*>(&e), 0, sizeof(e));
    e.material = material;
    e.texture = texture;
    e.subMesh = SubMesh();
    e.subMesh.vertexCount = 4;
    e.subMesh.indexCount = 6;
    e.matrix = Matrix4x4f::identity();
    e.rect = Vector4f(x0, y0, -x1, -y1);
    e.negatedRect = Vector4f(x1, y1, -x0, -y0);
    e.canvasBounds = MinMaxAABB(Vector3f(x0, y0, 0), Vector3f(x1, y1, 0));
    e.color = ColorRGBAf(1, 1, 1, 1);
    e.inheritedAlpha = 1.0f;
    e.flat = true;
    e.visible = true;
    return e;
}

CanvasBatchEntry MakeNested()
{
    CanvasBatchEntry e = MakeEntry(0, 0, 10, 10, 0, 0);
    e.nestedCanvas = true;
    return e;
}

// The index ties an entry to its place in the input, which the sort tests read back to see where
// an entry has moved.
void Number(std::vector<CanvasBatchEntry>& entries)
{
    for (size_t i = 0; i < entries.size(); ++i)
        entries[i].index = int32_t(i);
}

// Takes the entries by value, so numbering them leaves the caller's list alone. The depths come
// back in input order, not in sorted order: A, B, C in the first sort test give 0, 1, 0.
std::vector<int32_t> Depths(std::vector<CanvasBatchEntry> entries)
{
    Number(entries);
    std::vector<CanvasBatchEntry> sorted(entries.size());
    std::vector<int32_t> depths(entries.size());
    SortCanvasBatchEntries(entries.data(), sorted.data(), int32_t(entries.size()), depths.data());
    return depths;
}

// Sorted then built, as the jobs do.
struct Built
{
    // Kept next to the draw items because the build walks the sorted entries and fills one item
    // slot for each of them.
    std::vector<CanvasBatchEntry> sorted;
    std::vector<CanvasDrawItem> items;
};
Built SortAndBuild(CanvasBatchData& data, std::vector<CanvasBatchEntry> entries,
                   const ColorRGBAf& tint = ColorRGBAf(1, 1, 1, 1))
{
    // Numbering has to come before the sort, which carries the index along with the entry;
    // afterwards the input position could no longer be told.
    Number(entries);
    Built built;
    built.sorted.resize(entries.size());
    built.items.resize(entries.size());
    SortCanvasBatchEntries(entries.data(), built.sorted.data(), int32_t(entries.size()));
    BuildCanvasBatches(data, built.sorted.data(), built.items.data(), int32_t(entries.size()), tint);
    return built;
}

Vector4f SheetVector(const ShaderPropertySheet& sheet, const char* name)
{
    // A property that is not in the sheet yields -1 in every component, a value that none of the
    // tests expect, so a lost property fails the comparison instead of reading outside the sheet.
    const int32_t offset = sheet.FindVectorIndex(ShaderPropertyName(name).GetID());
    return offset >= 0 ? sheet.GetVectorValue(offset) : Vector4f(-1, -1, -1, -1);
}

// Colour space for one test: the player settings' answer through the seam.
class ColorSpaceScope
{
public:
    // The previous function pointer is saved in the initialiser list, before the body overwrites
    // it, and the destructor puts it back. Scopes must therefore end in the reverse order of their
    // creation; the tests give each one a block of its own.
    explicit ColorSpaceScope(bool linear) : m_Previous(Seam<ModuleInterfaceSeams>().desiredColorSpace)
    {
        Seam<ModuleInterfaceSeams>().desiredColorSpace = linear ? &Linear : &Gamma;
    }
    ~ColorSpaceScope() { Seam<ModuleInterfaceSeams>().desiredColorSpace = m_Previous; }

private:
    static int32_t Linear() { return 1; }
    static int32_t Gamma() { return 0; }
    int32_t (*m_Previous)();
};
}

// ---------------------------------------------------------------------------
// Sort

TEST(CanvasBatchSort, OverlapsKeepHierarchyOrderAndBatchableEntriesShareADepth)
{
    // A and B overlap with different textures; C has A's texture and
    // overlaps only A.
    const std::vector<CanvasBatchEntry> entries = {MakeEntry(0, 0, 100, 100, 1, 1), MakeEntry(50, 50, 150, 150, 1, 2),
                                                   MakeEntry(0, 0, 40, 40, 1, 1)};
    // B overlaps A with another texture and has to rise to 1. C could share A's sub-batch and does
    // not touch B, so it can stay at 0 although it comes later in the hierarchy.
    EXPECT_EQ(Depths(entries), (std::vector<int32_t>{0, 1, 0}));

    CanvasBatchData data;
    const Built built = SortAndBuild(data, entries);
    EXPECT_EQ(built.sorted[0].index, 0);
    EXPECT_EQ(built.sorted[1].index, 2) << "C joins A ahead of B";
    EXPECT_EQ(built.sorted[2].index, 1);
    // A batch follows the material and a sub-batch the texture as well: one material with textures
    // 1 and 2 makes one batch of two sub-batches.
    ASSERT_EQ(data.m_Batches.size(), 1u);
    EXPECT_EQ(data.m_Batches[0].subBatchCount, 2);
    EXPECT_EQ(data.m_SubBatches[0].vertexCount, 8u) << "A and C in one sub-batch";
}

TEST(CanvasBatchSort, OverlapIsStrictAndFoundInEveryCellTheRectangleCovers)
{
    struct Case
    {
        float firstMaxX;
        float secondMinX;
        int32_t secondDepth;
    };
    // Edges that touch do not overlap; 0-241 reaches cell 2 (240-360),
    // where an entry starting at 240.5 finds it; 0-240 stops at cell 1.
    const Case cases[] = {{100, 100, 0}, {241, 240.5f, 1}, {240, 240, 0}, {100, 99, 1}};
    for (const Case& c : cases)
    {
        // The second entry has another texture, so an overlap shows as depth 1 and no overlap as
        // depth 0. It runs on to 300, which puts its far end in cell 2 in each case.
        const std::vector<int32_t> depths =
            Depths({MakeEntry(0, 0, c.firstMaxX, 10, 1, 1), MakeEntry(c.secondMinX, 0, 300, 10, 1, 2)});
        EXPECT_EQ(depths[1], c.secondDepth) << c.firstMaxX << " against " << c.secondMinX;
    }
}

TEST(CanvasBatchSort, ANestedCanvasBetweenBatchableEntriesGivesThreeBatches)
{
    CanvasBatchData data;
    // The outer two entries match in material, texture and rectangle, so without the nested canvas
    // they would share one depth and one batch. The marker must keep its place between them,
    // because the child canvas is drawn there.
    SortAndBuild(data, {MakeEntry(0, 0, 10, 10), MakeNested(), MakeEntry(0, 0, 10, 10)});
    ASSERT_EQ(data.m_Batches.size(), 3u);
    EXPECT_FALSE(data.m_Batches[0].nestedCanvas);
    EXPECT_TRUE(data.m_Batches[1].nestedCanvas);
    // The marker batch holds no geometry of its own, hence no sub-batches.
    EXPECT_EQ(data.m_Batches[1].subBatchCount, 0);
    EXPECT_FALSE(data.m_Batches[2].nestedCanvas);
}

TEST(CanvasBatchSort, EntriesAfterABarrierBatchWithEachOtherAtOneDepth)
{
    // B and C overlap with one material and texture: they share a depth
    // above the barrier, as A and C would without it.
    CanvasBatchEntry raised = MakeEntry(0, 0, 10, 10, 1, 3);
    // Clearing flat is what makes this entry a barrier. It takes depth 1 by itself, and the
    // entries after it start from 2 even where they match the first one.
    raised.flat = false;
    const std::vector<int32_t> depths =
        Depths({MakeEntry(0, 0, 10, 10), raised, MakeEntry(0, 0, 50, 50), MakeEntry(20, 20, 60, 60)});
    EXPECT_EQ(depths[0], 0);
    EXPECT_EQ(depths[1], 1);
    EXPECT_EQ(depths[2], 2);
    EXPECT_EQ(depths[3], 2);
}

TEST(CanvasBatchSort, RectanglesThatCannotBeGriddedAreBarriers)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One rectangle has a NaN edge, one an infinite edge, one edges far beyond the integer range,
    // and the last is finite but covers 200 by 200 cells of 120 units.
    const CanvasBatchEntry odd[] = {MakeEntry(nan, 0, 10, 10), MakeEntry(0, 0, kInf, 10),
                                    MakeEntry(-1e30f, -1e30f, 1e30f, 1e30f), MakeEntry(0, 0, 120 * 200, 120 * 200)};
    for (const CanvasBatchEntry& e : odd)
    {
        // The three entries share material and texture and would otherwise all sit at depth 0, so
        // the depths 0, 1, 2 can only come from the middle one acting as a barrier.
        const std::vector<int32_t> depths = Depths({MakeEntry(0, 0, 10, 10), e, MakeEntry(0, 0, 10, 10)});
        EXPECT_EQ(depths, (std::vector<int32_t>{0, 1, 2})) << e.rect.x << " " << -e.rect.z;
    }
}

// ---------------------------------------------------------------------------
// Build

TEST(CanvasBatchBuild, ClipRectanglesWithinAMillionthShareASubBatch)
{
    struct Case
    {
        float offset;
        int32_t subBatches;
    };
    // The first offset is half a millionth and keeps one sub-batch; the second is ten millionths
    // and splits it. The two values lie on either side of the tolerance.
    for (const Case& c : {Case{0.0000005f, 1}, Case{0.00001f, 2}})
    {
        std::vector<CanvasBatchEntry> entries = {MakeEntry(0, 0, 10, 10), MakeEntry(0, 0, 10, 10)};
        for (CanvasBatchEntry& e : entries)
        {
            e.rectClipping = true;
            e.clipRect = Rectf(0, 0, 5, 5);
        }
        // The clip rectangle starts at x = 0, where a float can hold so small an offset. Added to
        // a larger coordinate it could be rounded away and the case would test nothing.
        entries[1].clipRect.x += c.offset;
        CanvasBatchData data;
        SortAndBuild(data, entries);
        ASSERT_EQ(data.m_Batches.size(), 1u);
        EXPECT_EQ(data.m_Batches[0].subBatchCount, c.subBatches) << c.offset;
    }
}

TEST(CanvasBatchBuild, SubBatchesHoldAtMost65535Vertices)
{
    struct Case
    {
        uint32_t first, second;
        int32_t subBatches;
    };
    // 35000 + 35000 = 70000 passes the limit and splits, while 30000 + 35535 = 65535 lands exactly
    // on it and must stay together.
    for (const Case& c : {Case{35000, 35000, 2}, Case{30000, 35535, 1}})
    {
        std::vector<CanvasBatchEntry> entries = {MakeEntry(0, 0, 10, 10), MakeEntry(0, 0, 10, 10)};
        entries[0].subMesh.vertexCount = c.first;
        // An index count unlike the other entry's makes the offset check below telling: the second
        // sub-batch has to start at byte 1200, after 600 indices of two bytes.
        entries[0].subMesh.indexCount = 600;
        entries[1].subMesh.vertexCount = c.second;
        CanvasBatchData data;
        SortAndBuild(data, entries);
        ASSERT_EQ(data.m_Batches.size(), 1u);
        ASSERT_EQ(data.m_Batches[0].subBatchCount, c.subBatches);
        if (c.subBatches == 2)
        {
            EXPECT_EQ(data.m_SubBatches[1].firstIndexByte, 2 * data.m_SubBatches[0].indexCount);
            // Vertex ranges follow one another in the shared buffer, so the second sub-batch
            // starts where the first one's 35000 vertices end.
            EXPECT_EQ(data.m_SubBatches[1].firstVertex, 35000u);
            EXPECT_EQ(data.m_SubBatches[1].indexCount, 6u);
        }
    }
}

TEST(CanvasBatchBuild, AnEntryTooLargeForASubBatchIsStillTakenAndTheWalkGoesOn)
{
    std::vector<CanvasBatchEntry> entries = {MakeEntry(0, 0, 10, 10), MakeEntry(0, 0, 10, 10)};
    // 70000 vertices exceed the limit even in an empty sub-batch. The walk has to accept the entry
    // alone and move on; waiting for one in which it fits would never end.
    entries[0].subMesh.vertexCount = 70000;
    CanvasBatchData data;
    const Built built = SortAndBuild(data, entries);
    ASSERT_EQ(data.m_SubBatchCount, 2);
    EXPECT_EQ(data.m_SubBatches[0].vertexCount, 70000u);
    EXPECT_EQ(data.m_SubBatches[1].vertexCount, 4u);
    // Both items stay valid here; the build step does not drop the oversized one.
    EXPECT_TRUE(built.items[0].valid && built.items[1].valid);
}

TEST(CanvasBatchBuild, SubBatchPropertiesFollowTextureModeAndClipping)
{
    // Different materials over the same rectangle force depths 0 and 1, so sub-batch 0 is sure to
    // be the alpha-texture entry and sub-batch 1 the clipped one.
    std::vector<CanvasBatchEntry> entries = {MakeEntry(0, 0, 10, 10, 1, 7), MakeEntry(0, 0, 10, 10, 2, 8)};
    entries[0].alphaTexture = true;
    entries[1].rectClipping = true;
    entries[1].clipRect = Rectf(1, 2, 3, 4);
    CanvasBatchData data;
    SortAndBuild(data, entries);
    ASSERT_EQ(data.m_SubBatchCount, 2);
    const ShaderPropertySheet& alpha = *data.m_SubBatches[0].properties;
    const ShaderPropertySheet& clipped = *data.m_SubBatches[1].properties;
    // Adding (1, 1, 1, 0) to a texture sample lifts its colour to white and leaves its alpha as
    // sampled, which is what a texture with alpha alone needs.
    EXPECT_EQ(SheetVector(alpha, "_TextureSampleAdd"), Vector4f(1, 1, 1, 0));
    // Without clipping the rectangle is infinite, so a shader that tests against it regardless of
    // the flag still keeps each pixel.
    EXPECT_EQ(SheetVector(alpha, "_ClipRect"), Vector4f(-kInf, -kInf, kInf, kInf));
    EXPECT_EQ(alpha.GetFloatValue(alpha.FindFloatIndex(ShaderPropertyName("_UseClipRect").GetID())), 0.0f);
    EXPECT_EQ(alpha.GetTextureRecord(alpha.FindPropertyOffset(ShaderPropertyName("_MainTex").GetID())).textureID, 7);
    EXPECT_EQ(SheetVector(clipped, "_TextureSampleAdd"), Vector4f(0, 0, 0, 0));
    // The sheet takes corners, not a size: x 1 with width 3 ends at 4, and y 2 with height 4 ends
    // at 6.
    EXPECT_EQ(SheetVector(clipped, "_ClipRect"), Vector4f(1, 2, 4, 6));
    EXPECT_EQ(clipped.GetFloatValue(clipped.FindFloatIndex(ShaderPropertyName("_UseClipRect").GetID())), 1.0f);

    // A second build reuses the pooled sheets.
    ShaderPropertySheet* first = data.m_SubBatches[0].properties;
    SortAndBuild(data, {MakeEntry(0, 0, 10, 10)});
    // The vector keeps its two pooled elements after a build that uses one. Readers must stop at
    // m_SubBatchCount; going by the vector's size would pick up the previous build's sub-batch.
    EXPECT_EQ(data.m_SubBatchCount, 1);
    EXPECT_EQ(data.m_SubBatches.size(), 2u);
    EXPECT_EQ(data.m_SubBatches[0].properties, first);
}

TEST(CanvasBatchBuild, TintIsQuantisedAndConvertedOnlyInLinearSpace)
{
    // 0.5 of 255 is 127.5, which rounds up to 128, so the tint becomes 128/255 and not one half.
    EXPECT_EQ(GetCanvasTint(0.5f).a, 128.0f / 255.0f);
    std::vector<CanvasBatchEntry> entries = {MakeEntry(0, 0, 10, 10)};
    entries[0].color = ColorRGBAf(1, 1, 1, 0.5f);
    // Entry alpha and inherited alpha multiply to 0.25, and the quantised tint alpha comes on top:
    // 128/255 * 0.25, about 0.1255.
    entries[0].inheritedAlpha = 0.5f;
    const ColorRGBAf tint(0.5f, 0.5f, 0.5f, 0.5f);
    {
        ColorSpaceScope gamma(false);
        CanvasBatchData data;
        const ColorRGBAf color = SortAndBuild(data, entries, tint).items[0].color;
        EXPECT_FLOAT_EQ(color.r, 128.0f / 255.0f);
        EXPECT_FLOAT_EQ(color.a, 128.0f / 255.0f * 0.25f);
    }
    {
        ColorSpaceScope linear(true);
        CanvasBatchData data;
        const ColorRGBAf color = SortAndBuild(data, entries, tint).items[0].color;
        // 128/255 converts to about 0.2159, while an unrounded 0.5 would give about 0.2140. The
        // tolerance is tight enough to show that rounding happens before the conversion.
        EXPECT_NEAR(color.r, 0.2159f, 0.0001f);
        EXPECT_FLOAT_EQ(color.a, 128.0f / 255.0f * 0.25f) << "alpha is never converted";
    }
}

// ---------------------------------------------------------------------------
// The job chain and the geometry job, on a recording device

namespace
{
// Fixture for the job chain. It owns the device, the batch data, the render entries and the
// objects made for a test; a test adds entries, calls Build and then inspects data or the buffers.
class CanvasBuildTest : public CanvasTest
{
protected:
    void SetUp() override
    {
        CanvasTest::SetUp();
        // The device is installed after the base set-up and before the materials are made or a
        // build asks for buffers.
        SetGfxDevice(&device);
        material = MakeMaterial();
        otherMaterial = MakeMaterial();
    }
    void TearDown() override
    {
        // Teardown runs from users to used: batch buffers go while their device is still current,
        // entries give back their mesh references, the base class removes the canvases, then
        // meshes and materials are destroyed, and the device is unset last.
        ReleaseCanvasBatchData(data);
        for (CanvasRenderEntry& entry : entries)
            entry.ReleaseSharedMesh();
        entries.clear();
        CanvasTest::TearDown();
        for (Object* object : objects)
            Object::DestroySingleObject(object);
        objects.clear();
        SetGfxDevice(nullptr);
    }

    Material* MakeMaterial()
    {
        Object* object = Object::Produce(kClassMaterial, 0, kMemBaseObject, kCreateObjectDefault);
        // The objects list is what gets these objects destroyed in TearDown; an object produced
        // but not listed here would outlive the test.
        objects.push_back(object);
        return static_cast<Material*>(object);
    }
    // count quads, each its own sub-mesh, with every channel the canvas reads;
    // split: positions in a stream of their own, the rest in a second one.
    Mesh* MakeQuads(int32_t count, bool split = false)
    {
        Mesh* mesh = static_cast<Mesh*>(Object::Produce(kClassMesh, 0, kMemBaseObject, kCreateObjectDefault));
        mesh->Reset();
        objects.push_back(mesh);
        std::vector<Vector3f> positions, normals;
        std::vector<Vector4f> tangents;
        std::vector<ColorRGBA32> colors;
        std::vector<float> uv0, uv1;
        for (int32_t q = 0; q < count * 4; ++q)
        {
            const float f = float(q);
            // Values differ from vertex to vertex so that a wrong source vertex shows up in the
            // output. Vertex 2, for example, is at (2, 1, 2).
            positions.push_back(Vector3f(f, f * 0.5f + (q & 1), float(q % 3)));
            normals.push_back(Vector3f(0, q & 1 ? 1.0f : 0.0f, q & 1 ? 0.0f : -1.0f));
            tangents.push_back(Vector4f(1, 0, 0, q & 2 ? 1.0f : -1.0f));
            // The casts wrap at 256, so the colours stay varied for larger meshes. Alpha falls
            // from 255 at vertex 0, which the tint tests count on.
            colors.push_back(ColorRGBA32(uint8_t(q * 7), uint8_t(q * 13), uint8_t(q * 29), uint8_t(255 - q)));
            uv0.insert(uv0.end(), {f * 0.01f, 1 - f * 0.01f});
            uv1.insert(uv1.end(), {f * 0.02f, f * 0.03f});
        }
        const uint32_t n = uint32_t(positions.size());
        if (split)
        {
            const uint32_t others = (1u << kShaderChannelNormal) | (1u << kShaderChannelColor) |
                                    (1u << kShaderChannelTexCoord0) | (1u << kShaderChannelTexCoord1) |
                                    (1u << kShaderChannelTangent);
            // The stream layout is fixed here first and the Set calls below fill it. Bits of the
            // first mask go to stream 0 and those of the second to stream 1; the last two streams
            // stay empty.
            const uint32_t streams[4] = {1u << kShaderChannelVertex, others, 0, 0};
            mesh->ResizeVertices(n, streams[0] | others, 0, kDefaultChannelFormats, streams);
        }
        mesh->SetVertices(positions.data(), n);
        mesh->SetNormals(normals.data(), n);
        mesh->SetTangents(tangents.data(), n);
        mesh->SetColors32(colors.data(), n);
        mesh->SetUV(0, uv0.data(), n);
        mesh->SetUV(1, uv1.data(), n);
        mesh->SetSubMeshCount(uint32_t(count), false);
        for (int32_t i = 0; i < count; ++i)
        {
            const uint32_t b = uint32_t(i) * 4;
            // Indices count from the start of the mesh, not of the sub-mesh: quad 1 uses 4, 5, 6,
            // 4, 6, 7. The geometry job therefore has to subtract the sub-mesh's first vertex.
            const uint32_t quad[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
            EXPECT_TRUE(mesh->SetTriangles(quad, 6, i));
        }
        return mesh;
    }
    // An entry drawing pairs sub-meshes of mesh from firstSubMesh on with
    // the given materials (the smaller count makes the pairs).
    CanvasRenderEntry& AddEntry(Mesh* mesh, int32_t firstSubMesh, std::vector<Material*> materials,
                                int32_t subMeshCount = 1)
    {
        // The reference returned at the end holds until the next AddEntry, since growing the
        // vector can move its entries. Tests change an entry right after adding it.
        entries.emplace_back();
        CanvasRenderEntry& entry = entries.back();
        SharedMeshData* shared = mesh->AcquireSharedMeshData();
        entry.SetSharedMesh(shared);
        // The entry holds a reference of its own by now, so the one acquired above is given back.
        // Keeping it would leave the mesh data with a count that TearDown does not undo.
        shared->Release();
        for (size_t i = 0; i < materials.size(); ++i)
            entry.materials[i] = materials[i] != nullptr ? materials[i]->GetInstanceID() : 0;
        for (int32_t i = 0; i < subMeshCount; ++i)
            entry.subMeshes[i] = mesh->GetSubMesh(firstSubMesh + i);
        entry.pairCount = std::min(int32_t(materials.size()), subMeshCount);
        entry.texture = 5;
        // New entries share these 10 by 10 bounds at the origin and so overlap. A test that
        // changes the matrix must call UpdateCanvasBounds again, or the sort works with the old
        // rectangle.
        entry.localBounds = MinMaxAABB(Vector3f(0, 0, 0), Vector3f(10, 10, 0));
        entry.UpdateCanvasBounds();
        return entry;
    }
    // Builds every entry and waits.
    void Build(bool screenSpace = true, float alpha = 1.0f, int32_t vertexTotal = -1, int32_t indexTotal = -1)
    {
        // The totals count what the entries claim, including culled ones, so they are an upper
        // bound for what gets drawn. An entry without pairs still adds its first sub-mesh.
        int32_t vertices = 0, indices = 0;
        for (const CanvasRenderEntry& entry : entries)
            for (int32_t i = 0; i < std::max(entry.pairCount, 1); ++i)
            {
                vertices += int32_t(entry.subMeshes[i].vertexCount);
                indices += int32_t(entry.subMeshes[i].indexCount);
            }
        CanvasBuildSettings settings;
        settings.entryCount = int32_t(entries.size());
        // Zero is a real total and is passed on; only a negative argument means the counted one.
        // That lets tests ask for buffers that are too small, or for none.
        settings.vertexTotal = vertexTotal >= 0 ? vertexTotal : vertices;
        settings.indexTotal = indexTotal >= 0 ? indexTotal : indices;
        settings.screenSpace = screenSpace;
        settings.inheritedAlpha = alpha;
        StartCanvasBatchBuild(data, entries.data(), settings);
        // The jobs work on the entries and write the buffers, so a test may neither read the
        // results nor change the entries before this wait returns.
        WaitForCanvasBatchBuild(data);
    }
    uint32_t DrawnVertices() const
    {
        uint32_t total = 0;
        // Bounded by the count and not the vector's size, because pooled sub-batches of an
        // earlier, larger build stay in the vector.
        for (int32_t i = 0; i < data.m_SubBatchCount; ++i)
            total += data.m_SubBatches[size_t(i)].vertexCount;
        return total;
    }
    // The pointer meant for writing doubles as a way to read back what the jobs left in the
    // recording device's buffer.
    const uint8_t* VertexBytes() { return static_cast<const uint8_t*>(device.BeginBufferWrite(data.m_VertexBuffer, 0, 0)); }
    const uint16_t* IndexData() { return static_cast<const uint16_t*>(device.BeginBufferWrite(data.m_IndexBuffer, 0, 0)); }
    ColorRGBA32 VertexColor(uint32_t vertex)
    {
        ColorRGBA32 color;
        // Colour sits at byte 24, after three floats of position and three of normal.
        std::memcpy(&color, VertexBytes() + vertex * kCanvasVertexSize + 24, 4);
        return color;
    }

    RecordingGfxDevice device;
    CanvasBatchData data;
    std::vector<CanvasRenderEntry> entries;
    std::vector<Object*> objects;
    Material* material = nullptr;
    Material* otherMaterial = nullptr;
};
}

TEST_F(CanvasBuildTest, ExpansionTakesOneBatchEntryPerVisiblePair)
{
    struct Case
    {
        const char* name;
        int32_t materials;
        int32_t subMeshes;
        // A plain function pointer suffices because the lambdas in the table capture nothing. It
        // edits the entry after AddEntry has filled it in.
        void (*change)(CanvasRenderEntry&);
        bool screenSpace;
        uint32_t vertices;
    };
    auto none = [](CanvasRenderEntry&) {};
    // The sub-mesh without a partner material is not drawn, so three sub-meshes still give 8
    // vertices. The zero-width rows move the right edge onto the left one in both stored
    // rectangles; that hides the entry in screen space but not in world space.
    const Case cases[] = {
        {"two materials, two sub-meshes", 2, 2, none, true, 8},
        {"two materials, three sub-meshes", 2, 3, none, true, 8},
        {"no indices", 1, 1, [](CanvasRenderEntry& e) { e.subMeshes[0].indexCount = 0; }, true, 0},
        {"culled", 1, 1, [](CanvasRenderEntry& e) { e.cull = true; }, true, 0},
        {"transparent", 1, 1, [](CanvasRenderEntry& e) { e.color.a = 0; }, true, 0},
        {"group alpha 0", 1, 1, [](CanvasRenderEntry& e) { e.inheritedAlpha = 0; }, true, 0},
        {"unloaded material", 1, 1, [](CanvasRenderEntry& e) { e.materials[0] = 987654; }, true, 0},
        {"no material", 1, 1, [](CanvasRenderEntry& e) { e.materials[0] = 0; }, true, 0},
        {"zero width, screen", 1, 1, [](CanvasRenderEntry& e) { e.negatedRect.x = e.rect.x; e.rect.z = -e.rect.x; }, true, 0},
        {"zero width, world", 1, 1, [](CanvasRenderEntry& e) { e.negatedRect.x = e.rect.x; e.rect.z = -e.rect.x; }, false, 4},
    };
    Mesh* mesh = MakeQuads(3);
    for (const Case& c : cases)
    {
        std::vector<Material*> materials = {material};
        if (c.materials == 2)
            materials.push_back(otherMaterial);
        c.change(AddEntry(mesh, 0, materials, c.subMeshes));
        Build(c.screenSpace);
        EXPECT_EQ(DrawnVertices(), c.vertices) << c.name;
        if (c.materials == 2)
        {
            EXPECT_EQ(data.m_Batches.size(), 2u) << c.name;
        }
        // Each case builds from one entry alone, so the previous case's entry is removed together
        // with its mesh reference.
        for (CanvasRenderEntry& entry : entries)
            entry.ReleaseSharedMesh();
        entries.clear();
    }
}

TEST_F(CanvasBuildTest, NothingToDrawSchedulesNoJob)
{
    Mesh* mesh = MakeQuads(1);
    AddEntry(mesh, 0, {material});
    device.ClearLog();
    // A vertex total of 0 is enough to call the build off, even though 6 indices are claimed and
    // the entry itself is visible.
    Build(true, 1.0f, 0, 6);
    EXPECT_TRUE(LogEntries(device, {"ScheduleGeometryJobs"}).empty());
    EXPECT_TRUE(data.m_Batches.empty());
    SharedMeshData* shared = mesh->AcquireSharedMeshData();
    // The build would hold a further reference for its jobs. With no job scheduled nothing would
    // give it back later, so it must not have been taken.
    EXPECT_EQ(shared->GetRefCount(), 3) << "mesh, entry and this call: the build took none";
    shared->Release();
}

TEST_F(CanvasBuildTest, SecondSubBatchIndicesCountFromZeroAgain)
{
    // Two materials: two batches, each a sub-batch starting at vertex 0 of
    // its own range.
    Mesh* mesh = MakeQuads(2);
    AddEntry(mesh, 0, {material});
    AddEntry(mesh, 1, {otherMaterial});
    Build();
    ASSERT_EQ(data.m_SubBatchCount, 2);
    // Six indices of two bytes put the second range at byte 12, and the first quad's four vertices
    // put its vertices at 4.
    EXPECT_EQ(data.m_SubBatches[1].firstIndexByte, 12u);
    EXPECT_EQ(data.m_SubBatches[1].firstVertex, 4u);
    const uint16_t* indices = IndexData();
    // The second quad's mesh indices 4, 5, 6, 4, 6, 7 arrive as 0, 1, 2, 0, 2, 3: sub-batch
    // indices are relative, and the draw adds the first vertex.
    const uint16_t expected[12] = {0, 1, 2, 0, 2, 3, 0, 1, 2, 0, 2, 3};
    for (int32_t i = 0; i < 12; ++i)
        EXPECT_EQ(indices[i], expected[i]) << i;
}

TEST_F(CanvasBuildTest, ColourIsTintedAndConvertedInLinearSpace)
{
    Mesh* mesh = MakeQuads(1);
    // Vertex 0 pairs grey with half alpha and vertex 1 the same grey with full alpha, so colour
    // and alpha handling can be told apart.
    const ColorRGBA32 grey[4] = {ColorRGBA32(128, 128, 128, 128), ColorRGBA32(128, 128, 128, 255),
                                 ColorRGBA32(255, 255, 255, 255), ColorRGBA32(0, 0, 0, 0)};
    mesh->SetColors32(grey, 4);
    AddEntry(mesh, 0, {material});
    {
        ColorSpaceScope gamma(false);
        Build(true, 0.5f);
        EXPECT_EQ(VertexColor(1), ColorRGBA32(128, 128, 128, 128)) << "alpha 255 under a group of 0.5";
        EXPECT_EQ(VertexColor(2), ColorRGBA32(255, 255, 255, 128));
    }
    {
        ColorSpaceScope linear(true);
        // Builds into the same batch data again without releasing it first; the new result has to
        // replace the old colours.
        Build(true, 1.0f);
        EXPECT_EQ(VertexColor(0), ColorRGBA32(55, 55, 55, 128)) << "grey 128 comes out 55, its alpha stays";
    }
}

TEST_F(CanvasBuildTest, ChannelsAMeshLacksGetTheirDefaults)
{
    // Positions only: white, normal (0, 0, -1), tangent (1, 0, 0, -1), uvs 0.
    Mesh* mesh = MakeQuads(1);
    // A null array with a count of 0 takes the channel away, so the job finds no source to read
    // from and has to fill in the default.
    mesh->SetNormals(nullptr, 0);
    mesh->SetTangents(nullptr, 0);
    mesh->SetColors32(nullptr, 0);
    mesh->SetUV(0, nullptr, 0);
    mesh->SetUV(1, nullptr, 0);
    AddEntry(mesh, 0, {material});
    Build();
    ASSERT_EQ(DrawnVertices(), 4u);
    // Fifteen four-byte slots: position 0-2, normal 3-5, colour 6, first uv 7-8, second uv 9-10,
    // tangent 11-14. The position is that of mesh vertex 2.
    const float expected[15] = {2, 1, 2, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, -1};
    float actual[15];
    std::memcpy(actual, VertexBytes() + 2 * kCanvasVertexSize, sizeof(actual));
    for (int32_t f = 0; f < 15; ++f)
    {
        // Slot 6 holds packed colour bytes. White read as a float is a NaN, which equals nothing,
        // so the colour is compared as bytes below.
        if (f != 6)
        {
            EXPECT_EQ(actual[f], expected[f]) << f;
        }
    }
    EXPECT_EQ(VertexColor(2), ColorRGBA32(255, 255, 255, 255));
}

TEST_F(CanvasBuildTest, GeometryOutsideItsMeshOrTheBuffersIsSkippedCountedAndLoggedOnce)
{
    Mesh* mesh = MakeQuads(2);
    // The mesh has 8 vertices. Entries 0 and 3 are sound, entry 1 claims vertices 6-9 and entry 2
    // starts at 1000, which makes two skipped items.
    AddEntry(mesh, 0, {material});
    AddEntry(mesh, 1, {material}).subMeshes[0].firstVertex = 6;  // indices 4-7 fall outside 6-9
    AddEntry(mesh, 0, {material}).subMeshes[0].firstVertex = 1000;
    AddEntry(mesh, 1, {material});
    LogCapture log;
    Build();
    EXPECT_EQ(log.CountMessages("2 canvas draw items were not drawn: their geometry lies outside their mesh or the "
                                "canvas buffers."),
              1);
    const uint16_t* indices = IndexData();
    // Index ranges are handed out before geometry is checked, so a skipped item still owns its six
    // slots. They must be cleared, or the draw would follow leftover indices.
    EXPECT_EQ(indices[6], 0) << "a skipped item leaves degenerate triangles";
    // Three items of six indices and four vertices come before it: slot 18, vertex 12.
    EXPECT_EQ(indices[18 + 0], 12) << "the last item is written after the skipped ones' ranges";
    // A second wait finds the count already reported, so the message is not logged again.
    WaitForCanvasBatchBuild(data);
    EXPECT_EQ(log.CountMessages("2 canvas draw items were not drawn: their geometry lies outside their mesh or the "
                                "canvas buffers."),
              1);

    // Totals smaller than the entries claim: what does not fit is skipped.
    LogCapture small;
    // Room for a single quad: entry 0 fills it, entries 1 and 2 are skipped as before, and entry 3
    // no longer fits, which makes three.
    Build(true, 1.0f, 4, 6);
    EXPECT_EQ(small.CountMessages("3 canvas draw items were not drawn: their geometry lies outside their mesh or "
                                  "the canvas buffers."),
              1);
}

namespace
{
// The vertex and index the geometry job must write, from its formulas.
void ReferenceVertex(const SharedMeshData& mesh, uint32_t vertex, const Matrix4x4f& m, const ColorRGBAf& tint,
                     float out[15])
{
    const VertexData& data = mesh.m_VertexData;
    auto read = [&](int32_t channel, float* values, uint32_t count) {
        // Going through the channel iterator lets the reference read interleaved and split streams
        // alike.
        const VertexChannelIterator it = data.GetChannelIterator(channel, vertex);
        std::memcpy(values, it.address, count * sizeof(float));
    };
    float p[3], n[3], t[4];
    read(kShaderChannelVertex, p, 3);
    read(kShaderChannelNormal, n, 3);
    read(kShaderChannelTangent, t, 4);
    read(kShaderChannelTexCoord0, out + 7, 2);
    read(kShaderChannelTexCoord1, out + 9, 2);
    // A first column shorter than a millionth leaves normals unscaled.
    const float columnLength = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
    const float len = columnLength > 0.000001f ? columnLength : 1.0f;
    for (int32_t r = 0; r < 3; ++r)
    {
        // Positions take the translation in column 3; normals and tangents are directions and
        // leave it out.
        out[r] = m.Get(r, 0) * p[0] + m.Get(r, 1) * p[1] + m.Get(r, 2) * p[2] + m.Get(r, 3);
        out[3 + r] = (m.Get(r, 0) * n[0] + m.Get(r, 1) * n[1] + m.Get(r, 2) * n[2]) / len;
        out[11 + r] = (m.Get(r, 0) * t[0] + m.Get(r, 1) * t[1] + m.Get(r, 2) * t[2]) / len;
    }
    // The tangent's w is a sign and not a direction, so it passes through untransformed.
    out[14] = t[3];
    ColorRGBA32 c;
    std::memcpy(&c, data.GetChannelIterator(kShaderChannelColor, vertex).address, 4);
    // The tint is applied to floats from 0 to 1 and the product packed again, so the reference
    // rounds once, at the end.
    const ColorRGBA32 packed(ColorRGBAf(c.r / 255.0f * tint.r, c.g / 255.0f * tint.g, c.b / 255.0f * tint.b,
                                        c.a / 255.0f * tint.a));
    std::memcpy(&out[6], &packed, 4);
}
}

TEST_F(CanvasBuildTest, RangesWriteTheSameBuffersAsOneRangeAndTheFormulas)
{
    // 20,000 quads, some hidden, some of them rotated and scaled, in one
    // material and texture: all share depth 0, so the drawing order is the
    // entry order.
    Mesh* mesh = MakeQuads(8);
    const int32_t count = 20000;
    for (int32_t i = 0; i < count; ++i)
    {
        CanvasRenderEntry& entry = AddEntry(mesh, i % 8, {material});
        // Spread out so that the overlap search stays local.
        entry.matrix.SetTRS(Vector3f(float(i % 100) * 60, float(i / 100) * 60, 0), Quaternionf::identity(),
                            Vector3f(1 + (i % 5), 1 + (i % 3), 1));
        if (i % 7 == 0)
            entry.matrix.Get(0, 1) = 0.5f;
        // A first column too short to scale normals by (at x = 0, where the
        // rectangle keeps a width).
        if (i % 100 == 0)
            entry.matrix.Get(0, 0) = 1e-7f;
        entry.color = ColorRGBAf(1, 0.5f + (i % 2) * 0.25f, 1, 1);
        // One entry in eleven is hidden: 1,818 of them, which leaves 18,182 quads or 72,728
        // vertices, enough to need a second sub-batch.
        entry.cull = i % 11 == 3;
        entry.UpdateCanvasBounds();
    }
    std::vector<uint8_t> vertices[2];
    std::vector<uint16_t> indices[2];
    const int32_t workers[2] = {0, 7};
    for (int32_t run = 0; run < 2; ++run)
    {
        StopGlobalJobQueue();
        StartGlobalJobQueue("Tavix Job System", "Worker Thread", workers[run]);
        // 20,000 items at 1,024 a range would fill 20 ranges; seven workers get 16, and without
        // workers the work stays in one. This makes sure that the two runs really split
        // differently.
        EXPECT_EQ(JobCountForItems(count, 1024), run == 0 ? 1 : 16);
        // The second run starts from fresh buffers, so bytes left by the first cannot hide a range
        // that was not written.
        ReleaseCanvasBatchData(data);
        Build();
        // The bytes are copied out here because the next pass releases the buffer they come from.
        vertices[run].assign(VertexBytes(), VertexBytes() + data.m_VertexBuffer->GetBufferSize());
        const uint16_t* written = IndexData();
        indices[run].assign(written, written + data.m_IndexBuffer->GetBufferSize() / 2);
    }
    StopGlobalJobQueue();
    // The queue is global, so tests that run later in this process use the two workers started
    // here.
    StartGlobalJobQueue("Tavix Job System", "Worker Thread", 2);
    // The runs must agree to the last bit, since each vertex gets the same arithmetic whatever
    // range it falls in. The comparison with the formulas below allows a tolerance.
    EXPECT_TRUE(vertices[0] == vertices[1]);
    EXPECT_TRUE(indices[0] == indices[1]);

    const SharedMeshData& shared = *entries[0].sharedMesh;
    // These counters replay how the build lays out visible items: v and i run through the buffers,
    // and subBatchFirst is where the current sub-batch's indices count from.
    uint32_t v = 0, i = 0, subBatchFirst = 0;
    for (const CanvasRenderEntry& entry : entries)
    {
        if (entry.cull)
            continue;
        // A sub-batch closes when four more vertices would pass 65535. That happens after 16,383
        // quads, or 65,532 vertices, so the next quad starts counting from 0.
        if (v - subBatchFirst + 4 > 0xFFFF)
            subBatchFirst = v;
        const SubMesh& sub = entry.subMeshes[0];
        const ColorRGBAf tint = entry.color;
        for (uint32_t r = 0; r < 4; ++r)
        {
            float expected[15];
            ReferenceVertex(shared, sub.firstVertex + r, entry.matrix, tint, expected);
            const float* actual = reinterpret_cast<const float*>(vertices[1].data() + (v + r) * kCanvasVertexSize);
            for (int32_t f = 0; f < 15; ++f)
            {
                if (f == 6)
                    EXPECT_EQ(std::memcmp(&actual[6], &expected[6], 4), 0) << "colour of vertex " << v + r;
                else
                    EXPECT_NEAR(actual[f], expected[f], 1e-4f * (1 + std::fabs(expected[f]))) << v + r << " " << f;
            }
        }
        // Mesh index, less the sub-mesh's first vertex, plus the item's place in its sub-batch.
        // For the second visible item, quad 1 with v = 4, mesh index 5 becomes 5 - 4 + 4 = 5.
        for (uint32_t r = 0; r < 6; ++r)
            EXPECT_EQ(indices[1][i + r], shared.GetIndices()[sub.firstByte / 2 + r] - sub.firstVertex + v - subBatchFirst);
        v += 4;
        i += 6;
        // Stops at the first bad entry; one early mistake would otherwise repeat for thousands of
        // vertices.
        if (HasFailure())
            break;
    }
    // Catches drawn items beyond those the walk expected, such as a culled entry that was kept.
    EXPECT_EQ(v, DrawnVertices());
}

TEST_F(CanvasBuildTest, MeshesInOneOrTwoStreamsWriteTheSameVertices)
{
    // The same quads interleaved in one stream and split over two, under
    // tints that need clamping, an odd count of items and varied matrices.
    std::vector<uint8_t> written[2];
    for (int32_t split = 0; split < 2; ++split)
    {
        // Both builds share one fixture, so the first one's buffers and mesh references go before
        // the split mesh is used.
        ReleaseCanvasBatchData(data);
        for (CanvasRenderEntry& entry : entries)
            entry.ReleaseSharedMesh();
        entries.clear();
        Mesh* mesh = MakeQuads(8, split != 0);
        // Confirms the two layouts really differ; if both meshes were interleaved, the comparison
        // at the end would prove nothing.
        EXPECT_EQ(mesh->GetVertexData().GetChannel(kShaderChannelVertex).stream, 0);
        EXPECT_EQ(mesh->GetVertexData().GetChannel(kShaderChannelNormal).stream, split != 0 ? 1 : 0);
        for (int32_t i = 0; i < 37; ++i)
        {
            CanvasRenderEntry& entry = AddEntry(mesh, i % 8, {material});
            entry.matrix.SetTRS(Vector3f(float(i) * 30, 0, 0), Quaternionf::identity(), Vector3f(1 + i % 4, 2, 1));
            // This shear enters the first column, so the length that normals are divided by is no
            // longer just the x scale.
            entry.matrix.Get(1, 0) = 0.25f * float(i % 3);
            // Red at 3.0 and green at -2.0 leave the range of a byte colour, so the job has to
            // clamp them in the same way for both layouts.
            entry.color = ColorRGBAf(i % 2 ? 3.0f : 0.4f, i % 3 ? 1.0f : -2.0f, 0.7f, i % 5 ? 1.0f : 0.6f);
            entry.UpdateCanvasBounds();
        }
        Build();
        ASSERT_EQ(DrawnVertices(), 37u * 4);
        written[split].assign(VertexBytes(), VertexBytes() + 37 * 4 * kCanvasVertexSize);
    }
    EXPECT_TRUE(written[0] == written[1]);
}

// ---------------------------------------------------------------------------
// The canvas: batch update, cumulative bounds, release

TEST_F(CanvasBuildTest, TheBatchUpdateBuildsWhatItsRenderersDrawAndTheCanvasGroupTints)
{
    Canvas* c = MakeCanvas("C");
    CanvasGroup* group = static_cast<CanvasGroup*>(AddComponent(c->GetGameObject(), kClassCanvasGroup));
    group->SetAlpha(0.5f);
    // Made before the object "a" so that it comes first among the root's children; the order of
    // the batches below depends on it.
    Canvas* nested = MakeCanvas("N", &c->GetGameObject());
    Mesh* mesh = MakeQuads(1);
    GameObject* a = MakeObject("a", &c->GetGameObject());
    CanvasRenderer* r = static_cast<CanvasRenderer*>(AddComponent(*a, kClassCanvasRenderer));
    r->SetMesh(mesh);
    r->SetMaterialCount(1);
    r->SetMaterial(material, 0);
    // This renderer belongs to the nested canvas. The root's batches must show the marker in its
    // place and not its geometry.
    GameObject* b = MakeObject("b", &nested->GetGameObject());
    CanvasRenderer* nr = static_cast<CanvasRenderer*>(AddComponent(*b, kClassCanvasRenderer));
    nr->SetMesh(mesh);
    nr->SetMaterialCount(1);
    nr->SetMaterial(material, 0);

    c->UpdateBatches(false);
    EXPECT_FALSE(c->GetBatchesDirty());
    // UpdateBatches leaves the jobs running; the batches and the buffer are read after this wait.
    c->WaitForBatchBuild();
    CanvasBatchData& built = c->GetBatchData();
    ASSERT_EQ(built.m_Batches.size(), 2u) << "the nested canvas (made first) and the renderer";
    EXPECT_TRUE(built.m_Batches[0].nestedCanvas);
    EXPECT_FALSE(built.m_Batches[1].nestedCanvas);
    ColorRGBA32 color;
    std::memcpy(&color, static_cast<const uint8_t*>(device.BeginBufferWrite(built.m_VertexBuffer, 0, 0)) + 24, 4);
    EXPECT_EQ(color.a, 128) << "vertex alpha 255 under the tint 128/255";

    // Mesh positions run 0..3 in x: both canvases' bounds join upwards.
    const MinMaxAABB& bounds = c->GetCumulativeBounds();
    // The mesh's x positions end at 3, so the bound just below it leaves room for rounding.
    EXPECT_EQ(bounds.GetMin().x, 0.0f);
    EXPECT_GT(bounds.GetMax().x, 2.9f);
    EXPECT_FALSE(c->GetBoundsDirty());

    c->ReleaseBatchResources();
    EXPECT_EQ(c->GetBatchData().m_VertexBuffer, nullptr);
    // With its batches gone the canvas must be gathered from the hierarchy again, so releasing
    // marks it dirty.
    EXPECT_TRUE(c->GetHierarchyDirty());
    // The vertex and the index buffer are two separate buffers, hence at least two deletions.
    EXPECT_TRUE(LogEntries(device, {"DeleteBuffer"}).size() >= 2u);
}
