#pragma once
// Clipping of small polygons against planes, for a light's rectangle on the
// screen and for the hull that a directional light's shadow casters may
// occupy. Vertex counts are bytes (at most 255 per polygon). Pure functions
// of their arguments: any thread; nothing allocates except
// CalculateLightHullPoints, which appends to its output array.

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Plane.h"

#include <cstdint>

constexpr int kMaxClipPolygonVertices = 255;

// Keeps the part of a polygon on the inside (n.v + d >= 0) of the plane.
// For every edge k -> k+1 (the last edge closes the polygon): both inside,
// the second vertex is emitted; leaving, the crossing point; entering, the
// crossing point and then the second vertex. Every crossing point is also
// appended to addedPoints. A polygon of fewer than 3 vertices gives 0.
// outVertices needs room for min(2 * vertexCount, 255) points and
// addedPoints for 255 in all; both counts stop at 255. Returns
// outVertexCount > 0.
bool ClipPolygonAgainstPlane(int vertexCount, const Vector3f* vertices, const Plane& plane, uint8_t& outVertexCount,
                             Vector3f* outVertices, Vector3f* addedPoints, uint8_t& addedPointCount);

// Clips every polygon (counts per polygon in vertexCounts, vertices one
// polygon after another) against the plane, projects the remaining vertices
// with the matrix (dividing by w; |w| <= 1e-7 gives (0, 0, 0)) and grows
// bounds by them; the box keeps what it held. Finally min.x and min.y are
// clamped to at least -1 and max.x and max.y to at most 1.
void AddClippedPolygonsToScreenBounds(const Vector3f* vertices, const uint8_t* vertexCounts, int polygonCount,
                                      const Plane& plane, const Matrix4x4f& projection, MinMaxAABB& bounds);

// Largest number of hull vertices CalculateLightHullPolygonVertices returns.
constexpr int kMaxLightHullVertices = 512;

// The frustum (eight corners as CalculateFrustumCorners gives them) clipped
// by the six faces of the scene box: the vertices of the remaining polygons
// in order, at most kMaxLightHullVertices; 0 when nothing remains.
int CalculateLightHullPolygonVertices(const Vector3f corners[8], const MinMaxAABB& sceneBounds, Vector3f* out);

// Where the ray p - t * lightDir (t >= 0) leaves the box, by the slab
// method; false when it misses the box.
bool CalculateLightHullRayExit(const Vector3f& p, const Vector3f& lightDir, const MinMaxAABB& box, Vector3f& exit);

// Points bounding the shadow casters of a directional light: every vertex
// of the frustum clipped to the scene box, each followed by the point where
// a ray from it against the light direction leaves the box (when it meets
// the box). Appends to out (any array with size, reserve and push_back);
// leaves it unchanged when nothing of the frustum lies in the box.
template<class PointArray>
void CalculateLightHullPoints(const Vector3f corners[8], const Vector3f& lightDir, const MinMaxAABB& sceneBounds,
                              PointArray& out)
{
    Vector3f hull[kMaxLightHullVertices];
    const int count = CalculateLightHullPolygonVertices(corners, sceneBounds, hull);
    if (count == 0)
        return;
    out.reserve(out.size() + 2 * count);
    for (int i = 0; i < count; ++i)
    {
        out.push_back(hull[i]);
        Vector3f exit;
        if (CalculateLightHullRayExit(hull[i], lightDir, sceneBounds, exit))
            out.push_back(exit);
    }
}
