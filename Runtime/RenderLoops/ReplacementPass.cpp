/*
 * Builds and runs the two shader-replacing passes, from collected renderers to device draws. An
 * entry function at the end creates a pass object and sets its view matrix, which the collection
 * over visible renderers reads for depth. Each material slot then travels as a SlotSource to a
 * function that either drops it or adds a sort record naming a node in the pass's queue. Schedule
 * sorts the records in place and hands the object on, so an entry function must not touch the pass
 * afterwards. Draw walks the sorted records and reaches materials and subsets through the node
 * index, not through the renderer.
 */
#include "Runtime/RenderLoops/ReplacementPass.h"

#include <cstring>
#include <utility>
#include <new>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Materials/SharedMaterialData.h"
#include "Runtime/RenderLoops/DrawBatcher.h"
#include "Runtime/RenderLoops/RenderItem.h"
#include "Runtime/RenderLoops/RenderLoopLighting.h"
#include "Runtime/RenderLoops/VisibleRenderer.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/Vocabulary/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/Vocabulary/ShaderTags.h"

namespace
{
// Renderer -> its node in the pass's queue, for the collection only: a
// renderer goes into the queue once however many slots it has.
class RendererNodeMap
{
public:
    explicit RendererNodeMap(size_t expected) : m_Slots(kMemTempAlloc)
    {
        // The capacity stays a power of two so that m_Mask can replace a modulo, and at least
        // twice the expected count so that probe runs stay short. For 10 expected renderers it
        // goes from 16 to 32.
        size_t capacity = 16;
        while (capacity < expected * 2)
            capacity *= 2;
        m_Slots.resize_initialized(capacity, Slot{nullptr, -1});
        m_Mask = capacity - 1;
    }
    // The slot of the renderer: its node index, or -1 while it has none.
    int32_t& Find(const BaseRenderer* renderer)
    {
        // Linear probing from a multiplicative hash of the address. The loop ends because the
        // table is never more than half full when a search starts, so an empty slot exists.
        size_t i = (reinterpret_cast<uintptr_t>(renderer) >> 4) * 0x9E3779B97F4A7C15ull >> 20 & m_Mask;
        while (m_Slots[i].renderer != nullptr && m_Slots[i].renderer != renderer)
            i = (i + 1) & m_Mask;
        if (m_Slots[i].renderer == nullptr)
        {
            // A miss claims the slot at once with index -1, and the caller fills the index in
            // through the returned reference. That reference holds only until a later Find makes
            // the table grow.
            m_Slots[i].renderer = renderer;
            // With 16 slots the ninth renderer triggers growth (18 > 16).
            if (++m_Count * 2 > m_Slots.size())
                return Grow(renderer);
        }
        return m_Slots[i].nodeIndex;
    }

private:
    struct Slot
    {
        const BaseRenderer* renderer;
        int32_t nodeIndex;
    };
    int32_t& Grow(const BaseRenderer* renderer)
    {
        // The new renderer is already in the old table with index -1, so the rehash carries it
        // over too. Counting restarts at 0 because Find counts every reinsertion, and the doubled
        // table cannot reach its own limit during the loop, so Grow does not recurse.
        const dynamic_array<Slot> old(std::move(m_Slots));
        m_Slots = dynamic_array<Slot>(old.size() * 2, Slot{nullptr, -1}, kMemTempAlloc);
        m_Mask = m_Slots.size() - 1;
        m_Count = 0;
        for (const Slot& slot : old)
            if (slot.renderer != nullptr)
                Find(slot.renderer) = slot.nodeIndex;
        // Looked up again because a reference into the old table would dangle.
        return Find(renderer);
    }

    dynamic_array<Slot> m_Slots;
    size_t m_Mask = 0;
    size_t m_Count = 0;
};

// The node of the renderer, added on first use (-1: the renderer refused).
int32_t GetNode(RendererNodeMap& map, RenderNodeQueue& queue, const VisibleRenderer& visible, int32_t tagID)
{
    // The reference stays usable across AddAsRenderNode because nothing below searches the map
    // again.
    int32_t& index = map.Find(visible.renderer);
    if (index >= 0)
        return index;
    // Refusal is detected by the node count, not by a result. The map then keeps -1, so the
    // renderer's next accepted slot asks it again.
    const int32_t before = queue.GetNodeCount();
    visible.renderer->AddAsRenderNode(queue, uint32_t(-1), uint32_t(-1), tagID);
    if (queue.GetNodeCount() == before)
        return -1;
    index = before;
    RenderNode& node = queue.GetNode(index);
    // The transform comes from culling's copy, the same data the collection takes its depth from.
    node.worldMatrix = visible.transformInfo.worldMatrix;
    node.transformType = visible.transformInfo.transformType;
    return index;
}

float ViewZ(const Matrix4x4f& w, const Vector3f& p)
{
    // Only the third row of the matrix is needed for the z coordinate, with p taken as a point (w
    // = 1).
    return w.Get(2, 0) * p.x + w.Get(2, 1) * p.y + w.Get(2, 2) * p.z + w.Get(2, 3);
}

Matrix4x4f CurrentWorldToCamera()
{
    // Without a manager or a current camera the pass works in world space.
    RenderManager* manager = GetRenderManagerPtr();
    Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    return camera != nullptr ? camera->GetWorldToCameraMatrix() : Matrix4x4f::identity();
}

int32_t ReplacementSubshader(Shader* shader, Shader* replacement, int32_t tagID, int32_t tagValue)
{
    const RenderLoopLighting& lighting = GetRenderLoopLighting();
    // An installed hook takes precedence over the built-in lookup. Callers treat a negative result
    // from either as "do not draw this slot".
    return lighting.getReplacementSubshaderIndex != nullptr
               ? lighting.getReplacementSubshaderIndex(shader, replacement, tagID, tagValue)
               : GetReplacementSubshaderIndex(shader, replacement, tagID, tagValue);
}

// One slot for either pass, wherever it came from.
struct SlotSource
{
    const VisibleRenderer* visible;
    // May be null: the replacement pass then substitutes the hidden default material, while the
    // depth pass drops the slot.
    Material* material;
    // Indexes the node's material table and its subset table alike when the pass draws.
    int32_t materialIndex;
    // View-space z of the bounds' centre for visible renderers, the item's own sort distance for
    // render items.
    float depth;
};

void AddReplacementRecord(ReplacementPass& pass, RendererNodeMap& map, const SlotSource& slot, Shader* replacement,
                          int32_t tagID)
{
    Material* material = slot.material;
    // A slot without a material keeps tag value -1; the default material is not asked for the tag.
    int32_t tagValue = -1;
    if (material == nullptr)
        material = GetHiddenDefaultMaterial();
    else
        tagValue = material->FindStringTag(tagID);
    if (material == nullptr)
        return;
    const int32_t subshader = ReplacementSubshader(material->GetShader(), replacement, tagID, tagValue);
    if (subshader < 0)
        return;
    // The node is requested only after the subshader is known, so a renderer with no matching slot
    // never enters the queue.
    const int32_t node = GetNode(map, pass.nodeQueue, *slot.visible, tagID);
    if (node < 0)
        return;
    const BaseRenderer& renderer = *slot.visible->renderer;
    // The record starts uninitialized, so the member defaults of the struct do not apply and every
    // field has to be assigned here. A field added to the struct needs a line below.
    ReplacementSortRecord& record = pass.records.push_back_uninitialized();
    record.sortingKey = renderer.GetSortingKey();
    record.sortKey = MakePassSortKey(subshader, renderer.GetRendererSortValue(), slot.depth, material->GetInstanceID());
    record.rendererBatchValue = uint16_t(renderer.GetRendererBatchValue());
    record.nodeIndex = node;
    record.subshader = subshader;
    record.shader = replacement;
    record.materialIndex = slot.materialIndex;
    record.lodFade = slot.visible->lodFade;
}

void AddDepthRecord(DepthPass& pass, RendererNodeMap& map, const SlotSource& slot, Shader* replacement, int32_t tagID)
{
    Material* material = slot.material;
    // The queue tested is the material's own, even when a replacement shader will do the drawing.
    if (material == nullptr || material->GetActualRenderQueue() > kLastOpaqueQueue)
        return;
    Shader* shader = material->GetShader();
    const int32_t subshader = ReplacementSubshader(shader, replacement, tagID, material->FindStringTag(tagID));
    if (subshader < 0)
        return;
    // The caster shader is stored in the record, so Draw need not know whether a replacement was
    // given.
    Shader* caster = replacement != nullptr ? replacement : shader;
    int32_t passIndex = 0;
    // This only tests that a shadow-caster pass exists; Draw looks it up again to get the pass and
    // its index. The test also guarantees that a recorded shader is not null, which Draw relies
    // on.
    if (caster == nullptr || caster->GetShadowCasterPass(subshader, &passIndex) == nullptr)
        return;
    const int32_t node = GetNode(map, pass.nodeQueue, *slot.visible, tagID);
    if (node < 0)
        return;
    // As in the replacement pass, all fields of the uninitialized record must be written.
    DepthSortRecord& record = pass.records.push_back_uninitialized();
    record.sortKey = MakePassSortKey(subshader, slot.visible->renderer->GetRendererSortValue(), slot.depth,
                                     material->GetInstanceID());
    record.nodeIndex = node;
    record.subshader = subshader;
    record.shader = caster;
    record.materialIndex = slot.materialIndex;
    record.lodFade = slot.visible->lodFade;
}

template<class Pass, class AddRecord>
void CollectVisible(Pass& pass, const dynamic_array<VisibleRenderer>& visible, bool skipShadowsOnly, AddRecord add)
{
    // Sized for one node per entry, the most this array can need if each renderer appears once;
    // the map grows otherwise.
    RendererNodeMap map(visible.size());
    for (const VisibleRenderer& entry : visible)
    {
        BaseRenderer& renderer = *entry.renderer;
        // Asked for by the depth pass only. The item-based collection has no such test and takes
        // the items as given.
        if (skipShadowsOnly && renderer.GetCastShadows() == 3)
            continue;
        // Computed once per renderer, so all its slots share one depth and differ in the key only
        // by subshader and material.
        const float depth = ViewZ(pass.worldToCamera, entry.transformInfo.worldAABB.m_Center);
        const int32_t count = renderer.GetMaterialCount();
        for (int32_t i = 0; i < count; ++i)
            add(pass, map, SlotSource{&entry, renderer.GetMaterial(i), i, depth});
    }
}

template<class Pass, class AddRecord>
void CollectItems(Pass& pass, const dynamic_array<RenderItem>& items, AddRecord add)
{
    // Several items may name the same renderer, one per material slot for example; the map folds
    // them into one node.
    RendererNodeMap map(items.size());
    for (const RenderItem& item : items)
    {
        const VisibleRenderer& entry = *item.visibleRenderer;
        add(pass, map, SlotSource{&entry, entry.renderer->GetMaterial(item.materialIndex), item.materialIndex,
                                  item.sortDistance});
    }
}

// The device runs the draw once the sort is done, then the caller's
// reference goes.
template<class Pass>
void Schedule(Pass& pass, const ShaderKeywordSet& keywords, void (*sort)(JobFence&, decltype(pass.records.data()),
                                                                          int32_t))
{
    // Set before the draw is handed over, because Draw reads the keywords from the pass object.
    pass.keywords = keywords;
    sort(pass.fence, pass.records.data(), int32_t(pass.records.size()));
    if (IsGfxDevice())
    {
        // Draw receives the pass as a raw pointer, so the reference is given up through the device
        // after the draw is queued, not released directly here.
        GetGfxDevice().RunRenderJob(&Pass::Draw, &pass, pass.fence);
        GetGfxDevice().ReleaseSharedObject(&pass);
    }
    else
    {
        // The sort may still be writing to the records, so it has to finish before the pass can be
        // released. The queue is cleared here because Draw, which otherwise does it, never runs.
        SyncJobFence(pass.fence);
        pass.nodeQueue.Clear();
        pass.Release();
    }
}

// The material's keywords join the pass's for one pass application; the
// pass's own set comes back however the application ends.
class MaterialKeywordScope
{
public:
    MaterialKeywordScope(ShaderPassContext& context, const ShaderKeywordSet& passKeywords,
                         const SharedMaterialData& material)
        : m_Context(context), m_Saved(context.keywords)
    {
        // The previous set was already saved by the initializer list. Words 0 and 1 are then
        // united bit by bit: pass bits 0101 and material bits 0011 give 0111.
        context.keywords = passKeywords;
        context.keywords.SetWord(0, passKeywords.GetWord(0) | material.keywords.GetWord(0));
        context.keywords.SetWord(1, passKeywords.GetWord(1) | material.keywords.GetWord(1));
    }
    // The context is the shared default one, so without this a material's keywords would leak into
    // whatever applies a pass next.
    ~MaterialKeywordScope() { m_Context.keywords = m_Saved; }
    MaterialKeywordScope(const MaterialKeywordScope&) = delete;
    MaterialKeywordScope& operator=(const MaterialKeywordScope&) = delete;

private:
    ShaderPassContext& m_Context;
    ShaderKeywordSet m_Saved;
};

const VertexChannelBindings* ApplyNodePass(Tessary::Pass& pass, const ShaderKeywordSet& keywords,
                                           const SharedMaterialData& material, Shader* shader, int32_t passIndex)
{
    ShaderPassContext& context = GetDefaultPassContext();
    MaterialKeywordScope scope(context, keywords, material);
    // The scope ends with this return, so the context is restored before the caller issues the
    // draw. A null result means that nothing is to be drawn with this pass.
    return pass.ApplyPass(uint32_t(material.renderStateKey), &material.properties, context, shader, passIndex);
}

void* AllocatePass(size_t size, size_t alignment)
{
    // The label must match the one DeleteSelf frees with.
    return OperatorNewWithLabel(size, kMemTempJobAlloc, alignment, __FILE__, __LINE__);
}
}

uint32_t MakePassSortKey(int32_t subshader, int32_t rendererSortValue, float depth, int32_t materialInstanceID)
{
    uint32_t depthBits;
    std::memcpy(&depthBits, &depth, sizeof(depthBits));
    // Subshader 1, sort value 2, depth 1.0 and ID 6 give 0x0811FC30: the depth's pattern
    // 0x3F800000 shifted by 22 is 254, and 6 >> 1 is 3. Ten bits keep the sign, the exponent and
    // one mantissa bit, so 2.0 and 2.9 tie at 256. Negative depths rank above positive ones and
    // grow with magnitude: -1.0 gives 766, -10.0 gives 772. Fields are masked, so subshader 33
    // shares its bits with subshader 1; the record keeps the full index.
    return (uint32_t(subshader) & 0x1Fu) << 27 | (uint32_t(rendererSortValue) & 0xFFu) << 19 |
           (depthBits >> 22) << 9 | (uint32_t(materialInstanceID) >> 1 & 0x1Fu) << 4;
}

// ---- ReplacementPass ----

ReplacementPass::ReplacementPass() : nodeQueue(kMemTempJobAlloc), records(kMemTempJobAlloc)
{
    worldToCamera.SetIdentity();
}

ReplacementPass* ReplacementPass::Create()
{
    return new (AllocatePass(sizeof(ReplacementPass), alignof(ReplacementPass))) ReplacementPass();
}

void ReplacementPass::DeleteSelf()
{
    // The object was built by placement new in labelled memory, so it is destroyed by hand and
    // then freed under the same label.
    this->~ReplacementPass();
    OperatorDeleteWithLabel(this, kMemTempJobAlloc);
}

void ReplacementPass::Draw(void* userData)
{
    ReplacementPass& pass = *static_cast<ReplacementPass*>(userData);
    GfxDevice& device = GetGfxDevice();
    DrawBatcher batcher;
    batcher.SetNodeQueue(&pass.nodeQueue);
    device.SetViewMatrix(pass.worldToCamera);
    for (const ReplacementSortRecord& record : pass.records)
    {
        const RenderNode& node = pass.nodeQueue.GetNode(record.nodeIndex);
        // The tables live in the queue's data and are found by offset from the node; the slot
        // index selects the matching entry in both.
        const RenderNodeMaterial& slot =
            pass.nodeQueue.DataAt<RenderNodeMaterial>(node.materialTableOffset)[record.materialIndex];
        const int32_t subset = pass.nodeQueue.DataAt<int32_t>(node.subsetTableOffset)[record.materialIndex];
        const Tessary::Shader* parsed = record.shader != nullptr ? record.shader->GetParsedShader() : nullptr;
        // The shader is checked again at draw time: a slot without shared data, an unparsed shader
        // or a subshader index past the end skips the record.
        if (slot.sharedData == nullptr || parsed == nullptr || record.subshader >= parsed->GetSubShaderCount())
            continue;
        // Takes the pass's keywords, so it comes before ApplyNodePass reads them.
        SetLODFade(device, pass.keywords, record.lodFade);
        SetMirrorSign(device, (node.transformType & 4u) != 0);
        const Tessary::SubShader& sub = parsed->GetSubShader(int32_t(record.subshader));
        // Every pass of the subshader is drawn for this record before the next one, in subshader
        // order and without batching.
        for (int32_t j = 0; j < sub.GetPassCount(); ++j)
        {
            const VertexChannelBindings* channels =
                ApplyNodePass(*sub.GetPass(j), pass.keywords, *slot.sharedData, record.shader, j);
            if (channels != nullptr)
                batcher.DrawQueuedNodeNow(record.nodeIndex, subset, channels);
        }
    }
    pass.nodeQueue.Clear();
}

// ---- DepthPass ----

DepthPass::DepthPass() : nodeQueue(kMemTempJobAlloc), records(kMemTempJobAlloc)
{
    worldToCamera.SetIdentity();
}

DepthPass* DepthPass::Create()
{
    return new (AllocatePass(sizeof(DepthPass), alignof(DepthPass))) DepthPass();
}

void DepthPass::DeleteSelf()
{
    this->~DepthPass();
    OperatorDeleteWithLabel(this, kMemTempJobAlloc);
}

void DepthPass::Draw(void* userData)
{
    DepthPass& pass = *static_cast<DepthPass*>(userData);
    GfxDevice& device = GetGfxDevice();
    DrawBatcher batcher;
    batcher.SetNodeQueue(&pass.nodeQueue);
    device.SetViewMatrix(pass.worldToCamera);
    // Zeroed so that the caster shaders apply no shadow bias from this parameter to the camera's
    // depth.
    device.GetBuiltinParamValues().SetVectorParam(kShaderVecLightShadowBias, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
    // Casters draw as for a directional light with hard shadows.
    const RenderLoopLighting& lighting = GetRenderLoopLighting();
    if (lighting.setShadowKeywords != nullptr)
        lighting.setShadowKeywords(pass.keywords, kShadowKeywordsDirectionalLight, kShadowKeywordsHard, false, false);

    // The state that consecutive records must share to go into one batch without applying the
    // shader pass again.
    struct Key
    {
        float lodFade;
        const SharedMaterialData* material;
        const Shader* shader;
        int64_t subshader;
        int32_t propertyBlockHash;
    };
    // No record has a null shader or a negative subshader, so the first one always differs and
    // sets up the state.
    Key previous = {0.0f, nullptr, nullptr, -1, -1};
    const VertexChannelBindings* channels = nullptr;
    for (const DepthSortRecord& record : pass.records)
    {
        RenderNode& node = pass.nodeQueue.GetNode(record.nodeIndex);
        const RenderNodeMaterial& slot =
            pass.nodeQueue.DataAt<RenderNodeMaterial>(node.materialTableOffset)[record.materialIndex];
        const int32_t subset = pass.nodeQueue.DataAt<int32_t>(node.subsetTableOffset)[record.materialIndex];
        const Key key = {record.lodFade, slot.sharedData, record.shader, record.subshader, node.customPropertyHash};
        const bool differs = !LodFadesMatch(key.lodFade, previous.lodFade) || key.material != previous.material ||
                             key.shader != previous.shader || key.subshader != previous.subshader ||
                             key.propertyBlockHash != previous.propertyBlockHash;
        if (differs)
        {
            // Nodes gathered so far belong to the old state and must be drawn before the fade,
            // mirror sign and shader pass change.
            batcher.Flush();
            previous = key;
            SetLODFade(device, pass.keywords, record.lodFade);
            SetMirrorSign(device, (node.transformType & 4u) != 0);
            int32_t passIndex = 0;
            Tessary::Pass* caster = record.shader->GetShadowCasterPass(int32_t(record.subshader), &passIndex);
            // A null result stays in force for all following records with the same key, which are
            // then skipped without another attempt.
            channels = caster != nullptr && slot.sharedData != nullptr
                           ? ApplyNodePass(*caster, pass.keywords, *slot.sharedData, record.shader, passIndex)
                           : nullptr;
        }
        else if (pass.breakBatches != 0 && node.batchJoin == 0)
        {
            // The state is unchanged, so only the batch is cut and the channels are reused. Nodes
            // with a nonzero batchJoin may still join the previous one.
            batcher.Flush();
        }
        if (channels != nullptr)
            batcher.AddQueuedNode(record.nodeIndex, subset, channels);
    }
    // Draws the last batch, which no key change follows. It has to precede Clear because the
    // batcher refers to nodes in this queue.
    batcher.Flush();
    pass.nodeQueue.Clear();
}

// ---- Entries ----

void RenderReplacementPass(const dynamic_array<VisibleRenderer>& visible, Shader* replacementShader,
                           const char* tagName, const ShaderKeywordSet& keywords)
{
    ReplacementPass& pass = *ReplacementPass::Create();
    // Must be set before the collection, which computes each renderer's depth with it.
    pass.worldToCamera = CurrentWorldToCamera();
    // Only a first guess, since most slots may find no matching subshader; the array grows past it
    // when needed.
    pass.records.reserve(visible.size() / 4);
    const int32_t tagID = tagName != nullptr && tagName[0] != '\0' ? Tessary::GetShaderTagID(tagName) : -1;
    CollectVisible(pass, visible, false, [&](ReplacementPass& p, RendererNodeMap& map, const SlotSource& slot) {
        AddReplacementRecord(p, map, slot, replacementShader, tagID);
    });
    Schedule(pass, keywords, &SortReplacementRecords);
}

void RenderReplacementPassItems(const dynamic_array<RenderItem>& items, Shader* replacementShader,
                                const char* tagName, const ShaderKeywordSet& keywords)
{
    ReplacementPass& pass = *ReplacementPass::Create();
    pass.worldToCamera = CurrentWorldToCamera();
    pass.records.reserve(items.size() / 4);
    const int32_t tagID = tagName != nullptr && tagName[0] != '\0' ? Tessary::GetShaderTagID(tagName) : -1;
    // The depth here comes from the items, so the view matrix set above serves only the draw.
    CollectItems(pass, items, [&](ReplacementPass& p, RendererNodeMap& map, const SlotSource& slot) {
        AddReplacementRecord(p, map, slot, replacementShader, tagID);
    });
    Schedule(pass, keywords, &SortReplacementRecords);
}

void RenderDepthPass(const dynamic_array<VisibleRenderer>& visible, Shader* replacementShader, int32_t tagID,
                     bool breakBatches, const ShaderKeywordSet& keywords)
{
    DepthPass& pass = *DepthPass::Create();
    pass.worldToCamera = CurrentWorldToCamera();
    pass.breakBatches = breakBatches ? 1u : 0u;
    pass.records.reserve(visible.size() / 2);
    // Passing true leaves out renderers whose shadow mode is 3, before any of their materials is
    // looked at.
    CollectVisible(pass, visible, true, [&](DepthPass& p, RendererNodeMap& map, const SlotSource& slot) {
        AddDepthRecord(p, map, slot, replacementShader, tagID);
    });
    Schedule(pass, keywords, &SortDepthRecords);
}

void RenderDepthPassItems(const dynamic_array<RenderItem>& items, Shader* replacementShader, int32_t tagID,
                          bool breakBatches, const ShaderKeywordSet& keywords)
{
    DepthPass& pass = *DepthPass::Create();
    pass.worldToCamera = CurrentWorldToCamera();
    pass.breakBatches = breakBatches ? 1u : 0u;
    pass.records.reserve(items.size() / 2);
    CollectItems(pass, items, [&](DepthPass& p, RendererNodeMap& map, const SlotSource& slot) {
        AddDepthRecord(p, map, slot, replacementShader, tagID);
    });
    // The record type fixes which sort fits: Schedule accepts only a function taking this pass's
    // record pointer.
    Schedule(pass, keywords, &SortDepthRecords);
}
