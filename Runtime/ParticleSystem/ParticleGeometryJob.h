#pragma once
// The particle geometry job: before a camera draws its visible particle
// renderers, ParticleSystemRenderer::PrepareGeometryJobs (main thread)
// prepares one job per renderer and the device runs them on job workers;
// each writes its particles straight into a chunk of the device's dynamic
// vertex buffer: four 52-byte vertices per billboard (render modes 0-3), or
// the meshes' vertices and indices per mesh particle (mode 4), plus one
// shared quad index list per billboard batch from an index job.
//
// A job reads only its job data (settings, the renderer's settings, mesh
// information with its own copies of the index lists), the mesh data it
// pinned and the storage it holds a reference on; it writes only its own
// range of the chunk and its per-particle arrays, and may sort the storage
// in place (the simulation has been synchronised). Its release drops the
// mesh and storage references (deleting the storage and the eight
// appearance modules when it holds the last) and frees the job data.
//
// Stored settings and particle arrays are untrusted: non-finite and huge
// values, frames outside [0, 1], tile counts and mesh indices of any size
// never make a job write outside the counts it asked for.

#include <cstdint>

#include "Runtime/GfxDevice/GeometryJobTable.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/ParticleSystem/ParticleRendererDrawRecord.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"

class SharedMeshData;
class ParticleSystemRenderer;

// What the build step needs of the camera.
struct ParticleGeometryCamera
{
    Matrix4x4f worldToCamera;
    bool orthographic = false;
    float nearClip = 0.3f;
    // The world distance across the camera's pixel rectangle at the near
    // plane (bottom-left to bottom-right corner).
    float viewWidth = 0.0f;
    Vector3f velocity; // world units per second
};

// The renderer's settings a job uses, copied when it is prepared.
struct ParticleRenderSettingsCopy
{
    uint16_t renderMode = 0;
    uint16_t sortMode = 0;
    float minParticleSize = 0.0f;
    float maxParticleSize = 0.5f;
    float cameraVelocityScale = 0.0f;
    float velocityScale = 0.0f;
    float lengthScale = 2.0f;
    float sortingFudge = 0.0f;
    float normalDirection = 1.0f;
    int32_t renderAlignment = 0;
    Vector3f pivot;
};

struct ParticleGeometryJobSettings
{
    Matrix4x4f worldToCamera;
    Matrix4x4f cameraToWorld;
    Matrix4x4f simulationToWorld;
    Matrix4x4f simulationToCamera;
    Matrix4x4f emitterRotation;
    Vector3f cameraVelocity; // world on the main thread, camera space in the job
    uint16_t columns = 1;
    uint16_t rows = 1;       // 15 bits; kRowsFramesBit when per-particle frames are present
    uint32_t frameCount = 1;
    float invColumns = 1.0f;
    float invRows = 1.0f;
    float minSizeSlope = 0.0f, minSizeIntercept = 0.0f;
    float maxSizeSlope = 0.0f, maxSizeIntercept = 0.0f;
    Vector3f axisX, axisY; // modes 2 and 3, camera space
    float normalBend = 0.0f; // k
    Vector3f flatNormal;     // F
    Vector3f emitterScale{1.0f, 1.0f, 1.0f};
    bool uniformRotation = false;
    bool localSpace = false; // the system simulates in local space

    enum : uint16_t { kRowsFramesBit = 0x8000 };
};

// Mesh particles: the meshes and how the particles fall into chunks.
struct ParticleMeshInfo
{
    enum { kMaxMeshes = 4, kMaxChunks = ParticleRendererDrawRecord::kMaxMeshChunks, kMaxChunkVertices = 0x8000 };
    struct MeshSource
    {
        SharedMeshData* data = nullptr; // a counted reference
        uint32_t vertexCount = 0;
        uint32_t indexCount = 0;
        const uint16_t* indices = nullptr; // the job's own copy, indices below vertexCount
        const uint8_t* positions = nullptr;
        const uint8_t* normals = nullptr;  // null when the mesh has none (as float x 3)
        const uint8_t* tangents = nullptr; // null when none (as float x 4)
        const uint8_t* colors = nullptr;   // null when none (as colour x 4)
        const uint8_t* texCoords[4] = {};
        uint32_t positionStride = 0, normalStride = 0, tangentStride = 0, colorStride = 0;
        uint32_t texCoordStride[4] = {};
        uint8_t texCoordDimension[4] = {}; // 0 when the mesh lacks the channel
    };

    uint16_t meshCount = 0;
    uint16_t vertexStride = 0;
    uint16_t texCoordCount = 0;
    uint16_t chunkCount = 0;
    uint32_t largestVertexCount = 0;
    uint32_t normalTangentMask = 0;
    uint32_t channelMask = 0;
    uint8_t outputTexCoordDimension[4] = {};
    VertexDeclaration* declaration = nullptr;
    ParticleRendererDrawRecord::MeshChunk chunks[kMaxChunks] = {};
    MeshSource meshes[kMaxMeshes];
};

// The block a job runs on (label "TempJobAlloc", 16-byte aligned); the
// device fills `output` before the job runs.
struct ParticleGeometryJobData
{
    GeometryJobData output;
    ParticleGeometryJobSettings settings;
    ParticleMeshInfo mesh;
    // One "TempJobAlloc" block: colours, sizes and (with the texture sheet)
    // frames, one per particle.
    uint32_t* colors = nullptr;
    float* sizes = nullptr;
    float* frames = nullptr;
    uint32_t particleCount = 0;
    ParticleRenderSettingsCopy render;
    ParticleSystemParticles* particles = nullptr; // a counted reference; null for the index job
    ParticleSystemRenderModules modules;
    // What the device is asked for.
    uint32_t vertexStride = 0;
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
};

// The job function (also the index job's).
void ParticleSystemGeometryJob(void* jobData);

// A job for the renderer's particles as seen by the camera, its settings,
// per-particle arrays and references in place; null when there is nothing
// to build (no particles; mesh mode without a usable first mesh). Main
// thread. The mesh chunking logs when particles are left out.
ParticleGeometryJobData* PrepareParticleGeometryJob(ParticleSystemRenderer& renderer, ParticleSystem& system,
                                                    const ParticleGeometryCamera& camera);
// The index job: 6 x quadCount indices of the quad pattern.
ParticleGeometryJobData* PrepareParticleIndexJob(uint32_t quadCount);
// What a job does when the device gave it no memory: its references go and
// its data is freed (the job function does it itself otherwise).
void ReleaseParticleGeometryJob(ParticleGeometryJobData* job);

// The mesh of particle seed among m meshes: the first j with j/m <= f <=
// (j+1)/m for the particle's draw f (0 when none matches).
uint32_t ParticleMeshIndexForSeed(uint32_t seed, uint32_t meshCount);
