// The camera's depth-normals texture and cube-map rendering on the OpenGL
// ES device (Mesa), read back: a quad facing the camera and the cleared
// far plane in the depth-normals texture, and a camera among six coloured
// quads rendered into the faces of a cube render texture and of a readable
// Cubemap.
#include <memory>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsBlit.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/RenderLoops/DrawBatcher.h"
#include "Runtime/RenderLoops/VisibleRenderer.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShadersClasses.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/Shaders/Vocabulary/ShaderTags.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TempBufferPool.h"
#include "tests/GfxDevice/opengles/device/DrawTestSupport.h"
#include "tests/Support/ObjectCleanup.h"
#include "tools/DataBuilder/BuiltinResources.h"
#include "BuildPaths.h"

namespace
{
// Position, normal and a white colour: 28 bytes a vertex.
struct QuadVertex
{
    // The fields lie at byte offsets 0, 12 and 24. SetUp writes these offsets as plain numbers in
    // the channel layout, so a change here must be made there too.
    float x, y, z;
    float nx, ny, nz;
    uint8_t rgba[4];
};

// A unit quad in its xy plane (normal +z) placed by its world matrix, in
// the renderer scene so that culling finds it.
class SceneQuad : public BaseRenderer
{
public:
    // The buffers and the declaration are borrowed, not owned; they have to outlive the quad.
    SceneQuad(GfxDevice& device, VertexBuffer* vertices, IndexBuffer* indices, VertexDeclaration* declaration,
              Material* material, const Matrix4x4f& world, const AABB& bounds)
        : BaseRenderer(0), m_Device(&device), m_Vertices(vertices), m_Indices(indices), m_Declaration(declaration),
          m_Material(material), m_World(world), m_Bounds(bounds)
    {
    }
    // Issues only the draw and sets no matrix: the placement is passed on through the transform
    // info. Six indices and four vertices are the two triangles SetUp puts in the shared buffers.
    void Render(int32_t, const VertexChannelBindings& bindings) override
    {
        VertexStreamSource stream;
        stream.buffer = m_Vertices;
        stream.stride = sizeof(QuadVertex);
        DrawBuffersRange range;
        range.indexCount = 6;
        range.vertexCount = 4;
        m_Device->DrawBuffers(m_Indices, &stream, 1, &range, 1, m_Declaration, bindings);
    }
    int32_t GetLayer() const override { return 0; }
    int32_t GetMaterialCount() const override { return 1; }
    PPtr<Material> GetMaterial(int32_t) const override { return m_Material; }
    void UpdateTransformInfo() override
    {
        m_TransformInfo.worldMatrix = m_World;
        m_TransformInfo.worldAABB = m_Bounds;
        // Covers the unit quad's half side of 0.5 with a small thickness, so the box is not flat;
        // AddQuad uses the same 0.01 for the world box.
        m_TransformInfo.localAABB = AABB(Vector3f::zero, Vector3f(0.5f, 0.5f, 0.01f));
        m_TransformInfo.transformType = 0;
    }

private:
    GfxDevice* m_Device;
    VertexBuffer* m_Vertices;
    IndexBuffer* m_Indices;
    VertexDeclaration* m_Declaration;
    PPtr<Material> m_Material;
    Matrix4x4f m_World;
    AABB m_Bounds;
};

// Adds to the device fixture what a camera needs to render: jobs, the buffer pool, the render
// manager, built-in shaders and a shared quad. Services that already exist are reused, and flags
// record the ones made here.
class CubeAndDepthGLESTest : public DeviceDrawTest
{
protected:
    void SetUp() override
    {
        DeviceDrawTest::SetUp();
        // Without a device nothing below is created, and TearDown makes the same check before it
        // undoes anything.
        if (device == nullptr)
            return;
        InstallGfxDeviceGLES();
        InstallShaderServices();
        if (!GlobalJobQueueExists())
        {
            StartGlobalJobQueue("Cube Test Jobs", "Worker Thread", 2);
            startedQueue = true;
        }
        madePool = GetTempBufferPool() == nullptr;
        if (madePool)
            CreateTempBufferPool();
        madeManager = GetRenderManagerPtr() == nullptr;
        if (madeManager)
            CreateRenderManager();
        // The mapper is registered before the shaders are added to it, so they can then be found
        // by name.
        mapper = static_cast<ScriptMapper*>(Object::Produce(kClassScriptMapper, 0, kMemManager, kCreateObjectDefault));
        SetManagerPtrInContext(ManagerContext::kScriptMapper, mapper);
        // The order matters: MakeMaterial takes shaders[0] as the coloured shader, and shaders[1]
        // becomes the clear shader. New entries belong at the end.
        const char* const sources[][2] = {{"Internal-Colored.shader", "Hidden/Internal-Colored"},
                                          {"Internal-Clear.shader", "Hidden/InternalClear"},
                                          {"Internal-BlitCopy.shader", "Hidden/BlitCopy"},
                                          {"Camera-DepthNormalTexture.shader", "Hidden/Camera-DepthNormalTexture"}};
        for (const auto& source : sources)
        {
            Shader* shader = PlayerData::MakeBuiltinShaderFromSources(PlayerData::GetBuiltinShaderFolder(), source[0]);
            // A failure returns from SetUp and skips the test body, but TearDown still runs; that
            // is why it checks cameraObject for null.
            ASSERT_NE(nullptr, shader) << source[0];
            shader->ParseIfNeeded();
            shaders.push_back(shader);
            mapper->AddShader(shader, source[1]);
        }
        Shader::SetClearShader(shaders[1]);

        const QuadVertex corners[4] = {{-0.5f, -0.5f, 0.0f, 0, 0, 1, {255, 255, 255, 255}},
                                       {0.5f, -0.5f, 0.0f, 0, 0, 1, {255, 255, 255, 255}},
                                       {0.5f, 0.5f, 0.0f, 0, 0, 1, {255, 255, 255, 255}},
                                       {-0.5f, 0.5f, 0.0f, 0, 0, 1, {255, 255, 255, 255}}};
        quadVertices = device->CreateVertexBuffer();
        buffers.push_back(quadVertices);
        device->UpdateBuffer(quadVertices, kGfxBufferUsageStatic, 0, sizeof(corners), corners, 0);
        // Both triangles run counter-clockwise seen from +z, in agreement with the +z normals of
        // the corners.
        quadIndices = Indices({0, 1, 2, 0, 2, 3});
        ChannelLayoutKey layout = {};
        layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
        layout.channels[kShaderChannelNormal] = ChannelInfo{0, 12, kChannelFormatFloat, 3};
        layout.channels[kShaderChannelColor] = ChannelInfo{0, 24, kChannelFormatColor, 4};
        declaration = device->GetVertexDeclaration(layout);

        GameObject* go = CreateGameObjectWithComponents("Camera", "Transform", "Camera", nullptr);
        cameraObject = go;
        camera = go->QueryComponent<Camera>();
        // The quads of these tests stand 3 or 5 units away, between the near and far distances.
        camera->SetNear(0.5f);
        camera->SetFar(50.0f);
        camera->SetClearFlags(kCameraClearSolidColor);
        camera->SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
    }
    // Takes things down users first: quads leave the scene before they are freed, then the camera,
    // textures and materials go, then the shaders those materials use. Changing the order would
    // leave pointers to destroyed objects.
    void TearDown() override
    {
        if (device != nullptr)
        {
            // No render texture may stay active while the ones in objects are destroyed.
            RenderTexture::SetActive(nullptr);
            for (std::unique_ptr<SceneQuad>& quad : quads)
                if (quad->IsInScene())
                    GetRendererScene().RemoveRenderer(quad->GetSceneHandle());
            quads.clear();
            if (cameraObject != nullptr)
                DestroyHierarchy(cameraObject);
            for (Object* object : objects)
                Object::DestroySingleObject(object);
            // The engine's own materials (the blit's copy material) go with
            // this test's shaders.
            std::vector<Object*> materials;
            // The test's own materials are already gone, so this finds only what is left. The list
            // is complete before the first one is destroyed, so the search does not run over
            // objects that are disappearing.
            Object::FindAllDerivedObjects(kClassMaterial, materials, false);
            for (Object* material : materials)
                if (material->GetHideFlags() == 61)
                    Object::DestroySingleObject(material);
            // The pool may have existed before this test, so its textures are released in either
            // case, but the pool itself is destroyed only if it was made here.
            if (GetTempBufferPool() != nullptr)
                GetTempBufferPool()->ReleaseAll();
            if (madePool)
                DestroyTempBufferPool();
            // A manager that outlives the test must not keep a pointer to this test's camera.
            if (GetRenderManagerPtr() != nullptr)
                GetRenderManager().SetCurrentCamera(nullptr);
            if (madeManager)
                DestroyRenderManager();
            // The clear shader and the mapper are reachable globally, so both references are reset
            // before the objects are destroyed.
            Shader::SetClearShader(nullptr);
            SetManagerPtrInContext(ManagerContext::kScriptMapper, nullptr);
            Object::DestroySingleObject(mapper);
            for (Shader* shader : shaders)
                Object::DestroySingleObject(shader);
            Material::CleanupClass();
            if (startedQueue)
                StopGlobalJobQueue();
        }
        DeviceDrawTest::TearDown();
    }

    // A cull value of 0 turns face culling off, so the quad shows from both sides. TearDown
    // destroys the material through the objects list; callers must not.
    Material* MakeMaterial(const ColorRGBAf& color)
    {
        Material* material = Material::CreateFromShader(shaders[0], 0);
        material->SetColor(InternShaderPropertyName("_Color"), color);
        material->SetFloat(InternShaderPropertyName("_Cull"), 0.0f);
        objects.push_back(material);
        return material;
    }
    // A quad of the side centred on the point, facing along the axis.
    SceneQuad& AddQuad(const Vector3f& centre, const Vector3f& normal, const Vector3f& up, float side,
                       Material* material)
    {
        // The normal and up must be unit length and perpendicular, or the matrix below is skewed.
        // For normal (0, 0, -1) and up (0, 1, 0), right is (-1, 0, 0). The columns are then right
        // and up scaled by the side, the unscaled normal, and the centre.
        const Vector3f right = Cross(up, normal);
        Matrix4x4f world;
        world.SetIdentity();
        for (int32_t r = 0; r < 3; ++r)
        {
            world.Get(r, 0) = right[r] * side;
            world.Get(r, 1) = up[r] * side;
            world.Get(r, 2) = normal[r];
            world.Get(r, 3) = centre[r];
        }
        // Taking absolute values gives a box for either sign of an axis. A quad of side 2 facing
        // -z gets the extents (1, 1, 0.01).
        const Vector3f extents = Abs(right) * (side * 0.5f) + Abs(up) * (side * 0.5f) + Abs(normal) * 0.01f;
        // The scene and the returned reference both point at the quad, so each is allocated on its
        // own; growing the vector then moves only the owning pointers.
        quads.push_back(std::make_unique<SceneQuad>(*device, quadVertices, quadIndices, declaration, material, world,
                                                    AABB(centre, extents)));
        SceneQuad& quad = *quads.back();
        // The transform info is refreshed before the scene receives the quad. The handle is kept
        // because TearDown removes the quad by it.
        quad.RefreshTransformInfo();
        quad.SetSceneHandle(GetRendererScene().AddRenderer(&quad));
        return quad;
    }
    // The dimension chooses a flat or a cube texture; either is square, with the side given by
    // size. Failure to create is only an EXPECT, since a fatal assertion cannot be used in a
    // function that returns a value. TearDown destroys the texture.
    RenderTexture* MakeTarget(int32_t size, int32_t dimension)
    {
        RenderTexture* texture =
            static_cast<RenderTexture*>(Object::Produce(kClassRenderTexture, 0, kMemBaseObject, kCreateObjectDefault));
        texture->SetWidth(size);
        texture->SetHeight(size);
        texture->SetDimension(dimension);
        texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        EXPECT_TRUE(texture->Create());
        objects.push_back(texture);
        return texture;
    }
    // Makes the texture the active target and leaves it so; callers reset it before releasing the
    // texture. Flat textures pass -1 as the face. Four bytes a pixel put (8, 8) of a 16-wide
    // target at (8 * 16 + 8) * 4 = 544.
    std::vector<uint8_t> PixelOf(RenderTexture* texture, int32_t face, int32_t x, int32_t y)
    {
        RenderTexture::SetActive(texture, 0, face, 0);
        targetWidth = texture->GetWidth();
        targetHeight = texture->GetHeight();
        const std::vector<uint8_t> pixels = ReadBack();
        const size_t at = (size_t(y) * size_t(targetWidth) + size_t(x)) * 4;
        return {pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]};
    }
    // The length of expected decides how many channels are compared, so a caller can leave out
    // alpha; actual must be at least as long.
    static void ExpectNear(const std::vector<uint8_t>& expected, const std::vector<uint8_t>& actual, int32_t tolerance,
                           const std::string& what)
    {
        for (size_t c = 0; c < expected.size(); ++c)
            EXPECT_NEAR(int32_t(expected[c]), int32_t(actual[c]), tolerance) << what << " channel " << c;
    }
    // Six two-sided quads of six colours around the origin, one on each
    // axis (+x, -x, +y, -y, +z, -z), large enough to fill each face's centre.
    std::vector<std::vector<uint8_t>> SurroundCamera()
    {
        // The axes are in the order of the cube faces 0 to 5, so the caller can use the face
        // number as the index into the returned colours.
        const Vector3f axes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
        const std::vector<std::vector<uint8_t>> colors = {{255, 0, 0},   {0, 255, 0},   {0, 0, 255},
                                                          {255, 255, 0}, {255, 0, 255}, {0, 255, 255}};
        for (int32_t i = 0; i < 6; ++i)
        {
            // For the y axes the usual up would be parallel to the normal, and their cross product
            // would be zero, collapsing the quad to no width.
            const Vector3f up = i == 2 || i == 3 ? Vector3f(0, 0, 1) : Vector3f(0, 1, 0);
            const ColorRGBAf color(colors[size_t(i)][0] / 255.0f, colors[size_t(i)][1] / 255.0f,
                                   colors[size_t(i)][2] / 255.0f, 1.0f);
            // At distance 3 a 90 degree face reaches 3 to each side and the quad reaches 2, so it
            // covers the middle two thirds of the face, including the pixel that is read.
            AddQuad(axes[i] * 3.0f, -axes[i], up, 4.0f, MakeMaterial(color));
        }
        return colors;
    }

    ScriptMapper* mapper = nullptr;
    std::vector<Shader*> shaders;
    std::vector<Object*> objects;
    std::vector<std::unique_ptr<SceneQuad>> quads;
    VertexBuffer* quadVertices = nullptr;
    IndexBuffer* quadIndices = nullptr;
    VertexDeclaration* declaration = nullptr;
    GameObject* cameraObject = nullptr;
    Camera* camera = nullptr;
    // Each flag is set only when SetUp created that service; TearDown uses them to leave the
    // others running.
    bool startedQueue = false;
    bool madePool = false;
    bool madeManager = false;
};
}

TEST_F(CubeAndDepthGLESTest, AQuadFacingTheCameraReadsAsFacingInTheDepthNormalsTexture)
{
    if (level != 2)
        GTEST_SKIP() << "shown at GL level 2";
    RenderTexture* target = MakeTarget(16, kTextureDimension2D);
    camera->SetTargetTexture(target);
    // Mode 2 is used here for the combined depth-normals texture; the next test uses 1 for plain
    // depth.
    camera->SetDepthTextureMode(2);
    // A quad 5 in front covering the middle; the corners see the far plane.
    // The colour shader has no render type: the material names itself opaque.
    Material* material = MakeMaterial(ColorRGBAf(1, 1, 1, 1));
    material->GetStringTagMap()[Tessary::GetShaderTagID("RenderType")] = Tessary::GetShaderTagID("Opaque");
    AddQuad(Vector3f(0, 0, 5), Vector3f(0, 0, -1), Vector3f(0, 1, 0), 2.0f, material);
    GetRenderManager().SetCurrentCamera(camera);
    CullingOutput output;
    // Culling comes first because UpdateDepthTextures takes its output. Exactly one visible
    // renderer also shows that no other quad is left in the scene.
    camera->StandaloneCull(nullptr, "", output);
    ASSERT_EQ(1u, output.visibleRenderers.size());
    ASSERT_NE(nullptr, Camera::GetDepthNormalsShader());
    camera->UpdateDepthTextures(output);
    RenderTexture* depthNormals = camera->GetDepthNormalsTexture();
    ASSERT_NE(nullptr, depthNormals);

    const std::vector<uint8_t> centre = PixelOf(depthNormals, -1, 8, 8);
    // Half of 255 is 127.5, so 128 with a tolerance of 1 accepts rounding either way.
    ExpectNear({128, 128}, {centre[0], centre[1]}, 1, "quad normal");
    EXPECT_LT(centre[2], 255) << "the quad is nearer than the far plane";
    // The cleared corner has the same first two channels as the facing quad, so only the third
    // tells them apart: 255 here and less on the quad.
    ExpectNear({128, 128, 255, 255}, PixelOf(depthNormals, -1, 0, 0), 1, "cleared corner");
    // The target is deactivated and the depth textures are released while the camera still exists.
    RenderTexture::SetActive(nullptr);
    camera->ReleaseDepthTextures();
    camera->SetTargetTexture(nullptr);
    // The output is a local variable, so jobs tied to it must be finished before it leaves scope.
    CullingOutputSyncJobs(output);
}

TEST_F(CubeAndDepthGLESTest, TheDepthTextureShownThroughABlitIsWhiteWhereClearedAndDarkerOnTheQuad)
{
    if (level != 2)
        GTEST_SKIP() << "shown at GL level 2";
    Shader* caster = PlayerData::MakeBuiltinShaderFromSources(TAVIX_CAMERA_TEST_SHADERS, "DepthCaster.shader");
    Shader* show = PlayerData::MakeBuiltinShaderFromSources(TAVIX_CAMERA_TEST_SHADERS, "ShowDepth.shader");
    ASSERT_NE(nullptr, caster);
    ASSERT_NE(nullptr, show);
    // Appending keeps the indices of the built-in shaders, and TearDown then destroys these two
    // after the materials that use them.
    shaders.push_back(caster);
    shaders.push_back(show);
    caster->ParseIfNeeded();
    show->ParseIfNeeded();
    Material* casterMaterial = Material::CreateFromShader(caster, 0);
    Material* showMaterial = Material::CreateFromShader(show, 0);
    objects.push_back(casterMaterial);
    objects.push_back(showMaterial);

    RenderTexture* target = MakeTarget(16, kTextureDimension2D);
    camera->SetTargetTexture(target);
    camera->SetDepthTextureMode(1);
    AddQuad(Vector3f(0, 0, 5), Vector3f(0, 0, -1), Vector3f(0, 1, 0), 2.0f, casterMaterial);
    GetRenderManager().SetCurrentCamera(camera);
    CullingOutput output;
    camera->StandaloneCull(nullptr, "", output);
    camera->UpdateDepthTextures(output);
    RenderTexture* depth = camera->GetDepthTexture();
    ASSERT_NE(nullptr, depth);

    RenderTexture* shown = MakeTarget(16, kTextureDimension2D);
    // PixelOf reads colour, so the depth is first drawn into a colour target through the showing
    // material.
    Graphics::Blit(depth, shown, showMaterial, 0, true, -1, Vector2f(1, 1), Vector2f(0, 0));
    // The corner shows the cleared far value. The quad is only required to be darker, so the check
    // does not depend on an exact depth value.
    EXPECT_EQ(255, PixelOf(shown, -1, 0, 0)[0]);
    EXPECT_LT(PixelOf(shown, -1, 8, 8)[0], 255);
    RenderTexture::SetActive(nullptr);
    camera->ReleaseDepthTextures();
    camera->SetTargetTexture(nullptr);
    CullingOutputSyncJobs(output);
}

TEST_F(CubeAndDepthGLESTest, EachCubeFaceSeesTheQuadOnItsAxis)
{
    if (level != 2)
        GTEST_SKIP() << "shown at GL level 2";
    const std::vector<std::vector<uint8_t>> colors = SurroundCamera();
    RenderTexture* cube = MakeTarget(16, kTextureDimensionCube);
    // 63 has the six low bits set, and all six faces are read back below.
    ASSERT_TRUE(camera->RenderToCubemap(cube, 63));
    for (int32_t face = 0; face < 6; ++face)
    {
        // Pixel 8 of 16 lies at the middle of the face, so the check shows which axis the face
        // looks along, but would not notice a flipped or turned image.
        const std::vector<uint8_t> pixel = PixelOf(cube, face, 8, 8);
        ExpectNear(colors[size_t(face)], {pixel[0], pixel[1], pixel[2]}, 1, "render texture face " + std::to_string(face));
    }

    Cubemap* cubemap = static_cast<Cubemap*>(Object::Produce(kClassCubemap, 0, kMemBaseObject, kCreateObjectDefault));
    objects.push_back(cubemap);
    ASSERT_TRUE(cubemap->InitTexture(16, 16, 5, 0, 6, -1, 0));
    // Set before rendering, because the faces are checked through GetPixels32 and not by reading
    // back a render target.
    cubemap->SetIsReadable(true);
    ASSERT_TRUE(camera->RenderToCubemap(cubemap, 63));
    for (int32_t face = 0; face < 6; ++face)
    {
        ColorRGBA32 pixel;
        // Reads a single pixel of the base level from the given face, at the same position as in
        // the render texture check.
        ASSERT_TRUE(cubemap->GetPixels32(8, 8, 1, 1, 0, &pixel, face));
        ExpectNear(colors[size_t(face)], {pixel.r, pixel.g, pixel.b}, 1, "cubemap face " + std::to_string(face));
    }
}
