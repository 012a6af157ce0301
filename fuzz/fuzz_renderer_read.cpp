// Stored renderers: any bytes read as a small concrete renderer through one
// of the three reads (plain, byte-swapped, versioned under the class's own
// type tree; input byte 0, bits 0-1), attached to a live active game
// object by the load checks, awakened as loaded from disk and drained into
// the renderer scene, then destroyed. Its node must hold it, and the scene must be empty
// again after it is gone.

#include <cstdint>
#include <cstdlib>

#include "TextureFuzzSupport.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Renderer/Renderer.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"

namespace
{
enum : int32_t { kClassFuzzRenderer = 7 };

class FuzzRenderer : public Renderer
{
    DECLARE_OBJECT_CLASS(FuzzRenderer, Renderer, ClassID(kClassFuzzRenderer))
public:
    FuzzRenderer(int32_t label, int32_t mode) : Renderer(3, label, mode) {}
    template<class TransferFunction> void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }
    void Render(int32_t, const VertexChannelBindings&) override {}
    void UpdateLocalAABB() override { m_TransformInfo.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)); }
};
}

IMPLEMENT_OBJECT_CLASS(FuzzRenderer, false)

namespace
{
TypeTree* s_Tree = nullptr;
GameObject* s_GameObject = nullptr;

void TearDown()
{
    delete s_Tree;
    s_Tree = nullptr;
    DestroyObjectHighLevel(s_GameObject, true);
    s_GameObject = nullptr;
    StopTextureFuzzEngine();
}

void SetUp()
{
    AddClassRegistrationCallbacks(ClassID(kClassFuzzRenderer), &FuzzRenderer::RegisterClass, nullptr, nullptr,
                                  nullptr);
    StartTextureFuzzEngine();
    s_GameObject = CreateGameObjectWithComponents("Holder", "Transform", nullptr);
    Object* renderer = Object::Produce(ClassID(kClassFuzzRenderer), kInstanceIDNone, kMemBaseObject,
                                       kCreateObjectDefault);
    s_Tree = new TypeTree(kMemTypeTree);
    GenerateTypeTree(*renderer, *s_Tree, 0);
    Object::DestroySingleObject(renderer);
    std::atexit(&TearDown);
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Ready = (SetUp(), true);
    (void)s_Ready;
    if (size < 2)
        return 0;
    const int32_t kind = (data[0] & 3) % 3;

    FuzzRenderer* renderer = static_cast<FuzzRenderer*>(
        Object::Produce(ClassID(kClassFuzzRenderer), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    ReadObjectAs(*renderer, *s_Tree, data + 1, size - 1, kind);
    // Naming the holder makes the load checks attach it there.
    renderer->SetGameObjectInternal(s_GameObject);
    renderer->CheckConsistency();
    if (!renderer->GetSubsetIndices().empty() &&
        renderer->GetSubsetIndices().size() != size_t(renderer->GetMaterialCount()))
        abort();
    renderer->AwakeFromLoad(kDidLoadFromDisk);
    UpdateQueuedRenderers(true);
    RendererScene& scene = GetRendererScene();
    if (renderer->ShouldBeInScene() &&
        (!renderer->IsInScene() || scene.GetNodes()[renderer->GetSceneHandle()].renderer != renderer))
        abort();
    for (int32_t i = 0; i < renderer->GetMaterialCount(); ++i)
        renderer->GetSubsetIndex(i);
    DestroyObjectHighLevel(renderer, true);
    if (scene.GetNodeCount() != 0)
        abort();
    return 0;
}
