// The sprite renderer on the recording device: its defaults and properties,
// single draws (flips, normals and tangents, colour, the extra-material
// warning), batched draws (draw-call splits at the vertex and job limits,
// oversized sprites) and the animation binding.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Mesh/SpriteRenderer.h"
#include "Runtime/Mesh/SpriteRendererAnimationBinding.h"
#include "Runtime/RenderLoops/DrawBatcher.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Serialize/SerializeConversions.h"
#include "Runtime/Serialize/TypeTree.h"
#include "tests/Settings/SettingsTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Textures/TextureTestSupport.h"

namespace
{
SpriteVertex Vertex(float x, float y)
{
    SpriteVertex vertex;
    vertex.pos = Vector3f(x, y, 0.0f);
    vertex.uv = Vector2f(x, y);
    return vertex;
}

// A sprite of vertexCount vertices (a fan of quads' worth of indices: six
// per four vertices, at least one triangle).
ObjectPtr<Sprite> MakeSprite(uint32_t vertexCount)
{
    ObjectPtr<Sprite> sprite = MakeObject<Sprite>();
    SharedSpriteRenderData& shared = *sprite->GetRenderData().GetSharedData();
    // The vertices repeat (1,2), (2,2), (1,3), (2,3). No x is zero, so a flipped position always
    // differs from the plain one and a missing flip cannot go unnoticed.
    for (uint32_t i = 0; i < vertexCount; ++i)
        shared.vertices.push_back(Vertex(float(1 + i % 2), float(2 + (i / 2) % 2)));
    // Only full groups of four get indices. At 32768 vertices the last group starts at 32764 and
    // its highest index is 32767, which still fits 16 bits.
    for (uint32_t q = 0; q + 4 <= vertexCount; q += 4)
        for (uint16_t k : {0, 1, 2, 2, 3, 0})
            shared.indices.push_back(uint16_t(q + k));
    // Three vertices make no quad and get a single triangle. With two or fewer the index list
    // stays empty, which a test below uses as a sprite that cannot be drawn.
    if (shared.indices.empty() && vertexCount >= 3)
        shared.indices = {0, 1, 2};
    return sprite;
}

// The mask decides the vertex layout the tests expect: 0x09 gives 24 bytes (position 12, colour 4,
// uv 8), 0x0B adds 12 bytes of normal after the position, and 0x8B adds 16 bytes of tangent at the
// end, 52 in all.
VertexChannelBindings Bindings(uint32_t channelMask)
{
    VertexChannelBindings bindings;
    bindings.channelMask = channelMask;
    return bindings;
}

// Copies the bytes because an offset into a byte buffer need not be aligned for a vector. The
// caller must make sure that 12 bytes follow the offset.
Vector3f ReadVector3(const std::vector<uint8_t>& bytes, size_t offset)
{
    Vector3f v;
    std::memcpy(&v, bytes.data() + offset, sizeof(v));
    return v;
}

// Gives each test a "Hero" object with one sprite renderer, and further ones through
// AnotherRenderer. The fixture owns the game objects and destroys them in TearDown. Sprites are
// locals of the test body, so their holders go out of scope before the renderers are destroyed.
class SpriteRendererTest : public TextureDeviceTest
{
protected:
    void SetUp() override
    {
        LogCapture::Clear();
        // Draw counts in the tests are absolute, so draws recorded earlier must go first.
        device.ClearLog();
        go = CreateGameObjectWithComponents("Hero", "Transform", "SpriteRenderer", nullptr);
        renderer = go->QueryComponent<SpriteRenderer>();
    }
    void TearDown() override
    {
        DestroyObjectHighLevel(go);
        for (GameObject* other : others)
            DestroyObjectHighLevel(other);
    }
    // The list holds pointers, so adding more renderers does not move earlier ones and the
    // returned reference stays good until TearDown.
    SpriteRenderer& AnotherRenderer(Sprite& sprite)
    {
        others.push_back(CreateGameObjectWithComponents("Other", "Transform", "SpriteRenderer", nullptr));
        SpriteRenderer& r = *others.back()->QueryComponent<SpriteRenderer>();
        r.SetSprite(sprite.GetInstanceID());
        return r;
    }
    // The pointers lead into the device's own record. Fetch them again after ClearLog or further
    // drawing, as the batch test does.
    std::vector<const RecordedDraw*> Draws() const
    {
        std::vector<const RecordedDraw*> draws;
        for (const RecordedDraw& draw : device.GetDraws())
            draws.push_back(&draw);
        return draws;
    }

    GameObject* go = nullptr;
    SpriteRenderer* renderer = nullptr;
    std::vector<GameObject*> others;
};
}

TEST_F(SpriteRendererTest, ANewRendererHasNoSpriteWhiteColourNoFlipsAndOneMaterialSlot)
{
    EXPECT_EQ(kRendererSprite, renderer->GetRendererKind());
    EXPECT_EQ(0, renderer->GetSpriteID());
    EXPECT_EQ(ColorRGBAf(1, 1, 1, 1), renderer->GetColor());
    EXPECT_FALSE(renderer->GetFlipX());
    EXPECT_FALSE(renderer->GetFlipY());
    EXPECT_EQ(1, renderer->GetMaterialCount());
    EXPECT_TRUE(renderer->CanBatch());
    EXPECT_EQ(nullptr, renderer->GetCustomProperties());  // nothing to set without a sprite
}

TEST_F(SpriteRendererTest, SetSpriteFillsTheTexturePropertiesAndBoundsFollowTheFlips)
{
    ObjectPtr<Texture2D> texture = MakeObject<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(64, 32, kTexFormatRGBA32, 0, 1, -1, 0));
    ObjectPtr<Sprite> sprite = MakeSprite(4);
    // The texture has to be in place before SetSprite, since that call fills the property sheet
    // from it.
    sprite->GetRenderData().texture = texture.get();
    sprite->SetRect(Rectf(0, 0, 64, 32));
    renderer->SetSprite(sprite->GetInstanceID());

    const ShaderPropertySheet* sheet = renderer->GetCustomProperties();
    ASSERT_NE(nullptr, sheet);
    const int32_t mainTex = sheet->FindPropertyOffset(ShaderPropertyName("_MainTex").GetID());
    ASSERT_GE(mainTex, 0);
    EXPECT_EQ(texture->GetTextureID(), sheet->GetTextureRecord(mainTex).textureID);
    const int32_t texel = sheet->FindEntry(kShaderPropertyVector, ShaderPropertyName("_MainTex_TexelSize").GetID());
    ASSERT_GE(texel, 0);
    // The texel size holds one over width and height, then width and height: 1/64, 1/32, 64, 32.
    EXPECT_EQ(Vector4f(1.0f / 64, 1.0f / 32, 64, 32), sheet->GetVectorAt(texel));
    const int32_t split = sheet->FindEntry(kShaderPropertyFloat, ShaderPropertyName("_AlphaSplitEnabled").GetID());
    ASSERT_GE(split, 0);
    EXPECT_EQ(0.0f, sheet->GetFloatAt(split));

    // An alpha texture turns the split on once the sprite is set again.
    ObjectPtr<Texture2D> alpha = MakeObject<Texture2D>();
    ASSERT_TRUE(alpha->InitTexture(64, 32, kTexFormatRGBA32, 0, 1, -1, 0));
    sprite->GetRenderData().alphaTexture = alpha.get();
    // Passing through no sprite makes the next call a real change of the sprite ID, which fills
    // the sheet again.
    renderer->SetSprite(0);
    renderer->SetSprite(sprite->GetInstanceID());
    // Fetched anew, as the earlier pointer was taken before the sprite was removed.
    sheet = renderer->GetCustomProperties();
    EXPECT_EQ(1.0f, sheet->GetFloatAt(sheet->FindEntry(kShaderPropertyFloat,
                                                       ShaderPropertyName("_AlphaSplitEnabled").GetID())));
    EXPECT_EQ(alpha->GetTextureID(),
              sheet->GetTextureRecord(sheet->FindPropertyOffset(ShaderPropertyName("_AlphaTex").GetID())).textureID);

    AABB local;
    renderer->GetLocalAABB(local);
    const AABB unflipped = local;
    EXPECT_EQ(sprite->GetBounds(Vector2f(0, 0), false, false).GetCenter(), unflipped.GetCenter());
    renderer->SetFlipX(true);
    renderer->GetLocalAABB(local);
    // The flip mirrors about the object's origin, not about the middle of the sprite: the centre's
    // x changes sign while the size stays.
    EXPECT_EQ(-unflipped.GetCenter().x, local.GetCenter().x);
    EXPECT_EQ(unflipped.GetExtent(), local.GetExtent());
}

// A move keeps the sprite's own box (it is not recomputed) while the world
// box follows; a flip after the move still reaches both.
TEST_F(SpriteRendererTest, AMovedSpriteKeepsItsLocalBoxAndItsWorldBoxFollows)
{
    ObjectPtr<Sprite> sprite = MakeSprite(4);
    renderer->SetSprite(sprite->GetInstanceID());
    AABB local;
    renderer->GetLocalAABB(local);
    const AABB before = local;
    Transform& transform = go->GetTransform();
    // Both positions are compared with the box from before the first move. If the second move were
    // added to the already moved box, the centre would be off by (10, 0, 0).
    for (const Vector3f& position : {Vector3f(10, 0, 0), Vector3f(-3, 7, 2)})
    {
        transform.SetPosition(position);
        AABB world;
        renderer->GetTransformInfo(world);
        EXPECT_EQ(before.GetCenter() + position, world.GetCenter());
        EXPECT_EQ(before.GetExtent(), world.GetExtent());
    }
    renderer->SetFlipX(true);
    transform.SetPosition(Vector3f(1, 0, 0));
    AABB world;
    renderer->GetTransformInfo(world);
    renderer->GetLocalAABB(local);
    EXPECT_EQ(-before.GetCenter().x, local.GetCenter().x);
    // The flip acts in local space before the move: a centre at x = c goes to -c and then to 1 -
    // c. Moving first and flipping after would give -1 - c.
    EXPECT_EQ(1.0f - before.GetCenter().x, world.GetCenter().x);
}

TEST_F(SpriteRendererTest, SingleDrawWritesFlippedVerticesWithNormalAndTangentWhenThePassReadsThem)
{
    ObjectPtr<Sprite> sprite = MakeSprite(4);
    renderer->SetSprite(sprite->GetInstanceID());
    struct Case
    {
        uint32_t passChannels;
        bool flipX;
        uint32_t stride;
        float tangentX;
    };
    // A pass reading tangents alone still gets the normal: tangents are
    // written only beside normals.
    const Case cases[] = {{0x09, false, 24, 0}, {0x0B, true, 36, 0}, {0x8B, false, 52, 1}, {0x8B, true, 52, -1},
                          {0x89, true, 52, -1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.passChannels);
        // Clears the previous case, so that the single draw expected below belongs to this one.
        device.ClearLog();
        renderer->SetFlipX(c.flipX);
        renderer->Render(0, Bindings(c.passChannels));
        ASSERT_EQ(1u, device.GetDraws().size());
        const RecordedDraw& draw = device.GetDraws()[0];
        EXPECT_TRUE(draw.dynamicVBO);
        ASSERT_EQ(c.stride, draw.stride);
        ASSERT_EQ(4u, draw.vertexCount);
        // The flip leaves the index order alone, so mirroring one axis reverses the winding of the
        // triangles.
        EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 2, 3, 0}), draw.indices);
        const SharedSpriteRenderData& source = *sprite->GetRenderData().GetSharedData();
        for (uint32_t v = 0; v < 4; ++v)
        {
            const Vector3f position = ReadVector3(draw.vertices, v * c.stride);
            EXPECT_EQ(c.flipX ? -source.vertices[v].pos.x : source.vertices[v].pos.x, position.x);
            EXPECT_EQ(source.vertices[v].pos.y, position.y);
            if (c.stride >= 36)
            {
                // The normal sits right after the 12 bytes of position and stays (0, 0, -1) when
                // the sprite is flipped.
                EXPECT_EQ(Vector3f(0, 0, -1), ReadVector3(draw.vertices, v * c.stride + 12));
            }
            if (c.stride == 52)
            {
                float tangent[4];
                // The tangent starts at 12 + 12 + 4 + 8 = 36. A flip in x turns its x from 1 to
                // -1, while the last component stays -1 in both cases.
                std::memcpy(tangent, draw.vertices.data() + v * c.stride + 36, sizeof(tangent));
                EXPECT_EQ(c.tangentX, tangent[0]);
                EXPECT_EQ(0.0f, tangent[1]);
                EXPECT_EQ(0.0f, tangent[2]);
                EXPECT_EQ(-1.0f, tangent[3]);
            }
        }
    }
}

TEST_F(SpriteRendererTest, TheColourReachesTheNextDrawWithoutNotification)
{
    ObjectPtr<Sprite> sprite = MakeSprite(4);
    renderer->SetSprite(sprite->GetInstanceID());
    // Set after the sprite and with no further call, so the draw itself has to read the current
    // colour.
    renderer->SetColor(ColorRGBAf(1.0f, 0.0f, 0.5f, 0.25f));
    renderer->Render(0, Bindings(0x09));
    ASSERT_EQ(1u, device.GetDraws().size());
    uint32_t packed = 0;
    // This pass has no normal, so the colour follows the position directly at byte 12.
    std::memcpy(&packed, device.GetDraws()[0].vertices.data() + 12, 4);
    // Channels are rounded to the nearest step: 0.5 x 255 = 127.5 gives 128 and 0.25 x 255 = 63.75
    // gives 64.
    EXPECT_EQ(ColorRGBA32(255, 0, 128, 64).GetUInt32(), packed);
}

TEST_F(SpriteRendererTest, LinearSpaceConvertsTheColourButNotAlpha)
{
    // 0.5 lies on the curved part of sRGB and becomes about 0.214, stored as 55. 0.04 is on the
    // straight part near black, where dividing by 12.92 leaves 1. Alpha is not a colour and keeps
    // its plain 128.
    const ColorRGBA32 packed(PackSpriteColor(ColorRGBAf(0.5f, 0.04f, 1.0f, 0.5f), true));
    EXPECT_EQ(uint8_t(0.214f * 255 + 0.5f), packed.r);
    EXPECT_EQ(uint8_t(0.04f / 12.92f * 255 + 0.5f), packed.g);
    EXPECT_EQ(255, packed.b);
    EXPECT_EQ(128, packed.a);
}

TEST_F(SpriteRendererTest, NothingIsDrawnForAnExtraMaterialMissingGeometryOrAFailedChunk)
{
    // No sprite: silently nothing.
    renderer->Render(0, Bindings(0x09));
    EXPECT_TRUE(device.GetDraws().empty());

    // A sprite without indices (as a stored sprite naming a missing vertex
    // is kept) draws nothing either.
    ObjectPtr<Sprite> empty = MakeSprite(2);
    renderer->SetSprite(empty->GetInstanceID());
    renderer->Render(0, Bindings(0x09));
    EXPECT_TRUE(device.GetDraws().empty());

    ObjectPtr<Sprite> sprite = MakeSprite(4);
    renderer->SetSprite(sprite->GetInstanceID());
    LogCapture capture;
    // Index 1 asks for a second material. The sprite itself is valid, so the index alone is the
    // reason that nothing is drawn.
    renderer->Render(1, Bindings(0x09));
    EXPECT_TRUE(device.GetDraws().empty());
    EXPECT_TRUE(capture.Contains("Hero has more than 1 material attached to its SpriteRenderer. Use Debug "
                                     "Inspector to reset the SpriteRenderer's material list."));

    // Makes the device refuse the vertex memory after the draw has taken its reference to the
    // mesh. The setting is taken back at once so that it affects this draw only.
    device.SetFailDynamicVBOChunks(true);
    renderer->Render(0, Bindings(0x09));
    device.SetFailDynamicVBOChunks(false);
    EXPECT_TRUE(device.GetDraws().empty());
    EXPECT_EQ(1, sprite->GetRenderData().GetSharedData()->GetRefCount());  // the draw's reference is back
}

TEST_F(SpriteRendererTest, BatchesSplitAfterTheSpriteOpeningTheLastJobRecordAndAtTheVertexLimit)
{
    ObjectPtr<Sprite> quad = MakeSprite(4);
    renderer->SetSprite(quad->GetInstanceID());
    // 10000 quads have 40000 vertices, too many for one draw. The job limit is reached first: 8129
    // sprites hold only 32516 vertices, below the vertex limit.
    std::vector<BatchInstance> instances(10000);
    for (size_t i = 0; i < instances.size(); ++i)
    {
        instances[i].worldMatrix = Matrix4x4f::identity().SetTranslate(Vector3f(float(i), 0, 0));
        instances[i].renderer = renderer;
    }
    renderer->RenderMultiple(BatchDrawDescriptor{instances.data(), int32_t(instances.size()), 0}, Bindings(0x09));
    std::vector<const RecordedDraw*> draws = Draws();
    ASSERT_EQ(2u, draws.size());
    EXPECT_EQ(32516u, draws[0]->vertexCount);  // 127 x 64 + 1 = 8129 sprites
    EXPECT_EQ(8129u * 6, draws[0]->indexCount);
    // The other 1871 sprites go into the second draw, so no instance is lost or drawn twice at the
    // split.
    EXPECT_EQ((10000u - 8129u) * 4, draws[1]->vertexCount);
    // Each sprite is placed by its own matrix and indexed from its own first vertex.
    EXPECT_EQ(8128.0f + 1.0f, ReadVector3(draws[0]->vertices, 8128 * 4 * 24).x);
    // Entry 4 of a quad's indices is its vertex 3, so the last sprite of the first draw gives 8128
    // x 4 + 3 = 32515.
    EXPECT_EQ(8128u * 4 + 3, draws[0]->indices[8128 * 6 + 4]);
    EXPECT_EQ(1, quad->GetRenderData().GetSharedData()->GetRefCount());  // every job released its reference

    // 32764 + 4 vertices pass the limit: the quad starts the next draw.
    // A sprite above the limit on its own is drawn with the single draw.
    ObjectPtr<Sprite> large = MakeSprite(32764);
    // Above what a batch may hold, yet still within the reach of 16-bit indices, so the single
    // draw can take it.
    ObjectPtr<Sprite> huge = MakeSprite(32768);
    SpriteRenderer& largeRenderer = AnotherRenderer(*large);
    SpriteRenderer& hugeRenderer = AnotherRenderer(*huge);
    // The order matters: a sprite just under the limit, a quad that no longer fits, one too big
    // for a batch, and a quad after it to show that the batch starts again.
    std::vector<BatchInstance> mixed(4);
    mixed[0].renderer = &largeRenderer;
    mixed[1].renderer = renderer;
    mixed[2].renderer = &hugeRenderer;
    mixed[3].renderer = renderer;
    for (BatchInstance& instance : mixed)
        instance.worldMatrix = Matrix4x4f::identity();
    // The pointers gathered in draws are out of date from here on and are filled again after the
    // next batch.
    device.ClearLog();
    renderer->RenderMultiple(BatchDrawDescriptor{mixed.data(), 4, 0}, Bindings(0x09));
    draws = Draws();
    ASSERT_EQ(4u, draws.size());
    EXPECT_EQ(32764u, draws[0]->vertexCount);
    EXPECT_EQ(4u, draws[1]->vertexCount);      // the quad opened the second draw, which ends at the huge sprite
    EXPECT_EQ(32768u, draws[2]->vertexCount);  // the huge sprite alone, through the single draw
    // Checks the recorded bytes too: all 32768 vertices of 24 bytes were written, not just
    // counted.
    EXPECT_EQ(24u * 32768, draws[2]->vertices.size());
    EXPECT_EQ(4u, draws[3]->vertexCount);      // and the walk goes on past it
    // The detour through the single draw must hand back its reference as well, leaving only the
    // sprite's own.
    EXPECT_EQ(1, huge->GetRenderData().GetSharedData()->GetRefCount());
}

TEST_F(SpriteRendererTest, TheAnimationBindingDrivesTheSpriteAndHasNoFloats)
{
    ObjectPtr<Sprite> sprite = MakeSprite(4);
    SpriteRendererAnimationBinding binding;
    GenericBinding generic;
    // The flag has to be true for the sprite, which is driven by an object reference. The colour
    // is refused even then, since this binding covers the sprite alone.
    EXPECT_FALSE(binding.GenerateBinding("m_Sprite", false, generic));
    EXPECT_FALSE(binding.GenerateBinding("m_Color", true, generic));
    // A value other than 0 beforehand shows that GenerateBinding really writes the attribute; the
    // 1 further down does the same for BindCurve.
    generic.attribute = 7;
    ASSERT_TRUE(binding.GenerateBinding("m_Sprite", true, generic));
    EXPECT_EQ(0u, generic.attribute);
    uint32_t attribute = 1;
    EXPECT_EQ(kClassSprite, binding.BindCurve(*renderer, generic, attribute));
    EXPECT_EQ(0u, attribute);

    BoundCurve bound;
    bound.targetObject = renderer;
    binding.SetPPtrValue(bound, sprite->GetInstanceID());
    EXPECT_EQ(sprite->GetInstanceID(), renderer->GetSpriteID());
    EXPECT_EQ(sprite->GetInstanceID(), binding.GetPPtrValue(bound));
    EXPECT_NE(nullptr, renderer->GetCustomProperties());  // set as SetSprite sets it
    const ColorRGBAf before = renderer->GetColor();
    // A float write must change nothing, and reading a float gives 0, because the bound value is
    // an object ID.
    binding.SetFloatValue(bound, 0.5f);
    EXPECT_EQ(0.0f, binding.GetFloatValue(bound));
    EXPECT_EQ(before, renderer->GetColor());
}

TEST_F(SpriteRendererTest, StoredFormFollowsTheRendererFieldsAndTheThreeReadsGiveTheWrittenRenderer)
{
    RegisterBasicTypeConversions();
    ObjectPtr<Sprite> sprite = MakeSprite(4);
    renderer->SetSprite(sprite->GetInstanceID());
    renderer->SetColor(ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    renderer->SetFlipY(true);

    TypeTree tree;
    GenerateTypeTree(*renderer, tree, 0);
    // Skips the fields of the base classes. If m_Sprite were missing, the walk would end on a null
    // iterator and the assertion below would stop the test before it is read.
    TypeTreeIterator field = tree.Root().Children();
    while (!field.IsNull() && std::string(field.GetName()) != "m_Sprite")
        field = field.Next();
    const char* const expected[][2] = {
        {"m_Sprite", "PPtr<Sprite>"}, {"m_Color", "ColorRGBA"}, {"m_FlipX", "bool"}, {"m_FlipY", "bool"}};
    for (const auto& f : expected)
    {
        ASSERT_FALSE(field.IsNull()) << f[0];
        EXPECT_STREQ(f[0], field.GetName());
        EXPECT_STREQ(f[1], field.GetType());
        field = field.Next();
    }
    // Nothing may follow m_FlipY: a field added to the stored form has to be added to the list
    // above too.
    EXPECT_TRUE(field.IsNull());

    ExpectReadsReproduceWrite(*renderer);
    ManagerHandle<SpriteRenderer> read;
    ReadBytes<BinaryRead>(WriteObject(*renderer), *read);
    EXPECT_EQ(sprite->GetInstanceID(), read->GetSpriteID());
    EXPECT_EQ(ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f), read->GetColor());
    // The two flips were written with different values, so a read that swapped them would show
    // here.
    EXPECT_FALSE(read->GetFlipX());
    EXPECT_TRUE(read->GetFlipY());
}

TEST_F(SpriteRendererTest, ABatchedDrawWritesWhatEachSingleDrawWritesPlacedByItsWorldMatrix)
{
    ObjectPtr<Sprite> sprite = MakeSprite(4);
    renderer->SetSprite(sprite->GetInstanceID());
    renderer->SetColor(ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f));
    SpriteRenderer& flipped = AnotherRenderer(*sprite);
    flipped.SetFlipX(true);
    flipped.SetFlipY(true);
    flipped.SetColor(ColorRGBAf(0.0f, 0.0f, 1.0f, 0.5f));

    // The first renderer again after the flipped one: its tint and flips come back.
    BatchInstance instances[3];
    instances[0].worldMatrix = Matrix4x4f::identity().SetTranslate(Vector3f(10, 0, 0));
    instances[0].renderer = renderer;
    instances[1].worldMatrix = Matrix4x4f::identity().SetTranslate(Vector3f(0, 20, 5));
    instances[1].renderer = &flipped;
    instances[2].worldMatrix = Matrix4x4f::identity().SetTranslate(Vector3f(-3, 0, 1));
    instances[2].renderer = renderer;
    // The widest layout is used so that the comparison covers normal and tangent besides position,
    // colour and uv.
    renderer->RenderMultiple(BatchDrawDescriptor{instances, 3, 0}, Bindings(0x8B));
    ASSERT_EQ(1u, device.GetDraws().size());
    // Copied, not referenced, because the loop below clears the device's log before each single
    // draw.
    const RecordedDraw batched = device.GetDraws()[0];
    ASSERT_EQ(52u, batched.stride);
    ASSERT_EQ(12u, batched.vertexCount);

    const SpriteRenderer* renderers[3] = {renderer, &flipped, renderer};
    for (int s = 0; s < 3; ++s)
    {
        SCOPED_TRACE(s);
        device.ClearLog();
        const_cast<SpriteRenderer*>(renderers[s])->Render(0, Bindings(0x8B));
        ASSERT_EQ(1u, device.GetDraws().size());
        const RecordedDraw& single = device.GetDraws()[0];
        const Vector3f offset = instances[s].worldMatrix.GetPosition();
        for (uint32_t v = 0; v < 4; ++v)
        {
            // Byte position of vertex v of sprite s in the batch: for s = 2 and v = 3 it is 11 x
            // 52 = 572.
            const size_t at = size_t(s * 4 + v) * 52;
            // Position moved by the world matrix; normal, colour, uv and
            // tangent as the single draw writes them (the matrices only translate).
            EXPECT_EQ(ReadVector3(single.vertices, v * 52) + offset, ReadVector3(batched.vertices, at));
            // The 40 bytes after the position are the rest of the 52-byte vertex: normal 12,
            // colour 4, uv 8 and tangent 16.
            EXPECT_EQ(0, std::memcmp(single.vertices.data() + v * 52 + 12, batched.vertices.data() + at + 12, 40));
        }
        // Batched indices are moved on by four for each sprite before: index 3 of the third sprite
        // becomes 3 + 8 = 11.
        for (uint32_t i = 0; i < 6; ++i)
            EXPECT_EQ(single.indices[i] + s * 4, batched.indices[s * 6 + i]);
    }
}

TEST_F(SpriteRendererTest, ABatchHoldsEachRunOfOneMeshOnceAndGivesEveryHoldBack)
{
    ObjectPtr<Sprite> a = MakeSprite(4);
    ObjectPtr<Sprite> b = MakeSprite(8);
    renderer->SetSprite(a->GetInstanceID());
    SpriteRenderer& other = AnotherRenderer(*b);
    // Runs of a, b, a again, across a job record's boundary (64 sprites).
    std::vector<BatchInstance> instances(150);
    // The second mesh is used by instances 60 to 69 and by 100. The first run crosses the record
    // boundary at 64, so its mesh is needed by two records, and the lone 100 makes a run of one.
    for (size_t i = 0; i < instances.size(); ++i)
    {
        instances[i].worldMatrix = Matrix4x4f::identity();
        instances[i].renderer = (i >= 60 && i < 70) || i == 100 ? static_cast<BaseRenderer*>(&other) : renderer;
    }
    renderer->RenderMultiple(BatchDrawDescriptor{instances.data(), int32_t(instances.size()), 0}, Bindings(0x09));
    ASSERT_EQ(1u, device.GetDraws().size());
    // 139 quads and 11 sprites of eight vertices give 556 + 88 = 644 in a single draw: a change of
    // mesh does not split the batch.
    EXPECT_EQ(139u * 4 + 11u * 8, device.GetDraws()[0].vertexCount);
    // A count of 1 is the sprite's own reference. More would mean that a run kept its hold, less
    // that one was released twice.
    EXPECT_EQ(1, a->GetRenderData().GetSharedData()->GetRefCount());
    EXPECT_EQ(1, b->GetRenderData().GetSharedData()->GetRefCount());
}

// A batch of the second material slot draws nothing and warns, as a single
// draw of that slot does; slot-0 instances beside it still draw.
TEST_F(SpriteRendererTest, ABatchedDrawOfAnExtraMaterialDrawsNothingAndWarnsAsASingleDrawDoes)
{
    ObjectPtr<Sprite> sprite = MakeSprite(4);
    renderer->SetSprite(sprite->GetInstanceID());
    BatchInstance instances[3];
    for (BatchInstance& instance : instances)
    {
        instance.worldMatrix = Matrix4x4f::identity();
        instance.renderer = renderer;
    }
    // Only the middle instance asks for the second slot, so its neighbours show whether the rest
    // of the batch survives.
    instances[1].subsetIndex = 1;
    LogCapture capture;
    // Starts at the middle instance with a count of one, giving a batch in which nothing can be
    // drawn.
    renderer->RenderMultiple(BatchDrawDescriptor{instances + 1, 1, 0}, Bindings(0x09));
    EXPECT_TRUE(device.GetDraws().empty());
    EXPECT_EQ(1, capture.Count("Hero has more than 1 material attached to its SpriteRenderer."));

    renderer->RenderMultiple(BatchDrawDescriptor{instances, 3, 0}, Bindings(0x09));
    ASSERT_EQ(1u, device.GetDraws().size());
    // The two slot-0 quads share one draw of 2 x 4 vertices: the skipped instance leaves no gap
    // and does not split the batch.
    EXPECT_EQ(8u, device.GetDraws()[0].vertexCount);
    EXPECT_EQ(1, sprite->GetRenderData().GetSharedData()->GetRefCount());
}
