/*
 * Maintains the tables a solve reads: systems and probe sets in GUID order for binary search,
 * lights and environments in plain arrays searched linearly. Commands call these methods between
 * solves, so a table does not change while a phase works on it. Changes to the system and probe
 * set tables are made under the results lock, which is the manager's; light and environment
 * changes take no lock. A change of lighting raises the update counters of the objects it affects,
 * and the next solve picks them up by that. The worker owns the systems and probe sets it is given
 * and calls Release on them.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/GI/Kit/Debug.h"
#include "Runtime/GI/Kit/Materials.h"
#include "Runtime/GI/Kit/UpdateManager.h"

// The worker's tables and the commands that change them.
namespace Enlighten
{
namespace
{
// Binary search for the first entry whose GUID is not less than guid; it equals table.size() when
// there is none, so callers check the bound and then the GUID. With GUIDs A, C, E and D sought:
// half is 1 and C < D, so first becomes 2 and count 1; E is not less, count drops to 0 and the
// answer is 2, which is also where D would be inserted.
template<class T, class Key>
size_t LowerBound(const KitArray<T*>& table, const GeoGuid& guid, Key key)
{
    size_t first = 0;
    size_t count = table.size();
    while (count > 0)
    {
        const size_t half = count / 2;
        if (key(*table[first + half]) < guid)
        {
            first += half + 1;
            count -= half + 1;
        }
        else
        {
            count = half;
        }
    }
    return first;
}

// A zero vector stays zero instead of being divided by its length.
void Normalise3(float v[3])
{
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length > 0.0f)
    {
        v[0] /= length;
        v[1] /= length;
        v[2] /= length;
    }
}

const GeoGuid& SystemKey(const CpuSystem& system)
{
    return system.GetSystemGuid();
}

const GeoGuid& ProbeSetKey(const BaseProbeSet& probeSet)
{
    return probeSet.GetProbeSetGuid();
}

// Only a resting object (0) is raised, to one solve. -1 stays "every solve" and a count such as 3
// keeps its remaining solves.
void RaiseCounter(int32_t& counter)
{
    if (counter == 0)
        counter = 1;
}
} // namespace

CpuSystem* MultithreadCpuWorker::FindSystem(const GeoGuid& guid) const
{
    const size_t at = LowerBound(m_Systems, guid, SystemKey);
    return at < m_Systems.size() && m_Systems[at]->GetSystemGuid() == guid ? m_Systems[at] : nullptr;
}

BaseProbeSet* MultithreadCpuWorker::FindProbeSet(const GeoGuid& guid) const
{
    const size_t at = LowerBound(m_ProbeSets, guid, ProbeSetKey);
    return at < m_ProbeSets.size() && m_ProbeSets[at]->GetProbeSetGuid() == guid ? m_ProbeSets[at] : nullptr;
}

// Takes ownership of system, whatever the outcome. A system with the same GUID is swapped out in
// place, so a GUID occurs once in the table and the order holds.
void MultithreadCpuWorker::AddSystem(CpuSystem* system)
{
    if (system == nullptr)
        return;
    CpuSystem* replaced = nullptr;
    {
        std::lock_guard<std::mutex> lock(*m_ResultsLock);
        const size_t at = LowerBound(m_Systems, system->GetSystemGuid(), SystemKey);
        if (at < m_Systems.size() && m_Systems[at]->GetSystemGuid() == system->GetSystemGuid())
        {
            replaced = m_Systems[at];
            m_Systems[at] = system;
        }
        else if (!m_Systems.insert(at, system))
        {
            // No memory for the new entry: the new system itself is the one to release, since the
            // caller has already handed it over.
            replaced = system;
        }
    }
    // Released after the lock's scope ends, so the lock is held for the table change alone.
    if (replaced != nullptr)
        replaced->Release();
}

// An unknown GUID is no error; the table then stays as it is.
void MultithreadCpuWorker::RemoveSystem(const GeoGuid& guid)
{
    CpuSystem* removed = nullptr;
    {
        std::lock_guard<std::mutex> lock(*m_ResultsLock);
        const size_t at = LowerBound(m_Systems, guid, SystemKey);
        if (at < m_Systems.size() && m_Systems[at]->GetSystemGuid() == guid)
        {
            removed = m_Systems[at];
            m_Systems.erase(at);
        }
    }
    if (removed != nullptr)
        removed->Release();
}

// Same ownership and replacement rules as AddSystem.
void MultithreadCpuWorker::AddProbeSet(BaseProbeSet* probeSet)
{
    if (probeSet == nullptr)
        return;
    BaseProbeSet* replaced = nullptr;
    {
        std::lock_guard<std::mutex> lock(*m_ResultsLock);
        const size_t at = LowerBound(m_ProbeSets, probeSet->GetProbeSetGuid(), ProbeSetKey);
        if (at < m_ProbeSets.size() && m_ProbeSets[at]->GetProbeSetGuid() == probeSet->GetProbeSetGuid())
        {
            replaced = m_ProbeSets[at];
            m_ProbeSets[at] = probeSet;
        }
        else if (!m_ProbeSets.insert(at, probeSet))
        {
            replaced = probeSet;
        }
    }
    if (replaced != nullptr)
        replaced->Release();
}

void MultithreadCpuWorker::RemoveProbeSet(const GeoGuid& guid)
{
    BaseProbeSet* removed = nullptr;
    {
        std::lock_guard<std::mutex> lock(*m_ResultsLock);
        const size_t at = LowerBound(m_ProbeSets, guid, ProbeSetKey);
        if (at < m_ProbeSets.size() && m_ProbeSets[at]->GetProbeSetGuid() == guid)
        {
            removed = m_ProbeSets[at];
            m_ProbeSets.erase(at);
        }
    }
    if (removed != nullptr)
        removed->Release();
}

// Converts the record into a LightEntry, then replaces the light of the same GUID or appends a new
// one. The type code decides which record the memory is read as, so it must match the object
// really passed; an unknown code leaves the table unchanged.
void MultithreadCpuWorker::UpdateLight(const GeoGuid& guid, const void* light, int32_t, int32_t, bool, bool)
{
    if (light == nullptr)
        return;
    int32_t type;
    std::memcpy(&type, light, sizeof(type));
    // Zeroed first, because each type fills only its own fields: a directional light keeps range
    // 0, a point light a zero direction.
    LightEntry entry = {};
    entry.guid = guid;
    entry.type = type;
    const LightFalloffTable* table = nullptr;
    if (type == kLightTypeDirectional)
    {
        const DirectionalLight& record = *static_cast<const DirectionalLight*>(light);
        entry.direction = record.m_Direction;
        entry.colour = record.m_Colour;
    }
    else if (type == kLightTypePoint)
    {
        const PointLight& record = *static_cast<const PointLight*>(light);
        entry.position = record.m_Position;
        entry.colour = record.m_Colour;
        entry.range = record.m_Radius;
        table = record.m_FalloffTable;
    }
    else if (type == kLightTypeSpot)
    {
        const Spotlight& record = *static_cast<const Spotlight*>(light);
        entry.position = record.m_Position;
        entry.direction = record.m_Direction;
        entry.colour = record.m_Colour;
        entry.range = record.m_Radius;
        // The record holds full cone angles in radians, the entry cosines of the half angles. A
        // cone of 60 degrees gives cos 30 = 0.866. A narrower inner angle has the larger cosine.
        entry.cosOuter = std::cos(record.m_ConeAngle * 0.5f);
        entry.cosInner = std::cos(record.m_InnerAngle * 0.5f);
        table = record.m_FalloffTable;
    }
    else
    {
        return;
    }
    float direction[3] = {entry.direction.x, entry.direction.y, entry.direction.z};
    Normalise3(direction);
    entry.direction = Geo::v128{direction[0], direction[1], direction[2], 0.0f};
    // The table is copied: the light never reads the sender's memory later.
    if (table != nullptr)
        std::memcpy(entry.falloff, table->m_Values, sizeof(entry.falloff));
    else
    {
        // Reached by directional lights as well, which have no table of their own.
        LightFalloffTable defaults;
        SetDefaultFalloffTable(defaults);
        std::memcpy(entry.falloff, defaults.m_Values, sizeof(entry.falloff));
    }
    for (LightEntry& existing : m_Lights)
    {
        if (existing.guid == guid)
        {
            existing = entry;
            MarkAllForUpdate();
            return;
        }
    }
    // When the array cannot grow the light is dropped and nothing is marked.
    if (m_Lights.push_back(entry))
        MarkAllForUpdate();
}

void MultithreadCpuWorker::RemoveLight(const GeoGuid& guid)
{
    for (size_t i = 0; i < m_Lights.size(); ++i)
    {
        if (m_Lights[i].guid == guid)
        {
            m_Lights.erase(i);
            MarkAllForUpdate();
            return;
        }
    }
}

// Overwrites the counters, unlike MarkAllForUpdate: 0 also stops objects that were set to solve
// every time.
void MultithreadCpuWorker::SetUpdateCounterForAll(int32_t counter)
{
    for (CpuSystem* system : m_Systems)
        system->m_UpdateCounter = counter;
    for (BaseProbeSet* probeSet : m_ProbeSets)
        probeSet->m_UpdateCounter = counter;
}

void MultithreadCpuWorker::MarkAllForUpdate()
{
    for (CpuSystem* system : m_Systems)
        RaiseCounter(system->m_UpdateCounter);
    for (BaseProbeSet* probeSet : m_ProbeSets)
        RaiseCounter(probeSet->m_UpdateCounter);
}

void MultithreadCpuWorker::MarkEnvironmentUsers(const GeoGuid& guid)
{
    for (CpuSystem* system : m_Systems)
        if (system->GetEnvironmentGuid() == guid)
            RaiseCounter(system->m_UpdateCounter);
    for (BaseProbeSet* probeSet : m_ProbeSets)
        if (probeSet->GetEnvironmentGuid() == guid)
            RaiseCounter(probeSet->m_UpdateCounter);
}

// Reduces the cube map to one mean colour; the texels are not kept. They must be six faces of
// resolution x resolution, so resolution 4 reads 96 texels.
void MultithreadCpuWorker::SetEnvironment(const GeoGuid& guid, int32_t resolution, const Geo::v128* texels)
{
    if (texels == nullptr || resolution <= 0)
        return;
    const size_t count = size_t(resolution) * size_t(resolution) * 6;
    // Summed in double, as a float total would lose small texels in a large map.
    double sum[3] = {0, 0, 0};
    for (size_t i = 0; i < count; ++i)
    {
        sum[0] += texels[i].x;
        sum[1] += texels[i].y;
        sum[2] += texels[i].z;
    }
    EnvironmentEntry entry;
    entry.guid = guid;
    for (int c = 0; c < 3; ++c)
        entry.mean[c] = float(sum[c] / double(count));
    bool found = false;
    for (EnvironmentEntry& existing : m_Environments)
    {
        if (existing.guid == guid)
        {
            existing = entry;
            found = true;
        }
    }
    if (!found && !m_Environments.push_back(entry))
        return;
    MarkEnvironmentUsers(guid);
}

// Users are marked even when no entry existed for the GUID.
void MultithreadCpuWorker::EnvironmentChanged(const GeoGuid& guid)
{
    for (size_t i = 0; i < m_Environments.size(); ++i)
    {
        if (m_Environments[i].guid == guid)
        {
            m_Environments.erase(i);
            break;
        }
    }
    MarkEnvironmentUsers(guid);
}

// The pointer is good only until m_Environments next changes.
const MultithreadCpuWorker::EnvironmentEntry* MultithreadCpuWorker::FindEnvironment(const GeoGuid& guid) const
{
    for (const EnvironmentEntry& entry : m_Environments)
        if (entry.guid == guid)
            return &entry;
    return nullptr;
}

void MultithreadCpuWorker::SetWorkerProperties(const UpdateManagerWorkerProperties& properties)
{
    m_Properties = properties;
    MarkAllForUpdate();
}

// Leaves the buffer untouched when the system is unknown or the buffer too small for its points.
void MultithreadCpuWorker::CopyInputLightingBuffer(const CopyInputLightingBufferInfo& info)
{
    const CpuSystem* system = FindSystem(info.m_SystemGuid);
    if (system == nullptr || info.m_Buffer == nullptr)
        return;
    const uint32_t points = system->m_Input.pointCount;
    if (uint64_t(info.m_BufferSize) < CalcInputLightingBufferSizeForPoints(points))
        return;
    WriteInputLightingBuffer(info.m_Buffer, points, system->m_Lit.data());
}

// Empties the tables under the lock but releases the objects after it, from local copies of the
// pointers.
void MultithreadCpuWorker::ReleaseAll()
{
    KitArray<CpuSystem*> systems;
    KitArray<BaseProbeSet*> probeSets;
    {
        std::lock_guard<std::mutex> lock(*m_ResultsLock);
        for (CpuSystem* system : m_Systems)
            systems.push_back(system);
        for (BaseProbeSet* probeSet : m_ProbeSets)
            probeSets.push_back(probeSet);
        m_Systems.Free();
        m_ProbeSets.Free();
    }
    for (CpuSystem* system : systems)
        system->Release();
    for (BaseProbeSet* probeSet : probeSets)
        probeSet->Release();
    m_Lights.Free();
    m_Environments.Free();
    m_WorkItems.Free();
    m_Tasks.Free();
}

// Albedo and emission are replaced independently: a part without its flag or buffer keeps its
// former values. Each buffer must cover the system's point count.
void BaseSystem::SetAlbedoData(const SystemAlbedoData& data)
{
    const uint32_t points = m_Input.pointCount;
    if (data.m_HasAlbedo && data.m_AlbedoBuffer != nullptr)
        ReadAlbedoValues(data.m_AlbedoBuffer, points, m_Albedo.data());
    if (data.m_HasEmission && data.m_EmissiveBuffer != nullptr)
        ReadEmissiveValues(data.m_EmissiveBuffer, points, m_Emission.data());
    if (m_UpdateCounter == 0)
        m_UpdateCounter = 1;
}
} // namespace Enlighten
