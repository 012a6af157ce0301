// The natives of the managed Event: each Event keeps its InputEvent in its
// first field (made by Init, freed by Cleanup); a call on an event without
// one raises NullReferenceException "GetRef".
#include "artifacts/generated/common/runtime/InternalCallPrototypes.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/IMGUI/GUIEventManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/InputEvent.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/InternalCallConventions.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
const char kGetRef[] = "GetRef";

// Every caller tests the result for null and gives up or answers a neutral value, so none of them
// depends on the raise leaving the function.
InputEvent* EventOf(ScriptingObject* self)
{
    return GetNativeHandleOrRaise<InputEvent>(self, kGetRef);
}

// The display index indexes the eight GUI states: anything else is refused.
bool IsDisplayIndex(int32_t displayIndex)
{
    if (displayIndex >= 0 && displayIndex < InputEvent::kMaxDisplays)
        return true;
    ErrorString(FormatString("Event display index %d is outside 0-%d and is not used.", displayIndex,
                             InputEvent::kMaxDisplays - 1));
    return false;
}
}

void Event_Init(ScriptingObject* self, int32_t displayIndex)
{
    if (self == nullptr)
    {
        RaiseNullException("%s", kGetRef);
        return;
    }
    // A second Init would leak the first record: it keeps it instead.
    if (ScriptingObjectGetNativeHandle(self) != nullptr)
        return;
    // A refused index is logged and replaced by 0, so the new record always names one of the eight
    // displays: Init with 8 makes an event on display 0.
    ScriptingObjectSetNativeHandle(self, TAVIX_NEW(InputEvent, kMemInput)(IsDisplayIndex(displayIndex) ? displayIndex : 0));
}

void Event_Cleanup(ScriptingObject* self)
{
    // A missing record ends the call without raising, so a second Cleanup does nothing: the first
    // one has cleared the field.
    InputEvent* event = GetNativeHandle<InputEvent>(self);
    if (event == nullptr)
        return;
    ScriptingObjectSetNativeHandle(self, nullptr);
    // Runs while the record still exists: it takes the record by reference, and a GUI state may
    // have been given this very event through Event_Internal_SetNativeEvent.
    ForgetGUIEvent(*event);
    TAVIX_DELETE(event, kMemInput);
}

int32_t Event_get_rawType(ScriptingObject* self)
{
    const InputEvent* event = EventOf(self);
    return event != nullptr ? int32_t(event->type) : 0;
}

int32_t Event_get_type(ScriptingObject* self)
{
    const InputEvent* event = EventOf(self);
    if (event == nullptr)
        return 0;
    const GUIState* state = GetGUIState(event->displayIndex);
    // Differs from the raw type when the display's GUI state filters the event; without a state
    // the raw type is the answer.
    return int32_t(state != nullptr ? state->GetFilteredEventType(*event) : event->type);
}

void Event_Internal_GetMousePosition(ScriptingObject* self, Vector2f* value)
{
    const InputEvent* event = EventOf(self);
    if (event != nullptr && value != nullptr)
        *value = Vector2f(event->mousePositionX, event->mousePositionY);
}

int32_t Event_get_modifiers(ScriptingObject* self)
{
    const InputEvent* event = EventOf(self);
    return event != nullptr ? event->modifiers : 0;
}

uint16_t Event_get_character(ScriptingObject* self)
{
    const InputEvent* event = EventOf(self);
    return event != nullptr ? event->character : 0;
}

ScriptingString* Event_get_commandName(ScriptingObject* self)
{
    const InputEvent* event = EventOf(self);
    if (event == nullptr)
        return nullptr;
    // Null is replaced before the managed string is made, so a null return is left to mean that
    // the event has no record.
    const char* name = event->GetCommandName();
    return ScriptingStringNew(name != nullptr ? name : "");
}

int32_t Event_get_keyCode(ScriptingObject* self)
{
    const InputEvent* event = EventOf(self);
    return event != nullptr ? event->keyCode : 0;
}

void Event_Internal_SetNativeEvent(intptr_t ptr)
{
    // The integer is taken as the address of an InputEvent. Zero raises; otherwise the record's
    // own display index picks the GUI state that receives it, and without such a state nothing
    // happens.
    InputEvent* event = reinterpret_cast<InputEvent*>(ptr);
    if (event == nullptr)
    {
        RaiseNullException("%s", kGetRef);
        return;
    }
    if (GUIState* state = GetGUIState(event->displayIndex))
        state->SetEvent(*event);
}

void Event_set_displayIndex(ScriptingObject* self, int32_t value)
{
    InputEvent* event = EventOf(self);
    // A refused index leaves the event on its present display, unlike Init, which falls back to 0.
    if (event != nullptr && IsDisplayIndex(value))
        event->displayIndex = value;
}

ScriptingBool Event_PopEvent(ScriptingObject* outEvent)
{
    // The queue gets the record this managed event already holds, so the event must have been
    // through Init. False means no record, no queue or no further event.
    InputEvent* event = EventOf(outEvent);
    if (event == nullptr)
        return false;
    GUIEventManager* queue = GetGUIEventManagerPtr();
    return queue != nullptr && queue->GetNextEvent(*event);
}
