// Canvas batching, each figure beside its baseline in the same run:
// - the depth sort and batch build of 1,000 and 10,000 elements (panels of
//   four overlapping elements in rows, three materials, five textures),
//   against std::sort of the same 16-byte sort keys;
// - the geometry job writing 100,000 vertices (25,000 quads with every
//   channel, each with its own matrix and colour), against memcpy of the
//   same 100,000 60-byte vertices;
// - the parallel expansion of 20,000 render entries on 4 workers against
//   the same on 1 worker.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "BenchEngineStart.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/UI/CanvasBatchJobs.h"
#include "Runtime/UI/CanvasData.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

namespace
{
void StartEngine()
{
    bench_engine::StartBenchEngine();
}

// ---------------------------------------------------------------------------
// Sort and build

// A long inventory: panels of four elements (a background, an icon, a
// label and a badge over the icon's corner) in rows of 50; three materials,
// five textures.
std::vector<UI::CanvasBatchEntry> MakeLayout(int32_t count)
{
    std::vector<UI::CanvasBatchEntry> entries;
    entries.resize(size_t(count));
    for (int32_t i = 0; i < count; ++i)
    {
        UI::CanvasBatchEntry& e = entries[size_t(i)];
        // Zeroes the fields that are not assigned below, so it has to come before the assignments.
        std::memset(static_cast<void*>(&e), 0, sizeof(e));
        // Entry 207 is part 3 of panel 51, which sits in column 1 of row 1. Its origin is (110,
        // 70), so the badge covers x 150 to 170 and y 110 to 128.
        const int32_t panel = i / 4, part = i % 4;
        const float px = float(panel % 50) * 110.0f, py = float(panel / 50) * 70.0f;
        // Each row is left, top, right, bottom within the panel. The badge overlaps the other
        // three parts, while the 110 by 70 spacing keeps the 100 by 60 panels apart.
        static const float kParts[4][4] = {{0, 0, 100, 60}, {5, 5, 50, 50}, {55, 10, 95, 50}, {40, 40, 60, 58}};
        const float x = px + kParts[part][0], y = py + kParts[part][1];
        const float x1 = px + kParts[part][2], y1 = py + kParts[part][3];
        // Labels add one and every seventh panel adds one, giving materials 1 to 3: a label in
        // panel 7 gets 3, its background 2. Labels use texture 9, the other parts 1 to 4.
        e.material = 1 + (part == 2 ? 1 : 0) + (panel % 7 == 0 ? 1 : 0);
        e.texture = part == 2 ? 9 : 1 + (panel + part) % 4;
        e.subMesh.vertexCount = 4;
        e.subMesh.indexCount = 6;
        e.index = i;
        e.matrix = Matrix4x4f::identity();
        // The far corner is stored negated, so two rectangles overlap exactly when each component
        // of one's rect is less than the same component of the other's negatedRect. Icon (5, 5,
        // -50, -50) against badge (60, 58, -40, -40) passes all four.
        e.rect = Vector4f(x, y, -x1, -y1);
        e.negatedRect = Vector4f(x1, y1, -x, -y);
        e.canvasBounds = MinMaxAABB(Vector3f(x, y, 0), Vector3f(x1, y1, 0));
        e.color = ColorRGBAf(1, 1, 1, 1);
        e.inheritedAlpha = 1.0f;
        e.flat = true;
        e.visible = true;
    }
    return entries;
}

void BM_CanvasSortAndBuild(benchmark::State& state)
{
    StartEngine();
    const int32_t count = int32_t(state.range(0));
    const std::vector<UI::CanvasBatchEntry> entries = MakeLayout(count);
    std::vector<UI::CanvasBatchEntry> sorted(entries.size());
    std::vector<UI::CanvasDrawItem> items(entries.size());
    UI::CanvasBatchData data;
    for (auto _ : state)
    {
        // Reads the unsorted entries and writes to a separate array, so each iteration starts from
        // the same input order.
        UI::SortCanvasBatchEntries(entries.data(), sorted.data(), count);
        UI::BuildCanvasBatches(data, sorted.data(), items.data(), count, ColorRGBAf(1, 1, 1, 1));
        benchmark::DoNotOptimize(items.data());
    }
    state.counters["batches"] = double(data.m_Batches.size());
    state.counters["subBatches"] = double(data.m_SubBatchCount);
}
BENCHMARK(BM_CanvasSortAndBuild)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_StdSortOfTheSameKeys(benchmark::State& state)
{
    StartEngine();
    const int32_t count = int32_t(state.range(0));
    const std::vector<UI::CanvasBatchEntry> entries = MakeLayout(count);
    std::vector<UI::CanvasBatchEntry> sorted(entries.size());
    std::vector<int32_t> depths(entries.size());
    // An untimed run of the real sort, made only to obtain the depths. They are indexed by the
    // entry's original position, as the key building below relies on.
    UI::SortCanvasBatchEntries(entries.data(), sorted.data(), count, depths.data());
    std::vector<UI::CanvasBatchSortKey> keys(entries.size()), scratch(entries.size());
    for (int32_t i = 0; i < count; ++i)
        keys[size_t(i)] = UI::CanvasBatchSortKey{i, depths[size_t(i)], entries[size_t(i)].material,
                                                 uint32_t(entries[size_t(i)].texture)};
    for (auto _ : state)
    {
        // Restores the unsorted order, otherwise every iteration after the first would sort sorted
        // data. The copy is part of the measured time.
        scratch = keys;
        std::sort(scratch.begin(), scratch.end(), [](const UI::CanvasBatchSortKey& a, const UI::CanvasBatchSortKey& b) {
            if (a.depth != b.depth)
                return a.depth < b.depth;
            if (a.material != b.material)
                return a.material < b.material;
            if (a.texture != b.texture)
                return a.texture < b.texture;
            // Indices are unique, so this last comparison leaves no ties and the result does not
            // depend on std::sort being unstable.
            return a.index < b.index;
        });
        benchmark::DoNotOptimize(scratch.data());
    }
}
BENCHMARK(BM_StdSortOfTheSameKeys)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------------------
// Geometry

Mesh* MakeQuadMesh()
{
    // Fills every channel of a canvas vertex: position 12 bytes, normal 12, tangent 16, colour 4
    // and two UV sets of 8 each, 60 in all. The caller destroys the mesh.
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(kClassMesh, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->Reset();
    const Vector3f positions[4] = {Vector3f(0, 0, 0), Vector3f(4, 0, 0), Vector3f(4, 2, 0), Vector3f(0, 2, 0)};
    const Vector3f normals[4] = {Vector3f(0, 0, -1), Vector3f(0, 0, -1), Vector3f(0, 0, -1), Vector3f(0, 0, -1)};
    const Vector4f tangents[4] = {Vector4f(1, 0, 0, -1), Vector4f(1, 0, 0, -1), Vector4f(1, 0, 0, -1),
                                  Vector4f(1, 0, 0, -1)};
    const ColorRGBA32 colors[4] = {ColorRGBA32(255, 255, 255, 255), ColorRGBA32(200, 100, 50, 255),
                                   ColorRGBA32(128, 128, 128, 128), ColorRGBA32(0, 0, 0, 255)};
    const float uv[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    mesh->SetVertices(positions, 4);
    mesh->SetNormals(normals, 4);
    mesh->SetTangents(tangents, 4);
    mesh->SetColors32(colors, 4);
    mesh->SetUV(0, uv, 4);
    mesh->SetUV(1, uv, 4);
    mesh->SetSubMeshCount(1, false);
    const uint32_t quad[6] = {0, 1, 2, 0, 2, 3};
    mesh->SetTriangles(quad, 6, 0);
    return mesh;
}

const int32_t kGeometryQuads = 25000;

void BM_CanvasGeometryJob(benchmark::State& state)
{
    StartEngine();
    const bool linear = state.range(0) != 0;
    Mesh* mesh = MakeQuadMesh();
    SharedMeshData* shared = mesh->AcquireSharedMeshData();
    std::vector<UI::CanvasDrawItem> items(kGeometryQuads);
    uint32_t subBatchFirst = 0;
    for (int32_t q = 0; q < kGeometryQuads; ++q)
    {
        UI::CanvasDrawItem& item = items[size_t(q)];
        const uint32_t v = uint32_t(q) * 4;
        // Indices are 16 bits wide and relative to the sub-batch, so a new one starts before a
        // quad would bring it past 65535 vertices. At v = 65532 the sum is 65536, so the first
        // sub-batch ends with 65532 vertices and the second takes the other 34468.
        if (v - subBatchFirst + 4 > 0xFFFF)
            subBatchFirst = v;
        item.sharedMesh = shared;
        item.firstVertex = 0;
        item.vertexCount = 4;
        item.firstByte = 0;
        item.indexCount = 6;
        item.matrix.SetTRS(Vector3f(float(q % 200) * 10, float(q / 200) * 10, 0), Quaternionf::identity(),
                           Vector3f(1, 1, 1));
        // Alternates half and full alpha so that neighbouring items do not share one colour.
        item.color = ColorRGBAf(1, 1, 1, q % 2 ? 1.0f : 0.5f);
        item.subBatchFirstVertex = subBatchFirst;
        item.valid = true;
    }
    std::vector<uint8_t> vertices(size_t(kGeometryQuads) * 4 * UI::kCanvasVertexSize);
    std::vector<uint16_t> indices(size_t(kGeometryQuads) * 6);
    for (auto _ : state)
    {
        // Both capacities are given in bytes, hence the index count times 2: 6,000,000 bytes of
        // vertices and 300,000 of indices.
        const uint32_t skipped =
            UI::WriteCanvasGeometry(items.data(), kGeometryQuads, vertices.data(), uint32_t(vertices.size()),
                                    indices.data(), uint32_t(indices.size() * 2), linear);
        benchmark::DoNotOptimize(skipped);
        benchmark::ClobberMemory();
    }
    // Counts the vertex bytes only, the same amount the memcpy baseline reports, so the two rates
    // compare directly. The index bytes are written but not counted.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(vertices.size()));
    // All items share this one reference, so it is dropped only after the last write and before
    // the mesh is destroyed.
    shared->Release();
    Object::DestroySingleObject(mesh);
}
BENCHMARK(BM_CanvasGeometryJob)->ArgName("linear")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_MemcpyOfTheSameVertices(benchmark::State& state)
{
    const size_t bytes = size_t(kGeometryQuads) * 4 * UI::kCanvasVertexSize;
    // Constructing the vectors writes both buffers, so first-touch page costs fall outside the
    // timed loop.
    std::vector<uint8_t> source(bytes, 7), target(bytes);
    for (auto _ : state)
    {
        std::memcpy(target.data(), source.data(), bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_MemcpyOfTheSameVertices)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------------------
// Expansion

void BM_CanvasExpansion(benchmark::State& state)
{
    StartEngine();
    const int32_t workers = int32_t(state.range(0));
    // Replaces any queue already running with one that has the worker count under test.
    StopGlobalJobQueue();
    StartGlobalJobQueue("Tavix Job System", "Worker Thread", workers);
    Mesh* mesh = MakeQuadMesh();
    Object* material = Object::Produce(kClassMaterial, 0, kMemBaseObject, kCreateObjectDefault);
    SharedMeshData* shared = mesh->AcquireSharedMeshData();
    const int32_t count = 20000;
    std::vector<UI::CanvasRenderEntry> entries;
    entries.resize(count);
    for (int32_t i = 0; i < count; ++i)
    {
        UI::CanvasRenderEntry& entry = entries[size_t(i)];
        entry.SetSharedMesh(shared);
        entry.materials[0] = material->GetInstanceID();
        entry.subMeshes[0] = mesh->GetSubMesh(0);
        entry.pairCount = 1;
        entry.matrix.SetTranslate(Vector3f(float(i % 200) * 10, float(i / 200) * 10, 0));
        entry.localBounds = MinMaxAABB(Vector3f(0, 0, 0), Vector3f(4, 2, 0));
        entry.UpdateCanvasBounds();
    }
    // Leaves room for the largest number of sub-meshes per entry, though each entry here has a
    // single pair.
    std::vector<UI::CanvasBatchEntry> output(size_t(count) * UI::kMaxCanvasSubMeshes);
    for (auto _ : state)
    {
        const int32_t visible = UI::ExpandCanvasRenderEntries(entries.data(), count, true, output.data());
        state.PauseTiming();
        // Each expanded entry carries a mesh reference that must be dropped, or the count would
        // grow with every iteration. The timer is paused so that this cleanup is not measured.
        for (int32_t i = 0; i < visible; ++i)
            output[size_t(i)].sharedMesh->Release();
        state.ResumeTiming();
    }
    state.counters["ranges"] = double(JobCountForItems(count, 1024));
    // The entries give up their references first, then the one acquired above goes, and only then
    // are the material and mesh destroyed.
    for (UI::CanvasRenderEntry& entry : entries)
        entry.ReleaseSharedMesh();
    shared->Release();
    Object::DestroySingleObject(material);
    Object::DestroySingleObject(mesh);
    StopGlobalJobQueue();
}
// Wall time shows the gain from more workers; CPU time of the calling thread would miss what they
// do.
BENCHMARK(BM_CanvasExpansion)->ArgName("workers")->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond)->UseRealTime();
}

BENCHMARK_MAIN();
