/*
 * Checks the state a renderer base class starts with and when it recomputes its cached bounds. A
 * small subclass stands in for a real renderer: its refresh writes fixed bounds and counts its
 * calls, so the tests can tell a fresh computation from a cached answer. Marking the transform or
 * the bounds dirty asks for a refresh, the next bounds query carries it out, and further queries
 * reuse the result. The tests share no state, as each makes its own renderer.
 */
#include <gtest/gtest.h>

#include "Runtime/RenderLoops/BaseRenderer.h"

namespace
{
// A renderer whose transform refresh counts its calls and writes known bounds.
class CountingRenderer : public BaseRenderer
{
public:
    CountingRenderer() : BaseRenderer(3) {}
    void Render(int32_t, const VertexChannelBindings&) override {}
    int32_t GetLayer() const override { return 0; }
    int32_t GetMaterialCount() const override { return 0; }
    PPtr<Material> GetMaterial(int32_t) const override { return PPtr<Material>(); }
    // World and local bounds get different values, so a query returning the wrong one is noticed.
    // The dirty flags are not touched here; the tests expect them to be clear after the query.
    void UpdateTransformInfo() override
    {
        ++updates;
        m_TransformInfo.worldAABB = AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6));
        m_TransformInfo.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    }
    int updates = 0;
};
}

TEST(BaseRenderer, NewRendererHasNoLightmapIdentityTilingAndTheDefaultKey)
{
    CountingRenderer renderer;
    EXPECT_EQ(0xFFFF, renderer.GetLightmapIndex());
    EXPECT_EQ(0xFFFF, renderer.GetLightmapIndexDynamic());
    EXPECT_EQ(0xFFFFFFFFu, renderer.GetLightmapIndices());
    for (const Vector4f& tiling : {renderer.GetLightmapTilingOffset(), renderer.GetLightmapTilingOffsetDynamic()})
    {
        EXPECT_EQ(1.0f, tiling.x);
        EXPECT_EQ(1.0f, tiling.y);
        EXPECT_EQ(0.0f, tiling.z);
        EXPECT_EQ(0.0f, tiling.w);
    }
    EXPECT_EQ(0x80008000u, renderer.GetSortingKey());
    EXPECT_EQ(3, renderer.GetRendererKind());
    EXPECT_EQ(1, renderer.GetCastShadows());
    EXPECT_TRUE(renderer.GetReceiveShadows());
    EXPECT_FALSE(renderer.IsVisibleInScene());
    EXPECT_EQ(-1, renderer.GetSceneHandle());
    EXPECT_EQ(nullptr, renderer.GetCustomProperties());
    EXPECT_TRUE(renderer.GetProbeAnchor().IsNull());
    EXPECT_TRUE(renderer.IsTransformDirty() && renderer.IsBoundsDirty());

    renderer.SetLightmapIndex(2);
    renderer.SetLightmapIndexDynamic(5);
    // Both indices share one word, the dynamic one in the upper half: 5 << 16 | 2 is 0x00050002.
    EXPECT_EQ(0x00050002u, renderer.GetLightmapIndices());
}

TEST(BaseRenderer, DirtyRendererRefreshesExactlyOnce)
{
    CountingRenderer renderer;
    AABB bounds;
    renderer.GetTransformInfo(bounds);
    renderer.GetTransformInfo(bounds);
    // The first query refreshed and the second used the cached bounds.
    EXPECT_EQ(1, renderer.updates);
    EXPECT_EQ(Vector3f(1, 2, 3), bounds.GetCenter());
    EXPECT_EQ(Vector3f(4, 5, 6), bounds.GetExtent());
    EXPECT_FALSE(renderer.IsTransformDirty() || renderer.IsBoundsDirty());

    // Either flag alone asks for one more refresh, through either query.
    renderer.SetBoundsDirty();
    renderer.GetLocalAABB(bounds);
    EXPECT_EQ(Vector3f(1, 1, 1), bounds.GetExtent());
    renderer.SetTransformDirty();
    renderer.GetTransformInfo(bounds);
    renderer.GetLocalAABB(bounds);
    // One refresh at the start, one for the bounds flag and one for the transform flag. The last
    // GetLocalAABB finds nothing dirty and adds none.
    EXPECT_EQ(3, renderer.updates);
}

TEST(BaseRenderer, VisibilityAndDefaultQueries)
{
    CountingRenderer renderer;
    renderer.BecameVisible();
    EXPECT_TRUE(renderer.IsVisibleInScene());
    renderer.BecameInvisible();
    EXPECT_FALSE(renderer.IsVisibleInScene());
    EXPECT_FALSE(renderer.CanBatch());
    EXPECT_EQ(0.0f, renderer.GetSortingBias());
    // By default a subset index maps to itself.
    EXPECT_EQ(4, renderer.GetSubsetIndex(4));
}
