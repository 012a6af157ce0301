// Stored meshes: any bytes read as a Mesh through one of the three reads
// (plain, byte-swapped, versioned under the class's own type tree of
// version 8 or under an old layout's tree of version 5), then awakened on
// the recording device. The first input byte picks the read (bits 0-1:
// plain, swapped, versioned 8, versioned 5) and whether another holder
// keeps the shared data across the read (bit 2); the rest is the object.
// The held data never changes, and an uncompressed mesh writes, reads back
// and writes again to the same bytes (checked before the awakening, which
// drops the vertices of a mesh that is not readable once they are uploaded).

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "TextureFuzzSupport.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "tests/Mesh/OldMeshLayout.h"

namespace
{
TypeTree* s_Tree = nullptr;
TypeTree* s_OldTree = nullptr;

void TearDown()
{
    delete s_Tree;
    delete s_OldTree;
    s_Tree = s_OldTree = nullptr;
    StopTextureFuzzEngine();
}

Mesh* NewMesh()
{
    return static_cast<Mesh*>(Object::Produce(kClassMesh, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
}

void SetUp()
{
    StartTextureFuzzEngine();
    Mesh* mesh = NewMesh();
    s_Tree = new TypeTree(kMemTypeTree);
    GenerateTypeTree(*mesh, *s_Tree, 0);
    Object::DestroySingleObject(mesh);
    OldMeshLayout old;
    old.version = 5;
    s_OldTree = new TypeTree(kMemTypeTree);
    GenerateTypeTree(old, "Mesh", *s_OldTree, 0);
    std::atexit(&TearDown);
}

std::vector<uint8_t> Write(Mesh& mesh)
{
    BlockMemoryCacheWriter writer(kMemSerialization);
    BinaryWrite transfer(0, writer);
    mesh.VirtualRedirectTransfer(transfer);
    transfer.CompleteWriting();
    std::vector<uint8_t> bytes(writer.GetDataLength());
    for (size_t i = 0; i < bytes.size(); i += BlockMemoryCacheWriter::kCacheSize)
        std::memcpy(bytes.data() + i, writer.GetBlocks()[i / BlockMemoryCacheWriter::kCacheSize],
                    std::min<size_t>(BlockMemoryCacheWriter::kCacheSize, bytes.size() - i));
    return bytes;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Ready = (SetUp(), true);
    (void)s_Ready;
    if (size < 2)
        return 0;
    const int32_t read = data[0] & 3;
    const bool hold = (data[0] & 4) != 0;

    Mesh* mesh = NewMesh();
    const Vector3f heldPosition(0, 1, 2);
    mesh->SetVertices(&heldPosition, 1);
    SharedMeshData* held = hold ? mesh->AcquireSharedMeshData() : nullptr;
    ReadObjectAs(*mesh, read == 3 ? *s_OldTree : *s_Tree, data + 1, size - 1, read == 3 ? 2 : read);
    if (held != nullptr)
    {
        if (held == &mesh->GetSharedData() || held->GetVertexCount() != 1)
            abort();
        held->Release();
    }

    if (mesh->GetMeshCompression() == 0)
    {
        const std::vector<uint8_t> first = Write(*mesh);
        Mesh* again = NewMesh();
        uint8_t* block = const_cast<uint8_t*>(first.data());
        MemoryCacherReadBlocks source(&block, first.size(), first.size());
        BinaryRead transfer(0, kMemSerialization);
        transfer.GetCachedReader().InitRead(source, 0, first.size());
        again->VirtualRedirectTransfer(transfer);
        if (Write(*again) != first)
            abort();
        Object::DestroySingleObject(again);
    }
    mesh->AwakeFromLoad(kDidLoadFromDisk);
    Object::DestroySingleObject(mesh);
    return 0;
}
