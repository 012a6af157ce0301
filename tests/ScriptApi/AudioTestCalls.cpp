// The audio tests' engine side (TavixEngine.Tests.AudioFakes): recorders in
// front of AudioSource's Play and PlayOneShot, switched on by a test and
// otherwise passing the call to the engine's own function (the runtime binds
// a call once, so they stay registered for the whole run); a clip made by
// the engine; and the by-name calls the audio code makes into scripts, from
// the test's thread or from a second attached one.
#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "artifacts/generated/common/runtime/InternalCallPrototypes.h"
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Audio/AudioScriptCache.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingGC.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/ScriptingThreads.h"
#include "Runtime/Utilities/StringUtilities.h"
#include "tests/ScriptApi/TestInternalCalls.h"

namespace
{
// The Play and PlayOneShot recorders read this without taking s_LogMutex, which is why it is
// atomic. While it is false they forward to the engine and the log stays as it is.
std::atomic<bool> s_Recording{false};
std::mutex s_LogMutex;
// One line per recorded call, each ended by '\n', in the order the calls took the lock. Guarded by
// s_LogMutex.
std::string s_Log;

void RecordAudioCall(const std::string& call)
{
    std::lock_guard<std::mutex> lock(s_LogMutex);
    s_Log += call;
    s_Log += '\n';
}

// Registered under the engine's own call name, so its parameters have to stay those of
// AudioSource_Play. While recording, the source is not touched and does not appear in the log: a
// delay of 0 gives just "Play 0".
void PlaySource(ScriptingObject* self, uint64_t delay)
{
    if (!s_Recording)
        return AudioSource_Play(self, delay);
    // The cast fits the argument to %llu, since uint64_t is unsigned long on some platforms.
    RecordAudioCall(FormatString("Play %llu", static_cast<unsigned long long>(delay)));
}

void PlayOneShot(ScriptingObject* self, ScriptingObject* clip, float volumeScale)
{
    if (!s_Recording)
        return AudioSource_PlayOneShot(self, clip, volumeScale);
    // %g drops trailing zeros, so a clip at volume 1.0f logs "PlayOneShot clip 1" and a null clip
    // at 0.5f logs "PlayOneShot null 0.5". Tests compare against that text.
    RecordAudioCall(FormatString("PlayOneShot %s %g", clip != nullptr ? "clip" : "null", volumeScale));
}

void SetRecording(ScriptingBool recording)
{
    // Clearing and switching happen under one lock. The log is cleared in both directions, so
    // calls not yet taken are lost when recording is switched off; take them first.
    std::lock_guard<std::mutex> lock(s_LogMutex);
    s_Log.clear();
    s_Recording = recording;
}

ScriptingString* TakeAudioCalls()
{
    std::string calls;
    {
        std::lock_guard<std::mutex> lock(s_LogMutex);
        // The swap empties the log in the same step that reads it, so a call recorded meanwhile
        // lands in the next take. The managed string is made after the lock is released, which
        // keeps recorders on other threads from waiting for it.
        calls.swap(s_Log);
    }
    return ScriptingStringNew(calls.c_str());
}

ScriptingObject* NewClip()
{
    Object* clip = Object::Produce(kClassAudioClip, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault);
    return clip != nullptr ? GetOrCreateScriptingWrapper(clip) : nullptr;
}

// The class name of what the call raised, or "".
ScriptingString* Raised(const ScriptingInvocation& invocation)
{
    // An empty result means that the call returned normally, so a test can compare one string for
    // both outcomes.
    if (invocation.exception == nullptr)
        return ScriptingStringNew("");
    ScriptingClass* klass = ScriptingObjectGetClass(reinterpret_cast<ScriptingObject*>(invocation.exception));
    return ScriptingStringNew(ScriptingClassGetName(klass));
}

ScriptingString* InvokeReader(ScriptingObject* clip, ScriptingArray* data)
{
    ScriptingInvocation invocation(GetAudioScriptCache()->invokePCMReaderCallback);
    invocation.object = clip;
    // The exception is handed back as a class name instead of being logged, so an expected raise
    // leaves no log message.
    invocation.logException = false;
    invocation.Arguments().AddArray(reinterpret_cast<ScriptingObject*>(data));
    invocation.Invoke();
    return Raised(invocation);
}

ScriptingString* InvokeSetPosition(ScriptingObject* clip, int32_t position)
{
    ScriptingInvocation invocation(GetAudioScriptCache()->invokePCMSetPositionCallback);
    invocation.object = clip;
    invocation.logException = false;
    invocation.Arguments().AddInt(position);
    invocation.Invoke();
    return Raised(invocation);
}

ScriptingString* InvokeConfigurationChanged(ScriptingBool deviceWasChanged)
{
    // Unlike the two clip callbacks, no object is set here: the call concerns the audio system as
    // a whole and not one clip.
    ScriptingInvocation invocation(GetAudioScriptCache()->invokeOnAudioConfigurationChanged);
    invocation.logException = false;
    invocation.Arguments().AddBoolean(deviceWasChanged);
    invocation.Invoke();
    return Raised(invocation);
}

// The reader invoked by name from a second thread attached to the runtime,
// as the sound library's threads call it. The clip and array are held by
// strong handles while the thread runs.
struct ReaderCalls
{
    std::thread thread;
    // Set after the last call but before the thread detaches, so true does not mean that the
    // thread has ended; the join is still needed.
    std::atomic<bool> done{false};
    std::atomic<int32_t> raised{0};
    // Handles are used because the collector does not look into this natively allocated struct for
    // references.
    ScriptingGCHandle clip;
    ScriptingGCHandle data;
};
// Null between runs. There is room for one run at a time: StartReaderCalls overwrites the pointer,
// so FinishReaderCalls has to come before the next start.
ReaderCalls* s_ReaderCalls = nullptr;

void StartReaderCalls(ScriptingObject* clip, ScriptingArray* data, int32_t count)
{
    s_ReaderCalls = new ReaderCalls();
    // Both handles must exist before the thread starts, as its first pass already reads them.
    s_ReaderCalls->clip = ScriptingGCHandleNew(clip);
    s_ReaderCalls->data = ScriptingGCHandleNew(reinterpret_cast<ScriptingObject*>(data));
    ScriptingMethod* method = GetAudioScriptCache()->invokePCMReaderCallback;
    ScriptingDomain* domain = ScriptingGetDomain();
    s_ReaderCalls->thread = std::thread([method, domain, count, calls = s_ReaderCalls] {
        // A native thread has to be attached before it touches managed objects, and it detaches as
        // its last step. With a count of 0 it attaches, sets done and detaches, and the run
        // finishes with 0 raised.
        ScriptingThread* attached = ScriptingThreadAttach(domain);
        for (int32_t i = 0; i < count; ++i)
        {
            ScriptingInvocation invocation(method);
            invocation.object = ScriptingGCHandleGetTarget(calls->clip);
            invocation.logException = false;
            invocation.Arguments().AddArray(ScriptingGCHandleGetTarget(calls->data));
            invocation.Invoke();
            // A raise is counted and the loop goes on, so 100 calls that all raise give 100.
            if (invocation.exception != nullptr)
                ++calls->raised;
        }
        calls->done = true;
        ScriptingThreadDetach(attached);
    });
}

// Never blocks, so a test can poll it while doing other work on its own thread. It is also true
// when no run was started.
ScriptingBool ReaderCallsDone()
{
    return s_ReaderCalls == nullptr || s_ReaderCalls->done;
}

// Joins the thread; how many of its calls raised.
int32_t FinishReaderCalls()
{
    // -1 tells "no run" apart from 0, a run in which nothing raised.
    if (s_ReaderCalls == nullptr)
        return -1;
    // The join comes first: until the thread has ended it may still use the handles and the struct
    // freed below. The count is copied out before the delete for the same reason.
    s_ReaderCalls->thread.join();
    const int32_t raised = s_ReaderCalls->raised;
    ScriptingGCHandleFree(s_ReaderCalls->clip);
    ScriptingGCHandleFree(s_ReaderCalls->data);
    delete s_ReaderCalls;
    s_ReaderCalls = nullptr;
    return raised;
}

struct Call
{
    const char* name;
    const void* function;
};

// The names have the form Namespace.Class::Method. The casts drop the function types, so the
// compiler cannot check a row against its managed declaration; change both sides together.
const Call kCalls[] = {
    {"TavixEngine.AudioSource::Play", reinterpret_cast<const void*>(&PlaySource)},
    {"TavixEngine.AudioSource::PlayOneShot", reinterpret_cast<const void*>(&PlayOneShot)},
    {"TavixEngine.Tests.AudioFakes::SetRecording", reinterpret_cast<const void*>(&SetRecording)},
    {"TavixEngine.Tests.AudioFakes::TakeCalls", reinterpret_cast<const void*>(&TakeAudioCalls)},
    {"TavixEngine.Tests.AudioFakes::NewClip", reinterpret_cast<const void*>(&NewClip)},
    {"TavixEngine.Tests.AudioFakes::InvokeReader", reinterpret_cast<const void*>(&InvokeReader)},
    {"TavixEngine.Tests.AudioFakes::InvokeSetPosition", reinterpret_cast<const void*>(&InvokeSetPosition)},
    {"TavixEngine.Tests.AudioFakes::InvokeConfigurationChanged",
     reinterpret_cast<const void*>(&InvokeConfigurationChanged)},
    {"TavixEngine.Tests.AudioFakes::StartReaderCalls", reinterpret_cast<const void*>(&StartReaderCalls)},
    {"TavixEngine.Tests.AudioFakes::ReaderCallsDone", reinterpret_cast<const void*>(&ReaderCallsDone)},
    {"TavixEngine.Tests.AudioFakes::FinishReaderCalls", reinterpret_cast<const void*>(&FinishReaderCalls)},
};
}

// As the runtime binds a call once, this has to run before a script first calls Play or
// PlayOneShot, or the recorders are not reached.
void RegisterAudioTestCalls()
{
    for (const Call& call : kCalls)
        ScriptingAddInternalCall(call.name, call.function);
}
