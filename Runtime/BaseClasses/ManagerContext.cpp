/*
 * Keeps one static table of manager pointers, with the class expected in each slot beside them.
 * Initialize resolves the expected classes from the slot names, the load functions or
 * SetManagerPtrInContext fill the pointers, and GetManagerFromContext checks the class on the way
 * out. Initialize therefore has to run before managers are loaded or fetched. The table holds
 * plain pointers and deletes nothing, so a destroyed object must be taken out with
 * ForgetManagerInContext.
 */
#include "Runtime/BaseClasses/ManagerContext.h"

#include <cstdio>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/PersistentObjectLoader.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// The position in this list is the slot number, so the order must match the Slot enum; a name
// moved by one place would give its slot the wrong expected class.
const char* const kSlotNames[ManagerContext::kManagerCount] = {
    "PlayerSettings", "InputManager", "TagManager", "AudioManager", "ScriptMapper", "MonoManager",
    "GraphicsSettings", "TimeManager", "DelayedCallManager", "PhysicsManager", "BuildSettings",
    "QualitySettings", "ResourceManager", "NetworkManager", "MasterServerInterface", "NavMeshAreas",
    "Physics2DSettings", "TavixAdsSettings", "ClusterInputManager", "RuntimeInitializeOnLoadManager",
    "CloudWebServicesManager", "TavixAnalyticsManager", "TavixConnectSettings", "SceneSettings",
    "RenderSettings", "LightmapSettings", "NavMeshSettings",
};

// Zero-initialised: empty slots at process start. Expected IDs are -1 until
// Initialize runs (a slot without class hands out nothing).
ManagerContext s_ManagerContext;
struct ManagerContextStaticInit
{
    // Zero passes as a class ID, so zeroed memory alone would not mark a slot as having no class.
    ManagerContextStaticInit()
    {
        for (int32_t i = 0; i < ManagerContext::kManagerCount; ++i)
            s_ManagerContext.m_ManagerClassIDs[i] = kClassIDNone;
    }
} s_ManagerContextStaticInit;

bool s_IsWorldPlaying = true;

inline bool IsValidSlot(int32_t slot)
{
    return slot >= 0 && slot < ManagerContext::kManagerCount;
}

void LogInvalidSlot(int32_t slot)
{
    char buffer[128];
    std::snprintf(buffer, sizeof(buffer), "Manager context slot %d does not exist.", slot);
    ErrorString(buffer);
}

}

// Returns the object without storing it; the caller puts it in the slot. Slot 10, for example, is
// looked up as local identifier 11.
Object* LoadManagerFromFile(const char* path, int32_t slot)
{
    PersistentObjectLoader* loader = GetPersistentObjectLoader();
    if (loader == nullptr)
        return nullptr;
    return InstanceIDToObject(loader->LookupInstanceID(path, int64_t(slot) + 1));
}

ManagerContext& GetManagerContext()
{
    return s_ManagerContext;
}

void ManagerContext::Initialize()
{
    for (int32_t i = 0; i < kManagerCount; ++i)
        s_ManagerContext.m_ManagerClassIDs[i] = kClassIDNone;
    for (int32_t i = 0; i < kManagerCount; ++i)
        s_ManagerContext.m_ManagerClassIDs[i] = Object::StringToClassID(kSlotNames[i]);
}

const char* ManagerContext::GetSlotName(int32_t slot)
{
    return IsValidSlot(slot) ? kSlotNames[slot] : "";
}

namespace
{
// Out of line: the getters run every frame and stay small.
__attribute__((noinline)) void LogWrongManagerClass(int32_t slot, Object& manager)
{
    // Logged once, not per call.
    char buffer[512];
    std::snprintf(buffer, sizeof(buffer),
                  "Manager context slot %d (%s) holds an object of class %s, not of the slot's class.", slot,
                  kSlotNames[slot], manager.GetClassName());
    // The caller has already checked the slot, so indexing the name list here is in range.
    LogMessageOnce(buffer, kLogError, manager.GetInstanceID());
}
}

Object* GetManagerFromContext(int32_t slot)
{
    if (!IsValidSlot(slot))
    {
        LogInvalidSlot(slot);
        return nullptr;
    }
    Object* manager = s_ManagerContext.m_Managers[slot];
    if (manager == nullptr)
        return nullptr;
    const ClassID expected = s_ManagerContext.m_ManagerClassIDs[slot];
    // A class derived from the expected one is accepted. A slot without an expected class refuses
    // any object, even one that was stored there.
    if (expected == kClassIDNone || !IsDerivedFrom(manager->GetClassID(), expected))
    {
        LogWrongManagerClass(slot, *manager);
        return nullptr;
    }
    return manager;
}

// Tests the pointer alone, not its class, so this can be true for a slot where
// GetManagerFromContext gives null.
bool HasManagerInContext(int32_t slot)
{
    return IsValidSlot(slot) && s_ManagerContext.m_Managers[slot] != nullptr;
}

void SetManagerPtrInContext(int32_t slot, Object* manager)
{
    if (!IsValidSlot(slot))
    {
        LogInvalidSlot(slot);
        return;
    }
    // The class is not checked here but on reading, and the previous pointer is overwritten
    // without destroying its object.
    s_ManagerContext.m_Managers[slot] = manager;
}

void ForgetManagerInContext(const Object* object)
{
    // Compares addresses only, without touching the object, and goes on after a match because
    // several slots may hold the same one.
    for (Object*& manager : s_ManagerContext.m_Managers)
    {
        if (manager == object)
            manager = nullptr;
    }
}

std::string LoadEarlyGlobalGameManagers(const char* path)
{
    static const int32_t kEarlySlots[] = {
        ManagerContext::kPlayerSettings, ManagerContext::kInputManager, ManagerContext::kBuildSettings,
        ManagerContext::kGraphicsSettings, ManagerContext::kQualitySettings,
        ManagerContext::kRuntimeInitializeOnLoadManager,
    };
    for (int32_t slot : kEarlySlots)
    {
        Object* manager = LoadManagerFromFile(path, slot);
        // Stored before the check, so after a failure this slot keeps what was read, earlier slots
        // stay filled and later ones are not attempted.
        s_ManagerContext.m_Managers[slot] = manager;
        const ClassID expected = s_ManagerContext.m_ManagerClassIDs[slot];
        if (manager == nullptr || !IsDerivedFrom(manager->GetClassID(), expected))
        {
            char buffer[1024];
            std::snprintf(buffer, sizeof(buffer),
                          "Failed to load %s (internal index #%i).\r\nMost likely data file is corrupted, or built with mismatching\r\neditor and platform support versions.",
                          Object::ClassIDToString(expected), slot);
            return buffer;
        }
    }
    return std::string();
}

bool IsWorldPlaying()
{
    return s_IsWorldPlaying;
}
