/*
 * Keeps the list of registered probes and flattens it into arrays of cube and planar data, which a
 * probe finds again through its m_DataIndex. A render request becomes commands in one of two
 * queues: whole renders, all run in the next pass, and time-sliced steps, run one per frame.
 * Update queues the every-frame probes, refreshes the arrays and then runs the queues. A probe
 * borrows render buffers from the pool at its first step and gives them back at the finish, which
 * also updates its array entry with the new texture.
 */
#include "Runtime/Lighting/ReflectionProbeManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/CubemapFilters.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Image/TextureDecodeValues.h"
#include "Runtime/Lighting/ReflectionProbe.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
// Null before CreateReflectionProbeManager and after DestroyReflectionProbeManager, so callers
// test the pointer they get.
ReflectionProbeManager* s_ReflectionProbeManager = nullptr;

int32_t CurrentProbeFrame()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFrameCount() : 0;
}

// Without render settings this answers 1, which also selects the single-bounce path in
// RenderProbeFaces.
int32_t ReflectionBounceCount()
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? settings->GetReflectionBounces() : 1;
}

TextureID TextureIDOfProbeTexture(InstanceID id, TextureID fallback)
{
    const Texture* texture = PPtr<Texture>::FromInstanceID(id);
    return texture != nullptr ? texture->GetTextureID() : fallback;
}

// Convolution works on cube targets; a planar probe's 2D target keeps its
// first mip.
void ConvolveProbeBuffers(ProbeRenderBuffers& buffers, int32_t firstMip, int32_t lastMip, bool final)
{
    RenderTexture* target = buffers.renderTarget;
    if (target == nullptr || target->GetMipmapCount() <= 1 || target->GetDimension() != kTexDimCube)
        return;
    // 63 sets the bits of all six cube faces.
    CubemapConvolve(target, buffers.convolutionTarget, 0, 63, firstMip, lastMip, final);
}
}

ReflectionProbeManager::ReflectionProbeManager()
    : m_Probes(kMemRenderer), m_RenderBufferPool(kMemRenderer), m_ImmediateCommands(kMemRenderer),
      m_CubeBounds(kMemRenderer), m_CubeData(kMemRenderer), m_PlanarFrames(kMemRenderer), m_PlanarData(kMemRenderer)
{
    // Gives the default record its values before any probe registers.
    BuildDefaultBlendRecord();
}

ReflectionProbeManager::~ReflectionProbeManager()
{
    // The render textures and the camera are engine objects of their own.
    for (ProbeRenderBuffers* buffers : m_RenderBufferPool)
        TAVIX_DELETE(buffers, kMemRenderer);
    // Probes can outlive the manager. Without this they would keep pointers to the buffers just
    // deleted and indices into arrays that are gone.
    for (ReflectionProbe* probe : m_Probes)
    {
        probe->m_DataIndex = -1;
        probe->m_RenderBuffers = nullptr;
        probe->m_Scheduled = false;
        probe->m_Pending = false;
    }
}

// ---- Per frame ----

void ReflectionProbeManager::Update()
{
    // Queuing comes first so that a whole render asked for here runs in this same call. The
    // rebuild sits between so that probes render with current positions and indices.
    ScheduleEveryFrameProbes();
    RebuildProbeData();
    ExecuteUpdates();
}

void ReflectionProbeManager::ScheduleEveryFrameProbes()
{
    // A probe whose earlier render is still under way has m_Scheduled set, so RenderProbe returns
    // at once and queues nothing twice.
    for (size_t i = 0; i < m_Probes.size(); ++i)
    {
        ReflectionProbe& probe = *m_Probes[i];
        if (probe.m_RefreshMode == kReflectionProbeRefreshEveryFrame && probe.m_Mode == kReflectionProbeRealtime)
            RenderProbe(probe, probe.m_TimeSlicingMode, 0, false);
    }
}

// ---- Registration ----

void ReflectionProbeManager::AddProbe(ReflectionProbe& probe)
{
    // Adding a registered probe again keeps a single list entry but still refreshes the data.
    if (!IsRegistered(probe))
        m_Probes.push_back(&probe);
    RebuildProbeData();
}

void ReflectionProbeManager::RemoveProbe(ReflectionProbe& probe)
{
    ReflectionProbe** kept = std::remove(m_Probes.begin(), m_Probes.end(), &probe);
    m_Probes.resize_uninitialized(size_t(kept - m_Probes.begin()));
    // Its steps never run on a probe that left; its buffers go back.
    for (ProbeUpdateCommand& command : m_ImmediateCommands)
        if (command.probe == &probe)
            command.probe = nullptr;
    // ExecuteUpdates walks this list by index, so removing entries during the walk would shift
    // later commands and skip some. During a pass the cleared commands stay in place and are
    // passed over.
    if (!m_ExecutingImmediate)
    {
        ProbeUpdateCommand* kept = std::remove_if(m_ImmediateCommands.begin(), m_ImmediateCommands.end(),
                                                  [](const ProbeUpdateCommand& c) { return c.probe == nullptr; });
        m_ImmediateCommands.resize_uninitialized(size_t(kept - m_ImmediateCommands.begin()));
    }
    // Erasing is fine even during a pass, because ExecuteUpdates takes its time-sliced command out
    // of the queue before running it.
    m_TimeSlicedCommands.erase(std::remove_if(m_TimeSlicedCommands.begin(), m_TimeSlicedCommands.end(),
                                              [&probe](const ProbeUpdateCommand& c) { return c.probe == &probe; }),
                               m_TimeSlicedCommands.end());
    if (probe.m_RenderBuffers != nullptr)
        probe.m_RenderBuffers->free = true;
    probe.m_RenderBuffers = nullptr;
    probe.m_Scheduled = false;
    probe.m_Pending = false;
    // With -1, UpdateProbeData ignores this probe even if a render step still in progress reaches
    // its finish. The rebuild then gives the remaining probes new indices.
    probe.m_DataIndex = -1;
    RebuildProbeData();
}

bool ReflectionProbeManager::IsRegistered(const ReflectionProbe& probe) const
{
    return std::find(m_Probes.begin(), m_Probes.end(), &probe) != m_Probes.end();
}

// ---- The default reflection ----

void ReflectionProbeManager::SetDefaultReflection(InstanceID texture, float intensity)
{
    m_DefaultTexture = texture;
    m_DefaultIntensity = intensity;
    RebuildProbeData();
}

InstanceID ReflectionProbeManager::GetDefaultTextureID() const
{
    // Goes through the texture rather than returning the stored ID, so an ID that no longer finds
    // a texture yields the black cube.
    if (const Texture* texture = PPtr<Texture>::FromInstanceID(m_DefaultTexture))
        return texture->GetInstanceID();
    const Cubemap* black = GetBuiltinBlackCubeTexture();
    return black != nullptr ? black->GetInstanceID() : InstanceID(0);
}

Vector4f ReflectionProbeManager::GetDefaultDecodeValues() const
{
    return GetTextureDecodeValuesForProbe(PPtr<Texture>::FromInstanceID(m_DefaultTexture), m_DefaultIntensity);
}

void ReflectionProbeManager::BuildDefaultBlendRecord()
{
    // Infinite extents make the default reflection's box cover the whole scene.
    const float infinity = std::numeric_limits<float>::infinity();
    const TextureID texture = TextureIDOfProbeTexture(m_DefaultTexture, GetBuiltinBlackCubeTextureID());
    const Vector4f decode = GetDefaultDecodeValues();
    ReflectionProbeRecord& record = m_DefaultBlendRecord;
    // Resets the fields that the code below does not set.
    ClearBlendRecord(record);
    // Each slot gets the same default texture and decode values.
    for (ReflectionProbeSlot& slot : record.slots)
    {
        for (int32_t k = 0; k < 3; ++k)
            slot.extents[k] = infinity;
        slot.textureID = texture;
        for (int32_t k = 0; k < 4; ++k)
            slot.decodeValues[k] = decode[k];
    }
    record.blend = 0.0f;
}

// ---- Rendering: the schedule and the queues ----

int32_t ReflectionProbeManager::RenderProbe(ReflectionProbe& probe, int32_t timeSlicing, InstanceID target,
                                            bool force)
{
    // 1.
    if (probe.m_Scheduled && !force)
        return probe.m_ScheduledFrame;
    // 2. Buffers still held from an unfinished render go back to the pool.
    probe.m_Scheduled = false;
    if (probe.m_RenderBuffers != nullptr)
        probe.m_RenderBuffers->free = true;
    probe.m_RenderBuffers = nullptr;
    // Must be set before the steps run, since the finish reads it to choose between this texture
    // and the probe's own realtime one.
    probe.m_TargetTexture = PPtr<RenderTexture>::FromInstanceID(target);
    if (timeSlicing == kReflectionProbeNoTimeSlicing)
    {
        // 3.
        probe.m_Pending = true;
        // EnqueueUpdate sets m_Scheduled for this kind of command, while the time-sliced branch
        // below sets it itself.
        if (probe.m_Mode == kReflectionProbeRealtime && IsRegistered(probe))
            EnqueueUpdate(kProbeUpdateEverything, probe, 63);
    }
    else
    {
        // 4.
        if (timeSlicing == kReflectionProbeIndividualFaces)
        {
            // The masks are 1, 2, 4, 8, 16 and 32, together 63. With the two steps below that
            // makes 8 commands, against 3 when all faces render at once.
            for (int32_t face = 0; face < 6; ++face)
                EnqueueUpdate(kProbeUpdateRenderFaces, probe, 1 << face);
        }
        else
        {
            EnqueueUpdate(kProbeUpdateRenderFaces, probe, 63);
        }
        // The queue runs in order, so convolution starts only after the probe's face commands, and
        // the finish comes last.
        EnqueueUpdate(kProbeUpdateConvolveFirstMip, probe, 63);
        EnqueueUpdate(kProbeUpdateFinish, probe, 63);
        probe.m_Scheduled = true;
    }
    // 5.
    probe.m_ScheduledFrame = CurrentProbeFrame();
    return probe.m_ScheduledFrame;
}

void ReflectionProbeManager::EnqueueUpdate(int32_t kind, ReflectionProbe& probe, int32_t faceMask)
{
    if (!IsRegistered(probe))
        return;
    const ProbeUpdateCommand command = {kind, &probe, faceMask};
    // Only whole renders go to the immediate list. All other kinds are steps that must keep their
    // order across frames.
    if (kind != kProbeUpdateEverything)
    {
        m_TimeSlicedCommands.push_back(command);
        return;
    }
    // One whole render per probe is enough. The list is emptied only after a full pass, so a probe
    // that asks again while the pass runs is also turned away and cannot keep the pass going
    // without end.
    for (const ProbeUpdateCommand& queued : m_ImmediateCommands)
        if (queued.kind == kProbeUpdateEverything && queued.probe == &probe)
            return;
    probe.m_Scheduled = true;
    m_ImmediateCommands.push_back(command);
}

void ReflectionProbeManager::ExecuteUpdates()
{
    // 1. With realtime probes off the queues wait as they are.
    const QualitySettings* quality = GetQualitySettingsPtr();
    // Missing settings or an empty level list count as off. The emptiness test must come before
    // GetCurrent.
    const bool enabled =
        quality != nullptr && !quality->GetLevels().empty() && quality->GetCurrent().realtimeReflectionProbes;
    m_RealtimeProbesEnabled = enabled ? 1 : 0;
    if (m_RealtimeProbesEnabled == 0)
        return;
    // 2. By index: a step may queue more (the list grows) or unregister a
    // probe (its commands lose their probe).
    m_ExecutingImmediate = true;
    for (size_t i = 0; i < m_ImmediateCommands.size(); ++i)
    {
        // A copy, because a step that queues another command may make the list reallocate and
        // leave a reference dangling.
        const ProbeUpdateCommand command = m_ImmediateCommands[i];
        if (command.probe != nullptr)
            ExecuteUpdate(command);
    }
    m_ExecutingImmediate = false;
    m_ImmediateCommands.clear();
    // 3. One time-sliced step per frame.
    if (!m_TimeSlicedCommands.empty())
    {
        // Copied and popped before it runs, so the step may change the queue. A probe alone in the
        // queue with individual faces needs 8 frames to finish. Two such probes share the queue
        // and need 16.
        const ProbeUpdateCommand command = m_TimeSlicedCommands.front();
        m_TimeSlicedCommands.pop_front();
        ExecuteUpdate(command);
    }
}

void ReflectionProbeManager::ExecuteUpdate(const ProbeUpdateCommand& command)
{
    // Checks registration again, since a probe may have left between queuing and running.
    if (command.probe == nullptr || !IsRegistered(*command.probe))
        return;
    ReflectionProbe& probe = *command.probe;
    switch (command.kind)
    {
        case kProbeUpdateRenderFaces:
            RenderProbeFaces(probe, command.faceMask);
            break;
        case kProbeUpdateConvolveFirstMip:
            ConvolveFirstMip(probe);
            break;
        case kProbeUpdateFinish:
            ConvolveRemainingMips(probe);
            FinishProbeRender(probe);
            break;
        case kProbeUpdateEverything:
        {
            // Each bounce sees the one before: the finish updates the entry.
            const int32_t bounces = ReflectionBounceCount();
            // With 3 bounces the four steps run three times, the second and third reading the
            // textures that the previous round put into the data. Registration is tested before
            // each round because rendering may remove the probe.
            for (int32_t bounce = 0; bounce < bounces && IsRegistered(probe); ++bounce)
            {
                RenderProbeFaces(probe, 63);
                ConvolveFirstMip(probe);
                ConvolveRemainingMips(probe);
                FinishProbeRender(probe);
            }
            break;
        }
        default:
            break;
    }
}

void ReflectionProbeManager::RenderProbeFaces(ReflectionProbe& probe, int32_t faceMask)
{
    // One bounce: probes render without any probe's reflection.
    const bool oneBounce = ReflectionBounceCount() == 1;
    // Blackens only the texture IDs in the data arrays, and the rebuild after rendering puts them
    // back. Both tests use the count read once above, so the black textures are undone even if the
    // setting changes during the render.
    if (oneBounce)
        SetProbeTextureToBlack();
    // The buffers stay with the probe between steps, so faces rendered on separate frames land in
    // the same target.
    if (probe.m_RenderBuffers == nullptr)
        probe.m_RenderBuffers = &AcquireRenderBuffers(probe);
    RenderProbeToBuffers(*probe.m_RenderBuffers, probe, faceMask, probe.m_OcclusionCulling);
    if (oneBounce)
        RebuildProbeData();
}

void ReflectionProbeManager::ConvolveFirstMip(ReflectionProbe& probe)
{
    if (probe.m_RenderBuffers == nullptr)
        probe.m_RenderBuffers = &AcquireRenderBuffers(probe);
    // Handles mip 1 alone, as a step of its own, so that time slicing can place it on a different
    // frame from the rest.
    ConvolveProbeBuffers(*probe.m_RenderBuffers, 1, 1, false);
}

void ReflectionProbeManager::ConvolveRemainingMips(ReflectionProbe& probe)
{
    if (probe.m_RenderBuffers == nullptr)
        probe.m_RenderBuffers = &AcquireRenderBuffers(probe);
    // Continues at mip 2, after the one ConvolveFirstMip made, and is the call that passes the
    // final flag.
    ConvolveProbeBuffers(*probe.m_RenderBuffers, 2, -1, true);
}

void ReflectionProbeManager::FinishProbeRender(ReflectionProbe& probe)
{
    if (probe.m_RenderBuffers == nullptr)
        probe.m_RenderBuffers = &AcquireRenderBuffers(probe);
    // The order matters: the resolve reads the buffers and makes the texture valid, the data
    // update then picks that texture up, and only after that may the buffers go back to the pool.
    ResolveRenderedProbe(probe);
    UpdateProbeData(probe, probe.m_DataIndex);
    probe.m_Pending = false;
    probe.m_RenderBuffers->free = true;
    probe.m_RenderBuffers = nullptr;
}

void ReflectionProbeManager::ResolveRenderedProbe(ReflectionProbe& probe)
{
    RenderTexture* source = probe.m_RenderBuffers->renderTarget;
    if (RenderTexture* target = probe.m_TargetTexture)
    {
        // Both inputs are the same image, so the blend amounts to a copy. With a target the probe
        // keeps no realtime texture of its own.
        CubemapBlend(source, source, target, 1.0f);
        probe.DestroyRealtimeTexture();
        return;
    }
    // Made at the first finish and reused by later renders until DestroyRealtimeTexture drops it.
    if (probe.m_RealtimeTexture == nullptr)
        probe.m_RealtimeTexture = CreateProbeTexture(probe, ProbeTexturesUseMipmaps());
    if (probe.m_RealtimeTexture != nullptr)
        CubemapBlend(source, source, probe.m_RealtimeTexture, 1.0f);
    // Set even when no texture could be made, which is why GetProbeTexture tests the pointer as
    // well as this flag.
    probe.m_RealtimeTextureValid = true;
    // From here an unforced RenderProbe is accepted again, so an every-frame probe is queued anew
    // by the next Update.
    probe.m_Scheduled = false;
    probe.m_LastRenderedFrame = CurrentProbeFrame();
}

// ---- Data ----

void ReflectionProbeManager::RebuildProbeData()
{
    const size_t count = m_Probes.size();
    // The arrays are emptied and refilled together, keeping bounds and data at the same index for
    // cube probes, and frames and data for planar ones.
    m_CubeBounds.clear();
    m_CubeData.clear();
    m_PlanarFrames.clear();
    m_PlanarData.clear();
    m_CubeBounds.reserve(count);
    m_CubeData.reserve(count);
    m_PlanarFrames.reserve(count);
    m_PlanarData.reserve(count);
    BuildDefaultBlendRecord();
    for (size_t i = 0; i < count; ++i)
    {
        ReflectionProbe& probe = *m_Probes[i];
        // Indices count per type: a list of cube, planar, cube gives 0, 0 and 1. An index
        // therefore means something only together with the probe's type. A probe of another type
        // gets 0 but no entry, and UpdateProbeData writes nothing to the arrays for it.
        int64_t index = 0;
        if (probe.m_Type == kReflectionProbeCube)
        {
            index = int64_t(m_CubeBounds.size());
            m_CubeBounds.push_back(AABB());
            m_CubeData.push_back(CubeProbeData());
        }
        else if (probe.m_Type == kReflectionProbePlanar)
        {
            index = int64_t(m_PlanarFrames.size());
            m_PlanarFrames.push_back(PlanarProbeFrame());
            m_PlanarData.push_back(PlanarProbeData());
        }
        UpdateProbeData(probe, index);
    }
}

void ReflectionProbeManager::UpdateProbeData(ReflectionProbe& probe, int64_t index)
{
    // -1 marks a probe with no entry, as RemoveProbe leaves it.
    if (index == -1)
        return;
    probe.m_DataIndex = index;
    const Texture* texture = PPtr<Texture>::FromInstanceID(GetProbeTexture(probe));
    const Vector4f decode = GetTextureDecodeValuesForProbe(texture, probe.m_Intensity);
    // The size test matters when m_Type changed after the last rebuild, because the index was then
    // given out for the other type's arrays.
    if (probe.m_Type == kReflectionProbeCube && size_t(index) < m_CubeData.size())
    {
        m_CubeBounds[size_t(index)] = probe.GetWorldBounds();
        CubeProbeData& data = m_CubeData[size_t(index)];
        data.textureID = texture != nullptr ? texture->GetTextureID() : GetBuiltinBlackCubeTextureID();
        data.decodeValues = decode;
        const GameObject* go = probe.GetGameObjectPtr();
        data.position = go != nullptr ? go->GetTransform().GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
        // Stored as a number, 1 for on and 0 for off, beside the other shading values.
        data.boxProjection = probe.m_BoxProjection ? 1.0f : 0.0f;
        data.importance = probe.m_Importance;
    }
    else if (probe.m_Type == kReflectionProbePlanar && size_t(index) < m_PlanarData.size())
    {
        const GameObject* go = probe.GetGameObjectPtr();
        Matrix4x4f frame;
        frame.SetIdentity();
        Vector3f scale(1.0f, 1.0f, 1.0f);
        if (go != nullptr)
        {
            // The axes are taken without scale so that they keep unit length, and the scale is
            // applied separately below.
            frame = go->GetTransform().GetLocalToWorldMatrixNoScale();
            scale = go->GetTransform().GetWorldScaleLossy();
        }
        PlanarProbeFrame& planarFrame = m_PlanarFrames[size_t(index)];
        planarFrame.position = frame.GetPosition();
        planarFrame.forward = frame.GetAxisZ();
        PlanarProbeData& data = m_PlanarData[size_t(index)];
        // Dividing by the scale makes a dot product with these axes measure in units of the
        // object's size: at scale 4 the axis has length 0.25, so an offset of 2 along it gives
        // 0.5. The floor of 0.01 avoids dividing by zero and turns a zero or negative scale into
        // an axis of length 100.
        data.right = frame.GetAxisX() / std::max(scale.x, 0.01f);
        data.up = frame.GetAxisY() / std::max(scale.y, 0.01f);
        const Texture2D* black = GetBuiltinBlackTexture();
        data.textureID = texture != nullptr ? texture->GetTextureID()
                                            : (black != nullptr ? black->GetTextureID() : TextureID(0));
        data.decodeValues = decode;
    }
}

// Changes only the texture IDs, leaving decode values and the probes' own fields alone, so
// RebuildProbeData can restore everything from the probes.
void ReflectionProbeManager::SetProbeTextureToBlack()
{
    const TextureID blackCube = GetBuiltinBlackCubeTextureID();
    const Texture2D* black = GetBuiltinBlackTexture();
    for (ReflectionProbe* probe : m_Probes)
    {
        const size_t index = size_t(probe->m_DataIndex);
        // Must come before the index is used, since -1 cast to size_t becomes a huge number.
        if (probe->m_DataIndex < 0)
            continue;
        if (probe->m_Type == kReflectionProbeCube && index < m_CubeData.size())
            m_CubeData[index].textureID = blackCube;
        else if (probe->m_Type == kReflectionProbePlanar && index < m_PlanarData.size())
            m_PlanarData[index].textureID = black != nullptr ? black->GetTextureID() : TextureID(0);
    }
}

InstanceID ReflectionProbeManager::GetProbeTexture(const ReflectionProbe& probe) const
{
    // The answer may be an ID that finds no texture, for instance when a baked probe has none
    // assigned. UpdateProbeData then falls back to a black texture.
    switch (probe.m_Mode)
    {
        case kReflectionProbeBaked:
            return probe.m_BakedTexture.GetInstanceID();
        case kReflectionProbeCustom:
            return probe.m_CustomTexture.GetInstanceID();
        case kReflectionProbeRealtime:
        {
            // Until the first render has finished, a realtime probe shows the black cube.
            if (probe.m_RealtimeTexture != nullptr && probe.m_RealtimeTextureValid)
                return probe.m_RealtimeTexture->GetInstanceID();
            const Cubemap* black = GetBuiltinBlackCubeTexture();
            return black != nullptr ? black->GetInstanceID() : InstanceID(0);
        }
        default:
            ErrorString(FormatString("Unknown probe mode: %d", probe.m_Mode));
            // UpdateProbeData treats this like a probe without a texture.
            return 0;
    }
}

// ---- Process-wide ----

ReflectionProbeManager* GetReflectionProbeManager()
{
    return s_ReflectionProbeManager;
}

void CreateReflectionProbeManager()
{
    // A second call keeps the existing manager and its registered probes.
    if (s_ReflectionProbeManager == nullptr)
        s_ReflectionProbeManager = TAVIX_NEW(ReflectionProbeManager, kMemRenderer)();
}

void DestroyReflectionProbeManager()
{
    if (s_ReflectionProbeManager != nullptr)
        TAVIX_DELETE(s_ReflectionProbeManager, kMemRenderer);
    // Probes disabled after this find null and skip the manager.
    s_ReflectionProbeManager = nullptr;
}

Vector4f GetTextureDecodeValuesForProbe(const Texture* texture, float intensity)
{
    // Without a texture the intensity has no effect on the result.
    if (texture == nullptr)
        return GetTextureDecodeValues(0, false);
    const bool linear = GetActiveColorSpace() == 1;
    // The texture's stored colour space counts only in linear rendering. Otherwise 0 is used
    // whatever the texture says.
    const int32_t colorSpace = linear ? texture->GetStoredColorSpace() : 0;
    return GetTextureDecodeValuesWithIntensity(texture->GetUsageMode(), colorSpace != 0, intensity);
}

void ClearBlendRecord(ReflectionProbeRecord& record)
{
    // Value-initialises the record, so members without an initialiser of their own become zero.
    record = ReflectionProbeRecord{};
}
