// Writes the seeds of fuzz_mesh_read into <corpus>/fuzz_mesh_read/: a
// triangle and a skinned, blend-shaped quad as the engine writes them, raw
// and at compression levels 1 and 2, behind the selector byte of each read
// (plain, swapped as a machine of the other byte order writes it,
// versioned, held shared data) and an old-layout mesh of version 5; and
// those of fuzz_compressed_curve into <corpus>/fuzz_compressed_curve/.
//   mesh_fuzz_seeds fuzz/corpus

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Mesh/CompressedAnimationCurve.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/ObjectTransfer.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "Runtime/Serialize/Writer/SerializedFileWriter.h"
#include "tests/Mesh/OldMeshLayout.h"
#include "tools/DataBuilder/DataBuilderEngine.h"

namespace
{
// Joins the writer's blocks into one vector. Take kCacheSize as 1024 for an example: 2500 bytes
// would be copied as 1024, 1024 and 452. It has to run after CompleteWriting, while the writer is
// still alive.
std::vector<uint8_t> Collect(BlockMemoryCacheWriter& writer)
{
    std::vector<uint8_t> bytes(writer.GetDataLength());
    for (size_t i = 0; i < bytes.size(); i += BlockMemoryCacheWriter::kCacheSize)
        std::memcpy(bytes.data() + i, writer.GetBlocks()[i / BlockMemoryCacheWriter::kCacheSize],
                    std::min<size_t>(BlockMemoryCacheWriter::kCacheSize, bytes.size() - i));
    return bytes;
}

// Writes the mesh as it stands at the moment of the call. main relies on this and calls it twice
// for a mesh, once untouched and once after its raw bytes were reversed.
std::vector<uint8_t> Write(Mesh& mesh)
{
    BlockMemoryCacheWriter writer(kMemSerialization);
    BinaryWrite transfer(0, writer);
    mesh.VirtualRedirectTransfer(transfer);
    transfer.CompleteWriting();
    return Collect(writer);
}

// Writes head and then bytes into one file. For mesh seeds head is the selector byte; for curve
// seeds head holds everything and bytes is empty, in which case the second fwrite is skipped. A
// failed open is reported here, a short write only through the result.
bool WriteSeed(const std::string& path, const std::vector<uint8_t>& head, const std::vector<uint8_t>& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
    {
        std::fprintf(stderr, "mesh_fuzz_seeds: cannot write %s\n", path.c_str());
        return false;
    }
    const bool written = std::fwrite(head.data(), 1, head.size(), file) == head.size() &&
                         (bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size());
    return std::fclose(file) == 0 && written;
}

// Produces the plain triangle or the quad with all its extra data. The caller owns the mesh and
// has to destroy it.
Mesh* MakeMesh(bool quad)
{
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(kClassMesh, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    const Vector3f positions[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0.5f}};
    // The triangle uses the first three indices. The quad uses all six as two triangles, 0 1 2 and
    // 2 1 3, which share the edge between vertices 1 and 2.
    const uint32_t triangles[6] = {0, 1, 2, 2, 1, 3};
    if (!quad)
    {
        mesh->SetName("Tri");
        mesh->SetVertices(positions, 3);
        mesh->SetTriangles(triangles, 3, 0);
        return mesh;
    }
    mesh->SetName("Quad");
    const Vector3f normals[4] = {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}, {0, 0, -1}};
    const ColorRGBA32 colors[4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}};
    const float uv[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    const Vector4f tangents[4] = {{1, 0, 0, 1}, {1, 0, 0, -1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    mesh->SetVertices(positions, 4);
    mesh->SetNormals(normals, 4);
    mesh->SetTangents(tangents, 4);
    mesh->SetColors32(colors, 4);
    mesh->SetUV(0, uv, 4);
    mesh->SetUV(1, uv, 4);
    // The second submesh has to exist before indices are set for it. Each submesh then gets one
    // triangle, the second starting at triangles + 3.
    mesh->SetSubMeshCount(2, false);
    mesh->SetTriangles(triangles, 3, 0);
    mesh->SetTriangles(triangles + 3, 3, 1);
    SharedMeshData& shared = mesh->GetWritableSharedData();
    // One influence for each of the four vertices. The weights 0.5, 0.25, 0.25 and 0 add up to 1.
    shared.m_Skin.resize(4);
    for (uint32_t i = 0; i < 4; ++i)
        shared.m_Skin[i] = BoneInfluence{{0.5f, 0.25f, 0.25f, 0}, {int32_t(i), 1, 2, 0}};
    shared.m_BindPose.resize(3);
    BlendShapeData& shapes = mesh->GetBlendShapeData();
    // The blend shape lists have to agree with each other: one stored vertex, one shape, and one
    // channel whose single frame has one full weight. Only vertex 3 is moved, so the shape is
    // sparse.
    shapes.vertices.push_back(BlendShapeVertex{{0.5f, 0, 0}, {0, 0, 1}, {0, 0, 0}, 3});
    shapes.shapes.push_back(MeshBlendShape{0, 1, true, false});
    MeshBlendShapeChannel channel;
    channel.name.Assign("Smile", kMemString);
    channel.frameCount = 1;
    shapes.channels.push_back(channel);
    shapes.fullWeights.push_back(100.0f);
    return mesh;
}

// Flattens a compressed curve into a fixed header followed by the packed data of times, values and
// slopes. The header carries the three data sizes, without which the joined data could not be
// split again. Order and width of the fields are the format, so a change here needs the same
// change in the reader.
std::vector<uint8_t> CurveSeed(const CompressedAnimationCurve& record)
{
    std::vector<uint8_t> out;
    // Appends the memory of a value as it is, in the machine's own byte order and as wide as its
    // type. The uint16_t casts below therefore fix the sizes at two bytes each; a plain size()
    // would write a size_t.
    auto put = [&out](const auto& value) {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&value);
        out.insert(out.end(), p, p + sizeof(value));
    };
    put(record.m_Times.m_NumItems);
    put(record.m_Times.m_BitSize);
    put(uint16_t(record.m_Times.m_Data.size()));
    put(record.m_Values.m_NumItems);
    put(uint16_t(record.m_Values.m_Data.size()));
    put(record.m_Slopes.m_NumItems);
    put(record.m_Slopes.m_Range);
    put(record.m_Slopes.m_Start);
    put(record.m_Slopes.m_BitSize);
    put(uint16_t(record.m_Slopes.m_Data.size()));
    put(record.m_PreInfinity);
    put(record.m_PostInfinity);
    out.insert(out.end(), record.m_Times.m_Data.begin(), record.m_Times.m_Data.end());
    out.insert(out.end(), record.m_Values.m_Data.begin(), record.m_Values.m_Data.end());
    out.insert(out.end(), record.m_Slopes.m_Data.begin(), record.m_Slopes.m_Data.end());
    return out;
}
}

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: mesh_fuzz_seeds <corpus folder>\n");
        return 2;
    }
    InitializeDataBuilderEngine();
    int failures = 0;
    const std::string folder = std::string(argv[1]) + "/fuzz_mesh_read/";
    // Two shapes at three levels give six meshes, and each of them gives four files. With the old
    // layout and the two curves that makes 27 seeds.
    for (const bool quad : {false, true})
        for (const uint8_t level : {uint8_t(0), uint8_t(1), uint8_t(2)})
        {
            // Each pass needs a fresh mesh, because the swap further down changes the mesh itself.
            Mesh* mesh = MakeMesh(quad);
            mesh->SetMeshCompression(level);
            // '0' + level is an int, so the cast is needed to append a character: level 2 gives
            // "quad_level2".
            const std::string name = std::string(quad ? "quad" : "tri") + "_level" + char('0' + level);
            const std::vector<uint8_t> bytes = Write(*mesh);
            // Plain, versioned and held reads get the same bytes and differ only in the selector.
            // Each failed write adds one to the count.
            failures += !WriteSeed(folder + name, {0}, bytes);
            failures += !WriteSeed(folder + name + "_versioned", {2}, bytes);
            failures += !WriteSeed(folder + name + "_held", {4}, bytes);
            // The bytes a machine of the other byte order writes.
            TypeTree tree(kMemTypeTree);
            // The tree describes how the mesh's data is laid out, which the byte swap below needs
            // to know where each value starts and how wide it is.
            GenerateTypeTree(*mesh, tree, 0);
            // (Index and vertex bytes are stored as bytes: the raw form's are
            // reversed by hand; a compressed mesh stores none.)
            if (level == 0)
            {
                // This has to stay below the first Write. Done earlier, the plain, versioned and
                // held seeds would carry reversed indices and vertices too.
                mesh->SwapIndexBytes();
                mesh->GetWritableSharedData().m_VertexData.SwapEndianness();
            }
            std::vector<uint8_t> swapped = Write(*mesh);
            // If the bytes and the tree disagree, the program reports it and ends with 1, although
            // the swapped file is still written.
            if (!SwapObjectBytesByTypeTree(swapped, tree))
            {
                std::fprintf(stderr, "mesh_fuzz_seeds: %s does not follow its type tree\n", name.c_str());
                ++failures;
            }
            failures += !WriteSeed(folder + name + "_swapped", {1}, swapped);
            Object::DestroySingleObject(mesh);
        }

    // The old layout is a plain struct filled by hand, as the Mesh class writes only its present
    // form.
    OldMeshLayout old;
    old.version = 5;
    old.m_Name = "Old";
    for (int i = 0; i < 4; ++i)
    {
        // Gives the points (0, 0), (1, 1), (2, 0) and (3, 1), all at z = 0.
        old.m_Vertices.push_back(Vector3f(float(i), float(i & 1), 0));
        old.m_Normals.push_back(Vector3f(0, 0, 1));
        old.m_UV.push_back(Vector2f(float(i) * 0.25f, 0));
        // The top byte is 0xFF in all four and the lowest byte counts from 0 to 3, so each colour
        // differs.
        old.m_Colors.push_back(OldStoredColor{0xFF000000u + uint32_t(i)});
    }
    // The second UV set and the tangents get one entry each against four vertices, so the seed
    // also holds per-vertex lists of unequal length.
    old.m_UV1.push_back(Vector2f(1, 1));
    old.m_Tangents.push_back(Vector4f(1, 0, 0, 1));
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    // The index buffer is a list of bytes, so the six 16-bit indices become 12 bytes in the
    // machine's byte order. indexCount below counts indices, not bytes.
    old.m_IndexBuffer.assign(reinterpret_cast<const uint8_t*>(indices), reinterpret_cast<const uint8_t*>(indices + 6));
    old.m_SubMeshes.resize_initialized(1);
    old.m_SubMeshes[0].indexCount = 6;
    old.m_SubMeshes[0].vertexCount = 4;
    {
        BlockMemoryCacheWriter writer(kMemSerialization);
        BinaryWrite transfer(0, writer);
        // The root is given the type name "Mesh", and the struct's version field of 5 goes out
        // with the rest of the data.
        TransferRoot(transfer, old, "Mesh");
        transfer.CompleteWriting();
        failures += !WriteSeed(folder + "old_version5", {3}, Collect(writer));
    }

    const std::string curves = std::string(argv[1]) + "/fuzz_compressed_curve/";
    AnimationCurveQuaternion curve;
    // keys refers to the curve's own list, so the later change to keys[2] reaches the curve
    // without setting the keys again.
    auto& keys = curve.GetKeysForEditing();
    keys.resize(3);
    keys[0].time = 0.0f;
    keys[1].time = 0.5f;
    // A quarter turn about y: the sine and cosine of half the angle are both 0.7071.
    keys[1].value = Quaternionf(0, 0.70710678f, 0, 0.70710678f);
    keys[1].inSlope = keys[1].outSlope = Quaternionf(0.1f, -0.2f, 0.3f, 0);
    keys[2].time = 1.25f;
    keys[2].value = Quaternionf(0, 0, -1, 0);
    CompressedAnimationCurve record;
    record.CompressQuatCurve(curve, "Root");
    failures += !WriteSeed(curves + "three_keys", CurveSeed(record), {});
    // Until here each key had equal in and out slopes. This one change makes them differ on the
    // last key, so the second seed holds a curve whose out slopes can't be taken from the in
    // slopes.
    keys[2].outSlope.w = 2.0f;
    record.CompressQuatCurve(curve, "Root");
    failures += !WriteSeed(curves + "three_keys_out_slopes", CurveSeed(record), {});

    CleanupDataBuilderEngine();
    if (failures != 0)
        std::fprintf(stderr, "mesh_fuzz_seeds: %d seeds not written\n", failures);
    // The count may include type tree mismatches as well as failed files; either one makes the
    // exit code 1.
    return failures == 0 ? 0 : 1;
}
