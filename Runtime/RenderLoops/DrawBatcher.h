#pragma once
// DrawBatcher: every render loop draws through one batcher per run. It
// gathers consecutive draws that share the applied pass's channel set and
// the renderer kind and hands them to the renderer as one multi-draw; a
// renderer that cannot batch draws at once. The batcher is also the
// property sheet of the per-draw built-in values (lightmap scale-offsets,
// ambient probe, reflection probes): the state objects below write them
// only when they change, flushing the pending draws first so that those
// keep the values they were added with, and the next draw hands the sheet
// to the device.
//
// Threads: the thread that runs the loop; one batcher per loop run, made on
// the stack and flushed before it goes.

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

class BaseRenderer;
class GfxDevice;
class Material;
class RenderNodeQueue;
class Shader;
class ShaderKeywordSet;
struct RenderItem;
struct TransformInfo;
struct VertexChannelBindings;
struct ForwardLightSet;
class BuiltinParamValues;

namespace Tessary
{
class Pass;
}

// One pending draw. nodeIndex -1: a renderer added directly.
struct BatchInstance
{
    Matrix4x4f worldMatrix;
    BaseRenderer* renderer = nullptr;
    int32_t nodeIndex = -1;
    int32_t subsetIndex = 0;
    uint32_t transformType = 0;
};

// What a renderer's multi-draw receives.
struct BatchDrawDescriptor
{
    const BatchInstance* instances;
    int32_t count;
    uint8_t dynamicBatching;  // the build's dynamic batching, when the batcher allows it
};

class DrawBatcher : public ShaderPropertySheet
{
public:
    explicit DrawBatcher(void* userData = nullptr);
    ~DrawBatcher() override;

    void AddRenderer(BaseRenderer& renderer, const TransformInfo& transform, int32_t subsetIndex,
                     const VertexChannelBindings* channels);
    // Nodes of the render node queue; nothing without a queue.
    void AddQueuedNode(int32_t nodeIndex, int32_t subsetIndex, const VertexChannelBindings* channels);
    void DrawQueuedNodeNow(int32_t nodeIndex, int32_t subsetIndex, const VertexChannelBindings* channels);
    void DrawRendererNow(BaseRenderer& renderer, const TransformInfo& transform, int32_t subsetIndex,
                         const VertexChannelBindings* channels);
    void Flush();
    // Room for count pending draws: a loop that knows how many it may add
    // grows the list once instead of doubling it (and copying) as it goes.
    // Named apart from the property sheet's Reserve (room for per-draw
    // values), which a plain Reserve here would hide from the probe states.
    void ReserveInstances(size_t count) { m_Instances.reserve(count); }

    void SetNodeQueue(RenderNodeQueue* queue) { m_NodeQueue = queue; }
    void SetDynamicBatchingAllowed(bool allowed) { m_DynamicBatchingAllowed = allowed ? 1 : 0; }
    int32_t GetPendingCount() const { return int32_t(m_Instances.size()); }
    GfxDevice& GetDevice() const { return *m_Device; }
    BuiltinParamValues& GetBuiltinValues() const { return *m_BuiltinValues; }
    void* GetUserData() const { return m_UserData; }

    // A built-in vector: into the device's block and into the sheet.
    void WriteBuiltinVector(int32_t vectorIndex, const Vector4f& value);

    // The batcher lives on the stack; a reference count never reaches it.
    void DeleteSelf() override {}

private:
    void ApplyPerDrawProperties();
    void DrawInstance(const BatchInstance& instance, const VertexChannelBindings& channels);
    bool Switch(const VertexChannelBindings* channels, int32_t rendererKind, bool batchable);

    GfxDevice* m_Device;
    BuiltinParamValues* m_BuiltinValues;
    dynamic_array<BatchInstance> m_Instances;
    const VertexChannelBindings* m_Channels = nullptr;
    uint8_t m_RendererKind = 0;
    uint8_t m_DynamicBatchingAllowed = 1;
    void* m_UserData;
    RenderNodeQueue* m_NodeQueue = nullptr;
};

// "tavix_LODFade" through the device and the two fade keywords.
void SetLODFade(GfxDevice& device, ShaderKeywordSet& keywords, float fade);
// The w component of "tavix_WorldTransformParams".
void SetMirrorSign(GfxDevice& device, bool mirrored);

// What consecutive draws must share to be batched.
struct BatchKey
{
    Material* material;
    Shader* shader;
    int32_t propertyBlockHash;
    uint32_t subshaderWord;  // item bits 0-14, mirror bit 15, receives-shadows bit 16
    uint32_t lightmapIndices;
    float lodFade;
    // The forward loop's additions.
    const Tessary::Pass* pass;
    const ForwardLightSet* lightSet;
};

void BuildBatchKey(BatchKey& key, const RenderItem& item);
// LOD fades batch together by sixteenths (fading in) or within 1e-6
// (fading out); 0 only with 0.
bool LodFadesMatch(float a, float b);
bool BatchKeysDiffer(const BatchKey& a, const BatchKey& b);
bool CanShareBatch(const BatchKey* a, const BatchKey* b);

// The lightmap scale-offsets of the draw.
class LightmapSTState
{
public:
    void Init(DrawBatcher& batcher, void* userData);
    void Apply(const BaseRenderer& renderer, int32_t rendererSortValue);

private:
    DrawBatcher* m_Batcher = nullptr;
    bool m_Identity = false;
};

// One reflection of a renderer: the probe's box (centre, half-sizes), its
// cubemap's texture ID and decode values, its position with the box
// projection flag (1 or 0) as the fourth value.
struct ReflectionProbeSlot
{
    float centre[3];
    float extents[3];
    int32_t textureID;
    float decodeValues[4];
    float position[4];
};

// A renderer's reflection probes, blended from slot 0 towards slot 1 by
// blend; compared as a whole, byte for byte.
struct ReflectionProbeRecord
{
    ReflectionProbeSlot slots[2];
    float blend;
};

class ReflectionProbeState
{
public:
    void Init(DrawBatcher& batcher, void* userData);
    // The caller applies only a record that differs from GetLast.
    void Apply(const ReflectionProbeRecord& record);
    const ReflectionProbeRecord& GetLast() const { return m_Last; }

private:
    DrawBatcher* m_Batcher = nullptr;
    ReflectionProbeRecord m_Last = {};
};

// The ambient probe: 27 spherical-harmonics coefficients, 9 per channel.
class AmbientProbeState
{
public:
    enum { kCoefficientCount = 27 };
    void Init(DrawBatcher& batcher, void* userData);
    // The caller applies only values that differ from GetLast.
    void Apply(const float* coefficients);
    const float* GetLast() const { return m_Last; }
    const float* GetZero() const { return m_Zero; }

private:
    DrawBatcher* m_Batcher = nullptr;
    float m_Zero[kCoefficientCount] = {};
    float m_Last[kCoefficientCount] = {};
};
