// Deferred shading on llvmpipe: the lit sphere of the lighting golden
// (lighting/DeferredLit.shader: the same forward passes plus a DEFERRED
// pass writing the G-buffer) drawn by a camera on the deferred path, with
// and without HDR, each compared with its golden and, pixel by pixel, with
// the forward path's image of the same scene; and a
// forward-only object beside it, drawn by the forward loop after the
// deferred one.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraSeams.h"
#include "Runtime/Camera/GraphicsBlit.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/GfxDevice/NativeTextureMap.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Lighting/DeferredLights.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Lighting/ScreenSpaceShadows.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/RenderLoops/BaseRenderer.h"
#include "Runtime/RenderLoops/DeferredShadingLoop.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Shaders/DeviceDrawing.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShadersClasses.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TempBufferPool.h"
#include "Runtime/Transform/Transform.h"
#include "tests/golden/GoldenImage.h"
#include "tools/DataBuilder/BuiltinResources.h"
#include "BuildPaths.h"

namespace
{
// The render path seam is a plain function pointer and can't carry the fixture, so SetUp leaves
// the two built-in shaders here for LoadDeferredGoldenMaterial. The fixture owns them; TearDown
// clears the seam before destroying them.
Shader* s_DeferredGoldenShader = nullptr;

Shader* s_PrePassGoldenShader = nullptr;

// Stands in for the player's loading of render path materials. Kind 0 gets the deferred shading
// shader and kind 2 the pre-pass lighting one; other kinds have no shader and leave the slot as it
// was.
int32_t LoadDeferredGoldenMaterial(int32_t kind, Material*& slot, int32_t)
{
    // A filled slot is kept, so a material is made once per slot and not on each request.
    Shader* shader = kind == 0 ? s_DeferredGoldenShader : kind == 2 ? s_PrePassGoldenShader : nullptr;
    if (slot == nullptr && shader != nullptr)
        slot = Material::CreateFromShader(shader, 61);
    // Only kind 1 reports 0; other kinds report 1 whether or not the slot was filled.
    return kind == 1 ? 0 : 1;
}

// Every pixel of a path's frame against the forward frame of the same
// scene. The paths light in different precisions (an 8-bit light buffer,
// the G-buffer's packed normals), so a channel may be a few steps off;
// nothing else may differ, the silhouettes included.
constexpr GoldenTolerance kPathTolerance{6, 1.0, 6, 1.5};

// Turns the comparison into a gtest result whose message carries the numbers. The matching share
// is a fraction, so 0.98 within tolerance prints as 2% of the pixels off.
testing::AssertionResult MatchesForward(const GoldenImage& forward, const GoldenImage& actual)
{
    const GoldenDifference difference = CompareGoldenImages(forward, actual, kPathTolerance);
    if (difference.passed)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "differs from the forward frame: " << (1.0 - difference.within) * 100.0
                                       << "% of the pixels off by more than " << kPathTolerance.channel
                                       << ", largest difference " << difference.maximum << ", mean "
                                       << difference.mean;
}

// The colour the target is cleared to before each frame: no path draws it,
// so a frame that never reaches the target cannot pass for one.
const ColorRGBAf kUndrawnColor(0.0f, 1.0f, 0.0f, 1.0f);

// Side of the square target in pixels. Render reads back 128 x 128 x 4 = 65536 bytes, and the
// pixel counts in the tests below are out of 16384.
constexpr int32_t kDeferredSide = 128;

// A unit sphere (or cube) of positions and normals, drawn with the
// device's current world matrix.
class DeferredGoldenSphere : public BaseRenderer
{
public:
    // The extents are half sizes, because the shared vertices run from -1 to 1: a sphere keeps (1,
    // 1, 1) and the shadow scene's boxes pass their own. The base class gets no buffers from here;
    // Render uses the pointers kept below.
    DeferredGoldenSphere(GfxDevice& device, VertexBuffer* vertices, IndexBuffer* indices, uint32_t indexCount,
                      uint32_t vertexCount, VertexDeclaration* declaration, Material* material, const Vector3f& centre,
                      const Vector3f& extents = Vector3f(1, 1, 1))
        : BaseRenderer(0), m_Device(&device), m_Vertices(vertices), m_Indices(indices), m_IndexCount(indexCount),
          m_VertexCount(vertexCount), m_Declaration(declaration), m_Material(material), m_Centre(centre),
          m_Extents(extents)
    {
    }
    // Issues one indexed draw of the whole mesh. The material index is ignored, since there is
    // only one material, and its state must already be bound by the loop that calls this.
    void Render(int32_t, const VertexChannelBindings& bindings) override
    {
        VertexStreamSource stream;
        stream.buffer = m_Vertices;
        // Six floats per vertex, position then normal: 6 x 4 = 24 bytes, which must agree with the
        // layout MakeSphere declares.
        stream.stride = 24;
        DrawBuffersRange range;
        range.indexCount = m_IndexCount;
        range.vertexCount = m_VertexCount;
        m_Device->DrawBuffers(m_Indices, &stream, 1, &range, 1, m_Declaration, bindings);
    }
    // Moves a renderer that is already in the scene. The centre has to change first, as
    // UpdateTransformInfo derives the matrix and the box from it; the new box is then passed to
    // the scene through the handle, because culling would otherwise go on using the box from the
    // old place.
    void MoveTo(const Vector3f& centre)
    {
        m_Centre = centre;
        SetTransformDirty();
        RefreshTransformInfo();
        GetRendererScene().SetRendererBounds(GetSceneHandle(), m_TransformInfo.worldAABB);
    }
    int32_t GetLayer() const override { return 0; }
    int32_t GetMaterialCount() const override { return 1; }
    PPtr<Material> GetMaterial(int32_t) const override { return m_Material; }
    // Derives the matrix and both boxes from the centre and extents alone; there is no Transform
    // behind this renderer.
    void UpdateTransformInfo() override
    {
        Matrix4x4f scale;
        scale.SetScale(m_Extents);
        Matrix4x4f translate;
        translate.SetTranslate(m_Centre);
        // Scale applies first, then the move. For the shadow plane, centre y -1.1 and half height
        // 0.1, a vertex at y 1 becomes 0.1 and then -1.0, the plane's top.
        m_TransformInfo.worldMatrix = translate * scale;
        // The local box is the unscaled mesh's, from -1 to 1 on each axis, which holds for the
        // sphere and the cube alike.
        m_TransformInfo.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
        m_TransformInfo.worldAABB = AABB(m_Centre, m_Extents);
        m_TransformInfo.transformType = 0;
    }

private:
    // The device, buffers and declaration are borrowed. Several renderers share them, and TearDown
    // drops the fixture's renderers before it deletes the buffers.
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

// Stands up a GLES device and the pieces of the player a camera needs to draw by the forward,
// deferred and pre-pass paths. Tests add lights or objects and call RenderPath once per path, then
// compare the images. Much of what SetUp installs is process-wide (capabilities, seams, managers,
// error shader), so TearDown has to put it back for the next test.
class DeferredGoldenTest : public testing::Test
{
protected:
    // A failed ASSERT leaves this method early, but gtest still calls TearDown. That is why the
    // members start as null and TearDown checks many of them before use.
    void SetUp() override
    {
        // A queue another fixture already started is used as it is; only one started here is
        // stopped again in TearDown.
        if (!GlobalJobQueueExists())
        {
            StartGlobalJobQueue("Deferred Golden Jobs", "Worker Thread", 2);
            m_StartedQueue = true;
        }
        CreateNativeTextureMaps();
        device = TAVIX_NEW(GfxDeviceGLES, kMemGfxDevice)();
        ASSERT_TRUE(device->Init(2));
        SetGfxDevice(device);
        InstallShaderServices();
        // The goldens hold for one software rasteriser, so another renderer fails here, before any
        // image is compared.
        ASSERT_TRUE(GoldenRendererIsLlvmpipe(CurrentGoldenSource("")));
        // The device allows no deferred path by itself: the shaders' DEFERRED
        // passes survive only while it is on.
        savedCaps = GetGraphicsCaps();
        GetGraphicsCaps().hasDeferredRenderLoop = true;
        GetGraphicsCaps().hasHDRDeferred = true;
        GetGraphicsCaps().hasPrePassRenderLoop = true;
        CreateTempBufferPool();
        // Render path materials from an earlier test must go before the seam below is set, or a
        // filled slot would keep LoadDeferredGoldenMaterial from using this test's shaders.
        ReleaseDeferredShadingMaterials();
        deferredShader = PlayerData::MakeBuiltinShaderFromSources(PlayerData::GetBuiltinShaderFolder(),
                                                                  "Internal-DeferredShading.shader");
        ASSERT_NE(nullptr, deferredShader);
        deferredShader->ParseIfNeeded();
        s_DeferredGoldenShader = deferredShader;
        prePassShader = PlayerData::MakeBuiltinShaderFromSources(PlayerData::GetBuiltinShaderFolder(),
                                                                 "Internal-PrePassLighting.shader");
        ASSERT_NE(nullptr, prePassShader);
        prePassShader->ParseIfNeeded();
        s_PrePassGoldenShader = prePassShader;
        // From here on the camera code gets its deferred and pre-pass materials from the two
        // shaders loaded above, so both must be in place before the first frame.
        Seam<CameraSeams>().loadRenderPathMaterial = &LoadDeferredGoldenMaterial;
        // The player's copy out of the camera's intermediate target: the
        // deferred paths' frames reach the target only through it.
        mapper = static_cast<ScriptMapper*>(Object::Produce(kClassScriptMapper, 0, kMemManager, kCreateObjectDefault));
        SetManagerPtrInContext(ManagerContext::kScriptMapper, mapper);
        blitShader = PlayerData::MakeBuiltinShaderFromSources(PlayerData::GetBuiltinShaderFolder(),
                                                              "Internal-BlitCopy.shader");
        ASSERT_NE(nullptr, blitShader);
        // The name is the key the copy shader is looked up by, so it must stay exactly this.
        mapper->AddShader(blitShader, "Hidden/BlitCopy");
        // What the player has from its built-in resources and start-up: the
        // error shader (the shader of a material without one: the light
        // volumes' stencil marking draws with it) and the mesh drawing the
        // light volumes go through.
        errorShader = PlayerData::MakeBuiltinShaderFromSources(PlayerData::GetBuiltinShaderFolder(),
                                                               "Internal-ErrorShader.shader");
        ASSERT_NE(nullptr, errorShader);
        Shader::SetErrorShader(errorShader);
        Seam<MeshDrawSeams>() = MeshDrawSeams{&GetMeshSubMeshCount, &GetMeshDrawBuffers, &GetMeshSubMeshDrawRange};

        shader = PlayerData::MakeBuiltinShaderFromSources(std::string(TAVIX_GOLDEN_SOURCE_DIR) + "/lighting",
                                                          "DeferredLit.shader");
        ASSERT_NE(nullptr, shader);
        shader->ParseIfNeeded();
        material = Material::CreateFromShader(shader, 0);
        ASSERT_NE(nullptr, material);
        material->SetColor(InternShaderPropertyName("_Color"), ColorRGBAf(0.9f, 0.9f, 0.9f, 1.0f));
        MakeSphere();

        target = static_cast<RenderTexture*>(Object::Produce(kClassRenderTexture, 0, kMemBaseObject,
                                                             kCreateObjectDefault));
        target->SetWidth(kDeferredSide);
        target->SetHeight(kDeferredSide);
        target->SetDepthFormat(2);
        target->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        // Creating the target now makes a failure show up in SetUp and not as a wrong picture
        // later.
        ASSERT_TRUE(target->Create());

        GameObject* go = CreateGameObjectWithComponents("Camera", "Transform", "Camera", nullptr);
        gameObjects.push_back(go);
        // Seen from 5 units away the unit sphere fills a cone of about 11.5 degrees half angle
        // inside the camera's 20. Its silhouette is therefore about 36 pixels in radius in a frame
        // 64 pixels from middle to edge, leaving background all around to compare.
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
        // Flat ambient lights the sphere even when a test adds no light, which is what the ambient
        // golden relies on.
        settings->m_AmbientMode = kAmbientFlat;
        settings->m_AmbientSkyColor = ColorRGBAf(0.35f, 0.35f, 0.45f, 1.0f);
        SetManagerPtrInContext(ManagerContext::kRenderSettings, settings);
        settings->ApplySettings();

        sphere.reset(new DeferredGoldenSphere(*device, vertices, indices, indexCount, vertexCount, declaration, material,
                                           Vector3f(0, 0, 0)));
        // The box has to be computed before the renderer is added, since the scene is given the
        // renderer together with its bounds.
        sphere->RefreshTransformInfo();
        // The scene refers to the renderer by address and the renderer keeps the handle;
        // RemoveRenderer and MoveTo both need that handle later.
        sphere->SetSceneHandle(GetRendererScene().AddRenderer(sphere.get()));
    }

    // Takes things down roughly against the order of use: renderers leave the scene before they
    // are freed, managers leave the context before they are destroyed, and GPU objects go while
    // the device still exists. The device itself comes near the end.
    void TearDown() override
    {
        // MakeShadowScene may have taken the sphere out already, so it is removed only while still
        // in the scene.
        if (sphere != nullptr && sphere->IsInScene())
            GetRendererScene().RemoveRenderer(sphere->GetSceneHandle());
        sphere.reset();
        for (std::unique_ptr<DeferredGoldenSphere>& box : boxes)
            if (box->IsInScene())
                GetRendererScene().RemoveRenderer(box->GetSceneHandle());
        boxes.clear();
        Seam<CameraSeams>().getUseScreenSpaceShadows = nullptr;
        ReleaseScreenSpaceShadowMaterial();
        // The copy material is made on first use from the mapped shader.
        if (Material* copy = mapper != nullptr ? GetBlitCopyMaterial() : nullptr)
            Object::DestroySingleObject(copy);
        if (mapper != nullptr)
        {
            SetManagerPtrInContext(ManagerContext::kScriptMapper, nullptr);
            Object::DestroySingleObject(mapper);
        }
        if (collectionShader != nullptr)
            Object::DestroySingleObject(collectionShader);
        if (blitShader != nullptr)
            Object::DestroySingleObject(blitShader);
        Seam<MeshDrawSeams>() = MeshDrawSeams{};
        // The material without a shader forgets the error shader with it.
        Shader::SetErrorShader(nullptr);
        GetHiddenDefaultMaterial()->SetShader(nullptr);
        if (errorShader != nullptr)
            Object::DestroySingleObject(errorShader);
        if (quality != nullptr)
        {
            SetManagerPtrInContext(ManagerContext::kQualitySettings, nullptr);
            Object::DestroySingleObject(quality);
        }
        for (GameObject* go : gameObjects)
            DestroyObjectHighLevel(go);
        SetManagerPtrInContext(ManagerContext::kRenderSettings, nullptr);
        if (settings != nullptr)
            Object::DestroySingleObject(settings);
        if (target != nullptr)
        {
            // The target must stop being the active one before it is destroyed; Render leaves it
            // active.
            RenderTexture::SetActive(nullptr);
            Object::DestroySingleObject(target);
        }
        if (device != nullptr)
        {
            // The box buffers are null unless a test called MakeBox, and all four are null when
            // SetUp stopped early.
            for (GfxBuffer* buffer : std::vector<GfxBuffer*>{vertices, indices, boxVertices, boxIndices})
                if (buffer != nullptr)
                    device->DeleteBuffer(buffer);
        }
        if (material != nullptr)
            Object::DestroySingleObject(material);
        if (shader != nullptr)
            Object::DestroySingleObject(shader);
        // The seam is emptied and the materials made through it are released before the shaders
        // they use are destroyed.
        Seam<CameraSeams>().loadRenderPathMaterial = nullptr;
        ReleaseDeferredShadingMaterials();
        if (deferredShader != nullptr)
            Object::DestroySingleObject(deferredShader);
        if (prePassShader != nullptr)
            Object::DestroySingleObject(prePassShader);
        if (forwardShader != nullptr)
            Object::DestroySingleObject(forwardShader);
        if (forwardMaterial != nullptr)
            Object::DestroySingleObject(forwardMaterial);
        // The pool is missing when SetUp ended before creating it.
        if (GetTempBufferPool() != nullptr)
        {
            GetTempBufferPool()->ReleaseAll();
            DestroyTempBufferPool();
        }
        // The capabilities are global, so the deferred and pre-pass switches turned on in SetUp
        // would otherwise leak into later tests.
        GetGraphicsCaps() = savedCaps;
        SetGfxDevice(nullptr);
        DestroyGfxDevice(device);
        DestroyNativeTextureMaps();
        if (m_StartedQueue)
            StopGlobalJobQueue();
    }

    // Builds the sphere as a grid of rings from pole to pole: 25 x 33 = 825 vertices and 24 x 32 x
    // 6 = 4608 indices, well within 16-bit indices. The first and last vertex of a ring share a
    // position, so the grid needs no wrap-around. Also creates the declaration that MakeBox
    // reuses.
    void MakeSphere()
    {
        constexpr int32_t kRings = 24, kSegments = 32;
        std::vector<float> data;
        for (int32_t r = 0; r <= kRings; ++r)
        {
            // Runs from 0 at the +y pole to pi at the -y pole, both ends included, hence the <= in
            // the loops.
            const float theta = 3.14159265f * float(r) / float(kRings);
            for (int32_t s = 0; s <= kSegments; ++s)
            {
                const float phi = 2.0f * 3.14159265f * float(s) / float(kSegments);
                const Vector3f n(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
                // On a unit sphere the normal equals the position, so the same three values are
                // written twice.
                data.insert(data.end(), {n.x, n.y, n.z, n.x, n.y, n.z});
            }
        }
        std::vector<uint16_t> triangles;
        for (int32_t r = 0; r < kRings; ++r)
            for (int32_t s = 0; s < kSegments; ++s)
            {
                // a is a grid vertex and b the one below it on the next ring. For r 0, s 0 they
                // are 0 and 33, giving the triangles (0, 1, 33) and (1, 34, 33), both facing
                // outwards.
                const uint16_t a = uint16_t(r * (kSegments + 1) + s), b = uint16_t(a + kSegments + 1);
                triangles.insert(triangles.end(), {a, uint16_t(a + 1), b, uint16_t(a + 1), uint16_t(b + 1), b});
            }
        // Six floats make one vertex, so the float count is divided by 6.
        vertexCount = uint32_t(data.size() / 6);
        indexCount = uint32_t(triangles.size());
        vertices = device->CreateVertexBuffer();
        device->UpdateBuffer(vertices, kGfxBufferUsageStatic, 0, data.size() * sizeof(float), data.data(), 0);
        indices = device->CreateIndexBuffer();
        device->UpdateBuffer(indices, kGfxBufferUsageStatic, 0, triangles.size() * sizeof(uint16_t), triangles.data(),
                             0);
        ChannelLayoutKey layout = {};
        // The position sits at byte 0 and the normal at byte 12 of the 24-byte vertex, three
        // floats each. Changing the vertex data means changing these offsets and the stride in
        // Render together.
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
                // n is the face's normal and u, v span the face. The next two axes in cyclic order
                // are taken, so u x v points along the positive axis: for axis 0, y x z = x.
                Vector3f n(0, 0, 0), u(0, 0, 0), v(0, 0, 0);
                n[axis] = sign;
                u[(axis + 1) % 3] = 1.0f;
                v[(axis + 2) % 3] = 1.0f;
                // On a negative face u x v has to point the other way, so the two are swapped;
                // without it three of the six faces would be wound inwards.
                if (sign < 0)
                    std::swap(u, v);
                // Index of the face's first corner: 0, 4, 8 and so on to 20. Faces share no
                // vertices, because each needs its own normal.
                const uint16_t first = uint16_t(data.size() / 6);
                for (const float a : {-1.0f, 1.0f})
                    for (const float b : {-1.0f, 1.0f})
                    {
                        const Vector3f p = n + u * a + v * b;
                        data.insert(data.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
                    }
                // Corners come in the order (-u -v), (-u +v), (+u -v), (+u +v). Triangles 0 2 1
                // and 1 2 3 both wind along u x v, the outward normal.
                triangles.insert(triangles.end(), {first, uint16_t(first + 2), uint16_t(first + 1),
                                                   uint16_t(first + 1), uint16_t(first + 2), uint16_t(first + 3)});
            }
        boxVertices = device->CreateVertexBuffer();
        device->UpdateBuffer(boxVertices, kGfxBufferUsageStatic, 0, data.size() * sizeof(float), data.data(), 0);
        boxIndices = device->CreateIndexBuffer();
        device->UpdateBuffer(boxIndices, kGfxBufferUsageStatic, 0, triangles.size() * sizeof(uint16_t),
                             triangles.data(), 0);
        // The plane comes first and the cube second, an order the cascade test relies on when it
        // takes boxes[1]. The plane's top is at -1.1 + 0.1 = -1.0 and the cube's bottom at -0.4 -
        // 0.6 = -1.0, so the cube rests on it.
        for (const auto& c : {std::pair{Vector3f(0, -1.1f, 0), Vector3f(4, 0.1f, 4)},
                              std::pair{Vector3f(0, -0.4f, 0), Vector3f(0.6f, 0.6f, 0.6f)}})
        {
            boxes.push_back(std::make_unique<DeferredGoldenSphere>(*device, boxVertices, boxIndices,
                                                                   uint32_t(triangles.size()),
                                                                   uint32_t(data.size() / 6), declaration, material,
                                                                   c.first, c.second));
            // Each box is its own allocation, so its address, which the scene holds, stays valid
            // when the vector grows.
            DeferredGoldenSphere& box = *boxes.back();
            box.RefreshTransformInfo();
            box.SetSceneHandle(GetRendererScene().AddRenderer(&box));
        }
    }

    // A cube on a plane seen from above, in place of the sphere, with hard
    // two-cascade shadows collected into screen space (the collection
    // shader is the script mapper's).
    void MakeShadowScene()
    {
        // Turns on the collected shadows for this scene only; TearDown resets the seam to null.
        Seam<CameraSeams>().getUseScreenSpaceShadows = [] { return true; };
        collectionShader = PlayerData::MakeBuiltinShaderFromSources(PlayerData::GetBuiltinShaderFolder(),
                                                                    "Internal-PrePassCollectShadows.shader");
        ASSERT_NE(nullptr, collectionShader);
        mapper->AddShader(collectionShader, "Hidden/Internal-PrePassCollectShadows");
        quality = static_cast<QualitySettings*>(
            Object::Produce(kClassQualitySettings, 0, kMemManager, kCreateObjectDefault));
        quality->Reset();
        // Edits the level at the current index, the one in force while the test draws.
        QualitySetting& level = quality->GetLevelsForWriting()[size_t(quality->GetCurrentIndex())];
        level.shadows = 1;
        // 1 is the stable fit and 0 the close one, as the cascade test's messages name them.
        level.shadowProjection = 1;
        level.shadowDistance = 20.0f;
        level.shadowCascades = 2;
        level.shadowResolution = 3;
        level.pixelLightCount = 2;
        SetManagerPtrInContext(ManagerContext::kQualitySettings, quality);
        // Only takes the sphere out of the scene. The object lives on until TearDown, and the
        // boxes still use the declaration made with it.
        GetRendererScene().RemoveRenderer(sphere->GetSceneHandle());
        MakeBox();
        Transform& eye = camera->GetGameObject().GetTransform();
        eye.SetPosition(Vector3f(0, 4, -6));
        Quaternionf rotation;
        // The view direction is the way from the eye to the cube: (0, 4, -6) + (0, -4.4, 6) = (0,
        // -0.4, 0), its centre, so the cube sits in the middle of the frame.
        if (LookRotationToQuaternion(Normalize(Vector3f(0, -4.4f, 6)), Vector3f(0, 1, 0), rotation))
            eye.SetRotation(rotation);
    }

    // Makes a light on its own game object, which joins gameObjects and is destroyed in TearDown;
    // the returned pointer is only borrowed. Range, intensity and shadows keep the component's
    // defaults until the test sets them.
    Light* AddLight(int32_t type, const Vector3f& position, const Vector3f& forward, const ColorRGBAf& color)
    {
        GameObject* go = CreateGameObjectWithComponents("Light", "Transform", "Light", nullptr);
        gameObjects.push_back(go);
        go->GetTransform().SetPosition(position);
        Quaternionf rotation;
        // When no rotation can be made from the direction, the light keeps its default
        // orientation.
        if (LookRotationToQuaternion(forward, Vector3f(0, 1, 0), rotation))
            go->GetTransform().SetRotation(rotation);
        Light* light = go->QueryComponent<Light>();
        light->GetWritableLightData().type = type;
        light->SetColor(color);
        return light;
    }

    // Draws one frame with the camera's current settings and reads it back. The target is cleared
    // first, so the picture can't contain anything of the frame before.
    GoldenImage Render()
    {
        RenderTexture::SetActive(target);
        device->Clear(kGfxClearAll, kUndrawnColor, 1.0f, 0);
        {
            // The culling result lives only for this block. It is gone before the readback and
            // before the tests count the pool's buffers.
            CullingOutput output;
            camera->Cull(output);
            camera->Render(output, 2);
        }
        // The camera may leave another target active, and the readback takes its pixels from the
        // active one.
        RenderTexture::SetActive(target);
        std::vector<uint8_t> pixels(size_t(kDeferredSide) * kDeferredSide * 4);
        ImageReference image(kDeferredSide, kDeferredSide, kDeferredSide * 4, kTexFormatRGBA32, pixels.data());
        // An EXPECT, because ASSERT macros can't be used in a function that returns a value.
        EXPECT_TRUE(device->ReadbackImage(image, 0, 0, kDeferredSide, kDeferredSide, 0, 0));
        // The device delivers rows from the bottom up, while the golden images are kept the other
        // way round.
        return GoldenImage::FromBottomUp(kDeferredSide, kDeferredSide, pixels);
    }

    // Draws the same scene by one path, with or without HDR, which is the step nearly all the
    // comparisons are built from. The path and HDR setting stay on the camera until the next call.
    GoldenImage RenderPath(int32_t path, bool hdr)
    {
        camera->SetRenderingPath(path);
        camera->SetHDR(hdr);
        GoldenImage image = Render();
        // The G-buffer's targets are back in the pool once the camera is done.
        EXPECT_EQ(path, camera->GetRenderingPath());
        if (path == kRenderPathDeferred)
        {
            // A lower bound, since other temporary buffers may be free as well: at least 3 with
            // HDR and 4 without.
            EXPECT_LE(hdr ? 3 : 4, GetTempBufferPool()->GetFreeCount());
        }
        // Done after the count above, which needs the free buffers still in the pool.
        GetTempBufferPool()->GarbageCollect(0);
        return image;
    }
    // The name must be the test's own, because it becomes the ctest filter recorded as the way to
    // produce the golden.
    GoldenSource Source(const char* scene) const
    {
        return CurrentGoldenSource(std::string("ctest -R DeferredGoldenTest.") + scene);
    }

    // The capabilities as they were before SetUp changed them.
    GraphicsCaps savedCaps;
    Shader* deferredShader = nullptr;
    Shader* prePassShader = nullptr;
    // Filled only by the test with the forward-only object; TearDown destroys both it and its
    // material.
    Shader* forwardShader = nullptr;
    Material* forwardMaterial = nullptr;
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
    std::unique_ptr<DeferredGoldenSphere> sphere;
    // Empty unless MakeBox ran; then the plane at 0 and the cube at 1.
    std::vector<std::unique_ptr<DeferredGoldenSphere>> boxes;
    VertexBuffer* boxVertices = nullptr;
    IndexBuffer* boxIndices = nullptr;
    QualitySettings* quality = nullptr;
    ScriptMapper* mapper = nullptr;
    Shader* collectionShader = nullptr;
    Shader* blitShader = nullptr;
    Shader* errorShader = nullptr;
    std::vector<GameObject*> gameObjects;

private:
    bool m_StartedQueue = false;
};
}

// No light is added, so only the ambient colour lights the sphere. Each deferred frame is checked
// twice: against the forward frame, which shows that the paths agree, and against its golden,
// which also catches a change that hits both paths alike.
TEST_F(DeferredGoldenTest, TheAmbientLitSphereOnTheDeferredPathMatchesTheForwardOne)
{
    const GoldenImage forward = RenderPath(kRenderPathForward, false);
    const GoldenImage ldr = RenderPath(kRenderPathDeferred, false);
    EXPECT_TRUE(MatchesForward(forward, ldr));
    EXPECT_TRUE(MatchesGolden("lighting", "deferred_ambient", ldr, Source("TheAmbientLitSphereOnTheDeferredPathMatchesTheForwardOne")));
    const GoldenImage hdr = RenderPath(kRenderPathDeferred, true);
    EXPECT_TRUE(MatchesForward(forward, hdr));
    EXPECT_TRUE(MatchesGolden("lighting", "deferred_ambient_hdr", hdr, Source("TheAmbientLitSphereOnTheDeferredPathMatchesTheForwardOne")));
}

// A player without the copy shader: the camera's intermediate target is
// copied out without it (a plain copy of the same size), not lost.
TEST_F(DeferredGoldenTest, WithoutTheCopyShaderTheFrameStillReachesTheTarget)
{
    const GoldenImage forward = RenderPath(kRenderPathForward, false);
    // The forward frame above is drawn with the mapper in place; only the paths that need the copy
    // run without it.
    SetManagerPtrInContext(ManagerContext::kScriptMapper, nullptr);
    const GoldenImage ldr = RenderPath(kRenderPathDeferred, false);
    const GoldenImage prePass = RenderPath(kRenderPathPrePass, false);
    const GoldenImage hdr = RenderPath(kRenderPathDeferred, true);
    // Put back before the checks, since TearDown expects to find the copy material through it.
    SetManagerPtrInContext(ManagerContext::kScriptMapper, mapper);
    EXPECT_TRUE(MatchesForward(forward, ldr));
    EXPECT_TRUE(MatchesForward(forward, prePass));
    EXPECT_TRUE(MatchesForward(forward, hdr));
}

TEST_F(DeferredGoldenTest, AnObjectWithoutADeferredPassIsDrawnForwardAfterTheGBuffer)
{
    forwardShader = PlayerData::MakeBuiltinShaderFromSources(std::string(TAVIX_GOLDEN_SOURCE_DIR) + "/lighting",
                                                             "LitTest.shader");
    ASSERT_NE(nullptr, forwardShader);
    forwardShader->ParseIfNeeded();
    forwardMaterial = Material::CreateFromShader(forwardShader, 0);
    forwardMaterial->SetColor(InternShaderPropertyName("_Color"), ColorRGBAf(0.9f, 0.3f, 0.2f, 1.0f));
    // The centre is about 2.01 from the main sphere's, so the two don't touch, but from the camera
    // this one is partly behind it. The forward loop has to respect the depth the deferred pass
    // left, or the object would be drawn over the sphere.
    DeferredGoldenSphere leftover(*device, vertices, indices, indexCount, vertexCount, declaration, forwardMaterial,
                                  Vector3f(1.2f, 0.6f, 1.5f));
    leftover.RefreshTransformInfo();
    leftover.SetSceneHandle(GetRendererScene().AddRenderer(&leftover));
    const GoldenImage forward = RenderPath(kRenderPathForward, false);
    const GoldenImage deferred = RenderPath(kRenderPathDeferred, false);
    // The object is a local and the scene holds its address, so it must leave the scene before the
    // test ends.
    GetRendererScene().RemoveRenderer(leftover.GetSceneHandle());
    EXPECT_TRUE(MatchesForward(forward, deferred));
    EXPECT_TRUE(MatchesGolden("lighting", "deferred_leftover", deferred, Source("AnObjectWithoutADeferredPassIsDrawnForwardAfterTheGBuffer")));
}

namespace
{
// A light volume of the data builder's as a live mesh.
Mesh* MakeDeferredGoldenVolume(PlayerData::LightVolume volume)
{
    const PlayerData::MeshArrays arrays = PlayerData::MakeLightVolumeArrays(volume);
    // The caller owns the mesh and destroys it once SetLightVolumeMeshes no longer refers to it.
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(kClassMesh, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->SetVertices(arrays.positions.data(), uint32_t(arrays.positions.size()));
    mesh->SetTriangles(arrays.indices.data(), uint32_t(arrays.indices.size()), 0);
    // The bounds come from the vertices, so this follows SetVertices.
    mesh->RecalculateBounds();
    return mesh;
}
}

// The point light lies inside the view, reaching neither clip plane: its
// sphere is marked in the stencil before it lights. The scene is drawn as
// the player draws it and again without the error shader, the marking
// pass's: the light then lights its volume unmarked, never not at all.
TEST_F(DeferredGoldenTest, ADirectionalAndAPointLightLightTheGBufferAsTheForwardPassesDo)
{
    Mesh* volumes[3] = {MakeDeferredGoldenVolume(PlayerData::LightVolume::kIcosphere),
                        MakeDeferredGoldenVolume(PlayerData::LightVolume::kIcosahedron),
                        MakeDeferredGoldenVolume(PlayerData::LightVolume::kPyramid)};
    // Order matters: icosphere, icosahedron, pyramid. The meshes are only lent, so the test takes
    // them back with nulls before destroying them.
    SetLightVolumeMeshes(volumes[0], volumes[1], volumes[2]);
    AddLight(kLightDirectional, Vector3f(0, 0, 0), Vector3f(0.6f, -0.5f, 0.6f), ColorRGBAf(1.0f, 0.95f, 0.85f, 1.0f));
    Light* red = AddLight(kLightPoint, Vector3f(1.4f, 0.3f, -1.2f), Vector3f(0, 0, 1), ColorRGBAf(1.0f, 0.1f, 0.05f, 1.0f));
    // Around z -1.2 this range spans -3.7 to 1.3. The near plane is at -5 + 0.3 = -4.7 and the far
    // one at 45, so the volume crosses neither. The light is about 1.87 from the sphere's centre
    // and so reaches its surface.
    red->GetWritableLightData().range = 2.5f;
    red->GetWritableLightData().renderMode = kLightRenderModeImportant;
    red->SetIntensity(2.0f);
    for (const bool marking : {true, false})
    {
        SCOPED_TRACE(marking ? "the player's error shader" : "no error shader");
        Shader::SetErrorShader(marking ? errorShader : nullptr);
        // The forward frame is drawn anew in each round, so the comparison is between frames made
        // with the same error shader setting.
        const GoldenImage forward = RenderPath(kRenderPathForward, false);
        const GoldenImage ldr = RenderPath(kRenderPathDeferred, false);
        const GoldenImage hdr = RenderPath(kRenderPathDeferred, true);
        const GoldenImage prePass = RenderPath(kRenderPathPrePass, false);
        const GoldenImage prePassHDR = RenderPath(kRenderPathPrePass, true);
        EXPECT_TRUE(MatchesForward(forward, ldr));
        EXPECT_TRUE(MatchesForward(forward, hdr));
        EXPECT_TRUE(MatchesForward(forward, prePass));
        EXPECT_TRUE(MatchesForward(forward, prePassHDR));
        // The goldens belong to the round with the error shader; the other one only has to agree
        // with the forward path.
        if (!marking)
            continue;
        const char* source = "ADirectionalAndAPointLightLightTheGBufferAsTheForwardPassesDo";
        EXPECT_TRUE(MatchesGolden("lighting", "deferred_lights", ldr, Source(source)));
        EXPECT_TRUE(MatchesGolden("lighting", "deferred_lights_hdr", hdr, Source(source)));
        EXPECT_TRUE(MatchesGolden("lighting", "prepass_lights", prePass, Source(source)));
        EXPECT_TRUE(MatchesGolden("lighting", "prepass_lights_hdr", prePassHDR, Source(source)));
    }
    // The renderer must let go of the meshes before they are destroyed.
    SetLightVolumeMeshes(nullptr, nullptr, nullptr);
    for (Mesh* mesh : volumes)
        Object::DestroySingleObject(mesh);
}

// A spot light inside the view (its pyramid marked in the stencil): the
// test shader's forward passes know no cone, so the deferred path's frame
// is compared with the light pre-pass path's (each lights with its own
// built-in shader), and the spot must light the sphere on both.
TEST_F(DeferredGoldenTest, ASpotLightInsideTheViewLightsTheDeferredAndPrePassPathsAlike)
{
    Mesh* volumes[3] = {MakeDeferredGoldenVolume(PlayerData::LightVolume::kIcosphere),
                        MakeDeferredGoldenVolume(PlayerData::LightVolume::kIcosahedron),
                        MakeDeferredGoldenVolume(PlayerData::LightVolume::kPyramid)};
    SetLightVolumeMeshes(volumes[0], volumes[1], volumes[2]);
    AddLight(kLightDirectional, Vector3f(0, 0, 0), Vector3f(0.6f, -0.5f, 0.6f), ColorRGBAf(0.5f, 0.48f, 0.42f, 1.0f));
    // Taken before the spot exists, so it shows the ambient and directional light only. It is the
    // baseline for the count of lit pixels below.
    const GoldenImage unlit = RenderPath(kRenderPathDeferred, false);
    // The axis passes close to the sphere's centre: 1.6 steps of (1, -0.9, 0.7) lead from the
    // light to about (0, -0.04, 0.12).
    Light* spot = AddLight(kLightSpot, Vector3f(-1.6f, 1.4f, -1.0f), Normalize(Vector3f(1.0f, -0.9f, 0.7f)),
                           ColorRGBAf(0.1f, 0.3f, 1.0f, 1.0f));
    // The sphere's centre is about 2.35 away, so its near side lies well within range, and the
    // volume ends at z -4.0 at the nearest, short of the near plane at -4.7.
    spot->GetWritableLightData().range = 3.0f;
    spot->GetWritableLightData().renderMode = kLightRenderModeImportant;
    spot->GetWritableLightData().spotAngle = 50.0f;
    spot->SetIntensity(2.0f);
    for (const bool hdr : {false, true})
    {
        const GoldenImage deferred = RenderPath(kRenderPathDeferred, hdr);
        const GoldenImage prePass = RenderPath(kRenderPathPrePass, hdr);
        int32_t lit = 0;
        // Counts the pixels whose blue, the spot's strongest channel, rose by more than 16 steps:
        // from 100 to 117 counts, to 116 does not.
        for (size_t i = 0; i < deferred.rgba.size(); i += 4)
            lit += int32_t(deferred.rgba[i + 2]) - int32_t(unlit.rgba[i + 2]) > 16 ? 1 : 0;
        // Guards the comparison below, which two frames that both lack the spot would pass. 200
        // pixels are a little over 1% of the frame.
        EXPECT_GT(lit, 200) << (hdr ? "HDR" : "LDR") << ": the spot lights the sphere";
        // The first argument is the reference, here the deferred frame, so the "forward frame" of
        // a failure message means that one in this test.
        EXPECT_TRUE(MatchesForward(deferred, prePass)) << (hdr ? "HDR" : "LDR") << ": the pre-pass against deferred";
    }
    SetLightVolumeMeshes(nullptr, nullptr, nullptr);
    for (Mesh* mesh : volumes)
        Object::DestroySingleObject(mesh);
}

TEST_F(DeferredGoldenTest, ACubeShadowsThePlaneUnderADirectionalLightAsOnTheForwardPath)
{
    MakeShadowScene();
    // The light comes down towards +x. The cube's top is 1.2 above the plane, so its shadow shifts
    // by 1.2 / 0.9 = 1.33 in x and ends near x 1.93, well inside the plane's half width of 4.
    Light* sun = AddLight(kLightDirectional, Vector3f(0, 0, 0), Normalize(Vector3f(1.0f, -0.9f, -0.2f)),
                          ColorRGBAf(0.6f, 0.57f, 0.5f, 1.0f));
    // Shadows are off for a type of 0, as the cascade test uses it, and on for 1.
    sun->GetWritableLightData().shadows.m_Type = 1;
    const GoldenImage forward = RenderPath(kRenderPathForward, false);
    const GoldenImage ldr = RenderPath(kRenderPathDeferred, false);
    // The shadow cache gave every map back with the camera's frame.
    EXPECT_EQ(0, GetTempBufferPool()->GetTakenCount());
    const GoldenImage hdr = RenderPath(kRenderPathDeferred, true);
    EXPECT_EQ(0, GetTempBufferPool()->GetTakenCount());
    EXPECT_TRUE(MatchesForward(forward, ldr));
    EXPECT_TRUE(MatchesForward(forward, hdr));
    EXPECT_TRUE(MatchesGolden("lighting", "deferred_shadow", ldr,
                              Source("ACubeShadowsThePlaneUnderADirectionalLightAsOnTheForwardPath")));
}

namespace
{
// The pixels a shadow darkens: darker than the frame without shadows by
// more than a few steps in some channel.
std::vector<bool> ShadowedPixels(const GoldenImage& unshadowed, const GoldenImage& frame)
{
    // Both frames must have the same size. One channel more than 8 steps darker is enough: 100 to
    // 91 marks the pixel, 100 to 92 does not, and a brighter pixel is not marked.
    std::vector<bool> shadowed(size_t(frame.width) * frame.height);
    for (size_t i = 0; i < shadowed.size(); ++i)
        for (int32_t c = 0; c < 3; ++c)
            if (int32_t(unshadowed.rgba[i * 4 + c]) - int32_t(frame.rgba[i * 4 + c]) > 8)
                shadowed[i] = true;
    return shadowed;
}

int32_t CountOf(const std::vector<bool>& pixels)
{
    return int32_t(std::count(pixels.begin(), pixels.end(), true));
}

// Counts differences in both directions, so a lost shadow and a spread one both add up. The two
// masks must be of equal length.
int32_t Disagreeing(const std::vector<bool>& a, const std::vector<bool>& b)
{
    int32_t count = 0;
    for (size_t i = 0; i < a.size(); ++i)
        count += a[i] != b[i] ? 1 : 0;
    return count;
}
}

// The cube's shadow on the plane with 1, 2 and 4 cascades, stable and close
// fit, the cube at depths across the cascade splits: every configuration
// shades the pixels the single close-fit cascade shades. The maps'
// resolutions differ per cascade, so the shadow's rim may differ by a pixel
// or so: at most a tenth of the shadow's pixels and 16 more (a small
// shadow's rim), never a shadow lost or spread.
// With the cube across the first split, the deferred and light pre-pass
// paths draw each configuration's frame as the forward path does.
TEST_F(DeferredGoldenTest, CascadedShadowsAgreeAcrossCascadeCountsAndFits)
{
    MakeShadowScene();
    Light* sun = AddLight(kLightDirectional, Vector3f(0, 0, 0), Normalize(Vector3f(1.0f, -0.9f, -0.2f)),
                          ColorRGBAf(0.6f, 0.57f, 0.5f, 1.0f));
    // A reference into the live settings object, so the writes in the loops apply to the frames
    // drawn after them.
    QualitySetting& level = quality->GetLevelsForWriting()[size_t(quality->GetCurrentIndex())];
    // MakeBox adds the plane first, so the cube is at index 1.
    DeferredGoldenSphere& cube = *boxes[1];
    // Along the camera's view these places put the cube's centre at depths from about 5.0 to 9.9,
    // out of a shadow distance of 20.
    for (const float z : {-3.0f, -1.5f, 0.0f, 1.5f, 3.0f})
    {
        cube.MoveTo(Vector3f(0.0f, -0.4f, z));
        // The cube moves, so each position needs its own frame without shadows to measure against.
        sun->GetWritableLightData().shadows.m_Type = 0;
        const GoldenImage unshadowed = RenderPath(kRenderPathForward, false);
        sun->GetWritableLightData().shadows.m_Type = 1;
        // One close-fit cascade is the reference for this position; the loops below set both
        // values again for each configuration.
        level.shadowCascades = 1;
        level.shadowProjection = 0;
        const std::vector<bool> reference = ShadowedPixels(unshadowed, RenderPath(kRenderPathForward, false));
        // Without this a missing shadow could pass: an empty reference still allows 0 / 10 + 16 =
        // 16 differing pixels, so an empty result would agree with it.
        ASSERT_GT(CountOf(reference), 100) << "the cube at z " << z << " shadows the plane";
        // Six configurations per position; the first, close fit with one cascade, repeats the
        // reference's own settings.
        for (const int32_t fit : {0, 1})
            for (const int32_t cascades : {1, 2, 4})
            {
                level.shadowCascades = cascades;
                level.shadowProjection = fit;
                const GoldenImage forward = RenderPath(kRenderPathForward, false);
                const std::vector<bool> shadowed = ShadowedPixels(unshadowed, forward);
                // For a shadow of 300 pixels, 30 + 16 = 46 may disagree.
                EXPECT_LE(Disagreeing(reference, shadowed), CountOf(reference) / 10 + 16)
                    << "z " << z << ", " << cascades << " cascades, " << (fit == 1 ? "stable" : "close")
                    << " fit: " << CountOf(shadowed) << " shadowed pixels against " << CountOf(reference);
                // The shadow as the deferred and light pre-pass paths draw it.
                if (z != 0.0f)
                    continue;
                for (const int32_t path : {kRenderPathDeferred, kRenderPathPrePass})
                    for (const bool hdr : {false, true})
                    {
                        // The reference is the forward frame of the same configuration and not the
                        // single-cascade one, so here even the shadow's rim has to match within
                        // the path tolerance.
                        const GoldenImage frame = RenderPath(path, hdr);
                        EXPECT_TRUE(MatchesForward(forward, frame))
                            << cascades << " cascades, " << (fit == 1 ? "stable" : "close") << " fit, path " << path
                            << (hdr ? ", HDR" : "");
                    }
            }
    }
}
