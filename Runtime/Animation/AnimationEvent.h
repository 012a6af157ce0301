#pragma once
// One event of a clip: a script method called by name when playback passes
// the event's time, with at most one argument taken from the event. The
// clip keeps its events in ascending time ("m_Events").
//
// The three firing fields (sender state, state info, clip info) hold the
// firing context only while one handler is prepared and called; they are
// null otherwise. Copying an event copies all ten fields.
//
// Stored (an element of "m_Events", no version): "time" ("float"),
// "functionName" and "data" ("string"), "objectReferenceParameter"
// ("PPtr<Object>"), "floatParameter" ("float"), "intParameter" and
// "messageOptions" ("int"). The remap visits the object parameter only.

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Mesh/CompressedAnimationCurve.h"
#include "Runtime/Mono/ScriptingTypes.h"
#include "Runtime/Serialize/TransferPPtr.h"

class AnimationState;
struct AnimatorStateInfo;
struct AnimatorClipInfo;
class Component;

struct AnimationEvent
{
    float time = 0.0f;
    CurvePathString functionName;
    CurvePathString data;
    PPtr<Object> objectReferenceParameter;
    float floatParameter = 0.0f;
    int32_t intParameter = 0;
    int32_t messageOptions = 0;
    AnimationState* senderState = nullptr;
    AnimatorStateInfo* stateInfo = nullptr;
    AnimatorClipInfo* clipInfo = nullptr;

    static const char* GetTypeString() { return "AnimationEvent"; }
    // time, two string counts, the reference, three numbers.
    static constexpr size_t kMinimumStoredSize = 36;
    static constexpr bool kMightContainPPtr = true;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(time, "time");
        transfer.Transfer(functionName, "functionName");
        transfer.Transfer(data, "data");
        transfer.Transfer(objectReferenceParameter, "objectReferenceParameter");
        transfer.Transfer(floatParameter, "floatParameter");
        transfer.Transfer(intParameter, "intParameter");
        transfer.Transfer(messageOptions, "messageOptions");
    }
};

// Calls the handlers of one event on the script behaviours of the target's
// game object: every behaviour (enabled or not, in component order) whose
// script has a method of the event's name, with the argument its one
// parameter asks for (none, float, int, string, a new managed
// AnimationEvent, an engine object of a fitting class, an enumeration);
// immediate destruction is refused during each call, an exception is logged
// against the behaviour, an enumerator returned is started as a coroutine.
// The event holds the firing context while each handler is prepared. False
// (nothing called) when the game object is not active in the hierarchy.
// Main thread.
bool FireAnimationEvent(AnimationEvent& event, Component& target, AnimationState* senderState,
                        AnimatorStateInfo* stateInfo, AnimatorClipInfo* clipInfo);

// The managed copy of an event: its time, both strings (new script
// strings), the object parameter's script object (null when it names no live
// or loadable object), the numbers, the source (1 with a sender state, else
// 2 with clip information, else 0), the state information and the clip
// information (CopyAnimatorClipInfoToScripting), zero where the context has
// none. Fill writes into a managed AnimationEvent (references through the
// runtime's write barrier); false when the managed layout did not check.
bool FillScriptingAnimationEvent(const AnimationEvent& event, ScriptingObject* managedEvent);
// A new managed AnimationEvent filled from the event; null when none can be made.
ScriptingObject* CreateScriptingAnimationEvent(const AnimationEvent& event);
