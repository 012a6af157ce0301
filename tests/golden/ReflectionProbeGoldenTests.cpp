// A realtime reflection probe on llvmpipe: a cube probe at the origin
// renders three flat quads around it (red at +x, green at -x, blue behind
// the camera) with time slicing off, and a mirror sphere at the origin
// reads the probe's cube as "tavix_SpecCube0" along the reflected view
// ray (lighting/ProbeMirror.shader) into a 64x64 render texture. The
// sphere sits on a layer the probe does not render. On the deferred path
// the mirror writes white specular into the G-buffer and the deferred
// reflections draw the probe's box over it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraSeams.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/GfxDevice/NativeTextureMap.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Lighting/DeferredReflections.h"
#include "Runtime/Lighting/ReflectionProbe.h"
#include "Runtime/Lighting/ReflectionProbeManager.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/RenderLoops/BaseRenderer.h"
#include "Runtime/RenderLoops/DeferredShadingLoop.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShadersClasses.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TempBufferPool.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Shaders/DeviceDrawing.h"
#include "tests/golden/GoldenImage.h"
#include "tools/DataBuilder/BuiltinResources.h"
#include "BuildPaths.h"

namespace
{
// The render target, the readback buffer and the golden images of both tests all take their size
// from this, so changing it calls for new goldens.
constexpr int32_t kProbeGoldenSide = 64;
// The quads go on layer 0, so masking out this one layer hides the sphere from the probe and
// nothing else.
constexpr int32_t kProbeGoldenMirrorLayer = 1;

// The deferred loop's materials: the built-in lighting and reflections
// shaders (reflections on).
Shader* s_ProbeGoldenShadingShader = nullptr;
// The material hook is a plain function pointer and cannot carry a fixture, so it finds its
// shaders in these two globals. The deferred test sets them before it installs the hook, and the
// fixture's objects list owns them.
Shader* s_ProbeGoldenReflectionsShader = nullptr;

// Stands in for the player's render path material loader. Kind 0 gives the shading material and
// kind 1 the reflections one; another kind leaves the slot as it was. The result is 1 in each
// case, so a caller learns from the slot, not from the return value, whether there is a material.
int32_t LoadProbeGoldenMaterial(int32_t kind, Material*& slot, int32_t)
{
    Shader* shader = kind == 0 ? s_ProbeGoldenShadingShader : kind == 1 ? s_ProbeGoldenReflectionsShader : nullptr;
    // A filled slot is kept, so repeated calls do not create a second material. It also means that
    // slots must be emptied before new shaders can take effect.
    if (slot == nullptr && shader != nullptr)
        slot = Material::CreateFromShader(shader, 61);
    return 1;
}

// The largest channel difference over every fourth pixel of the frame, two
// pixels away from any colour edge of the expected image.
int32_t ProbeGoldenGridDifference(const GoldenImage& expected, const GoldenImage& actual)
{
    // Stays 0 if every sample is skipped as an edge, so an expected image full of fine detail
    // would pass against anything.
    int32_t worst = 0;
    // Indexes with the image's own width; the actual image must be at least as large as the
    // expected one, since the loops run over the expected size.
    auto at = [](const GoldenImage& image, int32_t x, int32_t y, int32_t c) {
        return int32_t(image.rgba[(size_t(y) * image.width + x) * 4 + c]);
    };
    // Starting at 2 and stopping 2 short keeps the 5 x 5 neighbourhood inside the image. At 64
    // pixels the samples are 2, 6, ... 58, which is 15 a side and 225 in all.
    for (int32_t y = 2; y < expected.height - 2; y += 4)
        for (int32_t x = 2; x < expected.width - 2; x += 4)
        {
            // A sample counts as an edge when a red, green or blue value within two pixels differs
            // from its own by more than 16. The two render paths may place a silhouette slightly
            // differently, and one such pixel would swamp the maximum. Alpha is ignored here and
            // below.
            bool edge = false;
            for (int32_t dy = -2; dy <= 2 && !edge; ++dy)
                for (int32_t dx = -2; dx <= 2 && !edge; ++dx)
                    for (int32_t c = 0; c < 3; ++c)
                        edge |= std::abs(at(expected, x + dx, y + dy, c) - at(expected, x, y, c)) > 16;
            if (edge)
                continue;
            for (int32_t c = 0; c < 3; ++c)
                worst = std::max(worst, std::abs(at(expected, x, y, c) - at(actual, x, y, c)));
        }
    return worst;
}

// Positions (and normals) drawn with the device's current world matrix.
class ProbeGoldenMesh : public BaseRenderer
{
public:
    // Keeps plain pointers to the device, buffers and declaration and frees none of them; the
    // fixture deletes the buffers after the renderers are gone.
    ProbeGoldenMesh(GfxDevice& device, VertexBuffer* vertices, IndexBuffer* indices, uint32_t indexCount,
                    uint32_t vertexCount, VertexDeclaration* declaration, Material* material, const Matrix4x4f& world,
                    const AABB& localBounds, int32_t layer)
        : BaseRenderer(0), m_Device(&device), m_Vertices(vertices), m_Indices(indices), m_IndexCount(indexCount),
          m_VertexCount(vertexCount), m_Declaration(declaration), m_Material(material), m_World(world),
          m_LocalBounds(localBounds), m_Layer(layer)
    {
    }
    // The first argument is ignored because the mesh has one material and one index range. The
    // bindings are handed on unchanged to match the vertex declaration to the shader.
    void Render(int32_t, const VertexChannelBindings& bindings) override
    {
        VertexStreamSource stream;
        stream.buffer = m_Vertices;
        // Three position floats and three normal floats of 4 bytes each. This must agree with the
        // channel offsets set in AddMesh.
        stream.stride = 24;
        DrawBuffersRange range;
        range.indexCount = m_IndexCount;
        range.vertexCount = m_VertexCount;
        m_Device->DrawBuffers(m_Indices, &stream, 1, &range, 1, m_Declaration, bindings);
    }
    int32_t GetLayer() const override { return m_Layer; }
    int32_t GetMaterialCount() const override { return 1; }
    PPtr<Material> GetMaterial(int32_t) const override { return m_Material; }
    // The matrix and local box are fixed at construction, so this gives the same result at each
    // call; the world box is derived from the two. In this fixture the matrix is the identity or a
    // translation.
    void UpdateTransformInfo() override
    {
        m_TransformInfo.worldMatrix = m_World;
        m_TransformInfo.localAABB = m_LocalBounds;
        TransformAABB(m_LocalBounds, m_World, m_TransformInfo.worldAABB);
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
    Matrix4x4f m_World;
    AABB m_LocalBounds;
    int32_t m_Layer;
};

// Builds a small engine by hand around an OpenGL ES device: managers, built-in shaders, a render
// target and a scene of raw meshes. Much of that is process-wide state, so TearDown has to undo it
// in dependency order or the next test inherits pointers to destroyed objects.
class ReflectionProbeGoldenTest : public testing::Test
{
protected:
    // Googletest runs TearDown even when an ASSERT ends this method early, which is why the
    // members start out null.
    void SetUp() override
    {
        // The job queue is shared by the whole process. A queue that is already running is used as
        // it is and left running; one started here is remembered so that TearDown stops it.
        if (!GlobalJobQueueExists())
        {
            StartGlobalJobQueue("Probe Golden Jobs", "Worker Thread", 2);
            m_StartedQueue = true;
        }
        CreateNativeTextureMaps();
        device = TAVIX_NEW(GfxDeviceGLES, kMemGfxDevice)();
        ASSERT_TRUE(device->Init(2));
        SetGfxDevice(device);
        InstallShaderServices();
        // The goldens hold llvmpipe's pixels, so another renderer stops the test here and does not
        // turn up later as a puzzling image difference.
        ASSERT_TRUE(GoldenRendererIsLlvmpipe(CurrentGoldenSource("")));
        // The mesh drawing the player's start-up installs: the probe volumes
        // of the deferred reflections draw through it.
        Seam<MeshDrawSeams>() = MeshDrawSeams{&GetMeshSubMeshCount, &GetMeshDrawBuffers, &GetMeshSubMeshDrawRange};

        CreateTempBufferPool();
        // The probe's own manager: its pool's textures live on this device.
        DestroyReflectionProbeManager();
        CreateReflectionProbeManager();
        mapper = static_cast<ScriptMapper*>(Object::Produce(kClassScriptMapper, 0, kMemManager, kCreateObjectDefault));
        SetManagerPtrInContext(ManagerContext::kScriptMapper, mapper);
        // Pairs of the name the mapper registers and the source file the shader is built from. The
        // shaders join the objects list before they are registered, so TearDown destroys them too.
        const char* builtins[][2] = {{"Hidden/CubeBlend", "Internal-CubeBlend.shader"},
                                     {"Hidden/CubeCopy", "Internal-CubeCopy.shader"},
                                     {"Hidden/CubeBlur", "Internal-CubeBlur.shader"},
                                     {"Hidden/BlitCopy", "Internal-BlitCopy.shader"}};
        for (const auto& builtin : builtins)
        {
            Shader* shader = PlayerData::MakeBuiltinShaderFromSources(PlayerData::GetBuiltinShaderFolder(), builtin[1]);
            ASSERT_NE(nullptr, shader) << builtin[1];
            objects.push_back(shader);
            mapper->AddShader(shader, builtin[0]);
        }
        time = static_cast<TimeManager*>(Object::Produce(kClassTimeManager, 0, kMemManager, kCreateObjectDefault));
        SetManagerPtrInContext(ManagerContext::kTimeManager, time);
        quality = static_cast<QualitySettings*>(
            Object::Produce(kClassQualitySettings, 0, kMemManager, kCreateObjectDefault));
        quality->Reset();
        // Set after Reset and on the current level alone; this is the level in force while the
        // probe renders.
        quality->GetLevelsForWriting()[size_t(quality->GetCurrentIndex())].realtimeReflectionProbes = true;
        SetManagerPtrInContext(ManagerContext::kQualitySettings, quality);
        settings = static_cast<RenderSettings*>(
            Object::Produce(kClassRenderSettings, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        settings->Reset();
        settings->m_ReflectionBounces = 1;
        SetManagerPtrInContext(ManagerContext::kRenderSettings, settings);

        target = static_cast<RenderTexture*>(Object::Produce(kClassRenderTexture, 0, kMemBaseObject,
                                                             kCreateObjectDefault));
        target->SetWidth(kProbeGoldenSide);
        target->SetHeight(kProbeGoldenSide);
        target->SetDepthFormat(2);
        // Size and depth format are set before the texture awakes and is created, so the surface
        // is made with them.
        target->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        ASSERT_TRUE(target->Create());
    }

    // Works from users to providers: renderers and game objects, then the probe manager and what
    // it left behind, then the managers, shaders and buffers, and last the device. Each step needs
    // the later ones still alive.
    void TearDown() override
    {
        Seam<MeshDrawSeams>() = MeshDrawSeams{};
        // The scene holds raw pointers to these renderers, so they must leave it before clear()
        // frees them.
        for (std::unique_ptr<ProbeGoldenMesh>& mesh : meshes)
            if (mesh->IsInScene())
                GetRendererScene().RemoveRenderer(mesh->GetSceneHandle());
        meshes.clear();
        for (GameObject* go : gameObjects)
            DestroyObjectHighLevel(go);
        // The pool's textures and the probe camera are the manager's.
        DestroyReflectionProbeManager();
        // A fresh, empty manager is put back, so code that runs later in the process still finds
        // one, without textures from this device.
        CreateReflectionProbeManager();
        std::vector<Object*> leftovers;
        Object::FindAllDerivedObjects(kClassRenderTexture, leftovers, false);
        // Takes the remaining render textures, whoever made them, while the device still exists.
        // The target is spared because it is destroyed with the managers below.
        for (Object* texture : leftovers)
            if (texture != target)
                Object::DestroySingleObject(texture);
        leftovers.clear();
        Object::FindAllDerivedObjects(kClassGameObject, leftovers, false);
        // The fixture has no pointer to this camera, so it is found by its name; renaming it in
        // the manager would leave it alive here.
        for (Object* go : leftovers)
            if (std::string(go->GetName()) == "Reflection Probes Camera")
                DestroyObjectHighLevel(static_cast<GameObject*>(go));
        leftovers.clear();
        Object::FindAllDerivedObjects(kClassMaterial, leftovers, false);
        for (Object* material : leftovers)
            if (std::string(material->GetName()).rfind("Hidden/", 0) == 0)
                Object::DestroySingleObject(material);
        // The context lets go of the managers before they are destroyed, so no lookup can return a
        // dead one.
        SetManagerPtrInContext(ManagerContext::kRenderSettings, nullptr);
        SetManagerPtrInContext(ManagerContext::kQualitySettings, nullptr);
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        SetManagerPtrInContext(ManagerContext::kScriptMapper, nullptr);
        // RenderProbeCamera leaves the target active, so it is unset before the target goes.
        RenderTexture::SetActive(nullptr);
        // Entries are null when SetUp stopped before it made them.
        for (Object* object : {static_cast<Object*>(target), static_cast<Object*>(settings),
                               static_cast<Object*>(quality), static_cast<Object*>(time),
                               static_cast<Object*>(mapper)})
            if (object != nullptr)
                Object::DestroySingleObject(object);
        // Backwards, because MakeMaterial adds a shader first and its material second: the
        // material goes while its shader still exists.
        for (auto it = objects.rbegin(); it != objects.rend(); ++it)
            Object::DestroySingleObject(*it);
        for (GfxBuffer* buffer : buffers)
            device->DeleteBuffer(buffer);
        // The pool's buffers belong to the device, so they are released before it is destroyed.
        GetTempBufferPool()->ReleaseAll();
        DestroyTempBufferPool();
        SetGfxDevice(nullptr);
        DestroyGfxDevice(device);
        DestroyNativeTextureMaps();
        if (m_StartedQueue)
            StopGlobalJobQueue();
    }

    // Builds a material from a shader source in the golden folder's "lighting" directory, or
    // returns null if the shader cannot be made. Both objects pass to the objects list, so callers
    // must not destroy them.
    Material* MakeMaterial(const char* shaderFile)
    {
        Shader* shader =
            PlayerData::MakeBuiltinShaderFromSources(std::string(TAVIX_GOLDEN_SOURCE_DIR) + "/lighting", shaderFile);
        if (shader == nullptr)
            return nullptr;
        shader->ParseIfNeeded();
        objects.push_back(shader);
        Material* material = Material::CreateFromShader(shader, 0);
        objects.push_back(material);
        return material;
    }

    // Positions and normals, 24 bytes a vertex, into the scene.
    void AddMesh(const std::vector<float>& data, const std::vector<uint16_t>& triangles, Material* material,
                 const Matrix4x4f& world, const AABB& localBounds, int32_t layer)
    {
        // A quad uploads 24 floats, or 96 bytes, for its 4 vertices; the sphere uploads 825
        // vertices, or 19800 bytes. Indices are 16 bit.
        VertexBuffer* vertices = device->CreateVertexBuffer();
        device->UpdateBuffer(vertices, kGfxBufferUsageStatic, 0, data.size() * sizeof(float), data.data(), 0);
        IndexBuffer* indices = device->CreateIndexBuffer();
        device->UpdateBuffer(indices, kGfxBufferUsageStatic, 0, triangles.size() * sizeof(uint16_t), triangles.data(),
                             0);
        buffers.push_back(vertices);
        buffers.push_back(indices);
        ChannelLayoutKey layout = {};
        layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
        // The normal starts at byte 12, right after the three position floats.
        layout.channels[kShaderChannelNormal] = ChannelInfo{0, 12, kChannelFormatFloat, 3};
        meshes.push_back(std::make_unique<ProbeGoldenMesh>(
            *device, vertices, indices, uint32_t(triangles.size()), uint32_t(data.size() / 6),
            device->GetVertexDeclaration(layout), material, world, localBounds, layer));
        // The reference stays valid as the vector grows, because the vector moves the unique_ptrs
        // and not the meshes.
        ProbeGoldenMesh& mesh = *meshes.back();
        // The bounds are computed before the scene receives the renderer. The handle it gives back
        // is what TearDown needs to remove it.
        mesh.RefreshTransformInfo();
        mesh.SetSceneHandle(GetRendererScene().AddRenderer(&mesh));
    }

    void AddQuad(const ColorRGBAf& color, const Vector3f& centre)
    {
        Material* material = MakeMaterial("ProbeFlat.shader");
        ASSERT_NE(nullptr, material);
        // The colour is the only thing that tells the quads apart in the mirror, as they share
        // shader and shape.
        material->SetColor(InternShaderPropertyName("_Color"), color);
        // A 6 x 6 square in the plane through the centre facing the origin.
        const Vector3f normal = -centre / Magnitude(centre);
        // Crossing with the y axis fails for a normal along it, as the result has no length, so
        // such a quad takes the x axis. For the centre (4, 0, 0) the normal is (-1, 0, 0), the
        // side (0, 0, -1) and the up vector (0, 1, 0). The centre must not be the origin, where
        // the normal has no direction.
        const Vector3f side = std::fabs(normal.y) < 0.9f ? Normalize(Cross(normal, Vector3f(0, 1, 0)))
                                                         : Vector3f(1, 0, 0);
        const Vector3f up = Cross(side, normal);
        std::vector<float> data;
        // Vertices come out as 0 (-3, -3), 1 (-3, 3), 2 (3, -3), 3 (3, 3) in side and up. With
        // that order both triangles, 0 1 2 and 1 3 2, wind so that the cross product of their
        // edges points along the normal, towards the origin.
        for (const float s : {-3.0f, 3.0f})
            for (const float u : {-3.0f, 3.0f})
            {
                const Vector3f p = side * s + up * u;
                data.insert(data.end(), {p.x, p.y, p.z, normal.x, normal.y, normal.z});
            }
        Matrix4x4f world;
        world.SetTranslate(centre);
        // The box is 3 on each axis though the quad is flat, so one box serves whichever way it
        // faces.
        AddMesh(data, {0, 1, 2, 1, 3, 2}, material, world, AABB(Vector3f(0, 0, 0), Vector3f(3, 3, 3)), 0);
    }

    void AddMirrorSphere()
    {
        Material* material = MakeMaterial("ProbeMirror.shader");
        ASSERT_NE(nullptr, material);
        // Gives 25 x 33 = 825 vertices, well within 16-bit indices. Raising the counts must keep
        // (kRings + 1) * (kSegments + 1) at or below 65536.
        constexpr int32_t kRings = 24, kSegments = 32;
        std::vector<float> data;
        for (int32_t r = 0; r <= kRings; ++r)
        {
            const float theta = 3.14159265f * float(r) / float(kRings);
            // Runs to kSegments inclusive: the last column repeats the first, so the triangles
            // need no wrap-around at the seam.
            for (int32_t s = 0; s <= kSegments; ++s)
            {
                const float phi = 2.0f * 3.14159265f * float(s) / float(kSegments);
                const Vector3f n(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
                // On a unit sphere at the origin the position is also the normal.
                data.insert(data.end(), {n.x, n.y, n.z, n.x, n.y, n.z});
            }
        }
        std::vector<uint16_t> triangles;
        for (int32_t r = 0; r < kRings; ++r)
            for (int32_t s = 0; s < kSegments; ++s)
            {
                // a is a vertex and b the one below it in the next ring. For r = 1 and s = 2, a is
                // 35 and b is 68, giving the triangles 35 36 68 and 36 69 68, wound outwards. At
                // the poles one triangle of each pair has no area, which does no harm.
                const uint16_t a = uint16_t(r * (kSegments + 1) + s), b = uint16_t(a + kSegments + 1);
                triangles.insert(triangles.end(), {a, uint16_t(a + 1), b, uint16_t(a + 1), uint16_t(b + 1), b});
            }
        Matrix4x4f world;
        world.SetIdentity();
        AddMesh(data, triangles, material, world, AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)),
                kProbeGoldenMirrorLayer);
        // AddMesh appends, so the last mesh is the sphere; the quads keep their default usage.
        meshes.back()->SetReflectionProbeUsage(1);
    }

    // Three quads around a realtime probe at the origin (rendered once), the
    // mirror sphere inside it, and a camera looking at the sphere.
    Camera* MakeProbeScene()
    {
        // The quads are placed to be out of the camera's direct view. The side quads end at z = 3,
        // 6 units from the camera, where a 50 degree view reaches about 2.8 to each side and they
        // stand at 4. What colour the image shows must therefore come from the probe.
        AddQuad(ColorRGBAf(0.9f, 0.15f, 0.1f, 1), Vector3f(4, 0, 0));
        AddQuad(ColorRGBAf(0.1f, 0.8f, 0.2f, 1), Vector3f(-4, 0, 0));
        AddQuad(ColorRGBAf(0.15f, 0.3f, 0.95f, 1), Vector3f(0, 0, -8));
        AddMirrorSphere();

        GameObject* probeObject = CreateGameObjectWithComponents("Probe", "Transform", "ReflectionProbe", nullptr);
        gameObjects.push_back(probeObject);
        ReflectionProbe* probe = probeObject->QueryComponent<ReflectionProbe>();
        probe->m_Mode = kReflectionProbeRealtime;
        probe->m_Resolution = 32;
        probe->m_HDR = false;
        // The box takes in all three quads, the farthest of which is 8 units from the origin.
        probe->m_BoxSize = Vector3f(20, 20, 20);
        probe->m_NearClip = 0.1f;
        probe->m_FarClip = 50.0f;
        probe->m_ClearFlags = kCameraClearSolidColor;
        // Grey marks the directions that no quad covers, and is distinct from the black the main
        // camera clears to.
        probe->m_BackgroundColor = ColorRGBAf(0.2f, 0.2f, 0.2f, 1);
        // 1u << 1 is 2, so the mask is 0xFFFFFFFD. The probe sits at the centre of the sphere and
        // must not capture it.
        probe->m_CullingMask = ~(1u << kProbeGoldenMirrorLayer);
        ReflectionProbeManager* manager = GetReflectionProbeManager();
        if (manager == nullptr)
            return nullptr;
        // The request is followed by a clock step and a manager update, and the cube is accepted
        // only if the valid flag is then set. ASSERT needs a void function, so failure is returned
        // as null for the tests to assert on.
        manager->RenderProbe(*probe, kReflectionProbeNoTimeSlicing, 0, false);
        time->Update();
        manager->Update();
        if (!probe->m_RealtimeTextureValid)
            return nullptr;

        GameObject* cameraObject = CreateGameObjectWithComponents("Camera", "Transform", "Camera", nullptr);
        gameObjects.push_back(cameraObject);
        // From 3 units away the unit sphere spans about 19.5 degrees to each side of the axis, so
        // it fits inside the 25 degree half angle with black around it.
        cameraObject->GetTransform().SetPosition(Vector3f(0, 0, -3));
        Camera* camera = cameraObject->QueryComponent<Camera>();
        camera->SetTargetTexture(target);
        camera->SetFov(50.0f);
        camera->SetNear(0.3f);
        camera->SetFar(50.0f);
        camera->SetClearFlags(kCameraClearSolidColor);
        camera->SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
        return camera;
    }

    // Renders one frame into the target and returns it as an image. It can be called repeatedly on
    // one camera, which is how the deferred test compares paths.
    GoldenImage RenderProbeCamera(Camera& camera)
    {
        {
            // The inner scope ends the culling results before the pixels are read back.
            CullingOutput output;
            camera.Cull(output);
            camera.Render(output, 2);
        }
        // The readback takes the active render target, so the target is made active again after
        // the camera has rendered.
        RenderTexture::SetActive(target);
        std::vector<uint8_t> pixels(size_t(kProbeGoldenSide) * kProbeGoldenSide * 4);
        ImageReference image(kProbeGoldenSide, kProbeGoldenSide, kProbeGoldenSide * 4, kTexFormatRGBA32,
                             pixels.data());
        // EXPECT and not ASSERT, because the function returns a value. After a failed read the
        // caller carries on with the buffer, which began as zeros.
        EXPECT_TRUE(device->ReadbackImage(image, 0, 0, kProbeGoldenSide, kProbeGoldenSide, 0, 0));
        // The rows read back start at the bottom of the frame.
        return GoldenImage::FromBottomUp(kProbeGoldenSide, kProbeGoldenSide, pixels);
    }

    GfxDeviceGLES* device = nullptr;
    ScriptMapper* mapper = nullptr;
    TimeManager* time = nullptr;
    QualitySettings* quality = nullptr;
    RenderSettings* settings = nullptr;
    RenderTexture* target = nullptr;
    // Kept in order of creation, with shaders ahead of the materials that use them; TearDown
    // relies on it.
    std::vector<Object*> objects;
    std::vector<GfxBuffer*> buffers;
    std::vector<std::unique_ptr<ProbeGoldenMesh>> meshes;
    std::vector<GameObject*> gameObjects;

private:
    bool m_StartedQueue = false;
};
}

// Covers the camera's default path. The ctest filter below repeats the test's name, so the two
// must be renamed together.
TEST_F(ReflectionProbeGoldenTest, AMirrorSphereShowsTheQuadsAroundARealtimeProbe)
{
    Camera* camera = MakeProbeScene();
    ASSERT_NE(nullptr, camera);
    EXPECT_TRUE(MatchesGolden(
        "lighting", "probe_mirror", RenderProbeCamera(*camera),
        CurrentGoldenSource("ctest -R ReflectionProbeGoldenTest.AMirrorSphereShowsTheQuadsAroundARealtimeProbe")));
}

// Draws one scene three times with the same camera and probe cube: forward, deferred, and deferred
// with HDR. Forward is the reference for both others, so a fault in the deferred reflections shows
// even if the golden were recorded with it.
TEST_F(ReflectionProbeGoldenTest, TheDeferredReflectionsDrawTheProbeOnTheMirrorAsTheForwardPassDoes)
{
    Camera* camera = MakeProbeScene();
    ASSERT_NE(nullptr, camera);
    // The capabilities are global, so a full copy is kept and put back after the renders.
    const GraphicsCaps savedCaps = GetGraphicsCaps();
    GetGraphicsCaps().hasDeferredRenderLoop = true;
    GetGraphicsCaps().hasHDRDeferred = true;
    // Empties the material slots, since the loader hook fills none that already has a material. It
    // is called again after the renders, so no material outlives the shaders that TearDown
    // destroys.
    ReleaseDeferredShadingMaterials();
    s_ProbeGoldenShadingShader =
        PlayerData::MakeBuiltinShaderFromSources(PlayerData::GetBuiltinShaderFolder(), "Internal-DeferredShading.shader");
    s_ProbeGoldenReflectionsShader = PlayerData::MakeBuiltinShaderFromSources(PlayerData::GetBuiltinShaderFolder(),
                                                                              "Internal-DeferredReflections.shader");
    ASSERT_NE(nullptr, s_ProbeGoldenShadingShader);
    ASSERT_NE(nullptr, s_ProbeGoldenReflectionsShader);
    objects.push_back(s_ProbeGoldenShadingShader);
    objects.push_back(s_ProbeGoldenReflectionsShader);
    for (Shader* shader : {s_ProbeGoldenShadingShader, s_ProbeGoldenReflectionsShader})
        shader->ParseIfNeeded();
    Seam<CameraSeams>().loadRenderPathMaterial = &LoadProbeGoldenMaterial;
    // The cube is the volume the deferred reflections draw for a probe's box. Its bounds are
    // computed once vertices and triangles are in place.
    const PlayerData::MeshArrays arrays = PlayerData::MakeCubeArrays();
    Mesh* cube = static_cast<Mesh*>(Object::Produce(kClassMesh, 0, kMemBaseObject, kCreateObjectDefault));
    cube->SetVertices(arrays.positions.data(), uint32_t(arrays.positions.size()));
    cube->SetTriangles(arrays.indices.data(), uint32_t(arrays.indices.size()), 0);
    cube->RecalculateBounds();
    SetDeferredReflectionsCubeMesh(cube);

    // Must come first, while the camera is still on its default path; the path and HDR settings
    // below stay on the camera.
    const GoldenImage forward = RenderProbeCamera(*camera);
    camera->SetRenderingPath(kRenderPathDeferred);
    const GoldenImage ldr = RenderProbeCamera(*camera);
    camera->SetHDR(true);
    const GoldenImage hdr = RenderProbeCamera(*camera);

    // The loop drops its pointer to the cube before the cube is destroyed. All cleanup comes ahead
    // of the checks, which work on images already copied to memory.
    SetDeferredReflectionsCubeMesh(nullptr);
    Object::DestroySingleObject(cube);
    Seam<CameraSeams>().loadRenderPathMaterial = nullptr;
    ReleaseDeferredShadingMaterials();
    GetGraphicsCaps() = savedCaps;
    // A channel may be off by up to 6 of 255 at the sampled pixels; 7 fails.
    EXPECT_LE(ProbeGoldenGridDifference(forward, ldr), 6);
    EXPECT_LE(ProbeGoldenGridDifference(forward, hdr), 6);
    // The golden records the non-HDR frame; the HDR one is checked against the forward frame
    // alone.
    EXPECT_TRUE(MatchesGolden(
        "lighting", "deferred_reflections", ldr,
        CurrentGoldenSource(
            "ctest -R ReflectionProbeGoldenTest.TheDeferredReflectionsDrawTheProbeOnTheMirrorAsTheForwardPassDoes")));
}
