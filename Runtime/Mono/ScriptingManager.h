#pragma once
// The tables that join engine classes to managed classes, and the registry
// of script class caches. ScriptingManager has no class of its own in the
// type registry: the script manager is the MonoManager (class 116,
// MonoManager.h), manager-context slot 5, which adds the script assemblies.
//
// Class table: for every registered class ID, the managed wrapper class (the
// class of the same name in "TavixEngine", "TavixEngine.Audio" or
// "TavixEngine.Experimental.Director" that derives from TavixEngine.Object),
// or that of the nearest base class that has one. Reverse table: managed
// class -> class ID, for classes that have their own entry, plus the pseudo
// IDs of a few value and record types (kScriptingPseudoClassIDs).
//
// Threads: the tables are built and read on the main thread (the loading
// thread reads them while the main thread does not rebuild). The script
// cache registry is guarded by its own lock and may be used from the
// loading thread.

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoScriptSet.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingTypes.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Threads/Mutex.h"

class MonoScriptCache;

// Pseudo class IDs of the reverse table.
enum ScriptingPseudoClassID : int32_t
{
    kScriptingClassIDInt32 = 100000,
    kScriptingClassIDBoolean = 100001,
    kScriptingClassIDSingle = 100002,
    kScriptingClassIDCollision = 100004,
    kScriptingClassIDCollision2D = 100007,
};

class ScriptingManager : public GlobalGameManager
{
public:
    // Stores itself in context slot 5.
    ScriptingManager(int32_t memoryLabel, int32_t creationMode);
    ~ScriptingManager() override;

    // Rebuilds both tables from the type registry and the loaded assemblies.
    virtual void RebuildClassIDToScriptingClass();

    // The class table's entry; null for an ID outside the table.
    ScriptingClass* ClassIDToScriptingClass(ClassID classID) const;
    // The class ID of exactly this class (binary search), or -1.
    ClassID ScriptingClassToClassID(ScriptingClass* klass) const;
    // The same for the class a System.Type object stands for; a run-time
    // type object is looked up without the runtime's API (no GC mode switch),
    // so the per-frame component lookups can afford it.
    ClassID SystemTypeToClassID(ScriptingSystemType* type) const;
    // A new instance of the class, no constructor run; null for null.
    ScriptingObject* CreateInstance(ScriptingClass* klass) const;

    // Script class caches by identity hash.
    MonoScriptCache* FindScriptCache(uint32_t hash);
    // Inserts the cache unless another is registered under its hash.
    void RegisterScriptCache(MonoScriptCache* cache);
    // When this cache is the one registered under its hash and has no
    // holder left (count at most 1), it is erased and its last reference
    // released; otherwise nothing happens.
    void ReleaseScriptCache(MonoScriptCache* cache);
    int32_t GetScriptCacheCount();
    Mutex& GetScriptCacheMutex() { return m_ScriptCacheMutex; }

    const MonoScriptSet& GetScripts() const { return m_Scripts; }
    MonoScriptSet& GetScripts() { return m_Scripts; }
    // The core-library classes native code uses (built with the assemblies).
    const CommonScriptingClasses& GetCommonScriptingClasses() const { return m_CommonClasses; }

protected:
    MonoScriptSet m_Scripts;
    CommonScriptingClasses m_CommonClasses = {};

private:
    friend ScriptingType* SystemTypeReadType(ScriptingSystemType* type);

    typedef std::pair<ScriptingClass*, ClassID> ClassAndID;

    std::vector<ScriptingClass*> m_ClassIDToScriptingClass;
    std::vector<ClassAndID> m_ScriptingClassToClassID;
    // The same pairs by the classes' type pointers, for SystemTypeToClassID.
    std::vector<std::pair<ScriptingType*, ClassID>> m_ScriptingTypeToClassID;
    ScriptingSystemTypeLayout m_SystemTypeLayout;
    std::map<uint32_t, MonoScriptCache*> m_ScriptCaches;
    Mutex m_ScriptCacheMutex;
};

// The class tables' owner's SystemTypeToClassID, reached without the manager
// context's checked lookup (it costs more than the lookup itself):
// kClassIDNone while no script manager has built its tables.
ClassID SystemTypeToClassID(ScriptingSystemType* type);
// The type a run-time type object stands for, read the same way; null for
// another kind of Type object or while no script manager has built its
// tables (callers then ask the runtime).
ScriptingType* SystemTypeReadType(ScriptingSystemType* type);

// The script manager of context slot 5, seen as ScriptingManager (null
// when there is none).
ScriptingManager* GetScriptingManagerPtr();
ScriptingManager& GetScriptingManager();
// The managed wrapper class registered for a class ID, or null.
ScriptingClass* GetScriptingClassForClassID(ClassID classID);
// A new managed object (no constructor run) of the wrapper class of the
// class ID, or of its nearest base class that has one; null when none does.
ScriptingObject* CreateScriptingObjectForClassID(ClassID classID);
