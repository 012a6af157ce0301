// The forward loop with the lighting steps filled: an item lit by a point
// light draws its base pass, then one additive pass inside the light's
// scissor rectangle, and the scissor is off again after it.
#include <string>

#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Lighting/ForwardLightLists.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Lighting/LightingRenderLoop.h"
#include "tests/Camera/RenderTestSupport.h"
#include "tests/Lighting/LightingTestSupport.h"

namespace
{
// Records each draw with the scissor the device had at that moment.
class ScissorRecorder : public DrawRecorder
{
public:
    using DrawRecorder::DrawRecorder;
    void Render(int32_t, const VertexChannelBindings&) override
    {
        GfxDevice& device = GetGfxDevice();
        // The rectangle is logged only while the scissor is enabled, so the log tells a pass
        // without a scissor from one with it.
        if (!device.IsScissorEnabled())
        {
            log.push_back(name + " unscissored");
            return;
        }
        const RectInt rect = device.GetScissorRect();
        log.push_back(name + " scissor " + std::to_string(rect.x) + " " + std::to_string(rect.y) + " " +
                      std::to_string(rect.width) + " " + std::to_string(rect.height));
    }
    // With batching refused, each pass reaches Render by itself and leaves its own log entry.
    bool CanBatch() const override { return false; }
    // Filled by the Render override, so tests read the draws here and not from the vector given to
    // the constructor.
    std::vector<std::string> log;
};

// Sets up a camera with simple projection numbers: at 90 degrees the half height of the view
// equals the depth, which lets the scissor rectangle be worked out by hand.
class ForwardLoopLightingTest : public CameraRenderTest
{
protected:
    void SetUp() override
    {
        CameraRenderTest::SetUp();
        // Follows the base set-up, so the lighting steps are in the table when a test runs the
        // loop.
        InstallLightingRenderLoop();
        camera->SetFov(90.0f);
        camera->SetNear(0.1f);
    }
    void TearDown() override
    {
        for (Light* light : lights)
            DestroyHierarchy(&light->GetGameObject());
        CameraRenderTest::TearDown();
        // The base put the table's defaults back; the lighting class's
        // start-up had filled it.
        InstallLightingRenderLoop();
    }
    // Lights a test creates go in here, so that TearDown destroys their objects before the base
    // class tears down the rest.
    std::vector<Light*> lights;
};
}

TEST_F(ForwardLoopLightingTest, AnAdditivePassOfAPointLightDrawsInsideItsScissor)
{
    Light* light = MakeTestLight(kLightPoint, Vector3f(0, 0, 10));
    lights.push_back(light);
    light->GetWritableLightData().range = 1.0f;
    // An important light is drawn per pixel whatever its rank, so the additive pass does not
    // depend on the pixel light count.
    light->GetWritableLightData().renderMode = kLightRenderModeImportant;
    // Repeated after the direct writes to the light data, so that derived values follow the new
    // range.
    light->Precalc();
    std::vector<std::string> unused;
    ScissorRecorder recorder(unused, "lit");
    recorder.materials = {PPtr<Material>(MakeMaterial(MakeShader({"ForwardBase", "ForwardAdd"})))};

    CullingOutput output;
    output.renderingPath = kRenderPathForward;
    camera->CalculateCullingParameters(output.sceneCullingParameters);
    // Has to come before the lists are scheduled, because that call dereferences
    // output.activeLights.
    CullLightsForCamera(output, *camera);
    AddVisible(output, recorder, Vector3f(0, 0, 10));
    // Uses back(), so it must directly follow the AddVisible call for the same item.
    output.visibleRenderers.back().transformInfo.localAABB = output.visibleRenderers.back().transformInfo.worldAABB;
    ScheduleForwardLightLists(output.forwardLightListsFence, kRenderPathForward, output.visibleRenderers,
                              *output.activeLights, 0, output.forwardLightEntries, output.forwardLightOffsets);
    // There is no wait on the lists here: their fence travels to the loop inside output.
    camera->GetRenderLoop()->Run(kRenderPathForward, output, nullptr, false);

    // The light's rectangle (0.4444, 0.4444, 0.1111, 0.1111) of the 100 x 100
    // viewport, in pixels.
    const std::vector<std::string> expected = {"lit unscissored", "lit scissor 44 44 12 12"};
    EXPECT_EQ(expected, recorder.log);
    EXPECT_FALSE(device.IsScissorEnabled());
}

TEST_F(ForwardLoopLightingTest, ADeferredPathListsOnlyWhatTheDeferredPassCannotDraw)
{
    lights.push_back(MakeTestLight(kLightPoint, Vector3f(0, 0, 10)));
    // A device that runs deferred passes (TearDown puts the caps back).
    GetGraphicsCaps().hasDeferredRenderLoop = true;
    GetGraphicsCaps().shaderCaps = 30;
    // This recorder and the transparent one use the same Deferred pass and differ only in the
    // number 2000 or 3000, so that alone decides whether the item gets a light list.
    DrawRecorder& deferred = MakeRecorder("deferred", MakeMaterial(MakeShader({"Deferred"}), 2000));
    DrawRecorder& transparent = MakeRecorder("transparent", MakeMaterial(MakeShader({"Deferred"}), 3000));
    DrawRecorder& forwardOnly = MakeRecorder("forward", MakeMaterial(MakeShader({"ForwardBase"}), 2000));
    CullingOutput output;
    camera->CalculateCullingParameters(output.sceneCullingParameters);
    CullLightsForCamera(output, *camera);
    // The order here fixes the renderer indices, and with them which pair of offsets belongs to
    // which recorder below.
    for (DrawRecorder* recorder : {&deferred, &transparent, &forwardOnly})
    {
        AddVisible(output, *recorder, Vector3f(0, 0, 10));
        output.visibleRenderers.back().transformInfo.localAABB = output.visibleRenderers.back().transformInfo.worldAABB;
    }
    ScheduleForwardLightLists(output.forwardLightListsFence, kRenderPathDeferred, output.visibleRenderers,
                              *output.activeLights, 0, output.forwardLightEntries, output.forwardLightOffsets);
    // The test reads the offsets itself instead of running the loop, so the jobs must have
    // finished first.
    SyncJobFence(output.forwardLightListsFence);
    ASSERT_EQ(4u, output.forwardLightOffsets.size());
    // Equal offsets: the deferred item has an empty list though the light is at its position. The
    // transparent and forward-only items at the same place get one entry each.
    EXPECT_EQ(output.forwardLightOffsets[0], output.forwardLightOffsets[1]);
    EXPECT_EQ(1, output.forwardLightOffsets[2] - output.forwardLightOffsets[1]);
    EXPECT_EQ(1, output.forwardLightOffsets[3] - output.forwardLightOffsets[2]);
}
