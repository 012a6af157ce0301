/*
 * Turns an engine mesh into physics meshes in stages: extraction gathers positions and one
 * triangle list and welds the positions, cooking transforms them and writes the cooked form into a
 * MemoryStream, and creation reads that stream back into a kit object. CookMeshToBytes stops after
 * cooking and hands out the bytes, which CreateMeshFromCookedData can turn into a mesh without the
 * source mesh. A stage that fails ends the whole call, so the cooker isn't given half-gathered
 * data.
 */
#include "Runtime/Physics/CollisionMeshData.h"

#include <algorithm>

#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Geometry/TriangleStrip.h"
#include "Runtime/Geometry/WeldVertices.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Physics/MemoryStream.h"
#include "Runtime/Physics/PhysXStartup.h"
#include "Runtime/Platform/PhysX/PxPhysicsAPI.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
const char* CollisionTopologyName(int32_t topology)
{
    // Indexed by the topology value, so the order must match the submesh topology constants; -1 or
    // 6 gives "Unknown type" instead of reading outside the table.
    static const char* const kNames[] = {"Triangles", "TriangleStrip", "Quads", "Lines", "LineStrip", "Points"};
    return topology >= 0 && topology < 6 ? kNames[topology] : "Unknown type";
}

void LogCollisionMeshError(const Mesh& mesh, const std::string& message)
{
    ErrorStringObject(message + " " + GetMeshDescriptionText(mesh), mesh.GetInstanceID());
}

// The submesh's indices, when the index buffer holds all of them at an
// even offset.
const uint16_t* CollisionSubMeshIndices(const Mesh& mesh, int32_t subMesh)
{
    const uint16_t* first = mesh.GetSubMeshIndexData(subMesh);
    const SubMesh& range = mesh.GetSubMesh(subMesh);
    // The end is computed in 64 bits so that a large count can't wrap around and pass: firstByte 6
    // with 3 indices ends at 6 + 6 = 12, which a 12-byte buffer just holds. An odd offset would
    // make a misaligned uint16_t pointer.
    if (first == nullptr || (range.firstByte & 1u) != 0 ||
        uint64_t(range.firstByte) + uint64_t(range.indexCount) * 2 > mesh.GetIndexBuffer().size())
        return nullptr;
    return first;
}
}

std::string GetMeshDescriptionText(const Mesh& mesh)
{
    // A mesh names no owning object here: the hierarchy text is empty.
    return GetHierarchyPathDescription(nullptr) + ", " + "Mesh asset path \"\"" + " Mesh name \"" + mesh.GetName() +
           "\"";
}

// On false the arrays may already hold the positions and the indices of earlier submeshes, so a
// caller must not use them.
bool ExtractCollisionData(const Mesh& mesh, dynamic_array<Vector3f>& vertices, dynamic_array<uint16_t>& indices,
                          dynamic_array<uint32_t>& remap)
{
    const uint32_t vertexCount = mesh.GetVertexCount();
    if (vertexCount == 0)
        return false;
    if (mesh.GetVertexData().GetData() == nullptr)
    {
        LogCollisionMeshError(mesh, "CollisionMeshData couldn't be created because the mesh has been marked as "
                                    "non-accessible.");
        return false;
    }
    // GetVertices writes through a bare pointer, so the array needs its full size beforehand.
    vertices.resize_initialized(vertexCount, Vector3f(0.0f, 0.0f, 0.0f));
    mesh.GetVertices(vertices.data());
    // Each submesh appends at the end, so indices left over from the caller would otherwise turn
    // into extra triangles.
    indices.clear();
    for (int32_t s = 0; s < mesh.GetSubMeshCount(); ++s)
    {
        const SubMesh& subMesh = mesh.GetSubMesh(s);
        const uint16_t* source = CollisionSubMeshIndices(mesh, s);
        if (source == nullptr)
        {
            LogCollisionMeshError(mesh, FormatString("Failed getting triangles. Submesh %u has no indices.", uint32_t(s)));
            return false;
        }
        // Where this submesh's part begins, both for the copy and for the range check below: after
        // a submesh of 6 indices, one of 9 starts at 6 and the array grows to 15.
        const size_t start = indices.size();
        if (subMesh.topology == kSubMeshTriangles)
        {
            indices.resize_uninitialized(start + subMesh.indexCount);
            std::copy(source, source + subMesh.indexCount, indices.data() + start);
        }
        else if (subMesh.topology == kSubMeshTriangleStrip)
        {
            // The conversion writes through a bare pointer, so the triangles are counted first to
            // size the array. A strip of 5 distinct indices makes 3 triangles, hence 9 entries.
            const int32_t triangles = CountTrianglesInStrip(source, int32_t(subMesh.indexCount));
            indices.resize_uninitialized(start + size_t(triangles) * 3);
            ConvertStripToTriangleList(source, int32_t(subMesh.indexCount), indices.data() + start);
        }
        else
        {
            std::string message = FormatString(
                "Failed to extract collision data: Submesh %u uses unsupported primitive type \"%s\". Please use "
                "either \"%s\" or \"%s\".",
                uint32_t(s), CollisionTopologyName(subMesh.topology), "TriangleStrip", "Triangles");
            if (subMesh.topology == kSubMeshQuads)
                message += " Please make sure you have unchecked \"Keep Quads\" on your model's Import Settings.";
            LogCollisionMeshError(mesh, message);
            return false;
        }
        // Welding rewrites each index through its vertex's entry: one past
        // the vertices has none.
        for (size_t i = start; i < indices.size(); ++i)
            if (indices[i] >= vertexCount)
            {
                LogCollisionMeshError(
                    mesh, FormatString("Failed to extract collision data: Submesh %u names vertex %u of %u.", uint32_t(s),
                                       uint32_t(indices[i]), vertexCount));
                return false;
            }
    }
    remap.resize_uninitialized(vertexCount);
    size_t kept = vertexCount;
    // On true, indices and remap refer to the kept vertices, which lie at the front of the array,
    // so the tail can be cut. On false the vertices stay as they are, and remap, which was resized
    // without values, is filled so that each vertex maps to itself.
    if (WeldVertexPositions(vertices.data(), vertexCount, remap.data(), indices.data(), indices.size(), &kept))
        vertices.resize_uninitialized(kept);
    else
        for (uint32_t i = 0; i < vertexCount; ++i)
            remap[i] = i;
    return true;
}

bool CookCollisionMesh(const Mesh& mesh, bool convex, const Matrix4x4f& transform, int32_t transformFlags,
                       MemoryStream& stream)
{
    dynamic_array<Vector3f> vertices(kMemTempAlloc);
    dynamic_array<uint16_t> indices(kMemTempAlloc);
    dynamic_array<uint32_t> remap(kMemTempAlloc);
    if (!ExtractCollisionData(mesh, vertices, indices, remap))
        return false;
    PxCooking* cooking = GetPhysXCooking();
    if (cooking == nullptr)
        return false;
    // The extracted copy is transformed in place; the mesh keeps its own positions. Any non-zero
    // flag brings the matrix in, so kCollisionMeshFlipNormals alone both transforms and flips. The
    // 3x3 part carries rotation and scale but no translation.
    if (transformFlags != 0)
        TransformPoints3x3(transform, vertices.data(), sizeof(Vector3f), vertices.data(), sizeof(Vector3f),
                           int(vertices.size()));
    if (convex)
    {
        PxConvexMeshDesc desc;
        // Only the points are handed over, 12 bytes (three floats) apart: the cooker computes the
        // hull's faces itself, so the triangle list plays no part here.
        desc.points = {uint32_t(vertices.size()), 12, vertices.data()};
        desc.flags = PxConvexFlag::eCOMPUTE_CONVEX;
        desc.vertexLimit = 256;
        return cooking->cookConvexMesh(desc, stream);
    }
    PxTriangleMeshDesc desc;
    desc.points = {uint32_t(vertices.size()), 12, vertices.data()};
    // The stride of 6 bytes is three 16-bit indices and must agree with the e16_BIT_INDICES flag;
    // 36 indices are passed as 12 triangles.
    desc.triangles = {uint32_t(indices.size() / 3), 6, indices.data()};
    uint16_t flags = PxMeshFlag::e16_BIT_INDICES;
    // The index order stays untouched and the cooker is told to reverse it. A mirroring matrix
    // needs this, as it turns the triangles inside out.
    if ((transformFlags & kCollisionMeshFlipNormals) != 0)
        flags |= PxMeshFlag::eFLIPNORMALS;
    desc.flags = PxMeshFlags(flags);
    desc.convexEdgeThreshold = 0.001f;
    return cooking->cookTriangleMesh(desc, stream);
}

// The result's type follows convex, and a void pointer doesn't record it, so the caller must cast
// back by the same flag.
void* CreateCollisionMesh(const Mesh& mesh, bool convex, const Matrix4x4f& transform, int32_t transformFlags)
{
    PxPhysics* physics = GetPhysXPhysics();
    if (physics == nullptr)
        return nullptr;
    // One stream serves both steps: cooking fills it from empty, and creation then reads from
    // position 0, because reading and writing keep separate positions.
    MemoryStream stream(nullptr, 0);
    if (!CookCollisionMesh(mesh, convex, transform, transformFlags, stream))
        return nullptr;
    if (convex)
        return physics->createConvexMesh(stream);
    return physics->createTriangleMesh(stream);
}

void CookMeshToBytes(const Mesh& mesh, bool convex, int32_t targetPlatform, std::vector<uint8_t>& bytes)
{
    PxCooking* cooking = GetPhysXCooking();
    if (cooking == nullptr)
    {
        // Swapping with an empty vector also gives back the memory, which clear() would keep.
        std::vector<uint8_t>().swap(bytes);
        return;
    }
    // The cooker is shared by the whole process, so its parameters are copied, changed in the
    // platform alone and restored at the end. A return added in between would leave later cooks on
    // the wrong platform.
    const PxCookingParams saved = cooking->getParams();
    PxCookingParams params = saved;
    params.targetPlatform = PxPlatform::Enum(targetPlatform);
    cooking->setParams(params);
    MemoryStream stream(nullptr, 0);
    // With flags 0 the identity matrix is not applied. The bytes are copied out because the stream
    // frees its buffer when it goes out of scope.
    if (CookCollisionMesh(mesh, convex, Matrix4x4f::identity(), 0, stream))
        bytes.assign(stream.GetData(), stream.GetData() + stream.GetWrittenLength());
    else
        std::vector<uint8_t>().swap(bytes);
    cooking->setParams(saved);
}

void* CreateMeshFromCookedData(bool convex, const uint8_t* bytes, size_t size)
{
    PxPhysics* physics = GetPhysXPhysics();
    // Null bytes have to stop here: MemoryStream takes a null pointer as a request for a buffer of
    // its own.
    if (physics == nullptr || bytes == nullptr)
        return nullptr;
    // The stream counts in 32 bits; a size of 4294967306 would be cut to 10 and the mesh read from
    // a fragment.
    if (size > UINT32_MAX)
    {
        ErrorString(FormatString("Cooked collision data of %zu bytes is too large.", size));
        return nullptr;
    }
    // Dropping const is harmless because a stream over given bytes refuses writes and doesn't free
    // them.
    MemoryStream stream(const_cast<uint8_t*>(bytes), uint32_t(size));
    if (convex)
        return physics->createConvexMesh(stream);
    return physics->createTriangleMesh(stream);
}
