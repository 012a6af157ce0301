// The sprite renderer's draws and shader properties. Kept apart from
// SpriteRenderer.cpp: the property sheet's header brings the device's
// transform kinds, which clash with the transform hierarchy's.
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GfxDevice/DynamicBatching.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GeometryJobTable.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/VertexChannelLayout.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/Simd/MatrixKernels.h"
#include "Runtime/Mesh/SpriteRenderer.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/RenderLoops/DrawBatcher.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Utilities/StringUtilities.h"
#include "Runtime/Vertex/VertexFormat.h"

namespace
{
ShaderPropertyName s_MainTex("_MainTex");
ShaderPropertyName s_AlphaTex("_AlphaTex");
ShaderPropertyName s_AlphaSplitEnabled("_AlphaSplitEnabled");
ShaderPropertyName s_MainTexTexelSize("_MainTex_TexelSize");

// The three layouts sprites are written in: plain, with normals, with
// normals and tangents.
StaticVertexLayout s_LayoutPlain(0x0D);
StaticVertexLayout s_LayoutNormal(0x0F);
StaticVertexLayout s_LayoutTangent(0x8F);

enum : uint32_t
{
    kSpritesPerJob = 64,
    kJobsPerDraw = 128,
    kMaxVerticesPerDraw = 0x7FFF,
};

// One geometry job's work: up to 64 sprites written one after another. The
// device fills the leading destination record before the job runs. The job
// reads each sprite's matrix, colour and flips from its batch instance and
// renderer itself: the calling thread waits for the draw's jobs before the
// batch or any renderer can change, and gathering them here would make its
// walk a copy of everything the workers read.
struct alignas(16) SpriteJobRecord
{
    GeometryJobData destination;
    SharedSpriteRenderData* renderData[kSpritesPerJob];
    const BatchInstance* instances[kSpritesPerJob];
    uint32_t baseVertex;
    uint32_t count;
    uint32_t channelMask;
    uint8_t linear;
};
static_assert(offsetof(SpriteJobRecord, destination) == 0);
// The quad kernels read 20-byte position and uv vertices.
static_assert(sizeof(SpriteVertex) == 20);

struct SpriteVertexSetup
{
    uint32_t channelMask;
    uint32_t stride;
    VertexDeclaration* declaration;
};

SpriteVertexSetup GetVertexSetup(const VertexChannelBindings& bindings)
{
    SpriteVertexSetup setup;
    setup.channelMask = GetSpriteChannelMask(bindings.channelMask);
    setup.stride = GetSpriteVertexStride(setup.channelMask);
    StaticVertexLayout& layout = setup.channelMask == 0x0D   ? s_LayoutPlain
                                 : setup.channelMask == 0x0F ? s_LayoutNormal
                                                             : s_LayoutTangent;
    setup.declaration = layout.Get().GetVertexDeclaration(bindings.channelMask);
    return setup;
}

// The world matrix with the renderer's flips: a scale of -1 on each flipped axis.
Matrix4x4f ApplyFlips(const Matrix4x4f& matrix, bool flipX, bool flipY)
{
    Matrix4x4f out = matrix;
    if (flipX)
        for (int i = 0; i < 4; ++i)
            out.m_Data[i] = -out.m_Data[i];
    if (flipY)
        for (int i = 4; i < 8; ++i)
            out.m_Data[i] = -out.m_Data[i];
    return out;
}

bool IsLinear()
{
    return GetActiveColorSpace() == 1;
}

void ApplyCustomProperties(GfxDevice& device, const BaseRenderer& renderer)
{
    if (const ShaderPropertySheet* sheet = renderer.GetCustomProperties())
        device.SetShaderParameters(*sheet);
}
}

uint32_t PackSpriteColor(const ColorRGBAf& color, bool linear)
{
    ColorRGBAf c = color;
    if (linear)
    {
        c.r = GammaToLinearSpace(c.r);
        c.g = GammaToLinearSpace(c.g);
        c.b = GammaToLinearSpace(c.b);
    }
    return ColorRGBA32(c).GetUInt32();
}

uint32_t GetSpriteChannelMask(uint32_t bindingsChannelMask)
{
    return Sprite::GetVertexChannels(bindingsChannelMask);
}

uint32_t GetSpriteVertexStride(uint32_t spriteChannelMask)
{
    return CalculateVertexStride(spriteChannelMask, kDefaultChannelFormats);
}

// ---- Shader properties ----

void SpriteRenderer::RefreshSpriteProperties()
{
    Sprite* sprite = GetSprite();
    if (sprite == nullptr)
        return;
    ShaderPropertySheet& sheet = GetOrCreateCustomProperties();
    sheet.Reserve(4);
    const SpriteRenderData& renderData = sprite->GetRenderData();
    const Texture2D* texture = renderData.texture;
    sheet.SetTextureByID(s_MainTex.GetID(), texture != nullptr ? texture->GetTextureID() : TextureID(0), 2);
    const Vector4f texelSize = texture != nullptr
                                   ? Vector4f(texture->GetTexelSizeX(), texture->GetTexelSizeY(),
                                              float(texture->GetDataWidth()), float(texture->GetDataHeight()))
                                   : Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    sheet.SetVector(s_MainTexTexelSize.GetID(), texelSize, false);
    const Texture2D* alphaTexture = renderData.alphaTexture;
    if (alphaTexture != nullptr)
    {
        sheet.SetTextureByID(s_AlphaTex.GetID(), alphaTexture->GetTextureID(), 2);
        sheet.SetFloat(s_AlphaSplitEnabled.GetID(), false, 1.0f);
    }
    else
    {
        sheet.SetFloat(s_AlphaSplitEnabled.GetID(), false, 0.0f);
    }
    sheet.ComputeHash();
}

// ---- Single draw ----

void SpriteRenderer::Render(int32_t subsetIndex, const VertexChannelBindings& bindings)
{
    if (subsetIndex >= 1)
    {
        const std::string message = FormatString(
            "%s has more than 1 material attached to its SpriteRenderer. Use Debug Inspector to reset the "
            "SpriteRenderer's material list.",
            GetName());
        LogMessage(message.c_str(), 0, "", __LINE__, kLogScriptingWarning, GetInstanceID());
        return;
    }
    SharedSpriteRenderData* data = AcquireRenderData();
    if (data == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    const SpriteVertexSetup setup = GetVertexSetup(bindings);
    const uint32_t vertexCount = uint32_t(data->vertices.size());
    const uint32_t indexCount = uint32_t(data->indices.size());
    DynamicVBOChunkHandle chunk;
    if (!vbo.GetChunk(setup.stride, vertexCount, indexCount, kPrimitiveTriangles, &chunk))
    {
        data->Release();
        return;
    }
    // The device's world matrix is the renderer's; only the flips are left.
    const Matrix4x4f flips = ApplyFlips(Matrix4x4f::identity(), m_FlipX, m_FlipY);
    uint8_t* vertices = static_cast<uint8_t*>(chunk.vertexData);
    uint16_t* indices = chunk.indexData;
    WriteSpriteGeometry(vertices, indices, setup.channelMask, flips, data->vertices.data(), vertexCount,
                        data->indices.data(), indexCount, PackSpriteColor(m_Color, IsLinear()), 0);
    vbo.ReleaseChunk(chunk, vertexCount, indexCount);
    ApplyCustomProperties(device, *this);
    vbo.DrawChunk(chunk, bindings, setup.channelMask, setup.declaration);
    data->Release();
}

// ---- Batched draw ----

namespace
{
void SpriteGeometryJob(void* userData)
{
    SpriteJobRecord* record = static_cast<SpriteJobRecord*>(userData);
    uint8_t* vertices = static_cast<uint8_t*>(record->destination.vertexData);
    uint16_t* indices = record->destination.indexData;
    if (vertices != nullptr && indices != nullptr)
    {
        const bool linear = record->linear != 0;
        uint32_t baseVertex = record->baseVertex;
        // WriteSpriteGeometry's steps with its kernel chosen once per job:
        // every sprite of a draw has the draw's channel mask.
        const bool normal = (record->channelMask & (1u << kShaderChannelNormal)) != 0;
        const bool tangent = normal && (record->channelMask & (1u << kShaderChannelTangent)) != 0;
        const TransformQuadVerticesFunc kernel = GetTransformQuadVerticesKernel(normal, tangent);
        const size_t stride = 24 + (normal ? 12 : 0) + (tangent ? 16 : 0);
        // Neighbouring sprites mostly share a tint: pack it once per run.
        ColorRGBAf lastColor = ColorRGBAf(-1.0f, -1.0f, -1.0f, -1.0f);
        uint32_t packed = 0;
        for (uint32_t i = 0; i < record->count; ++i)
        {
            const BatchInstance& instance = *record->instances[i];
            const SpriteRenderer& renderer =
                static_cast<const SpriteRenderer&>(*static_cast<const Renderer*>(instance.renderer));
            const SharedSpriteRenderData* data = record->renderData[i];
            const uint32_t vertexCount = uint32_t(data->vertices.size());
            const ColorRGBAf& color = renderer.GetColor();
            if (std::memcmp(&color, &lastColor, sizeof(ColorRGBAf)) != 0)
            {
                lastColor = color;
                packed = PackSpriteColor(color, linear);
            }
            const Matrix4x4f matrix = ApplyFlips(instance.worldMatrix, renderer.GetFlipX(), renderer.GetFlipY());
            const uint8_t* source = reinterpret_cast<const uint8_t*>(data->vertices.data());
            kernel(source, source + size_t(vertexCount) * sizeof(SpriteVertex), &matrix, vertices, packed);
            vertices += size_t(vertexCount) * stride;
            const uint32_t indexCount = uint32_t(data->indices.size());
            CopyIndicesWithOffset(indices, data->indices.data(), indexCount, uint16_t(baseVertex));
            indices += indexCount;
            baseVertex += vertexCount;
        }
    }
    // Released even when the device had no memory for the chunk: the record
    // holds the only references taken for this draw, one per run of equal
    // meshes (RenderMultiple takes them the same way).
    for (uint32_t i = 0; i < record->count; ++i)
    {
        if (i == 0 || record->renderData[i] != record->renderData[i - 1])
            record->renderData[i]->Release();
    }
    TAVIX_FREE(kMemTempJobAlloc, record);
}

SpriteJobRecord* NewJobRecord(uint32_t baseVertex, uint32_t channelMask, bool linear)
{
    void* memory = TAVIX_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(SpriteJobRecord), 16);
    SpriteJobRecord* record = static_cast<SpriteJobRecord*>(memory);
    record->destination = GeometryJobData{};
    record->baseVertex = baseVertex;
    record->count = 0;
    record->channelMask = channelMask;
    record->linear = linear ? 1 : 0;
    return record;
}
}

void SpriteRenderer::RenderMultiple(const BatchDrawDescriptor& batch, const VertexChannelBindings& bindings)
{
    if (batch.count <= 0)
        return;
    GfxDevice& device = GetGfxDevice();
    const SpriteVertexSetup setup = GetVertexSetup(bindings);
    const bool linear = IsLinear();
    GeometryJobInstruction* jobs = static_cast<GeometryJobInstruction*>(
        TAVIX_MALLOC_ALIGNED(kMemTempAlloc, sizeof(GeometryJobInstruction) * kJobsPerDraw, 16));

    InstanceID lastSpriteID = kInstanceIDNone;
    SharedSpriteRenderData* lastData = nullptr;
    bool haveLastSprite = false;
    int32_t next = 0;
    while (next < batch.count)
    {
        GeometryJobFence fence = 0;
        uint32_t vertexTotal = 0;
        uint32_t indexTotal = 0;
        uint32_t jobCount = 0;
        uint32_t recordVertices = 0;
        uint32_t recordIndices = 0;
        SpriteJobRecord* record = nullptr;
        const auto closeRecord = [&]() {
            GeometryJobInstruction& job = jobs[jobCount++];
            job = GeometryJobInstruction{};
            job.fence = fence;
            job.data = &record->destination;
            job.vertexStride = setup.stride;
            job.vertexCount = recordVertices;
            job.indexCount = recordIndices;
            record = nullptr;
            recordVertices = 0;
            recordIndices = 0;
        };

        for (; next < batch.count; ++next)
        {
            const BatchInstance& instance = batch.instances[next];
            SpriteRenderer& renderer = static_cast<SpriteRenderer&>(*static_cast<Renderer*>(instance.renderer));
            if (instance.subsetIndex >= 1)
            {
                // An extra material slot: the single draw warns and draws
                // nothing, and a batch must draw what single draws do.
                renderer.Render(instance.subsetIndex, bindings);
                haveLastSprite = false;  // its warning may have run code that changed sprites
                continue;
            }
            // Sprites of one sheet share their sprite: resolve its reference
            // once per run rather than once per renderer.
            const InstanceID spriteID = renderer.m_Sprite.GetInstanceID();
            if (!haveLastSprite || spriteID != lastSpriteID)
            {
                lastSpriteID = spriteID;
                lastData = renderer.GetDrawableRenderData();
                haveLastSprite = true;
            }
            SharedSpriteRenderData* data = lastData;
            if (data == nullptr)
                continue;
            const uint32_t vertexCount = uint32_t(data->vertices.size());
            const uint32_t indexCount = uint32_t(data->indices.size());
            if (vertexTotal + vertexCount > kMaxVerticesPerDraw)
            {
                if (vertexTotal == 0)
                {
                    // Too big for any batched draw: a draw call of its own,
                    // or the walk would stop at it for ever.
                    device.SetWorldMatrixAndType(instance.worldMatrix, int32_t(instance.transformType));
                    renderer.Render(0, bindings);
                    haveLastSprite = false;
                    continue;
                }
                break;
            }
            if (record == nullptr)
            {
                // Taken with the draw's first record: a draw of oversized
                // sprites alone schedules nothing to wait for.
                if (jobCount == 0)
                    fence = device.CreateGeometryJobFence();
                record = NewJobRecord(vertexTotal, setup.channelMask, linear);
            }
            const uint32_t slot = record->count++;
            // One reference per run of equal meshes in a record: sprites of
            // one sheet frame share a mesh, and a count taken per sprite here
            // and dropped per sprite on the workers made its cache line
            // bounce between them for every sprite.
            if (slot == 0 || record->renderData[slot - 1] != data)
                data->AddRef();
            record->renderData[slot] = data;
            record->instances[slot] = &instance;
            recordVertices += vertexCount;
            recordIndices += indexCount;
            vertexTotal += vertexCount;
            indexTotal += indexCount;
            if (record->count == kSpritesPerJob)
                closeRecord();
            if (jobCount == kJobsPerDraw - 1 && record != nullptr && record->count == 1)
            {
                // This sprite opened the draw's last record: it ends here.
                ++next;
                break;
            }
        }
        if (record != nullptr)
            closeRecord();
        if (jobCount == 0)
            continue;
        DynamicVBOChunkHandle chunk;
        device.ScheduleDynamicVBOGeometryJobs(&SpriteGeometryJob, jobs, jobCount, kPrimitiveTriangles, &chunk);
        device.SyncGeometryJob(fence);
        // The vertices are in world space already; the device's matrix is
        // whatever the previous draw left.
        device.SetWorldMatrixAndType(Matrix4x4f::identity(), 0);
        ApplyCustomProperties(device, *batch.instances[0].renderer);
        const DynamicVBODrawParams range{setup.stride, 0, vertexTotal, 0, indexTotal};
        device.GetDynamicVBO().DrawChunk(chunk, bindings, setup.channelMask, setup.declaration, &range);
    }
    TAVIX_FREE(kMemTempAlloc, jobs);
}
