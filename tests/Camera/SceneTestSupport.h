/*
 * Stands in for a real renderer where only bounds, layer and visibility matter: it has no
 * materials and draws nothing. Its stored box reaches the culling side through
 * UpdateTransformInfo, which copies it into the transform info.
 */
#pragma once
// A renderer for scene and culling tests: fixed bounds and layer, counts of
// its visibility notifications, and an optional action run when it becomes
// visible.

#include <functional>

#include "Runtime/RenderLoops/BaseRenderer.h"

class TestSceneRenderer : public BaseRenderer
{
public:
    explicit TestSceneRenderer(const AABB& bounds = AABB(Vector3f::zero, Vector3f(0.5f, 0.5f, 0.5f)),
                               int32_t layer = 0)
        : BaseRenderer(0), m_Bounds(bounds), m_Layer(layer)
    {
    }
    void Render(int32_t, const VertexChannelBindings&) override {}
    int32_t GetLayer() const override { return m_Layer; }
    int32_t GetMaterialCount() const override { return 0; }
    PPtr<Material> GetMaterial(int32_t) const override { return PPtr<Material>(); }
    void UpdateTransformInfo() override
    {
        ++updates;
        m_TransformInfo.worldAABB = m_Bounds;
    }
    // The base class handles the change first, so the optional action sees the renderer after
    // that.
    void BecameVisible() override
    {
        ++becameVisible;
        BaseRenderer::BecameVisible();
        if (onBecameVisible)
            onBecameVisible(*this);
    }
    void BecameInvisible() override
    {
        ++becameInvisible;
        BaseRenderer::BecameInvisible();
    }
    // The new box is not in the transform info until UpdateTransformInfo runs again, which is why
    // the bounds are marked dirty.
    void MoveTo(const AABB& bounds)
    {
        m_Bounds = bounds;
        SetBoundsDirty();
    }

    int updates = 0;
    int becameVisible = 0;
    int becameInvisible = 0;
    std::function<void(TestSceneRenderer&)> onBecameVisible;

private:
    AABB m_Bounds;
    int32_t m_Layer;
};
