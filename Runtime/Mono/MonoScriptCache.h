#pragma once
// The shared, reference-counted record of one script class, kept in the
// script manager's registry under the hash of the class identity: the
// class, its script kind and the method table in which every engine
// callback has a fixed slot, filled and checked once per class so that
// per-frame and per-message code only tests a pointer.
//
// Method table: 28 named slots (kScriptMethodSlotCount; 21-27 are the
// animator module's, named by RegisterScriptMethodSlot at its start-up),
// then one slot per numbered engine message (slot 28 + message ID) that
// goes to scripts. Checks run at build time; a rejected method leaves its
// slot empty and logs one script error naming class and method (mode 2052,
// source "Runtime/Mono/MonoScriptCache").
//
// Identity: "%s:%s:%s" of the class's assembly name, namespace (a nested
// class's is its outermost class's) and nested name (enclosing classes
// outermost first, each followed by "+", then the class's own name); a null
// class is "ClassNotFound". The identity hash is
// MurmurHash2A of the text with the seed 0xd00dd00d. The registry is keyed
// by the hash, but a lookup also compares the stored class: a class whose
// identity collides with a registered one's gets a cache of its own that
// is never registered (sharing would run one class's methods on the
// other's instances).
//
// Counting: created with count 1 (the registry's reference once it is
// registered); each holder retains one. Release drops one and, unless that
// was the last, lets the registry drop its own reference when only it is
// left, so the registry's reference always goes last.
//
// Threads: the count changes atomically. Lookup-or-build, retain and
// release run under the registry's lock, so a release on another thread
// cannot destroy a cache that is being handed out. Caches are built on the
// main thread or on a loading thread attached to the runtime. The table
// never changes after the build.

#include <atomic>
#include <cstdint>
#include <string>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Mono/ScriptingTypes.h"

class Object;
class TypeTree;
struct ScriptFieldCommandCache;
struct ScriptFieldCommandList;

// What a class can be used for.
enum ScriptKind : int32_t
{
    kScriptKindMonoBehaviour = 0,    // derives from the engine's MonoBehaviour
    kScriptKindScriptableObject = 1, // derives from ScriptableObject (not MonoBehaviour)
    kScriptKindNotDerived = -2,      // derives from neither
    kScriptKindAbstract = -4,        // abstract class or interface
    kScriptKindGeneric = -6,         // generic type definition or constructed generic type
    kScriptKindClassNotFound = -7,   // no class
    kScriptKindUnknown = -1,         // not decided yet
};
// 0 and 1: an instance can be made.
inline bool IsValidScriptKind(int32_t kind) { return kind == kScriptKindMonoBehaviour || kind == kScriptKindScriptableObject; }
// The warning text of an invalid kind for the class name ("Unknown" when
// empty); "" for the valid kinds and unknown values.
std::string GetScriptKindMessage(int32_t kind, const std::string& className);

// The fixed slots.
enum ScriptMethodSlot : int32_t
{
    kSlotUpdate = 0,
    kSlotLateUpdate = 1,
    kSlotFixedUpdate = 2,
    kSlotAwake = 3,
    kSlotStart = 4,            // not as a coroutine
    kSlotMain = 5,             // not as a coroutine
    kSlotOnRenderObject = 6,
    kSlotOnEnable = 7,
    kSlotOnDisable = 8,
    kSlotOnDisableInternal = 9,
    kSlotCoroutineStart = 10,  // also as a coroutine
    kSlotCoroutineMain = 11,   // also as a coroutine
    kSlotOnRenderImage = 12,
    kSlotOnDrawGizmos = 13,
    kSlotOnGUI = 14,
    kSlotOnValidate = 15,
    kSlotOnSerializeNetworkView = 16,
    kSlotOnNetworkInstantiate = 17,
    kSlotOnDestroy = 18,
    kSlotOnAudioFilterRead = 19,
    kSlotOnDidApplyAnimationProperties = 20,
    kSlotFirstAnimator = 21,   // 21-27: the animator module's state callbacks
    kScriptMethodSlotCount = 28,
};

// One slot: the method (null when empty), the runtime lookup's companion
// byte, and, for the per-frame slots (Update, LateUpdate, FixedUpdate), the
// runtime's unmanaged thunk of the method, so that frames call it without
// the runtime's reflective invoke.
struct ScriptingMethodEntry
{
    ScriptingMethod* method = nullptr;
    uint8_t companion = 0;
    void* thunk = nullptr;

    bool IsEmpty() const { return method == nullptr; }
};

// A slot's own check: the entry to store (an empty one rejects).
typedef ScriptingMethodEntry (*ScriptMethodChecker)(const ScriptingMethodEntry& method, ScriptingClass* klass,
                                                     const Object* behaviour);
// Told the name of every instance method carrying the managed RPC attribute.
typedef void (*RPCMethodCallback)(const char* methodName);

class MonoScriptCache
{
public:
    // A new cache with count 1 under the "ScriptManager" label, built for
    // the class (kind, method table, flags); the behaviour, when given,
    // names the object in build messages.
    static MonoScriptCache* Create(ScriptingClass* klass, uint32_t identityHash, const Object* behaviour = nullptr);

    // Adds one and registers the cache when nothing is registered under its
    // hash (with a script manager present).
    void Retain();
    // Drops one; destroys the cache at 0.
    void Release();
    int32_t GetReferenceCount() const { return m_ReferenceCount.load(); }

    ScriptingClass* GetClass() const { return m_Class; }
    int32_t GetScriptKind() const { return m_ScriptKind; }
    uint32_t GetIdentityHash() const { return m_IdentityHash; }
    bool IsStateMachineBehaviour() const { return m_IsStateMachineBehaviour; }
    bool IsSharedBetweenAnimators() const { return m_IsSharedBetweenAnimators; }

    // The table (empty for an invalid kind); slot 28 + message ID for a
    // message.
    const ScriptingMethodEntry* GetMethods() const { return m_Methods.data(); }
    int32_t GetMethodCount() const { return int32_t(m_Methods.size()); }
    // The slot's entry; an empty one outside the table.
    const ScriptingMethodEntry& GetMethod(int32_t slot) const;

    // The class's script-field command lists (ScriptFieldCommands.h), null
    // until first used; published once by compare-and-swap, freed with the
    // cache.
    std::atomic<ScriptFieldCommandCache*>& GetFieldCommandCacheSlot() { return m_FieldCommands; }
    // One list of that cache per {transfer kind code, references-only},
    // straight where every transfer of an object looks for it: null until
    // the cache was built and its lists handed out here (and for keys the
    // cache has no list of). Kind codes run below 8.
    const ScriptFieldCommandList* GetFieldCommandList(uint8_t kindCode, uint8_t referencesOnly) const
    {
        const uint32_t slot = FieldCommandListSlot(kindCode, referencesOnly);
        return slot < kFieldCommandListSlots ? m_FieldCommandLists[slot].load(std::memory_order_acquire) : nullptr;
    }
    void SetFieldCommandList(uint8_t kindCode, uint8_t referencesOnly, const ScriptFieldCommandList* list)
    {
        const uint32_t slot = FieldCommandListSlot(kindCode, referencesOnly);
        if (slot < kFieldCommandListSlots)
            m_FieldCommandLists[slot].store(list, std::memory_order_release);
    }

    // The type tree of a behaviour of the class (the behaviour's own fields,
    // then the script's), generated from the given behaviour with the given
    // transfer flags on first use and kept for the class (one per set of
    // flags): loading compares a stored layout with it once per class and
    // file type instead of generating a tree per object. Published by
    // compare-and-swap, freed with the cache. The behaviour must have an
    // instance of the class.
    const TypeTree* GetLayoutTree(Object& behaviour, uint32_t flags);

private:
    struct LayoutTree;

    static constexpr uint32_t kFieldCommandListSlots = 16;
    static uint32_t FieldCommandListSlot(uint8_t kindCode, uint8_t referencesOnly)
    {
        return uint32_t(kindCode) * 2u + (referencesOnly != 0 ? 1u : 0u);
    }

    MonoScriptCache(ScriptingClass* klass, uint32_t identityHash);
    ~MonoScriptCache();
    template<class T> friend void ::DeleteWithLabel(T* ptr, int32_t label);
    void Build(const Object* behaviour);

    std::atomic<int32_t> m_ReferenceCount{1};
    ScriptingClass* m_Class;
    dynamic_array<ScriptingMethodEntry> m_Methods;
    int32_t m_ScriptKind;
    uint32_t m_IdentityHash;
    bool m_IsStateMachineBehaviour = false;
    bool m_IsSharedBetweenAnimators = false;
    std::atomic<ScriptFieldCommandCache*> m_FieldCommands{nullptr};
    // Lists inside *m_FieldCommands, which lives as long as the cache.
    std::atomic<const ScriptFieldCommandList*> m_FieldCommandLists[kFieldCommandListSlots] = {};
    std::atomic<LayoutTree*> m_LayoutTrees{nullptr};
};

// The kind of a class (see ScriptKind).
int32_t ComputeScriptKind(ScriptingClass* klass);
// The class identity text and its hash.
std::string GetScriptClassIdentifier(ScriptingClass* klass);
uint32_t ComputeScriptClassIdentityHash(const std::string& identifier);

// The cache of the class, from the script manager's registry when one is
// registered for that class under the class identity's hash, else a new one;
// either way with one reference taken for the caller (release it with
// Release). The behaviour, when given, names the object in build messages.
MonoScriptCache* GetOrCreateScriptCache(ScriptingClass* klass, const Object* behaviour);

// Module start-up, before any cache is built: a slot's name and checker
// (slots 0-27; a null checker keeps the default rules), and the legacy
// networking's RPC callback.
void RegisterScriptMethodSlot(int32_t slot, ScriptMethodChecker checker, const char* name);
void SetRPCMethodCallback(RPCMethodCallback callback);

// The shared parameter check of the slot checkers: exactly count parameters,
// each of System.Object or of a class the expected class derives from.
// Logs the script error and answers false otherwise.
bool CheckMethodParameters(ScriptingMethod* method, ScriptingClass* klass, ScriptingClass* const* expected,
                           int32_t count, const Object* behaviour);

// Tests only: replaces the identity hash (null restores MurmurHash2A), so
// two classes can be made to collide.
void SetScriptClassIdentityHashForTests(uint32_t (*hash)(const std::string& identifier));
