// Sprites on the recording device: bounds, texture coordinates for every
// packing rotation, padding and UV rectangles, the copy-on-write mesh, the
// texture reload marking, and the stored form (untrusted bytes and the
// older vertex layout with its uv included).
#include "TextureTestSupport.h"

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Serialize/TransferMath.h"
#include "tests/Settings/SettingsTestSupport.h"

namespace
{
using SpriteTest = TextureDeviceTest;

// Expected values come from float divisions such as 25 / 128 or 17 / 30, so they are compared with
// this absolute tolerance. Values that are copied, or exact in binary, use EXPECT_EQ instead.
constexpr float kTolerance = 1e-5f;

// The text passed in what is added to each component's failure, because the reported position is
// inside this helper and would not tell which case called it.
void ExpectVector(const Vector3f& expected, const Vector3f& actual, const char* what)
{
    EXPECT_NEAR(expected.x, actual.x, kTolerance) << what;
    EXPECT_NEAR(expected.y, actual.y, kTolerance) << what;
    EXPECT_NEAR(expected.z, actual.z, kTolerance) << what;
}

void ExpectVector(const Vector4f& expected, const Vector4f& actual, const char* what)
{
    EXPECT_NEAR(expected.x, actual.x, kTolerance) << what;
    EXPECT_NEAR(expected.y, actual.y, kTolerance) << what;
    EXPECT_NEAR(expected.z, actual.z, kTolerance) << what;
    EXPECT_NEAR(expected.w, actual.w, kTolerance) << what;
}

// EXPECT_TRUE is used because the ASSERT macros return void and would not compile in a function
// that returns a value. A failed InitTexture is therefore reported, but the test goes on with the
// texture.
ObjectPtr<Texture2D> MakeTexture(int32_t width, int32_t height)
{
    ObjectPtr<Texture2D> texture = MakeObject<Texture2D>();
    EXPECT_TRUE(texture->InitTexture(width, height, kTexFormatRGBA32, 0, 1, -1, 0));
    return texture;
}

// Writes straight into the sprite's current shared mesh without unsharing it first, so whoever
// else holds a reference sees the change too. Call it before taking an extra reference, not after.
// Indices are 16-bit and are not checked against the vertex count here.
void SetMesh(Sprite& sprite, std::vector<SpriteVertex> vertices, std::vector<uint16_t> indices)
{
    SharedSpriteRenderData& shared = *sprite.GetRenderData().GetSharedData();
    shared.vertices.assign(vertices.begin(), vertices.end());
    shared.indices.assign(indices.begin(), indices.end());
}

SpriteVertex Vertex(float x, float y, float u = 0.0f, float v = 0.0f)
{
    SpriteVertex vertex;
    vertex.pos = Vector3f(x, y, 0.0f);
    vertex.uv = Vector2f(u, v);
    return vertex;
}

// A new sprite already owns an empty mesh with a reference count of 1, so callers may use
// GetSharedData without creating one. Its UV start dirty, which makes the first awakening with a
// live texture compute them.
TEST_F(SpriteTest, ANewSpriteHasTheDocumentedDefaults)
{
    ObjectPtr<Sprite> sprite = MakeObject<Sprite>();
    EXPECT_EQ(100.0f, sprite->GetPixelsToUnits());
    EXPECT_EQ(Rectf(), sprite->GetRect());
    const SpriteRenderData& data = sprite->GetRenderData();
    EXPECT_TRUE(data.IsUVDirty());
    // The components are x scale, x offset, y scale and y offset, so this default maps a pixel
    // position to itself.
    EXPECT_EQ(Vector4f(1.0f, 0.0f, 1.0f, 0.0f), data.uvTransform);
    EXPECT_TRUE(data.texture.IsNull());
    ASSERT_NE(nullptr, sprite->GetRenderData().GetSharedData());
    EXPECT_EQ(1, sprite->GetRenderData().GetSharedData()->GetRefCount());
    EXPECT_TRUE(sprite->GetRenderData().GetSharedData()->vertices.empty());
}

// The 64x32 rectangle at 100 pixels per unit gives half sizes of 0.32 and 0.16, and the depth
// extent is 0.1 in each case. The sprite's offset is in pixels and moves the bounds the opposite
// way, while the extra offset is in units and is added as it is. A flip negates the finished
// centre: with offset y 8 and extra 0.5 the centre is -0.08 + 0.5 = 0.42, flipped to -0.42.
TEST_F(SpriteTest, BoundsFollowSizePixelsPerUnitOffsetAndFlips)
{
    struct Case
    {
        const char* what;
        Vector2f offset, extra;
        bool flipX, flipY;
        Vector3f center, extent;
    };
    const Case cases[] = {
        {"centred", {0, 0}, {0, 0}, false, false, {0, 0, 0}, {0.32f, 0.16f, 0.1f}},
        {"flip x after the extra offset", {0, 0}, {1, 0}, true, false, {-1, 0, 0}, {0.32f, 0.16f, 0.1f}},
        // x from -0.48 to 0.16
        {"pivot moved right", {16, 0}, {0, 0}, false, false, {-0.16f, 0, 0}, {0.32f, 0.16f, 0.1f}},
        {"pivot moved up, flip y", {0, 8}, {0, 0.5f}, false, true, {0, -0.42f, 0}, {0.32f, 0.16f, 0.1f}},
    };
    ObjectPtr<Sprite> sprite = MakeObject<Sprite>();
    sprite->SetRect(Rectf(0, 0, 64, 32));
    for (const Case& c : cases)
    {
        // One sprite serves all cases, so each case sets its offset again rather than inheriting
        // the previous one.
        sprite->SetOffset(c.offset);
        const AABB bounds = sprite->GetBounds(c.extra, c.flipX, c.flipY);
        ExpectVector(c.center, bounds.GetCenter(), c.what);
        ExpectVector(c.extent, bounds.GetExtent(), c.what);
    }
    // The last case left the offset at (0, 8). It is set back to (16, 0) to check the corners
    // themselves: -0.16 - 0.32 = -0.48 and -0.16 + 0.32 = 0.16.
    sprite->SetOffset(Vector2f(16, 0));
    const AABB moved = sprite->GetBounds(Vector2f(0, 0), false, false);
    EXPECT_NEAR(-0.48f, moved.GetMin().x, kTolerance);
    EXPECT_NEAR(0.16f, moved.GetMax().x, kTolerance);
}

// A 40x20 sprite trimmed to a 30x16 rectangle at (10, 20) of a 128x64
// texture, 4 pixels in from its left and 2 from its bottom; vertices in
// pixels around the pivot, mapped to texture pixels by the uv transform.
struct UVFixture
{
    // The fixture owns the texture and the sprite only refers to it. Whoever takes the sprite out
    // of the fixture must give it another texture, or its reference stops resolving when the
    // fixture goes.
    ObjectPtr<Texture2D> texture = MakeTexture(128, 64);
    ObjectPtr<Sprite> sprite = MakeObject<Sprite>();

    UVFixture()
    {
        sprite->SetRect(Rectf(0, 0, 40, 20));
        // The offset shifts the normalized pivot away from 0.5 in both axes and in opposite
        // directions, so a mirrored rotation that ignored the pivot or mixed up the axes would
        // give different numbers.
        sprite->SetOffset(Vector2f(2, -1));
        SpriteRenderData& data = sprite->GetRenderData();
        data.texture = texture.get();
        data.textureRect = Rectf(10, 20, 30, 16);
        data.textureRectOffset = Vector2f(4, 2);
        // Scale and offset differ between the axes, u = x + 30 and v = 2y + 28 in texture pixels,
        // so swapped axes or swapped components cannot pass unnoticed.
        data.uvTransform = Vector4f(1.0f, 30.0f, 2.0f, 28.0f);
        // The uv (7, 7) is a marker no generated coordinate can equal here, since those stay below
        // 1. Tests read it as "not written".
        SetMesh(*sprite, {Vertex(10, 0, 7, 7), Vertex(-5, 6, 7, 7)}, {0, 1, 0});
    }
};

// Checks each rotation value against coordinates worked out by hand. Values 1 and 2 mirror u and v
// inside the sprite's uv range, 3 mirrors both, 4 swaps the axes, and 7 leaves the stored uv alone
// but still clears the dirty mark.
TEST_F(SpriteTest, GenerateUVAppliesEachPackingRotation)
{
    UVFixture f;
    const float W = 128.0f, H = 64.0f;
    // The offset is divided by the 30x16 texture rectangle, not by the 40x20 sprite rectangle.
    const Vector2f pivot = f.sprite->GetNormalizedPivot();
    EXPECT_NEAR(17.0f / 30.0f, pivot.x, kTolerance);  // 0.5 + 2 / 30
    EXPECT_NEAR(7.0f / 16.0f, pivot.y, kTolerance);   // 0.5 - 1 / 16
    // Upper edge of the range u is mirrored in: trim offset, width and transform offset, less the
    // pivot in sprite pixels. That is 64 - 40 * 17 / 30 = 41.33 pixels, so the lower edge is
    // 11.33. Mirroring u0 = 40 gives 11.33 + 41.33 - 40 = 12.67 pixels.
    const float uMax = (4 + 30 + 30 - 40 * pivot.x) / W, uMin = uMax - 30 / W;
    // The same for v: 46 - 20 * 7 / 16 = 37.25 pixels at the top and 21.25 at the bottom.
    // Mirroring v0 = 28 gives 58.5 - 28 = 30.5 pixels.
    const float vMax = (2 + 16 + 28 - 20 * pivot.y) / H, vMin = vMax - 16 / H;
    // Vertex (10, 0) and (-5, 6): u = x + 30, v = 2y + 28 before rotation.
    const float u0 = 40 / W, v0 = 28 / H, u1 = 25 / W, v1 = 40 / H;
    struct Case
    {
        uint32_t rotation;
        Vector2f first, second;
    };
    const Case cases[] = {
        {0, {u0, v0}, {u1, v1}},
        {1, {uMin + uMax - u0, v0}, {uMin + uMax - u1, v1}},
        {2, {u0, vMin + vMax - v0}, {u1, vMin + vMax - v1}},
        {3, {uMin + uMax - u0, vMin + vMax - v0}, {uMin + uMax - u1, vMin + vMax - v1}},
        // Axes swapped: u from y, v from x.
        {4, {30 / W, 48 / H}, {36 / W, 18 / H}},
        {7, {7, 7}, {7, 7}},
    };
    for (const Case& c : cases)
    {
        SpriteRenderData& data = f.sprite->GetRenderData();
        // The previous pass overwrote the uv, so the (7, 7) marker is put back. Without it,
        // rotation 7 would be compared with the result of rotation 4.
        SetMesh(*f.sprite, {Vertex(10, 0, 7, 7), Vertex(-5, 6, 7, 7)}, {0, 1, 0});
        data.SetPackingRotation(c.rotation);
        data.settingsRaw |= 0xC0000003u;  // bits outside the rotation are carried along
        // Awakening computes UV only when they are dirty, and the previous pass left them clean.
        data.MarkUVDirty();
        f.sprite->AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_FALSE(data.IsUVDirty()) << c.rotation;
        EXPECT_EQ(c.rotation, data.GetPackingRotation());
        // The mesh is fetched after awakening, because generating UV may replace a shared mesh
        // with a copy and leave an earlier reference pointing at the old one.
        const SharedSpriteRenderData& shared = *data.GetSharedData();
        EXPECT_NEAR(c.first.x, shared.vertices[0].uv.x, kTolerance) << c.rotation;
        EXPECT_NEAR(c.first.y, shared.vertices[0].uv.y, kTolerance) << c.rotation;
        EXPECT_NEAR(c.second.x, shared.vertices[1].uv.x, kTolerance) << c.rotation;
        EXPECT_NEAR(c.second.y, shared.vertices[1].uv.y, kTolerance) << c.rotation;
    }
}

// Awakening alone must not touch clean UV. The value (9, 9) is planted in the mesh and survives
// until something forces generation or marks the UV dirty again.
TEST_F(SpriteTest, CleanUVAreRecomputedOnlyWhenForcedOrMarkedByATextureReload)
{
    UVFixture f;
    SpriteRenderData& data = f.sprite->GetRenderData();
    f.sprite->AwakeFromLoad(kDidLoadFromDisk);
    ASSERT_FALSE(data.IsUVDirty());
    data.GetSharedData()->vertices[0].uv = Vector2f(9, 9);
    f.sprite->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(Vector2f(9, 9), data.GetSharedData()->vertices[0].uv);

    // The first argument forces generation although the UV are clean. Vertex (10, 0) then gets u =
    // (10 + 30) / 128.
    data.GenerateUV(true, f.sprite->GetNormalizedPivot(), f.sprite->GetRect());
    EXPECT_NEAR(40.0f / 128.0f, data.GetSharedData()->vertices[0].uv.x, kTolerance);

    data.GetSharedData()->vertices[0].uv = Vector2f(9, 9);
    // The reload only sets the dirty mark on sprites. The planted uv is still there afterwards,
    // and the next awakening does the work.
    Texture::ReloadAll(true, true, false);
    EXPECT_TRUE(data.IsUVDirty());
    EXPECT_EQ(Vector2f(9, 9), data.GetSharedData()->vertices[0].uv);  // only marked
    f.sprite->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_NEAR(40.0f / 128.0f, data.GetSharedData()->vertices[0].uv.x, kTolerance);
}

// Vectors here run left, bottom, right, top. Padding is the part of the 40x20 sprite that the
// trimmed 30x16 rectangle does not cover, and both UV rectangles are divided by the 128x64 texture
// size.
TEST_F(SpriteTest, PaddingAndUVRectanglesComeFromTheTextureRectangleAndBorder)
{
    UVFixture f;
    f.sprite->SetBorder(Vector4f(3, 4, 5, 6));
    // Right: 40 - (4 + 30); top: 20 - (2 + 16).
    ExpectVector(Vector4f(4, 2, 6, 2), f.sprite->GetPadding(), "padding");
    ExpectVector(Vector4f(10 / 128.0f, 20 / 64.0f, 40 / 128.0f, 36 / 64.0f), f.sprite->GetOuterUV(), "outer");
    // Each border is reduced by the padding on its side before it moves the edge inwards. The
    // result is not clamped: on the left the border 3 is smaller than the padding 4, so the inner
    // edge is at pixel 9, outside the outer edge at 10, and on the right it is at 41 against 40.
    ExpectVector(Vector4f((10 + 3 - 4) / 128.0f, (20 + 4 - 2) / 64.0f, (40 - (5 - 6)) / 128.0f, (36 - (6 - 2)) / 64.0f),
                 f.sprite->GetInnerUV(), "inner");
}

// Without a live texture there is no size to divide by. Generation must then leave the mesh and
// the dirty mark alone, even when forced, so that a later awakening can still do it once the
// texture resolves.
TEST_F(SpriteTest, AnUnresolvedTextureKeepsTheUVDirtyAndGivesTheWholeRectangle)
{
    UVFixture f;
    // release gives up the fixture's ownership first, so the texture is not destroyed a second
    // time when the fixture ends. The sprite keeps its now dangling reference by ID.
    Object::DestroySingleObject(f.texture.release());
    SpriteRenderData& data = f.sprite->GetRenderData();
    SharedSpriteRenderData* shared = data.GetSharedData();
    shared->AddRef();  // a renderer's reference: the mesh must not be copied for nothing
    f.sprite->AwakeFromLoad(kDidLoadFromDisk);
    data.GenerateUV(true, Vector2f(0.5f, 0.5f), f.sprite->GetRect());
    EXPECT_TRUE(data.IsUVDirty());
    // The same pointer shows that no copy was made, although the extra reference would require one
    // before any write.
    EXPECT_EQ(shared, data.GetSharedData());
    EXPECT_EQ(Vector2f(7, 7), shared->vertices[0].uv);
    ExpectVector(Vector4f(0, 0, 1, 1), f.sprite->GetOuterUV(), "outer");
    ExpectVector(Vector4f(0, 0, 1, 1), f.sprite->GetInnerUV(), "inner");
    // Balances the AddRef above, otherwise the mesh would outlive the sprite.
    shared->Release();
}

// Takes a second reference, as a renderer would, and lets awakening write UV. The sprite must move
// to its own copy and drop its share of the old mesh, which leaves both with a count of 1 and the
// held one unchanged.
TEST_F(SpriteTest, AMeshHeldByARendererIsCopiedBeforeItsVerticesChange)
{
    UVFixture f;
    SpriteRenderData& data = f.sprite->GetRenderData();
    SharedSpriteRenderData* held = data.GetSharedData();
    held->AddRef();
    f.sprite->AwakeFromLoad(kDidLoadFromDisk);

    SharedSpriteRenderData* own = data.GetSharedData();
    ASSERT_NE(held, own);
    EXPECT_EQ(1, held->GetRefCount());
    EXPECT_EQ(1, own->GetRefCount());
    EXPECT_EQ(Vector2f(7, 7), held->vertices[0].uv);
    EXPECT_NE(Vector2f(7, 7), own->vertices[0].uv);
    // The copy takes over the whole mesh, indices included. Only the uv then differ.
    EXPECT_EQ(held->indices, own->indices);

    // The renderer's copy outlives the sprite.
    f.sprite.reset();
    // The held reference alone keeps this mesh alive now. The variables data and own belonged to
    // the destroyed sprite and must not be used from here on.
    EXPECT_EQ(2u, held->vertices.size());
    held->Release();

    // A copied record shares until one side writes.
    UVFixture g;
    // Copying the record copies the pointer and adds a reference, giving 2. UnshareData on the
    // copy then makes a private mesh for it, and the sprite's count falls back to 1.
    SpriteRenderData copy = g.sprite->GetRenderData();
    EXPECT_EQ(copy.GetSharedData(), g.sprite->GetRenderData().GetSharedData());
    EXPECT_EQ(2, copy.GetSharedData()->GetRefCount());
    copy.UnshareData();
    EXPECT_NE(copy.GetSharedData(), g.sprite->GetRenderData().GetSharedData());
    EXPECT_EQ(1, g.sprite->GetRenderData().GetSharedData()->GetRefCount());
}

// Bits 0x0D are present in each result, 0x02 is kept if asked for, and 0x80 is kept and brings
// 0x02 with it. The others are dropped: 0x70 gives 0x0D, 0xFF gives 0x8F, and 0x80 alone gives
// 0x8F as well.
TEST_F(SpriteTest, VertexChannelsKeepOnlyNormalsAndTangentsFromThePassATangentBringsTheNormal)
{
    // Tangents are written only beside normals (52-byte vertices), so a
    // pass reading tangents alone must still get the normal.
    const uint32_t cases[][2] = {{0x0, 0x0D}, {0xFF, 0x8F}, {0x02, 0x0F}, {0x80, 0x8F}, {0x70, 0x0D}};
    for (const auto& c : cases)
        EXPECT_EQ(c[1], Sprite::GetVertexChannels(c[0])) << c[0];
}

// --- Stored form ------------------------------------------------------------------------

ObjectPtr<Sprite> StoredSample(const Texture2D* texture)
{
    // The fixture and its texture end with this function, so the sprite is moved out and both
    // texture references are replaced by the caller's texture, which may be null. The sprite is
    // not awakened, so its vertices still hold uv (7, 7).
    UVFixture f;
    ObjectPtr<Sprite> sprite = std::move(f.sprite);
    sprite->SetName("s");
    sprite->SetBorder(Vector4f(1, 2, 3, 4));
    sprite->GetRenderData().texture = texture;
    sprite->GetRenderData().alphaTexture = texture;
    // A rotation other than zero, so that a reader that lost the settings would be noticed.
    sprite->GetRenderData().SetPackingRotation(3);
    return sprite;
}

// Pins names, types, order, sizes and versions of the stored fields. Any change to the sprite's
// transfer shows up here and also changes what existing data has to be matched against. Size -1
// marks nodes of variable length and their parents, and the index counts nodes depth first. The
// vertex is at version 2 and holds only its position, 12 bytes, with no uv.
TEST_F(SpriteTest, TheStoredFieldTreeIsTheSpritesLayout)
{
    ObjectPtr<Sprite> sprite = MakeObject<Sprite>();
    TypeTree tree;
    GenerateTypeTree(*sprite, tree, 0);
    const std::string expected =
        "Sprite Base size -1 index 0 array 0 flags 0x8000 version 1\n"
        "  string m_Name size -1 index 1 array 0 flags 0x8001 version 1\n"
        "    Array Array size -1 index 2 array 1 flags 0x4001 version 1\n"
        "      int size size 4 index 3 array 0 flags 0x1 version 1\n"
        "      char data size 1 index 4 array 0 flags 0x1 version 1\n"
        "  Rectf m_Rect size 16 index 5 array 0 flags 0x0 version 2\n"
        "    float x size 4 index 6 array 0 flags 0x0 version 1\n"
        "    float y size 4 index 7 array 0 flags 0x0 version 1\n"
        "    float width size 4 index 8 array 0 flags 0x0 version 1\n"
        "    float height size 4 index 9 array 0 flags 0x0 version 1\n"
        "  Vector2f m_Offset size 8 index 10 array 0 flags 0x200000 version 1\n"
        "    float x size 4 index 11 array 0 flags 0x200000 version 1\n"
        "    float y size 4 index 12 array 0 flags 0x200000 version 1\n"
        "  Vector4f m_Border size 16 index 13 array 0 flags 0x200000 version 1\n"
        "    float x size 4 index 14 array 0 flags 0x200000 version 1\n"
        "    float y size 4 index 15 array 0 flags 0x200000 version 1\n"
        "    float z size 4 index 16 array 0 flags 0x200000 version 1\n"
        "    float w size 4 index 17 array 0 flags 0x200000 version 1\n"
        "  float m_PixelsToUnits size 4 index 18 array 0 flags 0x0 version 1\n"
        "  unsigned int m_Extrude size 4 index 19 array 0 flags 0x0 version 1\n"
        "  bool m_IsPolygon size 1 index 20 array 0 flags 0x4000 version 1\n"
        "  SpriteRenderData m_RD size -1 index 21 array 0 flags 0xc000 version 1\n"
        "    PPtr<Texture2D> texture size 12 index 22 array 0 flags 0x0 version 1\n"
        "      int m_FileID size 4 index 23 array 0 flags 0x1 version 1\n"
        "      SInt64 m_PathID size 8 index 24 array 0 flags 0x1 version 1\n"
        "    PPtr<Texture2D> alphaTexture size 12 index 25 array 0 flags 0x0 version 1\n"
        "      int m_FileID size 4 index 26 array 0 flags 0x1 version 1\n"
        "      SInt64 m_PathID size 8 index 27 array 0 flags 0x1 version 1\n"
        "    vector vertices size -1 index 28 array 0 flags 0x0 version 1\n"
        "      Array Array size -1 index 29 array 1 flags 0x0 version 1\n"
        "        int size size 4 index 30 array 0 flags 0x0 version 1\n"
        "        SpriteVertex data size 12 index 31 array 0 flags 0x0 version 2\n"
        "          Vector3f pos size 12 index 32 array 0 flags 0x200000 version 1\n"
        "            float x size 4 index 33 array 0 flags 0x200000 version 1\n"
        "            float y size 4 index 34 array 0 flags 0x200000 version 1\n"
        "            float z size 4 index 35 array 0 flags 0x200000 version 1\n"
        "    vector indices size -1 index 36 array 0 flags 0x4000 version 1\n"
        "      Array Array size -1 index 37 array 1 flags 0x0 version 1\n"
        "        int size size 4 index 38 array 0 flags 0x0 version 1\n"
        "        UInt16 data size 2 index 39 array 0 flags 0x0 version 1\n"
        "    Rectf textureRect size 16 index 40 array 0 flags 0x0 version 2\n"
        "      float x size 4 index 41 array 0 flags 0x0 version 1\n"
        "      float y size 4 index 42 array 0 flags 0x0 version 1\n"
        "      float width size 4 index 43 array 0 flags 0x0 version 1\n"
        "      float height size 4 index 44 array 0 flags 0x0 version 1\n"
        "    Vector2f textureRectOffset size 8 index 45 array 0 flags 0x200000 version 1\n"
        "      float x size 4 index 46 array 0 flags 0x200000 version 1\n"
        "      float y size 4 index 47 array 0 flags 0x200000 version 1\n"
        "    unsigned int settingsRaw size 4 index 48 array 0 flags 0x0 version 1\n"
        "    Vector4f uvTransform size 16 index 49 array 0 flags 0x200000 version 1\n"
        "      float x size 4 index 50 array 0 flags 0x200000 version 1\n"
        "      float y size 4 index 51 array 0 flags 0x200000 version 1\n"
        "      float z size 4 index 52 array 0 flags 0x200000 version 1\n"
        "      float w size 4 index 53 array 0 flags 0x200000 version 1\n";
    EXPECT_EQ(expected, tree.Dump());
}

// Besides the round trips, this reads into a sprite that already has a mesh, to show that nothing
// of the old mesh leaks into the new one and that the old one is not written to.
TEST_F(SpriteTest, StoredSpritesReadBackTheSameThroughEveryReader)
{
    ObjectPtr<Texture2D> texture = MakeTexture(16, 16);
    ObjectPtr<Sprite> sprite = StoredSample(texture.get());
    ExpectReadsReproduceWrite(*sprite);
    ObjectPtr<Sprite> empty = MakeObject<Sprite>();
    ExpectReadsReproduceWrite(*empty);

    // Every vertex read starts zeroed, and the read mesh is private.
    ManagerHandle<Sprite> read;
    // The old mesh is given more vertices than the stored one and a recognisable uv (5, 5), so
    // leftovers in either the count or the uv would be seen.
    SetMesh(*read, {Vertex(1, 1, 5, 5), Vertex(2, 2, 5, 5), Vertex(3, 3, 5, 5)}, {2});
    SharedSpriteRenderData* held = read->GetRenderData().GetSharedData();
    // With a second holder, the read has to switch to another mesh rather than resize this one.
    held->AddRef();
    ReadBytes<BinaryRead>(WriteObject(*sprite), *read);
    const SharedSpriteRenderData& shared = *read->GetRenderData().GetSharedData();
    ASSERT_EQ(2u, shared.vertices.size());
    EXPECT_EQ(Vector3f(10, 0, 0), shared.vertices[0].pos);
    // The source vertices held (7, 7), but uv are not stored. The result must be zero, neither
    // that value nor the old (5, 5).
    EXPECT_EQ(Vector2f(0, 0), shared.vertices[0].uv);
    EXPECT_EQ(3u, held->vertices.size());
    // The sprite gave up its share when it took a new mesh, so only the reference taken above is
    // left.
    EXPECT_EQ(1, held->GetRefCount());
    held->Release();
    EXPECT_EQ(texture->GetInstanceID(), read->GetRenderData().texture.GetInstanceID());
    EXPECT_EQ(3u, read->GetRenderData().GetPackingRotation());
}

TEST_F(SpriteTest, AStoredIndexPastTheVerticesLeavesTheSpriteWithoutAMesh)
{
    ObjectPtr<Sprite> source = StoredSample(nullptr);
    // Index 2 is the first one out of range for two vertices, which tests the limit exactly.
    SetMesh(*source, {Vertex(1, 1), Vertex(2, 2)}, {0, 1, 2});
    const std::vector<uint8_t> bytes = WriteObject(*source);
    ManagerHandle<Sprite> read;
    // The capture has to exist before the read, because the message is logged while reading.
    LogCapture log;
    ReadBytes<BinaryRead>(bytes, *read);
    EXPECT_EQ(1, log.Count("Sprite 's' has corrupt data (an index past its 2 vertices): it has no mesh"));
    EXPECT_TRUE(read->GetRenderData().GetSharedData()->vertices.empty());
    // The whole mesh is dropped, not just the bad index, so vertices and indices stay consistent
    // with each other.
    EXPECT_TRUE(read->GetRenderData().GetSharedData()->indices.empty());
    EXPECT_EQ(Rectf(10, 20, 30, 16), read->GetRenderData().textureRect);  // the rest is kept
}

// The loop has no expectations of its own: it passes if reading, awakening and taking bounds all
// finish for a sprite whose fields were only partly read.
TEST_F(SpriteTest, TruncatedAndOverlongStoredSpritesReadWithoutHarm)
{
    ObjectPtr<Texture2D> texture = MakeTexture(16, 16);
    ObjectPtr<Sprite> source = StoredSample(texture.get());
    const std::vector<uint8_t> bytes = WriteObject(*source);
    // Steps of 3 against mostly 4-byte fields make the cuts fall at every position within a field,
    // not only on its boundary.
    for (size_t length = 0; length < bytes.size(); length += 3)
    {
        // A separate vector of exactly the cut length, so that a read past its end leaves the
        // buffer instead of finding the remaining real bytes.
        const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + ptrdiff_t(length));
        ManagerHandle<Sprite> read;
        LogCapture log;
        ReadBytes<BinaryRead>(cut, *read);
        read->AwakeFromLoad(kDidLoadFromDisk);
        read->GetBounds(Vector2f(0, 0), true, true);
    }
    // A vertex count far past the bytes: the reader refuses it before
    // allocating (the count sits after the name, eight fields and two
    // references).
    std::vector<uint8_t> patched = bytes;
    // Name 8 (4 length, 1 letter, 3 padding), rectangle 16, offset 8, border 16, then scale,
    // extrude and the padded bool at 4 each, and two references of 12: 84 bytes in all.
    const size_t countOffset = 8 + 16 + 8 + 16 + 4 + 4 + 4 + 24;
    int32_t storedCount = 0;
    std::memcpy(&storedCount, &patched[countOffset], 4);
    // Guards the offset. If the layout or the sample's name changes, the test stops here instead
    // of patching some other field.
    ASSERT_EQ(2, storedCount);
    // The largest signed count, which at 12 bytes per vertex would ask for about 25 GB.
    const int32_t huge = 0x7fffffff;
    std::memcpy(&patched[countOffset], &huge, 4);
    ManagerHandle<Sprite> read;
    LogCapture log;
    ReadBytes<BinaryRead>(patched, *read);
    EXPECT_TRUE(read->GetRenderData().GetSharedData()->vertices.empty());
}

// The older layout: each vertex stores its uv after its position.
struct StoredVertexVersion1
{
    Vector3f pos;
    Vector2f uv;
    // The stored types carry the type names of the current classes, as seen in the field tree
    // above, so that the old data is matched with them.
    static const char* GetTypeString() { return "SpriteVertex"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The current vertex is version 2. The version tells the reader that a uv follows the
        // position.
        transfer.SetVersion(1);
        transfer.Transfer(pos, "pos");
        transfer.Transfer(uv, "uv");
    }
};

// Writes only three of the render data's fields. The ones left out keep the defaults of the sprite
// being read, among them the uv transform the test relies on.
struct StoredRenderDataVersion1
{
    PPtr<Texture2D> texture;
    std::vector<StoredVertexVersion1> vertices;
    std::vector<uint16_t> indices;
    static const char* GetTypeString() { return "SpriteRenderData"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(texture, "texture");
        transfer.Transfer(vertices, "vertices");
        transfer.Transfer(indices, "indices");
        // The sample's three 16-bit indices take 6 bytes, so padding is needed after them.
        transfer.Align();
    }
};

struct StoredSpriteVersion1
{
    std::string m_Name = "old";
    float m_PixelsToUnits = 50.0f;
    StoredRenderDataVersion1 m_RD;
    static const char* GetTypeString() { return "Sprite"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_PixelsToUnits, "m_PixelsToUnits");
        transfer.Transfer(m_RD, "m_RD");
    }
};

// The uv of the old layout reach the mesh unchanged, but the sprite remains dirty after reading,
// so awakening replaces them with values computed from the positions.
TEST_F(SpriteTest, VersionOneVerticesBringTheirUVWhichAwakeningRecomputes)
{
    ObjectPtr<Texture2D> texture = MakeTexture(64, 64);
    StoredSpriteVersion1 stored;
    stored.m_RD.texture = texture.get();
    // Position (32, 16) on a 64x64 texture gives (0.5, 0.25), which differs from the stored uv in
    // both components and is exact in floats.
    stored.m_RD.vertices = {{Vector3f(32, 16, 0), Vector2f(0.25f, 0.75f)}, {Vector3f(0, 0, 0), Vector2f(1, 1)}};
    stored.m_RD.indices = {0, 1, 1};
    ManagerHandle<Sprite> read;
    ReadOlderLayout(stored, *read);

    EXPECT_STREQ("old", read->GetName());
    EXPECT_EQ(50.0f, read->GetPixelsToUnits());
    const SharedSpriteRenderData& shared = *read->GetRenderData().GetSharedData();
    ASSERT_EQ(2u, shared.vertices.size());
    EXPECT_EQ(Vector3f(32, 16, 0), shared.vertices[0].pos);
    EXPECT_EQ(Vector2f(0.25f, 0.75f), shared.vertices[0].uv);
    EXPECT_EQ(3u, shared.indices.size());
    EXPECT_TRUE(read->GetRenderData().IsUVDirty());

    // The mesh is fetched again after this call, since awakening may have replaced it.
    read->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_FALSE(read->GetRenderData().IsUVDirty());
    // The default uv transform maps pixels straight to the texture.
    EXPECT_EQ(Vector2f(0.5f, 0.25f), read->GetRenderData().GetSharedData()->vertices[0].uv);
}

// Checks that the remap visits both texture fields. Only IDs are compared, because no object needs
// to exist under the new ones.
TEST_F(SpriteTest, TheRemapTransferReplacesBothTextureReferences)
{
    ObjectPtr<Texture2D> texture = MakeTexture(8, 8);
    ObjectPtr<Sprite> sprite = StoredSample(texture.get());
    struct Swap : GenerateIDFunctor
    {
        // Zero is the ID of a null reference and has to stay zero. Others are shifted by a fixed
        // amount, so the expected result is easy to work out.
        int32_t GenerateInstanceID(int32_t id, uint32_t) override { return id == 0 ? 0 : id - 1000; }
    } swap;
    ReferenceRemap remap(swap, true);
    sprite->VirtualRedirectTransfer(remap);
    EXPECT_EQ(texture->GetInstanceID() - 1000, sprite->GetRenderData().texture.GetInstanceID());
    EXPECT_EQ(texture->GetInstanceID() - 1000, sprite->GetRenderData().alphaTexture.GetInstanceID());
}

TEST_F(SpriteTest, SpritesAreRegisteredUnderTheirClass)
{
    // Produce makes the object from its class ID alone, which works only if the class is
    // registered. It returns a raw pointer, so the test destroys the object itself.
    Object* object = Object::Produce(kClassSprite, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(nullptr, dynamic_object_cast<Sprite>(object));
    EXPECT_STREQ("Sprite", object->GetClassName());
    Object::DestroySingleObject(object);
}
}
