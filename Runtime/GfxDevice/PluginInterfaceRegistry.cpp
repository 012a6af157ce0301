/*
 * Keeps a process-wide map from 128-bit identifiers to interface pointers and hands plug-ins a C
 * function table whose two entries forward to it. The start-up callback creates the map and then
 * registers the graphics interface; the shutdown callback deletes the map but not what its
 * pointers refer to. Calls made while the map does not exist find nothing and store nothing. One
 * mutex guards both the map pointer and the contents.
 */
#include "Runtime/GfxDevice/PluginInterfaceRegistry.h"

#include <map>
#include <utility>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

namespace
{
// Orders by the high half and looks at the low half on a tie, so {1, 9} comes before {2, 0}.
struct GUIDLess
{
    bool operator()(const PluginInterfaceGUID& a, const PluginInterfaceGUID& b) const
    {
        return a.high != b.high ? a.high < b.high : a.low < b.low;
    }
};

typedef std::map<PluginInterfaceGUID, void*, GUIDLess,
                 StlAllocator<std::pair<const PluginInterfaceGUID, void*>, kMemPermanent>>
    InterfaceMap;

Mutex s_Mutex;
InterfaceMap* s_Interfaces = nullptr;
constexpr int32_t kPluginRenderer = 4;  // none

void* GetInterfaceEntry(PluginInterfaceGUID guid)
{
    return PluginInterfaceRegistry::GetInterface(guid);
}

void RegisterInterfaceEntry(PluginInterfaceGUID guid, void* ptr)
{
    PluginInterfaceRegistry::RegisterInterface(guid, ptr);
}

PluginInterfaces s_PluginInterfaces = {&GetInterfaceEntry, &RegisterInterfaceEntry};

GraphicsPluginInterface s_GraphicsInterface = {
    [] { return kPluginRenderer; },
    [](PluginGraphicsDeviceEventCallback callback) { GlobalCallbacks::Get().gfxDeviceEvent.Register(callback); },
    [](PluginGraphicsDeviceEventCallback callback) { GlobalCallbacks::Get().gfxDeviceEvent.Unregister(callback); },
};

RuntimeInitializeAndCleanup s_Registration([](void*) { CreatePluginInterfaceRegistry(); },
                                           [](void*) { DestroyPluginInterfaceRegistry(); }, 0);
}

void* PluginInterfaceRegistry::GetInterface(PluginInterfaceGUID guid)
{
    Mutex::AutoLock lock(s_Mutex);
    if (s_Interfaces == nullptr)
        return nullptr;
    const InterfaceMap::const_iterator found = s_Interfaces->find(guid);
    return found != s_Interfaces->end() ? found->second : nullptr;
}

void PluginInterfaceRegistry::RegisterInterface(PluginInterfaceGUID guid, void* ptr)
{
    Mutex::AutoLock lock(s_Mutex);
    // emplace leaves an existing entry alone, so a second registration under the same identifier
    // is dropped without a report.
    if (s_Interfaces != nullptr)
        s_Interfaces->emplace(guid, ptr);
}

PluginInterfaces* PluginInterfaceRegistry::GetPluginInterfaces()
{
    Mutex::AutoLock lock(s_Mutex);
    return s_Interfaces != nullptr ? &s_PluginInterfaces : nullptr;
}

void CreatePluginInterfaceRegistry()
{
    {
        // The lock ends with this block because RegisterInterface below takes the same mutex
        // itself.
        Mutex::AutoLock lock(s_Mutex);
        if (s_Interfaces != nullptr)
            return;
        s_Interfaces = TAVIX_NEW(InterfaceMap, kMemPermanent)();
    }
    PluginInterfaceRegistry::RegisterInterface(kGraphicsPluginInterfaceGUID, &s_GraphicsInterface);
}

void DestroyPluginInterfaceRegistry()
{
    Mutex::AutoLock lock(s_Mutex);
    TAVIX_DELETE(s_Interfaces, kMemPermanent);
    // Null marks the registry as gone: lookups return null again and a later create builds a new
    // map.
    s_Interfaces = nullptr;
}
