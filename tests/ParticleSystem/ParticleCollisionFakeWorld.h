#pragma once
// A 3D world of analytic shapes standing in for the physics module's batch
// query while a test runs (published as IRaycast, the previous one restored
// after): the ground plane y = 0 and axis-aligned boxes, each with a
// collider and a target ID. As the physics module's batch query does, each
// segment is a ray from start to end and its nearest hit is kept (the
// radius the collision module sends in userData1 is not used); a hit at the
// ray's start (inside a box, on the ground) does not count. Every segment
// asked about is logged. With wildHits the answers are garbage: slots
// outside the batch and NaN normals.
#include <cmath>
#include <algorithm>
#include <limits>
#include <mutex>
#include <vector>

#include "Runtime/Geometry/RaycastHit.h"
#include "Runtime/Modules/ModuleInterfaces.h"

class ParticleCollisionFakeWorld : public IRaycast
{
public:
    struct Box
    {
        Vector3f min, max;
        int32_t collider, target;
    };

    ParticleCollisionFakeWorld() : m_Previous(GetIRaycast()) { SetIRaycast(this); }
    ~ParticleCollisionFakeWorld() override { SetIRaycast(m_Previous); }

    int32_t BatchIntersect(const RaycastSegment* segments, size_t count, RaycastSegmentHit* hits, int32_t, bool,
                           int32_t candidateLimit, int32_t, bool) override
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Asked.insert(m_Asked.end(), segments, segments + count);
        }
        if (candidateLimit < 1)
            return 0;
        if (wildHits)
        {
            const float nan = std::numeric_limits<float>::quiet_NaN();
            int32_t written = 0;
            for (size_t j = 0; j < count; ++j)
                hits[written++] = RaycastSegmentHit{j % 2 == 0 ? int32_t(count + j) : -1,
                                                    Vector3f(), Vector3f(nan, 1, 0), 1, 1};
            if (count > 0)
                hits[0] = RaycastSegmentHit{0, Vector3f(0, 0, 0), Vector3f(0, nan, 0), 1, 1};
            return written;
        }
        int32_t written = 0;
        for (size_t j = 0; j < count; ++j)
        {
            const Vector3f a = segments[j].start, d = segments[j].end - segments[j].start;
            float best = 2.0f;
            RaycastSegmentHit hit{};
            if (ground && a.y > 0.0f && a.y + d.y < 0.0f)
            {
                best = a.y / -d.y;
                hit = RaycastSegmentHit{int32_t(j), a + d * best, Vector3f(0, 1, 0), groundCollider, groundTarget};
            }
            for (const Box& box : boxes)
            {
                // The box entered through one face.
                float enter = 0.0f, leave = 1.0f;
                int axis = -1;
                bool missed = false;
                for (int k = 0; k < 3 && !missed; ++k)
                {
                    const float lo = box.min[k], hi = box.max[k];
                    if (d[k] == 0.0f)
                    {
                        missed = a[k] < lo || a[k] > hi;
                        continue;
                    }
                    float t0 = (lo - a[k]) / d[k], t1 = (hi - a[k]) / d[k];
                    if (t0 > t1)
                        std::swap(t0, t1);
                    if (t0 > enter)
                    {
                        enter = t0;
                        axis = k;
                    }
                    leave = std::min(leave, t1);
                    missed = enter > leave;
                }
                if (missed || axis < 0 || !(enter < best))
                    continue;
                best = enter;
                Vector3f normal;
                normal[axis] = d[axis] > 0.0f ? -1.0f : 1.0f;
                hit = RaycastSegmentHit{int32_t(j), a + d * enter, normal, box.collider, box.target};
            }
            if (best <= 1.0f)
                hits[written++] = hit;
        }
        return written;
    }

    std::vector<RaycastSegment> Asked()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Asked;
    }

    bool ground = true;
    int32_t groundCollider = 7;
    int32_t groundTarget = 7;
    std::vector<Box> boxes;
    bool wildHits = false;

private:
    IRaycast* m_Previous;
    std::mutex m_Mutex;
    std::vector<RaycastSegment> m_Asked;
};
