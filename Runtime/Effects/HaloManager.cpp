/*
 * Keeps a list of camera-facing halos and draws the visible ones as one batch per render of the
 * current camera. Callers edit the list by handle. RenderRenderable moves each halo into view
 * space, culls it and copies the survivors into job blocks, and HaloGeometryJob turns each block
 * into strip vertices that are then drawn with a single call. One global manager, registered with
 * the render manager as a custom renderable, owns the list and the lazily made material, so it has
 * to be created before use and destroyed explicitly.
 */
#include "Runtime/Effects/HaloManager.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraCulling.h"
#include "Runtime/Effects/EffectVertex.h"
#include "Runtime/Effects/ScratchArray.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VertexChannelLayout.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/RenderLoops/RenderNodeQueue.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"

namespace
{
const int32_t kHiddenAndNeverSaved = 61;

HaloManager* s_HaloManager = nullptr;
StaticVertexLayout s_HaloLayout(kEffectVertexChannels);

// Every channel (alpha too) times (d + 1) / 256, two channels at a time: a
// byte times at most 256 stays within its 16-bit lane.
uint32_t FadeChannels(uint32_t packed, uint32_t factor)
{
    // Works on bytes 0 and 2, while the next line shifts bytes 1 and 3 down and treats them alike.
    // The mask after the shift drops the low bits of the upper lane that slide into the lower one.
    // A factor of 256 returns the colour unchanged, and a factor of 1 turns each channel into 0.
    const uint32_t even = ((packed & 0x00FF00FFu) * factor >> 8) & 0x00FF00FFu;
    const uint32_t odd = (((packed >> 8) & 0x00FF00FFu) * factor >> 8) & 0x00FF00FFu;
    return even | (odd << 8);
}
}

// ---- Records ----

int32_t HaloManager::AddHalo()
{
    Halo halo;
    halo.position = Vector3f(0.0f, 0.0f, 0.0f);
    halo.viewPosition = Vector3f(0.0f, 0.0f, 0.0f);
    halo.color = ConvertColorToRGBA32(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
    halo.size = 1.0f;
    // Halos are appended and erased in order, so the last one holds the highest handle and adding
    // one gives a value no live halo has. After deleting 3 from 1, 2, 3 the next halo gets 3
    // again, so a handle must be dropped once it is deleted.
    halo.handle = m_Halos.empty() ? 1 : m_Halos.back().handle + 1;
    halo.layers = 1;
    m_Halos.push_back(halo);
    return halo.handle;
}

// Linear search by handle; an unknown handle changes nothing. The view position is left alone
// because each render recomputes it.
void HaloManager::UpdateHalo(int32_t handle, const Vector3f& position, ColorRGBA32 color, uint32_t layers, float size)
{
    for (Halo& halo : m_Halos)
    {
        if (halo.handle != handle)
            continue;
        halo.position = position;
        halo.color = color;
        halo.layers = layers;
        halo.size = size;
        return;
    }
}

void HaloManager::DeleteHalo(int32_t handle)
{
    auto it = std::find_if(m_Halos.begin(), m_Halos.end(), [handle](const Halo& h) { return h.handle == handle; });
    // Erasing keeps the remaining halos in ascending handle order, which AddHalo relies on; moving
    // the last halo into the gap would break that. An unknown handle is ignored.
    if (it != m_Halos.end())
        m_Halos.erase(it);
}

// The node refers to this manager by plain pointer, so the manager has to outlive the queue's use
// of the node.
void HaloManager::AddAsRenderNode(RenderNodeQueue& queue, uint32_t value)
{
    RenderNode& node = queue.AddNode();
    node.callerValues[0] = value;
    node.isCustomRenderable = 1;
    node.customRenderable = this;
}

// ---- Drawing ----

Material* HaloManager::GetMaterial() const
{
    return m_Material;
}

Material* HaloManager::GetOrCreateMaterial()
{
    if (Material* material = m_Material)
        return material;
    // Tried again at every render until the shader can be found.
    const ScriptMapper* mapper = GetScriptMapper();
    Shader* shader = mapper != nullptr ? mapper->FindShader("Hidden/Internal-Halo") : nullptr;
    if (shader == nullptr)
        return nullptr;
    Material* material = Material::CreateFromShader(shader, kHiddenAndNeverSaved);
    // Remembered so that later renders take the early return above, and so that DestroyHaloManager
    // can find the material and destroy it.
    m_Material = PPtr<Material>(material);
    return material;
}

void HaloManager::RenderRenderable(const CullingOutput& output, ShaderKeywordSet& keywords)
{
    (void)keywords;
    // 1.
    if (m_Halos.empty() || output.replacementShader != nullptr)
        return;
    // 2.
    Material* material = GetOrCreateMaterial();
    if (material == nullptr)
        return;
    const int32_t subshader = material->GetShader()->GetActiveSubShaderIndex();
    RenderManager* manager = GetRenderManagerPtr();
    Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    if (camera == nullptr)
        return;

    // 3.
    const size_t halos = m_Halos.size();
    // Rounded up: with 64 halos per job, 65 halos give (65 + 63) / 64 = 2. Culling can only lower
    // the number of blocks, so the instruction array cannot overflow.
    const size_t jobCapacity = (halos + HaloJobData::kHaloCount - 1) / HaloJobData::kHaloCount;
    // On the stack up to 24 jobs (1536 halos).
    ScratchArray<GeometryJobInstruction> scratch(jobCapacity);
    GeometryJobInstruction* instructions = scratch.Get();

    // 4-6.
    GfxDevice& device = GetGfxDevice();
    const uint32_t cullingMask = camera->GetCullingMask();
    const Matrix4x4f& worldToCamera = camera->GetWorldToCameraMatrix();
    const bool linear = GetActiveColorSpace() == 1;
    GeometryJobFence fence = 0;
    uint32_t jobCount = 0;
    uint32_t vertexTotal = 0;
    HaloJobData* block = nullptr;
    // Turns the filled block into one instruction and clears the pointer, so that the next kept
    // halo starts a new block. The fence is captured by reference, since it is created only after
    // this lambda is defined. From scheduling on, the block belongs to its job, which frees it.
    // The job casts its data pointer back to HaloJobData, so the output member has to stay at the
    // start of that struct.
    const auto closeBlock = [&]() {
        GeometryJobInstruction* instruction = new (&instructions[jobCount++]) GeometryJobInstruction();
        instruction->fence = fence;
        instruction->data = &block->output;
        instruction->vertexStride = kEffectVertexStride;
        instruction->vertexCount = uint32_t(block->count) * kVerticesPerHalo;
        vertexTotal += instruction->vertexCount;
        block = nullptr;
    };
    for (Halo& halo : m_Halos)
    {
        halo.viewPosition = worldToCamera.MultiplyPoint3(halo.position);
        // The camera looks down negative z, so a halo is kept only when its centre is at least one
        // radius in front: size 2 is dropped at z = -1.5 and kept at z = -2. The negated
        // comparison also drops a NaN depth.
        if (!(halo.viewPosition.z <= -halo.size) || (cullingMask & halo.layers) == 0)
            continue;
        if (block == nullptr)
        {
            // Taken with the first kept halo: a frame that keeps none
            // schedules nothing and leaves no handle behind.
            if (jobCount == 0)
                fence = device.CreateGeometryJobFence();
            block = static_cast<HaloJobData*>(TAVIX_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(HaloJobData), 16));
            block->output = GeometryJobData{};
            block->count = 0;
            block->linear = linear ? 1 : 0;
        }
        // Copied by value after the view position is set, so the job reads its own block and not
        // the manager's list.
        block->halos[block->count++] = halo;
        if (block->count == HaloJobData::kHaloCount)
            closeBlock();
    }
    if (block != nullptr)
        closeBlock();

    // 7.
    if (jobCount != 0)
    {
        DynamicVBOChunkHandle chunk;
        device.ScheduleDynamicVBOGeometryJobs(&HaloGeometryJob, instructions, jobCount, kPrimitiveTriangleStrip,
                                              &chunk);
        // The jobs write the vertices that DrawChunk reads, so they must have finished before the
        // draw.
        device.SyncGeometryJob(fence);
        const Matrix4x4f savedView = device.GetViewMatrix();
        const Matrix4x4f savedWorld = device.GetWorldMatrix();
        // The vertices are already in view space, and the camera's view matrix would transform
        // them a second time. Both saved matrices are put back even when the pass cannot be
        // applied and nothing is drawn.
        device.SetViewMatrix(Matrix4x4f::identity());
        if (const VertexChannelBindings* channels = material->ApplyPass(0, GetDefaultPassContext(), subshader))
        {
            VertexDeclaration* declaration = s_HaloLayout.Get().GetVertexDeclaration(channels->channelMask);
            // One range covers the blocks together: 70 kept halos make blocks of 64 and 6 but a
            // single draw of 70 * kVerticesPerHalo vertices.
            const DynamicVBODrawParams range{kEffectVertexStride, 0, vertexTotal, 0, 0};
            device.GetDynamicVBO().DrawChunk(chunk, *channels, kEffectVertexChannels, declaration, &range);
        }
        device.SetViewMatrix(savedView);
        device.SetWorldMatrix(savedWorld);
    }
    // The instructions were built with placement new in scratch memory, so their destructors are
    // run by hand, and only for the jobCount entries that were constructed.
    for (uint32_t i = 0; i < jobCount; ++i)
        instructions[i].~GeometryJobInstruction();
}

// ---- Geometry ----

void WriteHaloVertices(const Halo& halo, bool linear, EffectVertex* out)
{
    const float x = halo.viewPosition.x, y = halo.viewPosition.y, z = halo.viewPosition.z;
    const float s = halo.size;
    // 1. Faded in over the second radius in front of the camera.
    uint32_t color = halo.color.GetUInt32();
    // Culling has ensured z <= -s, so a size of zero or below never gets in here and the division
    // by s is never by zero.
    if (!(z <= -2.0f * s))
    {
        // Runs from 0 at z = -s to 255 at z = -2s. At z = -1.5s it is floor(382.5 - 255 + 0.5) =
        // 128, so the factor is 129 and a channel of 255 becomes 255 * 129 >> 8 = 128. The fade
        // reaches 0 where culling starts, so a halo does not pop as the camera nears it.
        const float d = std::floor(-255.0f * z / s - 255.0f + 0.5f);
        color = FadeChannels(color, uint32_t(std::clamp(d, 0.0f, 255.0f)) + 1);
    }
    // 2.
    if (linear)
        color = PackedGammaToLinear(color);
    // 3. The centre is pulled a third of the radius towards the camera.
    const float m = z + 0.333f * s;
    const EffectVertex c{x, y, m, color, 0.5f, 0.5f};
    const EffectVertex l{x - s, y, z, color, 0.0f, 0.5f};
    const EffectVertex bl{x - s, y - s, z, color, 0.0f, 0.0f};
    const EffectVertex b{x, y - s, z, color, 0.5f, 0.0f};
    const EffectVertex br{x + s, y - s, z, color, 1.0f, 0.0f};
    const EffectVertex r{x + s, y, z, color, 1.0f, 0.5f};
    const EffectVertex tr{x + s, y + s, z, color, 1.0f, 1.0f};
    const EffectVertex t{x, y + s, z, color, 0.5f, 1.0f};
    const EffectVertex tl{x - s, y + s, z, color, 0.0f, 1.0f};
    // A fan around the centre written as a strip: returning to c between rim points gives eight
    // real triangles separated by degenerate ones. The doubled c at both ends makes the triangles
    // linking one halo to the next degenerate too, so many halos can share one strip.
    const EffectVertex strip[HaloManager::kVerticesPerHalo] = {c, c, l, c, bl, c, b, c, br, c, r,
                                                               c, tr, c, t, c, tl, c, l, c, c};
    std::copy(strip, strip + HaloManager::kVerticesPerHalo, out);
}

// Runs once per block. Without an output buffer it writes no vertices, but it still frees the
// block, as nothing else does.
void HaloGeometryJob(void* data)
{
    HaloJobData* block = static_cast<HaloJobData*>(data);
    if (EffectVertex* out = static_cast<EffectVertex*>(block->output.vertexData))
    {
        for (int32_t i = 0; i < block->count; ++i)
            WriteHaloVertices(block->halos[i], block->linear != 0, out + i * HaloManager::kVerticesPerHalo);
    }
    TAVIX_FREE(kMemTempJobAlloc, block);
}

// ---- The manager ----

void CreateHaloManager()
{
    if (s_HaloManager != nullptr)
        return;
    void* storage = OperatorNewWithLabel(sizeof(HaloManager), kMemDefault, 16, "", __LINE__);
    s_HaloManager = new (storage) HaloManager();
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->AddCustomRenderable(s_HaloManager, HaloManager::kRenderQueue);
}

// The order matters: the manager is unregistered first so the render manager keeps no pointer to
// it, then the material is destroyed while the manager can still name it. The global is cleared
// before the memory is released. Calling this without a manager does nothing.
void DestroyHaloManager()
{
    if (s_HaloManager == nullptr)
        return;
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->RemoveCustomRenderable(s_HaloManager);
    if (Material* material = s_HaloManager->GetMaterial())
        Object::DestroySingleObject(material);
    HaloManager* manager = s_HaloManager;
    s_HaloManager = nullptr;
    DeleteWithLabel(manager, kMemDefault);
}

// Dereferences without a check, so it may be called only between CreateHaloManager and
// DestroyHaloManager; GetHaloManagerPtr returns null outside that span and can be tested.
HaloManager& GetHaloManager()
{
    return *s_HaloManager;
}

HaloManager* GetHaloManagerPtr()
{
    return s_HaloManager;
}
