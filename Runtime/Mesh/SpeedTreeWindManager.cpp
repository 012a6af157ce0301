/*
 * Keeps the lists of shared and local tree winds and steps them once per player-loop update. The
 * installed hook passes the current time to the manager, which sums the directional zones into one
 * global force, adds the spherical zones for each marked local wind, and hands the result to the
 * wind as a direction and a strength. Marks last for one update, so they must be renewed for a
 * wind to keep moving. Creating the manager also installs the hook and computes the reference
 * hashes.
 */
#include "Runtime/Mesh/SpeedTreeWindManager.h"

#include <new>

#include "Runtime/Allocator/FixedBlockPool.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/WindZone.h"
#include "Runtime/Modules/PlayerLoopHooks.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Indexed by SpeedTreeWind::VectorIndex, both for the hashes and for the public name lookup, so
// the entries must stay in that enum's order.
ShaderPropertyName s_WindVectorNames[SpeedTreeWind::kVectorCount] = {
    ShaderPropertyName("_ST_WindVector"),        ShaderPropertyName("_ST_WindGlobal"),
    ShaderPropertyName("_ST_WindBranch"),        ShaderPropertyName("_ST_WindBranchTwitch"),
    ShaderPropertyName("_ST_WindBranchWhip"),    ShaderPropertyName("_ST_WindBranchAnchor"),
    ShaderPropertyName("_ST_WindBranchAdherences"), ShaderPropertyName("_ST_WindTurbulences"),
    ShaderPropertyName("_ST_WindLeaf1Ripple"),   ShaderPropertyName("_ST_WindLeaf1Tumble"),
    ShaderPropertyName("_ST_WindLeaf1Twitch"),   ShaderPropertyName("_ST_WindLeaf2Ripple"),
    ShaderPropertyName("_ST_WindLeaf2Tumble"),   ShaderPropertyName("_ST_WindLeaf2Twitch"),
    ShaderPropertyName("_ST_WindFrondRipple"),   ShaderPropertyName("_ST_WindAnimation"),
};
ShaderPropertyName s_WindEnabledName("_WindEnabled");

SpeedTreeWindManager* s_WindManager = nullptr;
int32_t s_FullWindHash = 0;
int32_t s_NoWindHash = 0;

const int32_t kLocalWindsPerBubble = 20;

void UpdateSpeedTreeWinds()
{
    const TimeManager* time = GetTimeManagerPtr();
    // The hook can run without a manager and then does nothing; without a time manager the winds
    // are updated at time 0.
    if (s_WindManager != nullptr)
        s_WindManager->Update(float(time != nullptr ? time->GetCurTime() : 0.0));
}

// Fills a temporary sheet with the enabled flag and the chosen vectors and hashes that. The room
// counts the flag too: 15 vectors need 16 entries, 3 vectors need 4.
int32_t HashOfWindProperties(const int32_t* vectors, int32_t vectorCount, int32_t room)
{
    ShaderPropertySheet sheet(kMemShader);
    sheet.Clear(false);
    sheet.Reserve(room);
    sheet.SetFloat(s_WindEnabledName.GetID(), false, 0.0f);
    for (int32_t i = 0; i < vectorCount; ++i)
        sheet.SetVector(s_WindVectorNames[vectors[i]].GetID(), Vector4f(0.0f, 0.0f, 0.0f, 0.0f), false);
    return sheet.ComputeHash();
}

void ComputeReferenceHashes()
{
    // The array stops one short of kVectorCount, which leaves out kWindAnimation, the last index.
    int32_t all[SpeedTreeWind::kVectorCount - 1];
    for (int32_t i = 0; i < SpeedTreeWind::kVectorCount - 1; ++i)
        all[i] = i;
    s_FullWindHash = HashOfWindProperties(all, SpeedTreeWind::kVectorCount - 1, 16);
    const int32_t none[] = {SpeedTreeWind::kWindVector, SpeedTreeWind::kWindGlobal,
                            SpeedTreeWind::kWindBranchAdherences};
    s_NoWindHash = HashOfWindProperties(none, 3, 4);
}
}

SpeedTreeWindManager::SpeedTreeWindManager() : m_GlobalWind(0.0f, 0.0f, 0.0f)
{
    m_LocalWindPool = TAVIX_NEW(FixedBlockPool, kMemPoolAlloc)(
        "SpeedTreeLocalWind", int32_t(sizeof(SpeedTreeLocalWind)),
        int32_t(sizeof(SpeedTreeLocalWind)) * kLocalWindsPerBubble, kMemTerrain, 16);
}

// Local winds were built in pool blocks with placement new, so each destructor is called by hand
// before its block goes back, and the pool itself goes last. Shared winds are not touched.
SpeedTreeWindManager::~SpeedTreeWindManager()
{
    for (SpeedTreeLocalWind* wind : m_LocalWinds)
    {
        wind->~SpeedTreeLocalWind();
        m_LocalWindPool->Deallocate(wind);
    }
    TAVIX_DELETE(m_LocalWindPool, kMemPoolAlloc);
}

void SpeedTreeWindManager::AddSharedWind(SpeedTreeWind& wind)
{
    // A wind already listed is not added again, so one removal is enough. A new entry starts
    // unmarked and only records the time until it is marked.
    for (const SharedWind& shared : m_SharedWinds)
        if (shared.wind == &wind)
            return;
    m_SharedWinds.push_back(SharedWind{&wind, false});
}

// Owners must call this before their wind dies, because Update follows the stored pointer. A wind
// that is not listed is ignored.
void SpeedTreeWindManager::RemoveSharedWind(SpeedTreeWind& wind)
{
    for (size_t i = 0; i < m_SharedWinds.size(); ++i)
        if (m_SharedWinds[i].wind == &wind)
        {
            // Order does not matter: the last takes the place.
            m_SharedWinds[i] = m_SharedWinds[m_SharedWinds.size() - 1];
            m_SharedWinds.resize_uninitialized(m_SharedWinds.size() - 1);
            return;
        }
}

void SpeedTreeWindManager::MarkSharedWindForUpdate(SpeedTreeWind& wind)
{
    for (SharedWind& shared : m_SharedWinds)
        if (shared.wind == &wind)
            shared.needsUpdate = true;
}

// Returns null when the pool has no block to give. The list holds pointers, so its growth never
// moves a wind and the result stays valid until DestroyLocalWind or the manager's end.
SpeedTreeLocalWind* SpeedTreeWindManager::CreateLocalWind(const AABB& bounds)
{
    void* block = m_LocalWindPool->AllocateBlock();
    if (block == nullptr)
        return nullptr;
    SpeedTreeLocalWind* wind = new (block) SpeedTreeLocalWind();
    wind->bounds = bounds;
    m_LocalWinds.push_back(wind);
    return wind;
}

void SpeedTreeWindManager::DestroyLocalWind(SpeedTreeLocalWind* wind)
{
    // Null or a pointer not in the list matches nothing, so neither is destroyed or returned to
    // the pool.
    for (size_t i = 0; i < m_LocalWinds.size(); ++i)
        if (m_LocalWinds[i] == wind)
        {
            m_LocalWinds[i] = m_LocalWinds[m_LocalWinds.size() - 1];
            m_LocalWinds.resize_uninitialized(m_LocalWinds.size() - 1);
            wind->~SpeedTreeLocalWind();
            m_LocalWindPool->Deallocate(wind);
            return;
        }
}

void SpeedTreeWindManager::Drive(SpeedTreeWind& wind, const Vector3f& force, float time)
{
    // A force of (3, 0, 4) has length 5 and becomes direction (0.6, 0, 0.8) with strength 5. The
    // threshold keeps the division away from a length near zero.
    const float length = Magnitude(force);
    if (length <= 0.000001f)
        wind.SetDirectionAndStrength(wind.GetTargetDirection(), 0.0f);
    else
        wind.SetDirectionAndStrength(force / length, length);
    wind.Advance(true, double(time));
}

void SpeedTreeWindManager::Update(float time)
{
    // Compares with the previous update's time, not the argument; the differing initial values
    // make the first update sum. Updates at 1, 2, 2, 2 sum on the first three and reuse the result
    // on the fourth.
    if (m_GlobalWindTime != m_LastUpdateTime)
    {
        // Directional zones ignore the box, so an empty one at the origin will do.
        m_GlobalWind = SumWindZoneForces(AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f)), 0);
        m_GlobalWindTime = m_LastUpdateTime;
    }
    for (SharedWind& shared : m_SharedWinds)
    {
        if (shared.needsUpdate)
        {
            Drive(*shared.wind, m_GlobalWind, time);
            shared.needsUpdate = false;
        }
        else
            shared.wind->SetTimeOnly(double(time));
    }
    for (SpeedTreeLocalWind* local : m_LocalWinds)
    {
        if (local->needsUpdate)
        {
            Drive(local->wind, m_GlobalWind + SumWindZoneForces(local->bounds, 1), time);
            local->needsUpdate = false;
        }
        else
            local->wind.SetTimeOnly(double(time));
    }
    // Stored last, since the test at the top needs the time of the update before.
    m_LastUpdateTime = double(time);
}

SpeedTreeWindManager* GetSpeedTreeWindManager() { return s_WindManager; }

void CreateSpeedTreeWindManager()
{
    if (s_WindManager != nullptr)
        return;
    s_WindManager = TAVIX_NEW(SpeedTreeWindManager, kMemTerrain)();
    GetPlayerLoopHooks().WindUpdate = &UpdateSpeedTreeWinds;
    ComputeReferenceHashes();
}

void DestroySpeedTreeWindManager()
{
    // Cleared only while it still points to this function, so a hook set by other code is left in
    // place.
    if (GetPlayerLoopHooks().WindUpdate == &UpdateSpeedTreeWinds)
        GetPlayerLoopHooks().WindUpdate = nullptr;
    if (s_WindManager != nullptr)
        TAVIX_DELETE(s_WindManager, kMemTerrain);
    s_WindManager = nullptr;
}

// The outputs are meaningful only when the result is true.
bool ComputeWindZoneForce(const WindZoneDescription& zone, const AABB& box, Vector3f& direction, float& strength)
{
    if (zone.transform == nullptr)
        return false;
    const Vector3f p = zone.transform->GetPosition();
    if (zone.mode == 1)
    {
        // With radius 10, a squared distance of 36 gives 1 - 0.36 = 0.64 and the zone reaches the
        // box; at 100 the result is 0 and it does not. The negated comparison also turns away the
        // NaN of a zero radius at zero distance.
        const float radiusSquared = zone.radius * zone.radius;
        if (!(1.0f - CalculateSqrDistance(p, box) / radiusSquared > 0.0f))
            return false;
        // A box centred at height 4 with half-height 2 is aimed at height 5.
        const Vector3f& c = box.GetCenter();
        const Vector3f target(c.x, c.y + box.GetExtent().y * 0.5f, c.z);
        direction = NormalizeSafe(target - p);
    }
    else
        direction = NormalizeSafe(RotateVectorByQuat(zone.transform->GetRotation(), Vector3f(0.0f, 0.0f, 1.0f)));
    strength = zone.windMain;
    return true;
}

Vector3f SumWindZoneForces(const AABB& box, int32_t mode)
{
    Vector3f sum(0.0f, 0.0f, 0.0f);
    const List<Object>& zones = GetWindZoneList();
    WindZoneDescription zone;
    for (const ListNode<Object>* node = zones.begin(); node != zones.end(); node = node->GetNext())
    {
        Vector3f direction;
        float strength;
        // The order of the tests matters: the description must be read before its mode is checked,
        // and direction and strength hold values only once the last call has succeeded. With no
        // matching zone the sum stays zero.
        if (node->GetOwner() != nullptr && ReadWindZone(*node->GetOwner(), zone) && zone.mode == mode &&
            ComputeWindZoneForce(zone, box, direction, strength))
            sum += direction * strength;
    }
    return sum;
}

// The index must lie in 0..15; it is not checked here.
int32_t GetSpeedTreeWindVectorName(int32_t index) { return s_WindVectorNames[index].GetID(); }
int32_t GetWindEnabledName() { return s_WindEnabledName.GetID(); }
int32_t GetFullWindPropertiesHash() { return s_FullWindHash; }
int32_t GetNoWindPropertiesHash() { return s_NoWindHash; }
