// Shadow maps on the recording device: size, format and budget with made-up
// device capabilities; cascade splits; the device pass per light type (cube
// faces, cascade viewports, bias values, the light's command buffers).

#include <algorithm>

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderingCommandBuffer.h"
#include "Runtime/Lighting/ActiveLights.h"
#include "Runtime/Lighting/LightingRenderLoop.h"
#include "Runtime/Lighting/ShadowCasterCulling.h"
#include "Runtime/Lighting/ShadowMapCache.h"
#include "Runtime/Lighting/ShadowMaps.h"
#include "Runtime/Lighting/ShadowProjections.h"
#include "Runtime/Lighting/SharedLightData.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TempBufferPool.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "tests/Camera/RenderTestSupport.h"
#include "tests/Lighting/LightingTestSupport.h"

namespace
{
// The caller picks the video memory, and the other limits set here are generous. The struct comes
// back by value, so a test can switch off a format or lower a limit on its own copy without
// touching the capabilities of the recording device.
GraphicsCaps ShadowMapTestCaps(float videoMemoryMB)
{
    GraphicsCaps caps;
    caps.videoMemoryMB = videoMemoryMB;
    caps.maxRenderTextureSize = 8192;
    caps.maxCubeMapSize = 8192;
    caps.hasRenderToCubemap = true;
    caps.hasNativeShadowMap = true;
    // The loop variable has to be a reference: with a plain bool the flags in the array would stay
    // as they were.
    for (bool& supported : caps.supportsRenderTextureFormat)
        supported = true;
    return caps;
}
}

TEST(ShadowMapSize, FollowsTheViewTheLightsRectangleTheLevelAndTheDevice)
{
    // One row is one call of ComputeShadowMapSize. The rectangle is in fractions of the view: in
    // the spot row with shift 1, a width of 0.25 in a view 1024 wide is 256 pixels, the 512 in its
    // note is twice that, and the shift halves it to the expected 256.
    struct Case
    {
        int32_t type;
        int32_t shift;
        Vector2f view;
        Rectf rect;
        float videoMemory;
        int32_t maxRenderTexture;
        int32_t expected;
    };
    // The lower limits hold after the shift. A shift of 3 would turn a minimum of 32 into 4, yet
    // the tiny views end at 32 for the directional light and at 16 for the spot light.
    const Case cases[] = {
        {kLightDirectional, 0, {1136, 640}, {}, 1024, 8192, 4096},  // p2(4316) = 8192, capped
        {kLightDirectional, 0, {1136, 640}, {}, 256, 8192, 2048},   // below 480 MB
        {kLightDirectional, 0, {1136, 640}, {}, 1024, 1024, 1024},  // the largest render texture
        {kLightDirectional, 3, {4, 4}, {}, 1024, 8192, 32},         // never below 32
        {kLightSpot, 1, {1024, 768}, {0, 0, 0.25f, 0.1f}, 1024, 8192, 256},  // p2(512) >> 1
        {kLightPoint, 0, {1024, 768}, {0, 0, 0.5f, 0.2f}, 1024, 8192, 512},
        {kLightPoint, 0, {1024, 768}, {0, 0, 4.0f, 4.0f}, 256, 8192, 512},   // capped below 480 MB
        {kLightSpot, 3, {10, 10}, {0, 0, 0.1f, 0.1f}, 1024, 8192, 16},
        {kLightArea, 0, {1024, 768}, {}, 1024, 8192, 128},
    };
    for (const Case& c : cases)
    {
        // Built anew for every row, so the lowered texture limit of one row can't carry over into
        // the next.
        GraphicsCaps caps = ShadowMapTestCaps(c.videoMemory);
        caps.maxRenderTextureSize = c.maxRenderTexture;
        // EXPECT rather than ASSERT lets the remaining rows run after a mismatch; the type, shift
        // and view width in the message tell which row it was.
        EXPECT_EQ(c.expected, ComputeShadowMapSize(c.type, c.shift, c.view, c.rect, caps))
            << c.type << " " << c.shift << " " << c.view.x;
    }
}

// The steps share one set of capabilities and one point light header, and flags switched off early
// stay off. By the end formats 12, 14 and 15 are gone, so a new step has to be added with an eye
// to what the earlier ones left behind.
TEST(ShadowMapFormat, PointLightsNeedCubesTwoCascadesHalveTheHeight)
{
    GraphicsCaps caps = ShadowMapTestCaps(1024);
    ShadowMapJobHeader header;
    header.lightType = kLightPoint;
    header.width = header.height = 512;
    caps.needsColor8PointLightShadows = true;
    ASSERT_TRUE(ChooseShadowMapFormat(header, caps));
    EXPECT_EQ(0, header.format);
    EXPECT_TRUE(header.isCube);
    caps.needsColor8PointLightShadows = false;
    ASSERT_TRUE(ChooseShadowMapFormat(header, caps));
    EXPECT_EQ(14, header.format);
    // Both 14 and 12 have to go before 15 is the answer; with 15 gone as well the choice fails and
    // the function returns false.
    caps.supportsRenderTextureFormat[14] = false;
    caps.supportsRenderTextureFormat[12] = false;
    ASSERT_TRUE(ChooseShadowMapFormat(header, caps));
    EXPECT_EQ(15, header.format);
    caps.supportsRenderTextureFormat[15] = false;
    EXPECT_FALSE(ChooseShadowMapFormat(header, caps));
    // Format 0 was accepted at the top with the same color8 flag, so the failure here comes from
    // the missing cube rendering alone.
    caps.hasRenderToCubemap = false;
    caps.needsColor8PointLightShadows = true;
    EXPECT_FALSE(ChooseShadowMapFormat(header, caps));

    ShadowMapJobHeader directional;
    directional.lightType = kLightDirectional;
    directional.width = directional.height = 2048;
    // Two cascades need a map twice as wide as high: the height is halved in the header itself,
    // from 2048 to 1024. The caller therefore has to read the size back after the format was
    // chosen.
    directional.cascadeCount = 2;
    ASSERT_TRUE(ChooseShadowMapFormat(directional, caps));
    EXPECT_EQ(1024, directional.height);
    EXPECT_EQ(3, directional.format);
    EXPECT_FALSE(directional.isCube);
    caps.hasNativeShadowMap = false;
    // The header still has the height 1024 from the call before. Four cascades leave it alone, so
    // 1024 here means that no second halving took place. Without native shadow maps the format
    // changes from 3 to 1.
    directional.cascadeCount = 4;
    ASSERT_TRUE(ChooseShadowMapFormat(directional, caps));
    EXPECT_EQ(1, directional.format);
    EXPECT_EQ(1024, directional.height);
}

TEST(ShadowMapBudget, HalvesUntilItFitsAndDropsMapsBelowFivePixels)
{
    ShadowMapJobHeader header;
    header.format = 0;
    header.width = header.height = 2048;
    // 2048^2 x (4 + 2) bytes = 24 MB; 0.3 x 64 MB = 19.2 MB: one halving.
    EXPECT_TRUE(FitShadowMapToBudget(header, 64.0f, 0));
    // After the halving the map takes 1024 x 1024 x 6 bytes = 6 MB, which fits under 19.2 MB, so
    // the loop stops there.
    EXPECT_EQ(1024, header.width);
    EXPECT_EQ(1024, header.height);
    // The function writes the fitted size into the header, so it has to be set back to 2048 before
    // the next budget is tried. With 1024 MB the limit is about 307 MB and the 24 MB map stays
    // whole.
    header.width = header.height = 2048;
    EXPECT_TRUE(FitShadowMapToBudget(header, 1024.0f, 0));
    EXPECT_EQ(2048, header.width);
    // More in use than the estimate: the limit is negative, the map halves
    // below 10 once more and is dropped.
    header.width = header.height = 2048;
    // The video memory is given in megabytes but the amount in use in bytes: 64 << 20 is 67108864.
    // No size fits a negative limit, so the width runs 2048, 1024 and so on down to 16, 8 and 4,
    // the first one below 5.
    EXPECT_FALSE(FitShadowMapToBudget(header, 16.0f, int64_t(64) << 20));
    EXPECT_LT(header.width, 5);
}

TEST(ShadowMapSplits, CascadeSplitsFollowTheQualityFractions)
{
    // The function takes the quality level as a pointer, so a plain local level will do and no
    // settings manager has to be installed.
    QualitySetting quality;
    quality.shadowCascade4Split = Vector3f(0.067f, 0.2f, 0.467f);
    quality.shadowCascade2Split = 0.33f;
    ShadowMapJobHeader four;
    ComputeShadowCascadeSplits(four, 4, 0.3f, 150.0f, &quality);
    // A split is near + fraction x (far - near). With 149.7 between the planes, 0.067 gives 0.3 +
    // 10.03 = 10.33 and 0.467 gives 0.3 + 69.91 = 70.21. The first entry is the near plane and the
    // last the far plane.
    const float expected4[5] = {0.3f, 10.33f, 30.24f, 70.21f, 150.0f};
    for (int32_t k = 0; k < 5; ++k)
        EXPECT_NEAR(expected4[k], four.splitDistances[k], 0.01f) << k;
    EXPECT_EQ(4, four.cascadeCount);
    ShadowMapJobHeader two;
    ComputeShadowCascadeSplits(two, 2, 0.3f, 150.0f, &quality);
    // 0.3 + 0.33 x 149.7 = 49.70.
    EXPECT_NEAR(49.70f, two.splitDistances[1], 0.01f);
    EXPECT_NEAR(150.0f, two.splitDistances[2], 1e-4f);
    // Entries past the last cascade still get rising values, one percent further each time: 150 x
    // 1.01 = 151.5, and 1.01 x 1.01 = 1.0201 for the fraction two places beyond 1. The matrix of
    // the unused third cascade is zero.
    EXPECT_NEAR(151.5f, two.splitDistances[3], 1e-3f);
    EXPECT_NEAR(1.0201f, two.splitFractions[4], 1e-5f);
    for (int32_t i = 0; i < 16; ++i)
        EXPECT_EQ(0.0f, two.worldToShadow[2].GetPtr()[i]);
}

namespace
{
// Renders shadow maps for real, but on a device that logs its calls. Prepared does the work that
// comes before drawing, a test then calls RenderShadowMap or a whole render loop, and the log, the
// recorded draws and the shader built-ins show what happened.
class ShadowMapDeviceTest : public CameraRenderTest
{
protected:
    void SetUp() override
    {
        CameraRenderTest::SetUp();
        GraphicsCaps& caps = EnableRenderTextures();
        caps.hasRenderToCubemap = true;
        caps.hasNativeShadowMap = true;
        caps.maxCubeMapSize = 4096;
        caps.hasShadowSamplers = true;
        CreateTempBufferPool();
        InstallLightingRenderLoop();
        // Taken after the base class, the pool and the render loop are set up, so that what they
        // created counts as already there when TearDown destroys the objects created since.
        m_Before = LiveInstanceIDs();
        quality = static_cast<QualitySettings*>(
            Object::Produce(kClassQualitySettings, 0, kMemManager, kCreateObjectDefault));
        quality->Reset();
        // Level() goes through quality, so these lines can't move above the place where the object
        // is produced.
        Level().shadows = 1;
        Level().shadowProjection = 0;
        Level().shadowDistance = 50.0f;
        SetManagerPtrInContext(ManagerContext::kQualitySettings, quality);
        camera->SetFov(60.0f);
        // Prepared passes the near plane 0.3 and the shadow distance 50 as plain numbers to the
        // split computation. A change here or in the shadow distance has to be made there too.
        camera->SetNear(0.3f);
        camera->SetFar(100.0f);
        casterShader = MakeShader({"", "ShadowCaster"});
    }
    void TearDown() override
    {
        // Headers go first: their node queues refer to material data and they hold raw pointers to
        // the light records. They came from Create, so they are released and not deleted.
        for (ShadowMapJobHeader* header : headers)
            header->Release();
        headers.clear();
        for (SharedLightData* light : lightData)
        {
            // Release gives back just the reference Prepared acquired, and the light is still
            // alive at this point. Emptying its list frees the command buffers now instead of
            // leaving them to the light's own end.
            light->commandBuffers.RemoveAll();
            light->Release();
        }
        lightData.clear();
        // The context keeps a bare pointer, so the slot is emptied before the object it points to
        // is destroyed.
        SetManagerPtrInContext(ManagerContext::kQualitySettings, nullptr);
        Object::DestroySingleObject(quality);
        GetTempBufferPool()->ReleaseAll();
        DestroyTempBufferPool();
        for (Material* material : materials)
            Object::DestroySingleObject(material);
        materials.clear();
        shaders.clear();
        DestroyObjectsCreatedSince(m_Before);
        CameraRenderTest::TearDown();
    }
    // Returns a reference into the settings, so an assignment such as Level().pixelLightCount = 4
    // changes the current level in place.
    QualitySetting& Level() { return quality->GetLevelsForWriting()[size_t(quality->GetCurrentIndex())]; }

    // A header with its projections computed, for a light whose caster is
    // a box at the centre, drawn into a size x size map.
    ShadowMapJobHeader& Prepared(int32_t type, const Vector3f& position, const Vector3f& forward, int32_t size,
                                 int32_t cascades)
    {
        Light* light = MakeTestLight(type, position, forward);
        // The shadow type is written before the data is acquired, so the block the header's record
        // points to already has shadows switched on.
        light->GetWritableLightData().shadows.m_Type = 1;
        SharedLightData* data = light->AcquireLightData();
        lightData.push_back(data);
        headers.push_back(ShadowMapJobHeader::Create());
        ShadowMapJobHeader& header = *headers.back();
        // The header stores a raw pointer to its record. Holding each record through unique_ptr
        // keeps its address fixed when a second call of Prepared makes the vector grow.
        records.push_back(std::make_unique<ActiveLight>());
        records.back()->light = data;
        header.light = records.back().get();
        SetupShadowCullData(*camera, camera->GetPosition(), nullptr, -1, parameters, header.cullData);
        header.cameraFieldOfView = camera->GetFov();
        header.cameraAspect = camera->GetAspect();
        header.lightType = type;
        header.width = header.height = size;
        // Must come before the format is chosen: it sets cascadeCount, and ChooseShadowMapFormat
        // halves the height when that is 2.
        ComputeShadowCascadeSplits(header, cascades, 0.3f, 50.0f, &Level());
        ChooseShadowMapFormat(header, GetGraphicsCaps());
        DrawRecorder& caster = MakeRecorder("caster", MakeMaterial(casterShader));
        caster.MoveTo(AABB(Vector3f(0, 0, 8), Vector3f(0.5f, 0.5f, 0.5f)));
        // Brings the transform info up to date after the move; both the render node and the world
        // bounds read further down depend on it.
        caster.RefreshTransformInfo();
        caster.AddAsRenderNode(header.nodeQueue, uint32_t(kCullingNodeListCount), 0, -1);
        // This box has no renderer behind it. It widens the caster bounds to x -30 to 30 and z -10
        // to 50, but adds nothing to the node queue, so the caster remains the one thing that can
        // be drawn.
        ground.Encapsulate(MinMaxAABB(AABB(Vector3f(0, -1, 20), Vector3f(30, 0.5f, 30))));
        ground.Encapsulate(MinMaxAABB(caster.GetTransformInfoData().worldAABB));
        header.casterBounds = &ground;
        // Comes last because it works from what was filled in above: the light, the cull data, the
        // splits, the map size, the node queue and the caster bounds.
        ComputeShadowProjections(header);
        return header;
    }
    // A command buffer for the light's event that clears to a colour of its
    // own (its count in the log tells how often it ran).
    void AddLightEventClear(ShadowMapJobHeader& header, int32_t event, float red)
    {
        RenderingCommandBuffer* buffer = RenderingCommandBuffer::Create("light event");
        buffer->ClearRenderTarget(1, ColorRGBAf(red, 0, 0, 0), 1.0f, 0);
        header.light->light->commandBuffers.Add(event, buffer);
        // Drops the creator's reference; from here on the light's list keeps the buffer alive
        // until TearDown empties it.
        buffer->Release();
    }
    // Counts the logged calls since the last ClearLog that start with the prefix. Leaving out the
    // end, as in "Clear(1, 0.25 0 0 0", matches whatever depth and stencil values follow.
    int32_t CountLog(const std::string& prefix) const { return int32_t(DeviceCalls({prefix}).size()); }

    QualitySettings* quality = nullptr;
    Shader* casterShader = nullptr;
    SceneCullingParameters parameters;
    // Headers point at this member, so it has to live as long as they do; it grows with every call
    // of Prepared.
    MinMaxAABB ground;
    std::vector<ShadowMapJobHeader*> headers;
    std::vector<SharedLightData*> lightData;
    std::vector<std::unique_ptr<ActiveLight>> records;
    std::vector<InstanceID> m_Before;
};
}

TEST_F(ShadowMapDeviceTest, PointLightsClearAndDrawSixFacesWithTheirBias)
{
    // Both capabilities have to be set before Prepared runs, since it chooses the format; the
    // color8 flag leads to the format 0 expected below.
    GetGraphicsCaps().usesMinusOneToOneClipDepth = true;
    GetGraphicsCaps().needsColor8PointLightShadows = true;
    ShadowMapJobHeader& header = Prepared(kLightPoint, Vector3f(0, 2, 8), Vector3f(0, 0, 1), 256, 1);
    header.light->light->range = 8.0f;
    // The shader gets the reciprocal of the range: 1 / 8 = 0.125 in the w of the light's position
    // vector.
    header.lightRange = 8.0f;
    // The shader is expected to see 0.1, twice this value: the device was set to clip depths from
    // -1 to 1, a range twice as long as 0 to 1.
    header.shadowBias = 0.05f;
    AddLightEventClear(header, 0, 0.25f);
    AddLightEventClear(header, 1, 0.5f);
    // Forgets the calls made during preparation, so the counts below belong to RenderShadowMap
    // alone.
    device.ClearLog();
    RenderTexture* texture = RenderShadowMap(header, GetDefaultPassContext());
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(kTextureDimensionCube, texture->GetDimension());
    EXPECT_EQ(0, texture->GetColorFormat());
    EXPECT_STREQ("Shadowmap", texture->GetName());
    EXPECT_EQ(6, CountLog("Clear(7, 1 1 1 1, 1, 0)"));
    // The light's buffers run once for the whole map, although the map itself is cleared six
    // times, once for each face.
    EXPECT_EQ(1, CountLog("Clear(1, 0.25 0 0 0"));
    EXPECT_EQ(1, CountLog("Clear(1, 0.5 0 0 0"));
    // The caster lies 2 below the light: drawn into the face looking down only.
    EXPECT_EQ(1, int32_t(std::count(draws.begin(), draws.end(), "caster")));
    EXPECT_EQ(Vector4f(0, 2, 8, 0.125f), Builtin(kShaderVecLightPositionRange));
    EXPECT_EQ(Vector4f(0.1f, 0, 0, 0), Builtin(kShaderVecLightShadowBias));
    EXPECT_FALSE(device.GetUserBackfaceMode());
    // Drawing empties the header's node queue, so a header can't be drawn a second time without
    // filling it again.
    EXPECT_EQ(0, header.nodeQueue.GetNodeCount());
    // The caller owns the returned map until it hands it back to the pool.
    GetTempBufferPool()->ReleaseTempBuffer(texture);
}

TEST_F(ShadowMapDeviceTest, CascadesDrawIntoTheirTiles)
{
    ShadowMapJobHeader& one = Prepared(kLightDirectional, Vector3f(0, 0, 0), Normalize(Vector3f(0.1f, -1, 0.2f)),
                                       2048, 1);
    AddLightEventClear(one, 0, 0.25f);
    AddLightEventClear(one, 1, 0.5f);
    device.ClearLog();
    RenderTexture* texture = RenderShadowMap(one, GetDefaultPassContext());
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(3, texture->GetColorFormat());
    // A single cascade leaves a border of one pixel on every side: it starts at 1 and is 2048 - 2
    // = 2046 wide.
    EXPECT_EQ((std::vector<std::string>{"SetViewport(1, 1, 2046, 2046)"}), DeviceCalls({"SetViewport(1, 1"}));
    EXPECT_EQ(1, CountLog("Clear(7, 1 1 1 1, 1, 0)"));
    EXPECT_EQ(1, CountLog("Clear(1, 0.25 0 0 0"));
    EXPECT_EQ(1, CountLog("Clear(1, 0.5 0 0 0"));
    const Vector4f bias = Builtin(kShaderVecLightShadowBias);
    EXPECT_EQ(1.0f, bias.y);
    EXPECT_GT(bias.z, 0.0f);
    GetTempBufferPool()->ReleaseTempBuffer(texture);

    ShadowMapJobHeader& four = Prepared(kLightDirectional, Vector3f(0, 0, 0), Normalize(Vector3f(0.1f, -1, 0.2f)),
                                        2048, 4);
    device.ClearLog();
    texture = RenderShadowMap(four, GetDefaultPassContext());
    ASSERT_NE(nullptr, texture);
    // Checked first, so that a missing viewport below can't be put down to a cascade without
    // casters.
    ASSERT_TRUE(four.cascades[3].valid);
    // Cascade 3 sits in column 3 % 2 = 1 and row 3 / 2 = 1 of the two by two grid, so its tile
    // starts at (1024, 1024). Unlike the single cascade, a tile is drawn without a border.
    EXPECT_EQ(1, CountLog("SetViewport(1024, 1024, 1024, 1024)"));
    EXPECT_EQ(1, CountLog("SetViewport(0, 0, 1024, 1024)"));
    GetTempBufferPool()->ReleaseTempBuffer(texture);
}

TEST_F(ShadowMapDeviceTest, TheForwardLoopDrawsEachShadowedLightsMapAndGivesItBackEveryFrame)
{
    Light* sun = MakeTestLight(kLightDirectional, Vector3f(0, 0, 0), Normalize(Vector3f(0.2f, -1, 0.3f)));
    Light* spot = MakeTestLight(kLightSpot, Vector3f(0, 6, 10), Vector3f(0, -1, 0));
    Light* point = MakeTestLight(kLightPoint, Vector3f(2, 2, 10), Vector3f(0, 0, 1));
    for (Light* light : {sun, spot, point})
    {
        SharedLightData& data = light->GetWritableLightData();
        data.shadows.m_Type = 1;
        data.shadows.m_Strength = 0.8f;
        data.range = 20.0f;
        data.renderMode = kLightRenderModeImportant;
        // Runs after the fields are written, so that values derived from them, such as those that
        // depend on the range, match.
        light->Precalc();
    }
    // More than the three lights of the scene, so the limit on pixel lights doesn't take a shadow
    // away.
    Level().pixelLightCount = 4;
    Material* material = MakeMaterial(MakeShader({"ForwardBase", "ForwardAdd", "ShadowCaster"}));
    DrawRecorder& receiver = MakeRecorder("receiver", material);
    receiver.MoveTo(AABB(Vector3f(0, 0, 10), Vector3f(0.5f, 0.5f, 0.5f)));
    receiver.RefreshTransformInfo();
    receiver.SetSceneHandle(GetRendererScene().AddRenderer(&receiver));
    // A camera that renders twice in a frame takes the maps of its first
    // render from its cache; clearing the cache gives them back.
    {
        ShadowCache* cache = CreateCameraShadowCache();
        device.ClearLog();
        CullingOutput output;
        camera->Cull(output);
        camera->GetRenderLoop()->Run(kRenderPathForward, output, cache, false);
        EXPECT_EQ(8, CountLog("Clear(7, 1 1 1 1, 1, 0)"));
        // One map each for the sun, the spot and the point light.
        EXPECT_EQ(3, GetTempBufferPool()->GetTakenCount()) << "the cache holds the three maps";
        device.ClearLog();
        // Uses the same culling output and cache as the first run, which is what lets the maps be
        // found again.
        camera->GetRenderLoop()->Run(kRenderPathForward, output, cache, false);
        EXPECT_EQ(0, CountLog("Clear(7, 1 1 1 1, 1, 0)")) << "no map drawn again";
        // The jobs work on the culling output, so they have to finish before it leaves the scope.
        CullingOutputSyncJobs(output);
        ClearShadowMapCache(*cache);
        EXPECT_EQ(0, GetTempBufferPool()->GetTakenCount());
        DestroyCameraShadowCache(cache);
    }
    // Without a cache the loop must return its maps itself. Over a hundred frames a map that was
    // kept, or a state left behind by an earlier frame, would show up in the counts.
    for (int32_t frame = 0; frame < 100; ++frame)
    {
        draws.clear();
        device.ClearLog();
        CullingOutput output;
        camera->Cull(output);
        ASSERT_NE(nullptr, output.activeLights);
        ASSERT_EQ(3u, output.activeLights->shadowedLights.size());
        camera->GetRenderLoop()->Run(kRenderPathForward, output, nullptr, false);
        CullingOutputSyncJobs(output);
        ASSERT_EQ(0, GetTempBufferPool()->GetTakenCount()) << frame;
        // Six cube faces, the cascade and the spot view cleared.
        ASSERT_EQ(8, CountLog("Clear(7, 1 1 1 1, 1, 0)")) << frame;
    }
    // The shader gets one minus the strength: 1 - 0.8 = 0.2.
    EXPECT_FLOAT_EQ(0.2f, Builtin(kShaderVecLightShadowData).x);
    EXPECT_EQ(1.0f, Builtin(kShaderVecShadowFadeCenterAndType).w == 0.0f ? 1.0f : 0.0f) << "close fit: type 0";
    // The scene is global and would otherwise keep the receiver after TearDown has destroyed it.
    GetRendererScene().RemoveRenderer(receiver.GetSceneHandle());
}

namespace
{
// The camera's matrices while its shadow maps are drawn.
struct ShadowMapCameraSeen
{
    int32_t calls = 0;
    Matrix4x4f view;
    Matrix4x4f projection;
};
ShadowMapCameraSeen s_ShadowMapCameraSeen;
Camera* s_ShadowMapCamera = nullptr;
// The hook is a plain function pointer and can carry no state of its own, so the camera, the
// record and the real function are kept at file scope.
RenderTexture* (*s_RealRenderShadowMap)(void*, ShaderPassContext&, ForwardShadowSampling&) = nullptr;

// Notes the camera's matrices at the moment a map is drawn, then passes the call on. The real
// function has to run, since the render loop goes on to use the texture it returns.
RenderTexture* RenderShadowMapWatchingTheCamera(void* map, ShaderPassContext& context, ForwardShadowSampling& sampling)
{
    ++s_ShadowMapCameraSeen.calls;
    s_ShadowMapCameraSeen.view = s_ShadowMapCamera->GetWorldToCameraMatrix();
    s_ShadowMapCameraSeen.projection = s_ShadowMapCamera->GetProjectionMatrix();
    return s_RealRenderShadowMap(map, context, sampling);
}

bool ShadowMapSameMatrix(const Matrix4x4f& a, const Matrix4x4f& b)
{
    // Compares exactly: the matrices should be put back as they were, not worked out anew with
    // rounding errors.
    return std::equal(a.GetPtr(), a.GetPtr() + 16, b.GetPtr());
}
}

TEST_F(ShadowMapDeviceTest, AStereoCameraDrawsItsShadowMapsFromTheEyeItCulledWithAndGoesBackToItsEye)
{
    Light* sun = MakeTestLight(kLightDirectional, Vector3f(0, 0, 0), Normalize(Vector3f(0.2f, -1, 0.3f)));
    sun->GetWritableLightData().shadows.m_Type = 1;
    sun->Precalc();
    DrawRecorder& receiver = MakeRecorder("receiver", MakeMaterial(MakeShader({"ForwardBase", "ShadowCaster"})));
    receiver.MoveTo(AABB(Vector3f(0, 0, 10), Vector3f(0.5f, 0.5f, 0.5f)));
    receiver.RefreshTransformInfo();
    receiver.SetSceneHandle(GetRendererScene().AddRenderer(&receiver));
    RenderLoopLighting& lighting = GetRenderLoopLighting();
    // Saved before the hook is replaced; in the other order the wrapper would end up calling
    // itself.
    s_RealRenderShadowMap = lighting.renderShadowMap;
    lighting.renderShadowMap = &RenderShadowMapWatchingTheCamera;
    s_ShadowMapCamera = camera;

    // Culled with the centre; rendered with an eye beside it, off-centre.
    const Matrix4x4f centreView = camera->GetWorldToCameraMatrix();
    const Matrix4x4f centreProjection = camera->GetProjectionMatrix();
    Matrix4x4f eyeView = centreView;
    eyeView.Get(0, 3) += 0.1f;
    Matrix4x4f eyeProjection = centreProjection;
    eyeProjection.Get(0, 2) = 0.1f;
    // The second round is the counterpart: without stereo the maps are drawn with the matrices set
    // on the camera, even though culling used others.
    for (bool stereo : {true, false})
    {
        s_ShadowMapCameraSeen = ShadowMapCameraSeen{};
        CullingOutput output;
        // Culling has to come before the eye matrices are set, so that the output is made with the
        // centre view.
        camera->Cull(output);
        camera->SetWorldToCameraMatrix(eyeView);
        camera->SetProjectionMatrix(eyeProjection);
        camera->SetIsRenderingStereo(stereo);
        camera->GetRenderLoop()->Run(kRenderPathForward, output, nullptr, false);
        camera->SetIsRenderingStereo(false);
        CullingOutputSyncJobs(output);

        // One sun means one map. If the hook hadn't run, the comparisons below would look at
        // matrices nobody wrote.
        ASSERT_EQ(1, s_ShadowMapCameraSeen.calls) << stereo;
        EXPECT_TRUE(ShadowMapSameMatrix(stereo ? centreView : eyeView, s_ShadowMapCameraSeen.view)) << stereo;
        EXPECT_TRUE(ShadowMapSameMatrix(stereo ? centreProjection : eyeProjection, s_ShadowMapCameraSeen.projection))
            << stereo;
        // The eye's own matrices afterwards, still custom ones.
        EXPECT_TRUE(ShadowMapSameMatrix(eyeView, camera->GetWorldToCameraMatrix())) << stereo;
        EXPECT_TRUE(ShadowMapSameMatrix(eyeProjection, camera->GetProjectionMatrix())) << stereo;
        // Goes back to the matrices derived from the camera itself, so the next round culls with
        // the centre again.
        camera->ResetWorldToCameraMatrix();
        camera->ResetProjectionMatrix();
        EXPECT_TRUE(ShadowMapSameMatrix(centreView, camera->GetWorldToCameraMatrix())) << "implicit again";
        EXPECT_EQ(0, GetTempBufferPool()->GetTakenCount()) << stereo;
    }
    // The table of hooks is shared, so later tests need the real function back.
    lighting.renderShadowMap = s_RealRenderShadowMap;
    GetRendererScene().RemoveRenderer(receiver.GetSceneHandle());
}

namespace
{
std::vector<const BaseRenderer*> s_ShadowCallbackRenderers;
void RecordShadowCasterVisibility(const void* list, int32_t count, Camera&)
{
    const BaseRenderer* const* renderers = static_cast<const BaseRenderer* const*>(list);
    // Appends instead of replacing, so that several reports within one render all count.
    s_ShadowCallbackRenderers.insert(s_ShadowCallbackRenderers.end(), renderers, renderers + count);
}
}

TEST_F(ShadowMapDeviceTest, CastersOfAKindWithVisibilityCallbacksAreReportedWhenTheirMapIsPrepared)
{
    Light* sun = MakeTestLight(kLightDirectional, Vector3f(0, 0, 0), Normalize(Vector3f(0.2f, -1, 0.3f)));
    sun->GetWritableLightData().shadows.m_Type = 1;
    sun->Precalc();
    Material* material = MakeMaterial(MakeShader({"ForwardBase", "ShadowCaster"}));
    DrawRecorder& plain = MakeRecorder("plain", material);
    plain.MoveTo(AABB(Vector3f(0, 0, 10), Vector3f(0.5f, 0.5f, 0.5f)));
    DrawRecorder& special = MakeRecorder("special", material);
    special.MoveTo(AABB(Vector3f(1, 0, 12), Vector3f(0.5f, 0.5f, 0.5f)));
    // The kind picks the callback list: 5 here matches rendererBecameVisible[5] below, while the
    // plain caster keeps another kind and mustn't be reported.
    special.SetKind(5);
    for (DrawRecorder* recorder : {&plain, &special})
    {
        recorder->RefreshTransformInfo();
        recorder->SetSceneHandle(GetRendererScene().AddRenderer(recorder));
    }
    CallbackArray<GlobalCallbacks::RendererVisibilityCallback>& callbacks =
        GlobalCallbacks::Get().rendererBecameVisible[5];
    GetRenderManager().SetCurrentCamera(camera);
    // The second round has the same callback registered but no caster of kind 5 left in the scene,
    // so nothing may be reported.
    for (bool withSpecial : {true, false})
    {
        if (!withSpecial)
            GetRendererScene().RemoveRenderer(special.GetSceneHandle());
        CullingOutput output;
        camera->Cull(output);
        // Registered after culling: only the shadow map reports from here.
        s_ShadowCallbackRenderers.clear();
        callbacks.Register(&RecordShadowCasterVisibility);
        camera->GetRenderLoop()->Run(kRenderPathForward, output, nullptr, false);
        // Taken off again in each round, so the next Cull can't report through it.
        callbacks.Unregister(&RecordShadowCasterVisibility);
        CullingOutputSyncJobs(output);
        EXPECT_EQ(withSpecial ? std::vector<const BaseRenderer*>{&special} : std::vector<const BaseRenderer*>{},
                  s_ShadowCallbackRenderers);
    }
    GetRendererScene().RemoveRenderer(plain.GetSceneHandle());
    GetRenderManager().SetCurrentCamera(nullptr);
}
