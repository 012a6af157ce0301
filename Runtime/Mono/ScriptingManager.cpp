/*
 * Builds and searches the tables between native class IDs and managed classes, and keeps a
 * registry of script caches. RebuildClassIDToScriptingClass fills a vector indexed by ID and two
 * sorted vectors for the way back, one by class pointer and one by type pointer, then publishes
 * the manager in s_ClassTablesOwner. The free SystemType functions read through that pointer,
 * while the class ID helpers go through the manager context. The cache registry is independent of
 * the tables and works under its own mutex.
 */
#include "Runtime/Mono/ScriptingManager.h"

#include <algorithm>
#include <atomic>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingObjects.h"

namespace
{
const char kEngineAssembly[] = "TavixEngine.dll";
// Searched in this order; when two namespaces hold the same name, the earlier one wins.
const char* const kWrapperNamespaces[] = {"TavixEngine", "TavixEngine.Audio", "TavixEngine.Experimental.Director"};

ScriptingClass* FindInWrapperNamespaces(const char* className)
{
    for (const char* nameSpace : kWrapperNamespaces)
    {
        if (ScriptingClass* klass = FindScriptingClass(kEngineAssembly, nameSpace, className))
            return klass;
    }
    return nullptr;
}
}

ScriptingManager::ScriptingManager(int32_t memoryLabel, int32_t creationMode)
    : GlobalGameManager(memoryLabel, creationMode)
{
    // The script manager is reachable while it is still being read and
    // awoken: opening its assemblies already looks classes up through it.
    SetManagerPtrInContext(ManagerContext::kMonoManager, this);
}

namespace
{
// The manager whose class tables SystemTypeToClassID reads.
std::atomic<const ScriptingManager*> s_ClassTablesOwner{nullptr};
}

ScriptingManager::~ScriptingManager()
{
    // A local is needed because compare_exchange_strong writes to it on failure. The pointer is
    // cleared only if this manager still owns it, so destroying an older manager leaves a newer
    // one published.
    const ScriptingManager* self = this;
    s_ClassTablesOwner.compare_exchange_strong(self, nullptr);
    // The registry's own references; holders keep theirs.
    Mutex::AutoLock lock(m_ScriptCacheMutex);
    std::map<uint32_t, MonoScriptCache*> caches;
    // Emptying the map before the releases leaves no entry that points to a released cache.
    caches.swap(m_ScriptCaches);
    for (auto& entry : caches)
    {
        if (entry.second != nullptr)
            entry.second->Release();
    }
}

void ScriptingManager::RebuildClassIDToScriptingClass()
{
    std::vector<ClassID> classIDs;
    Object::FindAllDerivedClasses(kClassObject, classIDs, false);
    ClassID highest = 0;
    for (ClassID classID : classIDs)
        highest = std::max(highest, classID);

    // IDs index the vector directly, so IDs 0, 1 and 4 give five slots, with 2 and 3 staying null.
    // Without any IDs there is one null slot.
    m_ClassIDToScriptingClass.assign(classIDs.empty() ? 1 : size_t(highest) + 1, nullptr);
    m_ScriptingClassToClassID.clear();

    // If this class is missing, no wrapper is accepted below and the class table stays all null.
    ScriptingClass* managedObject = FindScriptingClass(kEngineAssembly, "TavixEngine", "Object");
    for (ClassID classID : classIDs)
    {
        ScriptingClass* own = nullptr;
        // Climbs from the class towards the root until a wrapper is found. A class without a
        // wrapper thus gets its base's, but only in this direction: own stays null, so the wrapper
        // still maps back to the base's ID.
        for (ClassID candidate = classID; candidate != kClassIDNone; candidate = Object::GetSuperClassID(candidate))
        {
            const char* name = Object::ClassIDToString(candidate);
            ScriptingClass* klass = name != nullptr ? FindInWrapperNamespaces(name) : nullptr;
            // A class that merely shares the name but does not derive from the managed Object is
            // passed over, and the search goes on with the base.
            if (klass != nullptr && managedObject != nullptr && ScriptingClassHasParent(klass, managedObject))
            {
                m_ClassIDToScriptingClass[size_t(classID)] = klass;
                if (candidate == classID)
                    own = klass;
                break;
            }
            if (candidate == kClassObject)
                break;
        }
        if (own != nullptr)
            m_ScriptingClassToClassID.push_back(ClassAndID(own, classID));
    }

    // These go only into the reverse table, without the check for the managed Object. They are
    // added after the real classes, so a real pair for the same class takes precedence.
    const std::pair<ScriptingClass*, ClassID> pseudo[] = {
        {FindInWrapperNamespaces("Collision"), ClassID(kScriptingClassIDCollision)},
        {FindInWrapperNamespaces("Collision2D"), ClassID(kScriptingClassIDCollision2D)},
        {ScriptingClassFromNameInImage(ScriptingGetCorlibImage(), "System", "Int32"), ClassID(kScriptingClassIDInt32)},
        {ScriptingClassFromNameInImage(ScriptingGetCorlibImage(), "System", "Boolean"),
         ClassID(kScriptingClassIDBoolean)},
        {ScriptingClassFromNameInImage(ScriptingGetCorlibImage(), "System", "Single"), ClassID(kScriptingClassIDSingle)},
    };
    for (const auto& entry : pseudo)
    {
        if (entry.first != nullptr)
            m_ScriptingClassToClassID.push_back(entry);
    }

    // By class address; of several pairs for one class the first added stays.
    std::stable_sort(m_ScriptingClassToClassID.begin(), m_ScriptingClassToClassID.end(),
                     [](const ClassAndID& a, const ClassAndID& b) { return a.first < b.first; });
    // Relies on the stable sort: (B,7), (A,3), (B,9) becomes (A,3), (B,7), (B,9), and unique drops
    // (B,9).
    m_ScriptingClassToClassID.erase(
        std::unique(m_ScriptingClassToClassID.begin(), m_ScriptingClassToClassID.end(),
                    [](const ClassAndID& a, const ClassAndID& b) { return a.first == b.first; }),
        m_ScriptingClassToClassID.end());

    m_ScriptingTypeToClassID.clear();
    for (const ClassAndID& entry : m_ScriptingClassToClassID)
        m_ScriptingTypeToClassID.emplace_back(ScriptingClassGetType(entry.first), entry.second);
    // Type pointers have an order of their own, so the pairs must be sorted again for the binary
    // search in SystemTypeToClassID.
    std::sort(m_ScriptingTypeToClassID.begin(), m_ScriptingTypeToClassID.end());
    m_SystemTypeLayout = managedObject != nullptr ? ScriptingCheckSystemTypeLayout(managedObject)
                                                  : ScriptingSystemTypeLayout();
    // Pairs with the acquire loads below: a thread that sees the pointer also sees the filled
    // tables. On a later rebuild the pointer is already set while the tables change, so no reader
    // may run then.
    s_ClassTablesOwner.store(this, std::memory_order_release);
}

ScriptingClass* ScriptingManager::ClassIDToScriptingClass(ClassID classID) const
{
    // IDs in a gap of the table pass this test and give null from their slot.
    if (classID < 0 || size_t(classID) >= m_ClassIDToScriptingClass.size())
        return nullptr;
    return m_ClassIDToScriptingClass[size_t(classID)];
}

ClassID ScriptingManager::ScriptingClassToClassID(ScriptingClass* klass) const
{
    auto found = std::lower_bound(m_ScriptingClassToClassID.begin(), m_ScriptingClassToClassID.end(), klass,
                                  [](const ClassAndID& entry, ScriptingClass* key) { return entry.first < key; });
    // lower_bound gives the first entry not below the key, which may be another class, so equality
    // has to be checked.
    if (found == m_ScriptingClassToClassID.end() || found->first != klass)
        return kClassIDNone;
    return found->second;
}

ClassID ScriptingManager::SystemTypeToClassID(ScriptingSystemType* type) const
{
    if (type == nullptr)
        return kClassIDNone;
    ScriptingType* read = ScriptingSystemTypeReadType(type, m_SystemTypeLayout);
    // When the type cannot be read directly, the runtime is asked for the class and the class
    // table is searched instead.
    if (read == nullptr)
        return ScriptingClassToClassID(ScriptingClassFromSystemType(type));
    auto found = std::lower_bound(m_ScriptingTypeToClassID.begin(), m_ScriptingTypeToClassID.end(), read,
                                  [](const std::pair<ScriptingType*, ClassID>& entry, ScriptingType* key) {
                                      return entry.first < key;
                                  });
    if (found == m_ScriptingTypeToClassID.end() || found->first != read)
        return kClassIDNone;
    return found->second;
}

ClassID SystemTypeToClassID(ScriptingSystemType* type)
{
    const ScriptingManager* owner = s_ClassTablesOwner.load(std::memory_order_acquire);
    return owner != nullptr ? owner->SystemTypeToClassID(type) : kClassIDNone;
}

ScriptingType* SystemTypeReadType(ScriptingSystemType* type)
{
    const ScriptingManager* owner = s_ClassTablesOwner.load(std::memory_order_acquire);
    // The layout is the one stored by the last rebuild, so the function depends on the tables
    // having been built.
    return owner != nullptr ? ScriptingSystemTypeReadType(type, owner->m_SystemTypeLayout) : nullptr;
}

ScriptingObject* ScriptingManager::CreateInstance(ScriptingClass* klass) const { return ScriptingObjectNew(klass); }

MonoScriptCache* ScriptingManager::FindScriptCache(uint32_t hash)
{
    Mutex::AutoLock lock(m_ScriptCacheMutex);
    auto found = m_ScriptCaches.find(hash);
    // No reference is added for the caller.
    return found != m_ScriptCaches.end() ? found->second : nullptr;
}

void ScriptingManager::RegisterScriptCache(MonoScriptCache* cache)
{
    if (cache == nullptr)
        return;
    Mutex::AutoLock lock(m_ScriptCacheMutex);
    // An unused hash gets a null slot, which is then filled. The count is not raised, although the
    // destructor and ReleaseScriptCache each release a reference, so that reference has to come
    // with the cache. If the hash is taken, the cache is not stored and the reference stays with
    // the caller.
    MonoScriptCache*& entry = m_ScriptCaches[cache->GetIdentityHash()];
    if (entry == nullptr)
        entry = cache;
}

// The cache must not be null. Count check and removal happen under one lock, so FindScriptCache
// cannot return the entry between them.
void ScriptingManager::ReleaseScriptCache(MonoScriptCache* cache)
{
    MonoScriptCache* last = nullptr;
    {
        Mutex::AutoLock lock(m_ScriptCacheMutex);
        auto found = m_ScriptCaches.find(cache->GetIdentityHash());
        // Another cache registered under the same hash is left alone.
        if (found == m_ScriptCaches.end() || found->second != cache)
            return;
        // One reference is the registry's own; a count of 2 means somebody still holds the cache.
        if (found->second->GetReferenceCount() > 1)
            return;
        // Carried out of the block so that the final release runs with the mutex free.
        last = found->second;
        m_ScriptCaches.erase(found);
    }
    // Reaches 0 and destroys the cache, without coming back here.
    last->Release();
}

int32_t ScriptingManager::GetScriptCacheCount()
{
    Mutex::AutoLock lock(m_ScriptCacheMutex);
    return int32_t(m_ScriptCaches.size());
}

ScriptingManager* GetScriptingManagerPtr() { return GetMonoManagerPtr(); }
ScriptingManager& GetScriptingManager() { return GetMonoManager(); }

ScriptingClass* GetScriptingClassForClassID(ClassID classID)
{
    const ScriptingManager* manager = GetScriptingManagerPtr();
    return manager != nullptr ? manager->ClassIDToScriptingClass(classID) : nullptr;
}

ScriptingObject* CreateScriptingObjectForClassID(ClassID classID)
{
    const ScriptingManager* manager = GetScriptingManagerPtr();
    if (manager == nullptr)
        return nullptr;
    // The table entry normally covers the nearest base already; the climb also serves an ID that
    // lies outside the table or has a null entry.
    for (; classID != kClassIDNone; classID = Object::GetSuperClassID(classID))
    {
        if (ScriptingClass* klass = manager->ClassIDToScriptingClass(classID))
            return ScriptingObjectNew(klass);
        if (classID == kClassObject)
            break;
    }
    return nullptr;
}
