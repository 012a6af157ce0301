/*
 * Create fills a culling result by hand, lets the camera's render loop context turn it into render
 * items, and builds the forward pass entries from those. The benchmarks thus start from the same
 * prepared input on each run. RunBenchmarks publishes the scene through a caller's pointer just
 * while the registered benchmarks run. It destroys the scene before stopping the job queue,
 * whether or not Create succeeded.
 */
#pragma once
// The render-loop benchmarks' scene: a camera and 2,000 visible renderers of
// one material that draw nothing, on the recording device, with their opaque
// render items and forward pass entries built once; and the start-up that
// runs a benchmark program around it.
#include <benchmark/benchmark.h>

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "BenchEngineStart.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/RenderLoops/DrawBatcher.h"
#include "Runtime/RenderLoops/ForwardLoop.h"
#include "Runtime/RenderLoops/RenderLoopContext.h"
#include "Runtime/RenderLoops/VisibleRenderer.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShadersClasses.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

namespace RenderLoopBench
{
// Laid out by Create as 40 columns by 50 rows; the row offset of 25 there assumes this count.
constexpr int kItems = 2000;

// Answers what the render loop asks of a renderer but issues no draw, so the time measured is the
// loop's own. All of them report layer 0 and one material.
class SilentRenderer : public BaseRenderer
{
public:
    SilentRenderer() : BaseRenderer(0) {}
    void Render(int32_t, const VertexChannelBindings&) override {}
    // Lets the loop gather these renderers into batches, which arrive at RenderMultiple.
    bool CanBatch() const override { return true; }
    void RenderMultiple(const BatchDrawDescriptor& batch, const VertexChannelBindings&) override
    {
        // Uses the count, so the compiler cannot discard the work that produced it.
        benchmark::DoNotOptimize(batch.count);
    }
    int32_t GetLayer() const override { return 0; }
    int32_t GetMaterialCount() const override { return 1; }
    PPtr<Material> GetMaterial(int32_t) const override { return material; }
    void UpdateTransformInfo() override {}
    PPtr<Material> material;
};

struct Scene
{
    // Declared first and so destroyed last, after the members below that were built while it was
    // the current device.
    RecordingGfxDevice device;
    Shader* shader = nullptr;
    Material* material = nullptr;
    GameObject* cameraObject = nullptr;
    Camera* camera = nullptr;
    // Made at full size at once: the visible renderers keep pointers to these elements, so the
    // vector must not grow or be reassigned after Create.
    std::vector<SilentRenderer> renderers = std::vector<SilentRenderer>(kItems);
    CullingOutput output;
    dynamic_array<RenderItem> items{kMemTempAlloc};
    dynamic_array<PassEntry> entries{kMemTempAlloc};

    // makeShader runs once the device and the shader services are in place.
    bool Create(Shader* (*makeShader)())
    {
        device.SetLogging(false);
        SetGfxDevice(&device);
        InstallShaderServices();
        shader = makeShader();
        // A false return may leave later pointers null. Destroy tests each of them, so it can be
        // called after a failed Create.
        if (shader == nullptr)
            return false;
        material = Material::CreateFromShader(shader, 0);
        cameraObject = CreateGameObjectWithComponents("Camera", "Transform", "Camera", nullptr);
        camera = cameraObject != nullptr ? cameraObject->QueryComponent<Camera>() : nullptr;
        if (camera == nullptr)
            return false;
        camera->SetFar(1000.0f);
        output.renderingPath = kRenderPathForward;
        // No culling pass runs here; the result is marked as culled and its list is filled by hand
        // below.
        output.culled = true;
        for (int i = 0; i < kItems; ++i)
        {
            SilentRenderer& renderer = renderers[size_t(i)];
            renderer.material = material;
            VisibleRenderer& visible = output.visibleRenderers.push_back_uninitialized();
            // The new element is uninitialised storage, so it is given default values before
            // single fields are set.
            visible = VisibleRenderer{};
            visible.transformInfo.worldMatrix.SetIdentity();
            // Example: i = 85 gives column 5 and row 2, so x = -15 and y = -23, and 85 % 7 = 1
            // gives z = 51. Depths run from 50 to 56, well within the far distance of 1000. Only
            // the box is placed; the world matrix stays the identity.
            const Vector3f centre(float(i % 40) - 20.0f, float(i / 40) - 25.0f, 50.0f + float(i % 7));
            visible.transformInfo.worldAABB = AABB(centre, Vector3f(0.5f, 0.5f, 0.5f));
            visible.renderer = &renderer;
        }
        RenderLoopContext& context = *camera->GetRenderLoop();
        context.BuildRenderItems(output);
        items = context.GetOpaqueItems();
        // The call needs these two arrays for its output, but the scene does not keep them.
        dynamic_array<uint8_t> lightSets(kMemTempAlloc);
        dynamic_array<uint32_t> offsets(kMemTempAlloc);
        ForwardLoop::BuildPassEntries(context, items, nullptr, entries, lightSets, offsets);
        // Each renderer must give exactly one item and one entry. Any other count would mean the
        // benchmarks measure a different load, so the scene is refused.
        return int(entries.size()) == kItems && int(items.size()) == kItems;
    }
    // Users go before what they use: the material before the shader it was made from, and the
    // device is unset after everything else.
    void Destroy()
    {
        if (cameraObject != nullptr)
            DestroyObjectHighLevel(cameraObject);
        if (material != nullptr)
            Object::DestroySingleObject(material);
        if (shader != nullptr)
            Object::DestroySingleObject(shader);
        Material::CleanupClass();
        Shader::CleanupClass();
        SetGfxDevice(nullptr);
    }
};

// Starts the engine and four job workers, makes the scene, runs the
// registered benchmarks with it in `current`, and cleans up; 1 when the
// scene cannot be made.
inline int RunBenchmarks(int argc, char** argv, const char* program, Shader* (*makeShader)(), Scene*& current)
{
    bench_engine::StartBenchEngine({.quietConsole = true, .managers = false});
    StartGlobalJobQueue("Bench Jobs", "Worker Thread", 4);
    int result = 0;
    {
        Scene scene;
        if (scene.Create(makeShader))
        {
            // Registered benchmark functions receive only their state, so they reach the scene
            // through this pointer. It is valid until it is reset after the run.
            current = &scene;
            benchmark::Initialize(&argc, argv);
            benchmark::RunSpecifiedBenchmarks();
            benchmark::Shutdown();
            current = nullptr;
        }
        else
        {
            std::fprintf(stderr, "%s: the scene could not be made\n", program);
            result = 1;
        }
        scene.Destroy();
    }
    StopGlobalJobQueue();
    return result;
}
}  // namespace RenderLoopBench
