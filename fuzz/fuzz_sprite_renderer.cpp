// Stored sprite renderers: any bytes read as a SpriteRenderer through one of
// the three reads (plain, byte-swapped, versioned under the class's own type
// tree; input byte 0, bits 0-1), attached to a live game object, awakened as
// loaded and drawn on the recording device: subsets 0 and 1 with the single
// draw, then three instances of it as one batch. Bit 2 of byte 0 points the
// renderer at a live textured quad sprite (otherwise the stored reference
// stands, which may name any live object or none); bit 3 at a live sprite
// holding vertices but no indices. Byte 1 is the channel mask the pass reads.
// Every draw must stay inside its vertices, and every draw's hold on the
// sprite's mesh must be given back.

#include <cstdint>
#include <cstdlib>

#include "TextureFuzzSupport.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/Mesh/SpriteRenderer.h"
#include "Runtime/RenderLoops/DrawBatcher.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
TypeTree* s_Tree = nullptr;
GameObject* s_GameObject = nullptr;
Texture2D* s_Texture = nullptr;
Sprite* s_Quad = nullptr;
Sprite* s_Unindexed = nullptr;

template<class T>
T* Make()
{
    return static_cast<T*>(
        Object::Produce(T::GetClassIDStatic(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
}

void TearDown()
{
    delete s_Tree;
    s_Tree = nullptr;
    DestroyObjectHighLevel(s_GameObject, true);
    Object::DestroySingleObject(s_Quad);
    Object::DestroySingleObject(s_Unindexed);
    Object::DestroySingleObject(s_Texture);
    StopTextureFuzzEngine();
}

void SetUp()
{
    StartTextureFuzzEngine();
    TextureFuzzDevice()->SetLogging(true);  // draws are copied, so they can be checked
    s_GameObject = CreateGameObjectWithComponents("Holder", "Transform", nullptr);
    s_Texture = Make<Texture2D>();
    s_Texture->InitTexture(64, 32, kTexFormatRGBA32, 0, 1, 1, 0);
    s_Quad = Make<Sprite>();
    s_Quad->GetRenderData().texture = s_Texture;
    s_Quad->SetRect(Rectf(0, 0, 64, 32));
    SharedSpriteRenderData& quad = *s_Quad->GetRenderData().GetSharedData();
    const float corners[4][2] = {{-0.5f, -0.25f}, {0.5f, -0.25f}, {0.5f, 0.25f}, {-0.5f, 0.25f}};
    for (const auto& corner : corners)
    {
        SpriteVertex vertex{};
        vertex.pos = Vector3f(corner[0], corner[1], 0.0f);
        vertex.uv = Vector2f(corner[0] + 0.5f, corner[1] * 2 + 0.5f);
        quad.vertices.push_back(vertex);
    }
    quad.indices = {0, 1, 2, 2, 3, 0};
    s_Unindexed = Make<Sprite>();
    s_Unindexed->GetRenderData().GetSharedData()->vertices.resize(3);
    SpriteRenderer* renderer = Make<SpriteRenderer>();
    s_Tree = new TypeTree(kMemTypeTree);
    GenerateTypeTree(*renderer, *s_Tree, 0);
    Object::DestroySingleObject(renderer);
    std::atexit(&TearDown);
}

void CheckDraws()
{
    for (const RecordedDraw& draw : TextureFuzzDevice()->GetDraws())
    {
        if (draw.vertices.size() != size_t(draw.vertexCount) * draw.stride)
            abort();
        for (const uint16_t index : draw.indices)
            if (index >= draw.vertexCount)
                abort();
    }
    TextureFuzzDevice()->ClearLog();
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Ready = (SetUp(), true);
    (void)s_Ready;
    if (size < 3)
        return 0;
    const int32_t kind = (data[0] & 3) % 3;
    VertexChannelBindings bindings;
    bindings.channelMask = data[1];

    SpriteRenderer* renderer = Make<SpriteRenderer>();
    ReadObjectAs(*renderer, *s_Tree, data + 2, size - 2, kind);
    renderer->SetGameObjectInternal(s_GameObject);
    renderer->CheckConsistency();
    if ((data[0] & 4) != 0)
        renderer->SetSprite(s_Quad->GetInstanceID());
    else if ((data[0] & 8) != 0)
        renderer->SetSprite(s_Unindexed->GetInstanceID());
    renderer->AwakeFromLoad(kDidLoadFromDisk);
    renderer->UpdateTransformInfo();

    renderer->Render(0, bindings);
    renderer->Render(1, bindings);
    CheckDraws();
    BatchInstance instances[3];
    for (int32_t i = 0; i < 3; ++i)
    {
        instances[i].worldMatrix = Matrix4x4f::identity().SetTranslate(Vector3f(float(i), 0, 0));
        instances[i].renderer = renderer;
        instances[i].nodeIndex = 0;
        instances[i].subsetIndex = 0;
        instances[i].transformType = 0;
    }
    renderer->RenderMultiple(BatchDrawDescriptor{instances, 3, 0}, bindings);
    CheckDraws();
    if (s_Quad->GetRenderData().GetSharedData()->GetRefCount() != 1 ||
        s_Unindexed->GetRenderData().GetSharedData()->GetRefCount() != 1)
        abort();
    DestroyObjectHighLevel(renderer, true);
    return 0;
}
