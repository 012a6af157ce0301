// The main-thread side of the particle geometry jobs: the pre-render
// callback that prepares one job per visible particle renderer (skipping
// those already built for this camera this frame), the job data with its
// size lines and mesh information, the two batches (mesh particles, then
// billboards with their shared quad index list) handed to the device, and
// the draw records the renderers draw from.
#include "Runtime/ParticleSystem/ParticleGeometryJob.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/VertexChannelLayout.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mesh/SharedMeshData.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Passed with the particle's seed to pick its mesh. Changing it would hand existing seeds other
// meshes.
constexpr int32_t kMeshSelectionOffset = -1135456673;
// Renderers whose instructions stay on the stack (each 80 bytes).
constexpr int32_t kStackGeometryJobs = 24;
// The largest quad index list (16384 quads).
constexpr uint32_t kMaxSharedQuads = ParticleSystemRenderer::kMaxParticlesPerDraw;

// Returns raw memory without running constructors, or null on failure, which the callers check.
// The block must be freed under the same label.
template<class T>
T* ParticleBuildAllocate(size_t count, int32_t label)
{
    return static_cast<T*>(TAVIX_MALLOC_ALIGNED(label, sizeof(T) * count, 16));
}

// The channel of the mesh as the writers read it: float components only
// (others count as absent), at most four.
bool ParticleMeshFloatChannel(const VertexData& vertices, int32_t channel, uint32_t minimumDimension,
                              const uint8_t*& address, uint32_t& stride, uint8_t& dimension)
{
    // The outputs are written only on success. After a false the caller has to clear what it must
    // not use, as OpenParticleMeshSource does for normals, tangents and texture coordinates.
    const ChannelInfo& info = vertices.GetChannel(channel);
    if (!info.IsValid() || info.format != kChannelFormatFloat || info.dimension < minimumDimension)
        return false;
    const VertexChannelIterator it = vertices.GetChannelIterator(channel);
    if (it.address == nullptr)
        return false;
    address = it.address;
    stride = it.stride;
    dimension = uint8_t(std::min<uint32_t>(info.dimension, 4));
    return true;
}

// One mesh's sources (positions float x 3 at least); false when the mesh is
// not usable (no vertices or no such positions).
bool OpenParticleMeshSource(SharedMeshData& data, ParticleMeshInfo::MeshSource& source)
{
    // Only positions are required. The other channels are optional and end up as null pointers
    // when absent, in another format or too narrow: normals need three components, tangents four,
    // texture coordinates one.
    const VertexData& vertices = data.m_VertexData;
    source.vertexCount = vertices.GetVertexCount();
    uint8_t dimension = 0;
    if (source.vertexCount == 0 || vertices.GetData() == nullptr ||
        !ParticleMeshFloatChannel(vertices, kShaderChannelVertex, 3, source.positions, source.positionStride, dimension))
        return false;
    if (!ParticleMeshFloatChannel(vertices, kShaderChannelNormal, 3, source.normals, source.normalStride, dimension))
        source.normals = nullptr;
    if (!ParticleMeshFloatChannel(vertices, kShaderChannelTangent, 4, source.tangents, source.tangentStride, dimension))
        source.tangents = nullptr;
    // Colours are taken only in the packed four-component format; float colours count as absent.
    const ChannelInfo& color = vertices.GetChannel(kShaderChannelColor);
    if (color.IsValid() && color.format == kChannelFormatColor && color.dimension == 4)
    {
        const VertexChannelIterator it = vertices.GetChannelIterator(kShaderChannelColor);
        source.colors = it.address;
        source.colorStride = it.stride;
    }
    for (int32_t t = 0; t < 4; ++t)
        if (!ParticleMeshFloatChannel(vertices, kShaderChannelTexCoord0 + t, 1, source.texCoords[t],
                                      source.texCoordStride[t], source.texCoordDimension[t]))
        {
            // The layout step tests the dimension and not the pointer, so 0 is what marks a
            // missing set.
            source.texCoords[t] = nullptr;
            source.texCoordDimension[t] = 0;
        }
    return true;
}

// The mesh cache's slot of the renderer's stored mesh reference i, -1 when
// the reference is missing or the cache holds no such mesh.
int32_t ParticleCacheSlotOfMesh(const ParticleSystemRenderer& renderer, int32_t i)
{
    // Stored references and cache slots need not line up, so the mesh is searched for by pointer.
    // With references A, B, C and a cache holding A and C, reference 2 gives slot 1 and reference
    // 1 gives -1.
    Mesh* mesh = renderer.GetMesh(i);
    if (mesh == nullptr)
        return -1;
    for (int32_t slot = 0; slot < ParticleSystemRenderer::kMaxMeshes; ++slot)
        if (renderer.GetCachedMesh(slot) == mesh)
            return slot;
    return -1;
}

// The meshes of a mesh-mode renderer, their layout and the chunk table,
// with room for the filtered index lists reserved in the job block; false
// (nothing built) without a usable first mesh. The sources hold their mesh
// data references; the index lists are copied into indexStorage.
bool BuildParticleMeshInfo(const ParticleSystemRenderer& renderer, const ParticleSystemParticles& particles,
                           ParticleMeshInfo& info, uint16_t* indexStorage, uint32_t indexCapacity)
{
    // Starting from a fresh info leaves each source without mesh data, so a later release touches
    // only what this call acquired.
    info = ParticleMeshInfo();
    uint32_t copied = 0;
    for (int32_t m = 0; m < ParticleMeshInfo::kMaxMeshes; ++m)
    {
        // The stored references in order, up to the first that is missing
        // or that the mesh cache could not use.
        const int32_t slot = ParticleCacheSlotOfMesh(renderer, m);
        if (slot < 0)
            break;
        Mesh* mesh = renderer.GetCachedMesh(slot);
        // Acquiring takes a reference that keeps the vertex data in place for the job. A usable
        // mesh keeps it in source.data; an unusable one gives it back right away.
        SharedMeshData* data = mesh->AcquireSharedMeshData();
        ParticleMeshInfo::MeshSource& source = info.meshes[m];
        if (data == nullptr || !OpenParticleMeshSource(*data, source))
        {
            if (data != nullptr)
                data->Release();
            // OpenParticleMeshSource may have filled in the vertex count or some pointers before
            // it failed, so the entry is wiped. Meshes accepted earlier remain in use.
            source = ParticleMeshInfo::MeshSource();
            break;
        }
        source.data = data;
        // Stored index lists may name vertices the mesh no longer has: such
        // triangles are left out, so no job reads past the pinned vertices.
        const dynamic_array<uint16_t>& list = renderer.GetIndexList(slot);
        // The filtered lists are packed one behind the other: if mesh 0 keeps 36 indices, the list
        // of mesh 1 starts at element 36.
        uint16_t* out = indexStorage + copied;
        uint32_t kept = 0;
        // Steps by whole triangles, so a list of 7 indices yields two and the odd one is ignored.
        // The capacity test makes sure three more elements fit before anything is written.
        for (size_t i = 0; i + 2 < list.size() && copied + kept + 3 <= indexCapacity; i += 3)
        {
            if (list[i] >= source.vertexCount || list[i + 1] >= source.vertexCount || list[i + 2] >= source.vertexCount)
                continue;
            out[kept] = list[i];
            out[kept + 1] = list[i + 1];
            out[kept + 2] = list[i + 2];
            kept += 3;
        }
        source.indices = out;
        source.indexCount = kept;
        copied += kept;
        info.largestVertexCount = std::max(info.largestVertexCount, source.vertexCount);
        ++info.meshCount;
    }
    // No mesh data reference is held at this point, so on false the caller has no sources to
    // release.
    if (info.meshCount == 0)
        return false;

    // The layout: positions, normals, colours, texture coordinates, tangents.
    const ParticleMeshInfo::MeshSource& first = info.meshes[0];
    // Bit 2 stands for normals and 128 for tangents, and 130 is both: a mesh with tangents gets a
    // normal channel even if it has no normals itself. The first mesh decides for all, because the
    // meshes share one vertex layout.
    info.normalTangentMask = first.tangents != nullptr ? 130u : (first.normals != nullptr ? 2u : 0u);
    // The layout has to hold the widest form of each set found in any mesh, and the count reaches
    // up to the highest set used. If mesh 0 has set 0 with 2 components and mesh 1 has set 2 with
    // 3, the count is 3 and the widths become 2, 2 and 3, the unused set 1 being padded below.
    for (int32_t t = 0; t < 4; ++t)
        for (uint16_t m = 0; m < info.meshCount; ++m)
            if (info.meshes[m].texCoordDimension[t] != 0)
            {
                info.texCoordCount = uint16_t(t + 1);
                info.outputTexCoordDimension[t] =
                    std::max<uint8_t>(std::max<uint8_t>(info.outputTexCoordDimension[t], 2), info.meshes[m].texCoordDimension[t]);
            }
    ChannelLayoutKey key;
    uint32_t offset = 0;
    // Appends a channel at the running offset, so the order of the calls is the byte order within
    // a vertex. Positions take bytes 0 to 11; with normals these start at 12 and the colour at 24,
    // without them the colour starts at 12.
    const auto addChannel = [&](int32_t channel, uint8_t format, uint8_t dimension) {
        key.channels[channel].stream = 0;
        key.channels[channel].offset = uint8_t(offset);
        key.channels[channel].format = format;
        key.channels[channel].dimension = dimension;
        offset += GetVertexFormatSize(format) * dimension;
        info.channelMask |= 1u << channel;
    };
    addChannel(kShaderChannelVertex, kChannelFormatFloat, 3);
    if (info.normalTangentMask & 2u)
        addChannel(kShaderChannelNormal, kChannelFormatFloat, 3);
    addChannel(kShaderChannelColor, kChannelFormatColor, 4);
    for (uint16_t t = 0; t < info.texCoordCount; ++t)
        addChannel(kShaderChannelTexCoord0 + t, kChannelFormatFloat, std::max<uint8_t>(info.outputTexCoordDimension[t], 2));
    // Writes the minimum of two back for sets that no mesh has, so the stored widths match the
    // channels just declared. Otherwise such a set would occupy space while its width still read
    // 0.
    for (uint16_t t = 0; t < info.texCoordCount; ++t)
        info.outputTexCoordDimension[t] = std::max<uint8_t>(info.outputTexCoordDimension[t], 2);
    if (info.normalTangentMask & 128u)
        addChannel(kShaderChannelTangent, kChannelFormatFloat, 4);
    // By now the offset is the sum of all added channels, which makes it the size of one vertex.
    info.vertexStride = uint16_t(offset);
    if (IsGfxDevice())
        info.declaration = GetVertexChannelLayoutCache().GetLayout(key)->GetVertexDeclaration(info.channelMask);

    // Chunks: a chunk ends before the particle that would bring it to 0x8000
    // vertices; after the eighth the rest is left out.
    const size_t count = particles.GetParticleCount();
    // chunkVertices restarts with each chunk, while vertices and indices keep running. The table
    // therefore stores end positions counted from the start of the renderer's data, and a chunk
    // begins where the one before it ended.
    uint32_t chunk = 0, chunkVertices = 0, vertices = 0, indices = 0;
    size_t i = 0;
    for (; i < count; ++i)
    {
        // Particles are walked in storage order, and their meshes may differ in size, so
        // reordering them after this walk would make the table wrong. With one mesh no random draw
        // is needed.
        const uint32_t m = info.meshCount > 1 ? ParticleMeshIndexForSeed(particles.randomSeed[i], info.meshCount) : 0;
        const ParticleMeshInfo::MeshSource& source = info.meshes[m];
        // With a mesh of 1000 vertices, 32 particles fill 32000; the next would make 33000, past
        // 0x8000 (32768), so the chunk ends at 32 and that particle opens the next one.
        if (chunkVertices + source.vertexCount >= uint32_t(ParticleMeshInfo::kMaxChunkVertices))
        {
            info.chunks[chunk] = {uint32_t(i), vertices, indices};
            if (++chunk == uint32_t(ParticleMeshInfo::kMaxChunks))
                break;
            chunkVertices = 0;
            // A mesh too large for any chunk ends the walk here.
            if (source.vertexCount >= uint32_t(ParticleMeshInfo::kMaxChunkVertices))
            {
                chunk = uint32_t(ParticleMeshInfo::kMaxChunks);
                break;
            }
        }
        chunkVertices += source.vertexCount;
        vertices += source.vertexCount;
        indices += source.indexCount;
    }
    if (chunk == uint32_t(ParticleMeshInfo::kMaxChunks))
    {
        LogMessage("Mesh particle system has too many vertices - some particles will be ignored", 0, "", __LINE__,
                   kLogError, 0);
        info.chunkCount = uint16_t(ParticleMeshInfo::kMaxChunks);
    }
    else
    {
        // Closes the chunk still open at the end of the walk. There is thus at least one chunk,
        // which the caller relies on when it reads the entry at chunkCount - 1.
        info.chunks[chunk] = {uint32_t(count), vertices, indices};
        info.chunkCount = uint16_t(chunk + 1);
    }
    return true;
}

// For a job that is given up before it reaches the device. Clearing the pointer makes a second
// call harmless.
void ReleaseParticleMeshSources(ParticleMeshInfo& info)
{
    for (ParticleMeshInfo::MeshSource& source : info.meshes)
    {
        if (source.data != nullptr)
            source.data->Release();
        source.data = nullptr;
    }
}

// The job gets its own copy of the settings, so changes made to the renderer on the main thread do
// not reach a job that is already prepared.
ParticleRenderSettingsCopy CopyParticleRenderSettings(const ParticleSystemRenderer& renderer)
{
    ParticleRenderSettingsCopy copy;
    copy.renderMode = renderer.GetRenderMode();
    copy.sortMode = renderer.GetSortMode();
    copy.minParticleSize = renderer.GetMinParticleSize();
    copy.maxParticleSize = renderer.GetMaxParticleSize();
    copy.cameraVelocityScale = renderer.GetCameraVelocityScale();
    copy.velocityScale = renderer.GetVelocityScale();
    copy.lengthScale = renderer.GetLengthScale();
    copy.sortingFudge = renderer.GetSortingBias();
    copy.normalDirection = renderer.GetNormalDirection();
    copy.renderAlignment = renderer.GetRenderAlignment();
    copy.pivot = renderer.GetPivot();
    return copy;
}

// The camera as the build step reads it: matrices, projection, the view
// width at the near plane and the velocity.
ParticleGeometryCamera ParticleCameraOf(const Camera& camera)
{
    ParticleGeometryCamera view;
    view.worldToCamera = camera.GetWorldToCameraMatrix();
    view.orthographic = camera.GetOrthographic();
    view.nearClip = camera.GetNear();
    // The width is the world distance between the left and right edges of the viewport at the near
    // plane. It is the measure from which the particle size limits are derived.
    const Rectf rect = camera.GetScreenViewportRect();
    const Vector3f left = camera.ScreenToWorldPoint(Vector3f(rect.x, rect.y, view.nearClip));
    const Vector3f right = camera.ScreenToWorldPoint(Vector3f(rect.x + rect.width, rect.y, view.nearClip));
    view.viewWidth = Magnitude(right - left);
    view.velocity = camera.GetVelocity();
    return view;
}
} // namespace

// Splits 0 to 1 into equal slices, one per mesh. With three meshes a draw of 0.5 lies between
// 0.333 and 0.667 and picks mesh 1. Both ends of a slice count, so a draw on a border goes to the
// lower mesh and a draw of 1 to the last. The choice depends on nothing but the seed and the
// count.
uint32_t ParticleMeshIndexForSeed(uint32_t seed, uint32_t meshCount)
{
    const float f = ParticleRandomFloat(seed, kMeshSelectionOffset);
    for (uint32_t j = 0; j < meshCount; ++j)
        if (float(j) / float(meshCount) <= f && f <= float(j + 1) / float(meshCount))
            return j;
    return 0;
}

// Returns null when there is nothing to draw or an allocation fails, with everything acquired so
// far given back. On success the job owns its memory block, the per-particle arrays, the mesh data
// references and one reference on the particles.
ParticleGeometryJobData* PrepareParticleGeometryJob(ParticleSystemRenderer& renderer, ParticleSystem& system,
                                                    const ParticleGeometryCamera& camera)
{
    ParticleSystemParticles& particles = system.GetParticles();
    const size_t count = particles.GetParticleCount();
    // The upper limit keeps 4 * count within 32 bits for the billboard vertex count: 4 *
    // 0x3FFFFFFF is 0xFFFFFFFC, while one particle more would wrap to 0.
    if (count == 0 || count > 0x3FFFFFFFu)
        return nullptr;
    const bool meshMode = renderer.GetRenderMode() == kParticleRenderMesh;
    uint32_t indexCapacity = 0;
    if (meshMode)
    {
        // Without a first mesh the build would fail anyway, so this leaves before sorting or
        // allocating.
        if (ParticleCacheSlotOfMesh(renderer, 0) < 0)
            return nullptr;
        // Adds up the unfiltered list sizes to reserve the index area behind the job; filtering
        // can only shorten a list.
        for (int32_t m = 0; m < ParticleMeshInfo::kMaxMeshes; ++m)
            indexCapacity += uint32_t(std::min<size_t>(renderer.GetIndexList(m).size(), 0x3FFFFFFFu));
        // Changes the particle arrays, so it has to happen here, before the job gets hold of them.
        if (!particles.usesAxisOfRotation)
            particles.SetUsesAxisOfRotation();
    }
    // Mesh particles with several meshes: the chunk table follows each
    // particle's mesh in storage order, so the sort must come before it
    // (here, on the main thread, after the simulation was synchronised).
    const bool sortHere = meshMode && renderer.GetSortMode() != kParticleSortNone && ParticleCacheSlotOfMesh(renderer, 1) >= 0;
    if (sortHere)
        ParticleSystemRenderer::SortParticles(particles, camera.worldToCamera,
                                              system.GetMainSettings().moveWithTransform ? &system.GetState().emitterMatrix
                                                                                         : nullptr,
                                              renderer.GetSortMode());
    // The job and its index lists share one block, with the lists starting directly behind the job
    // structure. Freeing the job's memory frees them too, and nothing may keep pointers into the
    // lists after that.
    const size_t bytes = sizeof(ParticleGeometryJobData) + sizeof(uint16_t) * size_t(indexCapacity);
    void* memory = TAVIX_MALLOC_ALIGNED(kMemTempJobAlloc, bytes, 16);
    if (memory == nullptr)
        return nullptr;
    ParticleGeometryJobData* job = new (memory) ParticleGeometryJobData();
    uint16_t* indexStorage = reinterpret_cast<uint16_t*>(job + 1);
    if (meshMode && !BuildParticleMeshInfo(renderer, particles, job->mesh, indexStorage, indexCapacity))
    {
        // The job was built by placement new, so its destructor is called by hand before the raw
        // memory is freed.
        job->~ParticleGeometryJobData();
        TAVIX_FREE(kMemTempJobAlloc, memory);
        return nullptr;
    }

    // Per-particle colours, sizes and (with the texture sheet) frames.
    const bool frames = system.GetUVModule().enabled;
    // All the arrays hold 4-byte elements in one block: colours first, then sizes, then frames if
    // present. For 100 particles with frames that makes 1200 bytes, with sizes at byte 400 and
    // frames at 800.
    const size_t arrays = (frames ? 3 : 2) * count;
    uint8_t* block = ParticleBuildAllocate<uint8_t>(arrays * 4, kMemTempJobAlloc);
    if (block == nullptr)
    {
        // Unlike the failure above, the mesh build has succeeded here, so its references must be
        // released before the job is destroyed.
        ReleaseParticleMeshSources(job->mesh);
        job->~ParticleGeometryJobData();
        TAVIX_FREE(kMemTempJobAlloc, memory);
        return nullptr;
    }
    job->colors = reinterpret_cast<uint32_t*>(block);
    job->sizes = reinterpret_cast<float*>(block + 4 * count);
    job->frames = frames ? reinterpret_cast<float*>(block + 8 * count) : nullptr;
    job->particleCount = uint32_t(count);
    // Taken after the last point of failure, so none of the early returns has to drop it.
    particles.AddReference();
    job->particles = &particles;
    job->modules = system.GetRenderModules();
    job->render = CopyParticleRenderSettings(renderer);
    // The particles are already in order. A second sort inside the job could move them away from
    // the chunk table built for the present order.
    if (sortHere)
        job->render.sortMode = kParticleSortNone;

    ParticleGeometryJobSettings& s = job->settings;
    const ParticleSystemState& state = system.GetState();
    s.worldToCamera = camera.worldToCamera;
    // Particles that move with the transform are stored in the emitter's space and need its matrix
    // to reach the world; the others are in world space already, hence the identity.
    s.localSpace = system.GetMainSettings().moveWithTransform;
    if (s.localSpace)
        s.simulationToWorld = state.emitterMatrix;
    else
        s.simulationToWorld.SetIdentity();
    // Stays the identity if the system has no game object or transform.
    s.emitterRotation.SetIdentity();
    if (GameObject* go = system.GetGameObjectPtr())
        if (Transform* transform = go->GetTransformPtr())
            QuaternionToMatrix(transform->GetRotation(), s.emitterRotation);
    s.emitterScale = state.emitterScale;
    s.cameraVelocity = camera.velocity;
    int32_t columns = 1, rows = 1;
    system.GetTileCounts(columns, rows);
    // The tiles travel in 16 and 15 bits.
    s.columns = uint16_t(std::clamp(columns, 1, 65535));
    // The clamp comes before the flag is set: limiting rows to 15 bits keeps the count from
    // running into the bit that tells the job there are frames.
    s.rows = uint16_t(std::clamp(rows, 1, 32767));
    if (frames)
        s.rows |= ParticleGeometryJobSettings::kRowsFramesBit;
    // Size lines: fractions of the view width at the particle's depth.
    const float width = camera.viewWidth;
    // An orthographic view is equally wide at any depth, so the limits are constants: a maximum of
    // 0.5 in a view 20 wide is 10.
    if (camera.orthographic)
    {
        s.minSizeIntercept = job->render.minParticleSize * width;
        s.maxSizeIntercept = job->render.maxParticleSize * width;
    }
    else
    {
        // A perspective view widens with distance, and camera space looks down negative z, hence
        // the minus sign. With a width of 0.6 at a near plane of 0.3 this is -2; at z = -10 the
        // view is 20 wide, and a maximum of 0.5 allows a size of 10.
        const float perDepth = -width / camera.nearClip;
        s.minSizeSlope = job->render.minParticleSize * perDepth;
        s.maxSizeSlope = job->render.maxParticleSize * perDepth;
    }

    if (meshMode)
    {
        const ParticleMeshInfo& mesh = job->mesh;
        const ParticleRendererDrawRecord::MeshChunk& last = mesh.chunks[mesh.chunkCount - 1];
        job->vertexStride = mesh.vertexStride;
        job->vertexCount = last.endVertex;
        job->indexCount = last.endIndex;
    }
    else
    {
        job->vertexStride = ParticleSystemRenderer::kBillboardStride;
        // Each billboard has four corners and no indices of its own, since the batch shares one
        // quad index list.
        job->vertexCount = uint32_t(4 * count);
        job->indexCount = 0;
    }
    return job;
}

// A job without particles or vertices that asks only for index space, six indices per quad: 100
// quads need 600. The cap of 16384 quads makes 65536 vertices, the most that 16-bit indices can
// address.
ParticleGeometryJobData* PrepareParticleIndexJob(uint32_t quadCount)
{
    void* memory = TAVIX_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(ParticleGeometryJobData), 16);
    if (memory == nullptr)
        return nullptr;
    ParticleGeometryJobData* job = new (memory) ParticleGeometryJobData();
    job->vertexStride = 1;
    job->vertexCount = 0;
    job->indexCount = 6 * std::min(quadCount, kMaxSharedQuads);
    return job;
}

// ---- The pre-render callback ----

void ParticleSystemRenderer::PrepareGeometryJobs(const void* list, int32_t count, Camera& camera)
{
    // Must stay first: the simulation jobs may still be writing the particles that are counted,
    // sorted and referenced below.
    ParticleSystem::SyncJobs();
    if (list == nullptr || count <= 0 || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    BaseRenderer* const* renderers = static_cast<BaseRenderer* const*>(list);
    const ParticleGeometryCamera view = ParticleCameraOf(camera);

    GeometryJobInstruction stackMesh[kStackGeometryJobs];
    // One entry more than there can be renderers, for the shared index job appended after the
    // billboards.
    GeometryJobInstruction stackBillboards[kStackGeometryJobs + 1];
    ParticleSystemRenderer* stackMeshOwners[kStackGeometryJobs];
    ParticleSystemRenderer* stackBillboardOwners[kStackGeometryJobs];
    const bool large = count > kStackGeometryJobs;
    GeometryJobInstruction* meshJobs = large ? ParticleBuildAllocate<GeometryJobInstruction>(size_t(count), kMemTempAlloc) : stackMesh;
    GeometryJobInstruction* billboardJobs =
        large ? ParticleBuildAllocate<GeometryJobInstruction>(size_t(count) + 1, kMemTempAlloc) : stackBillboards;
    ParticleSystemRenderer** meshOwners = large ? ParticleBuildAllocate<ParticleSystemRenderer*>(size_t(count), kMemTempAlloc) : stackMeshOwners;
    ParticleSystemRenderer** billboardOwners =
        large ? ParticleBuildAllocate<ParticleSystemRenderer*>(size_t(count), kMemTempAlloc) : stackBillboardOwners;
    // Only the heap case can fail. No job is prepared and no record changed yet, so freeing
    // whichever arrays were obtained is enough.
    if (meshJobs == nullptr || billboardJobs == nullptr || meshOwners == nullptr || billboardOwners == nullptr)
    {
        for (void* block : {static_cast<void*>(meshJobs), static_cast<void*>(billboardJobs),
                            static_cast<void*>(meshOwners), static_cast<void*>(billboardOwners)})
            if (large && block != nullptr)
                TAVIX_FREE(kMemTempAlloc, block);
        return;
    }

    // Each batch has its own fence, so the mesh and the billboard jobs can be waited for
    // separately.
    const GeometryJobFence meshFence = device.CreateGeometryJobFence();
    const GeometryJobFence billboardFence = device.CreateGeometryJobFence();
    uint32_t meshCount = 0, billboardCount = 0;
    uint64_t meshVertexBytes = 0, meshIndexBytes = 0, billboardBytes = 0;
    uint32_t largest = 0;
    for (int32_t r = 0; r < count; ++r)
    {
        ParticleSystemRenderer* renderer = dynamic_object_cast<ParticleSystemRenderer>(static_cast<Renderer*>(renderers[r]));
        if (renderer == nullptr)
            continue;
        ParticleRendererDrawRecord& record = *renderer->m_DrawRecord;
        // A still valid chunk together with a bitwise equal camera matrix means the data can be
        // drawn again. Another camera needs a rebuild, since sorting and size limits depend on the
        // view.
        if (vbo.IsHandleValid(record.chunk) &&
            std::memcmp(record.cameraMatrix, view.worldToCamera.GetPtr(), sizeof(record.cameraMatrix)) == 0)
            continue; // built for this camera this frame
        ParticleSystem* system = renderer->GetSystem();
        // The record is reset before the early exits below, so a renderer that ends up without a
        // job keeps no old chunk to draw from.
        record.particleCount = system != nullptr ? uint32_t(system->GetParticleCount()) : 0;
        std::memcpy(record.cameraMatrix, view.worldToCamera.GetPtr(), sizeof(record.cameraMatrix));
        record.chunk = DynamicVBOChunkHandle();
        if (renderer->m_RenderMode == kParticleRenderMesh)
            record.meshCount = 0;
        if (system == nullptr || record.particleCount == 0)
            continue;
        ParticleGeometryJobData* job = PrepareParticleGeometryJob(*renderer, *system, view);
        if (job == nullptr)
        {
            record.particleCount = 0;
            continue;
        }
        record.worldMatrix = job->settings.simulationToWorld;
        GeometryJobInstruction instruction;
        // The device receives the address of a member inside the job block. The instruction may be
        // copied, but the block has to stay where it is until the job has run; this function does
        // not free it.
        instruction.data = &job->output;
        instruction.vertexStride = job->vertexStride;
        instruction.vertexCount = job->vertexCount;
        instruction.indexCount = job->indexCount;
        if (renderer->m_RenderMode == kParticleRenderMesh)
        {
            const ParticleMeshInfo& mesh = job->mesh;
            const uint64_t stride = mesh.vertexStride;
            // Layouts of different strides share the batch, so the start is rounded up to a
            // multiple of this renderer's stride and falls on a whole vertex. With 100 bytes used
            // and a stride of 36 it becomes 108. The instructions are given no offsets, so this
            // sum has to match how the device places the jobs in the chunk.
            meshVertexBytes = (meshVertexBytes + stride - 1) / stride * stride;
            record.vertexByteOffset = uint32_t(meshVertexBytes);
            // Indices take 2 bytes each and are packed without gaps; the offset is noted before
            // this job's own size is added.
            record.indexByteOffset = uint32_t(meshIndexBytes);
            meshVertexBytes += stride * job->vertexCount;
            meshIndexBytes += 2u * uint64_t(job->indexCount);
            record.meshCount = mesh.meshCount;
            record.vertexStride = mesh.vertexStride;
            record.chunkCount = mesh.chunkCount;
            record.channelMask = mesh.channelMask;
            record.declaration = mesh.declaration;
            // The table is copied because the record is read at draw time and must not depend on
            // the job's memory.
            std::memcpy(record.chunks, mesh.chunks, sizeof(record.chunks));
            record.particleCount = mesh.chunks[mesh.chunkCount - 1].endParticle;
            instruction.fence = meshFence;
            meshOwners[meshCount] = renderer;
            meshJobs[meshCount++] = instruction;
        }
        else
        {
            // All billboards have the same stride, so offsets are multiples of it without
            // rounding.
            record.vertexByteOffset = uint32_t(billboardBytes);
            record.indexByteOffset = 0;
            billboardBytes += uint64_t(kBillboardStride) * job->vertexCount;
            // The shared index list has to cover the renderer with the most particles; smaller
            // ones use the beginning of it.
            largest = std::max(largest, job->particleCount);
            instruction.fence = billboardFence;
            billboardOwners[billboardCount] = renderer;
            billboardJobs[billboardCount++] = instruction;
        }
    }

    const bool nativeQuads = GetGraphicsCaps().hasNativeQuad;
    uint32_t billboardJobCount = billboardCount;
    // A device that draws quads itself needs no index list. Otherwise the index job goes in behind
    // the billboards and is counted in billboardJobCount alone, as it has no renderer whose record
    // would need the chunk.
    if (billboardCount > 0 && !nativeQuads)
        if (ParticleGeometryJobData* indexJob = PrepareParticleIndexJob(largest))
        {
            GeometryJobInstruction& instruction = billboardJobs[billboardJobCount++];
            instruction = GeometryJobInstruction();
            instruction.fence = billboardFence;
            instruction.data = &indexJob->output;
            instruction.vertexStride = indexJob->vertexStride;
            instruction.vertexCount = 0;
            instruction.indexCount = indexJob->indexCount;
        }

    // A batch whose chunk could not be had has run its jobs (which only
    // released); its renderers draw nothing.
    const auto schedule = [&](GeometryJobInstruction* jobs, uint32_t jobCount, ParticleSystemRenderer** owners,
                              uint32_t ownerCount, GeometryJobFence fence, GfxPrimitiveType topology) {
        if (jobCount == 0)
            return;
        // All owners of a batch receive the same chunk and find their part of it through the byte
        // offsets stored in their records.
        DynamicVBOChunkHandle chunk;
        device.ScheduleDynamicVBOGeometryJobs(&ParticleSystemGeometryJob, jobs, jobCount, topology, &chunk);
        const bool written = chunk.vertexData != nullptr;
        for (uint32_t i = 0; i < ownerCount; ++i)
            owners[i]->m_DrawRecord->chunk = written ? chunk : DynamicVBOChunkHandle();
        device.SyncGeometryJob(fence);
    };
    // The argument pairs differ on purpose: for billboards the job count may include the index
    // job, while the owner count does not.
    schedule(meshJobs, meshCount, meshOwners, meshCount, meshFence, kPrimitiveTriangles);
    schedule(billboardJobs, billboardJobCount, billboardOwners, billboardCount, billboardFence,
             nativeQuads ? kPrimitiveQuads : kPrimitiveTriangles);
    // Inserted after both batches, so that one fence covers them together; skipped when nothing
    // was scheduled.
    if (meshCount + billboardJobCount > 0)
        ParticleSystem::SetRenderFence(device.InsertCPUFence());
    // Only the instruction and owner arrays are freed, not the jobs they point to. Like the stack
    // arrays, they last no longer than this call, so scheduling must be done with them when it
    // returns.
    if (large)
        for (void* block : {static_cast<void*>(meshJobs), static_cast<void*>(billboardJobs),
                            static_cast<void*>(meshOwners), static_cast<void*>(billboardOwners)})
            TAVIX_FREE(kMemTempAlloc, block);
}
