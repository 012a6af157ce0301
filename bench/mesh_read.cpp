// Reading a stored mesh of 10,000 vertices (position, normal, one uv set,
// colour) and 30,000 16-bit indices into an existing Mesh: raw (level 0)
// against a memcpy of the same bytes, and at compression level 2 (the
// geometry decoded from packed bit vectors) against the raw read, same run.
// Goals: the raw read at most 2 x the memcpy, the compressed read at most
// 4 x the raw read.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "BenchEngineStart.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

namespace
{
// Serialises a generated grid mesh into memory, then times reading those bytes back into one Mesh
// that is reused for all iterations of a run. StoredMesh builds and writes the mesh, Stored keeps
// the bytes per compression level, and ReadInto feeds them through the same
// VirtualRedirectTransfer that wrote them. The engine has to be started before a Mesh is produced,
// so each benchmark begins with StartEngine. The memcpy benchmark copies the level 0 bytes and
// gives the raw read its lower bound.
constexpr uint32_t kSide = 100;
constexpr uint32_t kVertices = kSide * kSide;
constexpr uint32_t kIndices = 30000;

// The benchmark library may enter a benchmark function several times while it settles on an
// iteration count, so this is called repeatedly in one process.
void StartEngine()
{
    bench_engine::StartBenchEngine();
}

// The caller owns the result and gives it back through Object::DestroySingleObject.
Mesh* NewMesh()
{
    return static_cast<Mesh*>(Object::Produce(kClassMesh, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
}

// A wavy grid, so that every attribute spans a range worth quantising.
std::vector<uint8_t> StoredMesh(uint8_t level)
{
    std::vector<Vector3f> positions, normals;
    std::vector<float> uvs;
    std::vector<ColorRGBA32> colors;
    for (uint32_t y = 0; y < kSide; ++y)
        for (uint32_t x = 0; x < kSide; ++x)
        {
            const float h = std::sin(float(x) * 0.3f) * std::cos(float(y) * 0.2f);
            positions.push_back(Vector3f(float(x), h, float(y)));
            // Scales (h, 1, 0) to unit length: at h = 0 the normal is (0, 1, 0), at h = 1 about
            // (0.707, 0.707, 0).
            const float n = 1.0f / std::sqrt(1.0f + h * h);
            normals.push_back(Vector3f(h * n, n, 0));
            uvs.push_back(float(x) / kSide);
            uvs.push_back(float(y) / kSide);
            colors.push_back(ColorRGBA32(uint8_t(x), uint8_t(y), uint8_t(x + y), 255));
        }
    std::vector<uint32_t> indices;
    // Each round adds three indices, so 10,000 rounds give exactly kIndices. The modulo keeps the
    // last rows in range: for i = 9999 the corners 9999, 10000 and 10099 become 9999, 0 and 99.
    for (uint32_t i = 0; indices.size() < kIndices; ++i)
        for (uint32_t corner : {i, i + 1, i + kSide})
            indices.push_back(corner % kVertices);

    Mesh* mesh = NewMesh();
    mesh->SetVertices(positions.data(), kVertices);
    mesh->SetNormals(normals.data(), kVertices);
    mesh->SetUV(0, uvs.data(), kVertices);
    mesh->SetColors32(colors.data(), kVertices);
    mesh->SetTriangles(indices.data(), kIndices, 0);
    // Has to precede the transfer below, which writes the mesh at this level.
    mesh->SetMeshCompression(level);
    BlockMemoryCacheWriter writer(kMemTempAlloc);
    BinaryWrite write(0, writer);
    mesh->VirtualRedirectTransfer(write);
    write.CompleteWriting();
    std::vector<uint8_t> bytes(writer.GetDataLength());
    // The writer holds its data in separate blocks of kCacheSize bytes. They are joined into one
    // run here, and the last copy is cut to the bytes that remain.
    for (size_t i = 0; i < bytes.size(); i += BlockMemoryCacheWriter::kCacheSize)
        std::memcpy(bytes.data() + i, writer.GetBlocks()[i / BlockMemoryCacheWriter::kCacheSize],
                    std::min<size_t>(BlockMemoryCacheWriter::kCacheSize, bytes.size() - i));
    Object::DestroySingleObject(mesh);
    return bytes;
}

const std::vector<uint8_t>& Stored(uint8_t level)
{
    // Four slots, so level must be 0 to 3. An empty slot means not yet built; a filled one is
    // never changed, so the returned reference stays valid.
    static std::vector<uint8_t> s_Bytes[4];
    if (s_Bytes[level].empty())
        s_Bytes[level] = StoredMesh(level);
    return s_Bytes[level];
}

void ReadInto(benchmark::State& state, uint8_t level)
{
    StartEngine();
    const std::vector<uint8_t>& bytes = Stored(level);
    Mesh* mesh = NewMesh();
    uint8_t* block = const_cast<uint8_t*>(bytes.data());
    for (auto _ : state)
    {
        // The stored bytes are presented as one single block whose size is the whole length.
        // Source and reader are rebuilt each time so that every read starts at offset 0, and their
        // set-up is part of the measured time.
        MemoryCacherReadBlocks source(&block, bytes.size(), bytes.size());
        BinaryRead read(0, kMemBaseObject);
        read.GetCachedReader().InitRead(source, 0, bytes.size());
        mesh->VirtualRedirectTransfer(read);
        read.GetCachedReader().End();
        benchmark::ClobberMemory();
    }
    // Checked once after the loop, outside the timing. The index buffer is measured in bytes, two
    // per index, so 60,000 are expected.
    if (mesh->GetVertexCount() != kVertices || mesh->GetIndexBuffer().size() != kIndices * 2)
        state.SkipWithError("the stored mesh did not read back");
    // Level 2 is also credited with the level 0 size, not its own smaller one, so that bytes per
    // second compare directly between the levels.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Stored(0).size()));
    Object::DestroySingleObject(mesh);
}

void BM_MeshReadLevel0(benchmark::State& state)
{
    ReadInto(state, 0);
}
BENCHMARK(BM_MeshReadLevel0)->Unit(benchmark::kMicrosecond);

// Baseline of the raw read: copying its bytes once.
void BM_MemcpyLevel0Bytes(benchmark::State& state)
{
    // Needed although only bytes are copied: if this benchmark runs first, Stored(0) has to
    // produce a Mesh.
    StartEngine();
    const std::vector<uint8_t>& bytes = Stored(0);
    std::vector<uint8_t> copy(bytes.size());
    for (auto _ : state)
    {
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_MemcpyLevel0Bytes)->Unit(benchmark::kMicrosecond);

void BM_MeshReadLevel2(benchmark::State& state)
{
    ReadInto(state, 2);
}
BENCHMARK(BM_MeshReadLevel2)->Unit(benchmark::kMicrosecond);
}

BENCHMARK_MAIN();
