// Writes the seeds of the particle fuzz targets into <corpus>/<target>/ with
// the engine's own writer: for fuzz_particle_curves, parameters in every
// mode behind each read kind and a few (t, r) samples and cubics; for
// fuzz_particle_system_read, a default and a busy system behind each read
// selector and a version-1 system; for fuzz_particle_renderer_read, a
// default and a mesh-mode renderer; for fuzz_particle_geometry, billboards,
// stretched billboards, mesh particles with a texture sheet, and
// non-finite values with huge tile counts, in that target's input layout;
// for fuzz_particle_collision, planes, the 3D world at quality 1 with
// sub-emitters, the 2D world, and wild hits over NaN particles.
//   particle_fuzz_seeds fuzz/corpus

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/ObjectTransfer.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"
#include "tests/ParticleSystem/LegacyParticleLayout.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "fuzz/ParticleFuzzSupport.h"
#include "tests/Serialize/SerializeFixtures.h"

namespace
{
// The writer keeps its output in separate blocks of kCacheSize bytes, so the stream is joined into
// one vector here. It is called after CompleteWriting, once the data length is final.
std::vector<uint8_t> Collect(BlockMemoryCacheWriter& writer)
{
    std::vector<uint8_t> bytes(writer.GetDataLength());
    // i is a byte offset that moves one block at a time, and i / kCacheSize is the block's index.
    // The last block is usually only partly filled, so its copy is cut to the bytes that remain;
    // an empty stream copies nothing.
    for (size_t i = 0; i < bytes.size(); i += BlockMemoryCacheWriter::kCacheSize)
        std::memcpy(bytes.data() + i, writer.GetBlocks()[i / BlockMemoryCacheWriter::kCacheSize],
                    std::min<size_t>(BlockMemoryCacheWriter::kCacheSize, bytes.size() - i));
    return bytes;
}

// Serializes a record that offers a Transfer method, through TransferRoot under the given root
// name. Objects of the engine's class system go through WriteSystemLike instead.
template<class T>
std::vector<uint8_t> WriteRecord(T& record, const char* name)
{
    BlockMemoryCacheWriter writer(kMemSerialization);
    BinaryWrite transfer(0, writer);
    TransferRoot(transfer, record, name);
    transfer.CompleteWriting();
    return Collect(writer);
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
    {
        std::fprintf(stderr, "particle_fuzz_seeds: cannot write %s\n", path.c_str());
        return false;
    }
    // An empty vector may hand out a null pointer, so fwrite is skipped and an empty file counts
    // as written.
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first in the condition so that the file is closed even after a short write. Its
    // result matters too: buffered bytes may fail to reach the disk only at this point.
    return std::fclose(file) == 0 && written;
}

// Lays out one input as the kind byte at 0, sixteen floats at 1 to 64, four doubles at 65 to 96,
// and the record's stream from 97, which is kParticleCurvesHeaderSize. The order has to match what
// the target reads.
std::vector<uint8_t> CurvesSeed(uint8_t kind, FuzzParticleParameters& p, const double cubic[4])
{
    std::vector<uint8_t> bytes(kParticleCurvesHeaderSize);
    bytes[0] = kind;
    // Eight (t, r) pairs. Two of them, t = -1 and t = 2, lie outside 0 to 1, so evaluation before
    // the first key and after the last is covered too.
    const float samples[16] = {0.0f, 0.0f, 0.25f, 1.0f, 0.5f, 0.5f, 1.0f, 0.3f, -1.0f, 0.9f, 2.0f, 0.1f, 0.999f, 1.0f, 0.01f, 0.0f};
    std::memcpy(bytes.data() + 1, samples, sizeof(samples));
    std::memcpy(bytes.data() + 1 + sizeof(samples), cubic, 4 * sizeof(double));
    std::vector<uint8_t> stream = WriteRecord(p, "FuzzParticleParameters");
    // Just the record's stream is byte-swapped; the header stays in host order for all kinds. The
    // tree tells the swap where each value starts and how wide it is. Kind 2 keeps the plain
    // stream.
    if (kind == 1)
    {
        TypeTree tree;
        GenerateTypeTree(p, "FuzzParticleParameters", tree, 0);
        SwapStreamByTree(stream, tree.Root(), 0);
    }
    bytes.insert(bytes.end(), stream.begin(), stream.end());
    return bytes;
}

bool WriteCurveSeeds(const std::string& corpus)
{
    const std::string folder = corpus + "/fuzz_particle_curves/";
    // The result is not checked because the folder may exist from an earlier run. mkdir makes one
    // level only, so the corpus folder must already be there; if the folder is missing, the
    // WriteFile calls below fail and report it.
    mkdir(folder.c_str(), 0755);
    // As x^3 - 6x^2 + 11x - 6 this is (x - 1)(x - 2)(x - 3), so it has three distinct real roots.
    // Read from the constant term upwards, the roots are 1, 1/2 and 1/3, again real and distinct.
    const double solvable[4] = {1, -6, 11, -6};
    const double repeated[4] = {1, -6, 12, -7};
    const double wild[4] = {std::numeric_limits<double>::quiet_NaN(), 1e30, -INFINITY, 5};

    FuzzParticleParameters defaults;
    FuzzParticleParameters curves;
    AnimationCurve& maxCurve = curves.curve.GetMaxCurve();
    // The keys a new curve starts with are removed, so that it holds exactly the three added
    // below.
    maxCurve.EraseKeys(0, maxCurve.GetKeyCount());
    Keyframe a(0.0f, 0.0f), b(0.4f, 2.0f), c(1.0f, -1.0f);
    a.outSlope = 3.0f;
    // An infinite slope into the last key gives the segment from 0.4 to 1.0 a tangent that is not
    // finite.
    c.inSlope = INFINITY;
    maxCurve.AddKey(a);
    maxCurve.AddKey(b);
    maxCurve.AddKey(c);
    curves.curve.SetScalar(-1.5f);
    curves.curve.SetMinMaxState(kMMCTwoCurves);
    curves.gradient.SetMinMaxState(kMMGTwoGradients);
    curves.gradient.GetMinGradient().GetKey(0) = ColorRGBA32(10, 200, 30, 128);
    FuzzParticleParameters many;
    AnimationCurve& manyKeys = many.curve.GetMaxCurve();
    // These keys join whatever the default curve holds, as nothing is erased here. Times run from
    // -0.05 to 1.05, so the first and last fall outside 0 to 1, and the values cycle through 0, 1,
    // 2, 3.
    for (int i = 0; i < 12; ++i)
        manyKeys.AddKey(Keyframe(0.1f * float(i) - 0.05f, float(i % 4)));
    many.curve.SetMinMaxState(kMMCCurve);
    many.gradient.SetMinMaxState(kMMGGradient);
    FuzzParticleParameters constants;
    constants.curve.SetMinMaxState(kMMCTwoConstants);
    constants.gradient.SetMinMaxState(kMMGTwoColors);

    bool ok = WriteFile(folder + "defaults_plain", CurvesSeed(0, defaults, solvable));
    // WriteFile stands before "&& ok" here and below, so a failed file does not keep the later
    // ones from being tried.
    ok = WriteFile(folder + "three_keys_swapped", CurvesSeed(1, curves, repeated)) && ok;
    ok = WriteFile(folder + "three_keys_versioned", CurvesSeed(2, curves, wild)) && ok;
    ok = WriteFile(folder + "twelve_keys_plain", CurvesSeed(0, many, solvable)) && ok;
    ok = WriteFile(folder + "constants_versioned", CurvesSeed(2, constants, repeated)) && ok;
    return ok;
}
// Serializes any engine object through its virtual transfer, the renderer as well as the systems.
// The stream has no selector byte yet; SystemSeed adds it.
std::vector<uint8_t> WriteSystemLike(Object& system)
{
    BlockMemoryCacheWriter writer(kMemSerialization);
    BinaryWrite transfer(0, writer);
    system.VirtualRedirectTransfer(transfer);
    transfer.CompleteWriting();
    return Collect(writer);
}

// Takes the stream by value because it swaps and extends its own copy, which lets callers reuse
// one captured stream for several selectors. Only selector 1 alters the stream or uses the tree.
std::vector<uint8_t> SystemSeed(uint8_t selector, std::vector<uint8_t> stream, const TypeTree& tree)
{
    if (selector == 1)
        SwapStreamByTree(stream, tree.Root(), 0);
    // The selector goes in after the swap: the tree describes the stream from offset 0, and a byte
    // in front would shift every value.
    stream.insert(stream.begin(), selector);
    return stream;
}

// Starts the engine, then writes the system and renderer seeds from live objects. The startup
// belongs to this function, so it is meant to be called once in a process.
bool WriteSystemSeeds(const std::string& corpus)
{
    // The order matters: memory comes up first, classes are registered before they are
    // initialized, and the message tables are built once the classes are ready. Object::Produce
    // below finds its types by class ID and so needs all of this done.
    InitializeMemory();
    ExecuteRuntimeInitializations();
    RegisterClassList();
    RegisterAllClasses();
    CreateMessageHandler();
    ManagerContext::Initialize();
    InitializeAllClasses();
    PostInitializeAllClasses();
    BuildMessageHandlerClassTables();

    const std::string folder = corpus + "/fuzz_particle_system_read/";
    mkdir(folder.c_str(), 0755);
    ParticleSystem* plain =
        static_cast<ParticleSystem*>(Object::Produce(kClassParticleSystem, 0, kMemBaseObject, kCreateObjectDefault));
    plain->Reset();
    ParticleSystem* busy =
        static_cast<ParticleSystem*>(Object::Produce(kClassParticleSystem, 0, kMemBaseObject, kCreateObjectDefault));
    // Reset puts the defaults in place, so it has to come before the settings below or it would
    // overwrite them.
    busy->Reset();
    busy->GetMainSettings().looping = false;
    busy->GetMainSettings().scalingMode = 2;
    // Rate times lifetime, 5000 * 30 = 150000, is well above this limit of 40000, so the stored
    // values describe a system that would run into its particle limit.
    busy->GetInitialModule().maxNumParticles = 40000;
    busy->GetInitialModule().startLifetime.SetScalar(30.0f);
    busy->GetEmissionModule().rate.SetScalar(5000.0f);
    // Sets the count alone; the burst entries themselves keep what Reset left in them.
    busy->GetEmissionModule().m_BurstCount = 2;
    busy->GetShapeModule().type = kShapeBox;
    busy->GetUVModule().enabled = true;
    busy->GetUVModule().tilesY = 3;
    busy->GetCollisionModule().enabled = true;
    busy->GetSubModule().enabled = true;
    busy->GetVelocityModule().enabled = true;
    busy->GetVelocityModule().x.SetMinMaxState(kMMCTwoCurves);
    // One tree serves both systems, since they are of the same class and the tree describes the
    // layout rather than the values.
    TypeTree tree;
    GenerateTypeTree(*plain, tree, 0);
    const std::vector<uint8_t> plainBytes = WriteSystemLike(*plain);
    const std::vector<uint8_t> busyBytes = WriteSystemLike(*busy);
    bool ok = WriteFile(folder + "default_plain", SystemSeed(0, plainBytes, tree));
    ok = WriteFile(folder + "default_swapped", SystemSeed(1, plainBytes, tree)) && ok;
    ok = WriteFile(folder + "busy_plain", SystemSeed(0, busyBytes, tree)) && ok;
    ok = WriteFile(folder + "busy_swapped", SystemSeed(1, busyBytes, tree)) && ok;
    ok = WriteFile(folder + "busy_versioned", SystemSeed(2, busyBytes, tree)) && ok;
    // The version-1 layout comes from a separate record type, so it is written with WriteRecord.
    // Selector 3 leaves its bytes in host order, and the tree passed along is not used.
    LegacyParticleSystem legacy;
    std::vector<uint8_t> legacyBytes = WriteRecord(legacy, "ParticleSystem");
    ok = WriteFile(folder + "version_one", SystemSeed(3, legacyBytes, tree)) && ok;
    Object::DestroySingleObject(plain);
    Object::DestroySingleObject(busy);

    const std::string rendererFolder = corpus + "/fuzz_particle_renderer_read/";
    mkdir(rendererFolder.c_str(), 0755);
    ParticleSystemRenderer* renderer = static_cast<ParticleSystemRenderer*>(
        Object::Produce(kClassParticleSystemRenderer, 0, kMemBaseObject, kCreateObjectDefault));
    renderer->Reset();
    TypeTree rendererTree;
    GenerateTypeTree(*renderer, rendererTree, 0);
    // Captured before the setters below run, because the same renderer is then changed to give the
    // second stream.
    const std::vector<uint8_t> defaultRenderer = WriteSystemLike(*renderer);
    renderer->SetRenderMode(kParticleRenderMesh);
    renderer->SetSortMode(kParticleSortByDistance);
    renderer->SetMinParticleSize(-1.0f);
    renderer->SetNormalDirection(3.0f);
    renderer->SetPivot(Vector3f(0.5f, 0, -1));
    // Fills four mesh slots with references made from the bare instance IDs 0 to 3. No mesh is
    // created here; the stream needs the references alone.
    for (int i = 0; i < 4; ++i)
        renderer->SetMesh(i, PPtr<Mesh>::FromInstanceID(i));
    const std::vector<uint8_t> meshRenderer = WriteSystemLike(*renderer);
    Object::DestroySingleObject(renderer);
    ok = WriteFile(rendererFolder + "default_plain", SystemSeed(0, defaultRenderer, rendererTree)) && ok;
    ok = WriteFile(rendererFolder + "default_swapped", SystemSeed(1, defaultRenderer, rendererTree)) && ok;
    ok = WriteFile(rendererFolder + "meshes_plain", SystemSeed(0, meshRenderer, rendererTree)) && ok;
    ok = WriteFile(rendererFolder + "meshes_versioned", SystemSeed(2, meshRenderer, rendererTree)) && ok;
    return ok;
}
// The input of fuzz_particle_geometry, field by field.
struct GeometrySeed
{
    std::vector<uint8_t> bytes;
    template<class T>
    GeometrySeed& Put(T value)
    {
        const uint8_t* at = reinterpret_cast<const uint8_t*>(&value);
        bytes.insert(bytes.end(), at, at + sizeof(T));
        return *this;
    }
    GeometrySeed& PutVector(float x, float y, float z) { return Put(x).Put(y).Put(z); }
    // Sixteen floats with 1, 1, zScale, 1 on the diagonal (elements 0, 5, 10, 15) and tz at
    // element 14, the z translation in column-major order. A zScale of -1 mirrors the z axis.
    GeometrySeed& PutMatrix(float zScale, float tz)
    {
        for (int k = 0; k < 16; ++k)
            Put(k == 0 || k == 5 ? 1.0f : k == 10 ? zScale : k == 15 ? 1.0f : k == 14 ? tz : 0.0f);
        return *this;
    }
    // Writes vertex count, channel mask and index count, then 60 bytes per vertex and one byte per
    // index. The mask does not shorten the vertices: each has its full 60 bytes whatever the bits
    // say. PutMesh(0, 0) is thus three bytes, an empty mesh.
    GeometrySeed& PutMesh(uint8_t vertexCount, uint8_t channels)
    {
        Put(vertexCount).Put(channels).Put(uint8_t(vertexCount));
        for (uint8_t v = 0; v < vertexCount; ++v)
        {
            PutVector(float(v % 3), float(v / 3), 0.0f).PutVector(0, 0, 1).Put(1.0f).Put(0.0f).Put(0.0f).Put(1.0f);
            Put(uint32_t(0x80FF40C0u)).Put(0.5f * float(v % 2)).Put(0.25f).Put(0.75f).Put(1.0f);
        }
        // The modulus is two above the vertex count, so some indices point past the last vertex.
        // Six vertices give 0, 7, 6, 5, 4, 3, where 7 and 6 are out of range.
        for (uint8_t i = 0; i < vertexCount; ++i)
            Put(uint8_t((i * 7u) % (vertexCount + 2u)));
        return *this;
    }
    // Each particle takes 60 bytes, or 68 with the two extra rotation floats. The count and
    // rotation3D must agree with the count and flags given to GeometryHeader, or the fields that
    // follow are read at the wrong offsets.
    GeometrySeed& PutParticles(uint16_t count, bool rotation3D, float size, float x)
    {
        for (uint16_t i = 0; i < count; ++i)
        {
            PutVector(x + float(i), 0.5f * float(i), 10.0f).PutVector(0, 5, 0).PutVector(0.5f, 0, 0).Put(0.3f * float(i));
            if (rotation3D)
                Put(0.1f).Put(0.2f);
            // The product wraps modulo 2^32, which spreads neighbouring particles far apart: 0,
            // 2654435761, 1013904226 for the first three.
            Put(size).Put(uint32_t(0xFFFFFFFFu)).Put(uint32_t(i * 2654435761u)).Put(float(i % 100)).Put(0.5f);
        }
        return *this;
    }
};

// Builds the fixed part that precedes the two meshes and the particles, 213 bytes in all. The
// caller must append those parts in that order.
GeometrySeed GeometryHeader(uint8_t mode, uint8_t sort, uint8_t flags, uint16_t count, int32_t tilesX, int32_t tilesY,
                            float frame, float cycles)
{
    GeometrySeed seed;
    seed.Put(mode).Put(sort).Put(flags).Put(count).Put(tilesX).Put(tilesY);
    seed.Put(0.0f).Put(0.5f).Put(0.0f).Put(2.0f).Put(1.0f).PutVector(0, 0, 0).PutVector(1, 1, 1).PutMatrix(1.0f, 0.0f);
    // cycles is stored before frame, the reverse of the parameter order.
    seed.Put(cycles).Put(frame);
    seed.PutMatrix(-1.0f, 0.0f).Put(0.3f).Put(0.3464f).PutVector(0, 0, 0);
    return seed;
}

bool WriteGeometrySeeds(const std::string& corpus)
{
    const std::string folder = corpus + "/fuzz_particle_geometry/";
    mkdir(folder.c_str(), 0755);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    GeometrySeed billboards = GeometryHeader(0, 1, 0, 8, 1, 1, 0.0f, 1.0f);
    billboards.PutMesh(0, 0).PutMesh(0, 0).PutParticles(8, false, 1.0f, -3.0f);
    GeometrySeed stretched = GeometryHeader(1, 0, 1, 6, 1, 1, 0.0f, 1.0f);
    stretched.PutMesh(0, 0).PutMesh(0, 0).PutParticles(6, false, 0.5f, 0.0f);
    // The flags are separate bits joined into one byte. This seed has a 4 x 2 tile sheet, twelve
    // particles with the extra rotation floats, and two meshes with different channel masks.
    GeometrySeed meshes = GeometryHeader(4, 2, 2 | 16 | 64 | 128, 12, 4, 2, 0.3f, 1.0f);
    meshes.PutMesh(6, 0xFF & ~64).PutMesh(9, 1 | 4 | 8).PutParticles(12, true, 0.7f, 1.0f);
    // The tile counts are each the largest int32_t, so their product does not fit in 32 bits.
    // frame is NaN and cycles infinite.
    GeometrySeed wild = GeometryHeader(2, 3, 2 | 4 | 8, 5, 2147483647, 2147483647, nan, inf);
    wild.PutMesh(3, 7).PutMesh(0, 0);
    // Written by hand because PutParticles takes just a size and an x start. The fields keep its
    // 60-byte order without the extra rotation, and five rounds match the count in the header.
    for (int i = 0; i < 5; ++i)
        wild.PutVector(inf, nan, 1e30f).PutVector(nan, 0, 0).PutVector(0, 0, 0).Put(nan).Put(1e30f)
            .Put(uint32_t(0)).Put(uint32_t(i)).Put(-5.0f).Put(0.0f);
    bool ok = WriteFile(folder + "billboards", billboards.bytes);
    ok = WriteFile(folder + "stretched_local", stretched.bytes) && ok;
    ok = WriteFile(folder + "meshes_sheet_3d", meshes.bytes) && ok;
    ok = WriteFile(folder + "non_finite_huge_tiles", wild.bytes) && ok;
    return ok;
}
// The input of fuzz_particle_collision, field by field.
using CollisionSeed = GeometrySeed;

// Writes the 54-byte fixed part of the input. budget is a 64-bit parameter, so it takes eight
// bytes even when a caller passes a plain 0.
CollisionSeed CollisionHeader(uint8_t flags, int8_t mode, int32_t quality, int64_t budget, float dt)
{
    CollisionSeed seed;
    seed.Put(flags).Put(mode).Put(quality).Put(int32_t(256)).Put(0.5f).Put(1.0f).Put(0.0f);
    seed.Put(1.0f).Put(0.0f).Put(0.2f).Put(budget).Put(int64_t(0)).Put(dt);
    return seed;
}

// Appends the planes, a matrix, eight hit records and the particles to the given seed in place.
// The nan argument is the value placed in selected fields: callers pass 1.0 for ordinary data and
// a real NaN for the wild seed.
CollisionSeed& CollisionBody(CollisionSeed& seed, uint8_t planes, int32_t slotOffset, float nan, uint16_t particles)
{
    seed.Put(planes);
    // Planes are stacked half a unit apart, at heights 0, 0.5 and 1 for three of them, each
    // followed by 0, 0, 0, 1.
    for (uint8_t k = 0; k < planes; ++k)
        seed.PutVector(0, float(k) * 0.5f, 0).Put(0.0f).Put(0.0f).Put(0.0f).Put(1.0f);
    seed.PutMatrix(1.0f, 0.0f);
    // Record 3 alone takes the nan argument in its second vector; with 1.0 it looks like its
    // neighbours. The last number, 200 + h % 3, repeats, so several records share it.
    for (int32_t h = 0; h < 8; ++h)
        seed.Put(int32_t(h + slotOffset)).PutVector(float(h), 0, 0).PutVector(0, h == 3 ? nan : 1.0f, 0)
            .Put(int32_t(100 + h)).Put(int32_t(200 + h % 3));
    seed.Put(int32_t(8));
    seed.Put(particles);
    // Every fifth particle (4, 9, 14, ...) takes the nan argument as its y; the others sit at
    // -0.1, just under the plane at height 0.
    for (uint16_t i = 0; i < particles; ++i)
        seed.PutVector(float(i % 8), i % 5 == 4 ? nan : -0.1f, 0.1f * float(i)).PutVector(0, -10, 0).PutVector(0, 0, 0)
            .Put(0.5f).Put(float(i % 100)).Put(0.5f);
    return seed;
}

bool WriteCollisionSeeds(const std::string& corpus)
{
    const std::string folder = corpus + "/fuzz_particle_collision/";
    mkdir(folder.c_str(), 0755);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    CollisionSeed planes = CollisionHeader(2 | 8 | 16, 0, 0, 0, 0.02f);
    CollisionBody(planes, 3, 0, 1.0f, 24);
    CollisionSeed world = CollisionHeader(1 | 2 | 4 | 8 | 32 | 128, 0, 1, 10, 0.02f);
    CollisionBody(world, 0, 0, 1.0f, 40);
    CollisionSeed flat = CollisionHeader(1 | 2 | 32, 1, 0, 40, 0.05f);
    CollisionBody(flat, 0, 0, 1.0f, 16);
    // The cast comes before the shift because shifting a plain int by 62 is undefined. Doubling
    // 2^62 already overflows a signed 64-bit value. The slot offset of 1000 below numbers the hits
    // 1000 to 1007.
    CollisionSeed wild = CollisionHeader(1 | 2 | 64, 0, 2, int64_t(1) << 62, nan);
    CollisionBody(wild, 6, 1000, nan, 30);
    bool ok = WriteFile(folder + "planes", planes.bytes);
    ok = WriteFile(folder + "world_cached_sub_emitters", world.bytes) && ok;
    ok = WriteFile(folder + "world_2d", flat.bytes) && ok;
    ok = WriteFile(folder + "wild_hits_nan", wild.bytes) && ok;
    return ok;
}
} // namespace

// Exits with 0 when all seeds were written, 1 when a write failed and 2 on wrong usage.
int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: particle_fuzz_seeds <corpus folder>\n");
        return 2;
    }
    const bool curves = WriteCurveSeeds(argv[1]);
    const bool geometry = WriteGeometrySeeds(argv[1]);
    const bool collision = WriteCollisionSeeds(argv[1]);
    // WriteSystemSeeds stands first in the condition so that it runs even if an earlier group
    // failed.
    return WriteSystemSeeds(argv[1]) && curves && geometry && collision ? 0 : 1;
}
