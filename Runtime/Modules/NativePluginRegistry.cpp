/*
 * Records native plug-ins by name in a fixed table and hands out their callbacks by index.
 * Registration appends under the list's mutex, and the other functions take the same mutex to read
 * or empty the table. An index stays valid until ClearNativePlugins, since single records are
 * never removed or moved.
 */
#include "Runtime/Modules/NativePluginRegistry.h"

#include <cstring>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
struct NativePluginRecord
{
    char name[kMaxNativePluginNameLength + 1];
    NativePluginRenderingEvent renderingEvent;
    NativePluginAudioEffectDefinitions audioEffectDefinitions;
};

// Fixed storage: the list needs no allocation, so it is usable before the
// memory manager starts and after it stops.
struct NativePluginList
{
    Mutex mutex;
    NativePluginRecord records[kMaxNativePlugins];
    int32_t count = 0;
};

NativePluginList& GetList()
{
    // Built on first use, so a plug-in can register from a static initialiser whatever the
    // initialisation order.
    static NativePluginList list;
    return list;
}

// The caller must hold the list's mutex. Names match exactly, including case; -1 means not found.
int32_t FindLocked(const NativePluginList& list, const char* name)
{
    for (int32_t i = 0; i < list.count; ++i)
    {
        if (std::strcmp(list.records[i].name, name) == 0)
            return i;
    }
    return -1;
}
}

int32_t RegisterNativePlugin(const char* name, NativePluginRenderingEvent renderingEvent,
                             NativePluginAudioEffectDefinitions audioEffectDefinitions)
{
    if (name == nullptr || name[0] == '\0')
    {
        ErrorString("A native plug-in needs a name to be registered.");
        return -1;
    }
    // A name of exactly the maximum length is accepted, because the record has one more byte for
    // the terminator.
    if (std::strlen(name) > size_t(kMaxNativePluginNameLength))
    {
        ErrorString(FormatString("The native plug-in name '%s' is longer than %d characters.", name,
                                 kMaxNativePluginNameLength));
        return -1;
    }
    NativePluginList& list = GetList();
    Mutex::AutoLock lock(list.mutex);
    const int32_t existing = FindLocked(list, name);
    // Registering a name again returns its first index and ignores the new callbacks, so the first
    // registration wins.
    if (existing >= 0)
        return existing;
    if (list.count == kMaxNativePlugins)
    {
        ErrorString(FormatString("Native plug-in '%s' not registered: at most %d plug-ins can be registered.", name,
                                 kMaxNativePlugins));
        return -1;
    }
    NativePluginRecord& record = list.records[list.count];
    std::memcpy(record.name, name, std::strlen(name) + 1);
    record.renderingEvent = renderingEvent;
    record.audioEffectDefinitions = audioEffectDefinitions;
    // Returns the index before the increment: the first plug-in gets 0 and the count becomes 1.
    return list.count++;
}

int32_t GetNativePluginCount()
{
    NativePluginList& list = GetList();
    Mutex::AutoLock lock(list.mutex);
    return list.count;
}

int32_t FindNativePlugin(const char* name)
{
    if (name == nullptr)
        return -1;
    NativePluginList& list = GetList();
    Mutex::AutoLock lock(list.mutex);
    return FindLocked(list, name);
}

int32_t GetNativePluginAudioEffectDefinitions(int32_t index, void*** definitions)
{
    NativePluginAudioEffectDefinitions query = nullptr;
    {
        // The lock covers just the copy of the pointer, so the plug-in's own code further down
        // runs without the mutex held.
        NativePluginList& list = GetList();
        Mutex::AutoLock lock(list.mutex);
        if (index >= 0 && index < list.count)
            query = list.records[index].audioEffectDefinitions;
    }
    // Cleared before the early return, so a caller who gets 0 for a bad index or a plug-in without
    // definitions finds null here.
    if (definitions != nullptr)
        *definitions = nullptr;
    if (query == nullptr || definitions == nullptr)
        return 0;
    return query(definitions);
}

int32_t CopyNativePluginRenderingEvents(NativePluginRenderingEvent* out, int32_t maxCount)
{
    if (out == nullptr || maxCount <= 0)
        return 0;
    NativePluginList& list = GetList();
    Mutex::AutoLock lock(list.mutex);
    int32_t count = 0;
    // Entry i belongs to plug-in i, and is null where the plug-in registered no rendering event.
    // With 5 plug-ins and room for 2, the first two are copied and 2 is returned.
    for (; count < maxCount && count < list.count; ++count)
        out[count] = list.records[count].renderingEvent;
    return count;
}

void ClearNativePlugins()
{
    NativePluginList& list = GetList();
    Mutex::AutoLock lock(list.mutex);
    // The records' contents stay but are out of reach; indices given out earlier become invalid,
    // and the next registration starts again at 0.
    list.count = 0;
}
