/*
 * Builds, for each visible renderer, the list of lights that reach it, strongest first, using
 * jobs. ScheduleForwardLightLists decides which renderers need a list and splits them into ranges;
 * each ComputeForwardLightListsJob appends to an array of its own; CombineForwardLightLists joins
 * the arrays and frees the shared job data. Afterwards the lights of renderer i are
 * entries[offsets[i]] up to, but not including, entries[offsets[i + 1]]. The jobs keep pointers to
 * the caller's renderers, lights, entries and offsets, so these must stay alive and unchanged
 * until the fence is done.
 */
#include "Runtime/Lighting/ForwardLightLists.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Lighting/ActiveLights.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Lighting/RendererProbeLighting.h"
#include "Runtime/Lighting/SharedLightData.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/RenderLoops/VisibleRenderer.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Vocabulary/ShaderTags.h"

namespace
{
constexpr int32_t kLightListPairsPerJob = 500;
// Only a starting capacity; a job's array grows when its renderers have more lights.
constexpr int32_t kLightListReservePerRenderer = 5;

// A job's entries on a cache line of their own: jobs append concurrently.
struct alignas(64) ForwardLightListJobEntries
{
    explicit ForwardLightListJobEntries(int32_t label) : entries(label) {}
    dynamic_array<ForwardLightEntry> entries;
};

// Shared by all jobs of one schedule. Jobs read most of it and write only their own element of
// jobEntries and the renderer slots of their own range, so no locking is needed.
// CombineForwardLightLists destroys it, including the three arrays it owns; entries and offsets
// belong to the caller.
struct ForwardLightListsJobData
{
    VisibleRenderer* renderers;
    int32_t rendererCount;
    const uint32_t* needsList;  // one bit per renderer
    const ActiveLights* lights;
    int32_t renderingPath;
    bool probeTetrahedra;
    bool lightProbes;
    dynamic_array<ForwardLightEntry>* entries;
    dynamic_array<int32_t>* offsets;
    int32_t* rendererOffsets;  // per renderer, within its job's entries
    JobRange ranges[16];
    int32_t rangeCount;
    ForwardLightListJobEntries* jobEntries;  // rangeCount arrays
};

// A NaN importance counts as the least important.
float SortableImportance(float importance)
{
    return std::isnan(importance) ? -std::numeric_limits<float>::infinity() : importance;
}

// The renderer's local box inside the spot light's cone, taken into the
// renderer's space.
bool LocalBoundsInSpotCone(const SharedLightData& light, const TransformInfo& info)
{
    Matrix4x4f frustum;
    // The near distance must stay above zero: a range of 50 gives 0.0005, while ranges below 10
    // use the floor of 0.0001.
    frustum.SetPerspectiveCotangent(light.spotCotangent, std::fmax(light.range * 1e-5f, 1e-4f), light.range);
    Matrix4x4f flip;
    flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    const Matrix4x4f toRenderer = frustum * flip * light.worldToLocal * info.worldMatrix;
    Plane planes[6];
    ExtractProjectionPlanes(toRenderer, planes);
    return IntersectAABBFrustum(info.localAABB, planes, 6);
}

void ComputeForwardLightListsJob(void* userData, uint32_t jobIndex)
{
    ForwardLightListsJobData& data = *static_cast<ForwardLightListsJobData*>(userData);
    const JobRange& range = data.ranges[jobIndex];
    dynamic_array<ForwardLightEntry>& entries = data.jobEntries[jobIndex].entries;
    const ActiveLights& active = *data.lights;
    const ActiveLight* lights = active.lights.data();
    // Lights are stored group by group, and groupEnd[k] is where group k + 1 begins. Indices from
    // groupEnd[2] on count as off-screen, and lights from groupEnd[4] on are not looked at.
    const uint64_t groupEnd[5] = {active.GetGroupStart(1), active.GetGroupStart(2), active.GetGroupStart(3),
                                  active.GetGroupStart(4), active.GetGroupStart(5)};
    const uint64_t offscreenStart = groupEnd[2];
    const uint64_t lightCount = groupEnd[4];
    for (uint64_t i = range.start; i < range.start + range.count; ++i)
    {
        VisibleRenderer& visible = data.renderers[i];
        // Relative to this job's array and recorded even for a renderer that gets no list, which
        // then ends up with an empty range.
        data.rendererOffsets[i] = int32_t(entries.size());
        if ((data.needsList[i >> 5] & (1u << (i & 31))) == 0)
        {
            visible.hasOffscreenLights = 0;
            continue;
        }
        const BaseRenderer& renderer = *visible.renderer;
        const TransformInfo& info = visible.transformInfo;
        const uint32_t layerBit = 1u << (uint32_t(renderer.GetLayer()) & 31u);
        // The indices 0xFFFE and 0xFFFF mean the renderer has no lightmap.
        const bool lightmapped = renderer.GetLightmapIndex() < 0xFFFE;
        // Mixed lights are left out for lightmapped renderers, and for probe-lit ones on any
        // rendering path but 0.
        const bool excludeMixed =
            lightmapped ||
            (RendererUsesLightProbes(renderer, data.probeTetrahedra, data.lightProbes) && data.renderingPath != 0);
        // Kept as an index, not a pointer, because push_back may move the array.
        const size_t first = entries.size();
        bool offscreen = false;
        for (uint64_t l = 0; l < lightCount; ++l)
        {
            const ActiveLight& light = lights[l];
            if ((excludeMixed && light.lightmappingState == kLightmappingStateMixed) ||
                (light.cullingMask & layerBit) == 0)
                continue;
            const SharedLightData& shared = *light.light;
            float importance = light.luminance;
            if (light.type == kLightDirectional)
            {
                // A directional light reaches everything and needs no bounds test. Casting shadows
                // multiplies its weight by 16, which favours it in the sorting.
                if (shared.shadows.m_Type != 0)
                    importance *= 16.0f;
            }
            else
            {
                const Sphere sphere(Vector3f(light.cullingSphere.x, light.cullingSphere.y, light.cullingSphere.z),
                                    light.cullingSphere.w);
                if (light.type == kLightSpot)
                {
                    // The cheap world-box test comes first and spares most distant renderers the
                    // costlier test in local space; point lights below follow the same pattern.
                    if (!IntersectAABBAABBStrict(info.worldAABB, light.bounds) || !LocalBoundsInSpotCone(shared, info))
                        continue;
                }
                else if (!IntersectAABBSphere(info.worldAABB, sphere) ||
                         !IntersectSphereTransformedAABB(sphere, info.worldMatrix, info.localAABB))
                    continue;
                // Measured from the centre of the box, so a large renderer close to a light at one
                // end may still rate it low.
                const Vector3f delta = info.worldAABB.GetCenter() - shared.GetPosition();
                importance *= ComputeLightAttenuationAt(Dot(delta, delta), shared.range);
            }
            // Added after the attenuation, so distance does not weaken the render mode's offset.
            importance += GetRenderModeImportanceOffset(light.renderMode);
            entries.push_back(ForwardLightEntry{int32_t(l), importance});
            offscreen = offscreen || l >= offscreenStart;
        }
        SortLightsByImportance(entries.data() + first, int32_t(entries.size() - first));
        visible.hasOffscreenLights = offscreen ? 1 : 0;
    }
}

// Needs all jobs finished. Ranges are joined in order, each shifting its local offsets by what
// came before: if job 0 made 3 entries, local offsets 0 and 2 of job 1 become 3 and 5.
void CombineForwardLightLists(void* userData)
{
    ForwardLightListsJobData* data = static_cast<ForwardLightListsJobData*>(userData);
    size_t total = 0;
    for (int32_t j = 0; j < data->rangeCount; ++j)
        total += data->jobEntries[j].entries.size();
    dynamic_array<ForwardLightEntry>& entries = *data->entries;
    dynamic_array<int32_t>& offsets = *data->offsets;
    entries.clear();
    entries.reserve(total);
    // Uninitialized is enough: the ranges together fill one slot per renderer, and the extra slot
    // is written after the loop as the end of the last list.
    offsets.resize_uninitialized(size_t(data->rendererCount) + 1);
    for (int32_t j = 0; j < data->rangeCount; ++j)
    {
        const int32_t base = int32_t(entries.size());
        const JobRange& range = data->ranges[j];
        for (uint64_t i = range.start; i < range.start + range.count; ++i)
            offsets[i] = data->rendererOffsets[i] + base;
        const dynamic_array<ForwardLightEntry>& jobEntries = data->jobEntries[j].entries;
        for (const ForwardLightEntry& entry : jobEntries)
            entries.push_back(entry);
    }
    offsets[size_t(data->rendererCount)] = int32_t(entries.size());

    // The arrays were built with placement new, so their destructors must be called by hand before
    // the memory goes. The data block is freed last because the other pointers are read from it.
    for (int32_t j = 0; j < data->rangeCount; ++j)
        data->jobEntries[j].~ForwardLightListJobEntries();
    TAVIX_FREE(kMemTempJobAlloc, data->jobEntries);
    TAVIX_FREE(kMemTempJobAlloc, data->rendererOffsets);
    TAVIX_FREE(kMemTempJobAlloc, const_cast<uint32_t*>(data->needsList));
    data->~ForwardLightListsJobData();
    TAVIX_FREE(kMemTempJobAlloc, data);
}

// With a deferred path a renderer whose every material is opaque and drawn
// by that path needs no list (the deferred lights light it).
bool NeedsLightList(const BaseRenderer& renderer, int32_t renderingPath)
{
    if (renderingPath != 2 && renderingPath != 3)
        return true;
    const int32_t shaderPath = renderingPath == 2 ? kShaderPathPrePass : kShaderPathDeferred;
    const int32_t count = renderer.GetMaterialCount();
    for (int32_t m = 0; m < count; ++m)
    {
        Material* material = renderer.GetMaterial(m);
        if (material == nullptr)
            material = Material::GetDefaultMaterial();
        if (material == nullptr || material->GetActualRenderQueue() > 2500)
            return true;
        Shader* shader = material->GetShader();
        if (shader != nullptr)
            shader->ParseIfNeeded();
        const Tessary::Shader* parsed = shader != nullptr ? shader->GetParsedShader() : nullptr;
        if (parsed == nullptr || parsed->GetPathSubShaderIndex(shaderPath) < 0)
            return true;
    }
    return false;
}
}

// Ten lights and 200 renderers make 2000 pairs, so 4 jobs of at least 50 renderers. With 1000
// lights and 3 renderers the division 3 / 6 gives 0, which is raised to 1. The product is taken in
// 64 bits so large scenes do not overflow it.
int32_t ForwardLightListsPerJobMinimum(int32_t lightCount, int32_t rendererCount)
{
    const int64_t jobs = (int64_t(lightCount) * rendererCount + kLightListPairsPerJob - 1) / kLightListPairsPerJob;
    return std::max<int32_t>(1, int32_t(rendererCount / std::max<int64_t>(jobs, 1)));
}

// Lights of equal importance may come out in either order, as std::sort is not stable.
void SortLightsByImportance(ForwardLightEntry* entries, int32_t count)
{
    std::sort(entries, entries + count, [](const ForwardLightEntry& a, const ForwardLightEntry& b) {
        return SortableImportance(a.importance) > SortableImportance(b.importance);
    });
}

// With no renderers or no lights it schedules nothing and leaves both outputs empty; offsets then
// lacks even its closing element, so readers must check its size first.
void ScheduleForwardLightLists(JobFence& fence, int32_t renderingPath, dynamic_array<VisibleRenderer>& renderers,
                               const ActiveLights& lights, uint8_t probeFlags,
                               dynamic_array<ForwardLightEntry>& entries, dynamic_array<int32_t>& offsets)
{
    fence.Clear();
    entries.clear();
    offsets.clear();
    const int32_t rendererCount = int32_t(renderers.size());
    const int32_t lightCount = int32_t(lights.lights.size());
    if (rendererCount == 0 || lightCount == 0)
        return;

    ForwardLightListsJobData* data = new (TAVIX_MALLOC(kMemTempJobAlloc, sizeof(ForwardLightListsJobData)))
        ForwardLightListsJobData();
    data->renderers = renderers.data();
    data->rendererCount = rendererCount;
    data->lights = &lights;
    data->renderingPath = renderingPath;
    data->probeTetrahedra = (probeFlags & kLightSetupProbeTetrahedra) != 0;
    data->lightProbes = (probeFlags & kLightSetupLightProbes) != 0;
    data->entries = &entries;
    data->offsets = &offsets;

    // 2. About 500 renderer-light pairs per job.
    const int32_t minimum = ForwardLightListsPerJobMinimum(lightCount, rendererCount);
    data->rangeCount = SplitJobRanges(data->ranges, uint32_t(rendererCount), uint32_t(minimum));

    // 3. Which renderers need a list (materials are read here, on the main
    // thread).
    const size_t words = (size_t(rendererCount) + 31) / 32;
    // One bit per renderer, rounded up to whole words: 33 renderers take 2. The words are zeroed
    // because the loop below only sets bits.
    uint32_t* needs = static_cast<uint32_t*>(TAVIX_MALLOC(kMemTempJobAlloc, words * sizeof(uint32_t)));
    for (size_t w = 0; w < words; ++w)
        needs[w] = 0;
    for (int32_t i = 0; i < rendererCount; ++i)
        if (NeedsLightList(*renderers[size_t(i)].renderer, renderingPath))
            needs[i >> 5] |= 1u << (i & 31);
    data->needsList = needs;
    data->rendererOffsets = static_cast<int32_t*>(TAVIX_MALLOC(kMemTempJobAlloc, size_t(rendererCount) * sizeof(int32_t)));
    // The entry type is aligned to 64 bytes, so its storage has to be requested with that
    // alignment.
    data->jobEntries = static_cast<ForwardLightListJobEntries*>(TAVIX_MALLOC_ALIGNED(
        kMemTempJobAlloc, size_t(data->rangeCount) * sizeof(ForwardLightListJobEntries), 64));
    for (int32_t j = 0; j < data->rangeCount; ++j)
    {
        ForwardLightListJobEntries* jobEntries = new (&data->jobEntries[j]) ForwardLightListJobEntries(kMemTempJobAlloc);
        jobEntries->entries.reserve(size_t(data->ranges[j].count) * kLightListReservePerRenderer);
    }

    // 4.
    ScheduleJobForEach(fence, &ComputeForwardLightListsJob, data, uint32_t(data->rangeCount),
                       &CombineForwardLightLists);
}
