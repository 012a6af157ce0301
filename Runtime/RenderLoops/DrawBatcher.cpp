/*
 * Gathers consecutive draws with the same vertex channels and renderer kind and submits them as
 * one batch; a draw that cannot join first flushes the pending ones and then goes out at once. The
 * batcher is itself a property sheet, whose values are sent to the device and cleared when the
 * next draw arrives. The lightmap and probe states further down write into that sheet, and their
 * Apply methods flush first so that pending draws keep their old values. The destructor draws
 * nothing, so the caller has to flush after the last item.
 */
#include "Runtime/RenderLoops/DrawBatcher.h"

#include <cmath>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/RenderLoops/BaseRenderer.h"
#include "Runtime/RenderLoops/RenderItem.h"
#include "Runtime/RenderLoops/RenderLoopLighting.h"
#include "Runtime/RenderLoops/RenderNodeQueue.h"
#include "Runtime/RenderLoops/VisibleRenderer.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Shaders/Vocabulary/ShaderKeywords.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"

namespace
{
// Tags the index with the built-in vector mask, so the value can sit in a property sheet beside
// named properties.
int32_t BuiltinVectorName(int32_t index)
{
    return ShaderPropertyName::kBuiltinVectorMask | index;
}

int32_t BuiltinTextureName(int32_t index)
{
    return ShaderPropertyName::kBuiltinTextureMask | index;
}

bool BuildAllowsDynamicBatching()
{
    // Without build settings the answer is no, so batches are still submitted but without dynamic
    // batching.
    const BuildSettings* settings = GetBuildSettingsPtr();
    return settings != nullptr && settings->enableDynamicBatching;
}
}

bool LodFadesMatch(float a, float b)
{
    if (a == 0.0f && b == 0.0f)
        return true;
    if (a > 0.0f && b > 0.0f)
        return std::floor(16.0f * a) == std::floor(16.0f * b);
    if (a < 0.0f && b < 0.0f)
        return std::fabs(a - b) <= 0.000001f;
    return false;
}

DrawBatcher::DrawBatcher(void* userData)
    : ShaderPropertySheet(kMemTempAlloc), m_Device(&GetGfxDevice()),
      m_BuiltinValues(&m_Device->GetBuiltinParamValues()), m_Instances(kMemTempAlloc), m_UserData(userData)
{
    // Room for 128 pending draws up front, so usual batches do not reallocate; the list can still
    // grow beyond that.
    m_Instances.reserve(128);
}

DrawBatcher::~DrawBatcher() = default;

// Writes the value twice: into the device's built-in values at once, and into this sheet for the
// next ApplyPerDrawProperties. The first write is immediate, so pending draws that need the old
// value must be flushed beforehand.
void DrawBatcher::WriteBuiltinVector(int32_t vectorIndex, const Vector4f& value)
{
    m_BuiltinValues->SetVectorParam(BuiltinShaderVectorParam(vectorIndex), value);
    SetVector(BuiltinVectorName(vectorIndex), value, false);
}

// The Add methods call this before Switch gets a chance to flush, so values put into the sheet
// while draws are pending would reach those draws too. Clearing afterwards means each set of
// values is sent once.
void DrawBatcher::ApplyPerDrawProperties()
{
    if (GetEntryCount() == 0)
        return;
    m_Device->SetShaderParameters(*this);
    Clear(true);
}

// A negative nodeIndex marks a plain renderer; otherwise the node is looked up again in the queue,
// and its own draw callback is preferred over its renderer. A node with neither draws nothing.
void DrawBatcher::DrawInstance(const BatchInstance& instance, const VertexChannelBindings& channels)
{
    m_Device->SetWorldMatrixAndType(instance.worldMatrix, int32_t(instance.transformType));
    if (instance.nodeIndex < 0)
    {
        instance.renderer->Render(instance.subsetIndex, channels);
        return;
    }
    RenderNode& node = m_NodeQueue->GetNode(instance.nodeIndex);
    if (node.singleDraw != nullptr)
        node.singleDraw(*m_NodeQueue, instance.nodeIndex, channels, instance.subsetIndex);
    else if (node.renderer != nullptr)
        node.renderer->Render(instance.subsetIndex, channels);
}

// Flushes when the draw cannot join the pending ones; true when it may be
// appended.
bool DrawBatcher::Switch(const VertexChannelBindings* channels, int32_t rendererKind, bool batchable)
{
    // Channels are compared by address, so equal bindings at two addresses still split a batch.
    // The flush must come before m_Channels is replaced, because Flush draws the pending instances
    // with the stored channels.
    if (channels != m_Channels || uint8_t(rendererKind) != m_RendererKind || !batchable)
    {
        Flush();
        m_Channels = channels;
        m_RendererKind = uint8_t(rendererKind);
    }
    return batchable;
}

// A batchable draw is only recorded here: the transform is copied, but the renderer and the
// channels are held by pointer and must stay alive until the next flush.
void DrawBatcher::AddRenderer(BaseRenderer& renderer, const TransformInfo& transform, int32_t subsetIndex,
                              const VertexChannelBindings* channels)
{
    if (channels == nullptr)
        return;
    ApplyPerDrawProperties();
    const bool batchable = renderer.CanBatch();
    if (!Switch(channels, renderer.GetRendererKind(), batchable))
    {
        m_Device->SetWorldMatrixAndType(transform.worldMatrix, int32_t(transform.transformType));
        renderer.Render(subsetIndex, *channels);
        return;
    }
    // The new element starts with undefined contents, so each field of BatchInstance has to be set
    // here, including any added later.
    BatchInstance& instance = m_Instances.push_back_uninitialized();
    instance.worldMatrix = transform.worldMatrix;
    instance.renderer = &renderer;
    instance.nodeIndex = -1;
    instance.subsetIndex = subsetIndex;
    instance.transformType = transform.transformType;
}

// Records the node's index for its later lookup, so the queue must keep the node in place until
// the flush. The renderer may be null when the node draws through callbacks.
void DrawBatcher::AddQueuedNode(int32_t nodeIndex, int32_t subsetIndex, const VertexChannelBindings* channels)
{
    if (m_NodeQueue == nullptr || channels == nullptr)
        return;
    ApplyPerDrawProperties();
    RenderNode& node = m_NodeQueue->GetNode(nodeIndex);
    const bool batchable = (node.flags & kRenderNodeCanBatch) != 0;
    BatchInstance instance = {node.worldMatrix, node.renderer, nodeIndex, subsetIndex, node.transformType};
    if (!Switch(channels, node.rendererKind, batchable))
    {
        DrawInstance(instance, *channels);
        return;
    }
    m_Instances.push_back(instance);
}

// Does not flush: draws already pending stay pending and come out after this one. A caller that
// needs submission order has to call Flush first.
void DrawBatcher::DrawQueuedNodeNow(int32_t nodeIndex, int32_t subsetIndex, const VertexChannelBindings* channels)
{
    if (m_NodeQueue == nullptr || channels == nullptr)
        return;
    ApplyPerDrawProperties();
    const RenderNode& node = m_NodeQueue->GetNode(nodeIndex);
    const BatchInstance instance = {node.worldMatrix, node.renderer, nodeIndex, subsetIndex, node.transformType};
    DrawInstance(instance, *channels);
}

// Like DrawQueuedNodeNow, leaves pending draws where they are.
void DrawBatcher::DrawRendererNow(BaseRenderer& renderer, const TransformInfo& transform, int32_t subsetIndex,
                                  const VertexChannelBindings* channels)
{
    if (channels == nullptr)
        return;
    ApplyPerDrawProperties();
    m_Device->SetWorldMatrixAndType(transform.worldMatrix, int32_t(transform.transformType));
    renderer.Render(subsetIndex, *channels);
}

void DrawBatcher::Flush()
{
    // Also protects the dereference below, since m_Channels is only sure to be set once a draw has
    // been recorded.
    if (m_Instances.empty())
        return;
    const VertexChannelBindings& channels = *m_Channels;
    // A lone draw takes the single path, which sets its world matrix on the device; a larger batch
    // hands its matrices over in the descriptor.
    if (m_Instances.size() == 1)
    {
        DrawInstance(m_Instances[0], channels);
    }
    else
    {
        BatchDrawDescriptor descriptor;
        descriptor.instances = m_Instances.data();
        descriptor.count = int32_t(m_Instances.size());
        descriptor.dynamicBatching = m_DynamicBatchingAllowed != 0 && BuildAllowsDynamicBatching() ? 1 : 0;
        // The first instance picks the route for the whole batch, so plain renderers and queued
        // nodes must not end up pending together.
        const BatchInstance& first = m_Instances[0];
        if (first.nodeIndex < 0)
        {
            first.renderer->RenderMultiple(descriptor, channels);
        }
        else
        {
            RenderNode& node = m_NodeQueue->GetNode(first.nodeIndex);
            if (node.multiDraw != nullptr)
                node.multiDraw(*m_NodeQueue, descriptor, channels, 1);
            else if (node.renderer != nullptr)
                node.renderer->RenderMultiple(descriptor, channels);
        }
    }
    m_Instances.resize_uninitialized(0);
}

// The sign selects the keyword and the magnitude goes to the device: -0.25 sends 0.25 with the
// percentage keyword on and the crossfade keyword off. Each branch sets both keywords, so nothing
// lingers from the previous item and the two are never on together.
void SetLODFade(GfxDevice& device, ShaderKeywordSet& keywords, float fade)
{
    device.SetCrossFadeValue(std::fabs(fade));
    if (fade > 0.0f)
    {
        keywords.Enable(kKeywordLODFadeCrossfade);
        keywords.Disable(kKeywordLODFadePercentage);
    }
    else if (fade < 0.0f)
    {
        keywords.Enable(kKeywordLODFadePercentage);
        keywords.Disable(kKeywordLODFadeCrossfade);
    }
    else
    {
        keywords.Disable(kKeywordLODFadePercentage);
        keywords.Disable(kKeywordLODFadeCrossfade);
    }
}

void SetMirrorSign(GfxDevice& device, bool mirrored)
{
    // Only w changes; the reference is taken so that x, y and z keep their values.
    device.GetBuiltinParamValues().GetWritableVectorParam(kShaderVecWorldTransformParams).w = mirrored ? -1.0f : 1.0f;
}

// Leaves pass and lightSet null for the caller to fill in. Until lightSet is set, CanShareBatch
// refuses to join this key with any key but itself.
void BuildBatchKey(BatchKey& key, const RenderItem& item)
{
    const BaseRenderer* renderer = item.visibleRenderer->renderer;
    const ShaderPropertySheet* custom = renderer->GetCustomProperties();
    key.material = item.material;
    key.shader = item.shader;
    // A renderer without custom properties gets 0, so such renderers compare equal here. Property
    // blocks are later compared by this hash alone, not by content.
    key.propertyBlockHash = custom != nullptr ? custom->GetHash() : 0;
    key.subshaderWord = item.subshaderAndMirror;
    key.lightmapIndices = item.lightmapIndices;
    key.lodFade = item.visibleRenderer->lodFade;
    key.pass = nullptr;
    key.lightSet = nullptr;
}

bool BatchKeysDiffer(const BatchKey& a, const BatchKey& b)
{
    return a.material != b.material || a.shader != b.shader || a.subshaderWord != b.subshaderWord ||
           a.propertyBlockHash != b.propertyBlockHash || a.lightmapIndices != b.lightmapIndices ||
           !LodFadesMatch(a.lodFade, b.lodFade);
}

// Two null keys count as shareable because the address test comes first; one null key does not.
// Keys at different addresses need equal draw state, the same pass and matching light sets.
bool CanShareBatch(const BatchKey* a, const BatchKey* b)
{
    if (a == b)
        return true;
    if (a == nullptr || b == nullptr || BatchKeysDiffer(*a, *b) || a->pass != b->pass)
        return false;
    const ForwardLightSet* x = a->lightSet;
    const ForwardLightSet* y = b->lightSet;
    if (x == nullptr || y == nullptr)
        return false;
    if (x == y)  // items that read no lights share one set
        return true;
    if (x->mainLight != y->mainLight || x->vertexLightCount != y->vertexLightCount ||
        x->additionalPixelLightCount != y->additionalPixelLightCount)
        return false;
    // Additional pixel lights and vertex lights lie in one array, so 2 and 3 of them mean 5
    // pointers to compare. Order matters: the same lights in another order do not share a batch.
    const int32_t lightCount = x->additionalPixelLightCount + x->vertexLightCount;
    const void* const* lightsX = x->GetLights();
    const void* const* lightsY = y->GetLights();
    for (int32_t i = 0; i < lightCount; ++i)
    {
        if (lightsX[i] != lightsY[i])
            return false;
    }
    // The counts and lights already agree, so only the fades are left; a tiny tolerance keeps
    // rounding noise from splitting batches.
    return std::fabs(x->lastLightFade - y->lastLightFade) <= 0.000001f &&
           std::fabs(x->secondFade - y->secondFade) <= 0.000001f;
}

// ---- Lightmap scale-offset ----

void LightmapSTState::Init(DrawBatcher& batcher, void* userData)
{
    (void)userData;
    // Writes without a flush, so it has to run before any draw is pending.
    m_Batcher = &batcher;
    const Vector4f identity(1.0f, 1.0f, 0.0f, 0.0f);
    batcher.WriteBuiltinVector(kShaderVecLightmapST, identity);
    batcher.WriteBuiltinVector(kShaderVecDynamicLightmapST, identity);
    m_Identity = true;
}

// Each call for a lightmapped renderer flushes and writes, even when the scale and offset are the
// same as last time. A nonzero sort value is treated as not lightmapped.
void LightmapSTState::Apply(const BaseRenderer& renderer, int32_t rendererSortValue)
{
    if (rendererSortValue == 0 &&
        (renderer.GetLightmapIndex() < 0xFFFE || renderer.GetLightmapIndexDynamic() < 0xFFFE))
    {
        m_Batcher->Flush();
        m_Batcher->WriteBuiltinVector(kShaderVecLightmapST, renderer.GetLightmapTilingOffset());
        m_Batcher->WriteBuiltinVector(kShaderVecDynamicLightmapST, renderer.GetLightmapTilingOffsetDynamic());
        m_Identity = false;
        return;
    }
    // Lets a run of renderers without lightmaps stay in one batch: only the first one after a
    // lightmapped renderer pays for a flush.
    if (m_Identity)
        return;
    m_Batcher->Flush();
    const Vector4f identity(1.0f, 1.0f, 0.0f, 0.0f);
    m_Batcher->WriteBuiltinVector(kShaderVecLightmapST, identity);
    m_Batcher->WriteBuiltinVector(kShaderVecDynamicLightmapST, identity);
    m_Identity = true;
}

// ---- Reflection probes ----

void ReflectionProbeState::Init(DrawBatcher& batcher, void* userData)
{
    (void)userData;
    m_Batcher = &batcher;
    // Starts from an all-zero record and applies it, so both probe slots have defined values
    // before the first item.
    std::memset(&m_Last, 0, sizeof(m_Last));
    Apply(m_Last);
}

// Makes no comparison with m_Last, so each call ends the current batch; a caller that wants to
// keep batching has to skip unchanged records.
void ReflectionProbeState::Apply(const ReflectionProbeRecord& record)
{
    m_Batcher->Flush();
    m_Last = record;
    // Holds a reference into the record, so the table is only good within this call.
    struct Probe
    {
        const ReflectionProbeSlot& slot;
        float minW;
        int32_t textureIndex, hdrIndex, boxMaxIndex, boxMinIndex, positionIndex;
    };
    // The blend between the two probes travels in the w of the first probe's box minimum; the
    // second probe has a fixed 1 there.
    const Probe probes[2] = {
        {record.slots[0], record.blend, kShaderTexSpecCube0, kShaderVecSpecCube0HDR, kShaderVecSpecCube0BoxMax,
         kShaderVecSpecCube0BoxMin, kShaderVecSpecCube0ProbePosition},
        {record.slots[1], 1.0f, kShaderTexSpecCube1, kShaderVecSpecCube1HDR, kShaderVecSpecCube1BoxMax,
         kShaderVecSpecCube1BoxMin, kShaderVecSpecCube1ProbePosition},
    };
    BuiltinParamValues& values = m_Batcher->GetBuiltinValues();
    for (const Probe& p : probes)
    {
        const ReflectionProbeSlot& slot = p.slot;
        // As with vectors, the texture goes both to the device's values and to the sheet.
        values.SetTextureParam(BuiltinShaderTextureParam(p.textureIndex), slot.textureID, kTexDimCube);
        m_Batcher->SetTextureByID(BuiltinTextureName(p.textureIndex), slot.textureID, kTexDimCube);
        const float* c = slot.centre;
        const float* e = slot.extents;
        const float* h = slot.decodeValues;
        m_Batcher->WriteBuiltinVector(p.hdrIndex, Vector4f(h[0], h[1], h[2], h[3]));
        // The slot stores centre and half size, the shader gets corners: centre 2 with extent 3
        // gives -1 and 5.
        m_Batcher->WriteBuiltinVector(p.boxMinIndex, Vector4f(c[0] - e[0], c[1] - e[1], c[2] - e[2], p.minW));
        m_Batcher->WriteBuiltinVector(p.boxMaxIndex, Vector4f(c[0] + e[0], c[1] + e[1], c[2] + e[2], 1.0f));
        m_Batcher->WriteBuiltinVector(
            p.positionIndex, Vector4f(slot.position[0], slot.position[1], slot.position[2], slot.position[3]));
    }
}

// ---- Ambient probe ----

void AmbientProbeState::Init(DrawBatcher& batcher, void* userData)
{
    (void)userData;
    m_Batcher = &batcher;
    std::memset(m_Zero, 0, sizeof(m_Zero));
    std::memset(m_Last, 0, sizeof(m_Last));
    Apply(m_Zero);
}

// Expects 27 floats, nine coefficients for red, then green, then blue, and repacks them into seven
// shader vectors. Like the reflection state, it flushes on each call.
void AmbientProbeState::Apply(const float* c)
{
    m_Batcher->Flush();
    // Skips the copy when the caller passes m_Last itself, since memcpy must not be given
    // overlapping memory.
    if (c != m_Last)
        std::memcpy(m_Last, c, sizeof(m_Last));
    // Seven more entries: three linear, three quadratic and one final vector.
    m_Batcher->Reserve(m_Batcher->GetEntryCount() + 7);
    const int32_t shaIndex[3] = {kShaderVecSHAr, kShaderVecSHAg, kShaderVecSHAb};
    const int32_t shbIndex[3] = {kShaderVecSHBr, kShaderVecSHBg, kShaderVecSHBb};
    for (int32_t k = 0; k < 3; ++k)
    {
        const float* s = c + 9 * k;
        // The sixth coefficient belongs to a 3z² - 1 term. Its -1 part is constant and is folded
        // into w here, while the 3 is applied in the next loop: with s[0] 1 and s[6] 0.2, w is 0.8
        // and the later z is 0.6.
        m_Batcher->WriteBuiltinVector(shaIndex[k], Vector4f(s[3], s[1], s[2], s[0] - s[6]));
    }
    for (int32_t k = 0; k < 3; ++k)
    {
        const float* s = c + 9 * k;
        m_Batcher->WriteBuiltinVector(shbIndex[k], Vector4f(s[4], s[5], 3.0f * s[6], s[7]));
    }
    // Takes the last coefficient of each channel, at 8, 9 + 8 and 18 + 8.
    m_Batcher->WriteBuiltinVector(kShaderVecSHC, Vector4f(c[8], c[17], c[26], 1.0f));
}
