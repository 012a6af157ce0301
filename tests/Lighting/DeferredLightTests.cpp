// The deferred lights: their classes and layer bits, shapes, stencil
// states, and one lighting run on the recording device over lights the
// camera culled (marking, references, quads, the per-light values, the
// matrices put back).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Lighting/ActiveLights.h"
#include "Runtime/Lighting/DeferredLights.h"
#include "Runtime/Lighting/DeferredReflections.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Lighting/LightingRenderLoop.h"
#include "Runtime/Lighting/ShadowMapCache.h"
#include "Runtime/Lighting/SharedLightData.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/RenderLoops/DeferredShadingLoop.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TempBufferPool.h"
#include "tests/Camera/RenderTestSupport.h"
#include "tests/Lighting/LightingTestSupport.h"

namespace
{
// Fixture for lighting runs on the recording device. It holds a shading material, a 64 x 64
// accumulation texture that serves both as the light buffer and as the camera target, and the
// lights a test adds. The view is 90 degrees wide with near 0.3 and far 1000, numbers the expected
// values below are worked out from.
class DeferredLightTest : public CameraRenderTest
{
protected:
    void SetUp() override
    {
        CameraRenderTest::SetUp();
        InstallLightingRenderLoop();
        camera->SetFov(90.0f);
        camera->SetNear(0.3f);
        camera->SetFar(1000.0f);
        // Done before and after each test, so that light volume meshes are not carried over from
        // one test to the next.
        ForgetLightVolumeMeshes();
        std::string passes = CompiledPass(0, 1);
        shaders.push_back(MakeShaderAsset(ShaderText("Test/DeferredLighting", {passes + passes}),
                                          {TestProgram{}, TestProgram{}}));
        shading = MakeMaterial(shaders.back().get());
        EnableRenderTextures();
        accumulation = static_cast<RenderTexture*>(
            Object::Produce(kClassRenderTexture, 0, kMemBaseObject, kCreateObjectDefault));
        accumulation->SetWidth(64);
        accumulation->SetHeight(64);
        ASSERT_TRUE(accumulation->Create());
    }
    void TearDown() override
    {
        // The texture must not be the active target any more when it is destroyed on the next
        // line.
        RenderTexture::SetActive(nullptr);
        Object::DestroySingleObject(accumulation);
        for (Light* light : lights)
            DestroyHierarchy(&light->GetGameObject());
        ForgetLightVolumeMeshes();
        CameraRenderTest::TearDown();
        InstallLightingRenderLoop();
    }
    // The light belongs to the fixture, which destroys its whole object hierarchy in TearDown. A
    // test that changes the light's data afterwards calls Precalc again, since values are derived
    // from it.
    Light* AddLight(int32_t type, const Vector3f& position, const Vector3f& forward = Vector3f(0, 0, 1))
    {
        lights.push_back(MakeTestLight(type, position, forward));
        return lights.back();
    }
    // Culls the scene's lights and runs the deferred lighting over them.
    void RunLighting(bool hdr)
    {
        CullingOutput output;
        output.renderingPath = kRenderPathDeferred;
        camera->CalculateCullingParameters(output.sceneCullingParameters);
        CullLightsForCamera(output, *camera);
        LayerStencilMap::Init(layers, (1u << 5) | (1u << 9));  // layer 9: bit 2
        DeferredLightingPass pass;
        pass.context = camera->GetRenderLoop();
        pass.material = shading;
        pass.gbuffer[3] = accumulation;
        pass.cameraTarget = accumulation;
        pass.lightmapFade = Vector4f(0.5f, 0.25f, 0.125f, 1.0f);
        pass.layers = &layers;
        pass.hdr = hdr;
        DeferredLightList list;
        BuildDeferredLightList(list, output.activeLights);
        // Cleared after culling and list building, so the log holds just the calls of the lighting
        // run.
        device.ClearLog();
        // A known world matrix to start from: drawing volumes changes it, and the tests compare
        // the matrix left afterwards with this one.
        device.SetWorldMatrix(worldBefore);
        // The loop owns the stencil while lights draw.
        GetDefaultPassContext().applyPassStencil = false;
        RenderDeferredLighting(pass, list);
        GetDefaultPassContext().applyPassStencil = true;
        // The list is built from the active lights in output, so it goes before those results are
        // released.
        DestroyDeferredLightList(list);
        GetRenderLoopLighting().releaseLightingResults(output);
    }
    // Stencil reference and state bytes of each SetStencilState, as
    // "ref/read/write/op" where op is the front pass operation.
    std::vector<std::string> StencilDraws() const
    {
        // The lines are returned as the device logged them. The tests look for the stencil
        // reference at the end of a line, as in ", 128)".
        std::vector<std::string> states;
        for (const std::string& line : DeviceCalls({"SetStencilState("}))
            states.push_back(line);
        return states;
    }
    float MaterialFloat(const char* name) { return shading->GetFloat(ShaderPropertyName(name).GetID()); }
    static Vector4f GlobalVector(const char* name)
    {
        const ShaderPropertySheet& sheet = GetDefaultPassContext().properties;
        const int32_t offset = sheet.FindVectorIndex(ShaderPropertyName(name).GetID());
        // A property that was not set gives -1 in each component, which keeps it apart from one
        // set to 0.
        return offset >= 0 ? sheet.GetVectorValue(offset) : Vector4f(-1, -1, -1, -1);
    }
    static float GlobalFloat(const char* name)
    {
        const ShaderPropertySheet& sheet = GetDefaultPassContext().properties;
        const int32_t offset = sheet.FindFloatIndex(ShaderPropertyName(name).GetID());
        // Here too -1 means not set; the check that _LightAsQuad is 0 needs that difference.
        return offset >= 0 ? sheet.GetFloatValue(offset) : -1.0f;
    }

    Material* shading = nullptr;
    // Created in SetUp and destroyed in TearDown; the passes just borrow it.
    RenderTexture* accumulation = nullptr;
    LayerStencilMap layers;
    Matrix4x4f worldBefore = Matrix4x4f::identity();
    std::vector<::Light*> lights;
};
}

TEST(DeferredLightValues, ClassesLayerMasksShapesAndOffsets)
{
    struct ClassCase
    {
        bool lightmapped;
        int32_t lightmapping;
        int32_t type;
        int32_t draws;
        uint32_t first, second, mask;
    };
    // Lights that are baked only, and area lights, take two draws, with reference 0xC0 and then
    // 0x80. The read mask 0x80 drops bit 0x40, so both references compare as 0x80. A mixed light
    // on lightmapped objects keeps that bit in its mask and needs one draw.
    const ClassCase classes[] = {
        {false, kLightmappingRealtimeOnly, kLightPoint, 1, 0x80, 0x80, 0x80},
        {true, kLightmappingMixed, kLightPoint, 1, 0xC0, 0xC0, 0xC0},
        {true, kLightmappingBakedOnly, kLightSpot, 2, 0xC0, 0x80, 0x80},
        {false, kLightmappingRealtimeOnly, kLightArea, 2, 0xC0, 0x80, 0x80},
    };
    for (const ClassCase& c : classes)
    {
        const DeferredLightClass result = ClassifyDeferredLight(c.lightmapped, c.lightmapping, c.type);
        EXPECT_EQ(c.draws, result.draws) << c.type << " " << c.lightmapping;
        EXPECT_EQ(c.first, result.references[0]);
        EXPECT_EQ(c.second, result.references[1]);
        EXPECT_EQ(c.mask, result.readMask);
    }

    LayerStencilMap layers;
    LayerStencilMap::Init(layers, (1u << 5) | (1u << 9));  // layer 9: bit 2
    // The mask collects the stencil bits of the layers a light leaves out. Without layer 9 it is
    // 0x04, without 9 and 5 it is 0x04 | 0x08 = 0x0C, so layer 5 has bit 3. A light that reaches
    // every layer needs no bits.
    EXPECT_EQ(0x04u, ComputeLightLayerStencilMask(~(1u << 9), layers));
    EXPECT_EQ(0u, ComputeLightLayerStencilMask(0xFFFFFFFFu, layers));
    EXPECT_EQ(0x0Cu, ComputeLightLayerStencilMask(~((1u << 9) | (1u << 5)), layers));

    // The last argument picks the finer sphere for large point lights: 0.4 gets the icosphere,
    // while 0.1 and 0.25 stay with the 20-sided icosahedron. A spot light turns from a pyramid
    // into a quad by the second flag, and a directional light is a quad without either.
    EXPECT_EQ(kDeferredLightIcosphere, ChooseDeferredLightShape(kLightPoint, false, false, 0.4f));
    EXPECT_EQ(kDeferredLightIcosahedron, ChooseDeferredLightShape(kLightPoint, false, false, 0.1f));
    EXPECT_EQ(kDeferredLightIcosahedron, ChooseDeferredLightShape(kLightPoint, false, false, 0.25f));
    EXPECT_EQ(kDeferredLightPyramid, ChooseDeferredLightShape(kLightSpot, true, false, 0.5f));
    EXPECT_EQ(kDeferredLightQuad, ChooseDeferredLightShape(kLightSpot, true, true, 0.5f));
    EXPECT_EQ(kDeferredLightQuad, ChooseDeferredLightShape(kLightDirectional, false, false, 1.0f));

    float offsets[4][4];
    ComputeShadowOffsets(1024, 512, offsets);
    // Half a texel each way: 0.5 / 1024 = 0.00048828125 across and 0.5 / 512 = 0.0009765625 down.
    // The first offset is negative on both axes and the last positive. Sizes that are powers of
    // two make the values exact, so they can be compared without a tolerance.
    EXPECT_EQ(-0.00048828125f, offsets[0][0]);
    EXPECT_EQ(-0.0009765625f, offsets[0][1]);
    EXPECT_EQ(0.00048828125f, offsets[3][0]);
    EXPECT_EQ(0.0009765625f, offsets[3][1]);

    const GfxStencilState marking = MakeLightMarkingStencil(0x04);
    EXPECT_EQ(6, marking.stencilFuncFront);  // not equal with a layer mask
    EXPECT_EQ(5, marking.stencilZFailOpBack);  // depth fail inverts
    // Marking may write just the mark bit 0x10, so the layer and lighting bits of the pixel
    // survive it.
    EXPECT_EQ(0x10, marking.writeMask);
    // With no layer bits to compare, the not-equal test gives way to function 8.
    EXPECT_EQ(8, MakeLightMarkingStencil(0).stencilFuncBack);
    const GfxStencilState afterMarking = MakeLightDrawStencil(0x80, true);
    // The light's own bit plus the mark, 0x80 | 0x10 = 0x90: a pixel must carry both to be lit.
    // The write mask stays at 0x10, so clearing the mark leaves the rest alone.
    EXPECT_EQ(0x90, afterMarking.readMask);
    EXPECT_EQ(0x10, afterMarking.writeMask);
    EXPECT_EQ(1, afterMarking.stencilPassOpFront);  // zero: the light clears its mark
    EXPECT_EQ(0xFF, MakeLightDrawStencil(0x84, false).writeMask);
}

TEST(DeferredLightValues, SpotPyramidScalesByRangeOverTheCotangent)
{
    SharedLightData* light = SharedLightData::Create();
    light->type = kLightSpot;
    light->range = 10.0f;
    light->spotAngle = 60.0f;  // half-angle 30 degrees
    // Works out the derived values, such as the cotangent of the half-angle, so it has to follow
    // the assignments above.
    light->Precalc();
    const Matrix4x4f matrix = ComputeLightShapeMatrix(kDeferredLightPyramid, *light);
    // The cotangent of 30 degrees is 1.73205, so the pyramid's sides scale by 10 / 1.73205 =
    // 5.7735, which is the cone's radius at full range. Its depth scales by the range itself.
    EXPECT_NEAR(5.7735f, Magnitude(matrix.GetAxisX()), 1e-3f);
    EXPECT_NEAR(5.7735f, Magnitude(matrix.GetAxisY()), 1e-3f);
    EXPECT_NEAR(10.0f, Magnitude(matrix.GetAxisZ()), 1e-4f);
    light->Release();
}

// The spot light's cookie projection: the cone's axis at the cookie's
// centre, its edge at the border, w negative in front of the light only.
TEST(DeferredLightValues, SpotLightMatrixProjectsTheConeIntoTheCookie)
{
    SharedLightData* light = SharedLightData::Create();
    light->type = kLightSpot;
    light->range = 10.0f;
    light->spotAngle = 90.0f;  // cotangent 1
    light->Precalc();
    const Matrix4x4f matrix = ComputeDeferredSpotLightMatrix(*light);
    struct Case
    {
        Vector3f point;
        float u, v;
        bool inFront;
    };
    // At a cotangent of 1 the cone's edge lies where x equals z. For (5, 0, 5) u is 0.5 + 0.5 * 5
    // / 5 = 1, and for (0, -2, 2) v is 0.5 - 0.5 * 2 / 2 = 0. The point behind the light also
    // lands on 0.5, 0.5, so the sign of w alone tells it from one in front.
    for (const Case& c : {Case{Vector3f(0, 0, 5), 0.5f, 0.5f, true}, Case{Vector3f(5, 0, 5), 1.0f, 0.5f, true},
                          Case{Vector3f(0, -2, 2), 0.5f, 0.0f, true}, Case{Vector3f(0, 0, -5), 0.5f, 0.5f, false}})
    {
        float p[4];
        // Multiplied out by hand to keep the fourth component, which the division and the sign
        // test below both need.
        for (int32_t row = 0; row < 4; ++row)
            p[row] = matrix.Get(row, 0) * c.point.x + matrix.Get(row, 1) * c.point.y + matrix.Get(row, 2) * c.point.z +
                     matrix.Get(row, 3);
        EXPECT_EQ(c.inFront, p[3] < 0.0f) << c.point.x << " " << c.point.y << " " << c.point.z;
        EXPECT_NEAR(c.u, p[0] / p[3], 1e-5f) << c.point.x << " " << c.point.y << " " << c.point.z;
        EXPECT_NEAR(c.v, p[1] / p[3], 1e-5f) << c.point.x << " " << c.point.y << " " << c.point.z;
    }
    light->Release();
}

TEST_F(DeferredLightTest, ARealtimePointLightInsideTheViewMarksItsVolumeThenLightsTheMarkedPixels)
{
    ::Light* point = AddLight(kLightPoint, Vector3f(0, 0, 10));
    // At a distance of 10 with a range of 4 the volume reaches from depth 6 to 14, well clear of
    // the near plane at 0.3.
    point->GetWritableLightData().range = 4.0f;
    // Leaving out layer 9 gives the light the layer bit 0x04, which shows up in the marking
    // reference.
    point->GetWritableLightData().cullingMask = ~(1u << 9);
    point->Precalc();
    // The marking draws with the error shader (a material without a shader
    // has it): the player's, and none, when the light lights unmarked.
    shaders.push_back(MakeShaderAsset(ShaderText("Test/Error", {CompiledPass(0, 1)}), {TestProgram{}, TestProgram{}}));
    Shader* error = shaders.back().get();
    // The expected references are the decimal forms at the end of the logged calls: 0x04 | 0xC0 =
    // 196 for the marking, 0x80 | 0x10 = 144 for the draw after it, 0x80 = 128 for a draw without
    // marking.
    struct Case
    {
        Shader* errorShader;
        std::vector<std::string> references;
    };
    // Marking with reference 0x04 | 0xC0, the light's draw with 0x80 | 0x10;
    // unmarked, the draw with 0x80 alone; the disabled state at the end.
    for (const Case& c : {Case{error, {", 196)", ", 144)", ", 0)"}}, Case{nullptr, {", 128)", ", 0)"}}})
    {
        SCOPED_TRACE(c.errorShader != nullptr ? "error shader" : "no error shader");
        Shader::SetErrorShader(c.errorShader);
        RunLighting(false);
        const std::vector<std::string> states = StencilDraws();
        // Stops on a different count, because the loop below indexes both lists with the same i.
        ASSERT_EQ(c.references.size(), states.size());
        for (size_t i = 0; i < states.size(); ++i)
            EXPECT_NE(std::string::npos, states[i].find(c.references[i])) << states[i];
    }
    // The material without a shader forgets the test's error shader with it.
    Shader::SetErrorShader(nullptr);
    GetHiddenDefaultMaterial()->SetShader(nullptr);
    // The w component holds one over the squared range: 1 / (4 * 4) = 0.0625.
    EXPECT_FLOAT_EQ(0.0625f, GlobalVector("_LightPos").w);
    EXPECT_EQ(0.0f, GlobalFloat("_LightAsQuad"));
    // Without hdr the light blends with factors 2 and 0. The directional light in the next test
    // runs with hdr and gets 1 and 1.
    EXPECT_EQ(2.0f, MaterialFloat("_SrcBlend"));
    EXPECT_EQ(0.0f, MaterialFloat("_DstBlend"));
    // Single draw: the fade vector's first two values.
    EXPECT_EQ(Vector4f(0.5f, 0.25f, 0.0f, 0.0f), Builtin(kShaderVecLightmapFade));
    // Drawing the light volume sets a matrix of its own, so each of the 16 values must be back to
    // what it was before the run.
    for (int32_t i = 0; i < 16; ++i)
        EXPECT_EQ(worldBefore.m_Data[i], device.GetWorldMatrix().m_Data[i]);
}

TEST_F(DeferredLightTest, ADirectionalLightDrawsAQuadJustBeyondTheNearPlaneWithoutMarking)
{
    AddLight(kLightDirectional, Vector3f(0, 0, 0), Vector3f(0, -1, 1));
    RunLighting(true);
    const std::vector<std::string> states = StencilDraws();
    // One state for the draw and one that disables the stencil at the end; a marking pass would
    // add a third.
    ASSERT_EQ(2u, states.size());
    EXPECT_NE(std::string::npos, states[0].find(", 128)"));
    EXPECT_EQ(1.0f, GlobalFloat("_LightAsQuad"));
    EXPECT_EQ(1.0f, MaterialFloat("_SrcBlend"));
    EXPECT_EQ(1.0f, MaterialFloat("_DstBlend"));
    // Four corners of the whole viewport in quad order, each with its
    // camera-space point at depth near x 1.001 in the normal.
    const std::vector<std::string> vertices = DeviceCalls({"ImmediateVertex(", "ImmediateNormal("});
    // Each corner logs its normal first and its vertex second, so the even entries are normals and
    // the odd ones positions.
    ASSERT_EQ(8u, vertices.size());
    EXPECT_EQ("ImmediateVertex(0, 0, 0)", vertices[1]);
    EXPECT_EQ("ImmediateVertex(0, 1, 0)", vertices[3]);
    EXPECT_EQ("ImmediateVertex(1, 1, 0)", vertices[5]);
    EXPECT_EQ("ImmediateVertex(1, 0, 0)", vertices[7]);
    // With a 90 degree view the near plane reaches 0.3 * tan(45) = 0.3 to each side, so the first
    // corner is at -0.3, -0.3. Its depth is 0.3 * 1.001 = 0.3003, a little beyond the plane.
    EXPECT_EQ("ImmediateNormal(-0.3, -0.3, 0.3003)", vertices[0]);
}

// The main light draws after the others: a directional light without a
// cookie gets its own matrix, not the point light's before it.
TEST_F(DeferredLightTest, ADirectionalLightWithoutACookieSetsItsOwnLightMatrix)
{
    ::Light* point = AddLight(kLightPoint, Vector3f(0, 0, 10));
    point->GetWritableLightData().range = 4.0f;
    point->Precalc();
    ::Light* sun = AddLight(kLightDirectional, Vector3f(0, 0, 0), Vector3f(0, -1, 1));
    // The cookie size still scales the matrix without a cookie: 1 / 4 gives the 0.25 in the
    // expected values.
    sun->GetWritableLightData().cookieSize = 4.0f;
    sun->Precalc();
    // If the light had a cookie the test would take another path and prove nothing, so it stops
    // here.
    ASSERT_EQ(0, sun->GetLightData().hasCookie);
    RunLighting(false);
    // T(0.5, 0.5, 0) * S(0.25, 0.25, 0) * world-to-light, at two points.
    const Matrix4x4f& matrix = device.GetBuiltinParamValues().GetMatrixParam(kShaderMatLightMatrix);
    const Matrix4x4f& worldToLight = sun->GetLightData().worldToLocal;
    // The origin checks the offset of 0.5, and the second point checks rotation and scale.
    for (const Vector3f& world : {Vector3f(0, 0, 0), Vector3f(3, -2, 5)})
    {
        const Vector3f local = worldToLight.MultiplyPoint3(world);
        const Vector3f mapped = matrix.MultiplyPoint3(world);
        EXPECT_NEAR(0.5f + local.x * 0.25f, mapped.x, 1e-5f);
        EXPECT_NEAR(0.5f + local.y * 0.25f, mapped.y, 1e-5f);
        EXPECT_NEAR(0.0f, mapped.z, 1e-5f);
    }
}

TEST(DeferredReflectionValues, ProbeOrderAndClipHits)
{
    DeferredReflectionProbe big{}, small{}, unimportant{};
    // Importance decides first, and the lower one draws earlier. Between equals the larger box
    // draws earlier, so a small probe inside a big one comes after it.
    big.importance = small.importance = 1;
    big.extents = Vector3f(2, 2, 2);      // half-size squared 12
    small.extents = Vector3f(1, 1, 1);    // 3
    unimportant.importance = 0;
    std::vector<const DeferredReflectionProbe*> order = {&small, &big, &unimportant};
    std::sort(order.begin(), order.end(), &ReflectionProbeDrawLess);
    EXPECT_EQ(&unimportant, order[0]);
    EXPECT_EQ(&big, order[1]);
    EXPECT_EQ(&small, order[2]);
    // A missing probe: importance 1, size 0.
    EXPECT_TRUE(ReflectionProbeDrawLess(&small, nullptr));

    // The camera at the origin looking along +z, near 0.3, far 1000.
    DeferredReflectionProbe ahead{};
    ahead.centre = Vector3f(0, 0, 10);
    ahead.extents = Vector3f(1, 1, 1);
    ahead.blendDistance = 1.0f;
    // The distance is measured along the view axis. The radius is the half-diagonal of the box
    // widened by the blend distance: extents of 1 + 1 give sqrt(4 + 4 + 4) = 3.464. The sphere
    // spans 6.536 to 13.464 and so touches neither plane.
    ProbeClipHits hits = ComputeProbeClipHits(0.3f, 1000.0f, Vector3f::zero, Vector3f(0, 0, 1), ahead);
    EXPECT_FLOAT_EQ(10.0f, hits.distance);
    EXPECT_NEAR(3.464f, hits.radius, 1e-3f);
    EXPECT_FALSE(hits.nearHit);
    EXPECT_FALSE(hits.farHit);
    DeferredReflectionProbe around{};
    around.centre = Vector3f(0, 0, 2);
    around.extents = Vector3f(2, 2, 2);
    // The blend distance is 0 and the extents are 2, so the radius is 3.464 again. From distance 2
    // the sphere starts at -1.464, in front of the near plane, and ends at 5.464.
    hits = ComputeProbeClipHits(0.3f, 1000.0f, Vector3f::zero, Vector3f(0, 0, 1), around);
    EXPECT_TRUE(hits.nearHit);
    EXPECT_FALSE(hits.farHit);
    // A degenerate camera axis measures every probe at distance 0.
    hits = ComputeProbeClipHits(0.3f, 1000.0f, Vector3f::zero, Vector3f::zero, ahead);
    EXPECT_EQ(0.0f, hits.distance);
    // A sphere of radius 3.464 around distance 0 crosses the near plane at 0.3.
    EXPECT_TRUE(hits.nearHit);
}

TEST_F(DeferredLightTest, ReflectionsWithoutProbesDrawTheDefaultQuadAndAreAddedIntoTheLightBuffer)
{
    // The reflection buffer comes from this pool. The last part of the test runs after the pool is
    // destroyed, and that is how it gets no texture.
    CreateTempBufferPool();
    DeferredLightingPass pass;
    pass.context = camera->GetRenderLoop();
    pass.cameraTarget = accumulation;
    pass.gbuffer[3] = accumulation;
    device.ClearLog();
    RenderTexture* reflections = RenderDeferredReflections(pass, *shading);
    ASSERT_NE(nullptr, reflections);
    EXPECT_EQ(std::string("Deferred Reflections"), reflections->GetName());
    EXPECT_EQ(reflections, camera->GetRenderLoop()->GetBuiltinTarget(14));
    // One quad (the default reflection), then the blend for the probes.
    EXPECT_EQ(1u, DeviceCalls({"ImmediateBegin("}).size());
    EXPECT_EQ(5.0f, MaterialFloat("_SrcBlend"));
    EXPECT_EQ(10.0f, MaterialFloat("_DstBlend"));
    ComposeDeferredReflections(pass, *shading, reflections);
    // The log was not cleared in between, so this counts the default quad and the quad of the
    // composition together.
    EXPECT_EQ(2u, DeviceCalls({"ImmediateBegin("}).size());
    EXPECT_EQ(2.0f, MaterialFloat("_SrcBlend"));
    // The render loop gives its temporary targets back first, then the pool releases everything
    // and is destroyed.
    camera->GetRenderLoop()->ReleaseTempTargets();
    GetTempBufferPool()->ReleaseAll();
    DestroyTempBufferPool();

    // No texture: logged once, nothing composed.
    LogCapture log;
    device.ClearLog();
    EXPECT_EQ(nullptr, RenderDeferredReflections(pass, *shading));
    ComposeDeferredReflections(pass, *shading, nullptr);
    EXPECT_EQ(1, LogCapture::Count("Failed to create RenderTexture with format"));
    EXPECT_TRUE(DeviceCalls({"ImmediateBegin("}).empty());
}

namespace
{
// The shadow side as the deferred lights see it: a map of 1024 x 512 from
// the pool for every drawn light, the mode its keywords were set for.
struct FakeDeferredShadows
{
    int32_t prepared = 0;
    int32_t rendered = 0;
    int32_t released = 0;
    // Stays -1 when the shadow keywords are not set during a run, which is how the unshadowed
    // cases are recognised.
    int32_t keywordsMode = -1;
    const RenderTexture* sampled = nullptr;
    // The camera's matrices while the map was drawn.
    Matrix4x4f viewAtRender;
    Matrix4x4f projectionAtRender;
};
// The lighting hooks are plain function pointers and cannot capture anything, so the fakes keep
// their state in globals.
FakeDeferredShadows s_FakeShadows;
// Its address serves as a non-null handle, both for the light's shadow and for the prepared map;
// the value is not read.
int s_FakeShadowJob = 0;
Camera* s_FakeShadowsCamera = nullptr;
Matrix4x4f s_FakeCullingView;
Matrix4x4f s_FakeCullingProjection;

bool FakeShadowCullingMatrices(const CullingOutput&, Matrix4x4f& view, Matrix4x4f& projection)
{
    view = s_FakeCullingView;
    projection = s_FakeCullingProjection;
    return true;
}

void* FakePrepareShadowMap(CullingOutput&, const void*, const MinMaxAABB&)
{
    ++s_FakeShadows.prepared;
    return &s_FakeShadowJob;
}

RenderTexture* FakeRenderShadowMap(void*, ShaderPassContext&, ForwardShadowSampling& sampling)
{
    ++s_FakeShadows.rendered;
    if (s_FakeShadowsCamera != nullptr)
    {
        // Copied at the moment of drawing, because the caller may put other matrices back as soon
        // as the map is done.
        s_FakeShadows.viewAtRender = s_FakeShadowsCamera->GetWorldToCameraMatrix();
        s_FakeShadows.projectionAtRender = s_FakeShadowsCamera->GetProjectionMatrix();
    }
    // A real buffer from the pool, so that the pool's taken and free counts show who owns the map
    // after the light.
    sampling.texture = GetTempBufferPool()->GetTempBuffer(1024, 512, 2, 0, 0, 0, 1);
    return sampling.texture;
}

void FakeReleaseShadowMap(void*)
{
    ++s_FakeShadows.released;
}

void FakeShadowKeywords(ShaderKeywordSet&, int32_t, int32_t mode, bool, bool)
{
    s_FakeShadows.keywordsMode = mode;
}

void FakeShadowSampling(const void*, const ForwardShadowSampling& sampling, ShaderPassContext&)
{
    s_FakeShadows.sampled = sampling.texture;
}

// One shadowed light (directional, soft, strength 0.75) over the fake
// shadow side, with a quality level and the temporary pool.
class DeferredShadowTest : public DeferredLightTest
{
protected:
    void SetUp() override
    {
        DeferredLightTest::SetUp();
        CreateTempBufferPool();
        quality = static_cast<QualitySettings*>(
            Object::Produce(QualitySettings::GetClassIDStatic(), 0, kMemManager, kCreateObjectDefault));
        quality->Reset();
        SetManagerPtrInContext(ManagerContext::kQualitySettings, quality);
        RenderLoopLighting& lighting = GetRenderLoopLighting();
        // The fakes replace the hooks the base SetUp installed, so this has to come after it.
        lighting.prepareShadowMap = &FakePrepareShadowMap;
        lighting.renderShadowMap = &FakeRenderShadowMap;
        lighting.releaseShadowMap = &FakeReleaseShadowMap;
        lighting.setShadowKeywords = &FakeShadowKeywords;
        lighting.setShadowSamplingParams = &FakeShadowSampling;
        // With no collecting step a directional light samples its own map, which then goes back to
        // the pool.
        lighting.collectScreenSpaceShadows = nullptr;
        lighting.getShadowCullingMatrices = &FakeShadowCullingMatrices;
        s_FakeShadows = FakeDeferredShadows{};
        s_FakeShadowsCamera = camera;

        data = SharedLightData::Create();
        data->type = kLightDirectional;
        data->shadows.m_Type = 2;  // soft
        data->shadows.m_Strength = 0.75f;
        // The shadow cache files a map under this id, and the cache test looks it up with the same
        // number.
        data->ownerInstanceID = 4242;
        data->Precalc();
        // The new element is raw memory, so it is given a whole default value before single fields
        // are set.
        ActiveLight& active = lights.lights.push_back_uninitialized();
        active = ActiveLight{};
        active.light = data;
        active.type = kLightDirectional;
        active.shadowedLight = &s_FakeShadowJob;
        active.screenRect = Rectf(0, 0, 1, 1);
        LayerStencilMap::Init(layers, 0);
        pass.context = camera->GetRenderLoop();
        pass.material = shading;
        pass.gbuffer[3] = accumulation;
        pass.cameraTarget = accumulation;
        pass.layers = &layers;
    }
    void TearDown() override
    {
        // Only some tests create a cache. It is cleared while the pool still exists, because its
        // maps were taken from there.
        if (cache != nullptr)
        {
            ClearShadowMapCache(*cache);
            DestroyCameraShadowCache(cache);
        }
        s_FakeShadowsCamera = nullptr;
        data->Release();
        lights.lights.clear();
        // The manager entry is cleared before the object it points to is destroyed.
        SetManagerPtrInContext(ManagerContext::kQualitySettings, nullptr);
        Object::DestroySingleObject(quality);
        GetTempBufferPool()->ReleaseAll();
        DestroyTempBufferPool();
        DeferredLightTest::TearDown();
    }
    void SetQualityShadows(int32_t shadows)
    {
        // Set on each level, so the result does not depend on which level is current.
        for (QualitySetting& level : quality->GetLevelsForWriting())
            level.shadows = shadows;
    }
    void Run()
    {
        DeferredLightList list;
        // The cache is null unless the test made one; the receivers' box is a fixed cube around
        // the origin.
        BuildDeferredLightList(list, &lights, &output, cache, &receivers);
        RenderDeferredLighting(pass, list);
        DestroyDeferredLightList(list);
    }

    QualitySettings* quality = nullptr;
    SharedLightData* data = nullptr;
    ActiveLights lights{kMemTempAlloc};
    CullingOutput output;
    DeferredLightingPass pass;
    ShadowCache* cache = nullptr;
    const MinMaxAABB receivers{Vector3f(-1, -1, -1), Vector3f(1, 1, 1)};
};
}

TEST_F(DeferredShadowTest, ShadowedLightsDrawTheirMapHardAtQualityOneAndNoneAtZero)
{
    struct Case
    {
        int32_t qualityShadows;
        int32_t prepared;
        int32_t mode;
    };
    // The light asks for soft shadows, 2, and the quality level caps that: 1 gives mode 1, 2 gives
    // mode 2, and 0 gives no map, so the keyword mode stays at -1.
    for (const Case& c : {Case{1, 1, 1}, Case{2, 1, 2}, Case{0, 0, -1}})
    {
        // The runs before left a map in the pool. Emptying it here lets the free count of 0 show
        // that this run made none.
        if (c.qualityShadows == 0)
        {
            GetTempBufferPool()->ReleaseAll();
            GetTempBufferPool()->GarbageCollect(0);
        }
        SetQualityShadows(c.qualityShadows);
        s_FakeShadows = FakeDeferredShadows{};
        Run();
        EXPECT_EQ(c.prepared, s_FakeShadows.prepared) << c.qualityShadows;
        // Each prepared map must be released once, so the two tallies agree, at 0 as well.
        EXPECT_EQ(c.prepared, s_FakeShadows.released) << c.qualityShadows;
        EXPECT_EQ(c.mode, s_FakeShadows.keywordsMode) << c.qualityShadows;
        // The map went back to the pool after the light.
        EXPECT_EQ(0, GetTempBufferPool()->GetTakenCount()) << c.qualityShadows;
        // Still 1 after the second case, since that run takes the free buffer of the first one
        // instead of adding another.
        EXPECT_EQ(c.prepared != 0 ? 1 : 0, GetTempBufferPool()->GetFreeCount()) << c.qualityShadows;
        if (c.prepared != 0)
        {
            EXPECT_EQ(0.00048828125f, Builtin(BuiltinShaderVectorParam(kShaderVecShadowOffsets0 + 3)).x);
            EXPECT_EQ(0.0009765625f, Builtin(BuiltinShaderVectorParam(kShaderVecShadowOffsets0 + 3)).y);
        }
        // The value is one minus the strength, 1 - 0.75 = 0.25, and it is set even when the light
        // draws without a shadow.
        EXPECT_FLOAT_EQ(0.25f, Builtin(kShaderVecLightShadowData).x);
    }
}

// A drawn map has one owner: the camera's shadow cache (a spot light with
// receivers in the shadow distance), or the pool after the light (no
// receivers; a directional light without screen-space shadows).
TEST_F(DeferredShadowTest, ADrawnMapIsKeptInTheShadowCacheOrGoesBackToThePool)
{
    SetQualityShadows(2);
    cache = CreateCameraShadowCache();
    struct Case
    {
        int32_t type;
        uint8_t receivers;
        bool cached;
    };
    for (const Case& c : {Case{kLightSpot, 1, true}, Case{kLightSpot, 0, false}, Case{kLightDirectional, 1, false}})
    {
        // The type is held twice, in the shared data and in the active light, and both have to
        // change together.
        data->type = c.type;
        lights.lights[0].type = c.type;
        pass.hasReceivers = c.receivers;
        s_FakeShadows = FakeDeferredShadows{};
        Run();
        EXPECT_EQ(1, s_FakeShadows.rendered) << c.type << " " << int(c.receivers);
        const CachedShadowMap* record = FindCachedShadowMap(*cache, 4242);
        EXPECT_EQ(c.cached, record != nullptr) << c.type << " " << int(c.receivers);
        // A cached map stays taken between passes, while an uncached one is back in the pool, so
        // the taken count tells the owner.
        EXPECT_EQ(c.cached ? 1 : 0, GetTempBufferPool()->GetTakenCount()) << c.type << " " << int(c.receivers);
        if (!c.cached)
            continue;

        // The camera's next pass takes the map from the cache: nothing is
        // prepared or drawn, the cached map is sampled, and it stays taken.
        s_FakeShadows = FakeDeferredShadows{};
        Run();
        EXPECT_EQ(0, s_FakeShadows.prepared);
        EXPECT_EQ(0, s_FakeShadows.rendered);
        EXPECT_EQ(2, s_FakeShadows.keywordsMode);
        // The record belongs to the cache, so it is read before the cache is cleared below.
        EXPECT_EQ(record->texture, s_FakeShadows.sampled);
        EXPECT_EQ(1, GetTempBufferPool()->GetTakenCount());
        // Quality "shadows" 0 draws it unshadowed, cached data included.
        SetQualityShadows(0);
        s_FakeShadows = FakeDeferredShadows{};
        Run();
        EXPECT_EQ(-1, s_FakeShadows.keywordsMode);
        SetQualityShadows(2);
        // Hands the map back to the pool, and the next case starts with an empty cache.
        ClearShadowMapCache(*cache);
        EXPECT_EQ(0, GetTempBufferPool()->GetTakenCount());
    }
}

// A stereo camera draws its maps from the matrices it culled with (the
// centre eye) and goes back to the eye it renders; a mono one keeps its own.
TEST_F(DeferredShadowTest, AStereoCameraDrawsItsShadowMapFromTheCentreEyeAndGoesBackToItsEye)
{
    SetQualityShadows(2);
    Matrix4x4f eyeView = camera->GetWorldToCameraMatrix();
    // The eye's matrices are moved a little away from the culling ones, which keep the camera's
    // original values. Were they the same, the test could not tell which pair drew the map.
    eyeView.Get(0, 3) += 0.1f;
    Matrix4x4f eyeProjection = camera->GetProjectionMatrix();
    eyeProjection.Get(0, 2) = 0.1f;
    s_FakeCullingView = camera->GetWorldToCameraMatrix();
    s_FakeCullingProjection = camera->GetProjectionMatrix();
    const auto same = [](const Matrix4x4f& a, const Matrix4x4f& b) {
        // Compares the 16 values exactly: matrices that are put back must be the same, not just
        // close.
        return std::equal(a.GetPtr(), a.GetPtr() + 16, b.GetPtr());
    };
    for (bool stereo : {true, false})
    {
        camera->SetWorldToCameraMatrix(eyeView);
        camera->SetProjectionMatrix(eyeProjection);
        camera->SetIsRenderingStereo(stereo);
        s_FakeShadows = FakeDeferredShadows{};
        Run();
        // Switched off before the ASSERT, which could otherwise leave the test with the camera
        // still in stereo.
        camera->SetIsRenderingStereo(false);
        ASSERT_EQ(1, s_FakeShadows.rendered) << stereo;
        EXPECT_TRUE(same(stereo ? s_FakeCullingView : eyeView, s_FakeShadows.viewAtRender)) << stereo;
        EXPECT_TRUE(same(stereo ? s_FakeCullingProjection : eyeProjection, s_FakeShadows.projectionAtRender))
            << stereo;
        // Whichever matrices drew the map, the camera must have those of its eye again when the
        // run ends.
        EXPECT_TRUE(same(eyeView, camera->GetWorldToCameraMatrix())) << stereo;
        EXPECT_TRUE(same(eyeProjection, camera->GetProjectionMatrix())) << stereo;
        // Drops the matrices set by hand, so they do not outlast this round.
        camera->ResetWorldToCameraMatrix();
        camera->ResetProjectionMatrix();
        GetTempBufferPool()->ReleaseAll();
    }
}

TEST_F(DeferredLightTest, PrePassLightingMakesItsLightBufferAtTheFirstLightAndAFakeOneWithoutLights)
{
    CreateTempBufferPool();
    DeferredLightingPass pass;
    pass.context = camera->GetRenderLoop();
    pass.material = shading;
    pass.cameraTarget = accumulation;
    pass.layers = &layers;
    pass.lightmapFade = Vector4f(0.5f, 0.25f, 0.125f, 1.0f);
    LayerStencilMap::Init(layers, 0);
    // An empty list stands for a camera that sees no lights.
    const DeferredLightList none;
    for (bool hdr : {false, true})
    {
        pass.hdr = hdr;
        // Left null so that the buffer can come from the pass itself; the second part checks that
        // it was filled in.
        pass.gbuffer[3] = nullptr;
        device.ClearLog();
        RenderPrePassLighting(pass, none);
        RenderTexture* fake = camera->GetRenderLoop()->GetBuiltinTarget(8);
        ASSERT_NE(nullptr, fake);
        EXPECT_EQ(std::string("Fake Light Buffer"), fake->GetName());
        EXPECT_EQ(16, fake->GetWidth());
        const std::vector<std::string> clears = DeviceCalls({"Clear("});
        ASSERT_FALSE(clears.empty());
        // With hdr the fake buffer is cleared to 0, without it to 1. The last clear in the log is
        // the one that counts.
        EXPECT_NE(std::string::npos, clears.back().find(hdr ? "Clear(1, 0 0 0 0" : "Clear(1, 1 1 1 1")) << clears.back();
        // The camera's depth, bound beside the small buffer, keeps its contents.
        ASSERT_NE(nullptr, accumulation->GetDepthSurface());
        char keep[64];
        // Builds the line the device should log for this very surface, pointer included. Comparing
        // whole lists also proves that no other surface got the mark.
        std::snprintf(keep, sizeof(keep), "ClearSurfaceMark(%p)",
                      static_cast<const void*>(accumulation->GetDepthSurface()));
        EXPECT_EQ(std::vector<std::string>{keep}, DeviceCalls({"ClearSurfaceMark("}));
        RenderTexture::SetActive(nullptr);
        camera->GetRenderLoop()->ReleaseTempTargets();
    }

    // A light: the "Light Buffer" of the camera target's size.
    AddLight(kLightDirectional, Vector3f(0, 0, 0), Vector3f(0, -1, 1));
    // Culled here by hand, because RunLighting uses the deferred path and its own pass.
    CullingOutput output;
    output.renderingPath = kRenderPathPrePass;
    camera->CalculateCullingParameters(output.sceneCullingParameters);
    CullLightsForCamera(output, *camera);
    DeferredLightList list;
    BuildDeferredLightList(list, output.activeLights);
    pass.hdr = false;
    pass.gbuffer[3] = nullptr;
    GetDefaultPassContext().applyPassStencil = false;
    RenderPrePassLighting(pass, list);
    GetDefaultPassContext().applyPassStencil = true;
    DestroyDeferredLightList(list);
    GetRenderLoopLighting().releaseLightingResults(output);
    ASSERT_NE(nullptr, pass.gbuffer[3]);
    EXPECT_EQ(std::string("Light Buffer"), pass.gbuffer[3]->GetName());
    // The width of the camera target, where the fake buffer had 16.
    EXPECT_EQ(64, pass.gbuffer[3]->GetWidth());
    EXPECT_EQ(pass.gbuffer[3], camera->GetRenderLoop()->GetBuiltinTarget(8));
    // The first two values stay those of the fade vector, while the last two go to 1 once the
    // lights are drawn.
    EXPECT_EQ(Vector4f(0.5f, 0.25f, 1.0f, 1.0f), Builtin(kShaderVecLightmapFade)) << "after lighting";
    // The light buffer must not be the active target when the temporary targets are given back.
    RenderTexture::SetActive(nullptr);
    camera->GetRenderLoop()->ReleaseTempTargets();
    GetTempBufferPool()->ReleaseAll();
    DestroyTempBufferPool();
}
