/*
 * Keeps the GUI's windows, routes each event to the right one and runs its script function.
 * DoWindow only records a window and its current GUI colours, matrix and handles; the functions
 * run later from BeginWindows, EndWindows or RepaintModalWindow through CallWindow. BeginWindows
 * offers input to one window before the other GUI code, while EndWindows handles layout and
 * repaint after it. The normal windows are sorted front to back, index 0 in front, and the modal
 * window is held apart from them. Layout also discards windows that were not declared again.
 */
#include "Runtime/IMGUI/GUIWindows.h"

#include <algorithm>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/IMGUIScriptingMethods.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/ScriptingGC.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingObjects.h"

namespace
{
const char kWindowsFile[] = "Runtime/IMGUI/GUIWindows";

// What a window call changes in the GUI state, kept around the calls.
struct GUIWindowSavedState
{
    Matrix4x4f matrix;
    ColorRGBAf color, contentColor, backgroundColor;
    int32_t enabled;

    explicit GUIWindowSavedState(const GUIState& state)
        : matrix(state.m_Clip.GetMatrix()), color(state.m_Color), contentColor(state.m_ContentColor),
          backgroundColor(state.m_BackgroundColor), enabled(state.m_Enabled)
    {
    }
    void Restore(GUIState& state) const
    {
        // Goes through SetMatrix with the live event, so the event's mouse position follows the
        // matrix back.
        state.m_Clip.SetMatrix(state.GetEvent(), matrix);
        state.m_Color = color;
        state.m_ContentColor = contentColor;
        state.m_BackgroundColor = backgroundColor;
        state.m_Enabled = enabled;
    }
};

// Zero stands for no handle. Resetting it makes a second release harmless, which ReleaseHandles
// relies on, as it runs after events and again when a window is redeclared or deleted.
void FreeHandle(ScriptingGCHandle& handle)
{
    if (handle != 0)
        ScriptingGCHandleFree(handle);
    handle = 0;
}

ScriptingGCHandle NewHandle(ScriptingObject* object)
{
    return object != nullptr ? ScriptingGCHandleNew(object) : 0;
}

bool MouseIn(const Rectf& rect, const InputEvent& event)
{
    return rect.Contains(event.mousePositionX, event.mousePositionY);
}

// Keeps the order of the others.
bool RemoveGUIWindowFromArray(dynamic_array<GUIWindow*>& windows, GUIWindow* window)
{
    auto it = std::find(windows.begin(), windows.end(), window);
    if (it == windows.end())
        return false;
    // Closes the gap by shifting the later entries down one place, then drops the last slot. The
    // window itself is not deleted; that is left to the caller, which may instead keep it as the
    // modal window.
    std::copy(it + 1, windows.end(), it);
    windows.resize_uninitialized(windows.size() - 1);
    return true;
}

void DeleteWindow(GUIWindow* window)
{
    if (window == nullptr)
        return;
    // The script handles must go first, while the window that stores them still exists.
    window->ReleaseHandles();
    TAVIX_DELETE(window, kMemUtility);
}
}

void GUIWindow::ReleaseHandles()
{
    FreeHandle(function);
    FreeHandle(skin);
    FreeHandle(style);
}

GUIWindowList::~GUIWindowList()
{
    for (GUIWindow* window : windows)
        DeleteWindow(window);
    windows.clear();
    // The modal window is never also in the array, so deleting it separately does not free it
    // twice.
    DeleteWindow(modalWindow);
    modalWindow = nullptr;
}

void DeleteGUIWindowList(GUIWindowList*& list)
{
    if (list != nullptr)
        TAVIX_DELETE(list, kMemUtility);
    list = nullptr;
}

// Gives an ID only while CallWindow is running a window; at other times the result is -1.
int32_t GetCurrentWindowID(const GUIState& state)
{
    const GUIWindowList* list = state.m_Windows;
    return list != nullptr && list->currentWindow != nullptr ? list->currentWindow->id : -1;
}

// Searches the normal windows only, so callers that accept the modal window as well have to
// compare its ID separately.
GUIWindow* GUIWindowList::FindWindow(int32_t id) const
{
    for (GUIWindow* window : windows)
        if (window->id == id)
            return window;
    return nullptr;
}

// Restores front-to-back order and renumbers from 0. An order of -1 therefore brings a window to
// the front: orders 0, 1 and -1 end with the third window first, and the three become 0, 1, 2.
void GUIWindowList::Sort()
{
    std::sort(windows.begin(), windows.end(), [](const GUIWindow* a, const GUIWindow* b) { return a->order < b->order; });
    for (size_t i = 0; i < windows.size(); ++i)
        windows[i]->order = int32_t(i);
    changed = false;
}

// Frees the handles but keeps the windows. With its function handle at 0 a window gets no input
// from BeginWindows until DoWindow supplies a new one.
void GUIWindowList::ReleaseScriptReferences()
{
    for (GUIWindow* window : windows)
        window->ReleaseHandles();
    if (modalWindow != nullptr)
        modalWindow->ReleaseHandles();
}

// Walks front to back, so the first hit is the topmost window. It leaves the clip matrix at that
// of the last window tested, which is why its callers restore the saved state afterwards.
GUIWindow* GUIWindowList::GetWindowUnderMouse(GUIState& state)
{
    // A copy of the event: setting each window's matrix re-expresses its
    // mouse position, which the real event must keep.
    InputEvent probe = state.GetEvent();
    if (modalWindow != nullptr && MouseIn(modalWindow->rect, probe))
        return modalWindow;
    for (GUIWindow* window : windows)
    {
        state.m_Clip.SetMatrix(probe, window->matrix);
        if (MouseIn(window->rect, probe))
            return window;
    }
    return nullptr;
}

// The focused ID may belong to a normal window or to the modal one; null means that neither has
// it.
GUIWindow* GUIWindowList::GetFocusedWindow(GUIState& state)
{
    GUIWindowList* list = state.m_Windows;
    if (list == nullptr)
        return nullptr;
    if (GUIWindow* window = list->FindWindow(list->focusedWindowID))
        return window;
    if (list->modalWindow != nullptr && list->modalWindow->id == list->focusedWindowID)
        return list->modalWindow;
    return nullptr;
}

// Creates or updates the record for an ID and returns the rectangle in force, which may differ
// from the one passed in after a move. The window list itself is created on first use.
Rectf GUIWindowList::DoWindow(GUIState& state, int32_t id, const Rectf& rect, ScriptingObject* function,
                              const GUIContentData& content, ScriptingObject* style, ScriptingObject* skin,
                              bool forceRect, bool modal)
{
    if (state.m_Windows == nullptr)
        state.m_Windows = TAVIX_NEW(GUIWindowList, kMemUtility)();
    GUIWindowList& list = *state.m_Windows;
    // The current window is set only while a window function runs, so this refuses nested windows
    // and returns an empty rectangle.
    if (list.currentWindow != nullptr)
    {
        LogMessage("GUI Error: You called GUI.Window inside a another window's function. Ensure to call it in a "
                   "OnGUI code path.",
                   0, "", 152, kLogError, 0);
        return Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    }
    GUIWindow* window = list.FindWindow(id);
    if (window == nullptr && list.modalWindow != nullptr && list.modalWindow->id == id)
        window = list.modalWindow;
    if (window == nullptr)
    {
        // Refused before anything is allocated: the existing modal window stays, and the caller
        // gets its own rectangle back.
        if (modal && list.modalWindow != nullptr)
        {
            LogMessage("You cannot show two modal windows at once", 0, kWindowsFile, 161, kLogError, 0);
            return rect;
        }
        window = TAVIX_NEW(GUIWindow, kMemUtility)();
        window->id = id;
        // Sorts ahead of the existing orders, which start at 0, so a new window opens in front at
        // the next Sort. A modal window is not in the array and needs no sort.
        window->order = -1;
        if (modal)
        {
            list.modalWindow = window;
        }
        else
        {
            list.windows.push_back(window);
            list.changed = true;
        }
    }
    else if (modal && window != list.modalWindow)
    {
        if (list.modalWindow == nullptr)
        {
            list.modalWindow = window;
            // Becoming modal moves the same record out of the array. Leaving it in both places
            // would run it twice and delete it twice.
            if (RemoveGUIWindowFromArray(list.windows, window))
                list.changed = true;
        }
        else
        {
            LogMessage("Attempting to show modal windows at once; the newer windows will not be modal", 0,
                       kWindowsFile, 199, kLogError, 0);
        }
    }

    // After MoveWindow the stored rectangle wins over the caller's for one call, and is returned
    // so that the script can take it up. The next call follows the caller's rectangle again.
    if (window->moved)
        window->moved = false;
    else
        window->rect = rect;
    window->content = content;
    // The old handles are freed before being overwritten, or they would leak at each
    // redeclaration.
    window->ReleaseHandles();
    window->function = NewHandle(function);
    window->skin = NewHandle(skin);
    window->style = NewHandle(style);
    // Marks the window as declared in this layout pass; EndWindows deletes those still unmarked.
    window->used = true;
    window->color = state.m_Color;
    window->backgroundColor = state.m_BackgroundColor;
    window->contentColor = state.m_ContentColor;
    window->matrix = state.m_Clip.GetMatrix();
    window->enabled = state.m_Enabled != 0;
    window->forceRect = forceRect;
    return window->rect;
}

// Runs one window: applies its recorded state, draws its frame on repaint, then invokes the script
// function inside a clip pushed for its rectangle. Focus, the object GUI state and the clip push
// are undone here, but colours, matrix and the enabled flag are left to the caller's saved state.
void GUIWindowList::CallWindow(GUIWindow& window, GUIState& state)
{
    InputEvent& event = state.GetEvent();
    GUIWindowList* list = state.m_Windows;
    state.m_Color = window.color;
    state.m_BackgroundColor = window.backgroundColor;
    state.m_ContentColor = window.contentColor;
    state.m_Enabled = window.enabled ? 1 : 0;
    state.m_Clip.SetMatrix(event, window.matrix);
    // Makes DoWindow refuse nested calls and GetCurrentWindowID answer with this ID until the
    // function has finished.
    if (list != nullptr)
        list->currentWindow = &window;
    if (event.type == InputEvent::kRepaint && MouseIn(window.rect, event))
        state.m_MouseOverGUI = 1;
    const bool focused = list != nullptr && list->focusedWindowID == window.id;
    const int32_t savedFocus = state.m_WindowHasFocus;
    state.m_WindowHasFocus = savedFocus != 0 && focused ? 1 : 0;
    ObjectGUIState* savedObject = state.m_ObjectGUIState;
    state.BeginOnGUI(window.objectGUIState);

    ScriptingObject* style = window.style != 0 ? ScriptingGCHandleGetTarget(window.style) : nullptr;
    if (style != nullptr && event.type == InputEvent::kRepaint)
        if (const GUIStyle* frame = static_cast<const GUIStyle*>(ScriptingObjectGetNativeHandle(style)))
            frame->Draw(state, window.rect, window.content, MouseIn(window.rect, event), false, focused, false);

    Vector2f scroll(0.0f, 0.0f);
    state.m_Clip.Push(event, window.rect, scroll, Vector2f(0.0f, 0.0f));
    state.m_WindowHasFocus = focused ? 1 : 0;
    const IMGUIScriptingMethods& methods = GetIMGUIScriptingMethods();
    if (methods.callWindowDelegate != nullptr)
    {
        ScriptingInvocation invocation(methods.callWindowDelegate);
        // The exception is handed to EndGUIAfterException below instead of being logged by the
        // invocation. Either way the code continues, so the GUI state and the clip are still
        // closed.
        invocation.logException = false;
        ScriptingArguments& arguments = invocation.Arguments();
        arguments.AddObject(window.function != 0 ? ScriptingGCHandleGetTarget(window.function) : nullptr);
        arguments.AddInt(window.id);
        arguments.AddObject(window.skin != 0 ? ScriptingGCHandleGetTarget(window.skin) : nullptr);
        arguments.AddInt(window.forceRect ? 1 : 0);
        arguments.AddFloat(window.rect.width);
        arguments.AddFloat(window.rect.height);
        arguments.AddObject(style);
        ScriptingException* exception = nullptr;
        invocation.Invoke(&exception);
        if (exception != nullptr)
            EndGUIAfterException(exception, 0);
    }
    state.EndOnGUI();
    state.m_ObjectGUIState = savedObject;
    state.m_Clip.Pop(event);
    if (list != nullptr)
        list->currentWindow = nullptr;
    state.m_WindowHasFocus = savedFocus;
}

void GUIWindowList::BeginWindows(GUIState& state, bool pushClip, bool ignoreModal)
{
    GUIWindowList* list = state.m_Windows;
    if (list == nullptr)
        return;
    InputEvent& event = state.GetEvent();
    const GUIWindowSavedState saved(state);
    if (pushClip)
        state.m_Clip.Begin(event);
    // Windows may have been added or turned modal since the last sort, and the mouse tests below
    // need front-to-back order.
    if (list->changed)
        list->Sort();
    GUIWindow* activeModal = ignoreModal ? nullptr : list->modalWindow;
    ControlIDState& ids = *state.m_IDState;
    GUIWindow* target = nullptr;
    switch (event.type)
    {
        case InputEvent::kMouseDown:
            // A press outside all windows takes the focus away; a press on one brings it to the
            // front and focuses it.
            list->focusedWindowID = -1;
            target = activeModal != nullptr ? activeModal : list->GetWindowUnderMouse(state);
            if (target != nullptr)
            {
                target->order = -1;
                list->focusedWindowID = target->id;
                list->Sort();
            }
            break;
        case InputEvent::kMouseUp:
        case InputEvent::kMouseMove:
        case InputEvent::kMouseDrag:
            if (activeModal != nullptr)
                target = activeModal;
            else if (ids.hotControl != 0)
                target = GetFocusedWindow(state);
            else
                target = list->GetWindowUnderMouse(state);
            break;
        case InputEvent::kScrollWheel:
        case InputEvent::kPointerEvent9:
        case InputEvent::kPointerEvent10:
        case InputEvent::kPointerEvent15:
            target = activeModal != nullptr ? activeModal : list->GetWindowUnderMouse(state);
            break;
        case InputEvent::kRepaint:
            // Nothing runs on repaint here. Controls outside the windows may show hover only if no
            // window covers the mouse and no modal window is active.
            ids.hoverAllowed = activeModal == nullptr && list->GetWindowUnderMouse(state) == nullptr;
            // The clip stays begun for the behaviours that follow.
            saved.Restore(state);
            return;
        case InputEvent::kLayout:
            // Clears the marks that DoWindow sets again during this layout, so EndWindows can tell
            // which windows were dropped.
            for (GUIWindow* window : list->windows)
                window->used = false;
            if (list->modalWindow != nullptr)
                list->modalWindow->used = false;
            break;
        default:
            target = activeModal != nullptr ? activeModal : GetFocusedWindow(state);
            break;
    }
    if (target != nullptr && target->function != 0)
        CallWindow(*target, state);
    if (activeModal != nullptr)
    {
        // What lies beneath a modal window does not act on the press.
        const uint64_t type = event.type;
        if (type == InputEvent::kMouseDown || type == InputEvent::kScrollWheel)
            event.type = InputEvent::kIgnore;
        else if ((type == InputEvent::kMouseUp || type == InputEvent::kMouseMove || type == InputEvent::kMouseDrag) &&
                 ids.hotControl == 0)
            event.type = InputEvent::kIgnore;
    }
    saved.Restore(state);
    if (pushClip)
        state.m_Clip.End(event);
}

// On repaint draws the normal windows, and on layout discards the undeclared ones and lays out the
// rest. Other events only reach the final restore and release, since BeginWindows has already
// delivered them.
void GUIWindowList::EndWindows(GUIState& state, bool ignoreModal)
{
    GUIWindowList* list = state.m_Windows;
    if (list == nullptr)
        return;
    InputEvent& event = state.GetEvent();
    const GUIWindowSavedState saved(state);
    ControlIDState& ids = *state.m_IDState;
    if (event.type == InputEvent::kRepaint)
    {
        GUIWindow* underMouse = list->modalWindow != nullptr ? list->modalWindow : list->GetWindowUnderMouse(state);
        saved.Restore(state);
        // Back to front; a window function cannot add windows (refused), but
        // the walk checks its bound at every step all the same.
        for (size_t i = list->windows.size(); i-- > 0;)
        {
            if (i >= list->windows.size())
                continue;
            GUIWindow* window = list->windows[i];
            // Only the topmost window under the mouse may show hover, and none of these may while
            // a modal window exists.
            ids.hoverAllowed = window == underMouse && list->modalWindow == nullptr;
            CallWindow(*window, state);
        }
        ids.hoverAllowed = ignoreModal || list->modalWindow == nullptr;
    }
    else if (event.type == InputEvent::kLayout)
    {
        // Walking down from the end keeps the removal simple: taking out entry i shifts only later
        // entries, which have already been checked.
        for (size_t i = list->windows.size(); i-- > 0;)
        {
            if (list->windows[i]->used)
                continue;
            GUIWindow* unused = list->windows[i];
            RemoveGUIWindowFromArray(list->windows, unused);
            DeleteWindow(unused);
            list->changed = true;
        }
        if (list->FindWindow(list->focusedWindowID) == nullptr)
            list->focusedWindowID = -1;
        if (!ignoreModal && list->modalWindow != nullptr && !list->modalWindow->used)
        {
            DeleteWindow(list->modalWindow);
            list->modalWindow = nullptr;
        }
        // Orders are made consecutive again after removals or additions, before any window is laid
        // out.
        if (list->changed)
            list->Sort();
        if (!ignoreModal && list->modalWindow != nullptr)
            CallWindow(*list->modalWindow, state);
        for (size_t i = 0; i < list->windows.size(); ++i)
            CallWindow(*list->windows[i], state);
    }
    saved.Restore(state);
    // Layout keeps the handles, because the input event that follows uses them in BeginWindows. A
    // pending modal window keeps them too, since RepaintModalWindow still has to call it and
    // releases them itself.
    if (event.type != InputEvent::kLayout && (ignoreModal || list->modalWindow == nullptr))
        list->ReleaseScriptReferences();
}

// Draws the modal window separately from the normal ones that EndWindows paints, with hover
// allowed again for its controls. The handles are released after any event but layout.
void GUIWindowList::RepaintModalWindow(GUIState& state)
{
    GUIWindowList* list = state.m_Windows;
    if (list == nullptr)
        return;
    InputEvent& event = state.GetEvent();
    if (event.type == InputEvent::kRepaint)
    {
        state.m_IDState->hoverAllowed = true;
        if (list->modalWindow != nullptr)
        {
            const GUIWindowSavedState saved(state);
            CallWindow(*list->modalWindow, state);
            saved.Restore(state);
        }
    }
    if (event.type != InputEvent::kLayout)
        list->ReleaseScriptReferences();
}

void GUIWindowList::MoveWindow(GUIState& state, int32_t id, const Rectf& rect)
{
    GUIWindowList* list = state.m_Windows;
    if (list == nullptr)
        return;
    GUIWindow* window = list->FindWindow(id);
    if (window == nullptr && list->modalWindow != nullptr && list->modalWindow->id == id)
        window = list->modalWindow;
    // Only a real change sets the flag; otherwise the next DoWindow would ignore its caller's
    // rectangle for no reason.
    if (window != nullptr && window->rect != rect)
    {
        window->rect = rect;
        window->moved = true;
    }
}

// An unknown ID or a missing list gives an empty rectangle at the origin.
Rectf GUIWindowList::GetWindowRect(GUIState& state, int32_t id)
{
    GUIWindowList* list = state.m_Windows;
    if (list == nullptr)
        return Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    GUIWindow* window = list->FindWindow(id);
    if (window == nullptr && list->modalWindow != nullptr && list->modalWindow->id == id)
        window = list->modalWindow;
    return window != nullptr ? window->rect : Rectf(0.0f, 0.0f, 0.0f, 0.0f);
}
