#pragma once
// A concrete renderer with known local bounds that counts its refreshes
// and may queue another renderer from inside its own refresh, and a
// fixture that starts every test with an empty queue and scene.
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Camera/RendererScene.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Renderer/Renderer.h"

enum : int32_t { kClassTestRenderer = 7 };

class TestRenderer : public Renderer
{
    DECLARE_OBJECT_CLASS(TestRenderer, Renderer, ClassID(kClassTestRenderer))
public:
    TestRenderer(int32_t label, int32_t mode) : Renderer(3, label, mode) {}
    template<class TransferFunction> void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }

    void Render(int32_t, const VertexChannelBindings&) override {}
    void UpdateLocalAABB() override { m_TransformInfo.localAABB = localBounds; }
    void UpdateRenderer() override
    {
        ++updates;
        Renderer::UpdateRenderer();
        if (queueDuringUpdate != nullptr)
            queueDuringUpdate->SetQueuedForUpdate(true);
    }

    AABB localBounds = AABB(Vector3f(0, 0, 0), Vector3f(1, 2, 3));
    int updates = 0;
    Renderer* queueDuringUpdate = nullptr;
};

void RegisterRendererTestClasses();

class RendererTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A game object with a transform and a test renderer.
    TestRenderer* MakeRenderer(const char* name);
    static RendererScene& Scene() { return GetRendererScene(); }
    static bool NodeOf(const Renderer& renderer, SceneNode& node);

    std::vector<GameObject*> objects;
};
