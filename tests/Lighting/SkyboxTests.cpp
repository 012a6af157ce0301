// The sky on the recording device: the six-sided sky's faces in order, the
// sphere (its passes, its vertices, more triangles at the horizon), the
// matrices of both projection forms, the sky's light values, buffers kept
// (no allocation once made) and released.

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Lighting/LightingRenderLoop.h"
#include "Runtime/Lighting/ReflectionProbeRendering.h"
#include "Runtime/Lighting/SharedLightData.h"
#include "Runtime/Lighting/Skybox.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Utilities/CommandLine.h"
#include "tests/Camera/RenderTestSupport.h"
#include "tests/Lighting/LightingTestSupport.h"

namespace
{
// Keeps the world and projection matrices of every draw.
class SkyMatrixDevice : public RecordingGfxDevice
{
public:
    // Records both matrices before passing the draw on, because RenderSkybox puts the device's old
    // matrices back when it finishes; a reading taken afterwards would miss the ones the sky used.
    // Each draw adds one entry to both vectors, so worlds[n] and projections[n] describe the same
    // draw.
    void DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount,
                     const DrawBuffersRange* ranges, int32_t rangeCount, VertexDeclaration* declaration,
                     const VertexChannelBindings& bindings) override
    {
        worlds.push_back(GetWorldMatrix());
        projections.push_back(GetProjectionMatrix());
        RecordingGfxDevice::DrawBuffers(indexBuffer, streams, streamCount, ranges, rangeCount, declaration,
                                        bindings);
    }
    std::vector<Matrix4x4f> worlds;
    std::vector<Matrix4x4f> projections;
};

class SkyboxTest : public CameraRenderTest
{
protected:
    void SetUp() override
    {
        CameraRenderTest::SetUp();
        InstallLightingRenderLoop();
        // The sky's buffers are kept outside the fixture, so any still held are dropped here; the
        // first sky drawn in a test then makes its buffers on this test's device.
        ReleaseSkyboxBuffers();
        settings = static_cast<RenderSettings*>(
            Object::Produce(kClassRenderSettings, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        settings->Reset();
        SetManagerPtrInContext(ManagerContext::kRenderSettings, settings);
        camera->SetClearFlags(kCameraClearSkybox);
    }
    void TearDown() override
    {
        // The buffers belong to this test's device.
        ReleaseSkyboxBuffers();
        for (Light* light : lights)
            DestroyHierarchy(&light->GetGameObject());
        // The context is cleared before the settings are destroyed, so it is not left holding a
        // pointer to a dead object.
        SetManagerPtrInContext(ManagerContext::kRenderSettings, nullptr);
        Object::DestroySingleObject(settings);
        CameraRenderTest::TearDown();
        InstallLightingRenderLoop();
    }

    // Makes one shader pass per entry of lightModes. The pass count matters: six passes select the
    // six-sided sky, other counts the sphere. The material goes into the render settings, from
    // which the camera picks it up.
    Material* SkyMaterial(const std::vector<std::string>& lightModes)
    {
        Material* material = MakeMaterial(MakeShader(lightModes));
        settings->m_SkyboxMaterial = PPtr<Material>(material);
        return material;
    }

    RenderSettings* settings = nullptr;
    // Lights put here are destroyed with their game objects in TearDown, so a test need not clean
    // up when an assertion ends it early.
    std::vector<Light*> lights;
};
}

TEST_F(SkyboxTest, ASixPassSkyDrawsItsSixFacesInOrderUnlessItsShaderForcesTheSphere)
{
    Material* material = SkyMaterial({"", "", "", "", "", ""});
    EXPECT_EQ(material, camera->GetSkyboxMaterial());
    device.ClearLog();
    camera->RenderSkybox();

    // Top-left corner of +Z, -Z, +X, -X, +Y, -Y; the face's axis and sign.
    const float corners[6][3] = {{-1, 1, 1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, -1}, {-1, 1, -1}, {-1, -1, 1}};
    // Index of the coordinate that stays constant over each face: 2 is z, 0 is x, 1 is y. Face 1,
    // for example, has axis 2 and a corner with z = -1, so its six vertices must have z = -1.
    const int32_t axes[6] = {2, 2, 0, 0, 1, 1};
    const std::vector<RecordedDraw>& draws = device.GetDraws();
    ASSERT_EQ(6u, draws.size());
    for (int32_t face = 0; face < 6; ++face)
    {
        const RecordedDraw& draw = draws[size_t(face)];
        EXPECT_EQ(6u, draw.vertexCount);
        // The faces lie one after another in a single vertex buffer: face 3 starts at vertex 18.
        EXPECT_EQ(uint32_t(6 * face), draw.firstVertex);
        // 24 bytes are three position floats, a four-byte colour and two uv floats.
        ASSERT_EQ(24u, draw.stride);
        ASSERT_EQ(6u * 24u, draw.vertices.size());
        float first[6];
        std::memcpy(first, draw.vertices.data(), sizeof(first));
        const float* corner = corners[face];
        EXPECT_EQ(corner[0], first[0]) << "face " << face;
        EXPECT_EQ(corner[1], first[1]) << "face " << face;
        EXPECT_EQ(corner[2], first[2]) << "face " << face;
        uint32_t color = 0;
        // The colour's bits are copied out as an integer. Read as a float, 0xFFFFFFFF is a NaN,
        // which compares unequal even to itself.
        std::memcpy(&color, &first[3], 4);
        EXPECT_EQ(0xFFFFFFFFu, color);
        EXPECT_EQ(0.0f, first[4]);
        EXPECT_EQ(1.0f, first[5]) << "top-left has uv (0, 1)";
        for (int32_t k = 0; k < 6; ++k)
        {
            float p[3];
            // The recorded bytes begin at the draw's own first vertex, so k counts from 0 on each
            // face and firstVertex is not added.
            std::memcpy(p, draw.vertices.data() + size_t(k) * 24, sizeof(p));
            EXPECT_EQ(corner[axes[face]], p[axes[face]]) << "face " << face << " vertex " << k;
        }
    }

    // The sphere, once per pass.
    material->GetShader()->GetParsedShader()->SetForcesSkyboxSphere(true);
    // Without this the six face draws above would still be in the log and be counted with the
    // sphere's.
    device.ClearLog();
    camera->RenderSkybox();
    ASSERT_EQ(6u, device.GetDraws().size());
    for (const RecordedDraw& draw : device.GetDraws())
    {
        EXPECT_EQ(28u, draw.stride);
        EXPECT_EQ(0u, draw.firstVertex);
        // Six faces of six vertices make 36, so a larger count shows that the cube was not drawn.
        EXPECT_GT(draw.vertexCount, 36u);
    }
}

TEST_F(SkyboxTest, TheSphereDrawsItsUsablePassesWithUnitVerticesDenserAtTheHorizon)
{
    // Always, Vertex and ForwardBase draw; ForwardAdd and ShadowCaster do not.
    SkyMaterial({"Always", "ForwardAdd", "Vertex", "ForwardBase", "ShadowCaster"});
    device.ClearLog();
    camera->RenderSkybox();
    const std::vector<RecordedDraw>& draws = device.GetDraws();
    ASSERT_EQ(3u, draws.size());
    const RecordedDraw& draw = draws[0];
    EXPECT_EQ(3, draw.layout.channels[kShaderChannelTexCoord0].dimension);
    ASSERT_EQ(28u, draw.stride);
    ASSERT_EQ(0u, draw.vertexCount % 3);
    ASSERT_EQ(size_t(draw.vertexCount) * 28, draw.vertices.size());
    // Triangles are sorted by the mean height of their corners: heights 0.1, 0.2 and 0.3 give 0.2,
    // which counts as horizon. On a unit sphere area is proportional to height, so the band from
    // -0.25 to 0.25 and the two caps beyond 0.75 cover equal areas, and the higher count means
    // denser triangles.
    int32_t horizon = 0, poles = 0;
    for (uint32_t i = 0; i < draw.vertexCount; i += 3)
    {
        float centreY = 0.0f;
        for (uint32_t k = i; k < i + 3; ++k)
        {
            float v[7];
            std::memcpy(v, draw.vertices.data() + size_t(k) * 28, sizeof(v));
            EXPECT_NEAR(1.0f, std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]), 1e-5f);
            // Floats 4 to 6 are the texture coordinate. It must equal the position exactly, so the
            // sphere's vertices serve as lookup directions too.
            EXPECT_EQ(v[0], v[4]);
            EXPECT_EQ(v[1], v[5]);
            EXPECT_EQ(v[2], v[6]);
            centreY += v[1] / 3.0f;
        }
        horizon += std::fabs(centreY) < 0.25f ? 1 : 0;
        poles += std::fabs(centreY) > 0.75f ? 1 : 0;
    }
    EXPECT_GT(horizon, poles);
    EXPECT_EQ(draw.vertexCount, draws[2].vertexCount);
}

TEST_F(SkyboxTest, TheSkyIsScaledOutFromTheCameraUnderAProjectionWithoutAFarPlane)
{
    SkyMaterial({"", "", "", "", "", ""});
    camera->GetGameObject().GetTransform().SetPosition(Vector3f(1, 2, 3));
    camera->SetNear(0.3f);
    camera->SetFar(1000.0f);
    for (const bool orthographic : {false, true})
    {
        camera->SetOrthographic(orthographic);
        // A new device for each projection form, so worlds[0] and projections[0] belong to this
        // round.
        SkyMatrixDevice capture;
        SetGfxDevice(&capture);
        // Copies, not references: the getters expose the device's live matrices, which would
        // change along with the draw.
        const Matrix4x4f worldBefore = capture.GetWorldMatrix();
        const Matrix4x4f projectionBefore = capture.GetProjectionMatrix();
        camera->RenderSkybox();
        // The buffers were made on the capture device, which dies at the end of this round, so
        // they are released while it is still the current device.
        ReleaseSkyboxBuffers();
        SetGfxDevice(&device);

        ASSERT_EQ(6u, capture.worlds.size());
        const Matrix4x4f& world = capture.worlds[0];
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(10000.0f, world.Get(i, i));
        EXPECT_EQ(1.0f, world.Get(0, 3));
        EXPECT_EQ(2.0f, world.Get(1, 3));
        EXPECT_EQ(3.0f, world.Get(2, 3));
        const Matrix4x4f& projection = capture.projections[0];
        // With near n = 0.003, a point at distance d gets depth (0.999999d - 1.999999n) / d. At d
        // = n that is -1, the near plane; as d grows it approaches 0.999999 and stays below 1, so
        // no distance is cut off by a far plane.
        EXPECT_EQ(-0.999999f, projection.Get(2, 2)) << orthographic;
        EXPECT_EQ(-1.999999f * (0.3f * 0.01f), projection.Get(2, 3)) << orthographic;
        // This bottom row makes w = -z under both forms, so the sky keeps a perspective divide
        // even for an orthographic camera.
        for (int32_t column = 0; column < 4; ++column)
            EXPECT_EQ(column == 2 ? -1.0f : 0.0f, projection.Get(3, column)) << orthographic;
        // Only the first two rows are compared with this matrix, as the sky replaces the depth
        // rows. An orthographic camera gets identity rows there instead of its own.
        Matrix4x4f own;
        if (orthographic)
            own.SetIdentity();
        else
            camera->GetProjectionWithNear(0.3f * 0.01f, own);
        for (int32_t row = 0; row < 2; ++row)
            for (int32_t column = 0; column < 4; ++column)
                EXPECT_EQ(own.Get(row, column), projection.Get(row, column)) << orthographic;
        // Put back afterwards.
        EXPECT_EQ(0, std::memcmp(&worldBefore, &capture.GetWorldMatrix(), sizeof(Matrix4x4f)));
        EXPECT_EQ(0, std::memcmp(&projectionBefore, &capture.GetProjectionMatrix(), sizeof(Matrix4x4f)));
    }
}

TEST_F(SkyboxTest, TheSunLightsTheSkyExceptForItsColourWhileAProbeRenders)
{
    Light* sun = MakeTestLight(kLightDirectional, Vector3f(0, 0, 0), Vector3f(0, -1, 0));
    lights.push_back(sun);
    sun->SetColor(ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f));
    sun->Precalc();
    const Vector4f sunColor = sun->GetLightData().gpuData.color;
    // A black sun would make the case with the sun look the same as the probe case.
    ASSERT_NE(0.0f, sunColor.x);

    struct Case
    {
        bool withSun, probeRendering;
        Vector4f color, direction;
    };
    // Without a sun the colour is black and the direction a default of (0, 0, -1). With one, the
    // direction points towards the light, so a sun shining along (0, -1, 0) gives (0, 1, 0).
    // Rendering a probe blacks out the colour but keeps the direction.
    const Case cases[] = {
        {false, false, {0, 0, 0, 0}, {0, 0, -1, 0}},
        {true, false, sunColor, {0, 1, 0, 0}},
        {true, true, {0, 0, 0, 0}, {0, 1, 0, 0}},
    };
    for (const Case& c : cases)
    {
        settings->m_Sun = c.withSun ? PPtr<Light>(sun) : PPtr<Light>();
        sun->SetEnabled(c.withSun);  // no main light to fall back on
        // Starts from non-zero values, so the w of 0 checked below shows that the call overwrote
        // the 4.
        device.GetBuiltinParamValues().SetVectorParam(kShaderVecSHAr, Vector4f(1, 2, 3, 4));
        if (c.probeRendering)
        {
            // The probe count is raised only while this object lives, so the setup call has to
            // stay inside the braces.
            ReflectionProbeRenderingScope probe;
            SetupSkyboxLighting(device);
        }
        else
        {
            SetupSkyboxLighting(device);
        }
        const Vector4f color = Builtin(kShaderVecLightColor0Forward);
        const Vector4f direction = Builtin(kShaderVecWorldSpaceLightPos0);
        for (int32_t k = 0; k < 4; ++k)
        {
            EXPECT_FLOAT_EQ(c.color[k], color[k]) << c.withSun << c.probeRendering;
            EXPECT_NEAR(c.direction[k], direction[k], 1e-6f) << c.withSun << c.probeRendering;
        }
        EXPECT_EQ(0.0f, Builtin(kShaderVecSHAr).w);
        EXPECT_EQ(1.0f, Builtin(kShaderVecSHC).w);
    }
    EXPECT_EQ(0, GetReflectionProbeRenderingCount());
}

TEST_F(SkyboxTest, SkyBuffersAreMadeOnceThenDrawingAllocatesNothingUntilTheyAreReleased)
{
    // Six passes use the face buffer and one pass the sphere buffer, so both exist when the loop
    // ends.
    for (const std::vector<std::string>& passes :
         {std::vector<std::string>{"", "", "", "", "", ""}, std::vector<std::string>{""}})
    {
        SkyMaterial(passes);
        // Logging is off so that recording the calls cannot add to the allocation count. The first
        // draw makes the buffer; only the second is measured.
        device.SetLogging(false);
        camera->RenderSkybox();
        const uint64_t before = GetMemoryManager().GetHeapAllocationCount();
        camera->RenderSkybox();
        EXPECT_EQ(before, GetMemoryManager().GetHeapAllocationCount()) << passes.size() << " passes";
        device.SetLogging(true);
    }

    // Both buffers go; the next sky makes its buffer again.
    device.ClearLog();
    ReleaseLightingDeviceResources();
    EXPECT_EQ(2u, DeviceCalls({"DeleteBuffer("}).size());
    // The one-pass material is still set, so just the sphere's buffer comes back.
    camera->RenderSkybox();
    EXPECT_EQ(1u, DeviceCalls({"CreateVertexBuffer("}).size());

    // Native test runs release after each sphere draw: the second draw
    // makes the sphere again.
    const int32_t savedCount = GetCommandLineArgumentCount();
    const char* const* savedArguments = GetCommandLineArguments();
    const char* const arguments[] = {"player", "-runNativeTests"};
    ParseCommandLine(2, arguments);
    device.ClearLog();
    camera->RenderSkybox();
    camera->RenderSkybox();
    // Restored before the checks, so later tests do not see the native test argument.
    ParseCommandLine(savedCount, savedArguments);
    EXPECT_EQ(1u, DeviceCalls({"CreateVertexBuffer("}).size());
    // The first draw uses the sphere left from above and deletes it; the second makes a new one
    // and deletes that: one creation, two deletions.
    EXPECT_EQ(2u, DeviceCalls({"DeleteBuffer("}).size());
}
