// The particle geometry job, same run as its baselines:
// - the billboards of 10,000 turned particles prepared and written by the
//   job, against a plain loop writing the same 52-byte vertices with the
//   same arithmetic (half size from the size lines, the turned camera axes,
//   the corners, their normals, colour and texture corners), goal at most
//   1.3x; and a memcpy of the same 2.08 MB, reported;
// - 1,000 mesh particles of a 24-vertex mesh (positions and normals),
//   against a plain loop transforming the same vertices by each particle's
//   matrix, goal at most 1.5x.

#include "bench/BenchEngineStart.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/ParticleSystem/ParticleGeometryJob.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"

#include <cmath>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

namespace
{
// Builds a particle system from a fixed random seed, then times either the engine's
// prepare-and-run path or a hand-written loop that puts comparable vertices into a byte buffer.
// The job benchmarks pass each prepared job through RunGeometryBenchJob, which attaches buffers
// the benchmark owns and runs the job by a direct call. Except for the memcpy, each benchmark
// starts the engine before it creates objects and destroys those objects after its loop. In the
// job benchmarks the frame maintenance comes after the job has run, since it resets the memory
// that the job blocks live in.
constexpr size_t kBillboards = 10000;
constexpr size_t kMeshParticles = 1000;

// Field order and types fix the layout: 12 + 12 + 4 + 6 x 4 = 52 bytes without padding, so a quad
// takes 208, the number written out in the job and memcpy buffers.
struct GeometryBenchVertex
{
    Vector3f position;
    Vector3f normal;
    uint32_t color;
    float u, v, nu, nv, blend, zero;
};

ParticleGeometryCamera GeometryBenchCamera()
{
    ParticleGeometryCamera camera;
    camera.worldToCamera.SetIdentity();
    // Flips z, so a particle at world z = 10 gets depth -10: points in front of the camera have
    // negative depth, which the sign of the size slope relies on.
    camera.worldToCamera.Get(2, 2) = -1.0f;
    camera.nearClip = 0.3f;
    camera.viewWidth = 0.34641f;
    return camera;
}

// The seed is fixed, so runs with the same count get identical particles and the job and its
// baseline work on equal data. The game object owns the returned system; the caller ends it by
// destroying that object, after which references to its particles are dead.
ParticleSystem* MakeGeometryBenchSystem(size_t count)
{
    GameObject* go = CreateGameObjectWithComponents("Particles", "Transform", "ParticleSystem", nullptr);
    ParticleSystem& system = *static_cast<ParticleSystem*>(go->QueryComponentExactClassID(kClassParticleSystem));
    // The plain loops use the positions directly as world positions, with no system transform
    // applied.
    system.GetMainSettings().moveWithTransform = false;
    ParticleSystemParticles& p = system.GetParticles();
    p.Resize(count);
    ParticleRandom random(5);
    for (size_t i = 0; i < count; ++i)
    {
        p.position[i] = Vector3f(random.GetFloat() * 8 - 4, random.GetFloat() * 8 - 4, 10 + random.GetFloat() * 10);
        p.velocity[i] = p.animatedVelocity[i] = Vector3f();
        p.rotation[i] = random.GetFloat() * 6.28f;
        p.size[i] = 0.2f + random.GetFloat();
        // Forces the highest byte to 255 whatever was drawn; the other three stay random.
        p.color[i] = random.Get() | 0xFF000000u;
        p.randomSeed[i] = random.Get();
        p.agePercent[i] = random.GetFloat() * 100.0f;
        p.invStartLifetime[i] = 0.5f;
    }
    return &system;
}

// Takes the counts from the job but does not check them against the vectors, so the caller must
// size both for the largest output. An empty index vector is fine only while the job reports no
// indices, in which case it gets a null pointer.
void RunGeometryBenchJob(ParticleGeometryJobData* job, std::vector<uint8_t>& vertices, std::vector<uint16_t>& indices)
{
    job->output.vertexData = vertices.data();
    job->output.indexData = job->indexCount != 0 ? indices.data() : nullptr;
    job->output.vertexCount = job->vertexCount;
    job->output.indexCount = job->indexCount;
    ParticleSystemGeometryJob(job);
}

// Google Benchmark may call a benchmark function several times while it settles on an iteration
// count, so this can run more than once per process.
void StartGeometryBench()
{
    bench_engine::StartOptions options;
    options.quietConsole = true;
    bench_engine::StartBenchEngine(options);
}

void BM_ParticleGeometry_BillboardPlainLoopBaseline(benchmark::State& state)
{
    StartGeometryBench();
    ParticleSystem* system = MakeGeometryBenchSystem(kBillboards);
    const ParticleSystemParticles& p = system->GetParticles();
    const ParticleGeometryCamera camera = GeometryBenchCamera();
    std::vector<uint8_t> out(kBillboards * 4 * sizeof(GeometryBenchVertex));
    // Negative on purpose: times a negative depth it gives a positive size limit. Here it is 0.5 x
    // -(0.34641 / 0.3), about -0.577.
    const float sizeSlope = 0.5f * (-camera.viewWidth / camera.nearClip);
    Matrix4x4f cameraToWorld;
    InvertMatrix4x4General3D(camera.worldToCamera, cameraToWorld);
    // The first two columns of the inverse are the camera's right and up axes in world space; the
    // loop turns them by each particle's rotation.
    const Vector3f R0(cameraToWorld.Get(0, 0), cameraToWorld.Get(1, 0), cameraToWorld.Get(2, 0));
    const Vector3f U0(cameraToWorld.Get(0, 1), cameraToWorld.Get(1, 1), cameraToWorld.Get(2, 1));
    // The camera's z axis in world space, here (0, 0, -1), which points from the particles back to
    // the camera.
    const Vector3f flat = cameraToWorld.MultiplyVector3(Vector3f(0, 0, 1));
    // "m_NormalDirection" 1: k = cos(90 degrees) x 0.70710677.
    const float bend = std::cos(90.0f * 0.017453292f) * 0.70710677f;
    for (auto _ : state)
    {
        GeometryBenchVertex* v = reinterpret_cast<GeometryBenchVertex*>(out.data());
        for (size_t i = 0; i < kBillboards; ++i)
        {
            // The limit grows with distance: at z = 10, hi is about 5.77 and its half 2.89, so a
            // particle of size 1 keeps h = 0.5. A particle behind the camera gives a negative hi,
            // and the test below then leaves its size alone.
            const float depth = camera.worldToCamera.MultiplyPoint3(p.position[i]).z;
            const float hi = sizeSlope * depth;
            float h = p.size[i] * 0.5f;
            if (hi >= 0.0f && hi * 0.5f < h)
                h = hi * 0.5f;
            const float c = std::cos(p.rotation[i]), s = std::sin(p.rotation[i]);
            // At rotation 0 these are R0 and U0; at 90 degrees R becomes -U0 and U becomes R0, a
            // clockwise turn in the camera's plane.
            const Vector3f R = R0 * c - U0 * s;
            const Vector3f U = R0 * s + U0 * c;
            const Vector3f& centre = p.position[i];
            // The corners at h (U - R), h (R + U) and their opposites, each
            // normal bent towards its corner's direction.
            const Vector3f da = (U - R) * h, db = (R + U) * h;
            const Vector3f corners[4] = {centre + da, centre + db, centre - da, centre - db};
            // The length tests keep a particle of size 0 from dividing by zero; its normals stay
            // flat. The cosine of 90 degrees makes bend almost 0, so the normals end up
            // practically flat, but their arithmetic is still done and timed.
            const float la = std::sqrt(SqrMagnitude(da)), lb = std::sqrt(SqrMagnitude(db));
            const Vector3f na = (la > 0.0f ? da * (1.0f / la) : Vector3f()) * bend;
            const Vector3f nb = (lb > 0.0f ? db * (1.0f / lb) : Vector3f()) * bend;
            const Vector3f normals[4] = {flat + na, flat + nb, flat - na, flat - nb};
            // In corner order: upper left, upper right, lower right, lower left for an unturned
            // particle. These must stay in step with the corners array.
            const float us[4] = {0, 1, 1, 0}, vs[4] = {1, 1, 0, 0};
            for (int k = 0; k < 4; ++k)
            {
                GeometryBenchVertex& vertex = v[4 * i + size_t(k)];
                vertex.position = corners[k];
                vertex.normal = normals[k];
                vertex.color = p.color[i];
                vertex.u = vertex.nu = us[k];
                vertex.v = vertex.nv = vs[k];
                vertex.blend = vertex.zero = 0.0f;
            }
        }
        // Exposes the buffer and makes the compiler treat its contents as observed, so the vertex
        // writes cannot be dropped as dead stores.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kBillboards));
    DestroyObjectHighLevel(&system->GetGameObject(), true);
}

void BM_ParticleGeometry_MemcpyBaseline(benchmark::State& state)
{
    // Both vectors are filled when built, so their pages are already touched before timing starts.
    // 208 is four vertices of 52 bytes.
    std::vector<uint8_t> from(kBillboards * 208, 1), to(kBillboards * 208);
    for (auto _ : state)
    {
        std::memcpy(to.data(), from.data(), to.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(to.size()));
}

void BM_ParticleGeometry_BillboardJob(benchmark::State& state)
{
    StartGeometryBench();
    ParticleSystem* system = MakeGeometryBenchSystem(kBillboards);
    ParticleSystemRenderer& renderer = *system->GetRenderer();
    const ParticleGeometryCamera camera = GeometryBenchCamera();
    std::vector<uint8_t> vertices(kBillboards * 208);
    // Left empty, as the billboard job is expected to report no indices.
    std::vector<uint16_t> indices;
    for (auto _ : state)
    {
        // Preparation is inside the timed loop too, so the figure covers building the job as well
        // as writing the vertices.
        RunGeometryBenchJob(PrepareParticleGeometryJob(renderer, *system, camera), vertices, indices);
        benchmark::DoNotOptimize(vertices.data());
        benchmark::ClobberMemory();
        // A frame's end: the job blocks' temporary allocator starts again.
        GetMemoryManager().FrameMaintenance(false);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kBillboards));
    DestroyObjectHighLevel(&system->GetGameObject(), true);
}

// A cube of 24 vertices (four per face) with its normals.
Mesh* MakeGeometryBenchCube()
{
    // The caller owns the mesh and destroys it with DestroySingleObject. Corners are not shared
    // between faces, because each face needs its own normal.
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(kClassMesh, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->Reset();
    std::vector<Vector3f> positions, normals;
    std::vector<uint32_t> triangles;
    for (int axis = 0; axis < 3; ++axis)
        for (float side : {-0.5f, 0.5f})
        {
            const uint32_t base = uint32_t(positions.size());
            for (int corner = 0; corner < 4; ++corner)
            {
                Vector3f p;
                p[axis] = side;
                // The two low bits of corner walk the face along the other two axes. For axis 0,
                // side 0.5, corner 1, the position is (0.5, 0.5, -0.5) and the normal (1, 0, 0).
                p[(axis + 1) % 3] = (corner & 1) ? 0.5f : -0.5f;
                p[(axis + 2) % 3] = (corner & 2) ? 0.5f : -0.5f;
                Vector3f n;
                n[axis] = side * 2.0f;
                positions.push_back(p);
                normals.push_back(n);
            }
            // Two triangles meeting on the edge from base + 1 to base + 2; six faces give the 36
            // indices per cube that the mesh benchmarks rely on.
            triangles.insert(triangles.end(), {base, base + 1, base + 2, base + 2, base + 1, base + 3});
        }
    mesh->SetVertices(positions.data(), uint32_t(positions.size()));
    mesh->SetNormals(normals.data(), uint32_t(normals.size()));
    mesh->SetSubMeshCount(1, false);
    mesh->SetTriangles(triangles.data(), uint32_t(triangles.size()), 0);
    return mesh;
}

void BM_ParticleGeometry_MeshPlainLoopBaseline(benchmark::State& state)
{
    StartGeometryBench();
    ParticleSystem* system = MakeGeometryBenchSystem(kMeshParticles);
    system->GetParticles().SetUsesAxisOfRotation();
    const ParticleSystemParticles& p = system->GetParticles();
    Mesh* cube = MakeGeometryBenchCube();
    // Held until Release after the loop, since the channel addresses and cubeIndices point into
    // this data.
    SharedMeshData* data = cube->AcquireSharedMeshData();
    const VertexData& source = data->m_VertexData;
    const VertexChannelIterator positions = source.GetChannelIterator(kShaderChannelVertex);
    const VertexChannelIterator normals = source.GetChannelIterator(kShaderChannelNormal);
    const uint32_t vertexCount = source.GetVertexCount();
    const uint32_t stride = 28; // position, normal, colour
    std::vector<uint8_t> out(kMeshParticles * vertexCount * stride);
    std::vector<uint16_t> indices(kMeshParticles * 36);
    const uint16_t* cubeIndices = data->GetIndices();
    for (auto _ : state)
    {
        uint8_t* w = out.data();
        for (size_t i = 0; i < kMeshParticles; ++i)
        {
            const float half = p.rotation[i] * 0.5f;
            // A turn about z alone, built from the half angle as quaternions require.
            const Quaternionf q(0.0f, 0.0f, std::sin(half), std::cos(half));
            Matrix4x4f transform;
            transform.SetTRS(p.position[i], q, Vector3f(p.size[i], p.size[i], p.size[i]));
            // Normals take only the rotation; the full matrix would also scale them by the
            // particle's size.
            const Matrix3x3f rotation = QuaternionToMatrix3x3(q);
            const uint8_t* c = reinterpret_cast<const uint8_t*>(&p.color[i]);
            for (uint32_t v = 0; v < vertexCount; ++v)
            {
                // Stepping by each channel's own stride works whether positions and normals are
                // interleaved or stored apart.
                const float* pv = reinterpret_cast<const float*>(positions.address + size_t(positions.stride) * v);
                const float* nv = reinterpret_cast<const float*>(normals.address + size_t(normals.stride) * v);
                const Vector3f position = transform.MultiplyPoint3(Vector3f(pv[0], pv[1], pv[2]));
                const Vector3f normal = rotation.MultiplyVector3(Vector3f(nv[0], nv[1], nv[2]));
                // Scales each colour byte by 256/256, so the value is unchanged (200 becomes
                // 51,200, then 200 again) while the multiply and shift are still written out per
                // vertex.
                const uint32_t rgba = ((256u * c[0]) >> 8) | (((256u * c[1]) >> 8) << 8) |
                                      (((256u * c[2]) >> 8) << 16) | (((256u * c[3]) >> 8) << 24);
                std::memcpy(w, &position, 12);
                std::memcpy(w + 12, &normal, 12);
                std::memcpy(w + 24, &rgba, 4);
                w += stride;
            }
            // Shifts the cube's indices to this particle's first vertex: cube index 5 of particle
            // 2 becomes 2 x 24 + 5 = 53. The highest, 23,999, fits 16 bits; beyond 2,730 particles
            // the cast would wrap.
            for (uint32_t k = 0; k < 36; ++k)
                indices[i * 36 + k] = uint16_t(i * vertexCount + cubeIndices[k]);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kMeshParticles));
    data->Release();
    DestroyObjectHighLevel(&system->GetGameObject(), true);
    Object::DestroySingleObject(cube);
}

void BM_ParticleGeometry_MeshJob(benchmark::State& state)
{
    StartGeometryBench();
    ParticleSystem* system = MakeGeometryBenchSystem(kMeshParticles);
    ParticleSystemRenderer& renderer = *system->GetRenderer();
    Mesh* cube = MakeGeometryBenchCube();
    renderer.SetRenderMode(kParticleRenderMesh);
    renderer.SetMesh(0, PPtr<Mesh>(cube));
    // Comes after the render mode and mesh are set, so the cache is rebuilt with both in place.
    renderer.RebuildMeshCache();
    const ParticleGeometryCamera camera = GeometryBenchCamera();
    // 24 vertices of 28 bytes and 36 indices per particle, fixed by the cube. Changing the mesh or
    // the vertex layout means changing these sizes too.
    std::vector<uint8_t> vertices(kMeshParticles * 24 * 28);
    std::vector<uint16_t> indices(kMeshParticles * 36);
    for (auto _ : state)
    {
        RunGeometryBenchJob(PrepareParticleGeometryJob(renderer, *system, camera), vertices, indices);
        benchmark::DoNotOptimize(vertices.data());
        benchmark::ClobberMemory();
        // A frame's end: the job blocks' temporary allocator starts again.
        GetMemoryManager().FrameMaintenance(false);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kMeshParticles));
    // The system goes first because its renderer still refers to the cube.
    DestroyObjectHighLevel(&system->GetGameObject(), true);
    Object::DestroySingleObject(cube);
}
} // namespace

BENCHMARK(BM_ParticleGeometry_BillboardPlainLoopBaseline);
BENCHMARK(BM_ParticleGeometry_BillboardJob);
BENCHMARK(BM_ParticleGeometry_MemcpyBaseline);
BENCHMARK(BM_ParticleGeometry_MeshPlainLoopBaseline);
BENCHMARK(BM_ParticleGeometry_MeshJob);
BENCHMARK_MAIN();
