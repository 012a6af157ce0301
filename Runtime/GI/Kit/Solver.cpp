/*
 * Turns lights, albedo, emission and environment means into lightmap texels and probe
 * coefficients, in three phases. Solve fills m_WorkItems for one phase at a time, and RunPhase
 * hands the items out through the shared counter m_NextWorkItem, first to the group's threads and
 * then to the calling thread. Texels read m_Lit and m_LitDirection, so the point phase must finish
 * before the texel phase starts. Results gather in m_Solved without a lock, and Solve copies them
 * to m_Published under m_ResultsLock at its end.
 */
#include <cmath>
#include <cstring>

#include "Runtime/GI/Kit/UpdateManager.h"

// The stand-in solver: direct light at every input point, then per output
// texel lit x albedo x bounce scale + the environment's mean x indirect
// output scale + emission, encoded RGBM (value = 5 x alpha x colour, both
// as bytes over 255); output 1 the dominant direction towards the light;
// per probe L0/L1 of the environment and the lights. Every value depends
// only on the inputs, so any split over threads gives the same bytes.
namespace Enlighten
{
namespace
{
// Items of one phase cover separate ranges, so threads write to different elements and need no
// lock. A system of 600 points gives items of 256, 256 and 88.
constexpr uint32_t kPointsPerItem = 256;
constexpr uint32_t kTexelsPerItem = 256;
constexpr uint32_t kProbesPerItem = 64;
constexpr float kRGBMRange = 5.0f;
// The engine's SH of a directional light, L0 and L1 (c x 2.956793 x B x W).
constexpr float kShL0 = 2.956793f * 0.2820948f * 0.28209478f;
// The products come to about 0.2353 for L0 and 0.4706 for L1, so a light's L1 vector is twice as
// long as its L0 term.
constexpr float kShL1 = 2.956793f * 0.4886025f * 0.32573497f;

float Dot3(const Geo::v128& a, const float b[3])
{
    return a.x * b[0] + a.y * b[1] + a.z * b[2];
}

float Luminance(const float c[3])
{
    return 0.2126f * c[0] + 0.7152f * c[1] + 0.0722f * c[2];
}

// Clamps to 0..1 and rounds to the nearest byte: 0.5 becomes 127.5 + 0.5 = 128.
uint8_t ToByte(float value)
{
    // The negated test also sends NaN to 0, which must not reach the integer cast below.
    if (!(value > 0.0f))
        return 0;
    if (value >= 1.0f)
        return 255;
    return uint8_t(value * 255.0f + 0.5f);
}

// Takes the smallest alpha whose scale still covers the largest channel, then stores the channels
// relative to that scale. Colour (2.5, 1, 0) gives 2.5 / 5 x 255 = 127.5, so alpha 128, scale
// about 2.51 and bytes 254, 102, 0. Above 5 alpha stays at 255 and channels clip one by one, which
// can shift the hue.
void EncodeRGBM(const float colour[3], uint8_t* out)
{
    float c[3];
    // NaN, infinite and negative channels count as 0, so one of them does not spoil the maximum
    // for the others.
    for (int i = 0; i < 3; ++i)
        c[i] = std::isfinite(colour[i]) && colour[i] > 0.0f ? colour[i] : 0.0f;
    const float maximum = std::fmax(c[0], std::fmax(c[1], c[2]));
    if (maximum <= 0.0f)
    {
        std::memset(out, 0, 4);
        return;
    }
    // Rounding up keeps the scale at or above the maximum. With 127 instead of 128 in the example
    // the scale would be 2.49 and the 2.5 would clip.
    float alpha = std::ceil(std::fmin(1.0f, maximum / kRGBMRange) * 255.0f);
    // The division can underflow to 0 for a tiny maximum; an alpha of at least 1 keeps the scale
    // below from being 0.
    if (alpha < 1.0f)
        alpha = 1.0f;
    const float scale = kRGBMRange * alpha / 255.0f;
    for (int i = 0; i < 3; ++i)
        out[i] = ToByte(c[i] / scale);
    out[3] = uint8_t(alpha);
}
} // namespace

bool ExecuteTaskStep(MultithreadCpuWorker* worker, int32_t threadIndex)
{
    return worker != nullptr && worker->RunTaskStep(threadIndex);
}

// The atomic increment gives every caller its own index, so no item runs twice. False comes back
// as soon as the last item has been taken and run here, while other threads may still be busy with
// theirs; a phase is complete only once the group's Execute has returned.
bool MultithreadCpuWorker::RunTaskStep(int32_t)
{
    const uint32_t index = m_NextWorkItem.fetch_add(1, std::memory_order_relaxed);
    if (index >= m_WorkItems.size())
        return false;
    RunWorkItem(m_WorkItems[index]);
    return index + 1 < m_WorkItems.size();
}

void MultithreadCpuWorker::RunWorkItem(const WorkItem& item)
{
    switch (m_Phase)
    {
        case kPhaseInputLighting:
            LightPoints(*static_cast<BaseSystem*>(item.object), item.first, item.count);
            break;
        case kPhaseSolvers:
            SolveTexels(*static_cast<BaseSystem*>(item.object), item.first, item.count);
            break;
        case kPhaseProbes:
            SolveProbes(*static_cast<BaseProbeSet*>(item.object), item.first, item.count);
            break;
    }
}

void MultithreadCpuWorker::RunPhase(Phase phase, IThreadGroup* group, ILimiter* limiter, const char* label)
{
    if (m_WorkItems.empty())
        return;
    // Both must be set before the group starts: RunWorkItem reads m_Phase to decide what type
    // item.object points to.
    m_Phase = phase;
    m_NextWorkItem.store(0, std::memory_order_relaxed);
    const int32_t threads = group != nullptr ? group->GetNumThreads() : 0;
    // Without a group, without threads or when the task array cannot grow, the loop at the end
    // runs the whole phase on this thread.
    if (threads > 0 && m_Tasks.resize(size_t(threads)))
    {
        for (int32_t i = 0; i < threads; ++i)
            m_Tasks[size_t(i)] = TaskProcessor{this, limiter, i};
        group->Execute(m_Tasks.data(), label);
    }
    // What the group left (none, or a limiter stopped it) runs here.
    while (RunTaskStep(0))
    {
    }
}

void MultithreadCpuWorker::Solve(IThreadGroup* group, ILimiter* limiter)
{
    // Systems and probe sets due this solve, with their environment.
    m_WorkItems.clear();
    for (CpuSystem* system : m_Systems)
    {
        // 0 means not due, a positive counter is used up by one per solve, and a negative one is
        // never decremented, so it stays due. The counter changes only at the end of Solve, so the
        // later passes pick the same systems as this one.
        if (system->m_UpdateCounter == 0)
            continue;
        const EnvironmentEntry* environment = FindEnvironment(system->GetEnvironmentGuid());
        // An unknown environment counts as black. The mean is stored before the phases run because
        // the solving threads read it from the system.
        for (int c = 0; c < 3; ++c)
            system->m_EnvironmentMean[c] = environment != nullptr ? environment->mean[c] : 0.0f;
        for (uint32_t first = 0; first < system->m_Input.pointCount; first += kPointsPerItem)
        {
            const uint32_t left = system->m_Input.pointCount - first;
            m_WorkItems.push_back(WorkItem{system, first, left < kPointsPerItem ? left : kPointsPerItem});
        }
    }
    RunPhase(kPhaseInputLighting, group, limiter, "Enlighten Input Lighting");

    m_WorkItems.clear();
    for (CpuSystem* system : m_Systems)
    {
        if (system->m_UpdateCounter == 0)
            continue;
        // A texel may refer to a point in any item's range through texelPoints, which is why these
        // items wait for the whole lighting phase.
        const uint32_t texels = uint32_t(system->GetOutputWidth()) * uint32_t(system->GetOutputHeight());
        for (uint32_t first = 0; first < texels; first += kTexelsPerItem)
        {
            const uint32_t left = texels - first;
            m_WorkItems.push_back(WorkItem{system, first, left < kTexelsPerItem ? left : kTexelsPerItem});
        }
    }
    RunPhase(kPhaseSolvers, group, limiter, "Enlighten Solvers");

    m_WorkItems.clear();
    for (BaseProbeSet* probeSet : m_ProbeSets)
    {
        if (probeSet->m_UpdateCounter == 0)
            continue;
        const EnvironmentEntry* environment = FindEnvironment(probeSet->GetEnvironmentGuid());
        for (int c = 0; c < 3; ++c)
            probeSet->m_EnvironmentMean[c] = environment != nullptr ? environment->mean[c] : 0.0f;
        const uint32_t probes = probeSet->GetProbeCount();
        for (uint32_t first = 0; first < probes; first += kProbesPerItem)
        {
            const uint32_t left = probes - first;
            m_WorkItems.push_back(WorkItem{probeSet, first, left < kProbesPerItem ? left : kProbesPerItem});
        }
    }
    RunPhase(kPhaseProbes, group, limiter, "Enlighten Dynamic Object Interpolation");

    // Only the copies are made under the lock, so PublishResults on another thread waits for a few
    // memcpy calls and not for a solve.
    std::lock_guard<std::mutex> lock(*m_ResultsLock);
    for (CpuSystem* system : m_Systems)
    {
        if (system->m_UpdateCounter == 0)
            continue;
        for (int i = 0; i < 2; ++i)
            if (!system->m_Solved[i].empty())
                std::memcpy(system->m_Published[i].data(), system->m_Solved[i].data(), system->m_Solved[i].size());
        system->m_PublishedReady = true;
        if (system->m_UpdateCounter > 0)
            --system->m_UpdateCounter;
    }
    for (BaseProbeSet* probeSet : m_ProbeSets)
    {
        if (probeSet->m_UpdateCounter == 0)
            continue;
        if (!probeSet->m_Solved.empty())
            std::memcpy(probeSet->m_Published.data(), probeSet->m_Solved.data(), probeSet->m_Solved.size() * sizeof(float));
        probeSet->m_PublishedReady = true;
        if (probeSet->m_UpdateCounter > 0)
            --probeSet->m_UpdateCounter;
    }
}

// The direction towards the light (l) and its strength there before any
// facing term; false when it does not reach the position.
bool MultithreadCpuWorker::LightArrival(const LightEntry& light, const Geo::v128& position, float l[3], float& factor)
{
    factor = 1.0f;
    // A directional light has no distance falloff, so factor stays 1 and l is its reversed
    // direction.
    if (light.type == kLightTypeDirectional)
    {
        l[0] = -light.direction.x;
        l[1] = -light.direction.y;
        l[2] = -light.direction.z;
        return true;
    }
    l[0] = light.position.x - position.x;
    l[1] = light.position.y - position.y;
    l[2] = light.position.z - position.z;
    const float distanceSquared = l[0] * l[0] + l[1] * l[1] + l[2] * l[2];
    // Zero distance would divide by zero below. The negated comparisons also turn away NaN.
    if (!(light.range > 0.0f) || !(distanceSquared > 0.0f))
        return false;
    const float distance = std::sqrt(distanceSquared);
    for (int i = 0; i < 3; ++i)
        l[i] /= distance;
    // The table is sampled by the squared ratio: distance 5 at range 10 gives 0.25, not 0.5.
    factor = SampleFalloffTable(light.falloff, distanceSquared / (light.range * light.range));
    if (light.type == kLightTypeSpot)
    {
        // l points towards the light, so the sign is flipped to compare the light's axis with the
        // direction from the light to the position.
        const float cosAngle = -(light.direction.x * l[0] + light.direction.y * l[1] + light.direction.z * l[2]);
        const float span = light.cosInner - light.cosOuter;
        // Linear in the cosine between the two cone edges: cosOuter 0.7, cosInner 0.9 and cosAngle
        // 0.8 give 0.5. Equal edges have no span to divide by and make a hard edge.
        float cone = span > 0.0f ? (cosAngle - light.cosOuter) / span : (cosAngle >= light.cosOuter ? 1.0f : 0.0f);
        factor *= cone < 0.0f ? 0.0f : (cone > 1.0f ? 1.0f : cone);
    }
    return factor > 0.0f;
}

// colour: the light arriving times n . l; direction: the luminance-weighted
// sum of the directions towards the lights (xyz) and the weights (w).
void MultithreadCpuWorker::LightAt(const Geo::v128& position, const Geo::v128* normal, float colour[3],
                                   float direction[4]) const
{
    colour[0] = colour[1] = colour[2] = 0.0f;
    direction[0] = direction[1] = direction[2] = direction[3] = 0.0f;
    for (const LightEntry& light : m_Lights)
    {
        float l[3];
        float factor;
        if (!LightArrival(light, position, l, factor))
            continue;
        // Without a normal there is no facing term, and light from behind counts in full.
        if (normal != nullptr)
        {
            const float facing = Dot3(*normal, l);
            factor *= facing > 0.0f ? facing : 0.0f;
        }
        if (!(factor > 0.0f))
            continue;
        const float c[3] = {light.colour.x * factor, light.colour.y * factor, light.colour.z * factor};
        colour[0] += c[0];
        colour[1] += c[1];
        colour[2] += c[2];
        // The weight is taken after falloff and facing, so direction[3] is the length the summed
        // vector would have if all the light came from one side.
        const float weight = Luminance(c);
        direction[0] += l[0] * weight;
        direction[1] += l[1] * weight;
        direction[2] += l[2] * weight;
        direction[3] += weight;
    }
}

void MultithreadCpuWorker::LightPoints(BaseSystem& system, uint32_t first, uint32_t count) const
{
    for (uint32_t p = first; p < first + count; ++p)
    {
        float colour[3];
        float direction[4];
        LightAt(system.m_Input.positions[p], &system.m_Input.normals[p], colour, direction);
        system.m_Lit[p] = Geo::v128{colour[0], colour[1], colour[2], 1.0f};
        system.m_LitDirection[p] = Geo::v128{direction[0], direction[1], direction[2], direction[3]};
    }
}

void MultithreadCpuWorker::SolveTexels(BaseSystem& system, uint32_t first, uint32_t count) const
{
    const float bounce = m_Properties.m_BounceScale;
    const float indirect = m_Properties.m_IndirectOutputScale;
    // An empty second output means that no dominant direction is wanted.
    const bool directional = !system.m_Solved[1].empty();
    for (uint32_t t = first; t < first + count; ++t)
    {
        uint8_t* irradiance = system.m_Solved[0].data() + size_t(t) * 4;
        uint8_t* dominant = directional ? system.m_Solved[1].data() + size_t(t) * 4 : nullptr;
        const int32_t point = system.m_Core.texelPoints[t];
        // A negative index marks a texel without an input point. It must be caught here, since the
        // size_t cast below would make it a huge index.
        if (point < 0)
        {
            std::memset(irradiance, 0, 4);
            if (dominant != nullptr)
                std::memset(dominant, 0, 4);
            continue;
        }
        const Geo::v128& lit = system.m_Lit[size_t(point)];
        const Geo::v128& albedo = system.m_Albedo[size_t(point)];
        const Geo::v128& emission = system.m_Emission[size_t(point)];
        // Albedo and bounce scale only the direct light. With lit 2, albedo 0.5, both scales 1,
        // environment 0.3 and no emission, the result is 1.3.
        const float colour[3] = {
            lit.x * albedo.x * bounce + system.m_EnvironmentMean[0] * indirect + emission.x,
            lit.y * albedo.y * bounce + system.m_EnvironmentMean[1] * indirect + emission.y,
            lit.z * albedo.z * bounce + system.m_EnvironmentMean[2] * indirect + emission.z,
        };
        EncodeRGBM(colour, irradiance);
        if (dominant == nullptr)
            continue;
        const Geo::v128& d = system.m_LitDirection[size_t(point)];
        const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        // Covers both no light and lights that cancel out. 128 is the encoding of a zero
        // component, and alpha 0 says that there is no direction.
        if (!(length > 0.0f) || !(d.w > 0.0f))
        {
            dominant[0] = dominant[1] = dominant[2] = 128;
            dominant[3] = 0;
            continue;
        }
        dominant[0] = ToByte(d.x / length * 0.5f + 0.5f);
        dominant[1] = ToByte(d.y / length * 0.5f + 0.5f);
        dominant[2] = ToByte(d.z / length * 0.5f + 0.5f);
        // Tells how much the light agrees on one direction: weights 3 along +x and 1 along -x sum
        // to length 2 over 4, so 0.5 and byte 128. A single light gives about 1.
        dominant[3] = ToByte(length / d.w);
    }
}

// Writes 12 floats per probe, four for each colour channel: L0, then L1 along y, z and x. The
// environment's mean enters L0 only, as it has no direction.
void MultithreadCpuWorker::SolveProbes(BaseProbeSet& probeSet, uint32_t first, uint32_t count) const
{
    for (uint32_t p = first; p < first + count; ++p)
    {
        float* out = probeSet.m_Solved.data() + size_t(p) * 12;
        for (int c = 0; c < 3; ++c)
        {
            out[c * 4 + 0] = probeSet.m_EnvironmentMean[c];
            out[c * 4 + 1] = out[c * 4 + 2] = out[c * 4 + 3] = 0.0f;
        }
        const Geo::v128& position = probeSet.m_Positions[p];
        for (const LightEntry& light : m_Lights)
        {
            // One light at a time: each is projected along its own direction.
            float l[3];
            float factor;
            if (!LightArrival(light, position, l, factor))
                continue;
            // A probe has no normal, so there is no facing term; the direction is kept in the L1
            // terms instead.
            const float c[3] = {light.colour.x * factor, light.colour.y * factor, light.colour.z * factor};
            for (int ch = 0; ch < 3; ++ch)
            {
                out[ch * 4 + 0] += c[ch] * kShL0;
                out[ch * 4 + 1] += c[ch] * kShL1 * l[1];
                out[ch * 4 + 2] += c[ch] * kShL1 * l[2];
                out[ch * 4 + 3] += c[ch] * kShL1 * l[0];
            }
        }
    }
}
} // namespace Enlighten
