// Rendering into cube maps and the cube-face quads of blend, copy and blur,
// on the recording device.
#include <cstdio>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/CubemapFilters.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TempBufferPool.h"
#include "tests/Camera/RenderTestSupport.h"
#include "tests/Support/LogCapture.h"

namespace
{
// Holds the path the camera reported at each recorded opaque half, in drawing order. It outlives a
// test, so SetUp empties it.
std::vector<int32_t> s_OpaqueHalfPaths;
void RecordOpaqueHalfPath(RenderLoopContext& context, dynamic_array<RenderItem>&, bool opaqueHalf, bool)
{
    // Skipping the other half leaves one entry per face, so the list length counts the faces
    // drawn.
    if (opaqueHalf)
        s_OpaqueHalfPaths.push_back(context.GetCamera()->GetRenderingPath());
}

// Gives the tests a camera, a script mapper that knows the three cube shaders, and helpers that
// read the drawn quads back out of the device log.
class CubemapTest : public CameraRenderTest
{
protected:
    void SetUp() override
    {
        CameraRenderTest::SetUp();
        GraphicsCaps& caps = EnableRenderTextures();
        // These go on top of what EnableRenderTextures set. The sizes used here, 16 and 8, stay
        // far below the 4096 limit.
        caps.hasCameraRenderTextures = true;
        caps.hasRenderToCubemap = true;
        caps.hasMipMappedRenderTextures = true;
        caps.maxCubeMapSize = 4096;
        CreateTempBufferPool();
        // Remembered so that TearDown destroys the render manager just when this fixture made it,
        // and leaves one that was already there alone.
        madeManager = GetRenderManagerPtr() == nullptr;
        if (madeManager)
            CreateRenderManager();
        mapper = static_cast<ScriptMapper*>(Object::Produce(kClassScriptMapper, 0, kMemManager, kCreateObjectDefault));
        SetManagerPtrInContext(ManagerContext::kScriptMapper, mapper);
        // The filters look their shaders up by name through the mapper, so each name gets a small
        // compiled shader here. The shaders vector keeps them alive while the mapper refers to
        // them.
        for (const char* name : {"Hidden/CubeBlend", "Hidden/CubeCopy", "Hidden/CubeBlur"})
        {
            shaders.push_back(MakeShaderAsset(ShaderText(name, {CompiledPass(0, 1)}), {TestProgram{}, TestProgram{}}));
            mapper->AddShader(shaders.back().get(), name);
        }
        s_OpaqueHalfPaths.clear();
        RenderTexture::SetActive(nullptr);
        // Comes last, so that a test's log starts without the calls made during set-up.
        device.ClearLog();
    }
    void TearDown() override
    {
        // No texture may still be the active target when the loop below destroys it.
        RenderTexture::SetActive(nullptr);
        for (Object* object : objects)
            Object::DestroySingleObject(object);
        // The cube materials live for the process; a test's go with its shaders.
        std::vector<Object*> materials;
        // The materials are gathered into a list of their own first, so destroying some of them
        // cannot disturb the search.
        Object::FindAllDerivedObjects(kClassMaterial, materials, false);
        for (Object* material : materials)
            if (std::string(material->GetName()).rfind("Hidden/Cube", 0) == 0)
                Object::DestroySingleObject(material);
        // The context lets go of the mapper before it is destroyed, so nobody can fetch a dangling
        // pointer in between.
        SetManagerPtrInContext(ManagerContext::kScriptMapper, nullptr);
        Object::DestroySingleObject(mapper);
        GetRenderManager().SetCurrentCamera(nullptr);
        if (madeManager)
            DestroyRenderManager();
        GetTempBufferPool()->ReleaseAll();
        DestroyTempBufferPool();
        CameraRenderTest::TearDown();
    }
    // Makes a six-faced cube map that TearDown destroys. The readable flag is a parameter because
    // RenderToCubemap turns unreadable targets down.
    Cubemap* MakeCubemap(int32_t size, int32_t format, bool readable)
    {
        Cubemap* cubemap = static_cast<Cubemap*>(Object::Produce(kClassCubemap, 0, kMemBaseObject, kCreateObjectDefault));
        EXPECT_TRUE(cubemap->InitTexture(size, size, format, 0, 6, -1, 0));
        cubemap->SetIsReadable(readable);
        objects.push_back(cubemap);
        return cubemap;
    }
    // Size, dimension and mips are set before Create, so the surfaces are made to match them.
    // TearDown destroys the texture through the objects list.
    RenderTexture* MakeRenderTexture(int32_t size, int32_t dimension, bool mips)
    {
        RenderTexture* texture =
            static_cast<RenderTexture*>(Object::Produce(kClassRenderTexture, 0, kMemBaseObject, kCreateObjectDefault));
        texture->SetWidth(size);
        texture->SetHeight(size);
        texture->SetDimension(dimension);
        texture->SetMipMap(mips);
        texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        EXPECT_TRUE(texture->Create());
        objects.push_back(texture);
        return texture;
    }
    // Reads the corner directions back from the log text in call order, so the result also shows
    // the order of the vertices.
    std::vector<Vector3f> QuadTexCoords() const
    {
        std::vector<Vector3f> coords;
        for (const std::string& call : DeviceCalls({"ImmediateTexCoordAll("}))
        {
            Vector3f v;
            // sscanf returns the number of values it read, so a line without all three is left
            // out.
            if (std::sscanf(call.c_str(), "ImmediateTexCoordAll(%g, %g, %g)", &v.x, &v.y, &v.z) == 3)
                coords.push_back(v);
        }
        return coords;
    }
    // Yields one depth per logged vertex, hence four entries for one quad.
    std::vector<float> QuadDepths() const
    {
        std::vector<float> depths;
        for (const std::string& call : DeviceCalls({"ImmediateVertex("}))
        {
            float x, y, z;
            if (std::sscanf(call.c_str(), "ImmediateVertex(%g, %g, %g)", &x, &y, &z) == 3)
                depths.push_back(z);
        }
        return depths;
    }

    ScriptMapper* mapper = nullptr;
    // What the tests made through Object::Produce; anything pushed here is destroyed in TearDown
    // and must not be destroyed by the test too.
    std::vector<Object*> objects;
    LogCapture capture;
    bool madeManager = false;
};
}

TEST_F(CubemapTest, TargetsThatCannotTakeFacesAreRefusedWithTheirMessage)
{
    Texture2D* plain =
        static_cast<Texture2D*>(Object::Produce(kClassTexture2D, 0, kMemBaseObject, kCreateObjectDefault));
    objects.push_back(plain);
    // A target together with the message its refusal has to log exactly once.
    struct Case
    {
        Texture* target;
        const char* message;
    };
    const Case cases[] = {
        {plain, "A valid Cubemap texture or render texture must be provided"},
        {MakeCubemap(16, 4, true), "Unsupported cubemap format - needs to be ARGB32 or RGB24"},
        {MakeCubemap(16, 5, false), "Unable to render to cubemap, make sure it's marked as'Readable'"},
        {MakeRenderTexture(16, kTextureDimension2D, false), "Render texture must be a cubemap"},
    };
    for (const Case& c : cases)
    {
        // 63 sets bits 0 to 5 and so asks for all six faces; the refusal has to come from the
        // target, not from an empty mask.
        EXPECT_FALSE(camera->RenderToCubemap(c.target, 63));
        EXPECT_EQ(1, capture.CountMessages(c.message)) << c.message;
    }
    EXPECT_TRUE(s_OpaqueHalfPaths.empty());
}

TEST_F(CubemapTest, ADeferredCameraRendersItsFacesForwardAndGetsItsPathBack)
{
    GetGraphicsCaps().hasDeferredRenderLoop = true;
    camera->SetRenderingPath(kRenderPathDeferred);
    // Stops the test early if the camera does not really report deferred, since a forward camera
    // would pass the checks below without proving anything.
    ASSERT_EQ(kRenderPathDeferred, camera->GetRenderingPath());
    const float fov = camera->GetFov();
    SetForwardRenderLoop(&RecordOpaqueHalfPath);

    // An empty face mask counts as success but draws nothing.
    EXPECT_TRUE(camera->RenderToCubemap(MakeCubemap(16, 5, true), 0));
    EXPECT_TRUE(s_OpaqueHalfPaths.empty());

    // The mask has bits 0, 2 and 5 set, so three faces are drawn and three forward entries are
    // expected.
    EXPECT_TRUE(camera->RenderToCubemap(MakeCubemap(16, 5, true), 0b100101));
    EXPECT_EQ((std::vector<int32_t>{kRenderPathForward, kRenderPathForward, kRenderPathForward}), s_OpaqueHalfPaths);
    // The rest checks that the camera is left as it was: path, field of view, implicit aspect and
    // target, with no frame open and no temporary still taken.
    EXPECT_EQ(kRenderPathDeferred, camera->GetStoredRenderingPath());
    EXPECT_FLOAT_EQ(fov, camera->GetFov());
    EXPECT_TRUE(camera->IsAspectImplicit());
    EXPECT_EQ(nullptr, static_cast<RenderTexture*>(camera->GetTargetTexture()));
    EXPECT_FALSE(device.IsInsideFrame());
    EXPECT_EQ(0, GetTempBufferPool()->GetTakenCount());
}

TEST_F(CubemapTest, FaceZerosQuadCarriesItsCornerDirectionsInVertexOrder)
{
    RenderTexture* cube = MakeRenderTexture(16, kTextureDimensionCube, false);
    CubeFacePassContext context(device);
    device.ClearLog();
    DrawCubeFace(device, context, cube, 0, 0, 0.5f);
    // All four corners have x = 1. The pairs of y and z go (1, 1), (-1, 1), (-1, -1), (1, -1),
    // which walks round the square without crossing it.
    const std::vector<Vector3f> expected = {{1, 1, 1}, {1, -1, 1}, {1, -1, -1}, {1, 1, -1}};
    EXPECT_EQ(expected, QuadTexCoords());
}

TEST_F(CubemapTest, BlendDrawsEveryFaceOfEveryLevelTheDestinationHas)
{
    struct Case
    {
        bool mips;
        size_t quads;
    };
    // 16, 8, 4, 2, 1: five levels of six faces; without mips only level 0.
    for (const Case& c : {Case{true, 30}, Case{false, 6}})
    {
        RenderTexture* cube = MakeRenderTexture(16, kTextureDimensionCube, c.mips);
        device.ClearLog();
        // The same cube serves as both sources and as destination, since just the number of quads
        // matters. The factor 1.7 lies above 1 and the call still has to succeed.
        EXPECT_TRUE(CubemapBlend(cube, cube, cube, 1.7f));
        const std::vector<float> depths = QuadDepths();
        // Four vertices per quad: 30 quads give 120 depths, 6 give 24.
        EXPECT_EQ(c.quads * 4, depths.size());
        // The expected depth is 0.99998474, which six digits turn into 0.999985. That is off by
        // about 0.0000003, well inside the tolerance.
        for (float depth : depths)
            ASSERT_NEAR(1.0f - 1.0f / 65536.0f, depth, 2e-6f);  // logged with six digits
    }
}

TEST_F(CubemapTest, MissingShadersFailBlendAndConvolve)
{
    // Without a mapper in the context neither filter can find its shader. Blend reports that as
    // false, convolve as -1.
    SetManagerPtrInContext(ManagerContext::kScriptMapper, nullptr);
    RenderTexture* cube = MakeRenderTexture(16, kTextureDimensionCube, true);
    EXPECT_FALSE(CubemapBlend(cube, cube, cube, 0.5f));
    EXPECT_EQ(-1, CubemapConvolve(cube, cube, 0, 63, 0, 4, true));
    // With the mapper back, the last call can fail for its null source alone.
    SetManagerPtrInContext(ManagerContext::kScriptMapper, mapper);
    EXPECT_EQ(-1, CubemapConvolve(nullptr, cube, 0, 63, 0, 4, true));
}

TEST_F(CubemapTest, ConvolveRefusesASmallerDestinationAndReportsTheFinalFaceFive)
{
    RenderTexture* source = MakeRenderTexture(16, kTextureDimensionCube, true);
    // A destination of 8 against a source of 16 is an error, which is -1 and not the 0 of an
    // unfinished run.
    EXPECT_EQ(-1, CubemapConvolve(source, MakeRenderTexture(8, kTextureDimensionCube, true), 0, 63, 1, 4, true));

    RenderTexture* destination = MakeRenderTexture(16, kTextureDimensionCube, true);
    // Four levels from mip 1 are 8, 4, 2 and 1, and mask 63 includes face 5, so this call finishes
    // the cube and returns 1. Mask 31 stops at face 4 and returns 0.
    EXPECT_EQ(1, CubemapConvolve(source, destination, 0, 63, 1, 4, true));
    EXPECT_EQ(0, CubemapConvolve(source, destination, 0, 31, 1, 4, true));
    // Mips 1 and 2 only: the 1 x 1 level is not reached yet.
    EXPECT_EQ(0, CubemapConvolve(source, destination, 0, 63, 1, 2, false));
    EXPECT_FALSE(device.IsInsideFrame());
}
