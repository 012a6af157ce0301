// Frames of canvas batch updates on four workers with no device: each
// update must wait for the last build's jobs before its collection and its
// renderers' syncs rewrite the entries those jobs read.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasRenderer.h"

using namespace UI;

namespace
{
Mesh* MakeStressQuad()
{
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(kClassMesh, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->Reset();
    const Vector3f quad[4] = {Vector3f(0, 0, 0), Vector3f(4, 0, 0), Vector3f(4, 2, 0), Vector3f(0, 2, 0)};
    const uint32_t triangles[6] = {0, 1, 2, 0, 2, 3};
    mesh->SetVertices(quad, 4);
    mesh->SetSubMeshCount(1, false);
    mesh->SetTriangles(triangles, 6, 0);
    return mesh;
}

Object* ProduceStressObject(ClassID classID)
{
    return Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault);
}

class CanvasUpdateStressTest : public testing::Test
{
protected:
    void SetUp() override { StartGlobalJobQueue("Tavix Job System", "Worker Thread", 4); }
    void TearDown() override { StopGlobalJobQueue(); }
};
}

TEST_F(CanvasUpdateStressTest, ABatchUpdateWaitsForTheLastBuildBeforeItRewritesEntries)
{
    // Frames without a draw to wait for the builds: each batch update
    // itself must wait before its renderers' syncs write the entries.
    Mesh* mesh = MakeStressQuad();
    Material* material = static_cast<Material*>(ProduceStressObject(kClassMaterial));
    GameObject* root = CreateGameObjectWithComponents("C", "RectTransform", nullptr);
    Canvas* canvas = static_cast<Canvas*>(AddComponent(*root, kClassCanvas));
    canvas->SetEnabled(false);
    canvas->SetRenderMode(kRenderModeWorld);
    canvas->SetEnabled(true);
    std::vector<CanvasRenderer*> renderers;
    for (int32_t i = 0; i < 3000; ++i)
    {
        GameObject* go = CreateGameObjectWithComponents("E", "RectTransform", nullptr);
        go->GetTransform().SetParent(&root->GetTransform());
        CanvasRenderer* renderer = static_cast<CanvasRenderer*>(AddComponent(*go, kClassCanvasRenderer));
        renderer->SetMesh(mesh);
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(material, 0);
        renderers.push_back(renderer);
    }
    for (int32_t frame = 0; frame < 10; ++frame)
    {
        for (size_t i = size_t(frame % 3); i < renderers.size(); i += 3)
            renderers[i]->SetColor(ColorRGBAf(1, 1, 1, frame % 2 ? 0.5f : 1.0f));
        canvas->UpdateBatches(false);
    }
    canvas->WaitForBatchBuild();
    EXPECT_EQ(canvas->GetBatchData().m_SubBatchCount, 1);
    DestroyObjectHighLevel(root, true);
    Object::DestroySingleObject(material);
    Object::DestroySingleObject(mesh);
}
