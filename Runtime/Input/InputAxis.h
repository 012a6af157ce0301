#pragma once
// One named input axis: a pair of key groups, the mouse or a joystick axis
// turned into a value in [-1, 1] (mouse axes are unbounded). Several axes
// may share a name; the InputManager combines them. Main thread only.

#include <cstdint>
#include <string>

#include "Runtime/Input/KeyNames.h"
#include "Runtime/Utilities/StringHash.h"

class InputManager;

// Meta flags of the axis fields that the inspector treats specially.
enum : uint32_t { kInputAxisMetaFlags = 0x800 };

class InputAxis
{
public:
    enum Type : int32_t { kKeyOrMouseButton = 0, kMouseMovement = 1, kJoystickAxis = 2 };

    InputAxis();
    explicit InputAxis(const std::string& name);
    InputAxis(const InputAxis&) = default;
    InputAxis& operator=(const InputAxis&) = default;
    virtual ~InputAxis() = default;

    void SetName(const std::string& name);
    const std::string& GetName() const { return m_Name; }
    uint32_t GetNameHash() const { return m_NameHash; }

    // Presets: each changes only the fields it names.
    void MakeKeyAxis(int32_t positive, int32_t negative, int32_t altPositive, int32_t altNegative);
    void MakeButtonAxis(int32_t positive, int32_t altPositive);
    void MakeMouseAxis(int32_t axisNumber);
    void MakeJoystickAxis(int32_t axisNumber);

    // Advances the axis by one frame of deltaTime seconds from the manager's
    // key sets, mouse movement and joystick table.
    virtual void Update(const InputManager& input, float deltaTime);
    // Moves the value toward 0 by gravity × deltaTime without crossing it.
    void ApplyGravity(float deltaTime);

    float GetValue() const { return value; }
    // The raw value for key axes, the value for mouse and joystick axes.
    float GetValueRaw() const { return type == kKeyOrMouseButton ? rawValue : value; }
    void ResetValues() { value = rawValue = 0.0f; }

    static const char* GetTypeString() { return "InputAxis"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    std::string descriptiveName;
    std::string descriptiveNegativeName;
    int32_t positiveButton = 0;
    int32_t negativeButton = 0;
    int32_t altPositiveButton = 0;
    int32_t altNegativeButton = 0;
    int32_t joyNum = 0;
    int32_t type = kKeyOrMouseButton;
    float value = 0.0f;
    float rawValue = 0.0f;
    int32_t axis = 0;
    float gravity = 0.0f;
    float dead = 0.001f;
    float sensitivity = 0.1f;
    bool snap = false;
    bool invert = false;

private:
    template<class TransferFunction>
    static void TransferButton(TransferFunction& transfer, int32_t& key, const char* name);

    std::string m_Name;
    uint32_t m_NameHash;
};

template<class TransferFunction>
void InputAxis::TransferButton(TransferFunction& transfer, int32_t& key, const char* name)
{
    // Stored as the key's name; an unknown or differently cased name reads as 0.
    // A field absent from older data leaves the name of the current key, which maps back to it.
    std::string keyName = KeyToString(key);
    transfer.Transfer(keyName, name, kInputAxisMetaFlags);
    if constexpr (TransferFunction::kIsReading)
        key = StringToKey(keyName);
}

template<class TransferFunction>
void InputAxis::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(3);
    transfer.Transfer(m_Name, "m_Name");
    m_NameHash = StringHash32(m_Name.c_str());
    transfer.Transfer(descriptiveName, "descriptiveName");
    transfer.Transfer(descriptiveNegativeName, "descriptiveNegativeName");
    TransferButton(transfer, negativeButton, "negativeButton");
    TransferButton(transfer, positiveButton, "positiveButton");
    TransferButton(transfer, altNegativeButton, "altNegativeButton");
    TransferButton(transfer, altPositiveButton, "altPositiveButton");
    transfer.Transfer(gravity, "gravity");
    transfer.Transfer(dead, "dead");
    transfer.Transfer(sensitivity, "sensitivity", kInputAxisMetaFlags);
    transfer.Transfer(snap, "snap");
    transfer.Transfer(invert, "invert");
    transfer.Align();
    transfer.Transfer(type, "type", kInputAxisMetaFlags);
    transfer.Transfer(axis, "axis");
    transfer.Transfer(joyNum, "joyNum");
}
