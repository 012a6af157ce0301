// Collision meshes: cooking into the layer's own format, creation from it
// (Bullet's BVH triangle mesh; a convex hull's planes from Bullet's hull
// computer) and the meshes' share of the geometry queries.

#include <algorithm>
#include <cmath>
#include <cstring>

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <LinearMath/btConvexHullComputer.h>

#include "Runtime/Platform/PhysX/LayerInternal.h"

namespace
{
const uint32_t kCookedMagic = 0x43585654u;  // "TVXC"
const uint32_t kCookedVersion = 1;
const uint32_t kCookedTriangleKind = 1;
const uint32_t kCookedConvexKind = 2;
// A bit in the header's flags: the remap table follows the triangles.
const uint32_t kCookedHasRemap = 1;
// Elements read per chunk: a block claiming many elements grows its arrays
// only as its bytes arrive.
const uint32_t kReadChunkBytes = 64 * 1024;

// Written and read as raw memory, so a change to these fields calls for a new kCookedVersion.
// After it come the vertices at 12 bytes each, then for triangle meshes three 32-bit indices per
// triangle and the optional remap table. Convex data ends after the vertices.
struct CookedHeader
{
    uint32_t magic, version, kind, vertexCount, triangleCount, flags;
};

// Writes in pieces, since the stream takes a 32-bit size: 150000 bytes go out as 65536, 65536 and
// 18928. A short write returns false, and the pieces already written stay in the stream.
bool WriteAll(PxOutputStream& stream, const void* data, size_t size)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    while (size > 0)
    {
        const uint32_t chunk = uint32_t(std::min<size_t>(size, kReadChunkBytes));
        if (stream.write(bytes, chunk) != chunk)
            return false;
        bytes += chunk;
        size -= chunk;
    }
    return true;
}

// count elements of T read in chunks into out.
template<class T>
bool ReadArray(PxInputStream& stream, PxLayerVector<T>& out, uint32_t count)
{
    out.clear();
    // Whole elements only: 16384 indices or 5461 points of 12 bytes per chunk.
    const size_t perChunk = kReadChunkBytes / sizeof(T);
    size_t done = 0;
    while (done < count)
    {
        const size_t n = std::min<size_t>(count - done, perChunk);
        out.resize(done + n);
        const uint32_t bytes = uint32_t(n * sizeof(T));
        // A short read leaves out partly filled, so the caller has to discard it on false.
        if (stream.read(out.data() + done, bytes) != bytes)
            return false;
        done += n;
    }
    return true;
}

// The caller's stride may leave the floats unaligned, hence the memcpy; size_t keeps the byte
// offset from wrapping at 32 bits.
PxVec3 ReadPoint(const PxBoundedData& points, uint32_t i)
{
    float v[3];
    std::memcpy(v, static_cast<const uint8_t*>(points.data) + size_t(i) * points.stride, sizeof(v));
    return PxVec3(v[0], v[1], v[2]);
}

bool PointsValid(const PxBoundedData& points, uint32_t limit)
{
    // A stride under 12 bytes would make neighbouring points overlap, as each one is three floats.
    if (points.count == 0 || points.count > limit || points.data == nullptr || points.stride < 12)
        return false;
    for (uint32_t i = 0; i < points.count; ++i)
        if (!ReadPoint(points, i).isFinite())
            return false;
    return true;
}

// Starting from an inverted infinite box lets the first point set both corners. With no points the
// box stays inverted, so callers pass at least one.
PxBounds3 BoundsOf(const PxVec3* points, uint32_t count)
{
    PxVec3 lo(INFINITY), hi(-INFINITY);
    for (uint32_t i = 0; i < count; ++i)
        for (int k = 0; k < 3; ++k)
        {
            lo[k] = std::min(lo[k], points[i][k]);
            hi[k] = std::max(hi[k], points[i][k]);
        }
    return PxBounds3(lo, hi);
}

// The hull of the points: its vertices and outward face planes. False when
// it is flat or degenerate.
bool ComputeHull(const float* coords, uint32_t count, PxLayerVector<PxVec3>& vertices,
                 PxLayerVector<PxHullPlane>* planes)
{
    btConvexHullComputer hull;
    // The points are tightly packed floats, 12 bytes apart, and the hull is not shrunk.
    hull.compute(coords, 12, int(count), 0.0f, 0.0f);
    // Fewer than four vertices or faces cannot enclose a volume.
    if (hull.vertices.size() < 4 || hull.faces.size() < 4)
        return false;
    vertices.clear();
    PxVec3 centre;
    for (int i = 0; i < hull.vertices.size(); ++i)
    {
        vertices.push_back(ToPx(hull.vertices[i]));
        centre += vertices.back();
    }
    // The average of the vertices lies inside the hull, which is what lets it tell a face's outer
    // side below.
    centre *= 1.0f / float(vertices.size());
    // Cooking passes null because only the vertices are stored; the planes are worked out when the
    // mesh is created.
    if (planes == nullptr)
        return true;
    planes->clear();
    for (int f = 0; f < hull.faces.size(); ++f)
    {
        // Newell's normal over the face loop.
        const btConvexHullComputer::Edge* first = &hull.edges[hull.faces[f]];
        const btConvexHullComputer::Edge* edge = first;
        PxVec3 n, onFace = vertices[uint32_t(first->getSourceVertex())];
        // Ends the walk after 1024 steps should the edge loop fail to come back to its first edge.
        int guard = 0;
        do
        {
            const PxVec3 a = vertices[uint32_t(edge->getSourceVertex())];
            const PxVec3 b = vertices[uint32_t(edge->getTargetVertex())];
            n += PxVec3((a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y));
            edge = edge->getNextEdgeOfFace();
        } while (edge != first && ++guard < 1024);
        n = n.getNormalized();
        // A face whose normal vanishes has no usable direction and adds no plane.
        if (n.isZero())
            continue;
        // Turns the normal away from the centre whichever way the loop runs. Points inside then
        // satisfy n.dot(x) <= d for each plane, which PxRaycastLocalConvex depends on.
        if (n.dot(onFace - centre) < 0.0f)
            n = -n;
        planes->push_back(PxHullPlane{n, n.dot(onFace)});
    }
    if (planes->size() < 4)
        return false;
    // A hull with no volume: every vertex on the first plane.
    const PxHullPlane& p0 = (*planes)[0];
    const PxBounds3 box = BoundsOf(vertices.data(), uint32_t(vertices.size()));
    // The depth is judged against the hull's size, so small hulls are not refused for being small:
    // a box diagonal of 10 asks for a depth above 0.00001.
    const float scale = std::max(1e-30f, (box.maximum - box.minimum).magnitude());
    float depth = 0.0f;
    for (const PxVec3& v : vertices)
        depth = std::max(depth, p0.d - p0.n.dot(v));
    return depth > scale * 1e-6f;
}
}

// ---- Cooking ----

bool PxCooking::cookTriangleMesh(const PxTriangleMeshDesc& desc, PxOutputStream& stream) const
{
    const bool small = desc.flags.isSet(PxMeshFlag::e16_BIT_INDICES);
    const uint32_t indexSize = small ? 2 : 4;
    // The descriptor is checked in full before any of its data is read. The triangle stride must
    // hold three indices of the chosen width.
    if (!PointsValid(desc.points, kPxMaxCookedVertices) || desc.triangles.count == 0 ||
        desc.triangles.count > kPxMaxCookedTriangles || desc.triangles.data == nullptr ||
        desc.triangles.stride < 3 * indexSize)
    {
        PX_INVALID_PARAMETER("PxCooking::cookTriangleMesh: invalid descriptor.");
        return false;
    }
    const bool flip = desc.flags.isSet(PxMeshFlag::eFLIPNORMALS);
    PxLayerVector<uint32_t> triangles, remap;
    triangles.reserve(size_t(desc.triangles.count) * 3);
    remap.reserve(desc.triangles.count);
    const uint8_t* base = static_cast<const uint8_t*>(desc.triangles.data);
    for (uint32_t t = 0; t < desc.triangles.count; ++t)
    {
        uint32_t index[3];
        for (int k = 0; k < 3; ++k)
        {
            // The index is copied out bytewise because the caller's stride need not keep it
            // aligned.
            const uint8_t* at = base + size_t(t) * desc.triangles.stride + size_t(k) * indexSize;
            if (small)
            {
                uint16_t v;
                std::memcpy(&v, at, 2);
                index[k] = v;
            }
            else
                std::memcpy(&index[k], at, 4);
            // An index past the vertices fails the whole cook instead of dropping one triangle.
            // Nothing has been written to the stream at this point.
            if (index[k] >= desc.points.count)
            {
                PX_INVALID_PARAMETER("PxCooking::cookTriangleMesh: triangle %u names vertex %u of %u.", t, index[k],
                                     desc.points.count);
                return false;
            }
        }
        // Only triangles that repeat an index are dropped; one with three different indices stays
        // even if its corners are in line.
        if (index[0] == index[1] || index[1] == index[2] || index[0] == index[2])
            continue;
        // Swapping two corners reverses the winding: (0, 1, 2) becomes (0, 2, 1).
        if (flip)
            std::swap(index[1], index[2]);
        triangles.insert(triangles.end(), index, index + 3);
        // Records the source number of each kept triangle. If the second of three triangles is
        // dropped, the table is {0, 2}.
        remap.push_back(t);
    }
    if (remap.empty())
    {
        PX_INVALID_PARAMETER("PxCooking::cookTriangleMesh: every triangle is degenerate.");
        return false;
    }
    const bool withRemap = !m_Params.suppressTriangleMeshRemapTable;
    const CookedHeader header = {kCookedMagic,       kCookedVersion,           kCookedTriangleKind,
                                 desc.points.count, uint32_t(remap.size()), withRemap ? kCookedHasRemap : 0u};
    if (!WriteAll(stream, &header, sizeof(header)))
        return false;
    // Every vertex is written, used or not, so the indices need no renumbering.
    for (uint32_t i = 0; i < desc.points.count; ++i)
    {
        const PxVec3 p = ReadPoint(desc.points, i);
        if (!WriteAll(stream, &p, 12))
            return false;
    }
    // createTriangleMesh reads in this same order: vertices, triangles, then the remap table if
    // the header's flag says so.
    return WriteAll(stream, triangles.data(), triangles.size() * 4) &&
           (!withRemap || WriteAll(stream, remap.data(), remap.size() * 4));
}

bool PxCooking::cookConvexMesh(const PxConvexMeshDesc& desc, PxOutputStream& stream,
                               PxConvexMeshCookingResult::Enum* result) const
{
    // Set to failure up front so that the early returns need not touch it.
    if (result != nullptr)
        *result = PxConvexMeshCookingResult::eFAILURE;
    // The descriptor's limit can lower the layer's maximum but not raise it, and below four no
    // solid is possible.
    const uint32_t limit = std::min<uint32_t>(desc.vertexLimit, kPxMaxHullVertices);
    if (!desc.flags.isSet(PxConvexFlag::eCOMPUTE_CONVEX) || limit < 4 ||
        !PointsValid(desc.points, kPxMaxCookedVertices) || desc.points.count < 4)
    {
        PX_INVALID_PARAMETER("PxCooking::cookConvexMesh: invalid descriptor.");
        return false;
    }
    PxLayerVector<PxVec3> points(desc.points.count);
    for (uint32_t i = 0; i < desc.points.count; ++i)
        points[i] = ReadPoint(desc.points, i);
    PxLayerVector<PxVec3> hull;
    if (!ComputeHull(&points[0].x, uint32_t(points.size()), hull, nullptr))
    {
        PX_INVALID_PARAMETER("PxCooking::cookConvexMesh: the points make no solid hull.");
        if (result != nullptr)
            *result = PxConvexMeshCookingResult::eZERO_AREA_TEST_FAILED;
        return false;
    }
    if (hull.size() > limit)
    {
        // Farthest-point choice among the hull's vertices: the one farthest
        // from the centre first, then each time the one farthest from every
        // vertex kept; the hull of the kept ones is cooked.
        PxVec3 centre;
        for (const PxVec3& v : hull)
            centre += v;
        centre *= 1.0f / float(hull.size());
        // For each hull vertex, the squared distance to the closest vertex kept so far; infinity
        // until the first one is kept.
        PxLayerVector<float> nearest(hull.size(), INFINITY);
        PxLayerVector<PxVec3> kept;
        size_t next = 0;
        // Below any squared distance, so the first vertex compared always becomes a candidate.
        float best = -1.0f;
        for (size_t i = 0; i < hull.size(); ++i)
            if ((hull[i] - centre).magnitudeSquared() > best)
                best = (hull[i] - centre).magnitudeSquared(), next = i;
        // There are more hull vertices than the limit, so candidates do not run out. A kept vertex
        // has a nearest distance of 0 and loses to any vertex still apart from the kept ones. With
        // distances as on a line at 0, 4 and 10, choosing 10 leaves 100, 36 and 0, so 0 is chosen
        // next.
        while (kept.size() < limit)
        {
            const PxVec3 chosen = hull[next];
            kept.push_back(chosen);
            best = -1.0f;
            for (size_t i = 0; i < hull.size(); ++i)
            {
                nearest[i] = std::min(nearest[i], (hull[i] - chosen).magnitudeSquared());
                if (nearest[i] > best)
                    best = nearest[i], next = i;
            }
        }
        // The kept vertices are a separate array because ComputeHull clears and refills hull. If
        // they make no solid, result keeps eFAILURE.
        if (!ComputeHull(&kept[0].x, uint32_t(kept.size()), hull, nullptr))
            return false;
    }
    // The triangle count and flags are zero for convex data, and createConvexMesh refuses anything
    // else there.
    const CookedHeader header = {kCookedMagic, kCookedVersion, kCookedConvexKind, uint32_t(hull.size()), 0, 0};
    if (!WriteAll(stream, &header, sizeof(header)) || !WriteAll(stream, hull.data(), hull.size() * 12))
        return false;
    if (result != nullptr)
        *result = PxConvexMeshCookingResult::eSUCCESS;
    return true;
}

// ---- Creation ----

namespace
{
// Consumes the header, leaving the stream at the first vertex. The kind check stops convex data
// from being loaded as a triangle mesh and the reverse. A header cut short is reported like a
// wrong magic.
bool ReadHeader(PxInputStream& stream, uint32_t kind, CookedHeader& header, const char* who)
{
    if (stream.read(&header, sizeof(header)) != sizeof(header) || header.magic != kCookedMagic)
    {
        PX_INVALID_PARAMETER("%s: the data is not a cooked mesh.", who);
        return false;
    }
    if (header.version != kCookedVersion || header.kind != kind)
    {
        PX_INVALID_PARAMETER("%s: cooked mesh of version %u, kind %u is not supported here.", who, header.version,
                             header.kind);
        return false;
    }
    return true;
}

bool AllFinite(const PxLayerVector<PxVec3>& points)
{
    for (const PxVec3& p : points)
        if (!p.isFinite())
            return false;
    return true;
}

// Moves a temporary array into storage that the mesh owns and frees with PxLayerFree. At least one
// element is allocated even for an empty array. The bytes are copied raw, so T must be plainly
// copyable.
template<class T>
T* CopyOut(const PxLayerVector<T>& from)
{
    T* to = static_cast<T*>(PxLayerAllocate(std::max<size_t>(1, from.size()) * sizeof(T), "PxMeshData"));
    if (!from.empty())
        std::memcpy(to, from.data(), from.size() * sizeof(T));
    return to;
}
}

// Reads and checks everything into temporary arrays before the mesh is allocated, so a refused
// stream leaves nothing to free and the count unchanged.
PxTriangleMesh* PxPhysics::createTriangleMesh(PxInputStream& stream)
{
    static const char* const kWho = "PxPhysics::createTriangleMesh";
    CookedHeader header;
    if (!ReadHeader(stream, kCookedTriangleKind, header, kWho))
        return nullptr;
    // Flag bits other than the remap one are refused, since they would announce data that this
    // reader does not know.
    if (header.vertexCount < 3 || header.vertexCount > kPxMaxCookedVertices || header.triangleCount == 0 ||
        header.triangleCount > kPxMaxCookedTriangles || (header.flags & ~kCookedHasRemap) != 0)
    {
        PX_INVALID_PARAMETER("%s: cooked counts %u vertices, %u triangles, flags %u are out of range.", kWho,
                             header.vertexCount, header.triangleCount, header.flags);
        return nullptr;
    }
    PxLayerVector<PxVec3> vertices;
    PxLayerVector<uint32_t> triangles, remap;
    const bool hasRemap = (header.flags & kCookedHasRemap) != 0;
    if (!ReadArray(stream, vertices, header.vertexCount) || !ReadArray(stream, triangles, header.triangleCount * 3) ||
        (hasRemap && !ReadArray(stream, remap, header.triangleCount)))
    {
        PX_INVALID_PARAMETER("%s: the cooked data ends before its counts do.", kWho);
        return nullptr;
    }
    if (!AllFinite(vertices))
    {
        PX_INVALID_PARAMETER("%s: a cooked vertex is not finite.", kWho);
        return nullptr;
    }
    // The ray test later reads vertices through these indices without a check of its own, so a bad
    // one has to be caught here.
    for (uint32_t index : triangles)
        if (index >= header.vertexCount)
        {
            PX_INVALID_PARAMETER("%s: a cooked triangle names vertex %u of %u.", kWho, index, header.vertexCount);
            return nullptr;
        }
    PxTriangleMesh* mesh = new (PxLayerAllocate(sizeof(PxTriangleMesh), "PxTriangleMesh")) PxTriangleMesh();
    mesh->m_VertexCount = header.vertexCount;
    mesh->m_TriangleCount = header.triangleCount;
    mesh->m_Vertices = CopyOut(vertices);
    mesh->m_Triangles = CopyOut(triangles);
    mesh->m_Remap = hasRemap ? CopyOut(remap) : nullptr;
    mesh->m_Bounds = BoundsOf(mesh->m_Vertices, mesh->m_VertexCount);
    // Bullet keeps these pointers and does not copy the arrays, so the mesh's vertices and
    // triangles must stay in place for as long as its shape exists.
    btIndexedMesh part;
    part.m_numTriangles = int(header.triangleCount);
    part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(mesh->m_Triangles);
    part.m_triangleIndexStride = 12;
    part.m_numVertices = int(header.vertexCount);
    part.m_vertexBase = reinterpret_cast<const unsigned char*>(mesh->m_Vertices);
    part.m_vertexStride = 12;
    part.m_indexType = PHY_INTEGER;
    part.m_vertexType = PHY_FLOAT;
    mesh->m_Arrays = PxLayerNew<btTriangleIndexVertexArray>();
    mesh->m_Arrays->addIndexedMesh(part, PHY_INTEGER);
    // The flag asks for a quantized tree, which takes less memory.
    mesh->m_Shape = PxLayerNew<btBvhTriangleMeshShape>(mesh->m_Arrays, true);
    ++m_TriangleMeshCount;
    return mesh;
}

PxTriangleMesh::~PxTriangleMesh()
{
    // Taken down in reverse order of construction: the shape refers to the arrays object, which
    // refers to the vertices and triangles.
    PxLayerDelete(m_Shape);
    PxLayerDelete(m_Arrays);
    PxLayerFree(m_Vertices);
    PxLayerFree(m_Triangles);
    if (m_Remap != nullptr)
        PxLayerFree(m_Remap);
}

// Gives up the creator's reference only; the mesh lives on while shapes still hold theirs.
void PxTriangleMesh::release() { PxMeshReferences::Drop(*this); }

PxConvexMesh* PxPhysics::createConvexMesh(PxInputStream& stream)
{
    static const char* const kWho = "PxPhysics::createConvexMesh";
    CookedHeader header;
    if (!ReadHeader(stream, kCookedConvexKind, header, kWho))
        return nullptr;
    if (header.vertexCount < 4 || header.vertexCount > kPxMaxHullVertices || header.triangleCount != 0 ||
        header.flags != 0)
    {
        PX_INVALID_PARAMETER("%s: cooked counts %u vertices, %u triangles, flags %u are out of range.", kWho,
                             header.vertexCount, header.triangleCount, header.flags);
        return nullptr;
    }
    PxLayerVector<PxVec3> points;
    if (!ReadArray(stream, points, header.vertexCount))
    {
        PX_INVALID_PARAMETER("%s: the cooked data ends before its counts do.", kWho);
        return nullptr;
    }
    PxLayerVector<PxVec3> vertices;
    PxLayerVector<PxHullPlane> planes;
    // The finiteness test runs first so that the hull computer gets only finite points. The hull
    // is built anew from the points, so the mesh takes its vertices and count from this result and
    // not from the header.
    if (!AllFinite(points) || !ComputeHull(&points[0].x, uint32_t(points.size()), vertices, &planes))
    {
        PX_INVALID_PARAMETER("%s: the cooked points make no solid hull.", kWho);
        return nullptr;
    }
    PxConvexMesh* mesh = new (PxLayerAllocate(sizeof(PxConvexMesh), "PxConvexMesh")) PxConvexMesh();
    mesh->m_VertexCount = uint32_t(vertices.size());
    mesh->m_PlaneCount = uint32_t(planes.size());
    mesh->m_Vertices = CopyOut(vertices);
    mesh->m_Planes = CopyOut(planes);
    mesh->m_Bounds = BoundsOf(mesh->m_Vertices, mesh->m_VertexCount);
    ++m_ConvexMeshCount;
    return mesh;
}

PxConvexMesh::~PxConvexMesh()
{
    PxLayerFree(m_Vertices);
    PxLayerFree(m_Planes);
}

void PxConvexMesh::release() { PxMeshReferences::Drop(*this); }

// ---- Height fields ----

bool PxHeightFieldDesc::isValid() const
{
    // The product is taken in 64 bits: 65536 rows by 65536 columns would wrap to 0 in 32 bits and
    // slip under the limit.
    return format == PxHeightFieldFormat::eS16_TM && nbRows >= 2 && nbColumns >= 2 &&
           uint64_t(nbRows) * nbColumns <= kPxMaxHeightFieldSamples && samples.data != nullptr &&
           samples.stride >= sizeof(PxHeightFieldSample);
}

bool PxHeightFieldGeometry::isValid() const
{
    // Scales must be above zero because the ray test divides by the row and column scale to find
    // its place within a cell.
    for (float scale : {heightScale, rowScale, columnScale})
        if (!std::isfinite(scale) || scale <= 0.0f)
            return false;
    return heightField != nullptr;
}

PxHeightField* PxPhysics::createHeightField(const PxHeightFieldDesc& desc)
{
    if (!desc.isValid())
    {
        PX_INVALID_PARAMETER("PxPhysics::createHeightField: invalid descriptor.");
        return nullptr;
    }
    PxHeightField* field = new (PxLayerAllocate(sizeof(PxHeightField), "PxHeightField")) PxHeightField();
    const size_t count = size_t(desc.nbRows) * desc.nbColumns;
    field->m_Rows = desc.nbRows;
    field->m_Columns = desc.nbColumns;
    field->m_Samples = static_cast<PxHeightFieldSample*>(
        PxLayerAllocate(count * sizeof(PxHeightFieldSample), "PxHeightFieldSamples"));
    field->m_BulletHeights = static_cast<int16_t*>(PxLayerAllocate(count * sizeof(int16_t), "PxHeightFieldHeights"));
    const uint8_t* from = static_cast<const uint8_t*>(desc.samples.data);
    // The limits start crossed over, so the first sample sets both.
    int16_t lo = INT16_MAX, hi = INT16_MIN;
    for (uint32_t row = 0; row < desc.nbRows; ++row)
        for (uint32_t column = 0; column < desc.nbColumns; ++column)
        {
            const size_t i = size_t(row) * desc.nbColumns + column;
            PxHeightFieldSample sample;
            std::memcpy(&sample, from + i * desc.samples.stride, sizeof(sample));
            field->m_Samples[i] = sample;
            // Bullet's copy is transposed, since its first grid axis runs fastest and the rows lie
            // along it. With 3 rows and 4 columns, the sample at row 1, column 2 is number 6 in
            // m_Samples and number 7 here.
            field->m_BulletHeights[size_t(column) * desc.nbRows + row] = sample.height;
            lo = std::min(lo, sample.height);
            hi = std::max(hi, sample.height);
        }
    field->m_MinHeight = lo;
    field->m_MaxHeight = hi;
    ++m_HeightFieldCount;
    return field;
}

PxHeightField::~PxHeightField()
{
    PxLayerFree(m_Samples);
    PxLayerFree(m_BulletHeights);
}

void PxHeightField::release() { PxMeshReferences::Drop(*this); }

// ---- References ----

void PxMeshReferences::Drop(PxTriangleMesh& mesh)
{
    // The creator and each shape hold one reference, and whoever drops the last one destroys the
    // mesh.
    if (--mesh.m_References > 0)
        return;
    // The physics object may already be gone when the last shape lets go, so the count is adjusted
    // only if there is one.
    if (PxPhysics* physics = PxLayerPhysics(); physics != nullptr && physics->m_TriangleMeshCount > 0)
        --physics->m_TriangleMeshCount;
    // The mesh was built by placement new in the layer's storage, so the destructor is called by
    // hand before the memory goes back.
    mesh.~PxTriangleMesh();
    PxLayerFree(&mesh);
}

void PxMeshReferences::Drop(PxConvexMesh& mesh)
{
    if (--mesh.m_References > 0)
        return;
    if (PxPhysics* physics = PxLayerPhysics(); physics != nullptr && physics->m_ConvexMeshCount > 0)
        --physics->m_ConvexMeshCount;
    mesh.~PxConvexMesh();
    PxLayerFree(&mesh);
}

void PxMeshReferences::Drop(PxHeightField& field)
{
    if (--field.m_References > 0)
        return;
    if (PxPhysics* physics = PxLayerPhysics(); physics != nullptr && physics->m_HeightFieldCount > 0)
        --physics->m_HeightFieldCount;
    field.~PxHeightField();
    PxLayerFree(&field);
}

// Each call needs a matching Release. For the three mesh kinds the pointer in the geometry must
// not be null; other kinds hold nothing to count.
void PxMeshReferences::Acquire(const PxGeometryHolder& geometry)
{
    switch (geometry.getType())
    {
    case PxGeometryType::eTRIANGLEMESH:
        ++geometry.triangleMesh().triangleMesh->m_References;
        break;
    case PxGeometryType::eCONVEXMESH:
        ++geometry.convexMesh().convexMesh->m_References;
        break;
    case PxGeometryType::eHEIGHTFIELD:
        ++geometry.heightField().heightField->m_References;
        break;
    default:
        break;
    }
}

// This may destroy the mesh, after which the pointer still held in the geometry must not be
// followed.
void PxMeshReferences::Release(const PxGeometryHolder& geometry)
{
    switch (geometry.getType())
    {
    case PxGeometryType::eTRIANGLEMESH:
        Drop(*geometry.triangleMesh().triangleMesh);
        break;
    case PxGeometryType::eCONVEXMESH:
        Drop(*geometry.convexMesh().convexMesh);
        break;
    case PxGeometryType::eHEIGHTFIELD:
        Drop(*geometry.heightField().heightField);
        break;
    default:
        break;
    }
}

// ---- Bullet's shapes ----

btTransform PxMeshShapeOffset(const PxGeometryHolder& geometry)
{
    if (geometry.getType() != PxGeometryType::eHEIGHTFIELD)
        return btTransform::getIdentity();
    // Bullet centres a height field on its box.
    const PxHeightFieldGeometry& g = geometry.heightField();
    const PxHeightField& field = *g.heightField;
    // Half the field's size along each axis, with the middle of the height range for y. Five rows
    // at row scale 2 give x = 4, and heights from -10 to 30 at scale 0.1 give y = 1.
    return btTransform(btQuaternion::getIdentity(),
                       btVector3(btScalar(0.5f * float(field.getNbRows() - 1) * g.rowScale),
                                 btScalar(0.5f * (float(field.getMinHeight()) + float(field.getMaxHeight())) *
                                          g.heightScale),
                                 btScalar(0.5f * float(field.getNbColumns() - 1) * g.columnScale)));
}

// The triangle mesh and height field shapes refer to the mesh's own data, so the mesh must outlive
// them, while the convex hull shape copies its points. The returned shape belongs to the caller.
btCollisionShape* PxMakeMeshBtShape(const PxGeometryHolder& geometry)
{
    switch (geometry.getType())
    {
    case PxGeometryType::eTRIANGLEMESH:
        // A thin wrapper at scale 1, so that shapes using one mesh share its tree instead of
        // building their own.
        return new btScaledBvhTriangleMeshShape(geometry.triangleMesh().triangleMesh->bulletShape(),
                                                btVector3(1, 1, 1));
    case PxGeometryType::eCONVEXMESH:
    {
        const PxConvexMesh& mesh = *geometry.convexMesh().convexMesh;
        btConvexHullShape* hull = new btConvexHullShape(&mesh.getVertices()[0].x, int(mesh.getNbVertices()), 12);
        // Bullet grows a hull by its margin; keep it close to the cooked one.
        hull->setMargin(0.001f);
        return hull;
    }
    case PxGeometryType::eHEIGHTFIELD:
    {
        const PxHeightFieldGeometry& g = geometry.heightField();
        const PxHeightField& field = *g.heightField;
        btHeightfieldTerrainShape* terrain = new btHeightfieldTerrainShape(
            int(field.getNbRows()), int(field.getNbColumns()), field.bulletHeights(), g.heightScale,
            float(field.getMinHeight()) * g.heightScale, float(field.getMaxHeight()) * g.heightScale, 1, false);
        // The scaling spreads the grid along x and z only; the heights were already scaled through
        // the constructor, so y stays 1.
        terrain->setLocalScaling(btVector3(g.rowScale, 1.0f, g.columnScale));
        return terrain;
    }
    default:
        return nullptr;
    }
}

// ---- Queries (local frame; Geometry.cpp calls these) ----

namespace
{
// Keeps the nearest triangle that a ray crosses. m_Triangle stays -1 when there is none, which is
// how the callers detect a miss.
struct ClosestTriangleCallback : btTriangleRaycastCallback
{
    ClosestTriangleCallback(const btVector3& from, const btVector3& to) : btTriangleRaycastCallback(from, to) {}
    btScalar reportHit(const btVector3& normal, btScalar fraction, int part, int triangleIndex) override
    {
        if (fraction < m_hitFraction)
        {
            m_Normal = normal;
            m_Part = part;
            m_Triangle = triangleIndex;
        }
        // Bullet stores the returned value as the new m_hitFraction, so later triangles count only
        // if they are nearer.
        return fraction;
    }
    btVector3 m_Normal{0, 0, 0};
    int m_Part = -1;
    int m_Triangle = -1;
};
}

namespace
{
// The part [enter, leave] of the ray inside the box grown a little, so that
// a very long ray stays in Bullet's range; false when it misses.
bool ClipRayToBox(const PxBounds3& box, const PxVec3& o, const PxVec3& d, float maxDist, float& enter, float& leave)
{
    // A margin of 1 percent of the size plus 0.001 gives a flat mesh some thickness and keeps hits
    // on the very edge from being cut off. A box 10 wide is grown by 0.101 on each side.
    const PxVec3 pad = (box.maximum - box.minimum) * 0.01f + PxVec3(1e-3f);
    // The part starts at the ray's own limits, so an origin inside the box keeps enter at 0 and a
    // box beyond maxDist ends up with enter past leave.
    enter = 0.0f;
    leave = maxDist;
    for (int k = 0; k < 3; ++k)
    {
        const float lo = box.minimum[k] - pad[k], hi = box.maximum[k] + pad[k];
        // With no movement along this axis the division has no meaning; the origin has to lie
        // between the two planes already.
        if (d[k] == 0.0f)
        {
            if (o[k] < lo || o[k] > hi)
                return false;
            continue;
        }
        float a = (lo - o[k]) / d[k], b = (hi - o[k]) / d[k];
        if (a > b)
            std::swap(a, b);
        enter = std::max(enter, a);
        leave = std::min(leave, b);
        if (enter > leave)
            return false;
    }
    return true;
}

// Barycentric coordinates of p on the triangle: p = (1 - u - v) a + u b + v c.
void Barycentric(const PxVec3& p, const PxVec3& a, const PxVec3& b, const PxVec3& c, float& u, float& v)
{
    const PxVec3 e1 = b - a, e2 = c - a, w = p - a;
    const float d11 = e1.dot(e1), d12 = e1.dot(e2), d22 = e2.dot(e2), w1 = w.dot(e1), w2 = w.dot(e2);
    // A triangle without area has a zero determinant and gives (0, 0) in place of a division by
    // zero. For a = (0, 0, 0), b = (2, 0, 0), c = (0, 2, 0) and p = (1, 0.5, 0), the result is u =
    // 0.5 and v = 0.25.
    const float det = d11 * d22 - d12 * d12;
    u = det != 0.0f ? (d22 * w1 - d12 * w2) / det : 0.0f;
    v = det != 0.0f ? (d11 * w2 - d12 * w1) / det : 0.0f;
}
}

bool PxRaycastLocalTriangleMesh(const PxTriangleMesh& mesh, const PxVec3& o, const PxVec3& d, float maxDist,
                                float& t, PxVec3& n, uint32_t& face, float& u, float& v)
{
    float enter, leave;
    if (!ClipRayToBox(mesh.getLocalBounds(), o, d, maxDist, enter, leave))
        return false;
    const btVector3 from = ToBt(o + d * enter), to = ToBt(o + d * leave);
    ClosestTriangleCallback callback(from, to);
    mesh.bulletShape()->performRaycast(&callback, from, to);
    if (callback.m_Triangle < 0)
        return false;
    // This is the number in cooked order; the remap table is not applied here.
    face = uint32_t(callback.m_Triangle);
    // The fraction runs over the clipped part only, so it is mapped back to the whole ray: enter
    // 90, leave 110 and fraction 0.25 give 95.
    t = enter + float(callback.m_hitFraction) * (leave - enter);
    const uint32_t* tri = mesh.getTriangles() + size_t(face) * 3;
    const PxVec3 a = mesh.getVertices()[tri[0]], b = mesh.getVertices()[tri[1]], c = mesh.getVertices()[tri[2]];
    // Follows the triangle's winding and is then turned to face the ray, because both sides can be
    // hit.
    n = (b - a).cross(c - a).getNormalized();
    if (n.dot(d) > 0.0f)
        n = -n;
    Barycentric(o + d * t, a, b, c, u, v);
    return true;
}

// The field's corner, not its middle, is at the local origin. The centre of this box is the offset
// that PxMeshShapeOffset returns, and the two must stay in step. The field pointer must not be
// null.
PxBounds3 PxHeightFieldLocalBounds(const PxHeightFieldGeometry& geometry)
{
    const PxHeightField& field = *geometry.heightField;
    return PxBounds3(PxVec3(0.0f, float(field.getMinHeight()) * geometry.heightScale, 0.0f),
                     PxVec3(float(field.getNbRows() - 1) * geometry.rowScale,
                            float(field.getMaxHeight()) * geometry.heightScale,
                            float(field.getNbColumns() - 1) * geometry.columnScale));
}

bool PxRaycastLocalHeightField(const PxHeightFieldGeometry& geometry, const PxVec3& o, const PxVec3& d, float maxDist,
                               float& t, PxVec3& n, uint32_t& face)
{
    float enter, leave;
    if (!ClipRayToBox(PxHeightFieldLocalBounds(geometry), o, d, maxDist, enter, leave))
        return false;
    // Bullet's shape over the field's heights (no allocation), in its frame
    // centred on the field's box.
    PxGeometryHolder holder(geometry);
    const PxHeightField& field = *geometry.heightField;
    // Built with the same arguments as in PxMakeMeshBtShape, so that rays meet the same surface as
    // contacts do.
    btHeightfieldTerrainShape terrain(int(field.getNbRows()), int(field.getNbColumns()), field.bulletHeights(),
                                      geometry.heightScale, float(field.getMinHeight()) * geometry.heightScale,
                                      float(field.getMaxHeight()) * geometry.heightScale, 1, false);
    terrain.setLocalScaling(btVector3(geometry.rowScale, 1.0f, geometry.columnScale));
    const btVector3 offset = PxMeshShapeOffset(holder).getOrigin();
    // Shifting both ends by the same offset leaves the hit fraction unchanged, so t still holds
    // for the ray in the geometry's frame.
    const btVector3 from = ToBt(o + d * enter) - offset, to = ToBt(o + d * leave) - offset;
    ClosestTriangleCallback callback(from, to);
    terrain.performRaycast(&callback, from, to);
    if (callback.m_Triangle < 0)
        return false;
    // Bullet names the hit cell (part: row, index: column); of its two
    // triangles, split from (row + 1, column) to (row, column + 1), the
    // second is the one past that diagonal.
    const uint32_t row = uint32_t(callback.m_Part), column = uint32_t(callback.m_Triangle);
    t = enter + float(callback.m_hitFraction) * (leave - enter);
    const PxVec3 p = o + d * t;
    // The position within the cell, from 0 to 1 along each side; the sum is 1 on the diagonal.
    const float across = (p.x / geometry.rowScale - float(row)) + (p.z / geometry.columnScale - float(column));
    // A row has one cell fewer than it has columns. With 4 columns, row 1, column 2 is cell 5, so
    // its faces are 10 before the diagonal and 11 past it.
    face = (row * (field.getNbColumns() - 1) + column) * 2 + (across > 1.0f ? 1u : 0u);
    n = ToPx(callback.m_Normal).getNormalized();
    if (n.dot(d) > 0.0f)
        n = -n;
    return true;
}

bool PxRaycastLocalConvex(const PxConvexMesh& mesh, const PxVec3& o, const PxVec3& d, float maxDist, float& t,
                          PxVec3& n)
{
    // Clips the ray against each face plane, keeping the latest entry and the earliest exit. For a
    // cube of half size 1 and a ray from (-5, 0, 0) along +x, the plane facing -x gives enter 4
    // and the one facing +x gives leave 6, so the hit is at 4.
    float enter = -INFINITY, leave = INFINITY;
    PxVec3 enterNormal;
    for (uint32_t i = 0; i < mesh.getNbPolygons(); ++i)
    {
        const PxHullPlane& plane = mesh.getPlanes()[i];
        const float along = plane.n.dot(d), dist = plane.d - plane.n.dot(o);
        // The ray runs parallel to this plane; a negative dist puts all of it outside the hull.
        if (along == 0.0f)
        {
            if (dist < 0.0f)
                return false;
            continue;
        }
        const float at = dist / along;
        // Moving against the outward normal means entering through this plane, and moving with it
        // means leaving.
        if (along < 0.0f)
        {
            if (at > enter)
                enter = at, enterNormal = plane.n;
        }
        else
            leave = std::min(leave, at);
        if (enter > leave)
            return false;
    }
    // The ray had left the hull before its origin, so the hull lies behind it.
    if (leave < 0.0f)
        return false;
    // The origin is inside or on the hull, which counts as a hit at 0 with the normal facing back
    // along the ray, as for boxes and capsules.
    if (enter <= 0.0f)
    {
        t = 0.0f;
        n = -d;
        return true;
    }
    if (enter > maxDist)
        return false;
    t = enter;
    n = enterNormal;
    return true;
}
