// The natives of the managed GUI, GUILayoutUtility, GUISettings and
// GUIUtility: the current GUI state's colour and flags, the GUI materials,
// the button and the modal window, the window rectangles of the layout, the
// cursor flash speed, the hot and keyboard controls, the copy buffer (one
// engine string, not the platform's clipboard) and the default skin.
#include <string>

#include "artifacts/generated/common/runtime/InternalCallPrototypes.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/IMGUI/GUIClipState.h"
#include "Runtime/IMGUI/GUIContentConversion.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIUtilityState.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Mono/InternalCallConventions.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Resources/BuiltinResourceManager.h"

namespace
{
const int32_t kButtonHint = 2001146706;
const float kCursorFlashSpeed = 2.0f;

std::string s_CopyBuffer;
// Kept as an ID and not as a pointer, so a skin destroyed in the meantime is noticed:
// FindLiveObject then finds nothing and the built-in skin is fetched again.
InstanceID s_DefaultSkin = kInstanceIDNone;
}

void SetDefaultGUISkin(InstanceID skin)
{
    s_DefaultSkin = skin;
}

InstanceID GetDefaultGUISkin()
{
    return s_DefaultSkin;
}

// The reference is to the live buffer: the next GUIUtility_set_systemCopyBuffer changes what its
// holder reads.
const std::string& GetGUICopyBuffer()
{
    return s_CopyBuffer;
}

// ---- GUI ----

void GUI_INTERNAL_get_color(ColorRGBAf* value)
{
    *value = GetCurrentGUIState().m_Color;
}

void GUI_set_changed(ScriptingBool value)
{
    GetCurrentGUIState().m_Changed = value != 0 ? 1 : 0;
}

ScriptingObject* GUI_get_blendMaterial()
{
    return GetOrCreateScriptingWrapper(GetGUIClipMaterial());
}

ScriptingObject* GUI_get_blitMaterial()
{
    return GetOrCreateScriptingWrapper(GetGUIBlitMaterial());
}

// A click takes two events: a mouse down inside makes the button hot, and the mouse up that
// follows counts only if the pointer is inside again. True is returned for the one event that
// completes the click or for the key press, false for all others.
ScriptingBool GUI_INTERNAL_CALL_DoButton(Rectf* position, ScriptingObject* content, intptr_t style)
{
    const GUIStyle* buttonStyle = reinterpret_cast<const GUIStyle*>(style);
    // Tested before anything else, so a call that raises has taken no control ID and changed no
    // event.
    if (buttonStyle == nullptr)
    {
        RaiseNullException("GetRef");
        return false;
    }
    GUIState& gui = GetCurrentGUIState();
    // Requested for every event type, before the type is looked at, so the button takes part in
    // the ID sequence in the same way during each event.
    const int32_t id = gui.GetControlID(kButtonHint, kGUIFocusPassive, position);
    InputEvent& event = gui.GetEvent();
    ControlIDState& ids = *gui.m_IDState;
    const bool inside = position->Contains(event.mousePositionX, event.mousePositionY);
    switch (gui.GetFilteredEventType(event, id))
    {
        case InputEvent::kMouseDown:
            if (inside)
            {
                // Being hot ties the coming drag and mouse up to this button, even when the
                // pointer has left the rectangle by then.
                ids.hotControl = id;
                event.type = InputEvent::kUsed;
            }
            return false;
        case InputEvent::kMouseUp:
            // The press began on another control, so the event is left unused for that one.
            if (id != ids.hotControl)
                return false;
            // Released before the inside test: letting go outside cancels the click but must still
            // free the hot control, or the button would keep taking drags.
            ids.hotControl = 0;
            event.type = InputEvent::kUsed;
            if (!inside)
                return false;
            gui.m_Changed = 1;
            return true;
        case InputEvent::kMouseDrag:
            if (id == ids.hotControl)
                event.type = InputEvent::kUsed;
            return false;
        case InputEvent::kKeyDown:
            // Character 32 is the space. It presses the button that holds the keyboard focus,
            // without the hot control being involved.
            if (event.character != 32 || id != gui.m_KeyboardControl)
                return false;
            event.type = InputEvent::kUsed;
            gui.m_Changed = 1;
            return true;
        case InputEvent::kRepaint:
            // The content is converted for a repaint alone; no other event reads it, so a null
            // content goes unnoticed until then.
            buttonStyle->DrawWithControlID(gui, *position, GetGUIContentData(content), id, false);
            return false;
        default:
            return false;
    }
}

void GUI_INTERNAL_CALL_DoModalWindow(int32_t id, Rectf* clientRect, ScriptingObject* func, ScriptingObject* content,
                                     ScriptingObject* style, ScriptingObject* skin, Rectf* value)
{
    *value = GUIWindowList::DoWindow(GetCurrentGUIState(), id, *clientRect, func, GetGUIContentData(content), style,
                                     skin, true, true);
}

// ---- GUILayoutUtility, GUISettings ----

void GUILayoutUtility_INTERNAL_CALL_Internal_GetWindowRect(int32_t windowId, Rectf* value)
{
    *value = GUIWindowList::GetWindowRect(GetCurrentGUIState(), windowId);
}

void GUILayoutUtility_INTERNAL_CALL_Internal_MoveWindow(int32_t windowId, Rectf* r)
{
    GUIWindowList::MoveWindow(GetCurrentGUIState(), windowId, *r);
}

float GUISettings_Internal_GetCursorFlashSpeed()
{
    return kCursorFlashSpeed;
}

// ---- GUIUtility ----

float GUIUtility_Internal_GetPixelsPerPoint()
{
    return GetCurrentGUIState().m_PixelsPerPoint;
}

// The hot control comes from the control ID state, whereas the keyboard control is a member of the
// current GUI state.
int32_t GUIUtility_Internal_GetHotControl()
{
    return GetControlIDState().hotControl;
}

int32_t GUIUtility_get_keyboardControl()
{
    return GetCurrentGUIState().m_KeyboardControl;
}

ScriptingString* GUIUtility_get_systemCopyBuffer()
{
    // The length goes along with the bytes, so the text does not depend on a terminating zero.
    return ScriptingStringNewWithLength(s_CopyBuffer.data(), s_CopyBuffer.size());
}

void GUIUtility_set_systemCopyBuffer(ScriptingString* value)
{
    s_CopyBuffer = ScriptingStringToUTF8(value);
}

// Answers the remembered skin while it is alive, otherwise fetches the built-in one and remembers
// it. An ID given to SetDefaultGUISkin that resolves to no live object is therefore overwritten
// here.
Object* GetDefaultGUISkinObject()
{
    Object* skin = FindLiveObject(s_DefaultSkin);
    if (skin == nullptr)
    {
        // The script first: a script object read before its script is in
        // memory has no instance to read its fields into.
        BuiltinResourceManager& resources = GetBuiltinResourceManager();
        resources.GetResource(kClassMonoScript, "GUISkin");
        skin = resources.GetResource(kClassMonoBehaviour, "GameSkin/GameSkin.guiskin");
        // A failed fetch stores the none ID, so the next call tries again.
        s_DefaultSkin = skin != nullptr ? skin->GetInstanceID() : kInstanceIDNone;
    }
    return skin;
}

// The argument is ignored: whatever its value, the answer is the same skin, or null when none can
// be fetched.
ScriptingObject* GUIUtility_Internal_GetDefaultSkin(int32_t)
{
    Object* skin = GetDefaultGUISkinObject();
    return skin != nullptr ? GetOrCreateScriptingWrapper(skin) : nullptr;
}

void GUIUtility_Internal_ExitGUI()
{
}

int32_t GUIUtility_Internal_GetGUIDepth()
{
    return GetCurrentGUIState().m_OnGUIDepth;
}
