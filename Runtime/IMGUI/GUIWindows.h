#pragma once
// GUI windows: floating panels whose contents a script draws in a window
// function. A script registers a window during its OnGUI call; the display's
// window list remembers it, calls the window function back through the
// managed "CallWindowDelegate" at the right moments of every pass, keeps
// window focus and order, routes each input event to the right window and
// drops windows that a layout pass did not register again. A modal window
// takes the events first and is drawn last; what lies below it sees presses
// as ignored.
//
// The list of a display is made at its first registration and owned by the
// display's GUI state between passes. A window's script references
// (function, skin, style) are renewed at every registration and released
// after every input or repaint pass. Main thread only.

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Mono/ObjectGUIState.h"
#include "Runtime/Mono/ScriptingTypes.h"

class GUIState;

struct GUIWindow
{
    int32_t id = 0;
    ObjectGUIState objectGUIState;
    Rectf rect;
    int32_t order = -1;
    GUIContentData content;
    bool used = false;
    bool moved = false;
    bool forceRect = false;
    ScriptingGCHandle function = 0;
    ScriptingGCHandle skin = 0;
    ScriptingGCHandle style = 0;
    ColorRGBAf color, backgroundColor, contentColor;
    Matrix4x4f matrix;
    bool enabled = true;

    void ReleaseHandles();
};

class GUIWindowList
{
public:
    GUIWindowList() = default;
    ~GUIWindowList();
    GUIWindowList(const GUIWindowList&) = delete;
    GUIWindowList& operator=(const GUIWindowList&) = delete;

    // Registers (or renews) the window of the display's GUI state; returns
    // the rectangle to use: (0, 0, 0, 0) inside another window's function,
    // the given rect for a second modal window (both logged).
    static Rectf DoWindow(GUIState& state, int32_t id, const Rectf& rect, ScriptingObject* function,
                          const GUIContentData& content, ScriptingObject* style, ScriptingObject* skin,
                          bool forceRect, bool modal);
    // Around the behaviours of a pass; ignoreModal: the display has no
    // modal window to respect.
    static void BeginWindows(GUIState& state, bool pushClip, bool ignoreModal);
    static void EndWindows(GUIState& state, bool ignoreModal);
    static void RepaintModalWindow(GUIState& state);
    static void CallWindow(GUIWindow& window, GUIState& state);
    // Move requests and rectangles for the managed layout; an id without
    // window is ignored / gives (0, 0, 0, 0).
    static void MoveWindow(GUIState& state, int32_t id, const Rectf& rect);
    static Rectf GetWindowRect(GUIState& state, int32_t id);
    // The window whose id is the focused one (array first, then modal).
    static GUIWindow* GetFocusedWindow(GUIState& state);
    // Frees every window's function, skin and style handles.
    void ReleaseScriptReferences();

    GUIWindow* FindWindow(int32_t id) const;
    GUIWindow* GetWindowUnderMouse(GUIState& state);
    void Sort();

    // Front-most first after sorting; the modal window is never in it.
    dynamic_array<GUIWindow*> windows{kMemUtility};
    int32_t focusedWindowID = -1;
    bool changed = false;
    GUIWindow* currentWindow = nullptr;
    GUIWindow* modalWindow = nullptr;
};

// The id of the window whose function runs on the state's display, -1
// when none runs.
int32_t GetCurrentWindowID(const GUIState& state);
// Frees a list and its windows (null allowed) and clears the pointer.
void DeleteGUIWindowList(GUIWindowList*& list);
