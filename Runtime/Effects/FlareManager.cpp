/*
 * Fades and draws the lens flares of the camera being rendered. Lights hold slots in m_Entries,
 * and m_Brightness keeps a list of faded values per added camera, indexed by the same slots.
 * RenderFlares first runs UpdateVisibility, whose jobs test view bounds and occlusion and move
 * those values. It then packs the elements of flares above 0 into blocks, has FlareGeometryJob
 * write them as quads into one vertex chunk, and draws the chunk in runs of one texture. Jobs of
 * both kinds free their own block, so a block must not be touched once scheduled.
 */
#include "Runtime/Effects/FlareManager.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Effects/EffectVertex.h"
#include "Runtime/Effects/ScratchArray.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Geometry/RaycastHit.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VertexChannelLayout.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Utilities/LazyStaticObject.h"

namespace
{
const int32_t kHiddenAndNeverSaved = 61;
// A directional light has no distance, so its occlusion ray is cut at this length; anything
// farther off does not hide it.
const float kDirectionalRayLength = 10000.0f;

LazyStaticObject<FlareManager> s_FlareManager(kMemRenderer, 16, "FlareManager", "Effects",
                                              kRuntimeStaticCreateOnDemand);
ShaderPropertyName s_FlareTexture("_FlareTexture");
StaticVertexLayout s_FlareLayout(kEffectVertexChannels);

// A flare taking part in a render: its texture and how many elements it
// wrote (4 vertices each, in list order through the chunk).
struct DrawnFlare
{
    Texture* texture;
    uint32_t elementCount;
};

// The camera's own value of the entry, or null when the camera has none.
float* BrightnessOf(std::vector<float>* values, size_t index)
{
    return values != nullptr && index < values->size() ? &(*values)[index] : nullptr;
}
}

// ---- The manager ----

FlareManager& FlareManager::Get()
{
    return *s_FlareManager.GetOrCreate();
}

// Never makes the manager, unlike Get, so callers that only remove something can do nothing when
// it is gone.
FlareManager* FlareManager::GetIfExists()
{
    return s_FlareManager.Get();
}

void DestroyFlareManager()
{
    s_FlareManager.Destroy();
}

FlareManager::FlareManager()
{
    // The shader is looked up only here: when the mapper or the shader is absent at this moment,
    // m_Material stays null and RenderFlares returns at once.
    const ScriptMapper* mapper = GetScriptMapper();
    if (Shader* shader = mapper != nullptr ? mapper->FindShader("Hidden/Internal-Flare") : nullptr)
        m_Material = PPtr<Material>(Material::CreateFromShader(shader, kHiddenAndNeverSaved));
}

// The material is an engine object: the engine's own clean-up destroys it.
FlareManager::~FlareManager() = default;

Material* FlareManager::GetMaterial() const
{
    return m_Material;
}

int32_t FlareManager::AddFlare()
{
    // A free slot is reused before the list grows: with slots 0 to 2 in use and slot 1 deleted,
    // the next call returns 1 and the one after it 3.
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        if (m_Entries[i].used)
            continue;
        m_Entries[i].used = true;
        // Without this reset the new flare would start at the brightness the slot's last holder
        // had reached.
        for (auto& camera : m_Brightness)
            camera.second[i] = 0.0f;
        return int32_t(i);
    }
    FlareEntry entry;
    entry.color = ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
    entry.position = Vector3f(0.0f, 0.0f, 0.0f);
    entry.flare = kInstanceIDNone;
    entry.layers = -1;
    // With all bits set, the occlusion mask ~ignoreLayers is 0, so the ray asks for no layer until
    // UpdateFlare gives another mask.
    entry.ignoreLayers = -1;
    entry.brightness = 0.0f;
    entry.fadeSpeed = 3.0f;
    entry.directional = false;
    entry.used = true;
    m_Entries.push_back(entry);
    // Each camera's list grows along with m_Entries; for a shorter one BrightnessOf would return
    // null and leave the new flare out.
    for (auto& camera : m_Brightness)
        camera.second.push_back(0.0f);
    return int32_t(m_Entries.size() - 1);
}

void FlareManager::UpdateFlare(int32_t handle, Flare* flare, const Vector3f& position, bool directional,
                               const ColorRGBAf& color, int32_t layers, int32_t ignoreLayers, float brightness,
                               float fadeSpeed)
{
    if (handle < 0 || size_t(handle) >= m_Entries.size())
        return;
    FlareEntry& entry = m_Entries[size_t(handle)];
    entry.color = color;
    entry.position = position;
    // The ID is kept, not the pointer: RenderFlares looks the flare up each time and skips one
    // destroyed in between.
    entry.flare = flare != nullptr ? flare->GetInstanceID() : kInstanceIDNone;
    entry.layers = layers;
    entry.ignoreLayers = ignoreLayers;
    entry.brightness = brightness;
    entry.fadeSpeed = fadeSpeed;
    entry.directional = directional;
}

void FlareManager::DeleteFlare(int32_t handle)
{
    // The entry stays in the list, as erasing it would shift the handles of later flares and break
    // the match with each camera's values.
    if (handle >= 0 && size_t(handle) < m_Entries.size())
        m_Entries[size_t(handle)].used = false;
}

void FlareManager::AddCamera(const Camera* camera)
{
    // Adding a camera that is already there sets its values back to 0, so its flares fade in anew.
    m_Brightness[camera].assign(m_Entries.size(), 0.0f);
}

void FlareManager::RemoveCamera(const Camera* camera)
{
    m_Brightness.erase(camera);
}

std::vector<float>* FlareManager::FindBrightness(const Camera* camera)
{
    // A find, not operator[], so that asking about a camera without a flare layer does not add it.
    auto found = m_Brightness.find(camera);
    return found != m_Brightness.end() ? &found->second : nullptr;
}

// ---- Visibility ----

void FlareManager::UpdateVisibility()
{
    // Spreads the used entries over jobs and waits for them, so the values are final on return.
    // Only the current camera's list moves; the others keep their values until their own camera is
    // current.
    RenderManager* manager = GetRenderManagerPtr();
    Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    // 1.
    std::vector<float>* values = FindBrightness(camera);
    if (camera == nullptr || values == nullptr)
        return;

    // 2.
    const size_t entryCount = m_Entries.size();
    ScratchArray<JobDescription> scratch(entryCount);
    JobDescription* jobs = scratch.Get();
    uint32_t jobCount = 0;
    const TimeManager* time = GetTimeManagerPtr();
    // Outside play there is no frame time to fade over: a step of 1 at fade speed 3 moves a value
    // by 3 up or 1.5 down, so it reaches its end in one render.
    const float timeStep = IsWorldPlaying() && time != nullptr ? time->GetDeltaTime() : 1.0f;
    IRaycast* raycast = GetIRaycast();
    const Vector3f cameraPosition = camera->GetPosition();
    FlareOcclusionJobData* block = nullptr;
    for (size_t i = 0; i < entryCount; ++i)
    {
        FlareEntry& entry = m_Entries[i];
        float* brightness = BrightnessOf(values, i);
        if (!entry.used || brightness == nullptr)
            continue;
        // A full block is handed over only when another entry needs room, so no block is ever
        // empty; the last one is added after the loop.
        if (block != nullptr && block->count == FlareOcclusionJobData::kFlareCount)
        {
            jobs[jobCount++] = JobDescription{&FlareOcclusionJob, block};
            block = nullptr;
        }
        if (block == nullptr)
        {
            block = static_cast<FlareOcclusionJobData*>(
                TAVIX_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(FlareOcclusionJobData), 16));
            block->count = 0;
            block->farClip = camera->GetFar();
            block->cameraPosition = cameraPosition;
            block->timeStep = timeStep;
            block->raycast = raycast;
        }
        const int32_t slot = block->count++;
        // The block points into m_Entries and the camera's list, so neither may be resized before
        // the fence is synced. Each slot has its own brightness value, so no two jobs write the
        // same one.
        block->entries[slot] = &entry;
        block->brightness[slot] = brightness;
        block->viewportPoints[slot] =
            camera->WorldToViewportPoint(entry.directional ? cameraPosition + entry.position : entry.position);
    }
    // 3.
    if (block != nullptr)
        jobs[jobCount++] = JobDescription{&FlareOcclusionJob, block};
    if (jobCount == 0)
        return;
    JobFence fence;
    ScheduleMultipleJobs(fence, jobs, jobCount);
    SyncJobFence(fence);
}

void FlareOcclusionJob(void* data)
{
    FlareOcclusionJobData* block = static_cast<FlareOcclusionJobData*>(data);
    for (int32_t i = 0; i < block->count; ++i)
    {
        const FlareEntry& entry = *block->entries[i];
        const Vector3f& viewport = block->viewportPoints[i];
        // 1.
        const float step = entry.fadeSpeed * block->timeStep;
        // 2. A source exactly at the camera has neither a viewport point nor
        // a ray direction: it is taken as visible and unoccluded.
        const bool atCamera = !entry.directional && entry.position == block->cameraPosition;
        // The bounds are exclusive: a source exactly on the view's edge counts as out. The far
        // plane is not tested for a directional light.
        float target = atCamera || ((entry.directional || viewport.z < block->farClip) && viewport.x > 0.0f &&
                                    viewport.x < 1.0f && viewport.y > 0.0f && viewport.y < 1.0f)
                           ? 1.0f
                           : 0.0f;
        // 3.
        if (target == 1.0f && !atCamera && block->raycast != nullptr)
        {
            Vector3f direction;
            float distance;
            if (entry.directional)
            {
                // A directional entry stores the way the light shines, so the ray towards the
                // light runs against it.
                direction = -entry.position;
                distance = kDirectionalRayLength;
            }
            else
            {
                // The ray ends at the light, so a collider behind it does not count. The atCamera
                // test has already kept a zero distance away from the division.
                const Vector3f offset = entry.position - block->cameraPosition;
                distance = Magnitude(offset);
                direction = offset / distance;
            }
            RaycastHit hit;
            if (block->raycast->Raycast(Ray(block->cameraPosition, direction), ~entry.ignoreLayers, 0, hit, distance))
                target = 0.0f;
        }
        // 4. Fading out takes twice as long as fading in.
        float& b = *block->brightness[i];
        // At fade speed 3 and a frame of 0.02 seconds, step is 0.06: a flare coming into view is
        // full after 17 frames and one going out is gone after 34. The clamps keep a long frame
        // from overshooting.
        if (target > b)
            b = std::min(b + step, 1.0f);
        else if (target < b)
            b = std::max(b - step * 0.5f, 0.0f);
    }
    // 5.
    TAVIX_FREE(kMemTempJobAlloc, block);
}

// ---- Drawing ----

void FlareManager::RenderFlares()
{
    // 1.
    Material* material = m_Material;
    RenderManager* manager = GetRenderManagerPtr();
    Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    std::vector<float>* values = FindBrightness(camera);
    if (material == nullptr || camera == nullptr || values == nullptr)
        return;

    // 2.
    const int32_t subshader = material->GetShader()->GetActiveSubShaderIndex();
    // Has to run before any brightness is read below, so that a flare coming into view is drawn in
    // this same call and one that reached 0 is left out.
    UpdateVisibility();
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f& worldToCamera = camera->GetWorldToCameraMatrix();
    const float twoNear = 2.0f * camera->GetNear();
    const RenderSettings* settings = GetRenderSettingsPtr();
    const bool linear = GetActiveColorSpace() == 1;

    // 3. Who takes part, and how many blocks their elements may need: one
    // more per flare (a block closed early) and one per 64 elements.
    const size_t entryCount = m_Entries.size();
    size_t drawnCapacity = 0;
    size_t elementTotal = 0;
    // This pass only counts. Its test must match the one in the filling loop, or the scratch
    // arrays could be too small; flares without a texture are counted here and skipped there,
    // which just leaves room to spare. The negated comparison also drops NaN.
    for (size_t i = 0; i < entryCount; ++i)
    {
        const float* brightness = BrightnessOf(values, i);
        if (!m_Entries[i].used || brightness == nullptr || !(*brightness > 0.0f))
            continue;
        ++drawnCapacity;
        if (const Flare* flare = dynamic_object_cast<Flare>(InstanceIDToObject(m_Entries[i].flare)))
            elementTotal += flare->GetElements().size();
    }
    if (drawnCapacity == 0)
        return;
    // Two flares of 40 elements do not share a block (80 is over 64), so they take two blocks; the
    // capacity is 2 + 80 / 64 + 1 = 4.
    const size_t blockCapacity = drawnCapacity + elementTotal / FlareGeometryJobData::kElementCount + 1;
    ScratchArray<GeometryJobInstruction> instructionScratch(blockCapacity);
    ScratchArray<DrawnFlare> drawnScratch(drawnCapacity);
    GeometryJobInstruction* instructions = instructionScratch.Get();
    DrawnFlare* drawn = drawnScratch.Get();
    uint32_t drawnCount = 0;
    uint32_t jobCount = 0;
    GeometryJobFence fence = 0;
    FlareGeometryJobData* block = nullptr;
    const auto closeBlock = [&]() {
        // Built in place in scratch memory, so the end of RenderFlares calls the destructors by
        // hand. FlareGeometryJob casts its data pointer to the whole block, so output must stay
        // the block's first member.
        GeometryJobInstruction* instruction = new (&instructions[jobCount++]) GeometryJobInstruction();
        instruction->fence = fence;
        instruction->data = &block->output;
        instruction->vertexStride = kEffectVertexStride;
        instruction->vertexCount = 4 * uint32_t(block->quadCount);
        block = nullptr;
    };
    const auto openBlock = [&]() {
        // Only the first block opens with jobCount at 0, so all jobs share one fence, and none is
        // made when there is nothing to draw.
        if (jobCount == 0)
            fence = device.CreateGeometryJobFence();
        block = static_cast<FlareGeometryJobData*>(
            TAVIX_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(FlareGeometryJobData), 16));
        block->output = GeometryJobData{};
        block->elementCount = 0;
        block->quadCount = 0;
        block->linear = linear ? 1 : 0;
    };

    for (size_t i = 0; i < entryCount; ++i)
    {
        const FlareEntry& entry = m_Entries[i];
        const float* brightness = BrightnessOf(values, i);
        if (!entry.used || brightness == nullptr || !(*brightness > 0.0f))
            continue;
        const Flare* flare = dynamic_object_cast<Flare>(InstanceIDToObject(entry.flare));
        Texture* texture = flare != nullptr ? static_cast<Texture*>(flare->GetTexture()) : nullptr;
        if (texture == nullptr)
            continue;
        // A directional flare goes against its light's direction, at twice the near distance: with
        // near 0.3 and a view-space direction of (0, 0, 1) it lands at (0, 0, -0.6), in front of
        // the camera.
        const Vector3f view = entry.directional ? worldToCamera.MultiplyVector3(entry.position) * -twoNear
                                                : worldToCamera.MultiplyPoint3(entry.position);
        // The faded value scales the light's own brightness, and fog takes its share after that: a
        // fog factor of 0.25 leaves three quarters.
        float intensity = *brightness * entry.brightness;
        if (flare->GetUseFog() && settings != nullptr)
            intensity *= 1.0f - settings->CalcFogFactor(view.z);
        // Cell edges are drawn in by half a texel so that filtering does not pick up the
        // neighbouring cell; 256 texels give about 0.002.
        const Vector2f halfTexel(0.5f / float(texture->GetDataWidth()), 0.5f / float(texture->GetDataHeight()));
        const std::vector<FlareElement>& elements = flare->GetElements();
        // A flare starts a new block when it does not fit in the current
        // one; one of more than 64 elements goes on over further blocks.
        if (block != nullptr && size_t(block->elementCount) + elements.size() > FlareGeometryJobData::kElementCount)
            closeBlock();
        for (const FlareElement& element : elements)
        {
            if (block == nullptr)
                openBlock();
            const int32_t slot = block->elementCount++;
            // What the job reads is copied into the block, so it touches no Flare, Texture or
            // Camera off the main thread.
            block->elements[slot] = element;
            block->intensities[slot] = intensity;
            block->lightColors[slot] = entry.color;
            block->layouts[slot] = flare->GetTextureLayout();
            block->viewPositions[slot] = view;
            block->halfTexels[slot] = halfTexel;
            ++block->quadCount;
            if (block->elementCount == FlareGeometryJobData::kElementCount)
                closeBlock();
        }
        // Listed in the order the elements went into the blocks, so adding up the counts finds
        // each flare's vertices. A flare without elements is listed with 0 and takes no vertices.
        drawn[drawnCount++] = DrawnFlare{texture, uint32_t(elements.size())};
    }
    // 4.
    if (block != nullptr)
        closeBlock();

    // 5.
    if (jobCount != 0)
    {
        DynamicVBOChunkHandle chunk;
        device.ScheduleDynamicVBOGeometryJobs(&FlareGeometryJob, instructions, jobCount, kPrimitiveQuads, &chunk);
        // The quads must be written before the chunk is drawn. After this the jobs have freed
        // their blocks and only the instructions are left.
        device.SyncGeometryJob(fence);

        // 6. The vertices are in view space; the projection stays the camera's.
        const Matrix4x4f savedView = device.GetViewMatrix();
        const Matrix4x4f savedWorld = device.GetWorldMatrix();
        // With the camera's view matrix still set, the vertices would be transformed a second
        // time.
        device.SetViewMatrix(Matrix4x4f::identity());

        // 7. One draw per run of flares sharing a texture.
        DynamicVBO& vbo = device.GetDynamicVBO();
        ShaderPassContext& context = GetDefaultPassContext();
        const VertexChannelBindings* channels = nullptr;
        const Texture* batchTexture = nullptr;
        uint32_t drawnVertices = 0;
        uint32_t batchVertices = 0;
        const auto drawBatch = [&]() {
            if (batchVertices != 0 && channels != nullptr)
            {
                VertexDeclaration* declaration = s_FlareLayout.Get().GetVertexDeclaration(channels->channelMask);
                // The offset is in bytes and a quad takes 6 indices: after a run of 20 vertices, a
                // run of 16 starts at byte 480 and draws 24 indices.
                const DynamicVBODrawParams range{kEffectVertexStride, drawnVertices * kEffectVertexStride,
                                                 batchVertices, 0, batchVertices / 4 * 6};
                vbo.DrawChunk(chunk, *channels, kEffectVertexChannels, declaration, &range);
            }
            // Moves on even when the run was not drawn, so that the next run still starts at its
            // own vertices.
            drawnVertices += batchVertices;
            batchVertices = 0;
        };
        for (uint32_t i = 0; i < drawnCount; ++i)
        {
            // Only neighbours are merged: textures A, A, B, A give three draws. The finished run
            // is drawn first, while its own pass is still applied.
            if (i == 0 || drawn[i].texture != batchTexture)
            {
                drawBatch();
                batchTexture = drawn[i].texture;
                context.properties.SetTexture(s_FlareTexture.GetID(), drawn[i].texture);
                channels = material->ApplyPass(0, context, subshader);
            }
            batchVertices += 4 * drawn[i].elementCount;
        }
        drawBatch();

        // 8.
        device.SetViewMatrix(savedView);
        device.SetWorldMatrix(savedWorld);
    }
    for (uint32_t i = 0; i < jobCount; ++i)
        instructions[i].~GeometryJobInstruction();
}

// ---- Geometry ----

FlareCell GetFlareTextureCell(int32_t layout, int32_t imageIndex, float hx, float hy)
{
    // The result is a U and V range with V counted from the top of the texture; the vertex writer
    // flips it. A negative index counts as 0.
    const int32_t k = std::max(imageIndex, 0);
    if (layout == kFlareLayoutLargeRestSmall)
    {
        if (k == 0)
            return FlareCell{hx, 1.0f - hx, hy, 0.5f - hy};
        // Images 1 to 4 fill the lower half in two columns and two rows: index 4 gives c 1 and r
        // 1, so U 0.5 to 1 and V 0.75 to 1 before the inset.
        const float c = float((k - 1) & 1), r = float((k - 1) >> 1);
        return FlareCell{c * 0.5f + hx, (c + 1.0f) * 0.5f - hx, 0.5f + r * 0.25f + hy, 0.5f + (r + 1.0f) * 0.25f - hy};
    }
    if (layout == kFlareLayoutMixedSizes)
    {
        // The large and medium cells keep their edges at U 0 and at V 0,
        // 0.5 and 0.75 without the inset.
        if (k == 0)
            return FlareCell{0.0f, 1.0f - hx, 0.0f, 0.5f - hy};
        if (k == 1)
            return FlareCell{0.0f, 0.5f - hx, 0.5f, 0.75f - hy};
        if (k == 2)
            return FlareCell{0.0f, 0.5f - hx, 0.75f, 1.0f - hy};
        // Images 3 to 10 fill the lower right quarter, two to a row: index 6 gives c 1 and r 1, so
        // U 0.75 to 1 and V 0.625 to 0.75 before the inset.
        const float c = float((k - 3) & 1), r = float((k - 3) >> 1);
        return FlareCell{0.5f + c * 0.25f + hx, 0.5f + (c + 1.0f) * 0.25f - hx, 0.5f + r * 0.125f + hy,
                         0.5f + (r + 1.0f) * 0.125f - hy};
    }
    // The lower limit keeps n at 1 or more, so the divisions below never meet 0. Layout 4 gives n
    // 3, where index 5 is column 2 of row 1.
    const int32_t n = std::max(layout, int32_t(kFlareLayout1x1)) - 1;
    const float column = float(k % n), row = float(k / n), size = float(n);
    return FlareCell{column / size + hx, (column + 1.0f) / size - hx, row / size + hy, (row + 1.0f) / size - hy};
}

void WriteFlareElementVertices(const FlareElement& element, const Vector3f& viewPosition, float intensity,
                               const ColorRGBAf& lightColor, int32_t layout, const Vector2f& halfTexel, bool linear,
                               EffectVertex* out)
{
    // 1.
    const float x = viewPosition.x, y = viewPosition.y, z = viewPosition.z;
    const float s = intensity, p = element.position;
    const float length = std::sqrt(x * x + y * y);
    // A light at the centre of the view gives no direction, so the axis falls back to (1, 0) and
    // nothing is divided by a length near 0.
    const float dx = length > 0.00001f ? x / length : 1.0f;
    const float dy = length > 0.00001f ? y / length : 0.0f;
    // 2.
    const FlareCell cell = GetFlareTextureCell(layout, element.imageIndex, halfTexel.x, halfTexel.y);
    // 3. z is negative in front of the camera, so h carries its sign.
    float h = element.size * z * 0.01f;
    // As h grows with depth, an element keeps its size on a perspective screen: size 5 at z -10
    // gives h -0.5, a quad 1 unit wide.
    if (element.zoom)
        h *= s;
    float ax = h, ay = h;
    if (element.rotate)
    {
        // The quad's diagonal now lies along the line to the light. The 1.4 is close to the square
        // root of 2, so the turned quad stays about as large as the upright one, whose corner is
        // at (h, h).
        ax = dx * 1.4f * h;
        ay = dy * 1.4f * h;
    }
    // 4.
    const float cx = (1.0f - p) * x, cy = (1.0f - p) * y;
    // 5.
    const float g = LinearToGammaSpace(s);
    ColorRGBAf color = element.color;
    // An element that takes the light's colour is dimmed by the intensity only when fade is set;
    // one with just its own colour always is.
    if (element.useLightColor)
    {
        color = color * lightColor;
        if (element.fade)
            color = color * g;
    }
    else
        color = color * g;
    uint32_t packed = ConvertColorToRGBA32(color).GetUInt32();
    if (linear)
        packed = PackedGammaToLinear(packed);
    // 6.
    out[0] = EffectVertex{cx - ax, cy - ay, z, packed, cell.u1, 1.0f - cell.v0};
    // Each corner is the one before turned by 90 degrees about the centre. As h is negative in
    // front of the camera, out[0] of an upright quad is its top right corner, which is why it
    // takes u1 and v0.
    out[1] = EffectVertex{cx + ay, cy - ax, z, packed, cell.u0, 1.0f - cell.v0};
    out[2] = EffectVertex{cx + ax, cy + ay, z, packed, cell.u0, 1.0f - cell.v1};
    out[3] = EffectVertex{cx - ay, cy + ax, z, packed, cell.u1, 1.0f - cell.v1};
}

void FlareGeometryJob(void* data)
{
    FlareGeometryJobData* block = static_cast<FlareGeometryJobData*>(data);
    // Without vertex memory nothing is written, but the block is still freed. Element i owns four
    // vertices from 4 * i on, so element 2 writes 8 to 11.
    if (EffectVertex* out = static_cast<EffectVertex*>(block->output.vertexData))
    {
        for (int32_t i = 0; i < block->elementCount; ++i)
            WriteFlareElementVertices(block->elements[i], block->viewPositions[i], block->intensities[i],
                                      block->lightColors[i], block->layouts[i], block->halfTexels[i],
                                      block->linear != 0, out + 4 * i);
    }
    TAVIX_FREE(kMemTempJobAlloc, block);
}
