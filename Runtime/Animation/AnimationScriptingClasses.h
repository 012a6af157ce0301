#pragma once
// The animation code's managed classes of the engine assembly, looked up by
// name once the script assemblies are loaded (rebuilt with every load,
// released when the runtime shuts down): "AnimationEvent",
// "AnimatorStateInfo", "AnimatorTransitionInfo", "HumanBone" and
// "SkeletonBone" with an error when missing; "AnimationState", "Animator",
// "AnimatorClipInfo" and "AnimatorControllerPlayable"
// (TavixEngine.Experimental.Director) quietly.
//
// The managed AnimationEvent's fields are looked up by name too, and checked
// against what native code writes into them; a mismatch logs one error
// naming the field, and events then cannot be handed to handlers that take
// an AnimationEvent.
//
// Main thread.

#include <cstdint>

#include "Runtime/Mono/ScriptingTypes.h"

struct AnimationScriptingClasses
{
    ScriptingClass* animationEvent;
    ScriptingClass* animationState;
    ScriptingClass* animator;
    ScriptingClass* animatorClipInfo;
    ScriptingClass* animatorStateInfo;
    ScriptingClass* animatorTransitionInfo;
    ScriptingClass* animatorControllerPlayable;
    ScriptingClass* humanBone;
    ScriptingClass* skeletonBone;
};

// Byte offsets of the managed AnimationEvent's fields in an instance (the
// 16-byte header included); valid only when the layout checked.
struct AnimationEventLayout
{
    bool valid;
    int32_t time;
    int32_t functionName;
    int32_t stringParameter;
    int32_t objectReferenceParameter;
    int32_t floatParameter;
    int32_t intParameter;
    int32_t messageOptions;
    int32_t source;
    int32_t legacyState;
    int32_t stateInfo;
    int32_t clipInfo;
};

// Null while no script runtime runs.
const AnimationScriptingClasses* GetAnimationScriptingClasses();
const AnimationEventLayout* GetAnimationEventLayout();
