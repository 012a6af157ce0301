/*
 * Caches managed class pointers and the event field offsets in file statics, filled on the first
 * request made while the script runtime runs. Both getters take that same path, and the first
 * build also registers the build and cleanup functions as callbacks. Cleanup empties the statics
 * in place, so pointers already handed out keep their address while the contents change.
 */
#include "Runtime/Animation/AnimationScriptingClasses.h"

#include <string>

#include "Runtime/Animation/AnimatorInfo.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingFields.h"
#include "Runtime/Mono/ScriptingLookup.h"

namespace
{
// Set at the end of a build and reset by cleanup, which makes the next getter call build again.
bool s_Built = false;
// Stays true through cleanups, so a later rebuild does not register the callbacks a second time.
bool s_CallbacksRegistered = false;
AnimationScriptingClasses s_Classes;
AnimationEventLayout s_EventLayout;

const char* const kEngineAssembly = "TavixEngine.dll";

void ReportEventField(const char* field)
{
    const std::string message = std::string("The managed AnimationEvent's field ") + field +
                                " does not have the layout the engine writes; animation events cannot be passed to "
                                "handlers taking an AnimationEvent.";
    LogMessage(message.c_str(), 0, "", __LINE__, kLogError, 0);
}

// The offset of a field of the given kind (and, for a value type, byte size
// including the managed header), or -1 after reporting it.
int32_t FindEventField(ScriptingClass* klass, const char* name, int32_t kind, int32_t valueSize = -1)
{
    ScriptingField* field = ScriptingClassGetField(klass, name);
    // A missing field gives a null type and offset -1; the offset test below comes first, so the
    // kind of a null type is not asked for.
    ScriptingType* type = field != nullptr ? ScriptingFieldGetType(field) : nullptr;
    const int32_t offset = field != nullptr ? ScriptingFieldGetOffset(field) : -1;
    bool fits = offset >= 0 && ScriptingTypeGetKind(type) == kind;
    // The instance size counts the 16-byte header: a 36-byte AnimatorStateInfo must report 52 and
    // an 8-byte AnimatorClipInfo 24. The default of -1 skips this check.
    if (fits && valueSize >= 0)
        fits = ScriptingClassGetInstanceSize(ScriptingTypeGetClass(type)) == valueSize + 16;
    if (!fits)
    {
        ReportEventField(name);
        return -1;
    }
    return offset;
}

void BuildEventLayout(ScriptingClass* klass)
{
    // Reset first, so a null class leaves valid false with offsets of 0, which must not be taken
    // for real ones.
    s_EventLayout = AnimationEventLayout{};
    if (klass == nullptr)
        return;
    AnimationEventLayout& l = s_EventLayout;
    // Each lookup runs whatever the earlier ones gave, so one build reports every field that does
    // not fit.
    l.time = FindEventField(klass, "m_Time", kScriptingTypeR4);
    l.functionName = FindEventField(klass, "m_FunctionName", kScriptingTypeString);
    l.stringParameter = FindEventField(klass, "m_StringParameter", kScriptingTypeString);
    l.objectReferenceParameter = FindEventField(klass, "m_ObjectReferenceParameter", kScriptingTypeClass);
    l.floatParameter = FindEventField(klass, "m_FloatParameter", kScriptingTypeR4);
    l.intParameter = FindEventField(klass, "m_IntParameter", kScriptingTypeI4);
    l.messageOptions = FindEventField(klass, "m_MessageOptions", kScriptingTypeI4);
    l.source = FindEventField(klass, "m_Source", kScriptingTypeI4);
    l.legacyState = FindEventField(klass, "m_LegacyState", kScriptingTypeClass);
    l.stateInfo = FindEventField(klass, "m_StateInfo", kScriptingTypeValueType, int32_t(sizeof(AnimatorStateInfo)));
    l.clipInfo = FindEventField(klass, "m_ClipInfo", kScriptingTypeValueType, int32_t(sizeof(AnimatorClipInfo)));
    // One bad field rejects the whole layout: with clipInfo at -1 the other ten offsets may be
    // right, yet valid stays false.
    l.valid = l.time >= 0 && l.functionName >= 0 && l.stringParameter >= 0 && l.objectReferenceParameter >= 0 &&
              l.floatParameter >= 0 && l.intParameter >= 0 && l.messageOptions >= 0 && l.source >= 0 &&
              l.legacyState >= 0 && l.stateInfo >= 0 && l.clipInfo >= 0;
}

void CleanupAnimationScriptingClasses()
{
    s_Classes = AnimationScriptingClasses{};
    s_EventLayout = AnimationEventLayout{};
    s_Built = false;
}

void BuildAnimationScriptingClasses()
{
    // Also run directly as a callback, so it clears the results of an earlier load itself.
    CleanupAnimationScriptingClasses();
    AnimationScriptingClasses& c = s_Classes;
    c.animationEvent = FindScriptingClassOrError(kEngineAssembly, "TavixEngine", "AnimationEvent");
    c.animationState = FindOptionalScriptingClass(kEngineAssembly, "TavixEngine", "AnimationState");
    c.animator = FindOptionalScriptingClass(kEngineAssembly, "TavixEngine", "Animator");
    c.animatorClipInfo = FindOptionalScriptingClass(kEngineAssembly, "TavixEngine", "AnimatorClipInfo");
    c.animatorStateInfo = FindScriptingClassOrError(kEngineAssembly, "TavixEngine", "AnimatorStateInfo");
    c.animatorTransitionInfo = FindScriptingClassOrError(kEngineAssembly, "TavixEngine", "AnimatorTransitionInfo");
    c.animatorControllerPlayable =
        FindOptionalScriptingClass(kEngineAssembly, "TavixEngine.Experimental.Director", "AnimatorControllerPlayable");
    c.humanBone = FindScriptingClassOrError(kEngineAssembly, "TavixEngine", "HumanBone");
    c.skeletonBone = FindScriptingClassOrError(kEngineAssembly, "TavixEngine", "SkeletonBone");
    BuildEventLayout(c.animationEvent);
    // Set even when classes were not found, so their lookups and errors are not repeated on every
    // getter call; their pointers stay as the lookup returned them, and users have to test them.
    s_Built = true;
}
}

const AnimationScriptingClasses* GetAnimationScriptingClasses()
{
    // Tested before the cache, so null is returned while no runtime runs, even if an earlier build
    // is still stored.
    if (!IsScriptRuntimeRunning())
        return nullptr;
    if (!s_Built)
    {
        BuildAnimationScriptingClasses();
        if (!s_CallbacksRegistered)
        {
            s_CallbacksRegistered = true;
            RegisterScriptingCacheCallbacks(&BuildAnimationScriptingClasses, &CleanupAnimationScriptingClasses);
        }
    }
    return &s_Classes;
}

const AnimationEventLayout* GetAnimationEventLayout()
{
    // The class getter is called for its side effect of building the layout. A non-null result
    // only says that a runtime is running; callers must still read valid before using an offset.
    return GetAnimationScriptingClasses() != nullptr ? &s_EventLayout : nullptr;
}
