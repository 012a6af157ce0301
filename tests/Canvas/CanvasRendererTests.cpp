// The canvas renderer and the canvas's side of it: linking, collection,
// depth, child order, totals, setters and the sync.
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "tests/Canvas/CanvasTestSupport.h"
#include "tests/Support/LogCapture.h"

using UI::Canvas;
using UI::CanvasRenderer;
using UI::CanvasRenderEntry;

namespace
{
// Meshes and materials come from Object::Produce and belong to no game object, so the fixture
// keeps them in a list of its own beside the roots of CanvasTest.
class CanvasRendererTest : public CanvasTest
{
protected:
    void SetUp() override
    {
        CanvasTest::SetUp();
        // Starts the test without messages logged before it, since some tests compare exact
        // message counts.
        LogCapture::Clear();
    }
    void TearDown() override
    {
        // The base destroys the game objects first, so the renderers that use these meshes and
        // materials are gone before the loop destroys them.
        CanvasTest::TearDown();
        for (Object* object : objects)
            Object::DestroySingleObject(object);
        objects.clear();
    }

    CanvasRenderer* AddRenderer(const char* name, GameObject* parent)
    {
        GameObject* go = MakeObject(name, parent);
        return static_cast<CanvasRenderer*>(AddComponent(*go, kClassCanvasRenderer));
    }
    // A mesh of subMeshCount quads (4 vertices, 6 indices each).
    Mesh* MakeQuads(int32_t subMeshCount)
    {
        Mesh* mesh = static_cast<Mesh*>(Object::Produce(kClassMesh, 0, kMemBaseObject, kCreateObjectDefault));
        mesh->Reset();
        objects.push_back(mesh);
        std::vector<Vector3f> positions;
        for (int32_t i = 0; i < subMeshCount; ++i)
        {
            // Quad i spans x from 10i to 10i + 4 and y from 0 to 2, so neighbouring quads do not
            // touch.
            const float x = float(i) * 10.0f;
            positions.insert(positions.end(), {Vector3f(x, 0, 0), Vector3f(x + 4, 0, 0), Vector3f(x + 4, 2, 0),
                                               Vector3f(x, 2, 0)});
        }
        mesh->SetVertices(positions.data(), uint32_t(positions.size()));
        // The count is set first because SetTriangles addresses a submesh by its index.
        mesh->SetSubMeshCount(uint32_t(subMeshCount), false);
        for (int32_t i = 0; i < subMeshCount; ++i)
        {
            // First vertex of quad i: for i = 2 it is 8, giving the triangles 8, 9, 10 and 8, 10,
            // 11.
            const uint32_t b = uint32_t(i) * 4;
            const uint32_t quad[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
            EXPECT_TRUE(mesh->SetTriangles(quad, 6, i));
        }
        return mesh;
    }
    Material* MakeMaterial()
    {
        Material* material =
            static_cast<Material*>(Object::Produce(kClassMaterial, 0, kMemBaseObject, kCreateObjectDefault));
        objects.push_back(material);
        return material;
    }
    // Looks the entry up afresh at each call through the renderer's handle. The renderer must be
    // linked, which is why the tests run UpdateBatches before calling this.
    static const CanvasRenderEntry& EntryOf(const CanvasRenderer& renderer)
    {
        return *renderer.GetRenderEntryHandle().GetEntry();
    }

    std::vector<Object*> objects;
};

// The tree in order is r1, r2, N with n1 inside, r3. The marker of N fills an entry of C but uses
// no depth: n1 takes 2 and r3 follows with 3, so the numbering runs on through the nested canvas
// and back out.
TEST_F(CanvasRendererTest, DepthsNumberRenderersAndNestedCanvasesInDrawingOrder)
{
    Canvas* c = MakeCanvas("C");
    GameObject& cObject = c->GetGameObject();
    CanvasRenderer* r1 = AddRenderer("r1", &cObject);
    CanvasRenderer* r2 = AddRenderer("r2", &cObject);
    Canvas* n = MakeCanvas("N", &cObject);
    CanvasRenderer* n1 = AddRenderer("n1", &n->GetGameObject());
    CanvasRenderer* r3 = AddRenderer("r3", &cObject);
    ASSERT_EQ(c, n->GetParentCanvas());
    EXPECT_EQ(-1, r1->GetAbsoluteDepth()) << "before the first collection";

    c->UpdateBatches(false);
    EXPECT_EQ(0, r1->GetAbsoluteDepth());
    EXPECT_EQ(1, r2->GetAbsoluteDepth());
    EXPECT_EQ(2, n1->GetAbsoluteDepth());
    EXPECT_EQ(3, r3->GetAbsoluteDepth());
    ASSERT_EQ(4u, c->GetCanvasData().m_Entries.size()) << "r1, r2, the marker of N, r3";
    EXPECT_TRUE(c->GetCanvasData().m_Entries[2].nestedCanvas);
    // Two renderers come before N, yet its order index is 0, so the index is not the position of
    // its entry.
    EXPECT_EQ(0.0f, n->GetOrderIndex());
    EXPECT_EQ(1u, n->GetCanvasData().m_Entries.size());
    EXPECT_EQ(n, n1->GetCanvas());
}

// Renderers below N belong to N alone, so C gets no renderer handles even though a and b are its
// descendants.
TEST_F(CanvasRendererTest, ACanvasWhoseRenderersAllSitBelowANestedCanvasHoldsOnlyTheMarker)
{
    Canvas* c = MakeCanvas("C");
    Canvas* n = MakeCanvas("N", &c->GetGameObject());
    GameObject* deep = MakeObject("deep", &n->GetGameObject());
    AddRenderer("a", deep);
    AddRenderer("b", deep);
    c->UpdateBatches(false);
    ASSERT_EQ(1u, c->GetCanvasData().m_Entries.size());
    EXPECT_TRUE(c->GetCanvasData().m_Entries[0].nestedCanvas);
    EXPECT_TRUE(c->GetCanvasData().m_Handles.empty());
}

TEST_F(CanvasRendererTest, OnlyCanvasesOfTheChildListTakeAPlaceInTheDrawingOrder)
{
    // An overriding nested canvas sorts on its own and a disabled one is in
    // no list: neither may take a child's place.
    Canvas* c = MakeCanvas("C");
    Canvas* own = MakeCanvas("own", &c->GetGameObject());
    own->SetOverrideSorting(true);
    AddRenderer("o", &own->GetGameObject());
    Canvas* off = MakeCanvas("off", &c->GetGameObject());
    AddRenderer("x", &off->GetGameObject());
    c->UpdateBatches(false);  // gives off an order index of 0
    off->SetEnabled(false);
    off->SetOrderIndex(-1.0f);
    CanvasRenderer* r = AddRenderer("r", &c->GetGameObject());
    // Asks for a fresh collection, so the entries checked below are not left from the first
    // update.
    c->SetHierarchyDirty();
    c->UpdateBatches(false);
    ASSERT_EQ(1u, c->GetCanvasData().m_Entries.size());
    EXPECT_FALSE(c->GetCanvasData().m_Entries[0].nestedCanvas);
    EXPECT_EQ(0, r->GetAbsoluteDepth());
}

// The sorting order decides first and the order index only breaks ties: orders 1 and 2 put a first
// although its index 5 is larger than 0.
TEST_F(CanvasRendererTest, ChildOrderComparesSortingOrdersAsSigned16BitThenOrderIndexes)
{
    Canvas* a = MakeCanvas("a");
    Canvas* b = MakeCanvas("b");
    struct Row
    {
        int32_t orderA, orderB;
        float indexA, indexB;
        bool before;
    };
    // An index of -1 sorts after 0, in either position. Equal pairs give false, so neither canvas
    // draws before the other, as a strict ordering for a sort requires.
    const Row rows[] = {
        {1, 2, 5, 0, true},        {2, 1, 0, 5, false},        {40000, 0, 1, 0, true},  // 40000 is -25536
        {0, 0, 0, 1, true},        {0, 0, 1, 0, false},        {0, 0, -1, 0, false},
        {0, 0, 0, -1, true},       {0, 0, -1, -1, false},
    };
    // Both modes must give the same answers, so the table is run unchanged for each.
    for (UI::RenderMode mode : {UI::kRenderModeOverlay, UI::kRenderModeWorld})
        for (const Row& row : rows)
        {
            a->SetSortingOrder(row.orderA);
            b->SetSortingOrder(row.orderB);
            a->SetOrderIndex(row.indexA);
            b->SetOrderIndex(row.indexB);
            EXPECT_EQ(row.before, Canvas::ChildDrawsBefore(mode, *a, *b))
                << "mode " << mode << " orders " << row.orderA << "/" << row.orderB << " indexes " << row.indexA
                << "/" << row.indexB;
        }
}

// A pop instruction makes r count twice, 4 + 4 vertices and 6 + 6 indices, because it gets a
// second entry after its children. Culling takes out both, so the last row is 0 rather than 4.
TEST_F(CanvasRendererTest, TotalsFollowSubMeshesPopInstructionAndCull)
{
    struct Row
    {
        bool pop, cull;
        int32_t vertices, indices;
    };
    for (const Row& row : {Row{false, false, 4, 6}, Row{true, false, 8, 12}, Row{false, true, 0, 0},
                           Row{true, true, 0, 0}})
    {
        Canvas* c = MakeCanvas("C");
        CanvasRenderer* r = AddRenderer("r", &c->GetGameObject());
        // Has no mesh and adds nothing to the totals; it only pushes the pop entry from index 1 to
        // 2.
        AddRenderer("child", &r->GetGameObject());
        r->SetHasPopInstruction(row.pop);
        r->SetCull(row.cull);
        r->SetMesh(MakeQuads(1));
        c->UpdateBatches(false);
        EXPECT_EQ(row.vertices, c->GetCanvasData().m_VertexTotal) << "pop " << row.pop << " cull " << row.cull;
        EXPECT_EQ(row.indices, c->GetCanvasData().m_IndexTotal) << "pop " << row.pop << " cull " << row.cull;
        if (row.pop)
        {
            // The pop entry comes after the child's.
            ASSERT_EQ(3u, c->GetCanvasData().m_Entries.size());
            EXPECT_EQ(2, r->GetPopRenderEntryHandle().entryIndex);
            EXPECT_EQ(2, r->GetPopRenderEntryHandle().absoluteDepth);
        }
        // Each pass builds its own canvas. The root is destroyed here, so the list must be emptied
        // or TearDown would destroy it a second time.
        DestroyObjectHighLevel(&c->GetGameObject(), true);
        roots.clear();
    }
}

// A cull change alone must rebuild the batches, or the element keeps
// drawing from the last build (and an unculled one stays hidden).
TEST_F(CanvasRendererTest, ACullChangeAloneMarksTheBatchesDirty)
{
    Canvas* c = MakeCanvas("C");
    CanvasRenderer* r = AddRenderer("r", &c->GetGameObject());
    r->SetMesh(MakeQuads(1));
    c->UpdateBatches(false);
    // Culls, then unculls; the update at the end of the pass gives the second one a clean start.
    for (const bool cull : {true, false})
    {
        ASSERT_FALSE(c->GetBatchesDirty());
        const int16_t level = EntryOf(*r).updateLevel;
        r->SetCull(cull);
        // Syncs without building: UpdateBatches would build and clear the flag before it could be
        // checked.
        r->SyncDirtyElements();
        EXPECT_TRUE(c->GetBatchesDirty()) << "cull " << cull;
        EXPECT_EQ(cull, EntryOf(*r).cull);
        EXPECT_EQ(cull ? 0 : 4, c->GetCanvasData().m_VertexTotal);
        // With the level unchanged, the dirty mark comes from the cull flag and not from a higher
        // update level.
        EXPECT_EQ(level, EntryOf(*r).updateLevel) << "the level stays";
        c->UpdateBatches(false);
    }
}

// Only SetMesh logs: the update that follows adds nothing, and setting the same mesh again logs
// once more.
TEST_F(CanvasRendererTest, NineSubMeshesLogOncePerSetMeshAndTheEntryHoldsEight)
{
    Canvas* c = MakeCanvas("C");
    CanvasRenderer* r = AddRenderer("r", &c->GetGameObject());
    Mesh* mesh = MakeQuads(9);
    LogCapture log;
    r->SetMesh(mesh);
    r->SetMaterialCount(9);
    c->UpdateBatches(false);
    EXPECT_EQ(1, LogCapture::Count("Mesh has more than the 8 submeshes. Extra submeshes will be ignored."));
    EXPECT_EQ(8, EntryOf(*r).pairCount);
    EXPECT_EQ(4u, EntryOf(*r).subMeshes[7].vertexCount);
    // The ninth quad is left out: 32 vertices are counted and not 36.
    EXPECT_EQ(8 * 4, c->GetCanvasData().m_VertexTotal);
    r->SetMesh(mesh);
    EXPECT_EQ(2, LogCapture::Count("Mesh has more than the 8 submeshes."));
}

// The mesh has one submesh throughout, so 2 materials give min(2, 1) = 1 pair and 0 materials give
// none.
TEST_F(CanvasRendererTest, PairCountIsTheSmallerOfMaterialAndSubMeshCounts)
{
    Canvas* c = MakeCanvas("C");
    CanvasRenderer* r = AddRenderer("r", &c->GetGameObject());
    r->SetMesh(MakeQuads(1));
    for (const auto& [materials, pairs] : {std::pair{2, 1}, std::pair{0, 0}, std::pair{1, 1}})
    {
        r->SetMaterialCount(materials);
        c->UpdateBatches(false);
        EXPECT_EQ(pairs, EntryOf(*r).pairCount) << materials << " materials";
    }
}

TEST_F(CanvasRendererTest, AMaterialIndexOutsideTheCountIsRefusedOnBothLists)
{
    Canvas* c = MakeCanvas("C");
    CanvasRenderer* r = AddRenderer("r", &c->GetGameObject());
    c->UpdateBatches(false);
    r->SetMaterialCount(2);
    r->SetPopMaterialCount(2);
    Material* material = MakeMaterial();
    // Syncs away the flags raised by the two counts, so the zero checked below shows that the
    // refused calls raised nothing.
    c->UpdateBatches(false);
    LogCapture log;
    // With a count of 2 only 0 and 1 are valid, so 2 is the first index past the end. Three
    // indexes on two lists make six messages.
    for (int32_t index : {-1, 2, -100000})
    {
        r->SetMaterial(material, index);
        r->SetPopMaterial(material, index);
    }
    EXPECT_EQ(6, LogCapture::Count("Failed setting material. Index is out of bounds."));
    EXPECT_EQ(0, r->GetDirtyFlags());
    r->SetMaterial(material, 1);
    c->UpdateBatches(false);
    EXPECT_EQ(material->GetInstanceID(), EntryOf(*r).materials[1]);
    // Slot 0 was never set and holds the instance ID 0 for no material.
    EXPECT_EQ(0, EntryOf(*r).materials[0]);
}

TEST_F(CanvasRendererTest, SettersRaiseOnlyWhatChangedButColourAlwaysSyncs)
{
    Canvas* c = MakeCanvas("C");
    CanvasRenderer* r = AddRenderer("r", &c->GetGameObject());
    UI::CanvasManager& manager = UI::GetCanvasManager();
    c->UpdateBatches(false);
    ASSERT_EQ(0, r->GetDirtyFlags());

    r->SetTexture(nullptr);
    r->EnableRectClipping(Rectf(1, 2, 3, 4));
    // Clears what the first rectangle raised, so the next check sees only the repeated call and
    // the unchanged cull.
    c->UpdateBatches(false);
    r->EnableRectClipping(Rectf(1, 2, 3, 4));
    r->SetCull(false);
    EXPECT_EQ(0, r->GetDirtyFlags()) << "same texture, rectangle and cull raise nothing";

    const ColorRGBAf red(1, 0, 0, 1);
    // The second pass sets the colour already held and must still raise the flags and join the
    // manager's queue.
    for (int i = 0; i < 2; ++i)
    {
        r->SetColor(red);
        EXPECT_EQ(UI::kColorDirty | UI::kNotifyCanvas, r->GetDirtyFlags());
        ASSERT_NE(nullptr, manager.GetDirtyRenderers(c));
        EXPECT_EQ(1u, manager.GetDirtyRenderers(c)->count(r)) << "the same colour queues again";
        c->UpdateBatches(false);
        EXPECT_EQ(UI::kCanvasUpdateColor, EntryOf(*r).updateLevel);
        EXPECT_EQ(0.0f, EntryOf(*r).color.g);
    }

    r->SetMesh(MakeQuads(1));
    EXPECT_TRUE(r->GetHasMoved());
    c->UpdateBatches(false);
    EXPECT_FALSE(r->GetHasMoved());
    EXPECT_EQ(UI::kCanvasUpdateGeometry, EntryOf(*r).updateLevel);
}

TEST_F(CanvasRendererTest, LinkRaisesEveryBitButClearedAndFillsTheEntry)
{
    Canvas* c = MakeCanvas("C");
    c->GetGameObject().GetTransform().SetPosition(Vector3f(100, 50, 0));
    CanvasRenderer* r = AddRenderer("r", &c->GetGameObject());
    r->GetGameObject().GetTransform().SetLocalPosition(Vector3f(10, 20, 0));
    r->SetMesh(MakeQuads(1));
    c->UpdateBatches(false);  // links and syncs
    c->GetCanvasData().m_DirtyFlags = 0;
    r->Link(*c, false);
    // 0xBFF is the low twelve bits without 0x400, the one bit among them that linking leaves down.
    EXPECT_EQ(0xBFF, r->GetDirtyFlags());
    c->UpdateBatches(false);
    const CanvasRenderEntry& entry = EntryOf(*r);
    EXPECT_EQ(r->GetRenderEntryHandle().entryIndex, entry.index);
    // Canvas space: the renderer's offset from the canvas, quad 4 x 2.
    EXPECT_FLOAT_EQ(10.0f, entry.canvasBounds.GetMin().x);
    // 20 from the local position plus the quad's height of 2. The canvas's own position (100, 50)
    // does not enter.
    EXPECT_FLOAT_EQ(22.0f, entry.canvasBounds.GetMax().y);
    // The z components hold negated x bounds: rect has the maximum, -(10 + 4), and negatedRect the
    // minimum, -10.
    EXPECT_FLOAT_EQ(-14.0f, entry.rect.z);
    EXPECT_FLOAT_EQ(-10.0f, entry.negatedRect.z);
    EXPECT_TRUE(entry.flat);
    EXPECT_FALSE(c->GetBatchesDirty()) << "the batch update built and cleared it";
}

// Syncing skips an inactive renderer, so its bits wait and the entry keeps red at 1 instead of
// taking blue's 0. Clear is the exception: it goes through while inactive, so the entry lets go of
// the mesh and its 4 vertices leave the total.
TEST_F(CanvasRendererTest, AnInactiveRendererKeepsItsBitsButAClearedOneSyncsOnce)
{
    Canvas* c = MakeCanvas("C");
    CanvasRenderer* r = AddRenderer("r", &c->GetGameObject());
    r->SetMesh(MakeQuads(1));
    c->UpdateBatches(false);
    ASSERT_NE(nullptr, EntryOf(*r).sharedMesh);

    r->GetGameObject().Deactivate();
    r->SetColor(ColorRGBAf(0, 0, 1, 1));
    c->UpdateBatches(false);
    EXPECT_NE(0, r->GetDirtyFlags() & UI::kColorDirty);
    EXPECT_EQ(1.0f, EntryOf(*r).color.r);

    r->Clear();
    c->UpdateBatches(false);
    EXPECT_EQ(0, r->GetDirtyFlags());
    EXPECT_EQ(nullptr, EntryOf(*r).sharedMesh);
    EXPECT_EQ(0, c->GetCanvasData().m_VertexTotal);
}

// The product for an entry stops at its canvas: g1 and g2 give 0.5 * 0.5 = 0.25. The group above
// reaches only the canvas's own inherited alpha; if it entered the entry too, the value would be
// 0.125.
TEST_F(CanvasRendererTest, GroupsMultiplyIntoTheEntryBelowTheCanvasAndIntoTheCanvasAbove)
{
    GameObject* top = MakeObject("top");
    UI::CanvasGroup* above = static_cast<UI::CanvasGroup*>(AddComponent(*top, kClassCanvasGroup));
    above->SetAlpha(0.5f);
    Canvas* c = MakeCanvas("C", top);
    GameObject* g1 = MakeObject("g1", &c->GetGameObject());
    GameObject* g2 = MakeObject("g2", g1);
    static_cast<UI::CanvasGroup*>(AddComponent(*g1, kClassCanvasGroup))->SetAlpha(0.5f);
    static_cast<UI::CanvasGroup*>(AddComponent(*g2, kClassCanvasGroup))->SetAlpha(0.5f);
    CanvasRenderer* r = AddRenderer("r", g2);
    c->UpdateBatches(false);
    EXPECT_FLOAT_EQ(0.25f, EntryOf(*r).inheritedAlpha);
    EXPECT_FLOAT_EQ(0.5f, c->GetInheritedAlpha());
}

TEST_F(CanvasRendererTest, DestroyingARendererOrDeactivatingTheCanvasUnlinksAndReleasesTheMesh)
{
    Canvas* c = MakeCanvas("C");
    CanvasRenderer* r = AddRenderer("r", &c->GetGameObject());
    CanvasRenderer* s = AddRenderer("s", &c->GetGameObject());
    Mesh* mesh = MakeQuads(1);
    const SharedMeshData* shared = &mesh->GetSharedData();
    // Measured before any renderer has the mesh, because the mesh itself may hold references.
    const int32_t baseRefs = shared->GetRefCount();
    r->SetMesh(mesh);
    s->SetMesh(mesh);
    c->UpdateBatches(false);
    EXPECT_EQ(baseRefs + 4, shared->GetRefCount()) << "two renderers and two entries";

    DestroyObjectHighLevel(&r->GetGameObject(), true);
    // The renderer's reference and its entry's both go at once, without waiting for an update.
    EXPECT_EQ(baseRefs + 2, shared->GetRefCount());
    // The slot stays, emptied, until the dirty hierarchy is collected again, so code that walks
    // the handles must expect null.
    EXPECT_EQ(nullptr, c->GetCanvasData().m_Handles[0]);
    EXPECT_TRUE(c->GetHierarchyDirty());

    c->SetEnabled(false);
    EXPECT_FALSE(s->GetRenderEntryHandle().IsLinked());
    EXPECT_EQ(-1, s->GetAbsoluteDepth());
    // The entry of s has given up its reference, but s still holds the mesh itself: 2 - 1 = 1.
    EXPECT_EQ(baseRefs + 1, shared->GetRefCount());
    EXPECT_TRUE(c->GetCanvasData().m_Entries.empty());
    c->SetEnabled(true);
    c->UpdateBatches(false);
    EXPECT_EQ(0, s->GetAbsoluteDepth());
}

TEST_F(CanvasRendererTest, TheCanvasMovingTakesTheQuietPathInItsRenderers)
{
    Canvas* c = MakeCanvas("C", nullptr, UI::kRenderModeWorld);
    GameObject* holder = MakeObject("holder", &c->GetGameObject());
    CanvasRenderer* r = AddRenderer("r", holder);
    c->UpdateBatches(false);
    c->GetGameObject().GetTransform().SetPosition(Vector3f(5, 0, 0));
    // The canvas's own move raises three bits but not kNotifyCanvas. No sync runs in between, so
    // these bits are still set when the holder's move adds kNotifyCanvas below.
    EXPECT_EQ(UI::kBoundsDirty | UI::kMatrixDirty | UI::kClippingDirty, r->GetDirtyFlags());
    holder->GetTransform().SetLocalPosition(Vector3f(1, 0, 0));
    EXPECT_EQ(UI::kBoundsDirty | UI::kMatrixDirty | UI::kClippingDirty | UI::kNotifyCanvas, r->GetDirtyFlags());
}
}  // namespace
