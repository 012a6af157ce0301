// Stored sprites: any bytes read as a Sprite through one of the three reads
// (plain, byte-swapped, versioned under the class's own type tree), then
// awakened, which computes the uv against a live 64x32 texture. The first
// input byte picks the read (bits 0-1), whether the sprite's texture is
// pointed at that live texture (bit 2; otherwise the stored reference
// stands, which resolves to nothing) and whether a renderer holds the mesh
// across the read and the awakening (bit 3); the rest is the object. A
// sprite comes out with every index inside its vertices; the held mesh is
// left as it was.

#include <cstdint>
#include <cstdlib>

#include "TextureFuzzSupport.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
TypeTree* s_Tree = nullptr;
Texture2D* s_Texture = nullptr;

void TearDown()
{
    delete s_Tree;
    s_Tree = nullptr;
    Object::DestroySingleObject(s_Texture);
    s_Texture = nullptr;
    StopTextureFuzzEngine();
}

void SetUp()
{
    StartTextureFuzzEngine();
    s_Texture = static_cast<Texture2D*>(
        Object::Produce(kClassTexture2D, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    s_Texture->InitTexture(64, 32, kTexFormatRGBA32, 0, 1, 1, 0);
    Object* sprite = Object::Produce(kClassSprite, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault);
    s_Tree = new TypeTree(kMemTypeTree);
    GenerateTypeTree(*sprite, *s_Tree, 0);
    Object::DestroySingleObject(sprite);
    std::atexit(&TearDown);
}

void CheckMesh(const SharedSpriteRenderData& mesh)
{
    for (const uint16_t index : mesh.indices)
        if (index >= mesh.vertices.size())
            abort();
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Ready = (SetUp(), true);
    (void)s_Ready;
    if (size < 2)
        return 0;
    const int32_t kind = (data[0] & 3) % 3;
    const bool pointAtTexture = (data[0] & 4) != 0;
    const bool holdMesh = (data[0] & 8) != 0;

    Sprite* sprite = static_cast<Sprite*>(
        Object::Produce(kClassSprite, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    SpriteRenderData& renderData = sprite->GetRenderData();
    SharedSpriteRenderData* held = renderData.GetSharedData();
    held->vertices.resize(1);
    held->indices.assign(3, 0);
    if (holdMesh)
        held->AddRef();

    ReadObjectAs(*sprite, *s_Tree, data + 1, size - 1, kind);
    CheckMesh(*renderData.GetSharedData());
    if (pointAtTexture)
        renderData.texture = s_Texture;
    sprite->AwakeFromLoad(kDidLoadFromDisk);
    CheckMesh(*renderData.GetSharedData());
    sprite->GetBounds(Vector2f(0.5f, -0.5f), true, false);
    sprite->GetPadding();
    sprite->GetOuterUV();
    sprite->GetInnerUV();

    if (holdMesh)
    {
        if (renderData.GetSharedData() == held || held->vertices.size() != 1 || held->indices.size() != 3)
            abort();
        held->Release();
    }
    Object::DestroySingleObject(sprite);
    return 0;
}
