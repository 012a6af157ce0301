#pragma once
// One event of a clip: a script method called by name when playback passes
// the event's time, with at most one argument taken from the event. The
// clip keeps its events in ascending time ("m_Events").
//
// The three firing fields (sender state, state info, clip info) hold the
// firing context only while one handler is prepared and called; they are
// null otherwise. Copying an event copies all ten fields.

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Mesh/CompressedAnimationCurve.h"

class AnimationState;
struct AnimatorStateInfo;
struct AnimatorClipInfo;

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
};
