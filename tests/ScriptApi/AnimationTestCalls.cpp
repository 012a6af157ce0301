// The animation tests' natives: four of the Animator's natives wrapped so
// that each call is recorded (read by TavixEngine.Tests.AnimatorFakes, for
// the managed members' own tests) before it reaches the real one, the
// native side of managed curves, and the clip-list change an event handler
// makes (AnimationEventFixtures.cs).
#include <cstdio>
#include <string>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Mono/NativeValueBindings.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "artifacts/generated/common/runtime/InternalCallPrototypes.h"
#include "tests/ScriptApi/TestInternalCalls.h"

namespace
{
// Calls sit here in the order they were made, shared by the four wrappers below. The text grows
// until TakeAnimatorCalls empties it, so calls a test doesn't take are still there for the next
// one.
std::string s_AnimatorCalls;

void RecordAnimatorCall(const std::string& call)
{
    // The separator goes between entries only: "hash a" followed by "int b 3" reads "hash a|int b
    // 3", with no '|' at either end.
    if (!s_AnimatorCalls.empty())
        s_AnimatorCalls += '|';
    s_AnimatorCalls += call;
}

// A null name is written as the word null, so in the record it looks the same as a string holding
// "null".
std::string Text(ScriptingString* name)
{
    return name != nullptr ? ScriptingStringToUTF8(name) : std::string("null");
}

int32_t StringToHash(ScriptingString* name)
{
    // Recorded before the real native runs, so the entry is there whatever that call then does.
    RecordAnimatorCall("hash " + Text(name));
    return Animator_StringToHash(name);
}

void Play(ScriptingObject* self, int32_t hash, int32_t layer, float time)
{
    char buffer[96];
    // The cast makes a negative hash print as eight hex digits: hash -1, layer 0, time 0.5 gives
    // "play FFFFFFFF 0 0.5". The longest text is well under the 96 bytes.
    std::snprintf(buffer, sizeof(buffer), "play %08X %d %g", uint32_t(hash), layer, double(time));
    RecordAnimatorCall(buffer);
    Animator_Play(self, hash, layer, time);
}

void SetBool(ScriptingObject* self, ScriptingString* name, ScriptingBool value)
{
    RecordAnimatorCall("bool " + Text(name) + (value ? " true" : " false"));
    Animator_SetBoolString(self, name, value);
}

void SetInteger(ScriptingObject* self, ScriptingString* name, int32_t value)
{
    RecordAnimatorCall("int " + Text(name) + " " + std::to_string(value));
    Animator_SetIntegerString(self, name, value);
}

ScriptingString* TakeAnimatorCalls()
{
    std::string calls;
    // The swap empties the shared record as it is taken, so a second take straight after returns
    // an empty string.
    calls.swap(s_AnimatorCalls);
    return ScriptingStringNew(calls.c_str());
}

int32_t NativeKeyCount(ScriptingObject* curve)
{
    const AnimationCurve* native = static_cast<const AnimationCurve*>(ScriptingObjectGetNativeHandle(curve));
    // -1 marks a curve object without a native side, apart from a curve that has 0 keys.
    return native != nullptr ? native->GetKeyCount() : -1;
}

float NativeKeyValue(ScriptingObject* curve, int32_t index)
{
    const AnimationCurve* native = static_cast<const AnimationCurve*>(ScriptingObjectGetNativeHandle(curve));
    // The handle is tested first, then the range, so GetKey only sees an existing index. A key
    // whose value is -1 can't be told from a refused index.
    return native != nullptr && index >= 0 && index < native->GetKeyCount() ? native->GetKey(index).value : -1.0f;
}

int32_t LiveCurveCount()
{
    return GetScriptAnimationCurveCount();
}

void ClearClipEvents(int32_t clipID)
{
    if (AnimationClip* clip = dynamic_object_cast<AnimationClip>(FindLiveObject(clipID)))
        clip->GetEvents().clear();
}
}

void RegisterAnimationTestCalls()
{
    // The cast to a plain pointer drops the signature, so each function's parameters must match
    // the managed declaration by hand. The first four take the Animator's own native names; they
    // call the real functions directly in C++, not by registered name, so they don't come back to
    // themselves.
    ScriptingAddInternalCall("TavixEngine.Animator::StringToHash", reinterpret_cast<const void*>(&StringToHash));
    ScriptingAddInternalCall("TavixEngine.Animator::Play", reinterpret_cast<const void*>(&Play));
    ScriptingAddInternalCall("TavixEngine.Animator::SetBoolString", reinterpret_cast<const void*>(&SetBool));
    ScriptingAddInternalCall("TavixEngine.Animator::SetIntegerString", reinterpret_cast<const void*>(&SetInteger));
    ScriptingAddInternalCall("TavixEngine.Tests.AnimatorFakes::TakeCalls", reinterpret_cast<const void*>(&TakeAnimatorCalls));
    ScriptingAddInternalCall("TavixEngine.Tests.AnimatorFakes::NativeKeyCount", reinterpret_cast<const void*>(&NativeKeyCount));
    ScriptingAddInternalCall("TavixEngine.Tests.AnimatorFakes::NativeKeyValue", reinterpret_cast<const void*>(&NativeKeyValue));
    ScriptingAddInternalCall("TavixEngine.Tests.AnimatorFakes::LiveCurveCount", reinterpret_cast<const void*>(&LiveCurveCount));
    ScriptingAddInternalCall("TavixEngine.Tests.Probe::ClearClipEvents", reinterpret_cast<const void*>(&ClearClipEvents));
}
