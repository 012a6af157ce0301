/*
 * Turns bounding spheres into one state byte each and tells scripts which bytes changed.
 * ProcessCullingGroups is the path for one camera: ScheduleCullingGroupJobs gathers the registered
 * groups into records and splits their spheres over jobs, the fence is waited on, and SendBatch
 * compares current states with previous ones. A group and its manager are tied by m_Index, the
 * group's slot in the manager's array, or -1 while unregistered. The jobs hold raw pointers into
 * the groups, so between scheduling and the fence a group must not be freed or have its spheres or
 * bands changed.
 */
#include "Runtime/Camera/CullingGroup.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Jobs/JobForEachGroup.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingGC.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
RuntimeStatic<CullingGroupManager> s_CullingGroupManager(kMemCulling, 16, "CullingGroupManager", "Camera",
                                                         kRuntimeStaticCreateAtInitialize);
enum : uint32_t
{
    // Bits of a record's queryMask. With neither set, a job just clears the visible bit.
    kQueryVisibility = 1,
    kQueryDistance = 2,
    kMinSpheresPerJob = 256,
};
}

CullingGroupManager* GetCullingGroupManagerPtr()
{
    return s_CullingGroupManager.Get();
}

CullingGroup::CullingGroup(ScriptingObject* scriptObject)
    : m_States(kMemCulling), m_PreviousStates(kMemCulling), m_BandThresholds(kMemCulling)
{
    if (scriptObject != nullptr)
        m_ScriptHandle = ScriptingGCHandleNew(scriptObject);
}

CullingGroup::~CullingGroup()
{
    // The index is -1 for a group that was never registered and for one whose manager was
    // destroyed first.
    if (m_Index != -1)
        if (CullingGroupManager* manager = GetCullingGroupManagerPtr())
            Unregister(*manager, *this);
    if (m_ScriptHandle != 0)
        ScriptingGCHandleFree(m_ScriptHandle);
}

void CullingGroup::SetBoundingSpheres(const Vector4f* spheres, int32_t count)
{
    // Null or negative input empties the group instead of failing.
    if (spheres == nullptr || count < 0)
        count = 0;
    m_Spheres = spheres;
    m_SphereCount = count;
    // Both arrays follow the sphere count, because the jobs and SendBatch index them by sphere
    // without a check of their own.
    m_States.resize_initialized(size_t(count), 0);
    m_PreviousStates.resize_initialized(size_t(count), 0);
}

void CullingGroup::SetDistanceBands(const float* distances, int32_t count)
{
    // The band byte has 7 bits.
    if (distances == nullptr || count < 0)
        count = 0;
    // A sphere beyond 127 thresholds gets band 127, the largest count that leaves bit 7 alone.
    // Distances after that are dropped.
    if (count > kCullingGroupBandMask)
        count = kCullingGroupBandMask;
    m_BandThresholds.resize_uninitialized(size_t(count));
    for (int32_t i = 0; i < count; ++i)
    {
        // Squared once here so that Band needs no square root: distances 10 and 20 are stored as
        // 100 and 400.
        const float squared = distances[i] * distances[i];
        m_BandThresholds[i] = Vector4f(squared, squared, squared, squared);
    }
    m_BandThresholdCount = count;
}

void CullingGroup::SetReferenceTransform(Transform* transform)
{
    m_ReferenceTransform = PPtr<Transform>(transform);
}

Vector3f CullingGroup::GetReferencePosition() const
{
    if (Transform* transform = m_ReferenceTransform)
        return transform->GetPosition();
    return m_ReferencePoint;
}

void CullingGroup::SendEvents(const CullingGroupEvent* events, int32_t count)
{
    ScriptingObject* target = m_ScriptHandle != 0 ? ScriptingGCHandleGetTarget(m_ScriptHandle) : nullptr;
    ScriptingMethod* method = GetCoreScriptingClasses().sendCullingGroupEvents;
    // Without a script object, a method or anything to report, the events are dropped silently.
    if (target == nullptr || method == nullptr || count <= 0)
        return;
    ScriptingInvocation invocation(method);
    invocation.Arguments().AddObject(target);
    // The script gets the address of the native array, not a copy. It has to read the events
    // before the call returns, since SendBatch fills the same array again.
    invocation.Arguments().AddIntPtr(reinterpret_cast<intptr_t>(events));
    invocation.Arguments().AddInt(count);
    invocation.Invoke();
}

void CullingGroup::Unregister(CullingGroupManager& manager, CullingGroup& group)
{
    const int32_t index = group.m_Index;
    // The slot must hold this very group, so a second call, or one with a different manager,
    // changes nothing.
    if (index < 0 || index >= manager.GetGroupCount() || manager.m_Groups[index] != &group)
        return;
    // The last group fills the gap, which saves shifting but changes the order: taking A out of A,
    // B, C leaves C, B, with C's index now 0.
    CullingGroup* last = manager.m_Groups.back();
    manager.m_Groups[index] = last;
    last->m_Index = index;
    manager.m_Groups.resize_uninitialized(manager.m_Groups.size() - 1);
    // Has to come after the move: when the group is itself the last one, last->m_Index has just
    // written its old slot back.
    group.m_Index = -1;
}

CullingGroupManager::CullingGroupManager() : m_Groups(kMemDynamicArray)
{
}

CullingGroupManager::~CullingGroupManager()
{
    // Groups may outlive the manager. With the index at -1, their destructors no longer try to
    // unregister.
    for (CullingGroup* group : m_Groups)
        group->m_Index = -1;
}

void CullingGroupManager::Register(CullingGroup& group)
{
    // A group holds one slot at most, since m_Index can record just one.
    if (group.m_Index != -1)
        return;
    // Taken before the push, while the size still equals the slot the group is about to get.
    group.m_Index = int32_t(m_Groups.size());
    m_Groups.push_back(&group);
}

// ---- Jobs ----

struct CullingGroupJobs
{
    // What the jobs need of one group, filled in while scheduling. The pointers lead into the
    // group's own arrays and the caller's spheres, so results land directly in the group's states.
    struct Record
    {
        const Vector4f* spheres;
        uint8_t* states;
        uint32_t queryMask;
        // Resolved to a position while scheduling, so the jobs do not touch the Transform.
        Vector3f reference;
        const Vector4f* thresholds;
        int32_t thresholdCount;
        bool cullBeyondLastBand;
    };

    // Held by value, so the jobs do not read the caller's struct.
    SceneCullingParameters parameters;
    Record* records;
    JobSubRange* subRanges;
    JobSubRangeSpan* jobs;

    static void Band(const Record& record, uint32_t first, uint32_t end)
    {
        for (uint32_t i = first; i < end; ++i)
        {
            const Vector4f& sphere = record.spheres[i];
            // Squared distance to the centre less the squared radius. A centre 15 away with radius
            // 2 gives 225 - 4 = 221, which is beyond 100 but not 400: band 1. A reference point
            // inside the sphere gives a negative value and band 0.
            const float distance = SqrMagnitude(record.reference - Vector3f(sphere.x, sphere.y, sphere.z)) -
                                   sphere.w * sphere.w;
            uint8_t band = 0;
            for (int32_t t = 0; t < record.thresholdCount; ++t)
                band += distance > record.thresholds[t].x ? 1 : 0;
            record.states[i] = band;
        }
    }

    // One job handles the sub-ranges of its span, which may belong to different groups;
    // range.owner picks the record. The cut beyond the last band comes at the end, as it needs
    // both the band and the visible bit: with two thresholds, 0x82 becomes 0x02, while 0x81 stays
    // visible.
    static void Run(void* userData, uint32_t jobIndex)
    {
        const CullingGroupJobs& data = *static_cast<const CullingGroupJobs*>(userData);
        const JobSubRangeSpan span = data.jobs[jobIndex];
        for (uint32_t s = span.first; s < span.first + span.count; ++s)
        {
            const JobSubRange& range = data.subRanges[s];
            const Record& record = data.records[range.owner];
            const uint32_t first = range.start;
            const uint32_t end = range.start + range.count;
            // Band overwrites the whole byte, visible bit included, so it has to run before
            // spheres are marked visible.
            if (record.queryMask & kQueryDistance)
                Band(record, first, end);
            if (record.queryMask & kQueryVisibility)
                MarkSpheresVisible(data.parameters, record.spheres, int32_t(first), int32_t(end), record.states,
                                   kCullingGroupVisible, true);
            // Reached by a group without bands that targets another camera. Its band bits are
            // kept.
            if (record.queryMask == 0)
                for (uint32_t i = first; i < end; ++i)
                    record.states[i] &= uint8_t(~kCullingGroupVisible);
            // Only a group with bands has a last band to be beyond.
            if (record.cullBeyondLastBand && (record.queryMask & kQueryDistance))
                for (uint32_t i = first; i < end; ++i)
                    if ((record.states[i] & kCullingGroupBandMask) >= record.thresholdCount)
                        record.states[i] &= uint8_t(~kCullingGroupVisible);
        }
    }

    // Records, sub-ranges and spans share the header's block, so this one call frees them all.
    static void Free(void* userData) { TAVIX_FREE(kMemTempJobAlloc, userData); }
};

void ScheduleCullingGroupJobs(JobFence& fence, const SceneCullingParameters& parameters, InstanceID camera,
                              CullingGroupManager& manager, JobFence dependency)
{
    const uint32_t groupCount = uint32_t(manager.GetGroupCount());
    if (groupCount == 0)
        return;
    uint32_t sphereSum = 0;
    for (uint32_t g = 0; g < groupCount; ++g)
        sphereSum += uint32_t(manager.GetGroup(int32_t(g))->GetSphereCount());
    // Groups may be registered and still hold no spheres. Leaving here also keeps the job count
    // and the division below away from a zero sum.
    if (sphereSum == 0)
        return;
    const int32_t jobCount = JobCountForItems(sphereSum, kMinSpheresPerJob);
    // A new sub-range starts where a group or a job begins, so groups plus jobs bounds their
    // number.
    const uint32_t subRangeCapacity = groupCount + uint32_t(jobCount) + 1;

    // One block: the header, then the records, sub-ranges and job spans.
    const size_t size = sizeof(CullingGroupJobs) + sizeof(CullingGroupJobs::Record) * groupCount +
                        sizeof(JobSubRange) * subRangeCapacity + sizeof(JobSubRangeSpan) * size_t(jobCount + 1);
    char* block = static_cast<char*>(TAVIX_MALLOC(kMemTempJobAlloc, size));
    CullingGroupJobs* data = new (block) CullingGroupJobs();
    data->parameters = parameters;
    data->records = reinterpret_cast<CullingGroupJobs::Record*>(block + sizeof(CullingGroupJobs));
    data->subRanges = reinterpret_cast<JobSubRange*>(data->records + groupCount);
    data->jobs = reinterpret_cast<JobSubRangeSpan*>(data->subRanges + subRangeCapacity);

    JobItemDistributor distributor;
    // Rounded up so that the jobs together can hold all spheres: 1001 spheres over 4 jobs give 251
    // each, where 250 would leave one over.
    distributor.capacityPerJob = (sphereSum + uint32_t(jobCount) - 1) / uint32_t(jobCount);
    uint32_t subRangeCount = 0;
    for (uint32_t g = 0; g < groupCount; ++g)
    {
        // The record's position g is also passed on as the owner of the group's sub-ranges, which
        // is how Run finds its way back to it.
        CullingGroup& group = *manager.GetGroup(int32_t(g));
        CullingGroupJobs::Record& record = data->records[g];
        record.spheres = group.m_Spheres;
        record.states = group.m_States.data();
        record.queryMask = group.m_BandThresholdCount > 0 ? kQueryVisibility | kQueryDistance : kQueryVisibility;
        // Visibility is the target camera's alone.
        if (group.m_TargetCamera != camera)
            record.queryMask &= ~uint32_t(kQueryVisibility);
        record.reference = group.GetReferencePosition();
        record.thresholds = group.m_BandThresholds.data();
        record.thresholdCount = group.m_BandThresholdCount;
        record.cullBeyondLastBand = !group.m_KeepBeyondLastBand;
        DistributeItemsToJobs(distributor, uint32_t(group.m_SphereCount), g, data->subRanges, subRangeCount,
                              data->jobs);
    }
    // From here the block belongs to the jobs, which release it through Free, so data must not be
    // used after this call.
    ScheduleJobForEachAfter(fence, &CullingGroupJobs::Run, data, distributor.jobCount, &CullingGroupJobs::Free,
                            dependency);
}

namespace
{
// Sends one batch: the spheres that pass, with their previous state then
// brought up to date.
template<class Select>
void SendBatch(CullingGroup& group, dynamic_array<CullingGroupEvent>& events, Select select)
{
    events.clear();
    const uint8_t* states = group.GetStates();
    uint8_t* previous = group.GetPreviousStates();
    for (int32_t i = 0; i < group.GetSphereCount(); ++i)
    {
        // select looks at the new state alone. A visible sphere that merely changes band, 0x80 to
        // 0x81, therefore passes the visible filter too.
        if (states[i] == previous[i] || !select(states[i]))
            continue;
        events.push_back(CullingGroupEvent{i, previous[i], states[i], {0, 0}});
        // Updated while collecting, so the second batch does not report the same change again.
        // This holds even if SendEvents finds no script object.
        previous[i] = states[i];
    }
    if (!events.empty())
        group.SendEvents(events.data(), int32_t(events.size()));
}
}

void ProcessCullingGroups(CullingGroupManager& manager, const SceneCullingParameters& parameters,
                          InstanceID camera, JobFence dependency)
{
    if (manager.GetGroupCount() == 0)
        return;
    JobFence fence;
    ScheduleCullingGroupJobs(fence, parameters, camera, manager, dependency);
    // The states are read below and scripts may then alter their groups, so the jobs must be done
    // first.
    SyncJobFence(fence);

    dynamic_array<CullingGroupEvent> events(kMemDynamicArray);
    // A script may take groups out while it receives events: the count is
    // read again each time.
    for (int32_t g = 0; g < manager.GetGroupCount(); ++g)
    {
        CullingGroup& group = *manager.GetGroup(g);
        // Groups of other cameras had their states rewritten by this pass too, but their previous
        // states stay untouched until their own camera comes round.
        if (group.GetTargetCamera() != camera)
            continue;
        SendBatch(group, events, [](uint8_t state) { return (state & kCullingGroupVisible) != 0; });
        // The first batch may have led the script to unregister or free the group. Its address is
        // compared with the slot, without reading the group, and the count is tested first because
        // the array may have shrunk.
        if (g < manager.GetGroupCount() && manager.GetGroup(g) == &group)
            SendBatch(group, events, [](uint8_t) { return true; });
    }
}
