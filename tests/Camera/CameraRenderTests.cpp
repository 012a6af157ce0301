// Camera::Render and its set-up, clear and built-in values; standalone
// renders; billboard values.
#include <cmath>

#include "Runtime/Camera/CameraSeams.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/RenderLoops/IntermediateRenderer.h"
#include "Runtime/RenderLoops/IntermediateRenderers.h"
#include "Runtime/Shaders/BillboardParameters.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "tests/Camera/RenderTestSupport.h"

namespace
{
const char kReentry[] =
    "Attempting to render from a camera that is currently rendering. Create a copy of the camera (Camera.CopyFrom) "
    "if you wish to do this.";

// What the before-render hooks see: the device log's length at the call.
std::vector<size_t> s_HookAt;
// The callbacks are plain functions without a user pointer, so they reach the device and the
// camera through these statics. SetUp fills them anew for each test.
RecordingGfxDevice* s_Device = nullptr;
Camera* s_Reenter = nullptr;
void RecordHook(Camera& camera)
{
    // The length is stored before any nested render, so whatever the inner call logs cannot shift
    // it. It equals the index of the next device call: a length of 5 means entry 5 is the first
    // one after the hook.
    s_HookAt.push_back(s_Device->GetLog().size());
    // The nested render does not recurse without end, because Camera::Render refuses a camera that
    // is already rendering before it calls the hooks again.
    if (s_Reenter == &camera)
    {
        CullingOutput inner;
        inner.culled = true;
        camera.Render(inner, 2);
    }
}

// Mode and object of the re-entry messages logged.
std::vector<std::pair<uint32_t, InstanceID>> s_Reentries;
std::string s_ReentryText;
// Sees every message the engine logs, so it filters by text first. Mode and instance ID come from
// the current log entry; without an entry both are stored as 0, which the test's comparison with
// the warning mode would reveal.
void RecordLog(const char* message, const char*, int32_t, bool)
{
    if (std::string(message).find("Attempting to render") == std::string::npos)
        return;
    s_ReentryText = message;
    const LogEntry* entry = GetCurrentLogEntry();
    s_Reentries.push_back({entry != nullptr ? entry->mode : 0u, entry != nullptr ? entry->instanceID : 0});
}

int32_t s_ColorSpace = 0;
// Stands behind the desiredColorSpace seam. The clear test sets s_ColorSpace to 1 for linear and
// to 0 for unconverted colours.
int32_t DesiredColorSpace()
{
    return s_ColorSpace;
}

std::vector<std::string> s_Layers;
void RecordFlares(Camera&)
{
    s_Layers.push_back("flares");
}
void RecordGUILayer(Camera&)
{
    s_Layers.push_back("gui");
}

// Finds the first entry at or after "from" that begins with the prefix; rfind with position 0 can
// match only at the start. Absence is reported as log.size(), so the tests compare with the size
// to say "not logged".
size_t IndexOf(const std::vector<std::string>& log, const std::string& prefix, size_t from = 0)
{
    for (size_t i = from; i < log.size(); ++i)
        if (log[i].rfind(prefix, 0) == 0)
            return i;
    return log.size();
}

class CameraRenderStepsTest : public CameraRenderTest
{
protected:
    void SetUp() override
    {
        CameraRenderTest::SetUp();
        // The recorders are file-wide statics and would otherwise still hold what the previous
        // test recorded.
        s_HookAt.clear();
        s_Reentries.clear();
        s_Layers.clear();
        s_Device = &device;
        s_Reenter = nullptr;
        GlobalCallbacks::Get().beforeCameraRender.Register(&RecordHook);
        GlobalCallbacks::Get().log.Register(&RecordLog);
        Seam<CameraSeams>().renderFlareLayer = &RecordFlares;
        Seam<CameraSeams>().renderGUILayer = &RecordGUILayer;
    }
    void TearDown() override
    {
        // The hooks use s_Device, so they are unregistered before that pointer is cleared and
        // before the base fixture is torn down.
        GlobalCallbacks::Get().beforeCameraRender.Unregister(&RecordHook);
        GlobalCallbacks::Get().log.Unregister(&RecordLog);
        Seam<ModuleInterfaceSeams>().desiredColorSpace = nullptr;
        s_Device = nullptr;
        CameraRenderTest::TearDown();
    }
};
}

TEST_F(CameraRenderStepsTest, RenderBeginsTheFrameSetsUpAfterTheHooksDrawsAndCleansUp)
{
    DrawRecorder& renderer = MakeRecorder("quad", MakeMaterial(MakeShader({"Always"})));
    CullingOutput output;
    AddVisible(output, renderer, Vector3f(0, 0, 10));

    // An output that was not culled: nothing at all.
    device.ClearLog();
    camera->Render(output, 2);
    EXPECT_TRUE(device.GetLog().empty());
    EXPECT_TRUE(s_HookAt.empty());

    output.culled = true;
    camera->Render(output, 2);
    const std::vector<std::string>& log = device.GetLog();
    ASSERT_EQ(1u, s_HookAt.size());
    const size_t begin = IndexOf(log, "BeginFrame");
    const size_t viewport = IndexOf(log, "SetViewport");
    const size_t clear = IndexOf(log, "Clear(");
    // The frame must open before any other device call, hence index 0 and not merely "before the
    // viewport".
    EXPECT_EQ(0u, begin);
    EXPECT_EQ(log.size(), IndexOf(log, "BeginFrame", begin + 1));  // once
    // Equality is allowed because the hook stores a length and the viewport is an index: if
    // SetViewport is the very next call after the hook, both numbers are the same.
    EXPECT_LE(s_HookAt[0], viewport);                               // hooks before the set-up
    EXPECT_LT(viewport, clear);
    EXPECT_EQ("SetViewport(0, 0, 100, 100)", log[viewport]);
    EXPECT_EQ(std::vector<std::string>{"quad"}, draws);
    // Flares, then the GUI layer; the render is over and the camera current.
    EXPECT_EQ((std::vector<std::string>{"flares", "gui"}), s_Layers);
    EXPECT_FALSE(camera->GetIsRendering());

    // Inside a frame, no second BeginFrame.
    device.ClearLog();
    // The render above left its frame open, so this one joins it. An index equal to the log's size
    // means that no BeginFrame was found.
    camera->Render(output, 2);
    EXPECT_EQ(device.GetLog().size(), IndexOf(device.GetLog(), "BeginFrame"));
}

TEST_F(CameraRenderStepsTest, TheCamerasIntermediateRenderersGoAfterARenderUnlessKeptForAnotherEye)
{
    Matrix4x4f world;
    world.SetIdentity();
    // The last argument ties the renderer to this camera, which puts it in the list that
    // GetIntermediateRenderers returns.
    CanvasBatchIntermediateRenderer::Create(nullptr, nullptr, 24, nullptr, world, 7,
                                            AABB(Vector3f::zero, Vector3f(1, 1, 1)), PPtr<Material>(), 0, 1, true,
                                            camera);
    CullingOutput output;
    output.culled = true;
    // With the keep flag the renderer survives the first render, so a second eye could draw it as
    // well. The next render lacks the flag and empties the list afterwards.
    camera->Render(output, 2 | kRenderFlagKeepIntermediate);
    EXPECT_EQ(1u, camera->GetIntermediateRenderers().size());
    camera->Render(output, 2);
    EXPECT_EQ(0u, camera->GetIntermediateRenderers().size());
}

TEST_F(CameraRenderStepsTest, RenderingACameraFromItsOwnRenderLogsOnceAndTheOuterRenderCompletes)
{
    // Makes RecordHook call Render on the same camera from inside the outer render, the moment at
    // which the camera already counts as rendering.
    s_Reenter = camera;
    CullingOutput output;
    output.culled = true;
    camera->Render(output, 2);
    ASSERT_EQ(1u, s_Reentries.size());
    EXPECT_TRUE(s_ReentryText == kReentry);
    EXPECT_EQ(uint32_t(kLogScriptingWarning), s_Reentries[0].first);
    EXPECT_EQ(camera->GetInstanceID(), s_Reentries[0].second);
    EXPECT_EQ(1u, s_HookAt.size());  // the inner render stopped before the hooks
    // The index differs from the size, so a Clear was logged: the refused inner call did not stop
    // the outer render from reaching its own clear.
    EXPECT_NE(device.GetLog().size(), IndexOf(device.GetLog(), "Clear("));
    EXPECT_FALSE(camera->GetIsRendering());
}

TEST_F(CameraRenderStepsTest, ClearFlagsChooseTheDeviceBitsAndLinearSpaceConvertsTheColour)
{
    struct Case
    {
        uint32_t clearFlags;
        bool colorOnly;
        const char* call;  // null: nothing cleared
    };
    // The expected number is the device's bit mask. Flags 1 and 2 give 7, flag 3 gives 6, which
    // lacks the colour bit 1, and flag 4 gives no call. With colorOnly just bit 1 remains: 7
    // becomes 1, while 6 becomes 0 and the call is dropped. The unlisted value 9 behaves like 1
    // and 2.
    const Case cases[] = {
        {1, false, "Clear(7, "}, {2, false, "Clear(7, "}, {3, false, "Clear(6, "}, {4, false, nullptr},
        {3, true, nullptr},      {2, true, "Clear(1, "},  {9, false, "Clear(7, "},
    };
    for (const Case& c : cases)
    {
        // Emptied for each case, because the checks below expect exactly one clear or a wholly
        // empty log.
        device.ClearLog();
        camera->SetClearFlags(c.clearFlags);
        camera->Clear(c.colorOnly);
        const std::vector<std::string> clears = DeviceCalls({"Clear("});
        if (c.call == nullptr)
        {
            EXPECT_TRUE(clears.empty()) << c.clearFlags;
            EXPECT_TRUE(device.GetLog().empty()) << c.clearFlags;  // not even the scissor
            continue;
        }
        ASSERT_EQ(1u, clears.size()) << c.clearFlags;
        // Compares the start of the entry alone, so the colour and depth arguments after the mask
        // do not matter here.
        EXPECT_EQ(0u, clears[0].rfind(c.call, 0)) << clears[0];
        EXPECT_FALSE(device.IsScissorEnabled());
    }

    Seam<ModuleInterfaceSeams>().desiredColorSpace = &DesiredColorSpace;
    s_ColorSpace = 1;
    camera->SetClearFlags(2);
    camera->SetBackgroundColor(ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
    camera->Clear(false);
    const ColorRGBAf& linear = device.GetClearColor();
    // The sRGB curve takes 0.5 to ((0.5 + 0.055) / 1.055) ^ 2.4, about 0.214. Alpha is no colour
    // and must stay at exactly 0.5.
    EXPECT_NEAR(0.214f, linear.r, 0.0005f);
    EXPECT_NEAR(0.214f, linear.b, 0.0005f);
    EXPECT_EQ(0.5f, linear.a);
    // Back to 0 with the same background colour: the value now arrives unconverted, so the
    // conversion belongs to the clear and has not altered the stored colour.
    s_ColorSpace = 0;
    camera->Clear(false);
    EXPECT_EQ(0.5f, device.GetClearColor().r);
}

TEST_F(CameraRenderStepsTest, BuiltinCameraValuesFollowPlanesAndProjection)
{
    camera->SetNear(0.3f);
    camera->SetFar(1000.0f);
    camera->SetupRender(2);
    const Vector4f z = Builtin(kShaderVecZBufferParams);
    // With near 0.3 and far 1000, far / near is 3333.33. The four values are 1 - 3333.33 =
    // -3332.33, then 3333.33, and both of these divided by far: -3.33233 and 3.33333.
    EXPECT_NEAR(-3332.33f, z.x, 0.01f);
    EXPECT_NEAR(3333.33f, z.y, 0.01f);
    EXPECT_NEAR(-3.33233f, z.z, 1e-4f);
    EXPECT_NEAR(3.33333f, z.w, 1e-4f);
    // After the sign come near, far and 1 / far, here 1 / 1000 = 0.001.
    EXPECT_EQ(Vector4f(1.0f, 0.3f, 1000.0f, 0.001f), Builtin(kShaderVecProjectionParams));
    EXPECT_EQ(0.0f, Builtin(kShaderVecOrthoParams).w);
    EXPECT_EQ(100.0f, Builtin(kShaderVecScreenParams).x);

    camera->SetOrthographic(true);
    camera->SetupRender(2);
    EXPECT_EQ(1.0f, Builtin(kShaderVecOrthoParams).w);
    EXPECT_EQ(camera->GetOrthographicSize(), Builtin(kShaderVecOrthoParams).y);

    // A custom projection decides by its last row.
    Matrix4x4f custom;
    // The last row becomes (0, 0, -1, 0), the form of a perspective matrix. The orthographic field
    // is still true from above, so a w of 0 shows that the matrix wins over the field.
    custom.SetIdentity();
    custom.Get(3, 2) = -1.0f;
    custom.Get(3, 3) = 0.0f;
    camera->SetProjectionMatrix(custom);
    camera->SetupRender(2);
    EXPECT_EQ(0.0f, Builtin(kShaderVecOrthoParams).w);
}

TEST_F(CameraRenderStepsTest, StandaloneRendersPutTheDeviceStateBackAndReplacementRendersSkipLayers)
{
    // Viewport, view and projection get odd values that a camera render would not leave behind by
    // chance, so finding them afterwards proves that they were restored.
    const RectInt viewport = {3, 4, 20, 30};
    device.SetViewport(viewport);
    Matrix4x4f view;
    view.SetTranslate(Vector3f(1, 2, 3));
    device.SetViewMatrix(view);
    Matrix4x4f projection;
    projection.SetScale(Vector3f(2, 2, 2));
    device.SetProjectionMatrix(projection);
    camera->StandaloneRender(0, nullptr, nullptr);
    EXPECT_EQ((std::vector<std::string>{"flares", "gui"}), s_Layers);
    EXPECT_EQ(viewport.x, device.GetViewport().x);
    EXPECT_EQ(viewport.height, device.GetViewport().height);
    // A tolerance of 0 asks for the exact matrices: they have to be put back from a copy and not
    // computed again.
    EXPECT_TRUE(CompareApproximately(view, device.GetViewMatrix(), 0.0f));
    EXPECT_TRUE(CompareApproximately(projection, device.GetProjectionMatrix(), 0.0f));
    EXPECT_FALSE(device.IsInsideFrame());  // it began the frame, it ends it

    // A replacement render: no flares, no GUI layer.
    s_Layers.clear();
    Shader* replacement = MakeShader({"Always"});
    camera->StandaloneRender(0, replacement, "");
    EXPECT_TRUE(s_Layers.empty());
    // Both standalone renders ran the before-render hooks. A replacement shader leaves out the two
    // layers but not the hooks.
    EXPECT_EQ(2u, s_HookAt.size());
}

TEST(BillboardValues, ViewsGiveTangentNormalAndAngle)
{
    Vector3f tangent, normal;
    float angle = 0.0f;
    // The identity view gives a tangent along negative x, a normal along positive z and an angle
    // of a quarter turn, pi / 2 = 1.5707964.
    CalculateBillboardProperties(Matrix4x4f::identity(), tangent, normal, angle);
    EXPECT_EQ(Vector3f(-1, 0, 0), tangent);
    EXPECT_EQ(Vector3f(0, 0, 1), normal);
    EXPECT_NEAR(1.5707964f, angle, 1e-6f);

    // Looking straight down: the camera's x axis, as it is (not normalised).
    Matrix4x4f down;
    down.SetIdentity();
    // The x axis gets length 2, so a normalised result would be (1, 0, 0) and fail the check. The
    // four entries below turn y and z by a quarter, which points the view along the vertical.
    down.Get(0, 0) = 2.0f;
    down.Get(1, 1) = 0.0f;
    down.Get(1, 2) = 1.0f;
    down.Get(2, 1) = -1.0f;
    down.Get(2, 2) = 0.0f;
    CalculateBillboardProperties(down, tangent, normal, angle);
    EXPECT_EQ(Vector3f(2, 0, 0), tangent);
}

TEST(BillboardValues, TheStateRestoresOnlyWhatItsSetupChanged)
{
    BuiltinParamValues values;
    ShaderKeywordSet keywords;
    const Vector4f before(7, 8, 9, 1);
    values.SetVectorParam(kShaderVecBillboardTangent, before);
    {
        // The inner braces matter: the state restores in its destructor, so the value has to be
        // checked after the block has closed.
        BillboardRenderingState state(keywords, values);
        // Without Setup, a value written meanwhile stays.
        values.SetVectorParam(kShaderVecBillboardTangent, Vector4f(1, 1, 1, 1));
    }
    EXPECT_EQ(Vector4f(1, 1, 1, 1), values.GetVectorParam(kShaderVecBillboardTangent));

    values.SetVectorParam(kShaderVecBillboardTangent, before);
    {
        BillboardRenderingState state(keywords, values);
        state.Setup(true, Matrix4x4f::identity(), Vector3f(1, 2, 3));
        // The tangent is the one the identity view gives, widened with w = 0, and the z of 3 below
        // comes from the position passed to Setup. "before" has w = 1, so restored and set values
        // cannot be confused.
        EXPECT_EQ(Vector4f(-1, 0, 0, 0), values.GetVectorParam(kShaderVecBillboardTangent));
        EXPECT_EQ(3.0f, values.GetVectorParam(kShaderVecBillboardCameraParams).z);
        EXPECT_FALSE(keywords.IsEmpty());
    }
    EXPECT_EQ(before, values.GetVectorParam(kShaderVecBillboardTangent));
    // The keyword set was empty before Setup, so an empty set here means that the keywords Setup
    // enabled were taken out again.
    EXPECT_TRUE(keywords.IsEmpty());
}
