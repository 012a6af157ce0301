/*
 * Cuts convex polygons by planes and builds screen bounds and light hulls from the pieces. The
 * single-plane clipper walks the edges and also reports the points created on the plane; the hull
 * code runs it on each face for the six box planes in turn and uses those points to cap the cut.
 * The ray exit works on its own, intersecting the box's three slabs.
 */
#include "Runtime/Geometry/PolygonClipping.h"

#include "Runtime/Geometry/Intersection.h"

#include <algorithm>

bool ClipPolygonAgainstPlane(int vertexCount, const Vector3f* vertices, const Plane& plane, uint8_t& outVertexCount,
                             Vector3f* outVertices, Vector3f* addedPoints, uint8_t& addedPointCount)
{
    // Cleared before the early return, so callers may read it without checking the result.
    // addedPointCount is not cleared: new points are appended, which lets one array collect the
    // cut of several polygons.
    outVertexCount = 0;
    if (vertexCount < 3)
        return false;

    // An edge emits at most two points, so twice the input count is always enough; the hull code
    // reserves room by the same formula.
    const int outLimit = std::min(2 * vertexCount, kMaxClipPolygonVertices);
    int outCount = 0;
    int added = addedPointCount;
    auto emit = [&](const Vector3f& v) {
        if (outCount < outLimit)
            outVertices[outCount++] = v;
    };
    // The crossing goes to both the clipped polygon and the cut list. An edge nearly parallel to
    // the plane yields neither.
    auto emitCrossing = [&](const Vector3f& a, const Vector3f& b) {
        Vector3f p;
        if (!IntersectSegmentPlane(a, b, plane, p))
            return;
        emit(p);
        if (added < kMaxClipPolygonVertices)
            addedPoints[added++] = p;
    };

    for (int k = 0; k < vertexCount; ++k)
    {
        const Vector3f& a = vertices[k];
        const Vector3f& b = vertices[k + 1 == vertexCount ? 0 : k + 1];
        // A vertex on the plane counts as inside. If the next one is outside, the crossing falls
        // on that vertex and it is emitted twice.
        const bool aInside = plane.GetDistanceToPoint(a) >= 0.0f;
        const bool bInside = plane.GetDistanceToPoint(b) >= 0.0f;
        // Each edge emits its end but not its start, so an inside vertex appears once as a vertex.
        // A triangle with one corner outside gives its two inside corners and two crossings, four
        // points.
        if (aInside && bInside)
            emit(b);
        else if (aInside)
            emitCrossing(a, b);
        else if (bInside)
        {
            emitCrossing(a, b);
            emit(b);
        }
    }
    outVertexCount = static_cast<uint8_t>(outCount);
    addedPointCount = static_cast<uint8_t>(added);
    return outCount > 0;
}

void AddClippedPolygonsToScreenBounds(const Vector3f* vertices, const uint8_t* vertexCounts, int polygonCount,
                                      const Plane& plane, const Matrix4x4f& projection, MinMaxAABB& bounds)
{
    Vector3f clipped[kMaxClipPolygonVertices];
    Vector3f added[kMaxClipPolygonVertices];
    for (int i = 0; i < polygonCount; ++i)
    {
        const int count = vertexCounts[i];
        uint8_t clippedCount = 0, addedCount = 0;
        ClipPolygonAgainstPlane(count, vertices, plane, clippedCount, clipped, added, addedCount);
        // Polygons are packed back to back, so the step uses the original count even when nothing
        // survived the clip.
        vertices += count;
        for (int k = 0; k < clippedCount; ++k)
        {
            Vector3f p;
            projection.PerspectiveMultiplyPoint3(clipped[k], p);
            bounds.Encapsulate(p);
        }
    }
    // Only x and y are limited to the clip range; z keeps the full depth of the points.
    bounds.m_Min.x = std::max(bounds.m_Min.x, -1.0f);
    bounds.m_Min.y = std::max(bounds.m_Min.y, -1.0f);
    bounds.m_Max.x = std::min(bounds.m_Max.x, 1.0f);
    bounds.m_Max.y = std::min(bounds.m_Max.y, 1.0f);
}

namespace
{
const int kMaxHullPolygons = 16;

// Polygons stored one after another in a fixed pool.
struct PolygonList
{
    Vector3f vertices[kMaxLightHullVertices];
    uint8_t counts[kMaxHullPolygons];
    int polygonCount = 0;
    int vertexCount = 0;

    void Clear() { polygonCount = vertexCount = 0; }
    bool HasRoomFor(int vertexCapacity) const
    {
        return polygonCount < kMaxHullPolygons && vertexCount + vertexCapacity <= kMaxLightHullVertices;
    }
    void Add(const Vector3f* v, int count)
    {
        std::copy(v, v + count, vertices + vertexCount);
        Commit(count);
    }
    // A clip result is written straight to the free end and becomes part of the list only through
    // Commit. Without Commit, the next polygon overwrites it. HasRoomFor must be checked first, as
    // neither call tests the limits.
    Vector3f* Tail() { return vertices + vertexCount; }
    void Commit(int count)
    {
        counts[polygonCount++] = static_cast<uint8_t>(count);
        vertexCount += count;
    }
};
}

int CalculateLightHullPolygonVertices(const Vector3f corners[8], const MinMaxAABB& box, Vector3f* out)
{
    // Each normal points into the box: with a minimum y of 2, a point at y = 5 gives 5 - 2 = 3,
    // inside.
    const Plane halfSpaces[6] = {
        Plane(0, 1, 0, -box.m_Min.y), Plane(0, -1, 0, box.m_Max.y), Plane(1, 0, 0, -box.m_Min.x),
        Plane(-1, 0, 0, box.m_Max.x), Plane(0, 0, 1, -box.m_Min.z), Plane(0, 0, -1, box.m_Max.z),
    };
    static const int kFaces[6][4] = {{0, 1, 2, 3}, {7, 6, 5, 4}, {0, 3, 7, 4}, {1, 5, 6, 2}, {4, 5, 1, 0}, {6, 7, 3, 2}};

    // Two lists used in turn; static storage would not be thread-safe and
    // they are small enough for the stack (about 12 KB).
    PolygonList lists[2];
    PolygonList* src = &lists[0];
    PolygonList* dst = &lists[1];
    for (const auto& face : kFaces)
    {
        const Vector3f quad[4] = {corners[face[0]], corners[face[1]], corners[face[2]], corners[face[3]]};
        src->Add(quad, 4);
    }

    for (int h = 0; h < 6; ++h)
    {
        dst->Clear();
        // Restarted for each plane, then shared by all polygons, so it gathers the whole outline
        // of one cut.
        Vector3f added[kMaxClipPolygonVertices];
        uint8_t addedCount = 0;
        const Vector3f* v = src->vertices;
        for (int p = 0; p < src->polygonCount; ++p)
        {
            const int count = src->counts[p];
            // A polygon that would not fit is dropped; convex input never
            // comes near the limits.
            if (dst->HasRoomFor(std::min(2 * count, kMaxClipPolygonVertices)))
            {
                uint8_t outCount = 0;
                if (ClipPolygonAgainstPlane(count, v, halfSpaces[h], outCount, dst->Tail(), added, addedCount))
                    dst->Commit(outCount);
            }
            v += count;
        }
        // The cut through this face closes the solid.
        if (h < 5 && addedCount > 0 && dst->HasRoomFor(addedCount))
            dst->Add(added, addedCount);
        // The result becomes the input of the next plane, and after the last swap src holds the
        // final list. The sixth plane adds no cap, since its points are already in the clipped
        // polygons and only vertices are returned.
        std::swap(src, dst);
    }

    // Shared corners are not merged: a hull wholly inside the box returns 24 vertices, four for
    // each face. out must hold up to kMaxLightHullVertices, and a hull that misses the box returns
    // 0.
    std::copy(src->vertices, src->vertices + src->vertexCount, out);
    return src->vertexCount;
}

bool CalculateLightHullRayExit(const Vector3f& p, const Vector3f& lightDir, const MinMaxAABB& box, Vector3f& exit)
{
    const Vector3f d = -lightDir;
    float tEnter = 0.0f, tExit = 1e30f;
    for (int i = 0; i < 3; ++i)
    {
        // A direction parallel to this slab would divide by nearly zero; such a ray either stays
        // between the two faces or misses the box.
        if (std::fabs(d[i]) <= 1e-10f)
        {
            if (p[i] < box.m_Min[i] || p[i] > box.m_Max[i])
                return false;
            continue;
        }
        float t1 = (box.m_Min[i] - p[i]) / d[i];
        float t2 = (box.m_Max[i] - p[i]) / d[i];
        if (t1 > t2)
            std::swap(t1, t2);
        // tEnter starts at 0, so a box wholly behind the point ends with tEnter above tExit and is
        // rejected.
        tEnter = std::max(tEnter, t1);
        tExit = std::min(tExit, t2);
        if (tEnter > tExit)
            return false;
    }
    // The far side is returned, also when p starts inside. From the origin with lightDir (-1,0,0)
    // and a box from x = 2 to 5 around the x axis, tExit is 5 and exit is (5,0,0).
    exit = p + d * tExit;
    return true;
}
