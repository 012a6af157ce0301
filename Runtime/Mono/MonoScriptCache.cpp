#include "Runtime/Mono/MonoScriptCache.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Utilities/MurmurHash.h"

namespace
{
const uint32_t kIdentityHashSeed = 0xd00dd00d;

void AppendNestedName(ScriptingClass* klass, std::string& name)
{
    if (ScriptingClass* outer = ScriptingClassGetDeclaringType(klass))
    {
        AppendNestedName(outer, name);
        name += '+';
    }
    name += ScriptingClassGetName(klass);
}
}

int32_t ComputeScriptKind(ScriptingClass* klass)
{
    if (klass == nullptr)
        return kScriptKindClassNotFound;
    if (ScriptingClassIsAbstract(klass) || ScriptingClassIsInterface(klass))
        return kScriptKindAbstract;
    if (ScriptingClassIsGeneric(klass) || ScriptingClassIsInflated(klass))
        return kScriptKindGeneric;
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    if (core.monoBehaviour != nullptr && ScriptingClassHasParent(klass, core.monoBehaviour))
        return kScriptKindMonoBehaviour;
    if (core.scriptableObject != nullptr && ScriptingClassHasParent(klass, core.scriptableObject))
        return kScriptKindScriptableObject;
    return kScriptKindNotDerived;
}

std::string GetScriptClassIdentifier(ScriptingClass* klass)
{
    if (klass == nullptr)
        return "ClassNotFound";
    // A nested class's namespace is its outermost class's.
    ScriptingClass* outermost = klass;
    while (ScriptingClass* outer = ScriptingClassGetDeclaringType(outermost))
        outermost = outer;
    std::string identifier = ScriptingClassGetAssemblyName(klass);
    identifier += ':';
    identifier += ScriptingClassGetNamespace(outermost);
    identifier += ':';
    AppendNestedName(klass, identifier);
    return identifier;
}

uint32_t ComputeScriptClassIdentityHash(const std::string& identifier)
{
    return MurmurHash2A(identifier.data(), identifier.size(), kIdentityHashSeed);
}

MonoScriptCache::MonoScriptCache(ScriptingClass* klass, uint32_t identityHash)
    : m_Class(klass), m_ScriptKind(ComputeScriptKind(klass)), m_IdentityHash(identityHash)
{
}

MonoScriptCache* MonoScriptCache::Create(ScriptingClass* klass, uint32_t identityHash)
{
    return TAVIX_NEW(MonoScriptCache, kMemScriptManager)(klass, identityHash);
}

void MonoScriptCache::Retain()
{
    m_ReferenceCount.fetch_add(1);
    if (ScriptingManager* manager = GetScriptingManagerPtr())
        manager->RegisterScriptCache(this);
}

void MonoScriptCache::Release()
{
    if (m_ReferenceCount.fetch_sub(1) - 1 == 0)
    {
        TAVIX_DELETE(this, kMemScriptManager);
        return;
    }
    if (ScriptingManager* manager = GetScriptingManagerPtr())
        manager->ReleaseScriptCache(m_IdentityHash);
}

MonoScriptCache* GetOrCreateScriptCache(ScriptingClass* klass, const Object*)
{
    const uint32_t hash = ComputeScriptClassIdentityHash(GetScriptClassIdentifier(klass));
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (manager == nullptr)
    {
        // No registry: a cache of the caller's own.
        MonoScriptCache* cache = MonoScriptCache::Create(klass, hash);
        return cache;
    }
    Mutex::AutoLock lock(manager->GetScriptCacheMutex());
    if (MonoScriptCache* found = manager->FindScriptCache(hash))
    {
        found->Retain();
        return found;
    }
    // Count 1 is the caller's; Retain adds the registry's and registers it.
    MonoScriptCache* cache = MonoScriptCache::Create(klass, hash);
    cache->Retain();
    return cache;
}
