// Batches, sub-batches and draw items from the sorted batch entries, and the
// release of a canvas's batch data.
#include <cmath>
#include <limits>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/UI/CanvasBatchData.h"
#include "Runtime/UI/CanvasBatchJobs.h"

namespace UI
{
namespace
{
// Interned once; every sub-batch sheet sets these four.
ShaderPropertyName s_MainTex("_MainTex");
ShaderPropertyName s_TextureSampleAdd("_TextureSampleAdd");
ShaderPropertyName s_UseClipRect("_UseClipRect");
ShaderPropertyName s_ClipRect("_ClipRect");

// Sub-batch vertices are addressed by 16-bit indices.
const uint32_t kMaxSubBatchVertices = 0xFFFF;

// Snaps each channel to one of 256 byte levels, so anything finer than 1/255 in the tint is lost
// before the colour math.
ColorRGBAf Quantize(const ColorRGBAf& color)
{
    return ColorRGBA32(color).ToColorRGBAf();
}

// Compares with the sub-batch's first entry, not the previous one, so small clip differences
// cannot add up along a run. The build's inner loop relies on the nested canvas and material tests
// here to end a run.
bool SameSubBatch(const CanvasBatchEntry& first, const CanvasBatchEntry& e)
{
    // The flatness CanBatch also asks for is the sort's business, not the
    // draw's: two entries of one state draw together wherever they lie.
    if (e.nestedCanvas || e.material != first.material || e.rectClipping != first.rectClipping ||
        e.texture != first.texture || e.alphaTexture != first.alphaTexture)
        return false;
    // Without clipping the rectangle is not used, so differing leftover values must not split the
    // draw.
    if (!first.rectClipping)
        return true;
    // The tolerance is absolute: from 16 upward neighbouring floats lie more than 0.000001 apart,
    // so there it amounts to exact equality. A NaN fails the test and starts a new sub-batch.
    const float tolerance = 0.000001f;
    return std::fabs(e.clipRect.x - first.clipRect.x) <= tolerance &&
           std::fabs(e.clipRect.y - first.clipRect.y) <= tolerance &&
           std::fabs(e.clipRect.width - first.clipRect.width) <= tolerance &&
           std::fabs(e.clipRect.height - first.clipRect.height) <= tolerance;
}

// The sheet may still hold an earlier build's values, so all four properties are written in both
// the clipped and unclipped case.
void SetSubBatchProperties(ShaderPropertySheet& sheet, const CanvasBatchEntry& first)
{
    const float inf = std::numeric_limits<float>::infinity();
    sheet.Reserve(4);
    sheet.SetTextureByID(s_MainTex.GetID(), first.texture, kTexDim2D);
    // An alpha texture gets (1, 1, 1, 0), which raises the sampled colour and leaves its alpha
    // alone.
    const float add = first.alphaTexture ? 1.0f : 0.0f;
    sheet.SetVector(s_TextureSampleAdd.GetID(), Vector4f(add, add, add, 0.0f), false);
    sheet.SetFloat(s_UseClipRect.GetID(), false, first.rectClipping ? 1.0f : 0.0f);
    // The shader gets corners, not a size: x 10, y 20, width 100, height 50 becomes (10, 20, 110,
    // 70). The infinite rectangle contains every finite point.
    const Rectf& clip = first.clipRect;
    sheet.SetVector(s_ClipRect.GetID(),
                    first.rectClipping ? Vector4f(clip.x, clip.y, clip.x + clip.width, clip.y + clip.height)
                                       : Vector4f(-inf, -inf, inf, inf),
                    false);
}

// Hands out the next pooled record, growing the array only when all are in use: after builds of 5
// and then 3 sub-batches, a build of 6 creates one sheet. The push may move the array, so a
// returned reference holds only until the next call.
CanvasSubBatch& NextSubBatch(CanvasBatchData& data)
{
    if (data.m_SubBatchCount == int32_t(data.m_SubBatches.size()))
    {
        CanvasSubBatch record{};
        record.properties = ShaderPropertySheet::Create(kMemRenderer);
        data.m_SubBatches.push_back(record);
    }
    return data.m_SubBatches[size_t(data.m_SubBatchCount++)];
}
}

// Items keep the order of the sorted entries, and the running totals must advance exactly as
// WriteCanvasGeometry's cursors do, or draws would point at the wrong ranges. Each item takes over
// its entry's mesh reference, which the geometry job releases.
void BuildCanvasBatches(CanvasBatchData& data, const CanvasBatchEntry* sorted, CanvasDrawItem* drawItems,
                        int32_t count, const ColorRGBAf& tint)
{
    data.m_Batches.clear();
    data.m_SubBatchCount = 0;
    MinMaxAABB bounds;
    uint32_t vertexTotal = 0;
    uint32_t indexTotal = 0;
    const bool linear = GetActiveColorSpace() == 1;

    // Quantized first, then converted; alpha is never put through the colour curve.
    ColorRGBAf t = Quantize(tint);
    if (linear)
        t = ColorRGBAf(GammaToLinearSpace(t.r), GammaToLinearSpace(t.g), GammaToLinearSpace(t.b), t.a);

    int32_t k = 0;
    while (k < count)
    {
        const CanvasBatchEntry& head = sorted[k];
        CanvasBatch batch{};
        batch.firstSubBatch = data.m_SubBatchCount;
        // A nested canvas ends the current batch, so equal materials on either side of it stay in
        // separate batches and the drawing order holds.
        if (head.nestedCanvas)
        {
            // The nested canvas draws itself here; nothing to write.
            batch.nestedCanvas = true;
            batch.material = head.material;
            data.m_Batches.push_back(batch);
            drawItems[k] = CanvasDrawItem{};
            drawItems[k].valid = false;
            ++k;
            continue;
        }
        batch.material = head.material;
        // A change of texture or clip rectangle, or a full sub-batch, starts another sub-batch
        // within the same batch.
        while (k < count && !sorted[k].nestedCanvas && sorted[k].material == head.material)
        {
            const CanvasBatchEntry& first = sorted[k];
            CanvasSubBatch& sub = NextSubBatch(data);
            SetSubBatchProperties(*sub.properties, first);
            // Indices take two bytes each, so 300 earlier indices give byte 600.
            sub.firstIndexByte = indexTotal * 2;
            sub.firstVertex = vertexTotal;
            sub.drawState0 = sub.drawState1 = 0;
            // The first entry is always taken, so that no entry (a damaged
            // sub-mesh record claiming more vertices than a sub-batch can
            // address, say) can stop the walk.
            do
            {
                const CanvasBatchEntry& e = sorted[k];
                CanvasDrawItem& item = drawItems[k];
                item.sharedMesh = e.sharedMesh;
                item.firstVertex = e.subMesh.firstVertex;
                item.vertexCount = e.subMesh.vertexCount;
                item.firstByte = e.subMesh.firstByte;
                item.indexCount = e.subMesh.indexCount;
                item.matrix = e.matrix;
                // The geometry job rebases indices on this: with the sub-batch at 1000, the item
                // at 1012 and its mesh range at 40, index 43 becomes 43 - 40 + 12 = 15.
                item.subBatchFirstVertex = sub.firstVertex;
                item.valid = true;
                ColorRGBAf c = e.color;
                if (linear)
                    c = ColorRGBAf(GammaToLinearSpace(c.r), GammaToLinearSpace(c.g), GammaToLinearSpace(c.b), c.a);
                item.color = ColorRGBAf(t.r * c.r, t.g * c.g, t.b * c.b, t.a * e.color.a * e.inheritedAlpha);
                bounds.Encapsulate(e.canvasBounds);
                vertexTotal += e.subMesh.vertexCount;
                indexTotal += e.subMesh.indexCount;
                // Advanced before the test, which looks at the next entry: after 65532 vertices,
                // one of 3 still fits and one of 4 opens a new sub-batch. The 64-bit sum keeps a
                // huge count from wrapping past the limit.
                ++k;
            } while (k < count && SameSubBatch(first, sorted[k]) &&
                     uint64_t(vertexTotal - sub.firstVertex) + sorted[k].subMesh.vertexCount <= kMaxSubBatchVertices);
            sub.vertexCount = vertexTotal - sub.firstVertex;
            sub.indexCount = indexTotal - sub.firstIndexByte / 2;
            ++batch.subBatchCount;
        }
        data.m_Batches.push_back(batch);
    }
    data.m_Bounds = bounds;
}

void ReleaseCanvasBatchData(CanvasBatchData& data)
{
    // Must come first: the jobs write into this object and its buffers until the wait returns.
    WaitForCanvasBatchBuild(data);
    // Walks the whole pool, including records past m_SubBatchCount, which still own sheets.
    for (CanvasSubBatch& sub : data.m_SubBatches)
        if (sub.properties != nullptr)
            sub.properties->Release();
    GfxDevice* device = GetUncheckedGfxDevice();
    // Without a device its buffers went with it.
    if (device != nullptr)
    {
        if (data.m_VertexBuffer != nullptr)
            device->DeleteBuffer(data.m_VertexBuffer);
        if (data.m_IndexBuffer != nullptr)
            device->DeleteBuffer(data.m_IndexBuffer);
    }
    // Cleared pointers and arrays make a second call harmless, as when the destructor follows an
    // explicit release.
    data.m_VertexBuffer = nullptr;
    data.m_IndexBuffer = nullptr;
    data.m_VertexLayout = nullptr;
    data.m_VertexDeclaration = nullptr;
    data.m_Batches.clear_dealloc();
    data.m_SubBatches.clear_dealloc();
    data.m_SubBatchCount = 0;
    data.m_Bounds = MinMaxAABB();
}

CanvasBatchData::CanvasBatchData()
    : m_Batches(kMemRenderer)
    , m_SubBatches(kMemRenderer)
    , m_SubBatchCount(0)
    , m_VertexBuffer(nullptr)
    , m_IndexBuffer(nullptr)
    , m_VertexLayout(nullptr)
    , m_VertexDeclaration(nullptr)
    , m_GeometryJob(0)
{
}

CanvasBatchData::~CanvasBatchData()
{
    ReleaseCanvasBatchData(*this);
}
}  // namespace UI
