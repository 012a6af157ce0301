#include "Runtime/Mono/ScriptRuntime.h"

#include <pthread.h>

#include <clocale>
#include <cstdlib>
#include <vector>

#include <mono/jit/jit.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/mono-config.h>
#include <mono/metadata/mono-debug.h>

#include "Runtime/BaseClasses/ScriptingWrapperSeam.h"
#include "Runtime/GarbageCollector/GarbageCollectorScripting.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/HotInternalCalls.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingGC.h"
#include "Runtime/Mono/ScriptingGarbageCollectorHooks.h"
#include "Runtime/Mono/ScriptingLiveness.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingSeams.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Scripting/ScriptingStringSeam.h"
#include "Runtime/VirtualFileSystem/MappedReadGuard.h"

namespace
{
enum RuntimeState
{
    kNotStarted,
    kRunning,
    kShutDown,
};
RuntimeState s_State = kNotStarted;
MonoDomain* s_RootDomain = nullptr;
pthread_t s_RuntimeThread;
std::string s_ManagedFolder;
// The scripts' configuration file in the managed folder (none is shipped).
const char* const kScriptConfigurationFileName = "Scripts.config";
// The runtime keeps the argument vector it is given.
std::vector<char*> s_Arguments;

ScriptingStringPtr StringNew(const char* utf8) { return ScriptingStringNew(utf8); }
const ScriptingStringFunctions kStringFunctions = {&StringNew};

// Wrappers are held by pinned strong handles whatever the caller asks.
uint32_t WrapperHandleNew(void* wrapper, bool) { return ScriptingGCHandleNew(static_cast<ScriptingObject*>(wrapper)); }
void WrapperHandleFree(uint32_t handle) { ScriptingGCHandleFree(handle); }
void WrapperSetCachedPtr(void* wrapper, Object* native)
{
    ScriptingObjectSetCachedPtr(static_cast<ScriptingObject*>(wrapper), native);
}
void WrapperSetInstanceID(void* wrapper, InstanceID instanceID)
{
    ScriptingObjectSetInstanceID(static_cast<ScriptingObject*>(wrapper), instanceID);
}
const ScriptingWrapperFunctions kWrapperFunctions = {&WrapperHandleNew, &WrapperHandleFree, &WrapperSetCachedPtr,
                                                     &WrapperSetInstanceID};

void InstallSeams()
{
    Seam<ScriptingStringFunctions>() = kStringFunctions;
    Seam<ScriptingWrapperFunctions>() = kWrapperFunctions;
    Seam<GarbageCollectorScriptingHooks>() = GetScriptingGarbageCollectorHooks();
    InstallScriptingSeams();
}

void UninstallSeams()
{
    Seam<ScriptingStringFunctions>() = ScriptingStringFunctions{};
    Seam<ScriptingWrapperFunctions>() = ScriptingWrapperFunctions{};
    Seam<GarbageCollectorScriptingHooks>() = GarbageCollectorScriptingHooks{};
    UninstallScriptingSeams();
}
}

bool InitializeScriptRuntime(const char* managedFolder, const char*, int argc, const char* const* argv)
{
    if (s_State != kNotStarted)
    {
        ErrorString(s_State == kRunning ? "The script runtime is running already."
                                        : "The script runtime cannot start again after it was shut down.");
        return false;
    }
    // Internal calls cost a fifth with the preemptive suspend mode; it must
    // be chosen before the runtime starts. An explicit choice in the
    // environment stays.
    setenv("MONO_THREADS_SUSPEND", "preemptive", 0);
    // The runtime raises signals for null references and thread suspension;
    // handlers installed before it (crash reporters, sanitizers) are chained.
    mono_set_signal_chaining(true);
    mono_debug_init(MONO_DEBUG_FORMAT_MONO);
    mono_config_parse(nullptr);
    s_ManagedFolder = managedFolder != nullptr ? managedFolder : "";
    // References between the game's assemblies resolve from their folder.
    if (!s_ManagedFolder.empty())
        mono_set_assemblies_path(s_ManagedFolder.c_str());
    // The runtime converts text by the environment's locale; numbers in
    // native text stay in the "C" form whatever the user's locale ("1.5").
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");

    ScriptingLivenessTrackStatics();
    s_RootDomain = mono_jit_init_version("Corvan Root Domain", "v4.0.30319");
    if (s_RootDomain == nullptr)
    {
        ErrorString("The script runtime could not start its root domain.");
        s_State = kShutDown;
        return false;
    }
    // The class library starts its configuration system (XML serialization
    // and diagnostics read it) from the domain's configuration file, and
    // fails without one. The scripts ship none: the file named here need not
    // exist, and the runtime's machine-wide defaults apply.
    const std::string configurationBase = s_ManagedFolder.empty() ? std::string(".") : s_ManagedFolder;
    mono_domain_set_config(s_RootDomain, configurationBase.c_str(),
                           (configurationBase + "/" + kScriptConfigurationFileName).c_str());
    s_State = kRunning;
    s_RuntimeThread = pthread_self();
    // The runtime's bus-error handler replaced the archive read guard's when
    // that was installed first: a view of an archive cut short would end the
    // process. The guard goes in front again and forwards what it does not
    // handle to the runtime.
    InstallMappedReadGuard();

    s_Arguments.clear();
    for (int i = 0; i < argc && argv != nullptr; ++i)
        s_Arguments.push_back(const_cast<char*>(argv[i]));
    if (!s_Arguments.empty())
        mono_runtime_set_main_args(int(s_Arguments.size()), s_Arguments.data());

    // The runtime refuses registrations before it runs.
    if (Seam<ScriptRuntimeSeams>().registerInternalCalls != nullptr)
        Seam<ScriptRuntimeSeams>().registerInternalCalls();
    RegisterHotInternalCallsWithoutTransition();
    InstallSeams();
    return true;
}

void ShutdownScriptRuntime()
{
    if (s_State != kRunning)
        return;
    if (GetLogEntryHook() == &ExtractLogStackTrace)
        SetLogEntryHook(nullptr);
    UninstallSeams();
    CleanupScriptingCaches();
    FreeCoreScriptingClasses();
    mono_jit_cleanup(s_RootDomain);
    s_RootDomain = nullptr;
    ScriptingLivenessStopTracking();
    s_State = kShutDown;
}

bool IsScriptRuntimeRunning() { return s_State == kRunning; }
const std::string& GetScriptRuntimeManagedFolder() { return s_ManagedFolder; }
ScriptingDomain* GetScriptRuntimeRootDomain() { return s_RootDomain; }

ScriptingDomain* GetScriptingDomainOfCurrentThread()
{
    if (s_RootDomain != nullptr && pthread_equal(pthread_self(), s_RuntimeThread))
        return s_RootDomain;
    return mono_domain_get();
}

void ScriptingAddInternalCall(const char* name, const void* function)
{
    if (s_State != kRunning)
    {
        ErrorString("Internal calls are registered only while the script runtime runs.");
        return;
    }
    mono_add_internal_call(name, function);
}
