// The native side of TavixEngine.Input: the input manager's key sets, axes,
// mouse and composition fields, and the published touch table, as scripts
// read them. The gesture code, the UI's event system and game steering call
// these many times per frame, so no read allocates (axis names up to 15
// bytes stay in the string's own buffer).
//
// Argument checks come first: a raised exception is pending when the call
// returns, and nothing was read or changed. Without an input manager keys
// read false, axes and positions 0, the composition string ""; setters do
// nothing. Main thread only.

#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Input/TouchInput.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "artifacts/generated/common/runtime/InternalCallPrototypes.h"

static_assert(sizeof(ScriptingTouch) == sizeof(TouchRecord), "a touch crosses as the table's record, unchanged");

namespace
{
enum { kMouseButtonCount = 7 };

// Held now or went down this frame: a tap inside one frame reads held.
bool KeyHeld(int32_t key)
{
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->GetKey(key);
}

// The mouse button's key code, or -1 with the ArgumentException pending.
int32_t MouseButtonKey(int32_t button)
{
    if (uint32_t(button) >= uint32_t(kMouseButtonCount))
    {
        RaiseArgumentException("Invalid mouse button index.");
        return -1;
    }
    return kMouseButton0 + button;
}
}

ScriptingBool Input_GetKeyInt(int32_t key)
{
    // KeyCode.None is a valid enum value that is never held.
    if (key == 0)
        return false;
    if (key < 1 || key >= kKeyCodeCount)
    {
        RaiseArgumentException("Invalid KeyCode enum.");
        return false;
    }
    return KeyHeld(key);
}

ScriptingBool Input_GetMouseButton(int32_t button)
{
    const int32_t key = MouseButtonKey(button);
    return key >= 0 && KeyHeld(key);
}

ScriptingBool Input_GetMouseButtonDown(int32_t button)
{
    const int32_t key = MouseButtonKey(button);
    if (key < 0)
        return false;
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->GetKeyDown(key);
}

ScriptingBool Input_GetMouseButtonUp(int32_t button)
{
    const int32_t key = MouseButtonKey(button);
    if (key < 0)
        return false;
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->GetKeyUp(key);
}

// Names no axis has read 0 / false without a message: scripts probe for
// optional axes every frame.
float Input_GetAxis(ScriptingString* axisName)
{
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr ? input->GetAxis(ScriptingStringToUTF8(axisName)) : 0.0f;
}

float Input_GetAxisRaw(ScriptingString* axisName)
{
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr ? input->GetAxisRaw(ScriptingStringToUTF8(axisName)) : 0.0f;
}

ScriptingBool Input_GetButtonDown(ScriptingString* buttonName)
{
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->GetButtonDown(ScriptingStringToUTF8(buttonName));
}

void Input_INTERNAL_get_mousePosition(Vector3f* value)
{
    const InputManager* input = GetInputManagerPtr();
    *value = input != nullptr ? Vector3f(input->m_MousePosition.x, input->m_MousePosition.y, 0.0f) : Vector3f(0, 0, 0);
}

void Input_INTERNAL_get_mouseScrollDelta(Vector2f* value)
{
    const InputManager* input = GetInputManagerPtr();
    *value = input != nullptr ? input->m_ScrollDelta : Vector2f(0, 0);
}

ScriptingBool Input_get_mousePresent()
{
    return TavixIsMousePresent();
}

int32_t Input_get_touchCount()
{
    return TavixGetTouchCount();
}

ScriptingTouch Input_GetTouch(int32_t index)
{
    // Read in place: a copy of the record would be read back field by
    // field before its stores have landed.
    ScriptingTouch touch = {};
    const TouchRecord* published = TavixGetTouchRecord(index);
    if (published == nullptr)
    {
        RaiseArgumentException("Index out of bounds.");
        return touch;
    }
    const TouchRecord& record = *published;
    touch.fingerId = record.fingerId;
    touch.position = Vector2f(record.positionX, record.positionY);
    touch.rawPosition = Vector2f(record.rawPositionX, record.rawPositionY);
    touch.positionDelta = Vector2f(record.deltaX, record.deltaY);
    touch.timeDelta = record.deltaTime;
    touch.tapCount = record.tapCount;
    touch.phase = record.phase;
    touch.type = record.type;
    touch.pressure = record.pressure;
    touch.maximumPossiblePressure = record.maximumPossiblePressure;
    touch.radius = record.radius;
    touch.radiusVariance = record.radiusVariance;
    touch.altitudeAngle = record.altitudeAngle;
    touch.azimuthAngle = record.azimuthAngle;
    return touch;
}

void Input_set_imeCompositionMode(int32_t value)
{
    if (InputManager* input = GetInputManagerPtr())
        input->m_IMECompositionMode = value;
}

ScriptingString* Input_get_compositionString()
{
    const InputManager* input = GetInputManagerPtr();
    if (input == nullptr)
        return ScriptingStringNewWithLength("", 0);
    return ScriptingStringNewWithLength(input->m_CompositionString.data(), input->m_CompositionString.size());
}

void Input_INTERNAL_set_compositionCursorPos(Vector2f* value)
{
    if (InputManager* input = GetInputManagerPtr())
        input->m_CompositionCursorPos = *value;
}
