/*
 * Looks up the managed methods and the class the audio code needs and keeps them in one shared
 * table. The first request made while the script runtime runs builds the table and registers
 * BuildCache and CleanupCache, which from then on replace or drop it; callers fetch the pointer,
 * test it and use it at once.
 */
#include "Runtime/Audio/AudioScriptCache.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingLookup.h"

namespace
{
AudioScriptCache* s_Cache = nullptr;
bool s_CallbacksRegistered = false;

void CleanupCache()
{
    if (s_Cache != nullptr)
        TAVIX_DELETE(s_Cache, kMemScriptManager);
    s_Cache = nullptr;
}

void BuildCache()
{
    // The old table is freed before the new one exists, so a pointer kept across a rebuild
    // dangles.
    CleanupCache();
    s_Cache = TAVIX_NEW(AudioScriptCache, kMemScriptManager)();
    s_Cache->invokePCMReaderCallback =
        FindScriptingMethodOrError("TavixEngine.dll", "TavixEngine", "AudioClip", "InvokePCMReaderCallback_Internal");
    s_Cache->invokePCMSetPositionCallback = FindScriptingMethodOrError(
        "TavixEngine.dll", "TavixEngine", "AudioClip", "InvokePCMSetPositionCallback_Internal");
    s_Cache->invokeOnAudioConfigurationChanged = FindScriptingMethodOrError(
        "TavixEngine.dll", "TavixEngine", "AudioSettings", "InvokeOnAudioConfigurationChanged");
    s_Cache->webCamDevice = FindOptionalScriptingClass("TavixEngine.dll", "TavixEngine", "WebCamDevice");
}
}

const AudioScriptCache* GetAudioScriptCache()
{
    if (!IsScriptRuntimeRunning())
        return nullptr;
    if (s_Cache == nullptr)
    {
        BuildCache();
        if (!s_CallbacksRegistered)
        {
            // Unlike the table, this flag survives CleanupCache, so a later build on request does
            // not register the callbacks twice.
            s_CallbacksRegistered = true;
            RegisterScriptingCacheCallbacks(&BuildCache, &CleanupCache);
        }
    }
    return s_Cache;
}

void InvokeOnAudioConfigurationChanged(bool deviceWasChanged)
{
    const AudioScriptCache* cache = GetAudioScriptCache();
    if (cache == nullptr || cache->invokeOnAudioConfigurationChanged == nullptr)
        return;
    ScriptingInvocation invocation(cache->invokeOnAudioConfigurationChanged);
    invocation.Arguments().AddBoolean(deviceWasChanged);
    invocation.Invoke();
}
