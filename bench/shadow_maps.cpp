// A directional light's shadow map prepared over 2,000 casters of one
// shadow-casting material (the casters into the header's render nodes,
// size, format and budget, then the projection job: the caster draw list
// and four stable-fit cascades), against a plain loop that computes the
// casters' box and four orthographic light matrices, same run. Goal: at
// most 2 x.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "Runtime/Camera/CameraSeams.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Lighting/ActiveLights.h"
#include "Runtime/Lighting/ShadowMaps.h"
#include "Runtime/Lighting/SharedLightData.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/RenderLoops/RenderOrdering.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "bench/RenderLoopBenchScene.h"
#include "tools/DataBuilder/BuiltinResources.h"

namespace
{
using RenderLoopBench::kItems;
using RenderLoopBench::Scene;

// Both passes name GPU programs 0 and 1, so the one program file copied beside this text serves
// the untagged pass and the ShadowCaster pass alike.
const char kShadowBenchShaderText[] = R"(Shader "Bench/ShadowCaster" {
SubShader {
 Pass {
  Program "vp" { SubProgram "gles" { GpuProgramIndex 0 } }
  Program "fp" { SubProgram "gles" { GpuProgramIndex 1 } }
 }
 Pass {
  Tags { "LightMode"="ShadowCaster" }
  Program "vp" { SubProgram "gles" { GpuProgramIndex 0 } }
  Program "fp" { SubProgram "gles" { GpuProgramIndex 1 } }
 }
}
Fallback Off
}
)";

// Writes the shader text and a copy of a built-in program file into a temporary folder, loads the
// shader from there and deletes the folder again. Returns null when the copy fails.
Shader* MakeShadowCasterShader()
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "tavix_bench_shadow_maps";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the loader reads it.
    std::ofstream(folder / "Bench-ShadowCaster.shader") << kShadowBenchShaderText;
    std::filesystem::copy_file(std::filesystem::path(PlayerData::GetBuiltinShaderFolder()) /
                                   "Internal-Colored.shader.0.glsl",
                               folder / "Bench-ShadowCaster.shader.0.glsl",
                               std::filesystem::copy_options::overwrite_existing, error);
    // copy_file resets the error code, so this tests the copy alone. A folder that could not be
    // created still shows up here, as a failed copy.
    Shader* shader = error ? nullptr
                           : PlayerData::MakeBuiltinShaderFromSources(folder.string(), "Bench-ShadowCaster.shader");
    // The folder goes before ParseIfNeeded runs, so parsing has to work from what the loader has
    // already read.
    std::filesystem::remove_all(folder, error);
    if (shader != nullptr)
        shader->ParseIfNeeded();
    return shader;
}

// A caster with bounds of its own and the scene's material.
class ShadowBenchCaster : public BaseRenderer
{
public:
    ShadowBenchCaster() : BaseRenderer(0) {}
    void Render(int32_t, const VertexChannelBindings&) override {}
    int32_t GetLayer() const override { return 0; }
    int32_t GetMaterialCount() const override { return 1; }
    PPtr<Material> GetMaterial(int32_t) const override { return material; }
    // Needs centre to be set first. The world box repeats the local extents, which holds because
    // the matrix is a plain translation; with a rotation or scale the box would have to be
    // transformed too.
    void UpdateTransformInfo() override
    {
        m_TransformInfo.worldMatrix.SetTranslate(centre);
        m_TransformInfo.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
        m_TransformInfo.worldAABB = AABB(centre, Vector3f(0.5f, 0.5f, 0.5f));
    }
    PPtr<Material> material;
    Vector3f centre;
};

bool ShadowBenchScreenSpace() { return true; }

struct ShadowBench
{
    // Sized once and never grown: each SceneNode keeps the address of its caster, and a
    // reallocation would leave those pointers dangling.
    std::vector<ShadowBenchCaster> casters = std::vector<ShadowBenchCaster>(kItems);
    // nodes, bounds and indices run in parallel, entry i describing caster i. The culling lists
    // hold raw pointers into all three, so nothing may be appended once Create has set those
    // lists.
    std::vector<SceneNode> nodes;
    std::vector<AABB> bounds;
    std::vector<int32_t> indices;
    SharedLightData* sun = SharedLightData::Create();
    ShadowCullData cullData;
    ActiveLight light;
    ShadowedLight* shadowed = nullptr;
    QualitySettings* quality = nullptr;
    CullingOutput output;
    MinMaxAABB receivers;
    // The cull data points at them for the whole run.
    SceneCullingParameters parameters;

    // Sets the global caps, seam and quality settings first, then the casters, the light and the
    // cull data, and last the records that point at them. The scene must already have its material
    // and camera.
    void Create(Scene& scene)
    {
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.videoMemoryMB = 1024.0f;
        caps.maxRenderTextureSize = 4096;
        caps.hasNativeShadowMap = true;
        Seam<CameraSeams>().getUseScreenSpaceShadows = &ShadowBenchScreenSpace;
        quality = static_cast<QualitySettings*>(
            Object::Produce(kClassQualitySettings, 0, kMemManager, kCreateObjectDefault));
        quality->Reset();
        QualitySetting& level = quality->GetLevelsForWriting()[size_t(quality->GetCurrentIndex())];
        level.shadows = 1;
        level.shadowCascades = 4;
        level.shadowProjection = 1;
        level.shadowDistance = 60.0f;
        level.shadowResolution = 2;
        SetManagerPtrInContext(ManagerContext::kQualitySettings, quality);
        for (int32_t i = 0; i < kItems; ++i)
        {
            ShadowBenchCaster& caster = casters[size_t(i)];
            caster.material = scene.material;
            // Rows of 40 along x from -20 to 19, y cycling through -1, 0 and 1, z one unit further
            // per row. Caster 83 has 83 % 40 = 3, 83 % 3 = 2 and 83 / 40 = 2, so its centre is
            // (-17, 1, 4).
            caster.centre = Vector3f(float(i % 40) - 20.0f, float(i % 3) - 1.0f, 2.0f + float(i / 40));
            caster.RefreshTransformInfo();
            SceneNode node;
            node.renderer = &caster;
            nodes.push_back(node);
            bounds.push_back(caster.GetTransformInfoData().worldAABB);
            indices.push_back(i);
            receivers.Encapsulate(MinMaxAABB(bounds.back()));
        }
        Quaternionf down;
        LookRotationToQuaternion(Normalize(Vector3f(0.3f, -1.0f, 0.2f)), Vector3f(0, 0, 1), down);
        QuaternionToMatrix(down, sun->localToWorld);
        // The baseline benchmark takes this inverse as its view matrix.
        InvertMatrix4x4Full(sun->localToWorld, sun->worldToLocal);
        sun->type = kLightDirectional;
        sun->shadows.m_Type = 1;
        sun->Precalc();
        scene.camera->SetFar(200.0f);
        // Follows SetFar so that the cull data is set up from a camera that already has its final
        // far distance.
        SetupShadowCullData(*scene.camera, scene.camera->GetPosition(), nullptr, -1, parameters, cullData);
        output.shadowCullingData = &cullData;
        shadowed = new ShadowedLight();
        shadowed->activeLightIndex = 0;
        shadowed->cullingParameters.nodeLists[kDynamicNodeList] = SceneNodeList{bounds.data(), nodes.data(), kItems};
        // The indices name every caster in order, so the light starts with all kItems casters and
        // none culled beforehand.
        shadowed->casters[kDynamicNodeList] = CullingIndexList{indices.data(), kItems, kItems};
        light.light = sun;
        light.type = kLightDirectional;
        light.shadowedLight = shadowed;
        light.screenRect = Rectf(0, 0, 1, 1);
    }
    // Takes the quality settings out of the manager context before destroying them, so that the
    // context never holds a pointer to a dead object.
    void Destroy()
    {
        output.shadowCullingData = nullptr;
        delete shadowed;
        sun->Release();
        SetManagerPtrInContext(ManagerContext::kQualitySettings, nullptr);
        Object::DestroySingleObject(quality);
        Seam<CameraSeams>().getUseScreenSpaceShadows = nullptr;
    }
};

Scene* s_Scene = nullptr;
// Stays null until Create has run, which tells main whether there is anything to destroy; a filter
// that skips both benchmarks leaves it null.
ShadowBench* s_Shadows = nullptr;

// Made once the scene and its camera exist (inside the benchmark run).
ShadowBench& GetShadowBench()
{
    static ShadowBench bench;
    if (s_Shadows == nullptr)
    {
        bench.Create(*s_Scene);
        s_Shadows = &bench;
    }
    return bench;
}

void BM_PrepareShadowMapDirectional_2000Casters(benchmark::State& state)
{
    // Fetched ahead of the loop so that the setup done by the first call is not timed.
    ShadowBench& bench = GetShadowBench();
    int64_t entries = 0;
    for (auto _ : state)
    {
        ShadowMapJobHeader* header = PrepareShadowMap(bench.output, bench.light, &bench.receivers);
        if (header == nullptr)
        {
            state.SkipWithError("no shadow map");
            return;
        }
        // The job works on the header, so its fence must be passed before the entries are counted
        // and the header is released.
        SyncJobFence(header->fence);
        entries = int64_t(header->casterEntries.size());
        header->Release();
    }
    state.counters["casters"] = double(entries);
    state.SetItemsProcessed(int64_t(state.iterations()) * kItems);
}
// Measured in wall time, because work done on job threads would not show in the main thread's CPU
// time.
BENCHMARK(BM_PrepareShadowMapDirectional_2000Casters)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The caster box from every caster's bounds, then four orthographic light
// matrices around slices of it.
void BM_CasterBoxAndFourOrthoMatrices_2000Casters(benchmark::State& state)
{
    ShadowBench& bench = GetShadowBench();
    for (auto _ : state)
    {
        MinMaxAABB box;
        for (const ShadowBenchCaster& caster : bench.casters)
            box.Encapsulate(MinMaxAABB(caster.GetTransformInfoData().worldAABB));
        Matrix4x4f matrices[4];
        const Vector3f extent = box.GetExtent();
        for (int32_t c = 0; c < 4; ++c)
        {
            // The scales are 0.25, 0.5, 0.75 and 1. With an extent.x of 20 the first matrix spans
            // -5 to 5 and the last -20 to 20, while depth keeps its full range in all four.
            const float scale = 0.25f * float(c + 1);
            Matrix4x4f projection, view;
            projection.SetOrtho(-extent.x * scale, extent.x * scale, -extent.y * scale, extent.y * scale, -extent.z,
                                extent.z);
            view = bench.sun->worldToLocal;
            matrices[c] = projection * view;
        }
        // Nothing else reads the matrices, so without this the compiler could drop the work being
        // timed.
        benchmark::DoNotOptimize(matrices);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kItems);
}
BENCHMARK(BM_CasterBoxAndFourOrthoMatrices_2000Casters)->Unit(benchmark::kMicrosecond)->UseRealTime();

}

int main(int argc, char** argv)
{
    const int result = RenderLoopBench::RunBenchmarks(argc, argv, "bench_shadow_maps", &MakeShadowCasterShader, s_Scene);
    if (s_Shadows != nullptr)
        s_Shadows->Destroy();
    s_Shadows = nullptr;
    return result;
}
