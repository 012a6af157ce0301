// Meshes through collision cooking: the input gives a flags byte (bit 0 a
// convex hull, bit 1 flipped normals under a scaling transform, bit 2 a
// mesh whose vertex data was dropped after loading), a vertex count and its
// positions, a submesh count and each submesh's topology, first index byte
// and index count (taken as stored data holds them, unchecked), and the
// index buffer's bytes. The mesh is cooked into a kit mesh and into bytes,
// and the bytes made into a mesh again; a ray is cast on what was made.
// Nothing the input holds may end the process.
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Physics/CollisionMeshData.h"
#include "Runtime/Physics/PhysXStartup.h"
#include "Runtime/Platform/PhysX/PxPhysicsAPI.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

namespace
{
int DropCollisionMeshFuzzConsoleLine(int32_t, const char*, va_list) { return 0; }

void SetUpCollisionMeshFuzz()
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
    SetConsoleHook(&DropCollisionMeshFuzzConsoleLine);
}

struct CollisionFuzzReader
{
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    template<class T>
    T Take()
    {
        T value{};
        const size_t n = std::min(sizeof(T), size - at);
        std::memcpy(&value, data + at, n);
        at += n;
        return value;
    }
};

void CastAtCollisionMesh(void* made, bool convex)
{
    PxGeometryHolder holder;
    if (convex)
        holder.storeAny(PxConvexMeshGeometry(static_cast<PxConvexMesh*>(made)));
    else
        holder.storeAny(PxTriangleMeshGeometry(static_cast<PxTriangleMesh*>(made)));
    const PxBounds3 bounds = PxGeometryQuery::getWorldBounds(holder.any(), PxTransform(), 1.0f);
    const PxVec3 from = bounds.getCenter() + PxVec3(0.1f, bounds.getExtents().y + 1.0f, 0.2f);
    PxRaycastHit hit;
    if (from.isFinite())
        PxGeometryQuery::raycast(from, PxVec3(0, -1, 0), holder.any(), PxTransform(), INFINITY, PxHitFlag::eDEFAULT,
                                 1, &hit);
    if (convex)
        static_cast<PxConvexMesh*>(made)->release();
    else
        static_cast<PxTriangleMesh*>(made)->release();
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Ready = (SetUpCollisionMeshFuzz(), true);
    (void)s_Ready;
    if (size < 2 || !IsPhysXLoaded())
        return 0;
    CollisionFuzzReader in{data, size};
    const uint8_t flags = in.Take<uint8_t>();
    const bool convex = (flags & 1) != 0;
    uint32_t vertexCount = in.Take<uint8_t>();
    vertexCount = std::min<uint32_t>(vertexCount, uint32_t((size - in.at) / 12));
    std::vector<Vector3f> positions(vertexCount);
    for (Vector3f& p : positions)
        p = Vector3f(in.Take<float>(), in.Take<float>(), in.Take<float>());
    const uint32_t subMeshCount = in.Take<uint8_t>() % 8;

    Mesh* mesh = static_cast<Mesh*>(Object::Produce(kClassMesh, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->Reset();
    mesh->SetVertices(positions.data(), vertexCount);
    SharedMeshData& shared = mesh->GetWritableSharedData();
    shared.m_SubMeshes.resize_initialized(subMeshCount);
    for (SubMesh& subMesh : shared.m_SubMeshes)
    {
        subMesh.topology = in.Take<uint8_t>() % 7;
        subMesh.firstByte = in.Take<uint16_t>();
        subMesh.indexCount = in.Take<uint16_t>();
    }
    shared.m_IndexBuffer.assign(data + in.at, data + size);
    if ((flags & 4) != 0)
    {
        mesh->SetIsReadable(false);
        shared.m_VertexData.FreeData();
    }
    Matrix4x4f transform = Matrix4x4f::identity();
    transform.Get(0, 0) = 2.0f;
    const int32_t transformFlags = (flags & 2) != 0 ? kCollisionMeshFlipNormals : 0;
    if (void* made = CreateCollisionMesh(*mesh, convex, transform, transformFlags))
        CastAtCollisionMesh(made, convex);
    std::vector<uint8_t> bytes;
    CookMeshToBytes(*mesh, convex, 0, bytes);
    if (!bytes.empty())
        if (void* made = CreateMeshFromCookedData(convex, bytes.data(), bytes.size()))
            CastAtCollisionMesh(made, convex);
    Object::DestroySingleObject(mesh);
    return 0;
}
