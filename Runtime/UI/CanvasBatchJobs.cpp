#include "Runtime/UI/CanvasBatchJobs.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#if defined(TAVIX_SIMD_SSE2)
#include <emmintrin.h>
#endif

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/VertexChannelLayout.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/UI/CanvasData.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace UI
{
namespace
{
const uint32_t kMinEntriesPerRange = 1024;
const int32_t kMaxRanges = 16;
const int32_t kSlotsPerEntry = kMaxCanvasSubMeshes;
// Totals past these are damaged counts, not geometry: no buffer is made.
const uint64_t kMaxBufferBytes = 0x7FFFFFFF;

struct RangeResult
{
    int32_t visible;
    uint64_t vertices;
    uint64_t indices;
};

// Everything the chain shares, in job memory; the geometry job frees it.
// The device hands the geometry job the address of its first member.
struct CanvasBuildJob
{
    GeometryJobData output;
    CanvasBatchData* batchData;
    const CanvasRenderEntry* entries;
    CanvasBatchEntry* batchEntries;  // entry count x 8 slots, freed by the sort
    CanvasBatchEntry* sorted;        // freed by the batch build
    CanvasDrawItem* drawItems;       // freed by the geometry job
    int32_t entryCount;
    int32_t count;  // visible batch entries after the combine
    uint64_t vertexSum;
    uint64_t indexSum;
    ColorRGBAf tint;
    bool screenSpace;
    bool linear;
    int32_t rangeCount;
    JobRange ranges[kMaxRanges];
    RangeResult results[kMaxRanges];
};
static_assert(offsetof(CanvasBuildJob, output) == 0);

template<class T>
T* AllocateJobArray(size_t count)
{
    return count != 0 ? static_cast<T*>(TAVIX_MALLOC_NULL(kMemTempJobAlloc, count * sizeof(T))) : nullptr;
}

void FreeJobMemory(void* memory)
{
    if (memory != nullptr)
        TAVIX_FREE(kMemTempJobAlloc, memory);
}

// ---------------------------------------------------------------------------
// Expansion and combine

bool HasDrawableRect(const CanvasRenderEntry& entry)
{
    // NaN fails both comparisons, so a damaged rectangle is empty too.
    return entry.rect.x < -entry.rect.z && entry.rect.y < -entry.rect.w;
}

void ExpandRange(void* userData, uint32_t rangeIndex)
{
    CanvasBuildJob& job = *static_cast<CanvasBuildJob*>(userData);
    const JobRange& range = job.ranges[rangeIndex];
    CanvasBatchEntry* slots = job.batchEntries + range.start * kSlotsPerEntry;
    RangeResult result{0, 0, 0};
    // Neighbouring entries mostly share a material; the table is asked once
    // per change, under the object mutex as any thread but the main one must.
    int32_t checkedMaterial = 0;
    bool checkedLoaded = false;
    // References to one mesh are taken once per run of slots drawing it:
    // the count is shared with every other range, and one atomic step per
    // slot makes the workers fight over its cache line.
    SharedMeshData* heldMesh = nullptr;
    int32_t heldReferences = 0;
    for (uint64_t e = range.start; e < range.start + range.count; ++e)
    {
        const CanvasRenderEntry& entry = job.entries[e];
        const int32_t pairCount = std::min(entry.pairCount, kMaxCanvasSubMeshes);
        const int32_t pairs = entry.nestedCanvas ? 1 : std::max(pairCount, 1);
        for (int32_t pair = 0; pair < pairs; ++pair)
        {
            CanvasBatchEntry& slot = slots[result.visible];
            const bool inPairs = pair < pairCount;
            slot.material = inPairs ? entry.materials[pair] : 0;
            slot.texture = entry.texture;
            slot.sharedMesh = entry.sharedMesh;
            slot.subMesh = inPairs ? entry.subMeshes[pair] : SubMesh();
            if (!inPairs)
                slot.subMesh.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
            slot.matrix = entry.matrix;
            slot.rect = entry.rect;
            slot.negatedRect = entry.negatedRect;
            slot.canvasBounds = entry.canvasBounds;
            slot.color = entry.color;
            slot.inheritedAlpha = entry.inheritedAlpha;
            slot.clipRect = entry.clipRect;
            slot.alphaTexture = entry.alphaTexture;
            slot.rectClipping = entry.rectClipping;
            slot.nestedCanvas = entry.nestedCanvas;
            slot.flat = entry.flat;
            slot.cull = entry.cull;

            bool visible = entry.nestedCanvas;
            if (!visible)
            {
                visible = (!job.screenSpace || HasDrawableRect(entry)) && entry.sharedMesh != nullptr &&
                          slot.subMesh.vertexCount != 0 && slot.subMesh.indexCount != 0 && !entry.cull &&
                          entry.inheritedAlpha > 0.0f && entry.color.a > 0.0f && slot.material != 0;
                if (visible && slot.material != checkedMaterial)
                {
                    ObjectMutexLock lock;
                    checkedMaterial = slot.material;
                    checkedLoaded = FindLiveObject(slot.material) != nullptr;
                }
                visible = visible && checkedLoaded;
            }
            slot.visible = visible;
            if (!visible)
                continue;  // the next pair overwrites this slot
            if (!entry.nestedCanvas)
            {
                if (entry.sharedMesh != heldMesh)
                {
                    if (heldReferences != 0)
                        heldMesh->AddRef(heldReferences);
                    heldMesh = entry.sharedMesh;
                    heldReferences = 0;
                }
                ++heldReferences;
                result.vertices += slot.subMesh.vertexCount;
                result.indices += slot.subMesh.indexCount;
            }
            slot.index = result.visible++;
        }
    }
    if (heldReferences != 0)
        heldMesh->AddRef(heldReferences);
    job.results[rangeIndex] = result;
}

void CombineRanges(void* userData)
{
    CanvasBuildJob& job = *static_cast<CanvasBuildJob*>(userData);
    int32_t count = 0;
    job.vertexSum = job.indexSum = 0;
    for (int32_t r = 0; r < job.rangeCount; ++r)
    {
        const RangeResult& result = job.results[r];
        CanvasBatchEntry* source = job.batchEntries + job.ranges[r].start * kSlotsPerEntry;
        CanvasBatchEntry* target = job.batchEntries + count;
        // Ranges move down, never up, so each move reads what is not yet
        // overwritten.
        if (source != target && result.visible != 0)
            std::memmove(static_cast<void*>(target), source, size_t(result.visible) * sizeof(CanvasBatchEntry));
        for (int32_t i = 0; i < result.visible; ++i)
            target[i].index = count + i;
        count += result.visible;
        job.vertexSum += result.vertices;
        job.indexSum += result.indices;
    }
    job.count = count;
}

// ---------------------------------------------------------------------------
// Sort and batch build

void SortJob(void* userData)
{
    CanvasBuildJob& job = *static_cast<CanvasBuildJob*>(userData);
    job.sorted = AllocateJobArray<CanvasBatchEntry>(size_t(job.count));
    if (job.sorted != nullptr)
        SortCanvasBatchEntries(job.batchEntries, job.sorted, job.count);
    else if (job.count != 0)
    {
        // Nothing can be drawn; the references taken must still go.
        for (int32_t i = 0; i < job.count; ++i)
            if (!job.batchEntries[i].nestedCanvas && job.batchEntries[i].sharedMesh != nullptr)
                job.batchEntries[i].sharedMesh->Release();
        job.count = 0;
    }
    FreeJobMemory(job.batchEntries);
    job.batchEntries = nullptr;
}

void BatchBuildJob(void* userData)
{
    CanvasBuildJob& job = *static_cast<CanvasBuildJob*>(userData);
    job.drawItems = AllocateJobArray<CanvasDrawItem>(size_t(job.count));
    if (job.drawItems != nullptr)
        BuildCanvasBatches(*job.batchData, job.sorted, job.drawItems, job.count, job.tint);
    else
    {
        for (int32_t i = 0; i < job.count; ++i)
            if (!job.sorted[i].nestedCanvas && job.sorted[i].sharedMesh != nullptr)
                job.sorted[i].sharedMesh->Release();
        job.count = 0;
    }
    FreeJobMemory(job.sorted);
    job.sorted = nullptr;
}

// ---------------------------------------------------------------------------
// Geometry

// Byte to [0, 1], and the same through the sRGB curve: the colour of
// every vertex passes one of these.
struct ByteToFloatTables
{
    float gamma[256];
    float linear[256];
    ByteToFloatTables()
    {
        for (int32_t i = 0; i < 256; ++i)
        {
            gamma[i] = float(i) / 255.0f;
            linear[i] = GammaToLinearSpace(gamma[i]);
        }
    }
};
const ByteToFloatTables& GetByteToFloatTables()
{
    static const ByteToFloatTables tables;
    return tables;
}

// One source channel of the mesh; a channel in a format the canvas does not
// read is treated as missing and gets its default.
struct ChannelReader
{
    const uint8_t* address = nullptr;
    uint32_t stride = 0;
    uint32_t dimension = 0;
    uint8_t format = kChannelFormatFloat;

    ChannelReader() = default;
    ChannelReader(const VertexData& data, int32_t channel)
    {
        const VertexChannelIterator it = data.GetChannelIterator(channel, 0);
        const ChannelInfo& info = data.GetChannel(channel);
        format = info.format;
        const bool readable = format == kChannelFormatFloat || (format == kChannelFormatColor && info.dimension == 4);
        if (it.address != nullptr && readable)
        {
            address = it.address;
            stride = it.stride;
            dimension = info.dimension;
        }
    }
    // Up to kWant floats of vertex r over out's defaults; the common case
    // (a channel of at least kWant floats) is one fixed-size copy.
    template<uint32_t kWant>
    void ReadFloats(uint32_t r, float* out) const
    {
        if (address == nullptr || format != kChannelFormatFloat)
            return;
        const uint8_t* source = address + size_t(r) * stride;
        if (dimension >= kWant)
            std::memcpy(out, source, kWant * sizeof(float));
        else
            std::memcpy(out, source, dimension * sizeof(float));
    }
    ColorRGBA32 ReadColor(uint32_t r) const
    {
        if (address == nullptr)
            return ColorRGBA32(255, 255, 255, 255);
        if (format == kChannelFormatColor)
        {
            ColorRGBA32 color;
            std::memcpy(&color, address + size_t(r) * stride, 4);
            return color;
        }
        ColorRGBAf color(1, 1, 1, 1);
        ReadFloats<4>(r, &color.r);
        return ColorRGBA32(color);
    }
};

struct CanvasVertex
{
    float position[3];
    float normal[3];
    ColorRGBA32 color;
    float uv0[2];
    float uv1[2];
    float tangent[4];
};
static_assert(sizeof(CanvasVertex) == kCanvasVertexSize);

// 0 for NaN and at or below 0, 255 at or above 1. Branch-free (max, then
// min): the geometry job packs four of these a vertex.
uint8_t PackChannel(float v)
{
    v = v > 0.0f ? v : 0.0f;
    v = v < 1.0f ? v : 1.0f;
    return uint8_t(v * 255.0f + 0.5f);
}

// Whether the item's indices all lie in its own vertex range.
bool IndicesInRange(const uint16_t* indices, uint32_t count, uint32_t firstVertex, uint32_t vertexCount)
{
    for (uint32_t r = 0; r < count; ++r)
        if (uint32_t(indices[r]) - firstVertex >= vertexCount)
            return false;
    return true;
}

bool IsPlainFloats(const ChannelReader& channel, uint32_t want)
{
    return channel.address != nullptr && channel.format == kChannelFormatFloat && channel.dimension >= want;
}

// The six channels of one mesh, found once for the run of items that
// share it (most of a canvas draws a few meshes many times).
struct MeshChannels
{
    const SharedMeshData* mesh = nullptr;
    ChannelReader position, normal, color, uv0, uv1, tangent;
    bool plain = false;
    // Plain, in one stream, each channel at the canvas vertex's offset.
    bool canvasLayout = false;

    void Use(const SharedMeshData& source)
    {
        if (mesh == &source)
            return;
        mesh = &source;
        const VertexData& data = source.m_VertexData;
        position = ChannelReader(data, kShaderChannelVertex);
        normal = ChannelReader(data, kShaderChannelNormal);
        color = ChannelReader(data, kShaderChannelColor);
        uv0 = ChannelReader(data, kShaderChannelTexCoord0);
        uv1 = ChannelReader(data, kShaderChannelTexCoord1);
        tangent = ChannelReader(data, kShaderChannelTangent);
        plain = IsPlainFloats(position, 3) && IsPlainFloats(normal, 3) && IsPlainFloats(tangent, 4) &&
                IsPlainFloats(uv0, 2) && IsPlainFloats(uv1, 2) && color.address != nullptr &&
                color.format == kChannelFormatColor;
        const uint8_t* base = position.address;
        const uint32_t stride = position.stride;
        canvasLayout = plain && stride >= kCanvasVertexSize && normal.stride == stride && color.stride == stride &&
                       uv0.stride == stride && uv1.stride == stride && tangent.stride == stride &&
                       normal.address == base + offsetof(CanvasVertex, normal) &&
                       color.address == base + offsetof(CanvasVertex, color) &&
                       uv0.address == base + offsetof(CanvasVertex, uv0) &&
                       uv1.address == base + offsetof(CanvasVertex, uv1) &&
                       tangent.address == base + offsetof(CanvasVertex, tangent);
    }
};

// The vertices of one item. kPlain: every channel is present in the formats
// the canvas reads (floats of at least the wanted dimension, bytes for the
// colour), so each read is one fixed-size copy with no default to keep.
#if defined(TAVIX_SIMD_SSE2)
// The plain case with the three transforms and the colour in vector
// registers: each lane sums the same products in the same order as the
// scalar code, and the colour clamps and rounds as PackChannel does (max,
// min, multiply, add, truncate), so the bits are the same.
struct PlainVertexKernel
{
    __m128 m0, m1, m2, m3, n0, n1, n2, tint;
    const float* rgbTable;
    const float* alphaTable;

    PlainVertexKernel(const float* m, float scale, const ColorRGBAf& color, const float* rgb, const float* alpha)
        : rgbTable(rgb), alphaTable(alpha)
    {
        m0 = _mm_loadu_ps(m);
        m1 = _mm_loadu_ps(m + 4);
        m2 = _mm_loadu_ps(m + 8);
        m3 = _mm_loadu_ps(m + 12);
        // The normal matrix is the upper 3 x 3 times the scale, lane 3 zero.
        const __m128 xyz = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
        const __m128 scale4 = _mm_set1_ps(scale);
        n0 = _mm_and_ps(_mm_mul_ps(m0, scale4), xyz);
        n1 = _mm_and_ps(_mm_mul_ps(m1, scale4), xyz);
        n2 = _mm_and_ps(_mm_mul_ps(m2, scale4), xyz);
        tint = _mm_loadu_ps(&color.r);
    }

    // p, nr: (x, y, z, any); t: (x, y, z, w); uv: (uv0, uv1); colour: the
    // source's four bytes. The stores go in layout order, each 16 bytes wide
    // within the vertex's 60; a later store rewrites the lane an earlier one
    // spilled into.
    void Write(__m128 p, __m128 nr, __m128 t, __m128 uv, const uint8_t* colour, uint8_t* target) const
    {
        const __m128 transformed =
            _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(m0, _mm_shuffle_ps(p, p, _MM_SHUFFLE(0, 0, 0, 0))),
                                             _mm_mul_ps(m1, _mm_shuffle_ps(p, p, _MM_SHUFFLE(1, 1, 1, 1)))),
                                  _mm_mul_ps(m2, _mm_shuffle_ps(p, p, _MM_SHUFFLE(2, 2, 2, 2)))),
                       m3);
        const __m128 turned =
            _mm_add_ps(_mm_add_ps(_mm_mul_ps(n0, _mm_shuffle_ps(nr, nr, _MM_SHUFFLE(0, 0, 0, 0))),
                                  _mm_mul_ps(n1, _mm_shuffle_ps(nr, nr, _MM_SHUFFLE(1, 1, 1, 1)))),
                       _mm_mul_ps(n2, _mm_shuffle_ps(nr, nr, _MM_SHUFFLE(2, 2, 2, 2))));
        const __m128 tangent4 =
            _mm_add_ps(_mm_add_ps(_mm_mul_ps(n0, _mm_shuffle_ps(t, t, _MM_SHUFFLE(0, 0, 0, 0))),
                                  _mm_mul_ps(n1, _mm_shuffle_ps(t, t, _MM_SHUFFLE(1, 1, 1, 1)))),
                       _mm_mul_ps(n2, _mm_shuffle_ps(t, t, _MM_SHUFFLE(2, 2, 2, 2))));
        // The tangent's w goes over unchanged, into lane 3: (z, z, w, w), then
        // (x, y, z, w).
        const __m128 zw = _mm_shuffle_ps(tangent4, t, _MM_SHUFFLE(3, 3, 2, 2));
        const __m128 tangentOut = _mm_shuffle_ps(tangent4, zw, _MM_SHUFFLE(2, 0, 1, 0));
        __m128 shade = _mm_mul_ps(
            _mm_setr_ps(rgbTable[colour[0]], rgbTable[colour[1]], rgbTable[colour[2]], alphaTable[colour[3]]), tint);
        shade = _mm_min_ps(_mm_max_ps(shade, _mm_setzero_ps()), _mm_set1_ps(1.0f));
        const __m128i rounded =
            _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(shade, _mm_set1_ps(255.0f)), _mm_set1_ps(0.5f)));
        const __m128i words = _mm_packs_epi32(rounded, rounded);
        const int32_t packed = _mm_cvtsi128_si32(_mm_packus_epi16(words, words));
        _mm_storeu_ps(reinterpret_cast<float*>(target + offsetof(CanvasVertex, position)), transformed);
        _mm_storeu_ps(reinterpret_cast<float*>(target + offsetof(CanvasVertex, normal)), turned);
        std::memcpy(target + offsetof(CanvasVertex, color), &packed, sizeof(packed));
        _mm_storeu_ps(reinterpret_cast<float*>(target + offsetof(CanvasVertex, uv0)), uv);
        _mm_storeu_ps(reinterpret_cast<float*>(target + offsetof(CanvasVertex, tangent)), tangentOut);
    }
};

// Two floats into the low lanes, from any address.
inline __m128 LoadTwoFloats(const uint8_t* at)
{
    double bits;
    std::memcpy(&bits, at, sizeof(bits));
    return _mm_castpd_ps(_mm_set_sd(bits));
}

// Any plain layout: each channel read on its own, its address stepping by
// its stride. Each read takes exactly the channel's bytes.
void WritePlainVerticesSSE2(const CanvasDrawItem& item, const MeshChannels& channels, CanvasVertex* out,
                            const PlainVertexKernel& kernel)
{
    const size_t first = item.firstVertex;
    const ChannelReader& position = channels.position;
    const ChannelReader& normal = channels.normal;
    const ChannelReader& color = channels.color;
    const ChannelReader& uv0 = channels.uv0;
    const ChannelReader& uv1 = channels.uv1;
    const ChannelReader& tangent = channels.tangent;
    for (uint32_t r = 0; r < item.vertexCount; ++r)
    {
        const size_t source = first + r;
        const uint8_t* p = position.address + source * position.stride;
        const uint8_t* nr = normal.address + source * normal.stride;
        const __m128 p4 = _mm_movelh_ps(LoadTwoFloats(p), _mm_load_ss(reinterpret_cast<const float*>(p + 8)));
        const __m128 n4 = _mm_movelh_ps(LoadTwoFloats(nr), _mm_load_ss(reinterpret_cast<const float*>(nr + 8)));
        const __m128 t4 = _mm_loadu_ps(reinterpret_cast<const float*>(tangent.address + source * tangent.stride));
        const __m128 uv =
            _mm_movelh_ps(LoadTwoFloats(uv0.address + source * uv0.stride), LoadTwoFloats(uv1.address + source * uv1.stride));
        kernel.Write(p4, n4, t4, uv, color.address + source * color.stride, reinterpret_cast<uint8_t*>(out + r));
    }
}

// The mesh's stream holds the channels where the canvas vertex has them
// (one interleaved stream of the default formats does): every read is a
// 16-byte load inside the source vertex.
void WriteCanvasLayoutVerticesSSE2(const CanvasDrawItem& item, const MeshChannels& channels, CanvasVertex* out,
                                   const PlainVertexKernel& kernel)
{
    const size_t stride = channels.position.stride;
    const uint8_t* source = channels.position.address + size_t(item.firstVertex) * stride;
    for (uint32_t r = 0; r < item.vertexCount; ++r, source += stride)
    {
        const __m128 p4 = _mm_loadu_ps(reinterpret_cast<const float*>(source + offsetof(CanvasVertex, position)));
        const __m128 n4 = _mm_loadu_ps(reinterpret_cast<const float*>(source + offsetof(CanvasVertex, normal)));
        const __m128 uv = _mm_loadu_ps(reinterpret_cast<const float*>(source + offsetof(CanvasVertex, uv0)));
        const __m128 t4 = _mm_loadu_ps(reinterpret_cast<const float*>(source + offsetof(CanvasVertex, tangent)));
        kernel.Write(p4, n4, t4, uv, source + offsetof(CanvasVertex, color), reinterpret_cast<uint8_t*>(out + r));
    }
}

#endif

template<bool kPlain>
void WriteVertices(const CanvasDrawItem& item, const MeshChannels& channels, CanvasVertex* out, const float* m,
                   const float* nm, const float* rgbTable, const float* alphaTable)
{
    const uint32_t n = item.vertexCount;
    const ChannelReader& position = channels.position;
    const ChannelReader& normal = channels.normal;
    const ChannelReader& color = channels.color;
    const ChannelReader& uv0 = channels.uv0;
    const ChannelReader& uv1 = channels.uv1;
    const ChannelReader& tangent = channels.tangent;
    const ColorRGBAf& tint = item.color;

    for (uint32_t r = 0; r < n; ++r)
    {
        const uint32_t source = item.firstVertex + r;
        float p[3] = {0, 0, 0};
        float nr[3] = {0, 0, -1};
        float t[4] = {1, 0, 0, -1};
        float uv[4] = {0, 0, 0, 0};
        ColorRGBA32 c;
        if constexpr (kPlain)
        {
            std::memcpy(p, position.address + size_t(source) * position.stride, sizeof(p));
            std::memcpy(nr, normal.address + size_t(source) * normal.stride, sizeof(nr));
            std::memcpy(t, tangent.address + size_t(source) * tangent.stride, sizeof(t));
            std::memcpy(uv, uv0.address + size_t(source) * uv0.stride, 2 * sizeof(float));
            std::memcpy(uv + 2, uv1.address + size_t(source) * uv1.stride, 2 * sizeof(float));
            std::memcpy(&c, color.address + size_t(source) * color.stride, sizeof(c));
        }
        else
        {
            position.ReadFloats<3>(source, p);
            normal.ReadFloats<3>(source, nr);
            tangent.ReadFloats<4>(source, t);
            uv0.ReadFloats<2>(source, uv);
            uv1.ReadFloats<2>(source, uv + 2);
            c = color.ReadColor(source);
        }
        const float position3[3] = {m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12],
                                    m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13],
                                    m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14]};
        const float normal3[3] = {nm[0] * nr[0] + nm[3] * nr[1] + nm[6] * nr[2],
                                  nm[1] * nr[0] + nm[4] * nr[1] + nm[7] * nr[2],
                                  nm[2] * nr[0] + nm[5] * nr[1] + nm[8] * nr[2]};
        const float tangent4[4] = {nm[0] * t[0] + nm[3] * t[1] + nm[6] * t[2],
                                   nm[1] * t[0] + nm[4] * t[1] + nm[7] * t[2],
                                   nm[2] * t[0] + nm[5] * t[1] + nm[8] * t[2], t[3]};
        const ColorRGBA32 packed(PackChannel(rgbTable[c.r] * tint.r), PackChannel(rgbTable[c.g] * tint.g),
                                 PackChannel(rgbTable[c.b] * tint.b), PackChannel(alphaTable[c.a] * tint.a));
        // Field by field into the output: a vertex built in a local and
        // copied whole is read back in wide loads over narrow stores, which
        // stall.
        uint8_t* target = reinterpret_cast<uint8_t*>(out + r);
        std::memcpy(target + offsetof(CanvasVertex, position), position3, sizeof(position3));
        std::memcpy(target + offsetof(CanvasVertex, normal), normal3, sizeof(normal3));
        std::memcpy(target + offsetof(CanvasVertex, color), &packed, sizeof(packed));
        std::memcpy(target + offsetof(CanvasVertex, uv0), uv, sizeof(uv));
        std::memcpy(target + offsetof(CanvasVertex, tangent), tangent4, sizeof(tangent4));
    }
}

// The item's indices moved from its mesh's vertex range to its place in the
// sub-batch.
void WriteItemIndices(const CanvasDrawItem& item, const SharedMeshData& mesh, uint16_t* outIndices, uint64_t v)
{
    const uint16_t* source = mesh.GetIndices() + item.firstByte / 2;
    const uint32_t offset = uint32_t(v - item.subBatchFirstVertex);
    for (uint32_t r = 0; r < item.indexCount; ++r)
        outIndices[r] = uint16_t(source[r] - item.firstVertex + offset);
}

// Normals and tangents lose the matrix's scale (its first column's length);
// a degenerate matrix keeps them as they come out.
const float kMinColumnLength = 0.000001f;
float GetNormalScale(const float* m)
{
    const float columnLength = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
    return columnLength > kMinColumnLength ? 1.0f / columnLength : 1.0f;
}

// GetNormalScale of up to kScaleBlock items at once: the square root and
// the divide of one item would otherwise stand between its matrix and its
// first normal. Same operations in the same order, so the same bits.
const int32_t kScaleBlock = 16;
void GetNormalScales(const CanvasDrawItem* items, int32_t count, float* scales)
{
    int32_t d = 0;
#if defined(TAVIX_SIMD_SSE2)
    for (; d + 4 <= count; d += 4)
    {
        const float* a = items[d].matrix.GetPtr();
        const float* b = items[d + 1].matrix.GetPtr();
        const float* c = items[d + 2].matrix.GetPtr();
        const float* e = items[d + 3].matrix.GetPtr();
        const __m128 x = _mm_setr_ps(a[0], b[0], c[0], e[0]);
        const __m128 y = _mm_setr_ps(a[1], b[1], c[1], e[1]);
        const __m128 z = _mm_setr_ps(a[2], b[2], c[2], e[2]);
        const __m128 length =
            _mm_sqrt_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(x, x), _mm_mul_ps(y, y)), _mm_mul_ps(z, z)));
        const __m128 one = _mm_set1_ps(1.0f);
        const __m128 usable = _mm_cmpgt_ps(length, _mm_set1_ps(kMinColumnLength));
        const __m128 scale = _mm_or_ps(_mm_and_ps(usable, _mm_div_ps(one, length)), _mm_andnot_ps(usable, one));
        _mm_storeu_ps(scales + d, scale);
    }
#endif
    for (; d < count; ++d)
        scales[d] = GetNormalScale(items[d].matrix.GetPtr());
}

void WriteItem(const CanvasDrawItem& item, const MeshChannels& channels, CanvasVertex* out, uint16_t* outIndices,
               uint64_t v, float scale, const ByteToFloatTables& tables, bool linear)
{
    const SharedMeshData& mesh = *item.sharedMesh;
    const float* m = item.matrix.GetPtr();
    const float* rgbTable = linear ? tables.linear : tables.gamma;
#if defined(TAVIX_SIMD_SSE2)
    if (channels.plain)
    {
        const PlainVertexKernel kernel(m, scale, item.color, rgbTable, tables.gamma);
        if (channels.canvasLayout)
            WriteCanvasLayoutVerticesSSE2(item, channels, out + v, kernel);
        else
            WritePlainVerticesSSE2(item, channels, out + v, kernel);
        WriteItemIndices(item, mesh, outIndices, v);
        return;
    }
#endif
    float nm[9];
    for (int32_t c = 0; c < 3; ++c)
        for (int32_t row = 0; row < 3; ++row)
            nm[c * 3 + row] = m[c * 4 + row] * scale;
    if (channels.plain)
        WriteVertices<true>(item, channels, out + v, m, nm, rgbTable, tables.gamma);
    else
        WriteVertices<false>(item, channels, out + v, m, nm, rgbTable, tables.gamma);
    WriteItemIndices(item, mesh, outIndices, v);
}


void CanvasGeometryJob(void* jobData)
{
    CanvasBuildJob& job = *static_cast<CanvasBuildJob*>(jobData);
    // Reported here, by the job that found them: with the threaded device the
    // render thread runs this job after the main thread's wait has returned,
    // so nothing the main thread reads (nor the batch data, which may be gone
    // by then) may carry the count.
    const uint32_t skipped = WriteCanvasGeometry(job.drawItems, job.count, job.output.vertexData,
                                                 job.output.vertexCount, job.output.indexData,
                                                 job.output.indexCount, job.linear);
    if (skipped != 0)
        ErrorString(FormatString("%u canvas draw items were not drawn: their geometry lies outside their mesh or "
                                 "the canvas buffers.",
                                 skipped));
    for (int32_t d = 0; job.drawItems != nullptr && d < job.count; ++d)
        if (job.drawItems[d].valid && job.drawItems[d].sharedMesh != nullptr)
            job.drawItems[d].sharedMesh->Release();
    FreeJobMemory(job.drawItems);
    FreeJobMemory(&job);
}

void EnsureBuffers(CanvasBatchData& data, GfxDevice& device, uint64_t vertexBytes, uint64_t indexBytes)
{
    if (data.m_VertexLayout == nullptr)
    {
        ChannelInfo channels[kShaderChannelCount] = {};
        BuildDefaultChannelInfos(kCanvasVertexChannels, kDefaultChannelFormats, channels);
        data.m_VertexLayout = GetVertexChannelLayoutCache().GetLayout(MakeChannelLayoutKey(channels));
    }
    if (data.m_VertexDeclaration == nullptr && data.m_VertexLayout != nullptr)
        data.m_VertexDeclaration = data.m_VertexLayout->GetVertexDeclaration(kCanvasVertexChannels);
    if (data.m_VertexBuffer == nullptr)
        data.m_VertexBuffer = device.CreateVertexBuffer();
    if (data.m_IndexBuffer == nullptr)
        data.m_IndexBuffer = device.CreateIndexBuffer();
    // Only ever enlarged: a canvas that shrinks keeps its memory for the
    // next time it grows.
    if (data.m_VertexBuffer != nullptr && data.m_VertexBuffer->GetBufferSize() < vertexBytes)
        device.UpdateBuffer(data.m_VertexBuffer, kGfxBufferUsageDynamic, 0, size_t(vertexBytes), nullptr, 0);
    if (data.m_IndexBuffer != nullptr && data.m_IndexBuffer->GetBufferSize() < indexBytes)
        device.UpdateBuffer(data.m_IndexBuffer, kGfxBufferUsageDynamic, 0, size_t(indexBytes), nullptr, 0);
}
}

uint32_t WriteCanvasGeometry(const CanvasDrawItem* items, int32_t count, void* vertexData, uint32_t vertexBytes,
                             uint16_t* indices, uint32_t indexBytes, bool linear)
{
    CanvasVertex* vertices = static_cast<CanvasVertex*>(vertexData);
    const uint64_t vertexCapacity = vertexBytes / kCanvasVertexSize;
    const uint64_t indexCapacity = indexBytes / 2;
    uint32_t skipped = 0;
    if (vertices == nullptr || indices == nullptr || items == nullptr)
        return 0;
    MeshChannels channels;
    const ByteToFloatTables& tables = GetByteToFloatTables();
    float scales[kScaleBlock];
    uint64_t v = 0;
    uint64_t i = 0;
    for (int32_t d = 0; d < count; ++d)
    {
        if (d % kScaleBlock == 0)
            GetNormalScales(items + d, std::min(kScaleBlock, count - d), scales);
        const CanvasDrawItem& item = items[d];
        if (!item.valid)
            continue;
        const uint64_t n = item.vertexCount;
        const uint64_t k = item.indexCount;
        const SharedMeshData* mesh = item.sharedMesh;
        // Every bound the writes depend on, checked before any write: the
        // records come from scripts and loaded meshes.
        const bool sound = mesh != nullptr && uint64_t(item.firstVertex) + n <= mesh->GetVertexCount() &&
                           item.firstByte % 2 == 0 && uint64_t(item.firstByte) / 2 + k <= mesh->GetIndexCount() &&
                           v + n <= vertexCapacity && i + k <= indexCapacity && v >= item.subBatchFirstVertex &&
                           v - item.subBatchFirstVertex + n <= 0x10000 &&
                           IndicesInRange(mesh->GetIndices() + item.firstByte / 2, uint32_t(k), item.firstVertex,
                                          uint32_t(n));
        if (sound)
        {
            channels.Use(*mesh);
            WriteItem(item, channels, vertices, indices + i, v, scales[d % kScaleBlock], tables, linear);
        }
        else
        {
            ++skipped;
            // Its index range still belongs to the sub-batch's draw:
            // degenerate triangles draw nothing there.
            if (i + k <= indexCapacity)
                std::memset(indices + i, 0, size_t(k) * sizeof(uint16_t));
        }
        v += n;
        i += k;
    }
    return skipped;
}

int32_t ExpandCanvasRenderEntries(const CanvasRenderEntry* entries, int32_t count, bool screenSpace,
                                  CanvasBatchEntry* output)
{
    if (count <= 0)
        return 0;
    CanvasBuildJob job;
    std::memset(static_cast<void*>(&job), 0, sizeof(job));
    job.entries = entries;
    job.batchEntries = output;
    job.entryCount = count;
    job.screenSpace = screenSpace;
    job.rangeCount = SplitJobRanges(job.ranges, uint32_t(count), kMinEntriesPerRange);
    JobFence fence;
    ScheduleJobForEach(fence, &ExpandRange, &job, uint32_t(job.rangeCount), &CombineRanges);
    SyncJobFence(fence);
    return job.count;
}

ColorRGBAf GetCanvasTint(float inheritedAlpha)
{
    return ColorRGBAf(1.0f, 1.0f, 1.0f, float(PackChannel(inheritedAlpha)) / 255.0f);
}

void StartCanvasBatchBuild(CanvasBatchData& data, const CanvasRenderEntry* entries,
                           const CanvasBuildSettings& settings)
{
    WaitForCanvasBatchBuild(data);
    data.m_Batches.clear();
    data.m_SubBatchCount = 0;
    data.m_Bounds = MinMaxAABB();

    const uint64_t vertexTotal = settings.vertexTotal > 0 ? uint64_t(settings.vertexTotal) : 0;
    const uint64_t indexTotal = settings.indexTotal > 0 ? uint64_t(settings.indexTotal) : 0;
    const uint64_t vertexBytes = vertexTotal * kCanvasVertexSize;
    const uint64_t indexBytes = indexTotal * 2;
    if (vertexBytes > kMaxBufferBytes || indexBytes > kMaxBufferBytes)
    {
        ErrorString(FormatString("Canvas batches were not built: %llu vertices and %llu indices exceed the canvas "
                                 "buffers' limit.",
                                 (unsigned long long)vertexTotal, (unsigned long long)indexTotal));
        return;
    }
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device != nullptr)
        EnsureBuffers(data, *device, vertexBytes, indexBytes);
    if (settings.entryCount <= 0 || entries == nullptr || vertexTotal == 0 || indexTotal == 0)
        return;

    CanvasBuildJob* job = AllocateJobArray<CanvasBuildJob>(1);
    CanvasBatchEntry* slots =
        job != nullptr ? AllocateJobArray<CanvasBatchEntry>(size_t(settings.entryCount) * kSlotsPerEntry) : nullptr;
    if (slots == nullptr)
    {
        FreeJobMemory(job);
        ErrorString(FormatString("Canvas batches of %d entries could not be built: out of job memory.",
                                 settings.entryCount));
        return;
    }
    std::memset(static_cast<void*>(job), 0, sizeof(*job));
    job->batchData = &data;
    job->entries = entries;
    job->batchEntries = slots;
    job->entryCount = settings.entryCount;
    job->tint = GetCanvasTint(settings.inheritedAlpha);
    job->screenSpace = settings.screenSpace;
    job->linear = GetActiveColorSpace() == 1;
    job->rangeCount = SplitJobRanges(job->ranges, uint32_t(settings.entryCount), kMinEntriesPerRange);

    JobFence expansion;
    ScheduleJobForEach(expansion, &ExpandRange, job, uint32_t(job->rangeCount), &CombineRanges);
    JobFence sorted;
    ScheduleJobDepends(sorted, &SortJob, job, expansion);
    expansion.Clear();
    ScheduleJobDepends(data.m_BuildFence, &BatchBuildJob, job, sorted);
    sorted.Clear();

    if (device != nullptr)
    {
        GeometryJobInstruction fill;
        fill.fence = device->CreateGeometryJobFence();
        fill.data = &job->output;
        fill.dependency = data.m_BuildFence;
        fill.vertexBuffer = data.m_VertexBuffer;
        fill.vertexBytes = uint32_t(vertexBytes);
        fill.indexBuffer = data.m_IndexBuffer;
        fill.indexBytes = uint32_t(indexBytes);
        data.m_GeometryJob = fill.fence;
        device->ScheduleGeometryJobs(&CanvasGeometryJob, &fill, 1);
    }
    else
    {
        // No device, no buffers: the job still has references and memory
        // to give back.
        ScheduleJobDepends(data.m_GeometryJobFence, &CanvasGeometryJob, job, data.m_BuildFence);
    }
}

void WaitForCanvasBatchBuild(CanvasBatchData& data)
{
    SyncJobFence(data.m_BuildFence);
    if (data.m_GeometryJob != 0)
    {
        if (GfxDevice* device = GetUncheckedGfxDevice())
            device->SyncGeometryJob(data.m_GeometryJob);
        data.m_GeometryJob = 0;
    }
    SyncJobFence(data.m_GeometryJobFence);
}
}  // namespace UI
