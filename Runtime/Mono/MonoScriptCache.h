#pragma once
// The shared, reference-counted record of one script class, kept in the
// script manager's registry under the hash of the class identity.
//
// This build holds the class, the identity hash and the count; the method
// table and field command lists are added with the script method cache.
//
// Counting: created with count 1 (the registry's reference once it is
// registered); each holder retains one. Release drops one and, unless that
// was the last, lets the registry drop its own reference when only it is
// left, so the registry's reference always goes last.
//
// Threads: the count changes atomically. A caller that finds a cache in the
// registry and retains it holds the registry's lock across both
// (ScriptingManager::GetScriptCacheMutex), so a release on another thread
// cannot destroy the cache in between.

#include <atomic>
#include <cstdint>

#include "Runtime/Mono/ScriptingTypes.h"

class MonoScriptCache
{
public:
    // A new cache with count 1, under the "ScriptManager" label.
    static MonoScriptCache* Create(ScriptingClass* klass, uint32_t identityHash);

    // Adds one and registers the cache when nothing is registered under its
    // hash (with a script manager present).
    void Retain();
    // Drops one; destroys the cache at 0.
    void Release();
    int32_t GetReferenceCount() const { return m_ReferenceCount.load(); }

    ScriptingClass* GetClass() const { return m_Class; }
    uint32_t GetIdentityHash() const { return m_IdentityHash; }

private:
    MonoScriptCache(ScriptingClass* klass, uint32_t identityHash) : m_Class(klass), m_IdentityHash(identityHash) {}

    std::atomic<int32_t> m_ReferenceCount{1};
    ScriptingClass* m_Class;
    uint32_t m_IdentityHash;
};
