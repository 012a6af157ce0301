#include "Runtime/Mono/MonoScriptCache.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Mono/ScriptingManager.h"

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
