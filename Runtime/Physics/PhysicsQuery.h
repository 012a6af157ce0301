#pragma once
// The 3D scene's questions: the nearest hit along a ray, every hit along a
// ray, the first hit of a swept capsule, and for particles the nearest hits
// of many short segments (PhysXRaycast::BatchIntersect). Every query runs
// with CastFilter: the layer mask, the trigger rule (interaction 0 follows
// the manager's "m_QueriesHitTriggers", 1 never hits triggers, 2 does) and
// the per-body detect-collisions switch; a hit at distance 0 (a ray starting
// inside a shape) does not count.
//
// PhysicsQuery belongs to the manager: single-hit queries allocate nothing,
// the all-hits query reuses its vectors (its result stays valid until the
// next one). Raycast, and PhysXRaycast::BatchIntersect (which keeps its
// candidates on the calling thread), are safe between steps from several
// threads at once; the rest is main-thread only.

#include <cstdint>
#include <vector>

#include "Runtime/Geometry/RaycastHit.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Platform/PhysX/PxQuery.h"

class Ray;
class PxRigidActor;
class PxShape;

class CastFilter : public PxQueryFilterCallback
{
public:
    CastFilter(PxQueryHitType::Enum hitType, int32_t layerMask, bool hitTriggers)
        : m_HitType(hitType), m_IgnoredActor(nullptr), m_LayerMask(layerMask), m_HitTriggers(hitTriggers)
    {
    }
    PxQueryHitType::Enum preFilter(const PxFilterData& filterData, const PxShape* shape, const PxRigidActor* actor,
                                   PxHitFlags& queryFlags) override;
    PxQueryHitType::Enum postFilter(const PxFilterData& filterData, const PxQueryHit& hit) override;

protected:
    PxQueryHitType::Enum m_HitType;
    const PxRigidActor* m_IgnoredActor;
    int32_t m_LayerMask;
    bool m_HitTriggers;
};

// The source mesh's triangle of a hit on a triangle-mesh shape (the kit's
// face through the mesh's remap); -1 for other shapes.
int32_t SourceFaceIndex(const PxShape* shape, uint32_t faceIndex);

// Whether queries of this trigger interaction hit triggers.
bool QueriesHitTriggers(int32_t triggerInteraction);

class PhysicsQuery
{
public:
    enum { kReserved = 128 };
    PhysicsQuery();

    bool Raycast(const Ray& ray, RaycastHit& hit, int32_t layerMask, int32_t triggerInteraction,
                 float maxDistance) const;
    const std::vector<RaycastHit>& RaycastAll(const Ray& ray, int32_t layerMask, int32_t triggerInteraction,
                                              float maxDistance);
    bool CapsuleCast(const Vector3f& point1, const Vector3f& point2, const Vector3f& direction, RaycastHit& hit,
                     int32_t layerMask, int32_t triggerInteraction, float radius, float maxDistance) const;
    static void ConvertHit(const PxLocationHit& kitHit, bool withUV, float u, float v, RaycastHit& hit);

    std::vector<PxRaycastHit>& GetRaycastTouches() { return m_RaycastTouches; }

private:
    std::vector<PxRaycastHit> m_RaycastTouches;
    std::vector<PxSweepHit> m_SweepHits;
    std::vector<PxOverlapHit> m_OverlapHits;
    std::vector<PxShape*> m_Shapes;
    std::vector<RaycastHit> m_Hits;
};

// The engine's IRaycast over the manager's query object.
class PhysXRaycast : public IRaycast
{
public:
    int32_t BatchIntersect(const RaycastSegment* segments, size_t segmentCount, RaycastSegmentHit* hits,
                           int32_t layerMask, bool includeDynamic, int32_t candidateLimit, int32_t triggerInteraction,
                           bool anyDistance) override;
    bool Raycast(const Ray& ray, int32_t layerMask, int32_t triggerInteraction, RaycastHit& hit,
                 float maxDistance) override;
    void RaycastAll(const Ray& ray, int32_t layerMask, int32_t triggerInteraction, std::vector<RaycastHit>& hits,
                    float maxDistance) override;
    GameObject* GetHitGameObject(const RaycastHit& hit) override;
};

// The manager's query object (made with the manager).
PhysicsQuery& GetPhysicsQuery();
