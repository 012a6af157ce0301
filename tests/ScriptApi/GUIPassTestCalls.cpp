// The OnGUI pass tests' helpers (TavixEngine.Tests.GUIPassCalls): the
// current GUI state of the running pass as the fixtures' OnGUI reach it.
#include <string>

#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "tests/ScriptApi/TestInternalCalls.h"

namespace
{
int32_t PassEventType()
{
    return int32_t(GetCurrentGUIState().GetEvent().type);
}

// Marks the state's own event, not a copy, so code that runs later in the pass and reads the same
// event finds it used.
void PassUseEvent()
{
    GetCurrentGUIState().GetEvent().type = InputEvent::kUsed;
}

// Takes the ID from the running state itself, so a fixture's request counts among those of the
// pass.
int32_t PassGetControlID(int32_t hint, int32_t focusType)
{
    return GetCurrentGUIState().GetControlID(hint, focusType);
}

int32_t PassDisplay()
{
    return GetCurrentGUIState().m_DisplayIndex;
}

// Rectangles cross as pointers, and the window's new one is written to result after DoWindow
// returns, so rect and result may be the same variable. The window gets default content, and modal
// is turned from a script bool into a C++ one.
void PassDoWindow(int32_t id, const Rectf* rect, ScriptingObject* function, ScriptingBool modal,
                  ScriptingObject* style, Rectf* result)
{
    *result = GUIWindowList::DoWindow(GetCurrentGUIState(), id, *rect, function, GUIContentData(), style, nullptr,
                                      true, modal != 0);
}

// Acts on the window list through the current state, so it has to be called while a pass runs.
void PassMoveWindow(int32_t id, const Rectf* rect)
{
    GUIWindowList::MoveWindow(GetCurrentGUIState(), id, *rect);
}
}

void RegisterGUIPassTestCalls()
{
    // Each name has to match a method declared on the C# class GUIPassCalls.
    const struct
    {
        const char* name;
        const void* function;
    } calls[] = {
        {"EventType", reinterpret_cast<const void*>(&PassEventType)},
        {"UseEvent", reinterpret_cast<const void*>(&PassUseEvent)},
        {"GetControlID", reinterpret_cast<const void*>(&PassGetControlID)},
        {"Display", reinterpret_cast<const void*>(&PassDisplay)},
        {"DoWindow", reinterpret_cast<const void*>(&PassDoWindow)},
        {"MoveWindow", reinterpret_cast<const void*>(&PassMoveWindow)},
    };
    for (const auto& call : calls)
        ScriptingAddInternalCall((std::string("TavixEngine.Tests.GUIPassCalls::") + call.name).c_str(),
                                 call.function);
}
