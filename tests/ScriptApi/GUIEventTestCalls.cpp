// The GUI event tests' helpers (TavixEngine.Tests.GUIEventFixtures): native
// event records written and read directly, the GUI event queue, and the
// per-display GUI states the Event natives consult.
#include <string>

#include "Runtime/IMGUI/GUIEventManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Mono/InternalCallConventions.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "tests/ScriptApi/TestInternalCalls.h"

namespace
{
// An event without a native record is left alone. keyCode and character are cut to 16 bits, so a
// character of 65537 is stored as 1, while type is widened to 64.
void SetRecord(ScriptingObject* event, int32_t type, float x, float y, int32_t modifiers, int32_t keyCode,
               int32_t character, ScriptingString* commandName)
{
    InputEvent* record = GetNativeHandle<InputEvent>(event);
    if (record == nullptr)
        return;
    record->type = uint64_t(type);
    record->mousePositionX = x;
    record->mousePositionY = y;
    record->modifiers = modifiers;
    record->keyCode = uint16_t(keyCode);
    record->character = uint16_t(character);
    // The UTF-8 text is a temporary that lives until the end of this statement, so the pointer is
    // good for the length of the call. A null command name is passed on as null, not as an empty
    // string.
    record->SetCommandName(commandName != nullptr ? ScriptingStringToUTF8(commandName).c_str() : nullptr);
}

// -1 tells an event without a native record from one on display 0.
int32_t DisplayIndexOf(ScriptingObject* event)
{
    const InputEvent* record = GetNativeHandle<InputEvent>(event);
    return record != nullptr ? record->displayIndex : -1;
}

// Hands out the address of the state's own event, not of a copy, so what is written through it
// changes the state. 0 means the display has no GUI state.
intptr_t CurrentEventOf(int32_t display)
{
    GUIState* state = GetGUIState(display);
    return state != nullptr ? reinterpret_cast<intptr_t>(&state->GetEvent()) : 0;
}

// The fields not set here keep the values a new InputEvent has.
void QueueEvent(int32_t type, float x, float y)
{
    InputEvent event;
    event.type = uint64_t(type);
    event.mousePositionX = x;
    event.mousePositionY = y;
    GetGUIEventManager().QueueEvent(event);
}

void ClearQueue()
{
    GetGUIEventManager().Clear();
}

// The display's clip begun on its current event, as a GUI call starts.
void BeginClip(int32_t display)
{
    // A display without a GUI state is skipped silently.
    if (GUIState* state = GetGUIState(display))
        state->m_Clip.Begin(state->GetEvent());
}

void ClearClip(int32_t display)
{
    if (GUIState* state = GetGUIState(display))
        state->m_Clip.Clear();
}

void SetEnabled(int32_t display, ScriptingBool enabled)
{
    if (GUIState* state = GetGUIState(display))
        state->m_Enabled = enabled ? 1 : 0;
}
}

void RegisterGUIEventTestCalls()
{
    // The casts drop the signatures, so the compiler can't check them against the C# declarations;
    // change both sides together.
    const struct
    {
        const char* name;
        const void* function;
    } calls[] = {
        {"SetRecord", reinterpret_cast<const void*>(&SetRecord)},
        {"DisplayIndexOf", reinterpret_cast<const void*>(&DisplayIndexOf)},
        {"CurrentEventOf", reinterpret_cast<const void*>(&CurrentEventOf)},
        {"QueueEvent", reinterpret_cast<const void*>(&QueueEvent)},
        {"ClearQueue", reinterpret_cast<const void*>(&ClearQueue)},
        {"BeginClip", reinterpret_cast<const void*>(&BeginClip)},
        {"ClearClip", reinterpret_cast<const void*>(&ClearClip)},
        {"SetEnabled", reinterpret_cast<const void*>(&SetEnabled)},
    };
    for (const auto& call : calls)
        ScriptingAddInternalCall((std::string("TavixEngine.Tests.GUIEventFixtures::") + call.name).c_str(),
                                 call.function);
}
