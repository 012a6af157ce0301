#pragma once
// The shared, reference-counted record of one script class, kept in the
// script manager's registry under the hash of the class identity.
//
// This build holds the class, its script kind, the identity hash and the
// count; the method table and field command lists are added with the script
// method cache.
//
// Identity: "%s:%s:%s" of the class's assembly name, namespace (a nested
// class's is its outermost class's) and nested name (enclosing classes
// outermost first, each followed by "+", then the class's own name); a null
// class is "ClassNotFound". The identity hash is
// MurmurHash2A of the text with the seed 0xd00dd00d.
//
// Counting: created with count 1 (the registry's reference once it is
// registered); each holder retains one. Release drops one and, unless that
// was the last, lets the registry drop its own reference when only it is
// left, so the registry's reference always goes last.
//
// Threads: the count changes atomically. Finding a cache and retaining it
// happen under the registry's lock (GetOrCreateScriptCache), so a release
// on another thread cannot destroy the cache in between. Caches are built on
// the main thread or on a loading thread attached to the runtime.

#include <atomic>
#include <cstdint>
#include <string>

#include "Runtime/Mono/ScriptingTypes.h"

class Object;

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

class MonoScriptCache
{
public:
    // A new cache with count 1 under the "ScriptManager" label; its kind is
    // decided from the class.
    static MonoScriptCache* Create(ScriptingClass* klass, uint32_t identityHash);

    // Adds one and registers the cache when nothing is registered under its
    // hash (with a script manager present).
    void Retain();
    // Drops one; destroys the cache at 0.
    void Release();
    int32_t GetReferenceCount() const { return m_ReferenceCount.load(); }

    ScriptingClass* GetClass() const { return m_Class; }
    int32_t GetScriptKind() const { return m_ScriptKind; }
    uint32_t GetIdentityHash() const { return m_IdentityHash; }

private:
    MonoScriptCache(ScriptingClass* klass, uint32_t identityHash);

    std::atomic<int32_t> m_ReferenceCount{1};
    ScriptingClass* m_Class;
    int32_t m_ScriptKind;
    uint32_t m_IdentityHash;
};

// The kind of a class (see ScriptKind).
int32_t ComputeScriptKind(ScriptingClass* klass);
// The class identity text and its hash.
std::string GetScriptClassIdentifier(ScriptingClass* klass);
uint32_t ComputeScriptClassIdentityHash(const std::string& identifier);

// The cache of the class, from the script manager's registry when one is
// registered under the class identity's hash, else a new one; either way
// with one reference taken for the caller (release it with Release). The
// behaviour, when given, names the object in build messages.
MonoScriptCache* GetOrCreateScriptCache(ScriptingClass* klass, const Object* behaviour);
