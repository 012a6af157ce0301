#pragma once
// Collision meshes of engine meshes: the collision data of a mesh (welded
// positions and a 16-bit triangle list: strips become lists without their
// degenerate joints), its cooking by the process's cooker into a stream,
// the kit meshes made from it or from cooked bytes, and the text that names
// a mesh in these messages.
//
// Failures are logged once per call as errors carrying the mesh's instance
// ID, each followed by a blank and the mesh description; a mesh with no
// vertices fails silently. A failed cook leaves no kit object behind.
//
// Main thread (or the loading thread of a mesh no one else touches).

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Vector3.h"

class Mesh;
class Matrix4x4f;
class MemoryStream;

// The vertex transform flag that also turns the triangles' winding.
enum { kCollisionMeshFlipNormals = 4 };

// vertices: the kept positions; indices: three per triangle into them;
// remap: each mesh vertex's kept vertex. False when the mesh has no
// vertices, no vertex data on the CPU, a submesh without indices, an index
// at or past the vertex count, or a topology other than triangles and
// strips.
bool ExtractCollisionData(const Mesh& mesh, dynamic_array<Vector3f>& vertices, dynamic_array<uint16_t>& indices,
                          dynamic_array<uint32_t>& remap);
// Cooks a triangle mesh (convex 0) or a hull of at most 256 vertices
// (convex 1); with non-zero transform flags the vertices go through the
// matrix's 3x3 part first.
bool CookCollisionMesh(const Mesh& mesh, bool convex, const Matrix4x4f& transform, int32_t transformFlags,
                       MemoryStream& stream);
// A PxTriangleMesh or PxConvexMesh; null on failure.
void* CreateCollisionMesh(const Mesh& mesh, bool convex, const Matrix4x4f& transform, int32_t transformFlags);
// The cooked bytes for a target platform (the cooker's parameters are put
// back afterwards, also on failure); empty on failure.
void CookMeshToBytes(const Mesh& mesh, bool convex, int32_t targetPlatform, std::vector<uint8_t>& bytes);
// A kit mesh from cooked bytes (not copied, only read); null for bytes the
// kit refuses.
void* CreateMeshFromCookedData(bool convex, const uint8_t* bytes, size_t size);
// "<scene hierarchy text>, Mesh asset path \"\" Mesh name \"<name>\"".
std::string GetMeshDescriptionText(const Mesh& mesh);
