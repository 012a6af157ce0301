#pragma once
// Queries against the 2D world: a ray that collects every collider along a
// segment (nearest first, each collider once), a 3D ray intersected with the
// colliders' planes (camera picking), a point overlap and circle casts (one
// by one or in a batch for particles). Every query filters by layer mask, by
// a depth range on the collider Transform's world z (bounds swapped when
// given the wrong way round, infinite bounds taken as the largest floats)
// and by the settings' m_QueriesHitTriggers. An infinite distance is 100000
// for the geometry, and the fractions of the ray and circle casts then come
// back as distances along the query.
//
// Degenerate input (zero-length rays, a ray parallel to the plane, a tiny
// radius, non-finite points) finds nothing rather than reaching Box2D, which
// would abort on it. Main thread only, except CircleCastBatch (below).

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Geometry/RaycastHit.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

class Collider2D;
class GameObject;
class Ray;

typedef dynamic_array<RaycastHit2D> RaycastHits2D;

// At most maxResults hits into results (appended); the number appended.
int32_t Physics2DRaycast(const Vector2f& origin, const Vector2f& direction, float distance, int32_t layerMask,
                         float minDepth, float maxDepth, RaycastHits2D& results, int32_t maxResults);
int32_t Physics2DRaycastAll(const Vector2f& origin, const Vector2f& direction, float distance, int32_t layerMask,
                            float minDepth, float maxDepth, RaycastHits2D& results);
bool GetRayIntersection(const Ray& ray, float distance, int32_t layerMask, RaycastHit2D& hit);
int32_t GetRayIntersectionAll(const Ray& ray, float distance, int32_t layerMask, RaycastHits2D& results);
int32_t OverlapPoint2D(const Vector2f& point, int32_t layerMask, float minDepth, float maxDepth,
                       dynamic_array<Collider2D*>& results);
int32_t CircleCast2D(const Vector2f& origin, const Vector2f& direction, float radius, int32_t layerMask,
                     RaycastHits2D& results, int32_t maxResults, float distance, float minDepth, float maxDepth);
// Requests of 8 floats (identifier, start x y z, end x y z, radius); a
// record of 9 four-byte values per hit (identifier, point x y z, normal x y
// 0, collider and rigidbody instance IDs). Writes stop after the record of
// index limit and never pass resultCapacity records.
// Safe from several threads at once while the world does not step (the
// particle collision jobs call it while the main thread waits for them): it
// keeps no scratch between calls and writes nothing but its own results and
// locals (Box2D's distance and time-of-impact routines still bump their
// unread global statistics counters).
int32_t CircleCastBatch(const float* requests, int32_t requestCount, float* results, int32_t resultCapacity,
                        int32_t layerMask, int32_t limit);
// The attached rigidbody's game object, else the collider's; null without
// a collider.
GameObject* GetHitGameObject(const RaycastHit2D& hit);
