#pragma once
// The manager context: 27 named slots through which all code finds the game
// managers. Slots 0-22 hold global managers (in "globalgamemanagers" the
// object with local identifier N + 1 is the manager of slot N), 23-26 the
// level managers of the active scene. A slot whose class is not part of this
// build (expected class ID -1) always stays empty.
//
// Main thread only: read and written during start-up, scene loads and
// shutdown; loading happens synchronously (the persistent manager locks for
// itself).

#include <cstdint>
#include <string>

#include "Runtime/BaseClasses/ClassIDs.h"

class Object;

struct ManagerContext
{
    enum Slot : int32_t
    {
        kPlayerSettings = 0,
        kInputManager = 1,
        kTagManager = 2,
        kAudioManager = 3,
        kScriptMapper = 4,
        kMonoManager = 5,
        kGraphicsSettings = 6,
        kTimeManager = 7,
        kDelayedCallManager = 8,
        kPhysicsManager = 9,
        kBuildSettings = 10,
        kQualitySettings = 11,
        kResourceManager = 12,
        kNetworkManager = 13,
        kMasterServerInterface = 14,
        kNavMeshAreas = 15,
        kPhysics2DSettings = 16,
        kTavixAdsSettings = 17,
        kClusterInputManager = 18,
        kRuntimeInitializeOnLoadManager = 19,
        kCloudWebServicesManager = 20,
        kTavixAnalyticsManager = 21,
        kTavixConnectSettings = 22,
        kGlobalManagerCount = 23,
        kSceneSettings = 23,
        kRenderSettings = 24,
        kLightmapSettings = 25,
        kNavMeshSettings = 26,
        kManagerCount = 27,
    };

    // Fills the expected class IDs by class name; once, after RegisterAllClasses.
    static void Initialize();
    // The class name of each slot.
    static const char* GetSlotName(int32_t slot);

    Object* m_Managers[kManagerCount];
    ClassID m_ManagerClassIDs[kManagerCount];
};

ManagerContext& GetManagerContext();

// The slot's manager, or null when the slot is empty. A slot holding an
// object that is not of the slot's class logs an error and gives null, so no
// caller is handed a manager of the wrong type.
Object* GetManagerFromContext(int32_t slot);
inline Object* GetManagerPtrFromContext(int32_t slot) { return GetManagerFromContext(slot); }
inline Object* GetManagerIfExists(int32_t slot) { return GetManagerFromContext(slot); }
bool HasManagerInContext(int32_t slot);
// Stores a manager (null empties the slot).
void SetManagerPtrInContext(int32_t slot, Object* manager);
// Empties every slot that holds the object (called as any object is
// destroyed: a corrupt file can put an object of any class in a slot).
void ForgetManagerInContext(const Object* object);

// Loads the six managers needed before graphics exist (slots 0, 1, 10, 6, 11,
// 19, in that order) from "globalgamemanagers". Returns "" on success, else
// the failure text of the first slot that is missing or of the wrong class.
std::string LoadEarlyGlobalGameManagers(const char* path);
// The object of a managers file at local identifier slot + 1, loaded through
// the persistent object loader; null without a loader or object there.
Object* LoadManagerFromFile(const char* path, int32_t slot);
// LoadGlobalGameManagers, which also needs the assets file's PreloadData,
// is in Runtime/PersistentManager/GlobalGameManagers.h.

// True for the whole run: code that must only run while the game world runs tests it.
bool IsWorldPlaying();
