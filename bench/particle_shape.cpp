// The shape module placing 10,000 new particles, each beside a plain loop
// of the same work:
// - the default cone (ShapeModule::Start) against a loop of the same draws,
//   square roots and trigonometry writing positions and directions. Goal:
//   at most 1.5x the loop.
// - triangle placement on a 500-triangle mesh against a hand-written loop
//   with the same area walk and barycentric blend. Goal: at most 1.5x.

#include "bench/BenchEngineStart.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/Vertex/VertexData.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Each benchmark fills one preallocated particle set per iteration, after a reset that stops the
// added positions from piling up across iterations. The two baselines do the placement arithmetic
// inline with a ParticleRandom of their own, while the two Start benchmarks hand the same arrays
// to a ShapeModule taken from a newly made ParticleSystem. The triangle pair builds equal grid
// meshes and calls ResolveMesh before timing, so building the area table stays out of the numbers.
// Mesh data has to be held for as long as a loop reads it and is given back after the last
// iteration.
constexpr size_t kParticles = 10000;

// Writes by index without growing the arrays, so the caller must have resized them to kParticles.
// The velocity has length 1 because the baselines scale their new direction by the old speed; a
// zero vector here would leave zero velocities. The cost is timed in all four benchmarks alike.
void ResetNewParticles(ParticleSystemParticles& p)
{
    for (size_t i = 0; i < kParticles; ++i)
    {
        p.position[i] = Vector3f();
        p.velocity[i] = Vector3f(0, 0, 1);
        p.color[i] = 0xFFFFFFFFu;
    }
}

// The GameObject is left alive on return, which keeps the returned component reference valid. The
// triangle benchmarks have already started the engine when they get here, so StartBenchEngine is
// reached twice.
ParticleSystem& MakeShapeSystem()
{
    bench_engine::StartBenchEngine();
    GameObject* go = CreateGameObjectWithComponents("Shape", "Transform", "ParticleSystem", nullptr);
    return *static_cast<ParticleSystem*>(go->QueryComponentExactClassID(kClassParticleSystem));
}

void BM_ParticleShape_ConeLoopBaseline(benchmark::State& state)
{
    ParticleSystemParticles p;
    p.Resize(kParticles);
    ParticleRandom random(1);
    // 25 degrees as radians: 25 / 360 * 6.2831853 = 0.436, giving a sine of about 0.423 and a
    // cosine of about 0.906.
    const float alpha = 25.0f / 360.0f * 6.2831853f;
    const float sinAlpha = std::sin(alpha), cosAlpha = std::cos(alpha);
    for (auto _ : state)
    {
        ResetNewParticles(p);
        for (size_t i = 0; i < kParticles; ++i)
        {
            const float phi = (1.0f - random.GetFloat()) * 6.2831853f;
            // The square root spreads points evenly over the unit disc; using the draw directly
            // would crowd them at the centre. A draw of 0.75 gives sqrt(0.25) = 0.5, and a quarter
            // of the disc's area lies inside that radius.
            const float rho = std::sqrt(1.0f - random.GetFloat());
            const float c = std::cos(phi), s = std::sin(phi);
            p.position[i] += Vector3f(rho * c, rho * s, 0.0f);
            // The tilt grows with rho: straight along z at the centre, the full 25 degrees at the
            // rim. The length is 1 only at the rim and about 0.906 at the centre, hence the
            // division; cosAlpha keeps it above zero.
            Vector3f d(sinAlpha * rho * c, sinAlpha * rho * s, cosAlpha);
            d /= Magnitude(d);
            p.velocity[i] = d * Magnitude(p.velocity[i]);
        }
        // These two calls make the compiler treat the arrays as read, so it can't drop the
        // particle writes as dead work.
        benchmark::DoNotOptimize(p.position.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kParticles));
}

void BM_ParticleShape_ConeStart(benchmark::State& state)
{
    ParticleSystem& system = MakeShapeSystem();
    ParticleSystemParticles p;
    p.Resize(kParticles);
    Matrix4x4f identity;
    identity.SetIdentity();
    for (auto _ : state)
    {
        ResetNewParticles(p);
        // No shape field is set beforehand, so this measures the module as a new ParticleSystem
        // sets it up.
        system.GetShapeModule().Start(system.GetMainSettings(), system.GetState(), p, identity, 0, true);
        benchmark::DoNotOptimize(p.position.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kParticles));
}

// Makes 11 rows of 26 vertices, 286 in all, and 1500 indices. Row y sits at 0.1 * y * y, so
// triangle areas run from 0.05 in the lowest strip to 0.95 in the highest and add up to 250.
// Unequal areas make the area-weighted choice matter.
Mesh* MakeGridMesh()
{
    // 500 triangles: a 25 x 10 grid of quads, rows of different heights.
    std::vector<Vector3f> positions, normals;
    for (int y = 0; y <= 10; ++y)
        for (int x = 0; x <= 25; ++x)
        {
            positions.push_back(Vector3f(float(x), float(y * y) * 0.1f, 0.0f));
            normals.push_back(Vector3f(0, 0, 1));
        }
    std::vector<uint32_t> indices;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 25; ++x)
        {
            // A row holds 26 vertices for its 25 quads, so a + 26 is the vertex one row up. For x
            // = 3, y = 2, a is 55 and the triangles are 55, 56, 81 and 81, 56, 82.
            const uint32_t a = uint32_t(y * 26 + x);
            indices.insert(indices.end(), {a, a + 1, a + 26, a + 26, a + 1, a + 27});
        }
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(kClassMesh, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->Reset();
    mesh->SetVertices(positions.data(), uint32_t(positions.size()));
    mesh->SetNormals(normals.data(), uint32_t(normals.size()));
    mesh->SetTriangles(indices.data(), uint32_t(indices.size()), 0);
    mesh->RecalculateBounds();
    return mesh;
}

void BM_ParticleShape_TriangleLoopBaseline(benchmark::State& state)
{
    bench_engine::StartBenchEngine();
    Mesh* mesh = MakeGridMesh();
    ParticleSystem& system = MakeShapeSystem();
    ShapeModule& shape = system.GetShapeModule();
    shape.type = kShapeMesh;
    shape.placementMode = 2;
    shape.m_Mesh = PPtr<Mesh>(mesh);
    shape.ResolveMesh(); // the same sorted table for the loop
    // Copied out of the module so that the timed loop walks a plain vector.
    const std::vector<ParticleMeshTriangle> table(shape.triangles.begin(), shape.triangles.end());
    const float total = shape.totalArea;
    // pi and ni point into this vertex data, so it is held until the loop has ended and released
    // only then.
    SharedMeshData* data = mesh->AcquireSharedMeshData();
    const VertexChannelIterator pi = data->m_VertexData.GetChannelIterator(kShaderChannelVertex);
    const VertexChannelIterator ni = data->m_VertexData.GetChannelIterator(kShaderChannelNormal);
    // Steps by the channel's stride, as attributes may be interleaved, and copies the bytes so no
    // alignment is assumed.
    const auto at = [](const VertexChannelIterator& it, uint32_t k) {
        Vector3f v;
        std::memcpy(&v, static_cast<const uint8_t*>(it.address) + size_t(k) * it.stride, sizeof(v));
        return v;
    };
    ParticleSystemParticles p;
    p.Resize(kParticles);
    ParticleRandom random(1);
    for (auto _ : state)
    {
        ResetNewParticles(p);
        for (size_t i = 0; i < kParticles; ++i)
        {
            const float target = (1.0f - random.GetFloat()) * total;
            // Triangle 0 is the fallback if rounding leaves the full sum just under target.
            uint32_t chosen = 0;
            float sum = 0.0f;
            // Picks a triangle with probability proportional to its area. With areas 3, 2, 1 and a
            // target of 4, the sums run 3, 5 and the walk stops at index 1.
            for (uint32_t t = 0; t < table.size(); ++t)
            {
                sum += table[t].area;
                if (sum >= target)
                {
                    chosen = t;
                    break;
                }
            }
            const ParticleMeshTriangle& tri = table[chosen];
            float a = random.GetFloat(), b = random.GetFloat();
            // Folds the half of the unit square outside the triangle back into it, keeping the
            // spread even and c non-negative. For example, 0.7 and 0.6 become 0.3 and 0.4, leaving
            // c = 0.3.
            if (a + b > 1.0f)
            {
                a = 1.0f - a;
                b = 1.0f - b;
            }
            const float c = 1.0f - a - b;
            p.position[i] += at(pi, tri.indices[0]) * a + at(pi, tri.indices[1]) * b + at(pi, tri.indices[2]) * c;
            Vector3f n = at(ni, tri.indices[0]) * a + at(ni, tri.indices[1]) * b + at(ni, tri.indices[2]) * c;
            n /= Magnitude(n);
            p.velocity[i] = n * Magnitude(p.velocity[i]);
        }
        benchmark::DoNotOptimize(p.position.data());
        benchmark::ClobberMemory();
    }
    data->Release();
    state.SetItemsProcessed(state.iterations() * int64_t(kParticles));
}

void BM_ParticleShape_TriangleStart(benchmark::State& state)
{
    bench_engine::StartBenchEngine();
    Mesh* mesh = MakeGridMesh();
    ParticleSystem& system = MakeShapeSystem();
    ShapeModule& shape = system.GetShapeModule();
    shape.type = kShapeMesh;
    shape.placementMode = 2;
    shape.m_Mesh = PPtr<Mesh>(mesh);
    shape.ResolveMesh();
    // Comes after ResolveMesh and before the first Start, and is paired with ReleaseMeshData after
    // the loop.
    shape.AcquireMeshData(Matrix4x4f::identity());
    ParticleSystemParticles p;
    p.Resize(kParticles);
    Matrix4x4f identity;
    identity.SetIdentity();
    for (auto _ : state)
    {
        ResetNewParticles(p);
        shape.Start(system.GetMainSettings(), system.GetState(), p, identity, 0, true);
        benchmark::DoNotOptimize(p.position.data());
        benchmark::ClobberMemory();
    }
    shape.ReleaseMeshData();
    state.SetItemsProcessed(state.iterations() * int64_t(kParticles));
}
} // namespace

BENCHMARK(BM_ParticleShape_ConeLoopBaseline);
BENCHMARK(BM_ParticleShape_ConeStart);
BENCHMARK(BM_ParticleShape_TriangleLoopBaseline);
BENCHMARK(BM_ParticleShape_TriangleStart);
BENCHMARK_MAIN();
