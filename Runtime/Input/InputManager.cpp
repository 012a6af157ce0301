/*
 * Turns raw key, mouse and joystick state into named axis values. Recorded state sits in key sets
 * and a joystick table; ProcessInput merges the joystick rows and has each axis update itself
 * against the manager, and the name queries then combine the axes that share a name. InputEndFrame
 * drops what belongs to a single frame, while held keys and joystick positions last until they are
 * changed or reset. Input therefore has to be recorded before ProcessInput for the axes to see it,
 * and key edges read before InputEndFrame.
 */
#include "Runtime/Input/InputManager.h"

#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringUtilities.h"

IMPLEMENT_OBJECT_CLASS(InputManager, false)

InputManager::InputManager(int32_t memoryLabel, int32_t creationMode)
    : GlobalGameManager(memoryLabel, creationMode),
      m_MouseDelta(0.0f, 0.0f),
      m_ScrollDelta(0.0f, 0.0f),
      m_MousePosition(0.0f, 0.0f),
      m_CompositionCursorPos(0.0f, 0.0f),
      m_IMECompositionMode(0),
      m_QuitRequested(false),
      m_SimulateMouseWithTouches(true),
      m_ResetRequested(false)
{
    // The key sets start out empty by themselves, but a plain float array does not. All-zero bytes
    // are 0.0f, so sticks read as centred until the first report.
    std::memset(m_Joysticks, 0, sizeof(m_Joysticks));
    MakeDefaultAxes();
}

void InputManager::CheckConsistency()
{
    // Held keys go as well as axis values: a key still pressed reads as up until it is reported
    // down again, and that report then counts as a new press.
    ResetInput();
}

void InputManager::Reset()
{
    // MakeDefaultAxes only appends, so without this a reset of the default list would leave 30
    // axes instead of 15.
    m_Axes.clear();
    m_CompositionString.clear();
    MakeDefaultAxes();
}

// Appends 2 key, 4 button, 3 mouse, 2 joystick and 4 joystick-button axes. Names repeat across
// devices: "Horizontal" is both a key axis and a joystick axis, and the lookups by name merge the
// two.
void InputManager::MakeDefaultAxes()
{
    struct KeyRow { const char* name; const char* positive; const char* negative; const char* altPositive; const char* altNegative; };
    static const KeyRow kKeyAxes[] = {
        {"Horizontal", "right", "left", "d", "a"},
        {"Vertical", "up", "down", "w", "s"},
    };
    for (const KeyRow& row : kKeyAxes)
    {
        InputAxis axis(row.name);
        axis.MakeKeyAxis(StringToKey(row.positive), StringToKey(row.negative), StringToKey(row.altPositive),
                         StringToKey(row.altNegative));
        m_Axes.push_back(axis);
    }
    struct ButtonRow { const char* name; const char* positive; const char* altPositive; };
    static const ButtonRow kButtons[] = {
        {"Fire1", "left ctrl", "mouse 0"}, {"Fire2", "left alt", "mouse 1"},
        {"Fire3", "left shift", "mouse 2"}, {"Jump", "space", ""},
    };
    for (const ButtonRow& row : kButtons)
    {
        InputAxis axis(row.name);
        axis.MakeButtonAxis(StringToKey(row.positive), StringToKey(row.altPositive));
        m_Axes.push_back(axis);
    }
    static const char* const kMouseAxes[] = {"Mouse X", "Mouse Y", "Mouse ScrollWheel"};
    // The index doubles as the mouse axis number: 0 is X, 1 is Y and 2 the wheel, so the order of
    // the names matters.
    for (int32_t i = 0; i < 3; ++i)
    {
        InputAxis axis(kMouseAxes[i]);
        axis.MakeMouseAxis(i);
        m_Axes.push_back(axis);
    }
    static const char* const kJoystickAxes[] = {"Horizontal", "Vertical"};
    for (int32_t i = 0; i < 2; ++i)
    {
        InputAxis axis(kJoystickAxes[i]);
        axis.MakeJoystickAxis(i);
        // Stick up reads as a negative position; the axis reports up as positive.
        axis.invert = i == 1;
        m_Axes.push_back(axis);
    }
    static const ButtonRow kJoystickButtons[] = {
        {"Fire1", "joystick button 0", ""}, {"Fire2", "joystick button 1", ""},
        {"Fire3", "joystick button 2", ""}, {"Jump", "joystick button 3", ""},
    };
    for (const ButtonRow& row : kJoystickButtons)
    {
        InputAxis axis(row.name);
        axis.MakeButtonAxis(StringToKey(row.positive), 0);
        m_Axes.push_back(axis);
    }
}

// Appends without looking for existing entries, so each call adds three more axes. "Submit" needs
// two of them because a button axis is given two keys here and four keys trigger it.
void InputManager::MakeSubmitCancelAxes()
{
    struct Row { const char* name; const char* positive; const char* altPositive; };
    static const Row kRows[] = {
        {"Submit", "return", "joystick button 0"},
        {"Submit", "enter", "space"},
        {"Cancel", "escape", "joystick button 1"},
    };
    for (const Row& row : kRows)
    {
        InputAxis axis(row.name);
        axis.MakeButtonAxis(StringToKey(row.positive), StringToKey(row.altPositive));
        m_Axes.push_back(axis);
    }
}

template<class Op>
void InputManager::ForEachAxisNamed(const std::string& name, Op op) const
{
    // Hashed once and compared first; the full string comparison then rules out a collision.
    // Matches are visited in list order, which the tie rule of GetAxis depends on.
    const uint32_t hash = StringHash32(name.c_str());
    for (const InputAxis& axis : m_Axes)
    {
        if (axis.GetNameHash() == hash && axis.GetName() == name)
            op(axis);
    }
}

// Selects the value of largest magnitude and keeps its sign; nothing is summed. Values 0.4 and
// -0.9 give -0.9. The comparison is strict, so on equal magnitude the earlier axis wins: 1
// followed by -1 gives 1.
float InputManager::GetAxis(const std::string& name) const
{
    float best = 0.0f;
    ForEachAxisNamed(name, [&best](const InputAxis& axis) {
        if (std::fabs(axis.GetValue()) > std::fabs(best))
            best = axis.GetValue();
    });
    return best;
}

// Same selection as GetAxis, but made on the raw values, so a different axis may win here.
float InputManager::GetAxisRaw(const std::string& name) const
{
    float best = 0.0f;
    ForEachAxisNamed(name, [&best](const InputAxis& axis) {
        if (std::fabs(axis.GetValueRaw()) > std::fabs(best))
            best = axis.GetValueRaw();
    });
    return best;
}

// Looks at the keys themselves and not at axis values, so the answer does not depend on
// ProcessInput having run. Axes of other types with the same name are skipped.
bool InputManager::GetButtonDown(const std::string& name) const
{
    bool down = false;
    ForEachAxisNamed(name, [this, &down](const InputAxis& axis) {
        if (axis.type == InputAxis::kKeyOrMouseButton &&
            (GetKeyDown(axis.positiveButton) || GetKeyDown(axis.negativeButton) ||
             GetKeyDown(axis.altPositiveButton) || GetKeyDown(axis.altNegativeButton)))
            down = true;
    });
    return down;
}

void InputManager::SetKeyState(int32_t key, bool down)
{
    if (key < 0 || key >= kKeyCodeCount)
    {
        ErrorString(FormatString("InputManager::SetKeyState: key code %d is outside 0-%d", key, kKeyCodeCount - 1));
        return;
    }
    // Read before the set changes, because an edge is recorded only on a real change. A press and
    // release within one frame leaves the key in both m_KeysDown and m_KeysUp although it is no
    // longer held.
    const bool wasHeld = m_HeldKeys.test(size_t(key));
    if (down)
    {
        if (!wasHeld)
            m_KeysDown.set(size_t(key));
        m_HeldKeys.set(size_t(key));
    }
    else
    {
        if (wasHeld)
            m_KeysUp.set(size_t(key));
        m_HeldKeys.reset(size_t(key));
    }
}

bool InputManager::GetKey(int32_t key) const
{
    // The range check has to come first: std::bitset::test throws on a position outside the set.
    if (key < 0 || key >= kKeyCodeCount)
        return false;
    return m_HeldKeys.test(size_t(key)) || m_KeysDown.test(size_t(key));
}

bool InputManager::GetKeyDown(int32_t key) const
{
    return key >= 0 && key < kKeyCodeCount && m_KeysDown.test(size_t(key));
}

bool InputManager::GetKeyUp(int32_t key) const
{
    return key >= 0 && key < kKeyCodeCount && m_KeysUp.test(size_t(key));
}

float InputManager::GetJoystickPosition(int32_t row, int32_t axisIndex) const
{
    if (row < 0 || row >= kJoystickRowCount || axisIndex < 0 || axisIndex >= kJoystickAxisCount)
        return 0.0f;
    return m_Joysticks[row][axisIndex];
}

// Row 0 can be written too, but the next ProcessInput rebuilds it from the other rows.
void InputManager::SetJoystickPosition(int32_t row, int32_t axisIndex, float position)
{
    if (row < 0 || row >= kJoystickRowCount || axisIndex < 0 || axisIndex >= kJoystickAxisCount)
        return;
    m_Joysticks[row][axisIndex] = position;
}

void InputManager::ProcessInput(float deltaTime)
{
    // Row 0: per axis the deflection of largest magnitude, the lowest row winning ties.
    for (int32_t j = 0; j < kJoystickAxisCount; ++j)
        m_Joysticks[0][j] = 0.0f;
    // Row 0 was zeroed above, so last frame's maximum cannot linger. With 0.3, -0.8 and 0.8 in
    // rows 1 to 3 the result is -0.8.
    for (int32_t r = 1; r < kJoystickRowCount; ++r)
        for (int32_t j = 0; j < kJoystickAxisCount; ++j)
            if (std::fabs(m_Joysticks[r][j]) > std::fabs(m_Joysticks[0][j]))
                m_Joysticks[0][j] = m_Joysticks[r][j];

    // Runs after the merge, so an axis that reads row 0 gets this frame's values.
    for (InputAxis& axis : m_Axes)
        axis.Update(*this, deltaTime);
}

// Clears events and keeps states: if the down and up sets survived, one press would be reported
// again in the following frame. Mouse position stays as well.
void InputManager::InputEndFrame()
{
    m_KeysDown.reset();
    m_KeysUp.reset();
    m_MouseDelta = Vector2f(0.0f, 0.0f);
    m_ScrollDelta = Vector2f(0.0f, 0.0f);
    m_InputString.clear();
}

// Mouse position, text fields and m_ResetRequested are left as they are; the request flag changes
// only through SetResetRequested.
void InputManager::ResetInput()
{
    for (InputAxis& axis : m_Axes)
        axis.ResetValues();
    m_HeldKeys.reset();
    m_KeysDown.reset();
    m_KeysUp.reset();
    std::memset(m_Joysticks, 0, sizeof(m_Joysticks));
    m_MouseDelta = Vector2f(0.0f, 0.0f);
    m_ScrollDelta = Vector2f(0.0f, 0.0f);
}

InputManager* GetInputManagerPtr()
{
    return static_cast<InputManager*>(GetManagerFromContext(ManagerContext::kInputManager));
}

// Dereferences without a check, so call it only while the manager exists. Code that may run
// earlier uses GetInputManagerPtr and tests for null.
InputManager& GetInputManager()
{
    return *GetInputManagerPtr();
}

void InputManagerInitializeClass()
{
    BuildKeyNameMap();
}

void InputManagerCleanupClass()
{
    CleanupKeyNameMap();
}
