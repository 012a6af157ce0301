// The C# GUI tests' host (TavixEngine.Tests.GUIHost): the GUI module made
// for a test (its passes call the engine assembly's GUI members, with a
// default skin of the test's own), GUI events queued through the host's
// queue, and GUI frames (the queued events' passes, then display 0's
// repaint) on a clock the test drives.
#include <cstddef>
#include <string>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/IMGUI/GUIEventManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/IMGUI/GUIUtilityState.h"
#include "Runtime/IMGUI/OnGUIDispatcher.h"
#include "Runtime/Mono/FinalizerReleases.h"
#include "Runtime/Player/InternalCalls/InternalCallRegistration.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingLookup.h"
#include "Runtime/Mono/ScriptingMethods.h"
#include "Runtime/Mono/InternalCallConventions.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/ScriptingValueTypes.h"
#include "Runtime/Time/TimeSinceStartup.h"
#include "tests/ScriptApi/ManagedTests.h"
#include "tests/ScriptApi/TestInternalCalls.h"

namespace
{
// The time the GUI code sees during a test. It moves when GUIHostFrame adds its seconds, and
// GUIHostBegin puts it back to 100.
double s_GUIHostNow = 100.0;

double GUIHostClock()
{
    return s_GUIHostNow;
}

// Starts a test from a known state: the event queue and the hot control are shared by the whole
// process, so what an earlier test left in them is dropped here. Pair it with GUIHostEnd, which
// takes the module, the skin and the clock away again.
void GUIHostBegin()
{
    CreateIMGUIModule();
    BeginGUITestDefaultSkin();
    GetGUIEventManager().Clear();
    GetControlIDState().hotControl = 0;
    s_GUIHostNow = 100.0;
    // Installed after the time is set back, so the first reading through it is 100.
    SetTimeSinceStartupSource(&GUIHostClock);
}

// Undoes GUIHostBegin with the skin going first, while the module still exists. The queue and the
// hot control are cleared here too, so tests that don't use this host start without leftovers.
void GUIHostEnd()
{
    EndGUITestDefaultSkin();
    DestroyIMGUIModule();
    GetGUIEventManager().Clear();
    GetControlIDState().hotControl = 0;
    SetTimeSinceStartupSource(nullptr);
}

// Nothing is handled yet: the event waits for the next GUIHostFrame. Whatever its type, it counts
// as a single click at full pressure, and the character is cut to 16 bits.
void GUIHostQueue(int32_t type, float x, float y, int32_t character, int32_t modifiers)
{
    InputEvent event;
    event.type = uint64_t(type);
    event.mousePositionX = x;
    event.mousePositionY = y;
    event.character = uint16_t(character);
    event.modifiers = modifiers;
    event.clickCount = 1;
    event.pressure = 1.0f;
    GetGUIEventManager().QueueEvent(event);
}

// A frame's GUI: the queued events, display 0's repaint, the queue emptied
// as the frame's end does.
void GUIHostFrame(float seconds)
{
    // The clock moves before the passes run, so they see the new time: after GUIHostBegin, a frame
    // of 0.5 seconds runs at 100.5.
    s_GUIHostNow += double(seconds);
    // Without a dispatcher no pass runs, but the clock has moved and the queue is still emptied
    // below.
    if (OnGUIDispatcher* dispatcher = GetOnGUIDispatcher())
    {
        // The events go first, so the repaint draws what they changed.
        dispatcher->ProcessQueuedEvents();
        dispatcher->RepaintDisplay(0);
    }
    // An event still queued at this point is dropped and doesn't reach the next frame.
    GetGUIEventManager().Clear();
}

int32_t GUIHostHotControl()
{
    return GetControlIDState().hotControl;
}

// Writes to the saved state of display 0, not to the current GUI state. Without a dispatcher the
// ID is dropped.
void GUIHostSetKeyboardControl(int32_t id)
{
    if (OnGUIDispatcher* dispatcher = GetOnGUIDispatcher())
        dispatcher->GetSavedState(0).keyboardControl = id;
}

// Reads the current GUI state, so the answer belongs to the GUI call that is running when a script
// asks.
int32_t GUIHostChanged()
{
    return GetCurrentGUIState().m_Changed;
}

// The ID the last control of the running GUI call got.
int32_t GUIHostLastControlID()
{
    // position is one past the last ID handed out: at 3 the last one is ids[2]. At 0 there is no
    // ID yet, and the check keeps the index from going below the array.
    const ObjectGUIState* object = GetCurrentGUIState().m_ObjectGUIState;
    return object != nullptr && object->position > 0 ? object->ids[size_t(object->position - 1)].id : 0;
}

// Lets a test run the releases that finalizers have queued at a moment it picks.
void GUIHostRunFinalizerReleases()
{
    RunReleasesQueuedByFinalizers();
}
}

// Declared ahead because RegisterGUIHostTestCalls calls both, and their bodies stand further down.
void RegisterGUIStyleFixtureCalls();
void RegisterGUIInternalCallListCalls();

// The skin is made by the managed method GUIPassHost.MakeDefaultSkin. The native side is given its
// instance ID rather than a pointer, which is why EndGUITestDefaultSkin has to look the object up
// again.
void BeginGUITestDefaultSkin()
{
    ScriptingInvocation make(ManagedTestClass("GUIPassHost"), "MakeDefaultSkin");
    SetDefaultGUISkin(GetInstanceIDLenient(make.Invoke()));
}

void EndGUITestDefaultSkin()
{
    // The lookup by ID finds nothing if the test has already destroyed the skin, so it isn't
    // destroyed twice.
    if (Object* skin = FindLiveObject(GetDefaultGUISkin()))
        Object::DestroySingleObject(skin);
    // Cleared even when no skin was found, so the default doesn't go on naming a dead object.
    SetDefaultGUISkin(kInstanceIDNone);
}

// Registers the style fixtures and the internal call list as well, so this one call covers all the
// groups in the file.
void RegisterGUIHostTestCalls()
{
    const struct
    {
        const char* name;
        const void* function;
    } calls[] = {
        {"Begin", reinterpret_cast<const void*>(&GUIHostBegin)},
        {"End", reinterpret_cast<const void*>(&GUIHostEnd)},
        {"Queue", reinterpret_cast<const void*>(&GUIHostQueue)},
        {"Frame", reinterpret_cast<const void*>(&GUIHostFrame)},
        {"HotControl", reinterpret_cast<const void*>(&GUIHostHotControl)},
        {"SetKeyboardControl", reinterpret_cast<const void*>(&GUIHostSetKeyboardControl)},
        {"Changed", reinterpret_cast<const void*>(&GUIHostChanged)},
        {"LastControlID", reinterpret_cast<const void*>(&GUIHostLastControlID)},
        {"RunFinalizerReleases", reinterpret_cast<const void*>(&GUIHostRunFinalizerReleases)},
    };
    for (const auto& call : calls)
        ScriptingAddInternalCall((std::string("TavixEngine.Tests.GUIHost::") + call.name).c_str(), call.function);
    RegisterGUIStyleFixtureCalls();
    RegisterGUIInternalCallListCalls();
}

namespace
{
// The background is kept as an instance ID. A style state without a native record is left alone.
void StyleFixtureSetBackground(ScriptingObject* state, ScriptingObject* background)
{
    if (GUIStyleState* record = GetNativeHandle<GUIStyleState>(state))
        record->background.instanceID = GetInstanceIDLenient(background);
}

// The color comes back through the pointer. -1 in all four channels marks a state without a native
// record, which a test can tell from an ordinary color.
void StyleFixtureGetTextColor(ScriptingObject* state, ColorRGBAf* color)
{
    const GUIStyleState* record = GetNativeHandle<GUIStyleState>(state);
    *color = record != nullptr ? record->textColor : ColorRGBAf(-1.0f, -1.0f, -1.0f, -1.0f);
}

// Gives one "name offset" line for each field, so a script can compare the native layout with its
// own. The names are plain text: "firstPos" stands for the native field firstSelected, and
// renaming a C++ field doesn't change what the script reads.
ScriptingString* StyleFixtureArgumentOffsets()
{
    std::string text;
    auto line = [&](const char* name, size_t offset) { text += std::string(name) + " " + std::to_string(offset) + "\n"; };
    line("target", offsetof(ScriptingStyleDrawArguments, target));
    line("position", offsetof(ScriptingStyleDrawArguments, position));
    line("isHover", offsetof(ScriptingStyleDrawArguments, isHover));
    line("hasKeyboardFocus", offsetof(ScriptingStyleDrawArguments, hasKeyboardFocus));
    line("firstPos", offsetof(ScriptingStyleTextSelectionArguments, firstSelected));
    line("cursorColor", offsetof(ScriptingStyleTextSelectionArguments, cursorColor));
    line("selectionColor", offsetof(ScriptingStyleTextSelectionArguments, selectionColor));
    line("isActive", offsetof(ScriptingStyleTextSelectionArguments, isActive));
    line("drawSelectionAsComposition", offsetof(ScriptingStyleTextSelectionArguments, drawSelectionAsComposition));
    return ScriptingStringNew(text.c_str());
}
}

void RegisterGUIStyleFixtureCalls()
{
    ScriptingAddInternalCall("TavixEngine.Tests.GUIStyleFixtures::SetBackground",
                             reinterpret_cast<const void*>(&StyleFixtureSetBackground));
    ScriptingAddInternalCall("TavixEngine.Tests.GUIStyleFixtures::GetTextColor",
                             reinterpret_cast<const void*>(&StyleFixtureGetTextColor));
    ScriptingAddInternalCall("TavixEngine.Tests.GUIStyleFixtures::NativeArgumentOffsets",
                             reinterpret_cast<const void*>(&StyleFixtureArgumentOffsets));
}

namespace
{
// The implemented calls of the table registered for the class, in table
// order ("TavixEngine.<class>::<method>" each, one line each).
ScriptingString* RegisteredInternalCallsOf(ScriptingString* className)
{
    // The closing "::" keeps longer class names out: "TavixEngine.GUI::" doesn't match an entry
    // that starts with "TavixEngine.GUIStyle::".
    const std::string prefix = "TavixEngine." + ScriptingStringToUTF8(className) + "::";
    int32_t count = 0;
    const InternalCallEntry* entries = GetInternalCalls(count);
    std::string names;
    // rfind with start position 0 can match at the front alone, so it tests for the prefix without
    // searching the rest of the name. Entries not marked implemented are left out.
    for (int32_t i = 0; i < count; ++i)
        if (entries[i].implemented && std::string(entries[i].name).rfind(prefix, 0) == 0)
            names += std::string(entries[i].name) + "\n";
    return ScriptingStringNew(names.c_str());
}
}

// The call is registered on GUIStyleFixtures, the class the style helpers use, not on GUIHost.
void RegisterGUIInternalCallListCalls()
{
    ScriptingAddInternalCall("TavixEngine.Tests.GUIStyleFixtures::RegisteredInternalCallsOf",
                             reinterpret_cast<const void*>(&RegisteredInternalCallsOf));
}
