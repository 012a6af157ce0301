#pragma once
// InputManager (class 13, manager-context slot 1): the project's named input
// axes and the raw input state of one frame.
//
// Who calls what (all on the main thread, no locks):
// - the host shell records raw input: SetKeyState, SetJoystickPosition and the
//   mouse / scroll fields; it looks button names up with StringToKey;
// - the player loop calls ProcessInput once per frame while the world plays,
//   InputEndFrame at the end of every frame, and ResetInput when a reset was
//   requested during the frame;
// - scripts query GetAxis, GetAxisRaw, GetButtonDown and the key sets.
// The per-frame steps allocate nothing.

#include <bitset>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Input/InputAxis.h"
#include "Runtime/Math/Vector2.h"

class InputManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(InputManager, GlobalGameManager, kClassInputManager)
public:
    enum { kJoystickRowCount = 12, kJoystickAxisCount = 28 };
    typedef std::bitset<kKeyCodeCount> KeySet;

    InputManager(int32_t memoryLabel, int32_t creationMode);

    void CheckConsistency() override;
    // Back to the 15 default axes.
    void Reset() override;

    // Combined lookups over every axis of that name; 0 / false when none.
    float GetAxis(const std::string& name) const;
    float GetAxisRaw(const std::string& name) const;
    bool GetButtonDown(const std::string& name) const;

    // Records a key or button change; repeated reports of one state change
    // nothing. Codes outside 0-569 are logged and ignored.
    void SetKeyState(int32_t key, bool down);
    // Held now, or went down this frame (a tap within one frame reads held).
    bool GetKey(int32_t key) const;
    bool GetKeyDown(int32_t key) const;
    bool GetKeyUp(int32_t key) const;

    // Joystick table: row 0 merges every joystick, rows 1-11 are joysticks
    // 1-11. Outside the table reads give 0 and writes do nothing.
    float GetJoystickPosition(int32_t row, int32_t axisIndex) const;
    void SetJoystickPosition(int32_t row, int32_t axisIndex, float position);

    // One frame: merges the joystick rows, then updates every axis in list
    // order with the frame's delta time (the time manager's delta).
    void ProcessInput(float deltaTime);
    void InputEndFrame();
    void ResetInput();

    bool IsResetRequested() const { return m_ResetRequested; }
    void SetResetRequested(bool requested) { m_ResetRequested = requested; }

    void MakeDefaultAxes();
    void MakeSubmitCancelAxes();

    std::vector<InputAxis>& GetAxes() { return m_Axes; }
    const std::vector<InputAxis>& GetAxes() const { return m_Axes; }

    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    // Written by the host shell directly; y of the position counts from the
    // bottom edge of the screen.
    Vector2f m_MouseDelta;
    Vector2f m_ScrollDelta;
    Vector2f m_MousePosition;
    std::string m_InputString;
    std::string m_CompositionString;
    Vector2f m_CompositionCursorPos;
    int32_t m_IMECompositionMode;
    bool m_QuitRequested;
    bool m_SimulateMouseWithTouches;

private:
    template<class Op> void ForEachAxisNamed(const std::string& name, Op op) const;

    std::vector<InputAxis> m_Axes;
    KeySet m_HeldKeys;
    KeySet m_KeysDown;
    KeySet m_KeysUp;
    float m_Joysticks[kJoystickRowCount][kJoystickAxisCount];
    bool m_ResetRequested;
};

InputManager& GetInputManager();
InputManager* GetInputManagerPtr();

// Class callbacks: the initialise one builds the key-name map, clean-up frees it.
void InputManagerInitializeClass();
void InputManagerCleanupClass();

template<class TransferFunction>
void InputManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Axes, "m_Axes", kInputAxisMetaFlags);
    if constexpr (TransferFunction::kIsReading)
        m_Axes.shrink_to_fit();
    // Before the submit and cancel axes were part of the defaults.
    if (transfer.IsStoredVersionAtMost(1))
        MakeSubmitCancelAxes();
}
