#pragma once
// Culling groups: a group reports, for each bounding sphere it holds,
// whether a chosen camera sees it and in which distance band from a
// reference point it lies, and sends an event to its script object whenever
// that state changes. The manager keeps every registered group; each camera
// culling pass runs the groups' jobs with that camera's planes, waits, and
// sends the events of the groups that target that camera.
//
// State byte of a sphere: bit 7 visible, bits 0-6 the distance band (the
// number of band thresholds the sphere lies beyond).
//
// Threads: main thread; the jobs write disjoint sub-ranges of the state
// bytes between scheduling and their fence.

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Mono/ScriptingTypes.h"

class Transform;
class CullingGroupManager;
struct SceneCullingParameters;

// One state change as scripts receive it (8 bytes).
struct CullingGroupEvent
{
    int32_t index;
    uint8_t previousState;
    uint8_t currentState;
    uint8_t unused[2];
};
static_assert(sizeof(CullingGroupEvent) == 8);

enum : uint8_t
{
    kCullingGroupVisible = 0x80,
    kCullingGroupBandMask = 0x7F,
};

class CullingGroup
{
public:
    // A group for the script object (0: none; events then go nowhere).
    explicit CullingGroup(ScriptingObject* scriptObject = nullptr);
    ~CullingGroup();
    CullingGroup(const CullingGroup&) = delete;
    CullingGroup& operator=(const CullingGroup&) = delete;

    // The spheres stay the caller's (centre x, y, z and radius each); states
    // are kept for each and start at 0 (invisible, band 0).
    void SetBoundingSpheres(const Vector4f* spheres, int32_t count);
    // Band distances in ascending order; a sphere's band is how many of them
    // its nearest point lies beyond.
    void SetDistanceBands(const float* distances, int32_t count);
    void SetReferencePoint(const Vector3f& point) { m_ReferencePoint = point; }
    void SetReferenceTransform(Transform* transform);
    void SetTargetCamera(InstanceID camera) { m_TargetCamera = camera; }
    // Whether spheres beyond the last band may still count as visible.
    void SetKeepBeyondLastBand(bool keep) { m_KeepBeyondLastBand = keep; }

    InstanceID GetTargetCamera() const { return m_TargetCamera; }
    int32_t GetIndex() const { return m_Index; }
    int32_t GetSphereCount() const { return m_SphereCount; }
    const uint8_t* GetStates() const { return m_States.data(); }
    // The states last reported to the script, brought up to date as events
    // are sent.
    uint8_t* GetPreviousStates() { return m_PreviousStates.data(); }
    // The reference transform's position when it resolves, else the point.
    Vector3f GetReferencePosition() const;

    // Calls the script object's "SendEvents" with the events.
    void SendEvents(const CullingGroupEvent* events, int32_t count);

    static void Unregister(CullingGroupManager& manager, CullingGroup& group);

private:
    friend class CullingGroupManager;
    friend struct CullingGroupJobs;
    friend void ScheduleCullingGroupJobs(JobFence&, const SceneCullingParameters&, InstanceID, CullingGroupManager&,
                                         JobFence);

    ScriptingGCHandle m_ScriptHandle = 0;
    int32_t m_Index = -1;
    InstanceID m_TargetCamera = 0;
    const Vector4f* m_Spheres = nullptr;
    int32_t m_SphereCount = 0;
    dynamic_array<uint8_t> m_States;
    dynamic_array<uint8_t> m_PreviousStates;
    Vector3f m_ReferencePoint = Vector3f::zero;
    PPtr<Transform> m_ReferenceTransform;
    dynamic_array<Vector4f> m_BandThresholds;  // each squared distance four times
    int32_t m_BandThresholdCount = 0;
    bool m_KeepBeyondLastBand = false;
};

class CullingGroupManager
{
public:
    CullingGroupManager();
    ~CullingGroupManager();
    CullingGroupManager(const CullingGroupManager&) = delete;
    CullingGroupManager& operator=(const CullingGroupManager&) = delete;

    void Register(CullingGroup& group);
    int32_t GetGroupCount() const { return int32_t(m_Groups.size()); }
    CullingGroup* GetGroup(int32_t index) const { return m_Groups[index]; }

private:
    friend class CullingGroup;
    dynamic_array<CullingGroup*> m_Groups;
};

// Made at run-time initialisation, destroyed at clean-up.
CullingGroupManager* GetCullingGroupManagerPtr();

// Starts the groups' jobs for one camera's planes (nothing with no groups;
// fence stays empty).
void ScheduleCullingGroupJobs(JobFence& fence, const SceneCullingParameters& parameters, InstanceID camera,
                              CullingGroupManager& manager, JobFence dependency);
// Runs the jobs, waits, then sends the events of the groups targeting the
// camera: spheres that became visible first, then every other change.
void ProcessCullingGroups(CullingGroupManager& manager, const SceneCullingParameters& parameters,
                          InstanceID camera, JobFence dependency);
