/*
 * Follows flares from single quads up to the light and camera components that feed the manager.
 * The geometry tests call the cell and quad functions directly, with no device. The others go
 * through FlareManager: AddFlare hands out a slot, AddCamera gives a camera one brightness value
 * per slot, UpdateVisibility fades the current camera's values by occlusion, and RenderFlares
 * draws the visible flares in batches by texture. A camera that was not added has no values, so
 * nothing is updated for it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Effects/FlareLayer.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/SharedLightData.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/Time/TimeManager.h"
#include "tests/Effects/EffectsTestSupport.h"

namespace
{
// The quad WriteFlareElementVertices writes.
std::vector<EffectVertex> ElementQuad(const FlareElement& element, const Vector3f& view, float intensity,
                                      int32_t layout = 0)
{
    // The zero texel size removes the inset, so UVs come out at the exact cell edges, such as 1.0
    // and 0.5. White leaves the intensity as the one thing that changes the colour.
    std::vector<EffectVertex> out(4);
    WriteFlareElementVertices(element, view, intensity, ColorRGBAf(1, 1, 1, 1), layout, Vector2f(0, 0), false,
                              out.data());
    return out;
}
}

TEST(FlareGeometryTest, TextureLayoutsPickTheirCellsInsetByHalfATexel)
{
    const float h = 1.0f / 512.0f;  // half a texel of a 256 x 256 texture
    struct Case
    {
        int32_t layout, index;
        FlareCell cell;
    };
    // Cells read u0, u1, v0, v1. From layout 2 up, layout n is a grid of n - 1 cells a side,
    // counted along u first: layout 5 is 4 x 4, so index 6 is column 2, row 1, giving u from 0.5
    // to 0.75 and v from 0.25 to 0.5. Layouts 0 and 1 have cells of mixed sizes. In layout 1 the
    // two bigger cells listed are inset at their high edges alone, index 10 on all four.
    const Case cases[] = {
        {0, 0, {h, 1 - h, h, 0.5f - h}},
        {0, 1, {h, 0.5f - h, 0.5f + h, 0.75f - h}},
        {0, 4, {0.5f + h, 1 - h, 0.75f + h, 1 - h}},
        {1, 0, {0, 1 - h, 0, 0.5f - h}},
        {1, 2, {0, 0.5f - h, 0.75f, 1 - h}},
        {1, 10, {0.75f + h, 1 - h, 0.875f + h, 1 - h}},
        {2, 0, {h, 1 - h, h, 1 - h}},
        {3, 3, {0.5f + h, 1 - h, 0.5f + h, 1 - h}},
        {5, 6, {0.5f + h, 0.75f - h, 0.25f + h, 0.5f - h}},
        // Above 5 the grid goes on: layout 7 is 6 x 6.
        {7, 7, {1.0f / 6 + h, 2.0f / 6 - h, 1.0f / 6 + h, 2.0f / 6 - h}},
        {7, 35, {5.0f / 6 + h, 1 - h, 5.0f / 6 + h, 1 - h}},
        // Out-of-range input stays within the texture.
        {-3, -2, {h, 1 - h, h, 1 - h}},
    };
    for (const Case& c : cases)
    {
        // The inset keeps filtering at a cell's border from mixing in the neighbouring cell.
        const FlareCell cell = GetFlareTextureCell(c.layout, c.index, h, h);
        EXPECT_NEAR(c.cell.u0, cell.u0, 1e-6f) << c.layout << "/" << c.index;
        EXPECT_NEAR(c.cell.u1, cell.u1, 1e-6f) << c.layout << "/" << c.index;
        EXPECT_NEAR(c.cell.v0, cell.v0, 1e-6f) << c.layout << "/" << c.index;
        EXPECT_NEAR(c.cell.v1, cell.v1, 1e-6f) << c.layout << "/" << c.index;
    }
    // Plain decimals check the result apart from the table, whose entries are built from the same
    // h that is passed in.
    EXPECT_NEAR(0.00195f, GetFlareTextureCell(0, 0, h, h).u0, 1e-5f);
    EXPECT_NEAR(0.49805f, GetFlareTextureCell(0, 0, h, h).v1, 1e-5f);
}

TEST(FlareGeometryTest, AnElementSitsOnTheLineTowardsTheViewAxisAtTheFlaresDepth)
{
    FlareElement element;
    // An element's centre is the flare's x and y times (1 - position): 0 lies on the flare itself,
    // 1 on the view axis, and 0.5 turns (3, 4) into (1.5, 2).
    element.position = 0.5f;
    element.size = 10.0f;
    const std::vector<EffectVertex> quad = ElementQuad(element, Vector3f(3, 4, -10), 0.5f);
    // h = 10 x -10 x 0.01 = -1 around the centre (1.5, 2, -10).
    const float corners[4][2] = {{2.5f, 3.0f}, {0.5f, 3.0f}, {0.5f, 1.0f}, {2.5f, 1.0f}};
    // View z is negative in front of the camera, so h is negative too, and the first corner,
    // centre minus h, is the one with the larger x and y.
    for (int32_t i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(corners[i][0], quad[i].x) << i;
        EXPECT_FLOAT_EQ(corners[i][1], quad[i].y) << i;
        EXPECT_FLOAT_EQ(-10.0f, quad[i].z) << i;
    }
    // Intensity 0.5 in gamma: 0.73536 of the element colour.
    const ColorRGBA32 expected = ConvertColorToRGBA32(ColorRGBAf(0.73536f, 0.73536f, 0.73536f, 0.73536f));
    EXPECT_EQ(expected.GetUInt32(), quad[0].color);
    // UVs: (U1, 1 - V0), (U0, 1 - V0), (U0, 1 - V1), (U1, 1 - V1) of cell 0.
    EXPECT_FLOAT_EQ(1.0f, quad[0].u);
    EXPECT_FLOAT_EQ(1.0f, quad[0].v);
    EXPECT_FLOAT_EQ(0.0f, quad[2].u);
    EXPECT_FLOAT_EQ(0.5f, quad[2].v);

    // Zoomed by the intensity, turned along the flare line.
    element.zoom = true;
    element.rotate = true;
    const std::vector<EffectVertex> turned = ElementQuad(element, Vector3f(3, 4, -10), 0.5f);
    // h = -0.5; a = (0.6, 0.8) x 1.4 h = (-0.42, -0.56).
    EXPECT_FLOAT_EQ(1.5f + 0.42f, turned[0].x);
    EXPECT_FLOAT_EQ(2.0f + 0.56f, turned[0].y);
    EXPECT_FLOAT_EQ(1.5f - 0.56f, turned[1].x);
    EXPECT_FLOAT_EQ(2.0f + 0.42f, turned[1].y);
}

TEST_F(EffectsTest, FlareHandlesAreSlotsReusedWithTheirValuesRestartedForEveryCamera)
{
    FlareManager& flares = FlareManager::Get();
    // Only an address to serve as a second key. It points to no camera, so it may be compared but
    // must not be dereferenced.
    const Camera* other = reinterpret_cast<const Camera*>(this);
    // One camera is added before the flares and the other after them; both must end up with a
    // value for each flare.
    flares.AddCamera(camera);
    EXPECT_EQ(0, flares.AddFlare());
    EXPECT_EQ(1, flares.AddFlare());
    flares.AddCamera(other);
    // A reference into the manager's list, so its checks come before the next AddFlare, which may
    // move the entries.
    const FlareEntry& fresh = flares.GetEntries()[1];
    EXPECT_EQ(-1, fresh.layers);
    EXPECT_EQ(-1, fresh.ignoreLayers);
    EXPECT_EQ(3.0f, fresh.fadeSpeed);
    EXPECT_EQ(0.0f, fresh.brightness);
    // The values 0.7 and 0.4 set below are there to be wiped: the zeros read after slot 0 is
    // reused show that AddFlare restarts the slot for both cameras.
    ASSERT_EQ(2u, flares.FindBrightness(camera)->size());
    (*flares.FindBrightness(camera))[0] = 0.7f;
    (*flares.FindBrightness(other))[0] = 0.4f;
    // Deleting only frees the slot. Flare 1 keeps its handle, and the next AddFlare returns 0
    // instead of 2.
    flares.DeleteFlare(0);
    EXPECT_FALSE(flares.GetEntries()[0].used);
    EXPECT_EQ(0, flares.AddFlare());
    EXPECT_TRUE(flares.GetEntries()[0].used);
    EXPECT_EQ(0.0f, (*flares.FindBrightness(camera))[0]);
    EXPECT_EQ(0.0f, (*flares.FindBrightness(other))[0]);
    flares.RemoveCamera(other);
    flares.RemoveCamera(other);  // a second time: nothing
    EXPECT_EQ(nullptr, flares.FindBrightness(other));
}

TEST_F(EffectsTest, FlaresFadeInInOneRenderAndOutInTwoOutsidePlay)
{
    ASSERT_EQ(nullptr, GetTimeManagerPtr()) << "no time manager: the fade step is the whole fade speed";
    effects_test::StubRaycast raycast;
    SetIRaycast(&raycast);
    Texture2D* texture = MakeTexture(256, 256);
    const int32_t visible = AddFlare(MakeFlare(texture), Vector3f(0, 0, 10));
    const int32_t occluded = AddFlare(MakeFlare(texture), Vector3f(1, 0, 10));
    // Half way to the second flare is (0.5, 0, 5), on that flare's ray at about 5 of 10 units. It
    // lies 0.5 beside the first flare's ray, beyond the stub's 0.1, so the first flare stays
    // visible.
    raycast.blockers.push_back(Vector3f(1, 0, 10) * 0.5f);
    FlareManager::Get().AddCamera(camera);
    (*FlareManager::Get().FindBrightness(camera))[size_t(occluded)] = 1.0f;

    // With fade speed 1 a visible flare gains the whole step and an occluded one loses half of it,
    // so 1 goes to 0.5 and then to 0.
    FlareManager::Get().UpdateVisibility();
    EXPECT_EQ(1.0f, Brightness(visible));
    EXPECT_EQ(0.5f, Brightness(occluded));
    EXPECT_EQ(~6, raycast.lastLayerMask.load()) << "the ignored layers do not occlude";
    FlareManager::Get().UpdateVisibility();
    EXPECT_EQ(1.0f, Brightness(visible));
    EXPECT_EQ(0.0f, Brightness(occluded));
}

TEST_F(EffectsTest, OcclusionTestsTheViewportAndTheFarPlaneBeforeAnyRay)
{
    effects_test::StubRaycast raycast;
    SetIRaycast(&raycast);
    Flare* flare = MakeFlare(MakeTexture(16, 16));
    struct Case
    {
        const char* name;
        Vector3f position;
        bool directional;
        float expected;
        // Rays expected for the flare; 0 shows that an earlier test settled the answer without a
        // cast.
        int32_t rays;
    };
    // For a directional flare the vector is the way the light travels, so (0, 0, -1) puts the
    // source straight ahead at +z, and (1, 0, -0.1) puts it about 84 degrees to the left. The far
    // plane is the 100 set by the fixture, which z 150 exceeds.
    const Case cases[] = {
        {"in view", {0, 0, 10}, false, 1.0f, 1},
        {"left of the view", {-50, 0, 10}, false, 0.0f, 0},
        {"beyond the far plane", {0, 0, 150}, false, 0.0f, 0},
        // A directional source ignores the far plane.
        {"directional", {0, 0, -1}, true, 1.0f, 1},
        {"directional off the view", {1, 0, -0.1f}, true, 0.0f, 0},
        // Exactly at the camera: no viewport point and no direction to cast
        // along; taken as visible.
        {"at the camera", {0, 0, 0}, false, 1.0f, 0},
    };
    for (const Case& c : cases)
    {
        // A new manager for each case keeps the previous flare from casting rays that would be
        // counted here. The flare object itself is reused, as the fixture owns it.
        ResetFlares();
        const int32_t handle = AddFlare(flare, c.position, c.directional);
        FlareManager::Get().AddCamera(camera);
        (*FlareManager::Get().FindBrightness(camera))[size_t(handle)] = 0.5f;
        raycast.calls = 0;
        FlareManager::Get().UpdateVisibility();
        // The value starts at 0.5, so that one update shows either direction: up by 1 and held at
        // 1, or down by 0.5 to 0.
        const float faded = c.expected == 1.0f ? 1.0f : 0.0f;
        EXPECT_EQ(faded, Brightness(handle)) << c.name;
        EXPECT_EQ(c.rays, raycast.calls.load()) << c.name;
    }
}

TEST_F(EffectsTest, WithoutARaycastNothingOccludesAndWithoutACameraEntryNothingRuns)
{
    const int32_t handle = AddFlare(MakeFlare(MakeTexture(16, 16)), Vector3f(0, 0, 10));
    FlareManager::Get().UpdateVisibility();  // the camera has no values yet
    EXPECT_EQ(nullptr, FlareManager::Get().FindBrightness(camera));
    // SetUp left the raycast null, so a flare inside the view counts as unoccluded and reaches
    // full brightness in one update.
    FlareManager::Get().AddCamera(camera);
    FlareManager::Get().UpdateVisibility();
    EXPECT_EQ(1.0f, Brightness(handle));
}

TEST_F(EffectsTest, VisibleFlaresDrawTheirElementsAsQuadsOneDrawPerTexture)
{
    Texture2D* a = MakeTexture(256, 256);
    Texture2D* b = MakeTexture(64, 64);
    // Batches join flares that share a texture: 2 + 3 elements over the first make 5 quads or 20
    // vertices, and the single element over the second adds 4 more, starting at vertex 20.
    AddFlare(MakeFlare(a, 2), Vector3f(0, 0, 10));
    AddFlare(MakeFlare(a, 3), Vector3f(1, 1, 10));
    AddFlare(MakeFlare(b, 1), Vector3f(-1, 1, 10));
    AddFlare(MakeFlare(b, 0), Vector3f(-1, -1, 10));  // takes part, adds nothing
    FlareManager::Get().AddCamera(camera);
    // Taken as a copy, so that the later comparison shows whether RenderFlares put the view matrix
    // back.
    const Matrix4x4f view = device.GetViewMatrix();
    device.ClearLog();
    FlareManager::Get().RenderFlares();

    // The first number in the logged call is the count of jobs; six quads fit into one.
    EXPECT_EQ(1u, DeviceCalls("ScheduleDynamicVBOGeometryJobs(1, 2)").size());
    ASSERT_EQ(2u, device.GetDraws().size());
    EXPECT_EQ(20u, device.GetDraws()[0].vertexCount);
    EXPECT_EQ(0u, device.GetDraws()[0].firstVertex);
    EXPECT_EQ(4u, device.GetDraws()[1].vertexCount);
    EXPECT_EQ(20u, device.GetDraws()[1].firstVertex);
    EXPECT_EQ(0, std::memcmp(&view, &device.GetViewMatrix(), sizeof(view)));
    // The last batch's texture is the pass context's "_FlareTexture".
    const int32_t name = InternShaderPropertyName("_FlareTexture");
    const ShaderPropertySheet& globals = GetDefaultPassContext().properties;
    const int32_t offset = globals.FindPropertyOffset(name);
    ASSERT_GE(offset, 0);
    EXPECT_EQ(b->GetTextureID(), globals.GetTextureRecord(offset).textureID);
}

TEST_F(EffectsTest, AFlareOfMoreThan64ElementsGoesOnOverFurtherBlocks)
{
    Texture2D* texture = MakeTexture(32, 32);
    struct Case
    {
        int32_t elements;
        const char* jobs;
    };
    // A block holds 64 elements and makes one job. The small flare uses one block; 65 elements
    // need 64 + 1, so 3 jobs in all, and 130 need 64 + 64 + 2, so 4.
    for (const Case& c : {Case{65, "ScheduleDynamicVBOGeometryJobs(3, 2)"}, Case{130, "ScheduleDynamicVBOGeometryJobs(4, 2)"}})
    {
        ResetFlares();
        // A small flare first, so the big one starts a block of its own.
        AddFlare(MakeFlare(texture, 2), Vector3f(0, 0, 10));
        Flare* big = MakeFlare(texture, c.elements);
        AddFlare(big, Vector3f(1, 0, 10));
        FlareManager::Get().AddCamera(camera);
        // This also drops the recorded draws, or the second case would find two of them below.
        device.ClearLog();
        FlareManager::Get().RenderFlares();
        EXPECT_EQ(1u, DeviceCalls(c.jobs).size()) << c.elements;
        ASSERT_EQ(1u, device.GetDraws().size()) << c.elements;
        const RecordedDraw& draw = device.GetDraws()[0];
        ASSERT_EQ(uint32_t(4 * (2 + c.elements)), draw.vertexCount) << c.elements;
        // Every element's quad is written: the last one's centre lies on
        // its line at (1 - p) x.
        const std::vector<EffectVertex> vertices = VerticesOf(draw);
        // For 65 elements p is 64/65, so the last centre has x = 1/65. Corners 0 and 2 are
        // opposite, so their average is the centre whatever the quad's size.
        const float p = float(c.elements - 1) / float(c.elements);
        const EffectVertex* last = &vertices[vertices.size() - 4];
        EXPECT_NEAR((1.0f - p) * 1.0f, (last[0].x + last[2].x) * 0.5f, 1e-5f) << c.elements;
        EXPECT_FLOAT_EQ(-10.0f, last[0].z) << c.elements;
    }
}

TEST_F(EffectsTest, NoVisibleFlareSchedulesNothingAndLeavesTheMatrices)
{
    AddFlare(MakeFlare(MakeTexture(16, 16)), Vector3f(50, 0, 10));  // outside the view
    FlareManager::Get().AddCamera(camera);
    // A world matrix other than identity would show a reset that was not undone.
    Matrix4x4f world;
    world.SetTranslate(Vector3f(4, 5, 6));
    device.SetWorldMatrix(world);
    device.ClearLog();
    FlareManager::Get().RenderFlares();
    EXPECT_TRUE(DeviceCalls("Schedule").empty());
    EXPECT_TRUE(DeviceCalls("SetViewMatrix").empty());
    EXPECT_TRUE(DeviceCalls("SetWorldMatrix").empty());
    EXPECT_TRUE(device.GetDraws().empty());
    EXPECT_EQ(0, std::memcmp(&world, &device.GetWorldMatrix(), sizeof(world)));
}

TEST_F(EffectsTest, TheFlareLayerRegistersItsCameraAndDrawsOnlyWhileEnabled)
{
    // Adding the component is enough to give its camera values in the manager; the test does not
    // call AddCamera.
    FlareLayer* layer = static_cast<FlareLayer*>(AddComponentByName(*camera->GetGameObjectPtr(), "FlareLayer"));
    ASSERT_NE(nullptr, layer);
    ASSERT_NE(nullptr, FlareManager::Get().FindBrightness(camera));
    AddFlare(MakeFlare(MakeTexture(16, 16)), Vector3f(0, 0, 10));
    RenderCameraFlareLayer(*camera);
    EXPECT_EQ(1u, device.GetDraws().size());
    layer->SetEnabled(false);
    EXPECT_EQ(nullptr, FlareManager::Get().FindBrightness(camera));
    RenderCameraFlareLayer(*camera);
    // The log was not cleared, so a count still at 1 means the second call drew nothing.
    EXPECT_EQ(1u, device.GetDraws().size());

    // Without a camera beside it the key is null, which no camera matches.
    FlareLayer* loose = static_cast<FlareLayer*>(
        Object::Produce(kClassFlareLayer, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    objects.push_back(loose);
    // With no game object there is no camera to find, so the manager stores the values under a
    // null key, and the real camera stays unregistered.
    loose->AddToManager();
    EXPECT_NE(nullptr, FlareManager::Get().FindBrightness(nullptr));
    EXPECT_EQ(nullptr, FlareManager::Get().FindBrightness(camera));
}

TEST_F(EffectsTest, ALightReachesBothManagersThroughItsSeam)
{
    GameObject* go = CreateGameObjectWithComponents("Light", "Transform", "Light", nullptr);
    gameObjects.push_back(go);
    go->GetTransform().SetPosition(Vector3f(1, 2, 3));
    Light* light = go->QueryComponent<Light>();
    SharedLightData& data = light->GetWritableLightData();
    data.drawHalo = 1;
    data.flare = MakeFlare(MakeTexture(16, 16))->GetInstanceID();
    // Hands the edited light data on to the managers; both entries checked below come from this
    // call.
    light->Precalc();

    ASSERT_EQ(1u, GetHaloManager().GetHalos().size());
    EXPECT_EQ(Vector3f(1, 2, 3), GetHaloManager().GetHalos()[0].position);
    // SetUp destroyed the flare manager, so finding one without asking for its creation shows that
    // the light made it.
    FlareManager* flares = FlareManager::GetIfExists();
    ASSERT_NE(nullptr, flares);
    ASSERT_EQ(1u, flares->GetEntries().size());
    EXPECT_EQ(data.flare, flares->GetEntries()[0].flare);
    EXPECT_EQ(Vector3f(1, 2, 3), flares->GetEntries()[0].position);
    EXPECT_EQ(6, flares->GetEntries()[0].ignoreLayers);

    light->SetEnabled(false);
    // The two managers forget differently: the halo's record is removed, while the flare's slot
    // stays in the list marked unused.
    EXPECT_TRUE(GetHaloManager().GetHalos().empty());
    EXPECT_FALSE(flares->GetEntries()[0].used);
}
