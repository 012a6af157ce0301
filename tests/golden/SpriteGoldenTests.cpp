// Sprite renderers drawn by the OpenGL ES device on llvmpipe with the
// default sprite material over an 8x8 checker texture, point-filtered, into
// a 64x64 target under an orthographic camera: batched frames equal the
// same sprites drawn one by one pixel for pixel, and the scenes match their
// goldens (flips, tints blended over each other, the material's tint, a
// batched crowd, polygon sprites batched among quads, see-through sprites
// with a second material slot drawn once).

#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/GfxDevice/NativeTextureMap.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalBackendState.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Mesh/SpriteRenderer.h"
#include "Runtime/RenderLoops/DrawBatcher.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShadersClasses.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Platform/Metal/ReplayGLES/ReplayGLES.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "tests/Shaders/Assets/ShaderAssetTestSupport.h"
#include "tests/golden/GoldenImage.h"
#include "tools/DataBuilder/BuiltinResources.h"
#include "tools/DataBuilder/PlayerDataContent.h"
#include "BuildPaths.h"

namespace
{
// Draws lists of sprite descriptions and compares the frames with each other and with stored
// images. Start builds the device, material, texture, two sprite shapes and target; AddSprites
// turns descriptions into renderers with matching matrices; Draw renders them singly or as one
// batch and reads the pixels back. Stop undoes Start, including the global state it replaced, so a
// test can call Stop and then Start again to repeat its scenes on another kind of device. The
// sprite lists are shared state that grows until ClearSprites, and their order is the draw order.
constexpr int32_t kSide = 64;

// One sprite to draw. Draw's projection shows -2 to 2 on both axes over 64 pixels, so a unit is 16
// pixels: scale 1.75 gives a quad 28 pixels wide.
struct SpriteSpec
{
    float x, y;
    float scale;
    float angle;  // degrees about z
    bool flipX, flipY;
    ColorRGBAf color;
};

// The parameters are there to fit the factory type and are ignored; Init gets 2 either way. Start
// calls it directly for the plain device and registers it for the threaded one, so both draw
// through the same kind of device.
GfxDevice* CreateSpriteGoldenDeviceGLES(GfxDeviceRenderer, int32_t)
{
    GfxDeviceGLES* device = TAVIX_NEW(GfxDeviceGLES, kMemGfxDevice)();
    // A device that fails to initialise is destroyed here, and the caller sees null.
    if (!device->Init(2))
    {
        DestroyGfxDevice(device);
        return nullptr;
    }
    return device;
}

class SpriteGoldenTest : public testing::Test
{
protected:
    void SetUp() override { Start(false); }
    void TearDown() override { Stop(); }

    // The scene's objects on a new device: the OpenGL ES device itself, the
    // client device whose render thread drives it (threaded), or the Metal
    // device over the stand-in with its frames replayed on Mesa (metal).
    void Start(bool threaded, bool metal = false)
    {
        CreateNativeTextureMaps();
        // Stop reads these two flags to know which global state it has to put back.
        threadedDevice = threaded;
        metalDevice = metal;
        if (metal)
        {
            ASSERT_TRUE(StartMetalReplayGLES());
            ResetMetalReplayStats();
            ResetMetalBackendState(GetMetalSystemDefaultDevice());
            LookUpMetalDescriptorClasses(nullptr);
            // The graphics caps are global and the next call overwrites them, so the copy has to
            // be taken before it.
            savedCaps = GetGraphicsCaps();
            FillGraphicsCapsMetal("test", 1024);
            InstallGpuProgramMetal();
            // This local pointer hides the bool member of the same name until the end of the
            // branch; the member was set above.
            GfxDeviceMetal* metalDevice = TAVIX_NEW(GfxDeviceMetal, kMemGfxDevice)(GetMetalSystemDefaultDevice());
            device = metalDevice;
            SetRealGfxDevice(device);
            // Index 0 is the colour surface and index 1 the depth surface, in the order StartFrame
            // is given them.
            for (int32_t i = 0; i < 2; ++i)
                metalDisplay[i] = MakeSpriteGoldenMetalDisplay(i == 0);
            metalDevice->StartFrame(metalDisplay[0], metalDisplay[1]);
        }
        else if (threaded)
        {
            // The factory must be swapped before the client device is created, since creation
            // looks up the renderer's device; the old one is kept for Stop.
            savedFactory = GetGfxDeviceFactory(kGfxRendererOpenGLES3x);
            SetGfxDeviceFactory(kGfxRendererOpenGLES3x, &CreateSpriteGoldenDeviceGLES);
            device = CreateGfxDeviceClient(kGfxRendererOpenGLES3x, kGfxCreateThreaded);
        }
        else
        {
            device = CreateSpriteGoldenDeviceGLES(kGfxRendererOpenGLES3x, 2);
        }
        ASSERT_NE(device, nullptr);
        SetGfxDevice(device);
        InstallShaderServices();
        // SetUp starts the direct device first, so tests that switch to another device have
        // already passed this check once.
        if (!threaded && !metal)
        {
            ASSERT_TRUE(GoldenRendererIsLlvmpipe(CurrentGoldenSource("")));
        }

        shader.reset(PlayerData::MakeBuiltinShaderFromSources(PlayerData::GetBuiltinShaderFolder(),
                                                              "Sprites-Default.shader"));
        ASSERT_NE(shader, nullptr);
        ASSERT_TRUE(shader->IsSupported());
        material = Material::CreateFromShader(shader.get(), 0);
        ASSERT_NE(material, nullptr);
        // As loaded: the material builds its properties for the shader.
        material->AwakeFromLoad(kDidLoadFromDisk);
        material->SetShader(shader.get());

        texture = static_cast<Texture2D*>(
            Object::Produce(Texture2D::GetClassIDStatic(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        ASSERT_TRUE(texture->InitTexture(8, 8, kTexFormatRGBA32, 0, 1, -1, 0));
        // Texels are stored row by row: index 9 is column 1, row 1. The marked block is indices 0,
        // 1, 8 and 9, next to uv (0, 0), which the quad below puts at its lower left corner.
        ColorRGBA32 texels[64];
        for (int32_t i = 0; i < 64; ++i)
        {
            uint8_t rgba[4];
            PlayerData::GetCheckerTexturePixel(i % 8, i / 8, rgba);
            // One corner marked, so flips show.
            if (i % 8 < 2 && i / 8 < 2)
                rgba[0] = rgba[1] = rgba[2] = 255;
            texels[i] = ColorRGBA32(rgba[0], rgba[1], rgba[2], rgba[3]);
        }
        texture->SetPixels32(0, texels, 64);
        // Point filtering keeps texels flat, with no blended shades between the checks.
        texture->SetFilterMode(0);
        texture->Apply(false, false);

        sprite = static_cast<Sprite*>(
            Object::Produce(Sprite::GetClassIDStatic(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        sprite->SetRect(Rectf(0, 0, 8, 8));
        // Eight texels at eight per unit make the sprite one unit wide, in step with the mesh
        // corners at -0.5 and 0.5.
        sprite->SetPixelsToUnits(8);
        SpriteRenderData& data = sprite->GetRenderData();
        data.texture = texture;
        // The mesh is filled in directly, vertex by vertex, so positions, uvs and indices must
        // agree with each other here.
        SharedSpriteRenderData& mesh = *data.GetSharedData();
        const float corners[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
        for (const auto& corner : corners)
        {
            SpriteVertex vertex{};
            vertex.pos = Vector3f(corner[0], corner[1], 0.0f);
            vertex.uv = Vector2f(corner[0] + 0.5f, corner[1] + 0.5f);
            mesh.vertices.push_back(vertex);
        }
        // Two triangles share the diagonal from corner 0 to corner 2, both wound
        // counter-clockwise.
        mesh.indices = {0, 1, 2, 2, 3, 0};

        // An octagon around a centre vertex: a sprite whose mesh is no quad.
        polygon = static_cast<Sprite*>(
            Object::Produce(Sprite::GetClassIDStatic(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        polygon->SetRect(Rectf(0, 0, 8, 8));
        polygon->SetPixelsToUnits(8);
        polygon->GetRenderData().texture = texture;
        SharedSpriteRenderData& fan = *polygon->GetRenderData().GetSharedData();
        // The centre is vertex 0 and its position stays at the origin from the value
        // initialisation; only the uv has to be set.
        SpriteVertex centre{};
        centre.uv = Vector2f(0.5f, 0.5f);
        fan.vertices.push_back(centre);
        for (int32_t k = 0; k < 8; ++k)
        {
            // The rim starts half a step round, at 22.5 degrees, and goes on in steps of 45. For k
            // = 0 the vertex is about (0.46, 0.19) with uv (0.96, 0.69).
            const float angle = 3.14159265f * 2.0f * float(k) / 8.0f + 3.14159265f / 8.0f;
            SpriteVertex vertex{};
            vertex.pos = Vector3f(0.5f * std::cos(angle), 0.5f * std::sin(angle), 0.0f);
            vertex.uv = Vector2f(vertex.pos.x + 0.5f, vertex.pos.y + 0.5f);
            fan.vertices.push_back(vertex);
            // Each triangle joins the centre to two rim neighbours, and the modulo closes the
            // ring: k = 7 gives 0, 8, 1. The result is 9 vertices and 24 indices.
            fan.indices.insert(fan.indices.end(), {0, uint16_t(1 + k), uint16_t(1 + (k + 1) % 8)});
        }

        // The target is made straight on the device and has no texture object behind it, so Stop
        // must free both the surface and the texture id.
        targetTexture = device->CreateTextureID();
        target = device->CreateRenderColorSurface(targetTexture, kSide, kSide, 1, 1, kTexDim2D, 0, 0);
        ASSERT_TRUE(target.IsValid());
    }

    // Runs from TearDown and also in the middle of tests that change device. It resets the
    // pointers and flags it acts on, so the next Start begins from the same state as the first.
    void Stop()
    {
        ClearSprites();
        if (target.IsValid())
        {
            // Surface and texture id belong to the device, so they go while it still exists.
            device->DestroyRenderSurface(target);
            device->DeleteTexture(targetTexture);
        }
        if (sprite != nullptr)
            Object::DestroySingleObject(sprite);
        if (polygon != nullptr)
            Object::DestroySingleObject(polygon);
        if (material != nullptr)
            Object::DestroySingleObject(material);
        if (texture != nullptr)
            Object::DestroySingleObject(texture);
        sprite = polygon = nullptr;
        material = nullptr;
        texture = nullptr;
        target = RenderSurfaceHandle();
        // The shader is released after the material made from it.
        shader.reset();
        // Both entries are null unless the Metal device was started, so the loop does nothing for
        // the other two.
        for (RenderSurfaceBase*& surface : metalDisplay)
            if (surface != nullptr)
            {
                device->DestroyRenderSurfacePlatform(surface);
                device->DeallocRenderSurface(surface);
                surface = nullptr;
            }
        // The global pointer is cleared before the device it refers to is destroyed.
        SetGfxDevice(nullptr);
        if (metalDevice)
            SetRealGfxDevice(nullptr);
        DestroyGfxDevice(device);
        device = nullptr;
        // The replay and the Metal state are taken down only after the device that used them is
        // gone, and the saved caps come back for later tests in this process.
        if (metalDevice)
        {
            StopMetalReplayGLES();
            GetGraphicsCaps() = savedCaps;
            ResetMetalBackendState(nullptr);
            MetalDrainAutoreleasePool();
            metalDevice = false;
        }
        if (threadedDevice)
        {
            // Factory and threading mode are global too; left as they are, they would carry over
            // into the next device made in this process.
            SetGfxDeviceFactory(kGfxRendererOpenGLES3x, savedFactory);
            SetGfxThreadingMode(kGfxThreadingModeDirect);
            threadedDevice = false;
        }
        DestroyNativeTextureMaps();
    }

    // The three lists share one index, so they are emptied together. The renderers are components
    // of the game objects destroyed here, and their pointers must not outlive them.
    void ClearSprites()
    {
        for (GameObject* gameObject : gameObjects)
            DestroyObjectHighLevel(gameObject);
        gameObjects.clear();
        renderers.clear();
        matrices.clear();
    }

    // Appends to the sprites already there, so successive calls draw later sprites over earlier
    // ones. Without a shape the quad sprite is used.
    void AddSprites(const std::vector<SpriteSpec>& specs, Sprite* shape = nullptr)
    {
        for (const SpriteSpec& spec : specs)
        {
            GameObject* gameObject = CreateGameObjectWithComponents("Sprite", "Transform", "SpriteRenderer", nullptr);
            gameObjects.push_back(gameObject);
            // The draws take the matrix from the caller (the render loop's
            // culled transform), not from the game object.
            Matrix4x4f matrix;
            // Scale is applied first, then the turn about z, then the move; the angle is converted
            // from degrees to radians.
            matrix.SetTRS(Vector3f(spec.x, spec.y, 0.0f),
                          AxisAngleToQuaternion(Vector3f(0.0f, 0.0f, 1.0f), spec.angle * 3.14159265f / 180.0f),
                          Vector3f(spec.scale, spec.scale, 1.0f));
            matrices.push_back(matrix);
            SpriteRenderer* renderer = gameObject->QueryComponent<SpriteRenderer>();
            renderer->SetMaterial(PPtr<Material>::FromInstanceID(material->GetInstanceID()), 0);
            renderer->SetSprite((shape != nullptr ? shape : sprite)->GetInstanceID());
            renderer->SetFlipX(spec.flipX);
            renderer->SetFlipY(spec.flipY);
            renderer->SetColor(spec.color);
            renderers.push_back(renderer);
        }
    }

    // Every sprite in order, one draw each or as one batch (a draw per
    // material slot of each renderer, as the render loop makes them); the
    // frame read back.
    GoldenImage Draw(bool batched)
    {
        // No depth surface is set and only colour is cleared, so which sprite ends up on top
        // depends on the draw order.
        GfxRenderTargetSetup setup;
        setup.color[0] = target;
        setup.colorCount = 1;
        device->SetRenderTargets(setup);
        device->Clear(kGfxClearColor, ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f), 1.0f, 0);
        device->SetViewMatrix(Matrix4x4f::identity());
        Matrix4x4f projection;
        projection.SetOrtho(-2.0f, 2.0f, -2.0f, 2.0f, -10.0f, 10.0f);
        device->SetProjectionMatrix(projection);
        // The pass is applied once per frame and its bindings serve all the draws below. A
        // material colour changed between two calls of Draw is therefore picked up by the second.
        const VertexChannelBindings* bindings = material->ApplyPass(0, GetDefaultPassContext(), 0);
        EXPECT_NE(bindings, nullptr);
        // EXPECT does not stop the method, so it returns an empty image here. Callers that compare
        // two frames need a size check, as two empty images would be equal.
        if (bindings == nullptr)
            return GoldenImage();
        std::vector<BatchInstance> instances;
        for (size_t i = 0; i < renderers.size(); ++i)
        {
            SpriteRenderer* renderer = renderers[i];
            // All slots of one sprite come before the next sprite, and singly drawn frames follow
            // the same order as the batch.
            for (int32_t slot = 0; slot < renderer->GetMaterialCount(); ++slot)
            {
                BatchInstance instance{};
                instance.worldMatrix = matrices[i];
                instance.renderer = renderer;
                instance.subsetIndex = slot;
                instances.push_back(instance);
                if (!batched)
                {
                    device->SetWorldMatrix(instance.worldMatrix);
                    renderer->Render(slot, *bindings);
                }
            }
        }
        // The first renderer is handed the instances of all of them, each carrying its own
        // renderer, matrix and slot. At least one sprite must have been added before a batched
        // draw.
        if (batched)
            renderers[0]->RenderMultiple(BatchDrawDescriptor{instances.data(), int32_t(instances.size()), 0},
                                         *bindings);
        std::vector<uint8_t> pixels(size_t(kSide) * kSide * 4);
        ImageReference image(kSide, kSide, kSide * 4, kTexFormatRGBA32, pixels.data());
        EXPECT_TRUE(device->ReadbackImage(image, 0, 0, kSide, kSide, 0, 0));
        return GoldenImage::FromBottomUp(kSide, kSide, pixels);
    }

    // The name given must be the test's own, since it completes the ctest command stored as the
    // source.
    GoldenSource Source(const char* scene) const
    {
        return CurrentGoldenSource(std::string("ctest -R SpriteGoldenTest.") + scene);
    }

    // The Metal device's display (BGRA8 colour, depth), which its frame
    // needs although the scenes draw into the target.
    static RenderSurfaceBase* MakeSpriteGoldenMetalDisplay(bool isColor)
    {
        MetalRef<MTLTextureDescriptor> descriptor;
        // Adopt takes over the reference that new created, so the descriptor is released when this
        // method returns.
        descriptor.Adopt(new MTLTextureDescriptor());
        descriptor->width = descriptor->height = uint64_t(kSide);
        descriptor->pixelFormat = isColor ? MTLPixelFormatBGRA8Unorm : MTLPixelFormatDepth32Float;
        // A Metal method whose name begins with new returns a reference the caller owns; it is
        // passed on to the surface below.
        MTLTexture* texture = GetMetalSystemDefaultDevice()->newTextureWithDescriptor(descriptor.Get());
        const MetalSurfaceDesc desc = {kSide, kSide, 1, 1, 1};
        RenderSurfaceBase* surface = MetalFillRenderSurface(nullptr, isColor, kTexDim2D,
                                                            MetalSurfaceTextureID(nullptr, texture),
                                                            descriptor->pixelFormat, 0, desc);
        AsMetalSurface(surface)->texture = texture;  // takes the reference
        return surface;
    }

    GfxDevice* device = nullptr;
    bool threadedDevice = false;
    bool metalDevice = false;
    RenderSurfaceBase* metalDisplay[2] = {nullptr, nullptr};
    // Holds meaningful values only while the Metal device is running, and savedFactory likewise
    // only while the threaded one is.
    GraphicsCaps savedCaps;
    GfxDeviceFactory savedFactory = nullptr;
    ShaderAssetPtr shader;
    Material* material = nullptr;
    Texture2D* texture = nullptr;
    Sprite* sprite = nullptr;
    Sprite* polygon = nullptr;
    RenderSurfaceHandle target;
    TextureID targetTexture = 0;
    std::vector<GameObject*> gameObjects;
    std::vector<SpriteRenderer*> renderers;
    // Entry i belongs to entry i of the renderers; Draw pairs them by index.
    std::vector<Matrix4x4f> matrices;
};

// Leaves the texture's colours as they are. It has to stand above the lists that copy it, because
// globals in one source file are initialised from top to bottom.
const ColorRGBAf kWhite(1, 1, 1, 1);

// The four mirrorings side by side; the marked corner says which.
const std::vector<SpriteSpec> kFlips = {{-1.0f, 1.0f, 1.75f, 0, false, false, kWhite},
                                        {1.0f, 1.0f, 1.75f, 0, true, false, kWhite},
                                        {-1.0f, -1.0f, 1.75f, 0, false, true, kWhite},
                                        {1.0f, -1.0f, 1.75f, 0, true, true, kWhite}};

// Tinted, see-through sprites over each other: later ones blend over earlier ones.
const std::vector<SpriteSpec> kTints = {{-0.5f, 0.5f, 2.5f, 0, false, false, ColorRGBAf(1.0f, 0.25f, 0.25f, 1.0f)},
                                        {0.5f, 0.0f, 2.5f, 0, false, false, ColorRGBAf(0.25f, 1.0f, 0.25f, 0.5f)},
                                        {0.0f, -0.75f, 2.0f, 0, true, false, ColorRGBAf(0.5f, 0.5f, 1.0f, 0.25f)}};

// 64 sprites, turned and scaled, in one batch.
std::vector<SpriteSpec> Crowd()
{
    std::vector<SpriteSpec> crowd;
    for (int32_t i = 0; i < 64; ++i)
    {
        // Eight columns and eight rows half a unit apart, with centres from -1.75 to 1.75.
        const float x = -1.75f + 0.5f * float(i % 8);
        const float y = -1.75f + 0.5f * float(i / 8);
        // Sprite 13, for example, sits in column 5, row 1, at (0.75, -1.25), with scale 0.4375,
        // turned 56.25 degrees, flipped in x but not in y, and tinted about (1, 0.90, 0.60).
        crowd.push_back({x, y, 0.375f + 0.0625f * float(i % 3), 11.25f * float(i % 8), (i & 1) != 0, (i & 2) != 0,
                         ColorRGBAf(1.0f, 1.0f - float(i) / 128.0f, 0.5f + float(i) / 128.0f, 1.0f)});
    }
    return crowd;
}
}

TEST_F(SpriteGoldenTest, BatchedFramesEqualSingleDrawsPixelForPixel)
{
    // The see-through tints follow the four opaque flips and lie over them, so a batch that
    // changed the order would change the pixels.
    std::vector<SpriteSpec> all = kFlips;
    all.insert(all.end(), kTints.begin(), kTints.end());
    AddSprites(all);
    const GoldenImage single = Draw(false);
    const GoldenImage batched = Draw(true);
    // Rules out two empty images, which would pass the comparison below.
    ASSERT_EQ(size_t(kSide) * kSide * 4, single.rgba.size());
    EXPECT_TRUE(single.rgba == batched.rgba);
}

TEST_F(SpriteGoldenTest, BatchedTurnedAndScaledSpritesEqualSingleDraws)
{
    AddSprites(Crowd());
    const GoldenImage single = Draw(false);
    const GoldenImage batched = Draw(true);
    ASSERT_EQ(size_t(kSide) * kSide * 4, single.rgba.size());
    EXPECT_TRUE(single.rgba == batched.rgba);
}

TEST_F(SpriteGoldenTest, Flips)
{
    AddSprites(kFlips);
    EXPECT_TRUE(MatchesGolden("sprites", "flips", Draw(false), Source("Flips")));
}

TEST_F(SpriteGoldenTest, TintsBlendedInDrawOrder)
{
    AddSprites(kTints);
    EXPECT_TRUE(MatchesGolden("sprites", "tints", Draw(false), Source("TintsBlendedInDrawOrder")));
}

TEST_F(SpriteGoldenTest, ACrowdInOneBatch)
{
    AddSprites(Crowd());
    // Here the batched frame itself is held against the golden, while the test above compares it
    // with single draws.
    EXPECT_TRUE(MatchesGolden("sprites", "crowd", Draw(true), Source("ACrowdInOneBatch")));
}

TEST_F(SpriteGoldenTest, TheMaterialTintMultipliesTheRenderersColour)
{
    AddSprites(kTints);
    // The two colours multiply by channel: the first sprite's (1, 0.25, 0.25, 1) becomes (0.5,
    // 0.1875, 0.25, 0.75), so a sprite that was opaque turns see-through.
    material->SetColor(InternShaderPropertyName("_Color"), ColorRGBAf(0.5f, 0.75f, 1.0f, 0.75f));
    EXPECT_TRUE(MatchesGolden("sprites", "material_tint", Draw(false), Source("TheMaterialTintMultipliesTheRenderersColour")));
}

TEST_F(SpriteGoldenTest, PolygonSpritesBatchedBetweenQuads)
{
    std::vector<SpriteSpec> quads, polygons;
    for (int32_t i = 0; i < 12; ++i)
    {
        // Four columns by three rows, each sprite turned 15 degrees further. Sprite 7 lands at
        // (1.5, 0), turned 105 degrees and flipped in x; as 7 % 3 is 1 it is a polygon.
        const SpriteSpec spec{-1.5f + float(i % 4), -1.25f + 1.25f * float(i / 4), 0.875f, 15.0f * float(i), i % 2 != 0,
                              false, ColorRGBAf(1.0f, 1.0f, 1.0f, 0.75f)};
        (i % 3 == 1 ? polygons : quads).push_back(spec);
    }
    // The draw order is eight quads, four polygons, then one quad more, so the mesh shape changes
    // twice within the batch.
    AddSprites(quads);
    AddSprites(polygons, polygon);
    AddSprites({{0.0f, 0.0f, 1.5f, 0, false, false, kWhite}});
    const GoldenImage batched = Draw(true);
    EXPECT_TRUE(batched.rgba == Draw(false).rgba);
    EXPECT_TRUE(MatchesGolden("sprites", "polygons", batched, Source("PolygonSpritesBatchedBetweenQuads")));
}

// See-through sprites with the sprite material in a second slot too: the
// second slot draws nothing (it warns), batched or not, so the frame is
// that of one material, and it does not darken where a sprite is drawn twice.
TEST_F(SpriteGoldenTest, TwoMaterialSlotsDrawSeeThroughSpritesOnce)
{
    AddSprites(kTints);
    // The reference frame, taken while the renderers still have a single material.
    const GoldenImage once = Draw(false);
    for (SpriteRenderer* renderer : renderers)
    {
        // The second slot has to exist before a material is put into it. Draw now makes six
        // instances from three sprites.
        renderer->SetMaterialCount(2);
        renderer->SetMaterial(PPtr<Material>::FromInstanceID(material->GetInstanceID()), 1);
    }
    const GoldenImage single = Draw(false);
    const GoldenImage batched = Draw(true);
    ASSERT_EQ(size_t(kSide) * kSide * 4, batched.rgba.size());
    EXPECT_TRUE(batched.rgba == single.rgba);
    // Equal batched and single frames could both be drawn twice; this comparison with the first
    // frame rules that out.
    EXPECT_TRUE(batched.rgba == once.rgba);
    EXPECT_TRUE(MatchesGolden("sprites", "two_materials", batched, Source("TwoMaterialSlotsDrawSeeThroughSpritesOnce")));
}

namespace
{
// The names of this process's threads, as the system lists them.
std::vector<std::string> SpriteGoldenThreadNames()
{
    std::vector<std::string> names;
    // Each entry in this folder is a thread id, and its comm file holds the thread's name. If the
    // folder cannot be opened the list is empty.
    if (DIR* tasks = opendir("/proc/self/task"))
    {
        while (const dirent* entry = readdir(tasks))
        {
            if (entry->d_name[0] == '.')
                continue;
            std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
            std::string name;
            // A thread may end between the listing and the reading; its file then yields no line
            // and it is left out.
            if (std::getline(comm, name))
                names.push_back(name);
        }
        closedir(tasks);
    }
    return names;
}
}

// The scenes above drawn by the render thread through the client device
// equal the frames the device draws directly, pixel for pixel.
TEST_F(SpriteGoldenTest, TheRenderThreadDrawsTheDirectFrames)
{
    // Captures the fixture, not the device or material, so the same function works again after
    // Stop and Start have replaced them.
    const auto drawScenes = [this]() {
        std::vector<GoldenImage> frames;
        AddSprites(kFlips);
        frames.push_back(Draw(false));
        ClearSprites();
        AddSprites(kTints);
        frames.push_back(Draw(false));
        material->SetColor(InternShaderPropertyName("_Color"), ColorRGBAf(0.5f, 0.75f, 1.0f, 0.75f));
        frames.push_back(Draw(false));
        // The scenes share one material, so the tint is set back to white before the crowd is
        // drawn.
        material->SetColor(InternShaderPropertyName("_Color"), ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
        ClearSprites();
        AddSprites(Crowd());
        frames.push_back(Draw(true));
        ClearSprites();
        AddSprites(kTints);
        AddSprites(kFlips, polygon);
        frames.push_back(Draw(true));
        ClearSprites();
        return frames;
    };
    // Drawn on the device SetUp started. The images are plain memory and outlast it.
    const std::vector<GoldenImage> direct = drawScenes();
    Stop();
    Start(true);
    const GfxDeviceClient* client = dynamic_cast<GfxDeviceClient*>(device);
    // A fatal failure inside Start only leaves Start, so the test checks for itself that it got a
    // client with a render thread. The cast of a null device gives null as well.
    ASSERT_TRUE(client != nullptr && client->IsThreaded());
    const std::vector<std::string> threads = SpriteGoldenThreadNames();
    EXPECT_NE(std::find(threads.begin(), threads.end(), "TavixGfxDeviceW"), threads.end())
        << "the render thread, named within the system's 15 characters";
    const std::vector<GoldenImage> threaded = drawScenes();
    ASSERT_EQ(direct.size(), threaded.size());
    // Labels for failure messages, in the order drawScenes pushes its frames.
    const char* const scenes[] = {"flips", "tints", "material tint", "crowd", "polygons"};
    for (size_t i = 0; i < direct.size(); ++i)
    {
        // Two empty frames would compare equal, so the size is checked first.
        ASSERT_EQ(direct[i].rgba.size(), size_t(kSide) * kSide * 4) << scenes[i];
        EXPECT_TRUE(direct[i].rgba == threaded[i].rgba) << scenes[i];
    }
}

// The scenes on the Metal device, their frames replayed on Mesa's OpenGL
// ES through the shader's Metal programs and their GLSL twins, match the
// OpenGL ES goldens within the goldens' tolerances.
TEST_F(SpriteGoldenTest, TheMetalDeviceReplayedMatchesTheGoldens)
{
    Stop();
    // An ASSERT that fails inside Start returns only from there; this wrapper makes it end the
    // test too.
    ASSERT_NO_FATAL_FAILURE(Start(false, true));
    struct Scene
    {
        // Also the file name of the golden, without its extension.
        const char* name;
        std::vector<SpriteSpec> sprites;
        bool batched;
        bool tinted;
    };
    const Scene scenes[] = {
        {"flips", kFlips, false, false},
        {"tints", kTints, false, false},
        {"material_tint", kTints, false, true},
        {"crowd", Crowd(), true, false},
    };
    for (const Scene& scene : scenes)
    {
        AddSprites(scene.sprites);
        // Set for each scene, tinted or not, so the tint of material_tint does not carry over into
        // the crowd.
        material->SetColor(InternShaderPropertyName("_Color"),
                           scene.tinted ? ColorRGBAf(0.5f, 0.75f, 1.0f, 0.75f) : ColorRGBAf(1, 1, 1, 1));
        const GoldenImage frame = Draw(scene.batched);
        ClearSprites();
        GoldenImage golden;
        ASSERT_TRUE(ReadGoldenPNG(std::string(TAVIX_GOLDEN_SOURCE_DIR) + "/sprites/" + scene.name + ".png", golden));
        // The frame passes within a tolerance here, not pixel for pixel as in the render thread's
        // test.
        const GoldenDifference difference = CompareGoldenImages(golden, frame, GoldenTolerance());
        EXPECT_TRUE(difference.passed) << scene.name << ": within " << difference.within << ", largest "
                                       << difference.maximum << ", mean " << difference.mean;
    }
    // Start reset these counters, so a positive count shows that the scenes did go through the
    // replay, and a zero below that it turned no draw away.
    EXPECT_GT(GetMetalReplayStats().draws, 0);
    EXPECT_EQ(0, GetMetalReplayStats().refusedDraws);
}
