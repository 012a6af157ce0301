// Firing a clip's animation events: the events a span of clip time covers,
// and the script calls of one event with the argument each handler's
// parameter asks for.

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationScriptingClasses.h"
#include "Runtime/Animation/AnimatorInfo.h"
#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/GameObject/Component.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingMethods.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"

namespace
{
// How the event reaches a handler.
enum EventArgument
{
    // The handler takes no parameter, so nothing of the event is passed.
    kEventArgumentNone,
    kEventArgumentFloat,
    kEventArgumentInt,
    // The event's data string is passed as a new script string.
    kEventArgumentString,
    // The whole event is passed as a new managed copy, including the firing context held at that
    // moment.
    kEventArgumentEvent,
    // An engine object is passed; the argument may be null when the event's reference finds no
    // object.
    kEventArgumentObject,
    // The event's intParameter is passed as the enumeration's value.
    kEventArgumentEnum,
    // The method exists but cannot take this event: an error is logged and nothing is called.
    kEventArgumentUnsupported,
};

// Copies raw bytes into a managed object, for plain values only. References go through
// StoreReferenceAt, because a raw copy would bypass the runtime's write barrier.
void StoreAt(ScriptingObject* object, int32_t offset, const void* value, size_t size)
{
    std::memcpy(reinterpret_cast<uint8_t*>(object) + offset, value, size);
}

void StoreReferenceAt(ScriptingObject* object, int32_t offset, ScriptingObject* value)
{
    ScriptingObjectStoreReference(object, reinterpret_cast<uint8_t*>(object) + offset, value);
}

// Tells whether an object went away while handlers ran (they may destroy
// the clip, the target or its game object): through the object's event
// list when the engine keeps one, else by looking the object up again.
class DestructionWatch
{
public:
    // The ID is copied while the object is certainly alive, since Alive may have to look it up
    // after the object is gone.
    explicit DestructionWatch(Object& object) : m_Object(object), m_ID(object.GetInstanceID())
    {
        // The choice is made once and kept, so that Alive and the destructor follow the same route
        // as the constructor even if the event manager changes meanwhile.
        m_Watching = GetEventManager() != nullptr;
        if (m_Watching)
            object.AddEvent(&DestructionWatch::OnEvent, this);
    }
    ~DestructionWatch()
    {
        // After destruction m_Object refers to dead memory, so the callback is removed only while
        // the object still exists.
        if (m_Watching && !m_Destroyed)
            m_Object.RemoveEvent(&DestructionWatch::OnEvent, this);
    }
    // The object's event list holds this watch's address as user data. A copy would not be
    // registered itself, yet its destructor would remove the original's entry.
    DestructionWatch(const DestructionWatch&) = delete;
    DestructionWatch& operator=(const DestructionWatch&) = delete;

    // The look-up compares the address as well as the ID, so another object found under the same
    // ID does not count as this one. The reference is not read here, only its address is taken.
    bool Alive() const { return m_Watching ? !m_Destroyed : FindLiveObject(m_ID) == &m_Object; }

private:
    static void OnEvent(void* userData, Object*, int32_t eventKind)
    {
        // Other event kinds reach the same callback and must leave the flag alone.
        if (eventKind == kWillDestroyEvent)
            static_cast<DestructionWatch*>(userData)->m_Destroyed = true;
    }

    Object& m_Object;
    InstanceID m_ID;
    bool m_Watching = false;
    bool m_Destroyed = false;
};

// What a handler's parameter asks for, found once per script class and
// method name (the look-ups by name cost more than the call).
struct EventHandler
{
    const void* scriptClass;       // the behaviour's script cache, else its instance's class
    // The cache owns its copy of the name, because an entry outlives the event that first asked
    // for it.
    CurvePathString functionName;
    ScriptingMethod* method;       // null: the class has no such method
    EventArgument argument;        // kEventArgumentObject: an Object subclass
    // Null when the method takes no parameter or more than one.
    ScriptingClass* parameter;
    bool parameterIsEnum;
};

// A small cache, emptied when the assemblies load again; it starts over when
// full (event names come from files).
constexpr size_t kMaxEventHandlers = 256;
typedef std::vector<EventHandler, StlAllocator<EventHandler, kMemAnimation>> EventHandlerList;
// Created at the first look-up and again after each clearing; null means there is no cache at
// present.
EventHandlerList* s_EventHandlers = nullptr;
// Stays true when the list is deleted, so the clearing callbacks are registered once and not with
// each new list.
bool s_EventHandlerCallbacksRegistered = false;

// Drops the classes and methods cached from the loaded assemblies. Any reference returned by
// FindEventHandler is invalid afterwards.
void ClearEventHandlers()
{
    if (s_EventHandlers != nullptr)
        TAVIX_DELETE(s_EventHandlers, kMemAnimation);
    s_EventHandlers = nullptr;
}

// Derives the argument kind from the method's signature alone, so the result holds for every event
// of that name on that class. What depends on the single event, the class of its object, is left
// to ChooseArgument.
EventHandler Classify(const void* scriptClass, ScriptingMethod* method, const char* functionName)
{
    EventHandler handler{scriptClass, functionName, method, kEventArgumentUnsupported, nullptr, false};
    // A missing method is a result worth caching too: behaviours without a handler are then
    // skipped without another look-up by name.
    if (method == nullptr)
        return handler;
    const int32_t count = ScriptingMethodGetParamCount(method);
    if (count == 0)
    {
        handler.argument = kEventArgumentNone;
        return handler;
    }
    // Two or more parameters leave the kind unsupported while the method stays set, so firing logs
    // an error instead of passing over the behaviour silently.
    if (count > 1)
        return handler;
    ScriptingClass* parameter = ScriptingClassFromType(ScriptingMethodGetParamType(method, 0));
    handler.parameter = parameter;
    handler.parameterIsEnum = parameter != nullptr && ScriptingClassIsEnum(parameter);
    const CommonScriptingClasses& common = GetScriptingManager().GetCommonScriptingClasses();
    const AnimationScriptingClasses* classes = GetAnimationScriptingClasses();
    ScriptingClass* objectClass = GetCoreScriptingClasses().object;
    // Float, int, string and the managed event need the exact class, while an object parameter may
    // be a subclass. A parameter matching none of the tests keeps the unsupported kind set at the
    // start.
    if (parameter == nullptr)
        handler.argument = kEventArgumentUnsupported;
    else if (parameter == common.single)
        handler.argument = kEventArgumentFloat;
    else if (parameter == common.int32)
        handler.argument = kEventArgumentInt;
    else if (parameter == common.string)
        handler.argument = kEventArgumentString;
    else if (classes != nullptr && parameter == classes->animationEvent)
        handler.argument = kEventArgumentEvent;
    else if (objectClass != nullptr && ScriptingClassIsSubclassOf(parameter, objectClass))
        handler.argument = kEventArgumentObject;
    else if (handler.parameterIsEnum)
        handler.argument = kEventArgumentEnum;
    return handler;
}

// Finds the cached entry for a class and method name, or makes it. The reference points into the
// vector: the next look-up may grow or empty the list, so callers copy what they need before
// running script code.
const EventHandler& FindEventHandler(MonoBehaviour& behaviour, ScriptingObject* instance,
                                     const CurvePathString& functionName)
{
    if (s_EventHandlers == nullptr)
    {
        s_EventHandlers = TAVIX_NEW(EventHandlerList, kMemAnimation)();
        if (!s_EventHandlerCallbacksRegistered)
        {
            s_EventHandlerCallbacksRegistered = true;
            RegisterScriptingCacheCallbacks(&ClearEventHandlers, &ClearEventHandlers);
        }
    }
    // The key is a plain address that is compared and not followed. Behaviours sharing a script
    // cache share their entries.
    const void* scriptClass = behaviour.GetScriptCache();
    if (scriptClass == nullptr)
        scriptClass = ScriptingObjectGetClass(instance);
    for (const EventHandler& handler : *s_EventHandlers)
    {
        if (handler.scriptClass == scriptClass && handler.functionName == functionName)
            return handler;
    }
    // With 256 entries stored, the next new pair empties the list and becomes its only entry.
    // Memory stays bounded, and handlers still in use are simply classified again.
    if (s_EventHandlers->size() >= kMaxEventHandlers)
        s_EventHandlers->clear();
    s_EventHandlers->push_back(
        Classify(scriptClass, behaviour.FindMethod(functionName.c_str()), functionName.c_str()));
    return s_EventHandlers->back();
}

// What a call needs of a handler, kept apart from the cache (a handler's own
// events may start the cache over).
struct HandlerCall
{
    ScriptingMethod* method;
    EventArgument argument;
    ScriptingClass* parameter;
    bool parameterIsEnum;
};

// The argument for this event; object is the event's object parameter when
// the handler takes an object of its class.
EventArgument ChooseArgument(const HandlerCall& handler, const AnimationEvent& event, Object*& object)
{
    // For other kinds the classification is final and object keeps the caller's null.
    if (handler.argument != kEventArgumentObject)
        return handler.argument;
    object = InstanceIDToObject(event.objectReferenceParameter.GetInstanceID());
    // A reference that finds nothing does not prevent the call: the handler runs with a null
    // argument.
    if (object == nullptr)
        return kEventArgumentObject;
    // The test uses the class registered for the object's class ID, not the class of its script
    // wrapper.
    ScriptingClass* registered = GetScriptingClassForClassID(object->GetClassID());
    if (registered != nullptr && ScriptingClassIsSubclassOf(registered, handler.parameter))
        return kEventArgumentObject;
    // The object does not fit the parameter, so the caller must not pass it on.
    object = nullptr;
    return handler.parameterIsEnum ? kEventArgumentEnum : kEventArgumentUnsupported;
}

// Used for signatures that cannot be served, for objects of an unfitting class, and when no
// managed event could be made.
void LogUnsupportedHandler(ScriptingMethod* method, MonoBehaviour& behaviour)
{
    const std::string message = std::string("Failed to call AnimationEvent ") + ScriptingMethodGetName(method) +
                                " of class " + behaviour.GetScriptClassName() +
                                ".\nThe function must have either 0 or 1 parameters and the parameter can only be: "
                                "string, float, int, enum, Object and AnimationEvent.";
    LogMessage(message.c_str(), 0, "", __LINE__, kLogError, behaviour.GetInstanceID());
}

// The three pointers are borrowed from whoever fires the event. Left in place they could outlive
// the state they point to, and a later copy of the event would read through them.
void ClearFiringContext(AnimationEvent& event)
{
    event.senderState = nullptr;
    event.stateInfo = nullptr;
    event.clipInfo = nullptr;
}

// Calls one behaviour's handler, or logs why it cannot be called.
void CallHandler(AnimationEvent& event, MonoBehaviour& behaviour, ScriptingObject* instance, const HandlerCall& handler)
{
    ScriptingMethod* method = handler.method;
    Object* object = nullptr;
    // May set object as a side effect, which the object case below relies on.
    const EventArgument argument = ChooseArgument(handler, event, object);
    ScriptingInvocation invocation(method);
    invocation.object = instance;
    invocation.objectInstanceID = behaviour.GetInstanceID();
    switch (argument)
    {
        case kEventArgumentNone:
            break;
        case kEventArgumentFloat:
            invocation.Arguments().AddFloat(event.floatParameter);
            break;
        case kEventArgumentInt:
            invocation.Arguments().AddInt(event.intParameter);
            break;
        case kEventArgumentEnum:
            invocation.Arguments().AddEnum(event.intParameter);
            break;
        case kEventArgumentString:
            // The length is passed explicitly, so the string does not end early at an embedded
            // zero character.
            invocation.Arguments().AddObject(
                reinterpret_cast<ScriptingObject*>(ScriptingStringNewWithLength(event.data.data(), event.data.size())));
            break;
        case kEventArgumentObject:
            invocation.Arguments().AddObject(object != nullptr ? GetOrCreateScriptingWrapper(object) : nullptr);
            break;
        case kEventArgumentEvent:
        {
            // Reads the firing context from the event, so the three pointers must already be set
            // here.
            ScriptingObject* managed = CreateScriptingAnimationEvent(event);
            if (managed == nullptr)
            {
                LogUnsupportedHandler(method, behaviour);
                return;
            }
            invocation.Arguments().AddObject(managed);
            break;
        }
        case kEventArgumentUnsupported:
            // This return and the one for a failed managed event come before the destruction guard
            // is set, so there is nothing to restore on these paths.
            LogUnsupportedHandler(method, behaviour);
            return;
    }
    // Handlers may fire events themselves: the guard is restored, not cleared.
    const bool previous = GetDisableImmediateDestruction();
    SetDisableImmediateDestruction(true);
    // Taken before the call, because the handler may destroy the behaviour and its memory must not
    // be read afterwards.
    const InstanceID behaviourID = behaviour.GetInstanceID();
    ScriptingObject* result = invocation.Invoke();
    SetDisableImmediateDestruction(previous);
    // The coroutine needs its behaviour: if the handler destroyed it, the result is dropped.
    // Comparing the address ensures that the ID still names this very behaviour.
    if (result != nullptr && FindLiveObject(behaviourID) == &behaviour)
        behaviour.StartCoroutineIfEnumerator(method, result);
}
}

// Copies the record but clears a clip ID that finds no object, so scripts see no clip instead of a
// dangling ID. The other fields are kept unchanged.
AnimatorClipInfo CopyAnimatorClipInfoToScripting(const AnimatorClipInfo& info)
{
    AnimatorClipInfo copy = info;
    if (InstanceIDToObject(info.clipInstanceID) == nullptr)
        copy.clipInstanceID = 0;
    return copy;
}

bool FillScriptingAnimationEvent(const AnimationEvent& event, ScriptingObject* managed)
{
    const AnimationEventLayout* layout = GetAnimationEventLayout();
    // Checked before the first write: on failure the managed object is left untouched.
    if (managed == nullptr || layout == nullptr || !layout->valid)
        return false;
    StoreAt(managed, layout->time, &event.time, sizeof(float));
    StoreReferenceAt(managed, layout->functionName, reinterpret_cast<ScriptingObject*>(ScriptingStringNewWithLength(
                                                        event.functionName.data(), event.functionName.size())));
    StoreReferenceAt(managed, layout->stringParameter,
                     reinterpret_cast<ScriptingObject*>(ScriptingStringNewWithLength(event.data.data(), event.data.size())));
    StoreReferenceAt(managed, layout->objectReferenceParameter,
                     GetOrCreateScriptingWrapper(InstanceIDToObject(event.objectReferenceParameter.GetInstanceID())));
    StoreAt(managed, layout->floatParameter, &event.floatParameter, sizeof(float));
    StoreAt(managed, layout->intParameter, &event.intParameter, sizeof(int32_t));
    StoreAt(managed, layout->messageOptions, &event.messageOptions, sizeof(int32_t));
    // The sender state takes precedence: an event with both a sender state and clip information
    // gives 1, one with clip information alone gives 2.
    const int32_t source = event.senderState != nullptr ? 1 : (event.clipInfo != nullptr ? 2 : 0);
    StoreAt(managed, layout->source, &source, sizeof(int32_t));
    // No legacy animation component exists here: a sender state never has a
    // script object.
    StoreReferenceAt(managed, layout->legacyState, nullptr);
    const AnimatorStateInfo stateInfo = event.stateInfo != nullptr ? *event.stateInfo : AnimatorStateInfo();
    // The whole native structure is written at one offset, so the managed structure must have the
    // same size and field order. The same holds for the clip information below; changing either
    // side alone would corrupt neighbouring fields.
    StoreAt(managed, layout->stateInfo, &stateInfo, sizeof(stateInfo));
    const AnimatorClipInfo clipInfo =
        event.clipInfo != nullptr ? CopyAnimatorClipInfoToScripting(*event.clipInfo) : AnimatorClipInfo();
    StoreAt(managed, layout->clipInfo, &clipInfo, sizeof(clipInfo));
    return true;
}

ScriptingObject* CreateScriptingAnimationEvent(const AnimationEvent& event)
{
    const AnimationScriptingClasses* classes = GetAnimationScriptingClasses();
    if (classes == nullptr || classes->animationEvent == nullptr)
        return nullptr;
    ScriptingObject* managed = ScriptingObjectNew(classes->animationEvent);
    // A partly usable object is not handed out: if filling fails, the new object is left to the
    // garbage collector.
    return FillScriptingAnimationEvent(event, managed) ? managed : nullptr;
}

namespace
{
// eventAt answers the event as its list holds it now (null once it is gone):
// a handler may change the list, which moves its elements.
template<class EventAt>
bool FireAnimationEventWatched(EventAt eventAt, GameObject& gameObject, const DestructionWatch& gameObjectWatch,
                               AnimationState* senderState, AnimatorStateInfo* stateInfo, AnimatorClipInfo* clipInfo)
{
    // The active state is read once here. A handler that deactivates the game object does not stop
    // the behaviours after it from being called.
    if (!gameObject.IsActive())
        return false;
    AnimationEvent* event = eventAt();
    // The component count is read on each turn, since a handler may add or remove components.
    for (int32_t i = 0; event != nullptr && i < gameObject.GetComponentCount(); ++i)
    {
        // The class ID check is what makes the cast below valid.
        if (gameObject.GetComponentClassIDAtIndex(i) != kClassMonoBehaviour)
            continue;
        MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(gameObject.GetComponentAtIndex(i));
        // A behaviour without a managed instance has nothing to call the method on.
        ScriptingObject* instance = behaviour.GetInstance();
        if (instance == nullptr)
            continue;
        const EventHandler& found = FindEventHandler(behaviour, instance, event->functionName);
        const HandlerCall handler{found.method, found.argument, found.parameter, found.parameterIsEnum};
        if (handler.method == nullptr)
            continue;
        // Set again for each behaviour, because the context is cleared after every call and the
        // event may by then lie at another address.
        event->senderState = senderState;
        event->stateInfo = stateInfo;
        event->clipInfo = clipInfo;
        CallHandler(*event, behaviour, instance, handler);
        // The old pointer may dangle after the call, so the event is fetched again before it is
        // touched. Null ends the loop through its condition.
        event = eventAt();
        if (event != nullptr)
            ClearFiringContext(*event);
        // A handler may destroy the game object itself: the walk ends there.
        if (!gameObjectWatch.Alive())
            break;
    }
    // Tells that the object was active, not that a handler was found: it is also true when no
    // behaviour has the method.
    return true;
}
}

bool FireAnimationEvent(AnimationEvent& event, Component& target, AnimationState* senderState,
                        AnimatorStateInfo* stateInfo, AnimatorClipInfo* clipInfo)
{
    GameObject* gameObject = target.GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
        return false;
    const DestructionWatch watch(*gameObject);
    // The event is answered by its fixed address, so the caller must keep it alive and in place
    // until all handlers have run.
    return FireAnimationEventWatched([&event] { return &event; }, *gameObject, watch, senderState, stateInfo,
                                     clipInfo);
}

// Fires the events between two clip times in playing order. The direction and the order of the two
// times choose one of four cases: forward or reverse, each straight or wrapped round the clip's
// end. Straight spans leave out the previous time and include the current one, so consecutive
// spans do not fire a shared boundary twice.
void AnimationClip::FireAnimationEvents(Component& target, AnimatorStateInfo* stateInfo, AnimatorClipInfo* clipInfo,
                                        bool reverse, float previousTime, float currentTime)
{
    const float p = previousTime;
    const float c = currentTime;
    // Equal times are an empty span, not a full loop.
    if (p == c)
        return;
    // The count is taken once; a handler may still change the list (or
    // destroy the clip, the target or its game object): every step reads the
    // event as the list holds it now, never past its current end, and firing
    // stops when the clip, the target or its game object is gone.
    const int32_t n = int32_t(m_Events.size());
    GameObject* gameObject = target.GetGameObjectPtr();
    if (n == 0 || gameObject == nullptr)
        return;
    const DestructionWatch clipWatch(*this);
    const DestructionWatch targetWatch(target);
    const DestructionWatch gameObjectWatch(*gameObject);
    // Reads a member of the clip, so it may be called only while the clip is alive.
    auto size = [this] { return int32_t(m_Events.size()); };
    auto fire = [&](int32_t index) {
        auto eventAt = [&]() -> AnimationEvent* {
            // The order of the tests matters: the clip must be known to be alive before its list
            // is read.
            return clipWatch.Alive() && index < size() ? &m_Events[size_t(index)] : nullptr;
        };
        // The result is ignored: an inactive game object makes this event do nothing but does not
        // end the span. No sender state exists on this path, so managed events get source 2 or 0.
        FireAnimationEventWatched(eventAt, *gameObject, gameObjectWatch, nullptr, stateInfo, clipInfo);
        return clipWatch.Alive() && targetWatch.Alive() && gameObjectWatch.Alive();
    };
    // Forward without wrapping. From 0.2 to 0.5 with events at 0.2, 0.3, 0.5 and 0.6, those at 0.3
    // and 0.5 fire, and 0.6 ends the loop.
    if (!reverse && p < c)
    {
        for (int32_t i = 0; i < n && i < size(); ++i)
        {
            const float time = m_Events[size_t(i)].time;
            if (time > c)
                break;
            // When fire answers false the clip itself may be gone, so the method returns at once;
            // even the loop condition would read its list.
            if (time > p && !fire(i))
                return;
        }
    }
    else if (!reverse)
    {
        // Forward past the end: first the tail after the previous time, then the start up to the
        // current time. From 0.9 to 0.1 with events at 0.05, 0.5 and 0.95, the order is 0.95, then
        // 0.05.
        for (int32_t i = 0; i < n && i < size(); ++i)
        {
            if (m_Events[size_t(i)].time > p && !fire(i))
                return;
        }
        for (int32_t i = 0; i < n && i < size(); ++i)
        {
            if (m_Events[size_t(i)].time < c && !fire(i))
                return;
        }
    }
    else if (c < p)
    {
        // Reverse without wrapping, walking from the last event down. From 0.5 to 0.2 with events
        // at 0.2, 0.3 and 0.5, the order is 0.3, then 0.2.
        for (int32_t i = n - 1; i >= 0; --i)
        {
            // The list may have shrunk since the count was taken; the index moves down until it is
            // inside the list again.
            if (i >= size())
                continue;
            // Copied before firing, because the element may have moved or gone when the time is
            // compared again below.
            const float time = m_Events[size_t(i)].time;
            if (time < p && time >= c && !fire(i))
                return;
            if (time <= c)
                break;
        }
    }
    else
    {
        // Reverse past the start: first the events before the previous time, then those after the
        // current one, both downward. From 0.1 to 0.9 with events at 0.05, 0.5 and 0.95, the order
        // is 0.05, then 0.95.
        for (int32_t i = n - 1; i >= 0; --i)
        {
            if (i < size() && m_Events[size_t(i)].time < p && !fire(i))
                return;
        }
        for (int32_t i = n - 1; i >= 0; --i)
        {
            if (i < size() && m_Events[size_t(i)].time > c && !fire(i))
                return;
        }
    }
}
