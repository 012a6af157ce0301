// Forward lighting on llvmpipe: a sphere drawn by a camera through its cull
// (lights culled, per-renderer light lists) and the forward loop with a lit
// test shader (lighting/LitTest.shader: a base pass with the main light and
// the ambient probe, an additive pass per extra pixel light), into a
// 128x128 render texture: one directional light plus a flat ambient, then
// the same with a red point light beside the sphere, drawn by one
// scissored additive pass; a cube on a plane shadowed by a directional
// light (stable fit, the map sampled by the receivers' base pass) and by a
// spot light (hard shadows, its additive pass).

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/GfxDevice/NativeTextureMap.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Lighting/ScreenSpaceShadows.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Camera/CameraSeams.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Textures/TempBufferPool.h"
#include "Runtime/RenderLoops/BaseRenderer.h"
#include "Runtime/Shaders/ShadersClasses.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Transform/Transform.h"
#include "tests/golden/GoldenImage.h"
#include "tools/DataBuilder/BuiltinResources.h"
#include "BuildPaths.h"

namespace
{
// Renders small lit scenes through a real camera, from culling to the forward loop, and compares
// each frame with a golden picture. A minimal renderer draws shared vertex and index buffers at a
// given centre and size, so one class serves as sphere, plane and cube. SetUp puts the sphere, the
// camera and the ambient settings in place; a test adds its lights, and the shadow tests first
// swap the sphere for the cube and the plane. Render then culls, draws and reads the target back.
// The global scene and manager context hold raw pointers to the fixture's objects, so TearDown
// unregisters these before destroying them.
constexpr int32_t kLitSide = 128;

// A unit sphere of positions and normals, drawn with the device's current
// world matrix.
class LitSphereRenderer : public BaseRenderer
{
public:
    // Keeps the device, buffers and declaration as plain pointers and frees none of them; the
    // fixture deletes the buffers after the renderers are gone. The extents scale a mesh that
    // spans -1 to 1 on each axis, so they are half sizes.
    LitSphereRenderer(GfxDevice& device, VertexBuffer* vertices, IndexBuffer* indices, uint32_t indexCount,
                      uint32_t vertexCount, VertexDeclaration* declaration, Material* material, const Vector3f& centre,
                      const Vector3f& extents = Vector3f(1, 1, 1))
        : BaseRenderer(0), m_Device(&device), m_Vertices(vertices), m_Indices(indices), m_IndexCount(indexCount),
          m_VertexCount(vertexCount), m_Declaration(declaration), m_Material(material), m_Centre(centre),
          m_Extents(extents)
    {
    }
    // Draws the whole index buffer in one range. The bindings belong to the shader pass the caller
    // has applied, so nothing about the material is set here.
    void Render(int32_t, const VertexChannelBindings& bindings) override
    {
        VertexStreamSource stream;
        stream.buffer = m_Vertices;
        // Six floats of 4 bytes, three for the position and three for the normal. It must agree
        // with the offsets in MakeSphere's layout.
        stream.stride = 24;
        DrawBuffersRange range;
        range.indexCount = m_IndexCount;
        range.vertexCount = m_VertexCount;
        m_Device->DrawBuffers(m_Indices, &stream, 1, &range, 1, m_Declaration, bindings);
    }
    int32_t GetLayer() const override { return 0; }
    int32_t GetMaterialCount() const override { return 1; }
    PPtr<Material> GetMaterial(int32_t) const override { return m_Material; }
    // Supplies the matrix and the bounds without a Transform component, from the centre and the
    // extents alone.
    void UpdateTransformInfo() override
    {
        Matrix4x4f scale;
        scale.SetScale(m_Extents);
        Matrix4x4f translate;
        translate.SetTranslate(m_Centre);
        // The scale applies first and the move second. For the cube with centre (0, -0.4, 0) and
        // extents 0.6, the mesh corner (1, 1, 1) lands on (0.6, 0.2, 0.6).
        m_TransformInfo.worldMatrix = translate * scale;
        m_TransformInfo.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
        // Centre and extents are already the world box because there is no rotation. A rotated
        // renderer would need its box worked out from the matrix, or culling would use wrong
        // bounds.
        m_TransformInfo.worldAABB = AABB(m_Centre, m_Extents);
        m_TransformInfo.transformType = 0;
    }

private:
    GfxDevice* m_Device;
    VertexBuffer* m_Vertices;
    IndexBuffer* m_Indices;
    uint32_t m_IndexCount;
    uint32_t m_VertexCount;
    VertexDeclaration* m_Declaration;
    PPtr<Material> m_Material;
    Vector3f m_Centre;
    Vector3f m_Extents;
};

class LightingGoldenTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The queue may already be running in this process. The flag records that this fixture
        // started it, so TearDown stops no queue it does not own.
        if (!GlobalJobQueueExists())
        {
            StartGlobalJobQueue("Lighting Golden Jobs", "Worker Thread", 2);
            m_StartedQueue = true;
        }
        CreateNativeTextureMaps();
        device = TAVIX_NEW(GfxDeviceGLES, kMemGfxDevice)();
        ASSERT_TRUE(device->Init(2));
        SetGfxDevice(device);
        InstallShaderServices();
        ASSERT_TRUE(GoldenRendererIsLlvmpipe(CurrentGoldenSource("")));

        shader = PlayerData::MakeBuiltinShaderFromSources(std::string(TAVIX_GOLDEN_SOURCE_DIR) + "/lighting",
                                                          "LitTest.shader");
        // After a failed ASSERT gtest skips the test but still calls TearDown, which therefore has
        // to cope with members that are still null.
        ASSERT_NE(nullptr, shader);
        shader->ParseIfNeeded();
        material = Material::CreateFromShader(shader, 0);
        ASSERT_NE(nullptr, material);
        material->SetColor(InternShaderPropertyName("_Color"), ColorRGBAf(0.9f, 0.9f, 0.9f, 1.0f));
        // Needs the device, and also makes the vertex declaration that the boxes reuse later.
        MakeSphere();

        target = static_cast<RenderTexture*>(Object::Produce(kClassRenderTexture, 0, kMemBaseObject,
                                                             kCreateObjectDefault));
        target->SetWidth(kLitSide);
        target->SetHeight(kLitSide);
        target->SetDepthFormat(2);
        target->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        ASSERT_TRUE(target->Create());

        GameObject* go = CreateGameObjectWithComponents("Camera", "Transform", "Camera", nullptr);
        gameObjects.push_back(go);
        // An unrotated camera looks along +z, so the sphere lies 5 units ahead. Its outline is
        // asin(1 / 5), about 11.5 degrees, off the axis and fits the 20 degree half angle, giving
        // a disc about 72 pixels wide.
        go->GetTransform().SetPosition(Vector3f(0, 0, -5));
        camera = go->QueryComponent<Camera>();
        camera->SetTargetTexture(target);
        camera->SetFov(40.0f);
        camera->SetNear(0.3f);
        camera->SetFar(50.0f);
        camera->SetClearFlags(kCameraClearSolidColor);
        camera->SetBackgroundColor(ColorRGBAf(0.05f, 0.05f, 0.1f, 1.0f));

        settings = static_cast<RenderSettings*>(
            Object::Produce(kClassRenderSettings, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        settings->Reset();
        settings->m_AmbientMode = kAmbientFlat;
        settings->m_AmbientSkyColor = ColorRGBAf(0.35f, 0.35f, 0.45f, 1.0f);
        // The settings become the current ones before they are applied. TearDown clears this
        // pointer before it destroys them.
        SetManagerPtrInContext(ManagerContext::kRenderSettings, settings);
        settings->ApplySettings();

        sphere.reset(new LitSphereRenderer(*device, vertices, indices, indexCount, vertexCount, declaration, material,
                                           Vector3f(0, 0, 0)));
        // The matrix and bounds are refreshed before the scene receives the renderer, so it starts
        // out with a valid box.
        sphere->RefreshTransformInfo();
        // The scene gets a raw pointer, and the handle is what takes the renderer out again before
        // the sphere is destroyed.
        sphere->SetSceneHandle(GetRendererScene().AddRenderer(sphere.get()));
    }

    void TearDown() override
    {
        // MakeShadowScene may already have taken the sphere out, so it is removed only if it is
        // still in the scene.
        if (sphere != nullptr && sphere->IsInScene())
            GetRendererScene().RemoveRenderer(sphere->GetSceneHandle());
        sphere.reset();
        for (std::unique_ptr<LitSphereRenderer>& box : boxes)
            if (box->IsInScene())
                GetRendererScene().RemoveRenderer(box->GetSceneHandle());
        boxes.clear();
        // The hook is global; left set, it would switch screen-space shadows on for later tests
        // too.
        Seam<CameraSeams>().getUseScreenSpaceShadows = nullptr;
        ReleaseScreenSpaceShadowMaterial();
        if (mapper != nullptr)
        {
            SetManagerPtrInContext(ManagerContext::kScriptMapper, nullptr);
            Object::DestroySingleObject(mapper);
        }
        if (collectionShader != nullptr)
            Object::DestroySingleObject(collectionShader);
        if (quality != nullptr)
        {
            SetManagerPtrInContext(ManagerContext::kQualitySettings, nullptr);
            Object::DestroySingleObject(quality);
        }
        // The pool exists only after MakeShadowScene. Its buffers are released while the device
        // that made them is still current.
        if (GetTempBufferPool() != nullptr)
        {
            GetTempBufferPool()->ReleaseAll();
            DestroyTempBufferPool();
        }
        // Destroys the camera and the lights. This comes before the target, because the camera
        // still refers to it.
        for (GameObject* go : gameObjects)
            DestroyObjectHighLevel(go);
        SetManagerPtrInContext(ManagerContext::kRenderSettings, nullptr);
        if (settings != nullptr)
            Object::DestroySingleObject(settings);
        if (target != nullptr)
        {
            // Render leaves the target active, so it is deactivated before it is destroyed.
            RenderTexture::SetActive(nullptr);
            Object::DestroySingleObject(target);
        }
        if (device != nullptr)
        {
            // The box buffers stay null unless MakeBox ran. They are deleted here and not by the
            // renderers, because both boxes draw from the same pair.
            for (GfxBuffer* buffer : std::vector<GfxBuffer*>{vertices, indices, boxVertices, boxIndices})
                if (buffer != nullptr)
                    device->DeleteBuffer(buffer);
        }
        // The material refers to the shader, so it goes first.
        if (material != nullptr)
            Object::DestroySingleObject(material);
        if (shader != nullptr)
            Object::DestroySingleObject(shader);
        SetGfxDevice(nullptr);
        DestroyGfxDevice(device);
        DestroyNativeTextureMaps();
        if (m_StartedQueue)
            StopGlobalJobQueue();
    }

    // Builds a latitude and longitude grid of 25 rows with 33 vertices each: 825 vertices and 24 *
    // 32 * 6 = 4608 indices. The largest index, 824, fits 16 bits; much finer grids would need the
    // limit of 65535 kept in mind.
    void MakeSphere()
    {
        constexpr int32_t kRings = 24, kSegments = 32;
        std::vector<float> data;
        for (int32_t r = 0; r <= kRings; ++r)
        {
            // Runs from 0 at the top, where y is 1, to pi at the bottom, where y is -1.
            const float theta = 3.14159265f * float(r) / float(kRings);
            // The bound is inclusive, so the last column repeats the first one's position and the
            // cells at the seam need no wrap-around.
            for (int32_t s = 0; s <= kSegments; ++s)
            {
                const float phi = 2.0f * 3.14159265f * float(s) / float(kSegments);
                const Vector3f n(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
                // On a unit sphere around the origin the position is its own normal, so the same
                // three values are written twice.
                data.insert(data.end(), {n.x, n.y, n.z, n.x, n.y, n.z});
            }
        }
        std::vector<uint16_t> triangles;
        for (int32_t r = 0; r < kRings; ++r)
            for (int32_t s = 0; s < kSegments; ++s)
            {
                // a is a vertex on ring r and b the one straight below it. For r = 1 and s = 2, a
                // is 35 and b is 68, which gives the triangles 35, 36, 68 and 36, 69, 68. At each
                // pole one of the two shrinks to nothing, because its ring is a single point.
                const uint16_t a = uint16_t(r * (kSegments + 1) + s), b = uint16_t(a + kSegments + 1);
                triangles.insert(triangles.end(), {a, uint16_t(a + 1), b, uint16_t(a + 1), uint16_t(b + 1), b});
            }
        vertexCount = uint32_t(data.size() / 6);
        indexCount = uint32_t(triangles.size());
        vertices = device->CreateVertexBuffer();
        device->UpdateBuffer(vertices, kGfxBufferUsageStatic, 0, data.size() * sizeof(float), data.data(), 0);
        indices = device->CreateIndexBuffer();
        device->UpdateBuffer(indices, kGfxBufferUsageStatic, 0, triangles.size() * sizeof(uint16_t), triangles.data(),
                             0);
        // Starts zeroed, so just the two channels set below are described. The normal begins at
        // byte 12, after the three position floats.
        ChannelLayoutKey layout = {};
        layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
        layout.channels[kShaderChannelNormal] = ChannelInfo{0, 12, kChannelFormatFloat, 3};
        declaration = device->GetVertexDeclaration(layout);
    }

    // A unit cube of positions and normals (24 vertices, 12 triangles).
    void MakeBox()
    {
        std::vector<float> data;
        std::vector<uint16_t> triangles;
        for (int32_t axis = 0; axis < 3; ++axis)
            for (const float sign : {1.0f, -1.0f})
            {
                // n points out of the face, while u and v span it along the other two axes. For
                // axis 0 with a positive sign they are x, y and z.
                Vector3f n(0, 0, 0), u(0, 0, 0), v(0, 0, 0);
                n[axis] = sign;
                u[(axis + 1) % 3] = 1.0f;
                v[(axis + 2) % 3] = 1.0f;
                // Mirroring the normal would turn the winding round. Swapping u and v keeps the
                // cross product of u and v along n, so the six faces wind outward like the
                // sphere's triangles.
                if (sign < 0)
                    std::swap(u, v);
                // Index of the face's first vertex, taken before its four are added: 0, 4, 8 and
                // so on up to 20. Corners are not shared between faces, since each face needs its
                // own normal.
                const uint16_t first = uint16_t(data.size() / 6);
                for (const float a : {-1.0f, 1.0f})
                    for (const float b : {-1.0f, 1.0f})
                    {
                        // For the +x face with a = -1 and b = 1 this gives (1, -1, 1).
                        const Vector3f p = n + u * a + v * b;
                        data.insert(data.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
                    }
                triangles.insert(triangles.end(), {first, uint16_t(first + 2), uint16_t(first + 1),
                                                   uint16_t(first + 1), uint16_t(first + 2), uint16_t(first + 3)});
            }
        boxVertexCount = uint32_t(data.size() / 6);
        boxIndexCount = uint32_t(triangles.size());
        boxVertices = device->CreateVertexBuffer();
        device->UpdateBuffer(boxVertices, kGfxBufferUsageStatic, 0, data.size() * sizeof(float), data.data(), 0);
        boxIndices = device->CreateIndexBuffer();
        device->UpdateBuffer(boxIndices, kGfxBufferUsageStatic, 0, triangles.size() * sizeof(uint16_t),
                             triangles.data(), 0);
    }

    // The cube on the plane, the sphere out of the way, the camera above
    // them, hard shadows in the quality level, the temporary pool; with
    // screen-space shadows the collection shader is the script mapper's.
    void MakeShadowScene(bool screenSpace)
    {
        // Created before any shadow is drawn; the shadow tests check afterwards that nothing taken
        // from it is still out.
        CreateTempBufferPool();
        if (screenSpace)
        {
            // Without this hook the directional shadows would not take the screen-space path. It
            // stays set until TearDown.
            Seam<CameraSeams>().getUseScreenSpaceShadows = [] { return true; };
            mapper = static_cast<ScriptMapper*>(
                Object::Produce(kClassScriptMapper, 0, kMemManager, kCreateObjectDefault));
            // The mapper must be current and hold the collection shader before the camera renders,
            // since the shader is looked up by the name given below.
            SetManagerPtrInContext(ManagerContext::kScriptMapper, mapper);
            collectionShader = PlayerData::MakeBuiltinShaderFromSources(PlayerData::GetBuiltinShaderFolder(),
                                                                        "Internal-PrePassCollectShadows.shader");
            ASSERT_NE(nullptr, collectionShader);
            mapper->AddShader(collectionShader, "Hidden/Internal-PrePassCollectShadows");
        }
        quality = static_cast<QualitySettings*>(
            Object::Produce(kClassQualitySettings, 0, kMemManager, kCreateObjectDefault));
        quality->Reset();
        // A reference to the level in use, so the values below take effect without switching
        // levels.
        QualitySetting& level = quality->GetLevelsForWriting()[size_t(quality->GetCurrentIndex())];
        level.shadows = 1;
        level.shadowProjection = 1;
        // The far plane corners lie about 12 units from the camera, sqrt(16 + 25 + 100), so the
        // whole scene is inside the shadow distance.
        level.shadowDistance = 20.0f;
        level.shadowCascades = 2;
        level.shadowResolution = 3;
        level.pixelLightCount = 2;
        SetManagerPtrInContext(ManagerContext::kQualitySettings, quality);
        // Takes the sphere out of drawing and shadow casting. The object itself lives on until
        // TearDown.
        GetRendererScene().RemoveRenderer(sphere->GetSceneHandle());
        MakeBox();
        // Each row is a centre and half sizes. The plane's top is at -1.1 + 0.1 = -1.0 and the
        // cube's bottom at -0.4 - 0.6 = -1.0, so the cube stands exactly on it with no gap for
        // light.
        const Vector3f centres[2][2] = {{Vector3f(0, -1.1f, 0), Vector3f(4, 0.1f, 4)},
                                        {Vector3f(0, -0.4f, 0), Vector3f(0.6f, 0.6f, 0.6f)}};
        for (const auto& c : centres)
        {
            // Held through unique_ptr because the scene keeps the address; a vector of plain
            // renderers would move them as it grows.
            boxes.push_back(std::make_unique<LitSphereRenderer>(*device, boxVertices, boxIndices, boxIndexCount,
                                                                boxVertexCount, declaration, material, c[0], c[1]));
            LitSphereRenderer& box = *boxes.back();
            box.RefreshTransformInfo();
            box.SetSceneHandle(GetRendererScene().AddRenderer(&box));
        }
        Transform& eye = camera->GetGameObject().GetTransform();
        eye.SetPosition(Vector3f(0, 4, -6));
        Quaternionf rotation;
        // The view direction leads from (0, 4, -6) to (0, -0.4, 0), the cube's centre. If no
        // rotation can be made from it, the camera keeps its old one.
        if (LookRotationToQuaternion(Normalize(Vector3f(0, -4.4f, 6)), Vector3f(0, 1, 0), rotation))
            eye.SetRotation(rotation);
    }

    // Makes a light object, places and turns it, and sets its type and colour; range, shadows and
    // intensity are left to the caller. The object joins gameObjects, so TearDown destroys it and
    // the returned pointer is good only until then.
    Light* AddLight(int32_t type, const Vector3f& position, const Vector3f& forward, const ColorRGBAf& color)
    {
        GameObject* go = CreateGameObjectWithComponents("Light", "Transform", "Light", nullptr);
        gameObjects.push_back(go);
        go->GetTransform().SetPosition(position);
        Quaternionf rotation;
        if (LookRotationToQuaternion(forward, Vector3f(0, 1, 0), rotation))
            go->GetTransform().SetRotation(rotation);
        Light* light = go->QueryComponent<Light>();
        light->GetWritableLightData().type = type;
        light->SetColor(color);
        return light;
    }

    // Culls and draws one frame, then returns it top row first. Call it after the lights are set
    // up, since they are picked up by the cull.
    GoldenImage Render()
    {
        {
            CullingOutput output;
            camera->Cull(output);
            camera->Render(output, 2);
        }
        // The readback takes its pixels from the active target, so this one is selected again
        // after the camera is done.
        RenderTexture::SetActive(target);
        std::vector<uint8_t> pixels(size_t(kLitSide) * kLitSide * 4);
        ImageReference image(kLitSide, kLitSide, kLitSide * 4, kTexFormatRGBA32, pixels.data());
        // EXPECT and not ASSERT, because gtest's fatal assertions work only in functions that
        // return void.
        EXPECT_TRUE(device->ReadbackImage(image, 0, 0, kLitSide, kLitSide, 0, 0));
        return GoldenImage::FromBottomUp(kLitSide, kLitSide, pixels);
    }

    // Records the ctest command for the scene's test along with the picture, so scene must be the
    // name of the test that calls it.
    GoldenSource Source(const char* scene) const
    {
        return CurrentGoldenSource(std::string("ctest -R LightingGoldenTest.") + scene);
    }

    GfxDeviceGLES* device = nullptr;
    Shader* shader = nullptr;
    Material* material = nullptr;
    RenderTexture* target = nullptr;
    RenderSettings* settings = nullptr;
    Camera* camera = nullptr;
    VertexBuffer* vertices = nullptr;
    IndexBuffer* indices = nullptr;
    VertexDeclaration* declaration = nullptr;
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
    std::unique_ptr<LitSphereRenderer> sphere;
    // The plane first, then the cube; empty outside the shadow tests.
    std::vector<std::unique_ptr<LitSphereRenderer>> boxes;
    VertexBuffer* boxVertices = nullptr;
    IndexBuffer* boxIndices = nullptr;
    uint32_t boxVertexCount = 0;
    uint32_t boxIndexCount = 0;
    QualitySettings* quality = nullptr;
    ScriptMapper* mapper = nullptr;
    Shader* collectionShader = nullptr;
    // Owns the camera's object and those of the lights.
    std::vector<GameObject*> gameObjects;

private:
    bool m_StartedQueue = false;
};
}

TEST_F(LightingGoldenTest, ASphereUnderOneDirectionalLightAndTheAmbient)
{
    // The light travels right, down and away from the camera, so the sphere's upper left side is
    // lit. A directional light does not depend on its position.
    AddLight(kLightDirectional, Vector3f(0, 0, 0), Vector3f(0.6f, -0.5f, 0.6f), ColorRGBAf(1.0f, 0.95f, 0.85f, 1.0f));
    EXPECT_TRUE(MatchesGolden("lighting", "directional", Render(), Source("ASphereUnderOneDirectionalLightAndTheAmbient")));
}

TEST_F(LightingGoldenTest, ARedPointLightBesideItAddsOneScissoredPass)
{
    AddLight(kLightDirectional, Vector3f(0, 0, 0), Vector3f(0.6f, -0.5f, 0.6f), ColorRGBAf(1.0f, 0.95f, 0.85f, 1.0f));
    Light* red = AddLight(kLightPoint, Vector3f(1.4f, 0.3f, -1.2f), Vector3f(0, 0, 1), ColorRGBAf(1.0f, 0.1f, 0.05f, 1.0f));
    // The light is about 1.87 units from the sphere's centre, so 0.87 from its surface. A range of
    // 2.5 reaches the near right side and leaves the rest to the directional light.
    red->GetWritableLightData().range = 2.5f;
    // Important keeps the light per pixel, which is what gives it an additive pass of its own.
    red->GetWritableLightData().renderMode = kLightRenderModeImportant;
    red->SetIntensity(2.0f);
    EXPECT_TRUE(MatchesGolden("lighting", "point_beside", Render(), Source("ARedPointLightBesideItAddsOneScissoredPass")));
}

TEST_F(LightingGoldenTest, ACubeShadowsThePlaneUnderADirectionalLight)
{
    // Two stable-fit cascades collected into screen-space shadows.
    MakeShadowScene(true);
    // The cube's top is 1.2 above the plane, so its shadow reaches 1.2 * 1.0 / 0.9, about 1.33
    // units, towards +x. It ends near x = 1.93, well inside the plane's edge at 4.
    Light* sun = AddLight(kLightDirectional, Vector3f(0, 0, 0), Normalize(Vector3f(1.0f, -0.9f, -0.2f)),
                          ColorRGBAf(0.6f, 0.57f, 0.5f, 1.0f));
    sun->GetWritableLightData().shadows.m_Type = 1;
    EXPECT_TRUE(MatchesGolden("lighting", "shadow_directional", Render(),
                              Source("ACubeShadowsThePlaneUnderADirectionalLight")));
    // Checked here because TearDown releases the whole pool, which would hide a buffer the frame
    // had not given back.
    EXPECT_EQ(0, GetTempBufferPool()->GetTakenCount());
}

TEST_F(LightingGoldenTest, ACubeShadowsThePlaneUnderASpotLight)
{
    MakeShadowScene(false);
    // The direction leads from the light to the cube's centre at (0, -0.4, 0), about 5.4 units
    // away and well within the range of 12. At that distance the 35 degree half angle lights a
    // circle of radius 3.8, so the cube and its shadow fall inside the cone.
    Light* spot = AddLight(kLightSpot, Vector3f(-2.0f, 4.0f, -2.5f), Normalize(Vector3f(2.0f, -4.4f, 2.5f)),
                           ColorRGBAf(1.0f, 0.9f, 0.7f, 1.0f));
    SharedLightData& data = spot->GetWritableLightData();
    data.shadows.m_Type = 1;
    data.range = 12.0f;
    data.spotAngle = 70.0f;
    data.renderMode = kLightRenderModeImportant;
    spot->SetIntensity(2.0f);
    EXPECT_TRUE(MatchesGolden("lighting", "shadow_spot", Render(), Source("ACubeShadowsThePlaneUnderASpotLight")));
    EXPECT_EQ(0, GetTempBufferPool()->GetTakenCount());
}
