#pragma once
// The two managed float arrays script audio code fills: the filter array
// every OnAudioFilterRead block uses (one mix block of the output's
// channels) and the PCM array a script-filled clip's reader uses. Each is
// kept alive (and in place) by a GC handle and guarded by its own lock;
// a request of another length gets a fresh array for that call.
// Init and destruction on the main thread; the getters on any thread
// attached to the script runtime, under their lock.

#include <cstdint>

#include "Runtime/Mono/ScriptingTypes.h"
#include "Runtime/Threads/Mutex.h"

class ScriptBufferSet
{
public:
    static constexpr int32_t kPCMArrayLength = 4096;

    ScriptBufferSet() = default;
    ~ScriptBufferSet();
    ScriptBufferSet(const ScriptBufferSet&) = delete;
    ScriptBufferSet& operator=(const ScriptBufferSet&) = delete;

    // (Re)creates both arrays for the running System and script runtime;
    // nothing without either.
    void Init();

    ScriptingArray* GetFilterArray(int32_t length);
    ScriptingArray* GetPCMArray(int32_t length);

    Mutex filterLock;
    Mutex pcmLock;

private:
    void Release();

    ScriptingArray* m_PCMArray = nullptr;
    ScriptingGCHandle m_PCMHandle{};
    ScriptingArray* m_FilterArray = nullptr;
    ScriptingGCHandle m_FilterHandle{};
};
