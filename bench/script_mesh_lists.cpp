// A 400-vertex, 600-index mesh refilled from C# lists through the four list
// calls (Mesh.SetVertices, SetNormals, SetUVs, SetTriangles; MeshListsBench.cs)
// against the same Mesh edits made from C++ on the same data (goal: within
// 1.25x, no bytes allocated by the managed loop). One run; "bytes" counts
// what the managed thread allocated over the measured loops.
#include <cstdint>
#include <vector>

#include <mono/metadata/object.h>

#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mono/ScriptingMethods.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Player/InternalCalls/InternalCallRegistration.h"

#include "bench/InterleavedMain.h"
#include "bench/ScriptBenchEngine.h"

namespace
{
// Each timed call from native to managed code does 100 refills, so the cost of crossing over is
// spread across 400 list calls. The native baseline uses the same count per iteration.
const int32_t kRefillsPerLoop = 100;
const int32_t kVertices = 400;
// 100 quads of two triangles each: 100 * 6 = 600. The edits pass these constants as counts, so the
// vectors in GetBench must hold at least that many elements.
const int32_t kIndices = 600;

// An unmanaged thunk takes the managed method's parameters followed by a pointer that receives an
// exception. These types must match the C# signatures, because the casts below are not checked.
typedef int32_t (*RefillLoop)(ScriptingObject* mesh, int32_t times, ScriptingException** exception);
typedef int64_t (*AllocatedBytes)(ScriptingException** exception);

// Script and native code each refill a mesh of their own, so neither benchmark works on a mesh the
// other has changed.
struct Bench
{
    ScriptingClass* klass;
    Mesh* scriptMesh;
    Mesh* nativeMesh;
    std::vector<Vector3f> vertices, normals;
    std::vector<Vector2f> uvs;
    std::vector<uint32_t> triangles;
};

// An object made from code gets its defaults from Reset first and is then awakened.
Mesh* NewMesh()
{
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(kClassMesh, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    mesh->Reset();
    mesh->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return mesh;
}

// The same grid the script builds: 20 x 20 vertices, 100 quads.
Bench& GetBench()
{
    static Bench s_Bench = [] {
        // Set before the engine starts, so that the registration function is in place when the
        // runtime comes up.
        Seam<ScriptRuntimeSeams>().registerInternalCalls = &RegisterAllInternalCalls;
        StartScriptBenchEngine({"TavixEngine.dll", "TavixMeshBench.dll"});
        Bench bench;
        bench.klass = FindScriptingClass("TavixMeshBench.dll", "TavixBench", "MeshListsBench");
        bench.scriptMesh = NewMesh();
        bench.nativeMesh = NewMesh();
        for (int32_t i = 0; i < kVertices; ++i)
        {
            // Vertex 45 gets x = 45 % 20 = 5 and y = 45 / 20 = 2. Dividing by 19 below makes the
            // texture coordinates run from 0 to exactly 1.
            const float x = float(i % 20), y = float(i / 20);
            bench.vertices.push_back(Vector3f(x, y, 0.0f));
            bench.normals.push_back(Vector3f(0.0f, 0.0f, -1.0f));
            bench.uvs.push_back(Vector2f(x / 19.0f, y / 19.0f));
        }
        for (uint32_t q = 0; q < 100; ++q)
        {
            // A row of 20 vertices has room for 19 quads, so the last vertex of a row never starts
            // one. Quad 18 starts at vertex 18 and quad 19 at vertex 20; the last, 99, starts at 5
            // * 20 + 4 = 104 and reaches vertex 125.
            const uint32_t v = (q / 19) * 20 + q % 19;
            for (uint32_t index : {v, v + 20, v + 1, v + 1, v + 20, v + 21})
                bench.triangles.push_back(index);
        }
        return bench;
    }();
    return s_Bench;
}

void BM_MeshEditsFromCpp_Baseline(benchmark::State& state)
{
    Bench& bench = GetBench();
    Mesh& mesh = *bench.nativeMesh;
    for (auto _ : state)
        for (int32_t i = 0; i < kRefillsPerLoop; ++i)
        {
            mesh.SetVertices(bench.vertices.data(), kVertices);
            mesh.SetNormals(bench.normals.data(), kVertices);
            // The coordinates go in as plain floats, two per vertex, which relies on Vector2f
            // being x and y with nothing between them.
            mesh.SetUVs(0, &bench.uvs[0].x, 2, kVertices);
            mesh.SetTriangles(bench.triangles.data(), kIndices, 0);
        }
    benchmark::DoNotOptimize(mesh.GetVertexCount());
    state.SetItemsProcessed(state.iterations() * kRefillsPerLoop);
}

void BM_MeshListsFromScript(benchmark::State& state)
{
    Bench& bench = GetBench();
    RefillLoop refill =
        reinterpret_cast<RefillLoop>(mono_method_get_unmanaged_thunk(ScriptingFindMethod(bench.klass, "Refill", 2)));
    AllocatedBytes allocatedBytes = reinterpret_cast<AllocatedBytes>(
        mono_method_get_unmanaged_thunk(ScriptingFindMethod(bench.klass, "AllocatedBytes", 0)));
    // The wrapper is obtained before the first counter reading, so creating it does not show up in
    // the byte count.
    ScriptingObject* mesh = GetOrCreateScriptingWrapper(bench.scriptMesh);
    ScriptingException* exception = nullptr;
    refill(mesh, 1, &exception);  // lists built, code compiled and calls resolved before timing
    const int64_t allocatedBefore = allocatedBytes(&exception);
    int64_t sum = 0;
    for (auto _ : state)
        sum += refill(mesh, kRefillsPerLoop, &exception);
    // The difference covers all timed iterations together, not one refill.
    const int64_t allocated = allocatedBytes(&exception) - allocatedBefore;
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kRefillsPerLoop);
    state.counters["bytes"] = double(allocated);
    // The exception is looked at only once, after the loop. The vertex count also shows that the
    // lists reached the native mesh.
    if (exception != nullptr || bench.scriptMesh->GetVertexCount() != uint32_t(kVertices))
        state.SkipWithError("the managed refill failed");
}
}

BENCHMARK(BM_MeshEditsFromCpp_Baseline);
BENCHMARK(BM_MeshListsFromScript);

int main(int argc, char** argv) { return RunInterleavedBenchmarks(argc, argv); }
