// Particle geometry from untrusted bytes: particle arrays of any values
// (NaN, infinities, 1e30 sizes, any rotations and seeds), renderer settings
// in every render, sort and alignment mode, tile counts of any size with
// frames outside [0, 1], camera matrices (singular ones among them), and
// meshes of any content with indices past their vertices, prepared as the
// build step prepares a job and run by the job into CPU buffers of exactly
// the size the job asked for. Nothing may write outside them or loop
// without end.
//
// Input: a settings block (see the reads below), the mesh, then the
// particles' values, zeros once the bytes run out.
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/ParticleSystem/ParticleGeometryJob.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

namespace
{
// One GeometryFuzzReader cursor runs through the input, so what a byte means depends on the reads
// before it, and moving a read changes what a saved input does. LLVMFuzzerTestOneInput sets the
// engine up once, fills in renderer, system and camera, builds two meshes, fills the particles and
// then prepares the geometry job. Outside mesh mode a second job follows for the indices, sized by
// the particle count of the first. Both go through RunGeometryFuzzJob, which owns the output
// buffers. The game object and meshes made for an input are destroyed before it returns.
int DropGeometryConsoleLine(int32_t, const char*, va_list) { return 0; }

// Memory comes up before the steps that allocate, and classes are registered before they are
// initialised and before the message tables are built.
void SetUpGeometryFuzzEngine()
{
    InitializeMemory();
    ExecuteRuntimeInitializations();
    RegisterClassList();
    RegisterAllClasses();
    CreateMessageHandler();
    ManagerContext::Initialize();
    InitializeAllClasses();
    PostInitializeAllClasses();
    BuildMessageHandlerClassTables();
    SetConsoleHook(&DropGeometryConsoleLine);
}

struct GeometryFuzzReader
{
    const uint8_t* data;
    size_t size;
    // Counts bytes asked for, not bytes read, so it may pass size.
    size_t at = 0;
    template<class T>
    T Take()
    {
        T value{};
        // A value is copied whole or not at all. With size 10 and at 8, a float would end at 12,
        // so it comes back as 0 and at becomes 12; the last two bytes go unused and later one-byte
        // reads give 0 too. memcpy lets a value start at any alignment.
        if (at + sizeof(T) <= size)
            std::memcpy(&value, data + at, sizeof(T));
        at += sizeof(T);
        return value;
    }
    Vector3f TakeVector() { return Vector3f(Take<float>(), Take<float>(), Take<float>()); }
};

Mesh* MakeGeometryFuzzMesh(GeometryFuzzReader& in)
{
    const uint32_t vertexCount = in.Take<uint8_t>() % 64u;
    const uint8_t channels = in.Take<uint8_t>();
    const uint32_t indexCount = in.Take<uint8_t>();
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(kClassMesh, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->Reset();
    std::vector<Vector3f> positions(vertexCount), normals(vertexCount);
    std::vector<Vector4f> tangents(vertexCount);
    std::vector<ColorRGBA32> colors(vertexCount);
    // Four floats per vertex, enough for the widest UV set below; the sets share this one buffer.
    std::vector<float> uvs(size_t(vertexCount) * 4);
    // The 60 bytes of a vertex are read whatever channels says, so flipping a channel bit does not
    // shift the rest of the input.
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        positions[v] = in.TakeVector();
        normals[v] = in.TakeVector();
        tangents[v] = Vector4f(in.Take<float>(), in.Take<float>(), in.Take<float>(), in.Take<float>());
        colors[v] = ColorRGBA32(in.Take<uint32_t>());
        for (int d = 0; d < 4; ++d)
            uvs[size_t(v) * 4 + size_t(d)] = in.Take<float>();
    }
    mesh->SetVertices(positions.data(), vertexCount);
    if (channels & 1)
        mesh->SetNormals(normals.data(), vertexCount);
    if (channels & 2)
        mesh->SetTangents(tangents.data(), vertexCount);
    if (channels & 4)
        mesh->SetColors32(colors.data(), vertexCount);
    // Sets 0 to 3 answer to bits 8, 16, 32 and 64 and have 2, 3, 4 and 2 components. Bit 64 also
    // asks for the vertex cut further down.
    for (int32_t set = 0; set < 4; ++set)
        if (channels & (8 << set))
            mesh->SetUVs(set, uvs.data(), 2 + set % 3, vertexCount);
    mesh->SetSubMeshCount(1, false);
    // With 10 vertices the indices run from 0 to 13, and 10 to 13 name no vertex. The added 4 also
    // keeps the modulus above zero for a mesh without vertices.
    std::vector<uint16_t> indices(indexCount);
    for (uint16_t& index : indices)
        index = uint16_t(in.Take<uint8_t>() % (vertexCount + 4u));
    mesh->SetIndices(indices.data(), indexCount, 0, (channels & 128) ? 1 : 0, Mesh::kIndices16Bit);
    // Fewer vertices than the indices name, behind the checks' back.
    if ((channels & 64) && vertexCount > 0)
        mesh->ResizeVertices(vertexCount / 2, mesh->GetVertexData().GetChannelMask());
    return mesh;
}

// Runs a prepared job into buffers of exactly its counts.
void RunGeometryFuzzJob(ParticleGeometryJobData* job)
{
    // Callers pass on what the prepare functions return without a test; null means there is
    // nothing to run.
    if (job == nullptr)
        return;
    // With no slack after the last vertex, a memory checker can catch a write one byte too far. A
    // zero count gives null, since malloc(0) may return either null or a pointer.
    void* vertices = job->vertexCount != 0 ? std::malloc(size_t(job->vertexStride) * job->vertexCount) : nullptr;
    uint16_t* indices =
        job->indexCount != 0 ? static_cast<uint16_t*>(std::malloc(sizeof(uint16_t) * job->indexCount)) : nullptr;
    job->output.vertexData = vertices;
    job->output.indexData = indices;
    job->output.vertexCount = job->vertexCount;
    job->output.indexCount = job->indexCount;
    ParticleSystemGeometryJob(job);
    // Freed through the locals, so the job block is not read again once the job has run.
    std::free(vertices);
    std::free(indices);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The static initialiser runs on the first call only; the comma turns the void setup into a
    // bool.
    static const bool s_Ready = (SetUpGeometryFuzzEngine(), true);
    (void)s_Ready;
    GeometryFuzzReader in{data, size};
    const uint8_t mode = in.Take<uint8_t>() % 5;
    const uint8_t sort = in.Take<uint8_t>() % 4;
    // Each bit is one switch, tested where it is used. For example 70 is 64 + 4 + 2: UV module on,
    // animationType 1, second mesh assigned.
    const uint8_t flags = in.Take<uint8_t>();
    const uint32_t count = in.Take<uint16_t>() % 700u;
    const int32_t tilesX = in.Take<int32_t>();
    const int32_t tilesY = in.Take<int32_t>();

    GameObject* go = CreateGameObjectWithComponents("fuzz", "Transform", "ParticleSystem", nullptr);
    ParticleSystem& system = *static_cast<ParticleSystem*>(go->QueryComponentExactClassID(kClassParticleSystem));
    ParticleSystemRenderer& renderer = *system.GetRenderer();
    renderer.SetRenderMode(mode);
    renderer.SetSortMode(sort);
    renderer.SetMinParticleSize(in.Take<float>());
    renderer.SetMaxParticleSize(in.Take<float>());
    renderer.SetVelocityScale(in.Take<float>());
    renderer.SetLengthScale(in.Take<float>());
    renderer.SetNormalDirection(in.Take<float>());
    renderer.SetPivot(in.TakeVector());
    system.GetMainSettings().moveWithTransform = (flags & 1) != 0;
    system.GetState().emitterScale = in.TakeVector();
    Matrix4x4f emitter;
    for (int k = 0; k < 16; ++k)
        emitter.GetPtr()[k] = in.Take<float>();
    system.GetState().emitterMatrix = emitter;
    UVModule& uv = system.GetUVModule();
    uv.enabled = (flags & 2) != 0;
    uv.tilesX = tilesX;
    uv.tilesY = tilesY;
    uv.animationType = (flags >> 2) & 1;
    uv.randomRow = (flags & 8) != 0;
    uv.cycles = in.Take<float>();
    MakeConstantCurve(uv.frameOverTime, in.Take<float>());
    system.GetRotationModule().enabled = (flags & 16) != 0;

    ParticleGeometryCamera camera;
    for (int k = 0; k < 16; ++k)
        camera.worldToCamera.GetPtr()[k] = in.Take<float>();
    camera.orthographic = (flags & 32) != 0;
    camera.nearClip = in.Take<float>();
    camera.viewWidth = in.Take<float>();
    camera.velocity = in.TakeVector();

    // A braced list is evaluated left to right, so meshes[0] takes its bytes first. The second
    // mesh is built even when bit 64 leaves its slot empty, which keeps the particle bytes in the
    // same place.
    Mesh* meshes[2] = {MakeGeometryFuzzMesh(in), MakeGeometryFuzzMesh(in)};
    renderer.SetMesh(0, PPtr<Mesh>(meshes[0]));
    renderer.SetMesh(1, (flags & 64) ? PPtr<Mesh>(meshes[1]) : PPtr<Mesh>());
    // Runs after both slots are set, so the cache matches the meshes the job will use.
    renderer.RebuildMeshCache();

    ParticleSystemParticles& p = system.GetParticles();
    // Chosen before Resize, and the fill loop asks the particles themselves whether rotationX and
    // rotationY are in use.
    if (flags & 128)
        p.SetUses3DRotation();
    p.Resize(count);
    // A particle takes 60 bytes, or 68 with 3D rotation, so 100 plain ones need 6000. A shorter
    // input leaves the remaining particles at zero but does not lower their number.
    for (uint32_t i = 0; i < count; ++i)
    {
        p.position[i] = in.TakeVector();
        p.velocity[i] = in.TakeVector();
        p.animatedVelocity[i] = in.TakeVector();
        p.rotation[i] = in.Take<float>();
        if (p.uses3DRotation)
        {
            p.rotationX[i] = in.Take<float>();
            p.rotationY[i] = in.Take<float>();
        }
        p.size[i] = in.Take<float>();
        p.color[i] = in.Take<uint32_t>();
        p.randomSeed[i] = in.Take<uint32_t>();
        p.agePercent[i] = in.Take<float>();
        p.invStartLifetime[i] = in.Take<float>();
    }

    ParticleGeometryJobData* job = PrepareParticleGeometryJob(renderer, system, camera);
    // Taken before the run, because the job block is not touched afterwards. Without a geometry
    // job the index job is still prepared, for 0 particles.
    const uint32_t quads = job != nullptr ? job->particleCount : 0;
    RunGeometryFuzzJob(job);
    if (mode != kParticleRenderMesh)
        RunGeometryFuzzJob(PrepareParticleIndexJob(quads));

    // The renderer goes first, while the meshes it refers to still exist.
    DestroyObjectHighLevel(go, true);
    for (Mesh* mesh : meshes)
        Object::DestroySingleObject(mesh);
    // The frame's end: the job blocks' temporary allocator starts again.
    GetMemoryManager().FrameMaintenance(false);
    return 0;
}
