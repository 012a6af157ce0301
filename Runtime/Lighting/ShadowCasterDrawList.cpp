/*
 * Turns the casters queued for a shadow map into draws and renders them in as few state changes as
 * it can. BuildShadowCasterDrawList resolves each node's materials to shadow caster passes and
 * records entries, each owning a run of draws. RenderShadowCasters then picks the entries whose
 * mask has its index bit, gives each draw a 64-bit key and sorts the keys, with helper jobs for
 * long lists. Draws whose upper key half, property hash and fade agree go out under one applied
 * pass. Entries point at bounds and nodes held elsewhere, so the queue and the culling lists must
 * stay unchanged from building to rendering.
 */
#include "Runtime/Lighting/ShadowCasterDrawList.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <utility>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Lighting/LightTypes.h"
#include "Runtime/Materials/SharedMaterialData.h"
#include "Runtime/RenderLoops/BaseRenderer.h"
#include "Runtime/RenderLoops/DrawBatcher.h"
#include "Runtime/RenderLoops/RenderLoopLighting.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/Vocabulary/BuiltinShaderParamNames.h"

namespace
{
// Below this many items a part is sorted by insertion and never handed to a job.
constexpr int64_t kShadowSortInsertionItems = 32;
constexpr size_t kShadowSortStackBytes = 2000;

// Both ends are inclusive. Items move only past strictly larger keys, so this step keeps equal
// keys in their order.
void InsertionSortShadowItems(ShadowCasterSortItem* first, ShadowCasterSortItem* last)
{
    for (ShadowCasterSortItem* i = first + 1; i <= last; ++i)
    {
        const ShadowCasterSortItem moving = *i;
        ShadowCasterSortItem* j = i;
        while (j > first && moving.key < (j - 1)->key)
        {
            *j = *(j - 1);
            --j;
        }
        *j = moving;
    }
}

// Returns a reference to one of its arguments, chosen by key: for keys 5, 9 and 7 it is the item
// with 7. The caller must copy it before it moves the items.
const ShadowCasterSortItem& MedianOfThreeShadowItems(const ShadowCasterSortItem& a, const ShadowCasterSortItem& b,
                                                     const ShadowCasterSortItem& c)
{
    if (a.key < b.key)
        return b.key < c.key ? b : (a.key < c.key ? c : a);
    return a.key < c.key ? a : (b.key < c.key ? c : b);
}

struct ShadowSubSortJob
{
    ShadowCasterSortControl::SubSort* slot;
    int64_t budget;
};

// The slot's count field carries the remaining partition budget, not the number of items. The sort
// started here may claim further slots of the same control.
void ShadowSubSortJobFunc(void* data)
{
    ShadowCasterSortControl::SubSort& slot = *static_cast<ShadowCasterSortControl::SubSort*>(data);
    SortShadowCasterItems(*slot.owner, slot.first, slot.last, slot.count);
}

// The smaller part of a partition: sorted here, or by a sub-sort job while
// the counter allows one more.
void HandOffShadowItems(ShadowCasterSortControl& control, ShadowCasterSortItem* first, ShadowCasterSortItem* last,
                        int64_t budget)
{
    const int64_t count = last - first + 1;
    if (count < kShadowSortInsertionItems)
    {
        SortShadowCasterItems(control, first, last, budget);
        return;
    }
    // The counter starts at -1, so the first claim gets slot 0, and with a limit of 4 the fifth
    // claim gets 4 and is refused. The atomic add gives each slot to one thread, which may then
    // fill it without a lock.
    const int32_t slot = std::atomic_ref<int32_t>(control.subSortCounter).fetch_add(1, std::memory_order_seq_cst) + 1;
    if (slot < 0 || slot >= control.subSortLimit)
    {
        // Sets the counter back to the limit so that refused claims cannot drive it up without
        // end. It never falls below the limit again, so no slot is handed out twice.
        std::atomic_ref<int32_t>(control.subSortCounter).store(control.subSortLimit, std::memory_order_seq_cst);
        SortShadowCasterItems(control, first, last, budget);
        return;
    }
    ShadowCasterSortControl::SubSort& sub = control.slots[slot];
    sub.owner = &control;
    sub.first = first;
    sub.last = last;
    sub.count = budget;
    // The slot must be complete before this call, as the job may start at once on another thread.
    ScheduleJob(sub.fence, &ShadowSubSortJobFunc, &sub);
}

// Puts the device's world and view matrices back on every way out of the caster pass, early
// returns included. Depth bias and forced culling are not saved: they go back to zero and to no
// override. Copying is forbidden because a copy would restore the state a second time.
class ShadowDeviceStateScope
{
public:
    explicit ShadowDeviceStateScope(GfxDevice& device)
        : m_Device(device), m_World(device.GetWorldMatrix()), m_View(device.GetViewMatrix())
    {
    }
    ~ShadowDeviceStateScope()
    {
        m_Device.SetViewMatrix(m_View);
        m_Device.SetWorldMatrix(m_World);
        m_Device.SetGlobalDepthBias(0.0f, 0.0f);
        m_Device.SetForceCullMode(kCullUnknown);
    }
    ShadowDeviceStateScope(const ShadowDeviceStateScope&) = delete;
    ShadowDeviceStateScope& operator=(const ShadowDeviceStateScope&) = delete;

private:
    GfxDevice& m_Device;
    Matrix4x4f m_World;
    Matrix4x4f m_View;
};

// LOD fades of one batch: same sign; fading out within 1e-6; fading in by
// sixteenths.
bool ShadowFadeClassesMatch(float a, float b)
{
    const int signA = (a > 0.0f) - (a < 0.0f);
    const int signB = (b > 0.0f) - (b < 0.0f);
    if (signA != signB)
        return false;
    if (signA < 0)
        return std::fabs(a - b) <= 1e-6f;
    // Fades of 0.51 and 0.55 both fall in step 8 and match, while 0.55 and 0.57 fall in steps 8
    // and 9 and split the batch. Two zero fades match as well.
    return int(a * 16.0f) == int(b * 16.0f);
}

// Applies the pass with the union of the caller's keywords and the material's. The default context
// is shared, so its keywords are saved first and put back after, or one material's keywords would
// leak into whatever is applied next.
const VertexChannelBindings* ApplyShadowCasterPass(Tessary::Pass& pass, ShaderKeywordSet& keywords,
                                                   const SharedMaterialData& material, Shader* shader,
                                                   int32_t passIndex)
{
    ShaderPassContext& context = GetDefaultPassContext();
    const ShaderKeywordSet saved = context.keywords;
    context.keywords = keywords;
    context.keywords.SetWord(0, keywords.GetWord(0) | material.keywords.GetWord(0));
    context.keywords.SetWord(1, keywords.GetWord(1) | material.keywords.GetWord(1));
    const VertexChannelBindings* channels =
        pass.ApplyPass(uint32_t(material.renderStateKey), &material.properties, context, shader, passIndex);
    context.keywords = saved;
    return channels;
}
}

// Packs the sort order from the top bit down: two-sided flag in bit 63, 31 bits of material hash,
// 16 bits of sorting value, and depth in the low 14 bits. Two-sided with hash 5, sorting value 2
// and depth 0.5 gives 0x8000000500021FFF. The upper 32 bits thus hold exactly what
// RenderShadowCasters compares for a batch, so changing the layout means changing that test.
uint64_t MakeShadowCasterSortKey(bool twoSided, uint32_t materialHash, uint32_t sortingValue, float depth)
{
    // A NaN or infinite depth would make the conversion to an integer undefined, so it counts as
    // 0, and the rest is clamped to fit its bits.
    const float d = std::clamp(std::isfinite(depth) ? depth : 0.0f, 0.0f, 1.0f);
    return (uint64_t(twoSided ? 1 : 0) << 63) | (uint64_t(materialHash & 0x7FFFFFFFu) << 32) |
           (uint64_t(sortingValue & 0xFFFFu) << 16) | uint64_t(uint32_t(d * 16383.0f) & 0x3FFFu);
}

// The whole part of log2(count), less 5, held between 0 and 4: 63 items get no helper job, 64 get
// one, 1000 get four. This limit is what bounds the slot index in HandOffShadowItems, so the upper
// value may not exceed the slots in the control.
int32_t GetShadowCasterSubSortLimit(int64_t count)
{
    if (count <= 1)
        return 0;
    int32_t log = 0;
    while ((int64_t(1) << (log + 1)) <= count)
        ++log;
    return std::clamp(log - 5, 0, 4);
}

// Walks the queue once and appends an entry for each node that has something to draw, with its
// draws side by side in casterDraws. Nodes without a usable shadow caster pass leave no trace. For
// directional lights it also grows the box around casters inside the camera's own view.
void BuildShadowCasterDrawList(ShadowMapJobHeader& header)
{
    const ShadowCullData& cullData = header.cullData;
    const SceneCullingParameters* parameters = cullData.cullingParameters;
    const bool directional = header.lightType == kLightDirectional;
    RenderNodeQueue& queue = header.nodeQueue;
    const SceneNodeList* nodeLists = parameters != nullptr ? parameters->nodeLists : nullptr;
    Vector4f viewPlanes[8];
    // Uses the camera planes, which reach to the far clip, not the planes cut at the shadow
    // distance.
    const int32_t viewPlaneCount = PrepareOptimizedPlanes(cullData.cameraPlanes, 6, viewPlanes);
    header.casterEntries.reserve(header.casterEntries.size() + size_t(queue.GetNodeCount()));
    header.casterDraws.reserve(header.casterDraws.size() + size_t(queue.GetNodeCount()));
    // Casters mostly share materials: the last one's draw, looked up once.
    const SharedMaterialData* lastMaterial = nullptr;
    int32_t lastTagValue = 0;
    Shader* lastShader = nullptr;
    int32_t lastSubshader = -1;
    // The in-view box grows here by plain comparisons (a NaN bound is left
    // out, as the box's own min and max leave it).
    Vector3f inViewMin = header.inViewCasterBox.m_Min;
    Vector3f inViewMax = header.inViewCasterBox.m_Max;
    for (int32_t k = 0; k < queue.GetNodeCount(); ++k)
    {
        // 1. The node names its list and index: the bounds culling used.
        const RenderNode& node = queue.GetNode(k);
        const uint32_t list = node.callerValues[0];
        const uint32_t index = node.callerValues[1];
        const AABB* bounds = &node.worldBounds;
        // The two caller values are trusted as an address only after both are checked against the
        // lists; otherwise the node's own bounds and a fade of 0 are used.
        const bool listed = nodeLists != nullptr && list < uint32_t(kCullingNodeListCount) &&
                            index < uint32_t(nodeLists[list].count);
        if (listed && nodeLists[list].bounds != nullptr)
            bounds = &nodeLists[list].bounds[index];
        // The fade its renderer draws with in the camera's view: a
        // cross-fading level casts a fading shadow, not a full one.
        const float lodFade = listed && nodeLists[list].nodes != nullptr
                                  ? GetSceneNodeLODFade(nodeLists[list].nodes[index], parameters->lodData,
                                                        parameters->lodSetCount)
                                  : 0.0f;
        // 2.
        const bool inView = directional && IntersectAABBOptimizedPlanes(*bounds, viewPlanes, viewPlaneCount);
        // 3.
        const RenderNodeMaterial* materials = queue.DataAt<RenderNodeMaterial>(node.materialTableOffset);
        const int32_t* subsets = queue.DataAt<int32_t>(node.subsetTableOffset);
        // Remembered so that the check after the loop can tell whether this node added any draws.
        const uint64_t firstDraw = header.casterDraws.size();
        for (int32_t m = 0; m < node.materialCount; ++m)
        {
            SharedMaterialData* material = materials[m].sharedData;
            Shader* materialShader = material != nullptr ? material->shader : nullptr;
            if (materialShader == nullptr)
                continue;
            // The tag value belongs to the cached result as well, because the same material can
            // resolve to another subshader under a different tag.
            if (material != lastMaterial || materials[m].tagValue != lastTagValue)
            {
                lastMaterial = material;
                lastTagValue = materials[m].tagValue;
                lastShader = cullData.replacementShader != nullptr ? cullData.replacementShader : materialShader;
                lastSubshader = GetReplacementSubshaderIndex(materialShader, cullData.replacementShader,
                                                             cullData.replacementTag, materials[m].tagValue);
                int32_t passIndex = 0;
                // A subshader without a shadow caster pass is stored as -1, so that later nodes
                // with the same material skip it without another lookup.
                if (lastSubshader >= 0 && lastShader->GetShadowCasterPass(lastSubshader, &passIndex) == nullptr)
                    lastSubshader = -1;
            }
            if (lastSubshader < 0)
                continue;
            header.casterDraws.push_back(ShadowCasterDraw{subsets[m], lastSubshader, lastShader, material});
        }
        // 4.
        if (header.casterDraws.size() == firstDraw)
            continue;
        // Stores the address of the bounds, not a copy. The mask of 1 selects the entry for index
        // 0, and the draw range is half open.
        header.casterEntries.push_back(ShadowCasterEntry{bounds, lodFade, k, 1, firstDraw, header.casterDraws.size()});
        if (inView)
        {
            const Vector3f low = bounds->GetCenter() - bounds->GetExtent();
            const Vector3f high = bounds->GetCenter() + bounds->GetExtent();
            inViewMin.x = low.x < inViewMin.x ? low.x : inViewMin.x;
            inViewMin.y = low.y < inViewMin.y ? low.y : inViewMin.y;
            inViewMin.z = low.z < inViewMin.z ? low.z : inViewMin.z;
            inViewMax.x = high.x > inViewMax.x ? high.x : inViewMax.x;
            inViewMax.y = high.y > inViewMax.y ? high.y : inViewMax.y;
            inViewMax.z = high.z > inViewMax.z ? high.z : inViewMax.z;
        }
    }
    header.inViewCasterBox.m_Min = inViewMin;
    header.inViewCasterBox.m_Max = inViewMax;
}

// Sorts the inclusive range by key: quicksort while the part is long and budget remains, then heap
// sort or insertion sort for what is left. Equal keys may end up in any order.
void SortShadowCasterItems(ShadowCasterSortControl& control, ShadowCasterSortItem* first, ShadowCasterSortItem* last,
                           int64_t budget)
{
    // 1.
    while (last - first + 1 >= kShadowSortInsertionItems && budget > 0)
    {
        // Above 64 items the pivot is the median of three medians taken from the start, middle and
        // end, which copes better with partly ordered input. The pivot is a copy, since
        // partitioning moves the items.
        const int64_t count = last - first + 1;
        ShadowCasterSortItem* middle = first + count / 2;
        ShadowCasterSortItem pivot;
        if (count > 64)
        {
            const int64_t step = count / 8;
            pivot = MedianOfThreeShadowItems(MedianOfThreeShadowItems(first[0], first[step], first[2 * step]),
                                             MedianOfThreeShadowItems(middle[-step], middle[0], middle[step]),
                                             MedianOfThreeShadowItems(last[-2 * step], last[-step], last[0]));
        }
        else
        {
            pivot = MedianOfThreeShadowItems(*first, *middle, *last);
        }
        // Smaller keys before the split, the others from it on.
        ShadowCasterSortItem* split =
            std::partition(first, last + 1, [&pivot](const ShadowCasterSortItem& item) { return item.key < pivot.key; });
        // Nothing is smaller than the pivot, so this split would make no progress. Casters with
        // the same material, order and depth have equal keys, and without this branch the loop
        // would partition them in vain until the budget ran out.
        if (split == first)
        {
            // Every key is at least the pivot: move the pivot's equals first.
            split = std::partition(first, last + 1,
                                   [&pivot](const ShadowCasterSortItem& item) { return !(pivot.key < item.key); });
            // The items before the new split all equal the pivot and are in place; if that is the
            // whole part, the work is done.
            if (split > last)
                return;  // all equal
            first = split;
            budget = budget / 4 + budget / 2;
            continue;
        }
        // About three quarters remain after each split, 1000 becoming 750 and 1 becoming 0, so
        // badly chosen pivots end in heap sort instead of quadratic time.
        budget = budget / 4 + budget / 2;
        // 2. The smaller part is handed off, the larger goes on here.
        if (split - first < last - split + 1)
        {
            HandOffShadowItems(control, first, split - 1, budget);
            first = split;
        }
        else
        {
            HandOffShadowItems(control, split, last, budget);
            last = split - 1;
        }
    }
    if (last <= first)
        return;
    // 3.
    if (last - first + 1 >= kShadowSortInsertionItems)
    {
        auto keyLess = [](const ShadowCasterSortItem& a, const ShadowCasterSortItem& b) { return a.key < b.key; };
        std::make_heap(first, last + 1, keyLess);
        std::sort_heap(first, last + 1, keyLess);
        return;
    }
    // 4.
    InsertionSortShadowItems(first, last);
}

// The control lives on this stack frame and the jobs write into items, so neither may be given up
// before every slot's fence has been waited for.
void SortShadowCasterItemsAndWait(ShadowCasterSortItem* items, int64_t count)
{
    if (count < 2)
        return;
    ShadowCasterSortControl control;
    control.subSortLimit = GetShadowCasterSubSortLimit(count);
    control.subSortCounter = -1;
    SortShadowCasterItems(control, items, items + count - 1, count);
    // Going up through the slots also catches nested jobs: the counter only hands out rising
    // numbers, so a job in slot 1 can fill only slots above it, and their fences are set by the
    // time its own wait ends.
    for (ShadowCasterSortControl::SubSort& slot : control.slots)
        SyncJobFence(slot.fence);
}

// Draws the casters selected by bit index of their entries' masks. A first pass counts the draws
// so that the item buffer fits exactly, the second fills and sorts it, and the third draws it
// batch by batch.
void RenderShadowCasters(int32_t index, ShaderKeywordSet& keywords, ShaderPropertySheet& properties,
                         const dynamic_array<ShadowCasterEntry>& entries, const dynamic_array<ShadowCasterDraw>& draws,
                         RenderNodeQueue& queue, const ShadowCullData& cullData)
{
    (void)properties;
    GfxDevice& device = GetGfxDevice();
    // 1.
    ShadowDeviceStateScope state(device);
    int64_t count = 0;
    for (const ShadowCasterEntry& entry : entries)
        if ((entry.mask & (1 << index)) != 0)
            count += int64_t(entry.endDraw - entry.firstDraw);
    if (count == 0)
        return;
    alignas(16) uint8_t stackItems[kShadowSortStackBytes];
    const size_t bytes = size_t(count) * sizeof(ShadowCasterSortItem);
    // Short lists stay on the stack and avoid an allocation.
    ShadowCasterSortItem* items = bytes < kShadowSortStackBytes
                                      ? reinterpret_cast<ShadowCasterSortItem*>(stackItems)
                                      : static_cast<ShadowCasterSortItem*>(TAVIX_MALLOC(kMemTempAlloc, bytes));
    int64_t n = 0;
    for (size_t e = 0; e < entries.size(); ++e)
    {
        const ShadowCasterEntry& entry = entries[e];
        if ((entry.mask & (1 << index)) == 0)
            continue;
        const RenderNode& node = queue.GetNode(entry.node);
        Vector3f clip;
        float depth = 0.0f;
        // A centre that cannot be projected sorts with depth 0; it is still drawn.
        if (cullData.viewProjMatrix.PerspectiveMultiplyPoint3(entry.bounds->GetCenter(), clip))
            depth = clip.z;
        const bool twoSided = (node.flags & kRenderNodeTwoSidedShadows) != 0;
        for (uint64_t d = entry.firstDraw; d < entry.endDraw; ++d)
        {
            const SharedMaterialData* material = draws[size_t(d)].material;
            // One item per draw, so a node with three usable materials takes part three times and
            // its draws may land in different batches.
            items[n++] = ShadowCasterSortItem{
                MakeShadowCasterSortKey(twoSided, uint32_t(material != nullptr ? material->valuesHash : 0),
                                        uint32_t(node.drawOrder), depth),
                int32_t(e), d};
        }
    }
    // 2.
    SortShadowCasterItemsAndWait(items, n);

    // 4.
    device.SetGlobalDepthBias(1.0f, 1.0f);
    // Gives the keywords and the device a known fade before the first batch, matching the initial
    // previousFade.
    SetLODFade(device, keywords, 0.0f);
    DrawBatcher batcher;
    batcher.SetNodeQueue(&queue);
    // 5.
    bool started = false;
    uint32_t previousUpper = 0;
    int32_t previousHash = 0;
    float previousFade = 0.0f;
    int32_t cullMode = kCullUnknown;
    const VertexChannelBindings* channels = nullptr;
    for (int64_t i = 0; i < n; ++i)
    {
        const ShadowCasterSortItem& item = items[i];
        const ShadowCasterEntry& entry = entries[size_t(item.entryIndex)];
        const ShadowCasterDraw& draw = draws[size_t(item.drawIndex)];
        RenderNode& node = queue.GetNode(entry.node);
        BaseRenderer* renderer = node.renderer;
        // Brought up to date before the transform data is read for the batcher further down.
        if (renderer != nullptr)
            renderer->RefreshTransformInfo();
        const int32_t hash = node.customPropertyHash;
        const uint32_t upper = uint32_t(item.key >> 32);
        // Sorting value and depth are left out of the comparison: they order draws inside a batch
        // without breaking it. The property hash and the fade are not in the key, so they are
        // compared on their own.
        const bool sameBatch = started && upper == previousUpper && hash == previousHash &&
                               ShadowFadeClassesMatch(entry.lodFade, previousFade);
        if (sameBatch)
        {
            // The state applied for the batch still holds, but such a shader must not have its
            // draws merged, so what is pending goes out first.
            if (draw.shader->IsBatchingDisabled(entry.lodFade))
                batcher.Flush();
        }
        else
        {
            // Pending draws belong to the old state and have to leave before any of it changes
            // below.
            batcher.Flush();
            started = true;
            previousUpper = upper;
            previousHash = hash;
            previousFade = entry.lodFade;
            SetLODFade(device, keywords, entry.lodFade);
            const int32_t wanted = (node.flags & kRenderNodeTwoSidedShadows) != 0 ? kCullOff : kCullUnknown;
            // The override is set only when it changes. Two-sided casters sort together through
            // the top key bit, so it changes rarely.
            if (wanted != cullMode)
            {
                device.SetForceCullMode(wanted);
                cullMode = wanted;
            }
            // Particle renderers (kinds 5 to 8) take no normal bias.
            BuiltinParamValues& builtins = device.GetBuiltinParamValues();
            // Kept so that the zeroed z component lasts only while this pass is applied; the next
            // batch reads the full bias again.
            const Vector4f bias = builtins.GetVectorParam(kShaderVecLightShadowBias);
            const bool noNormalBias = node.rendererKind >= 5 && node.rendererKind <= 8;
            if (noNormalBias)
                builtins.SetVectorParam(kShaderVecLightShadowBias, Vector4f(bias.x, bias.y, 0.0f, bias.w));
            int32_t passIndex = 0;
            // The draw keeps only the shader and subshader, so the pass is looked up again, once
            // per batch.
            Tessary::Pass* pass = draw.shader->GetShadowCasterPass(draw.subshader, &passIndex);
            channels = pass != nullptr && draw.material != nullptr
                           ? ApplyShadowCasterPass(*pass, keywords, *draw.material, draw.shader, passIndex)
                           : nullptr;
            if (noNormalBias)
                builtins.SetVectorParam(kShaderVecLightShadowBias, bias);
        }
        // The channels come from the batch's first draw, so a null result leaves out the whole
        // batch, not just one item.
        if (channels == nullptr)
            continue;
        // Nodes without a renderer are drawn from their queued data instead.
        if (renderer != nullptr)
            batcher.AddRenderer(*renderer, renderer->GetTransformInfoData(), draw.submesh, channels);
        else
            batcher.AddQueuedNode(entry.node, draw.submesh, channels);
    }
    // 6.
    batcher.Flush();
    // Comparing the pointer tells which buffer was used, so this stays right if the size limit
    // changes.
    if (items != reinterpret_cast<ShadowCasterSortItem*>(stackItems))
        TAVIX_FREE(kMemTempAlloc, items);
}
