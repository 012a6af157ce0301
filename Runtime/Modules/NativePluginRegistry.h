#pragma once
// The native plug-in libraries the engine knows: per library its name, its
// rendering-event callback (run by the graphics device around plug-in
// events) and its audio-effect-definitions query (enumerated by the audio
// system). The list is process-wide and starts empty; nothing in this build
// loads a plug-in library, so the device and the audio system walk an empty
// list unless a host registers one.
//
// At most kMaxNativePlugins libraries, names of at most
// kMaxNativePluginNameLength characters.
//
// Threads: any thread; one mutex guards the list. Callbacks are copied out
// before they run, so a callback may register a library.

#include <cstdint>

enum
{
    kMaxNativePlugins = 64,
    kMaxNativePluginNameLength = 255,
};

// A library's rendering-event callback (event number).
typedef void (*NativePluginRenderingEvent)(int32_t eventID);
// A library's audio effect definitions: fills *definitions with its array
// and returns the count.
typedef int32_t (*NativePluginAudioEffectDefinitions)(void*** definitions);

// Registers a library under its name; a name already registered keeps its
// first record and index. Returns the library's index; -1 (logged) for a
// null, empty or over-long name or a full list.
int32_t RegisterNativePlugin(const char* name, NativePluginRenderingEvent renderingEvent,
                             NativePluginAudioEffectDefinitions audioEffectDefinitions);
int32_t GetNativePluginCount();
// The index of a registered name, -1 when absent.
int32_t FindNativePlugin(const char* name);
// The audio effect definitions of library index: the count (0 for an index
// out of range or a library without the query), *definitions filled.
int32_t GetNativePluginAudioEffectDefinitions(int32_t index, void*** definitions);
// Copies up to maxCount rendering-event callbacks (null for libraries
// without one, so indices match) and returns how many were copied; this is
// the graphics device's plug-in event source.
int32_t CopyNativePluginRenderingEvents(NativePluginRenderingEvent* out, int32_t maxCount);
// Forgets every library (shut-down and tests).
void ClearNativePlugins();
