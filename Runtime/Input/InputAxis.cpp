/*
 * Turns key, mouse or joystick input into one axis value per frame. The Make functions preset the
 * fields, and Update then reads the input manager and moves value and rawValue according to type.
 * Key axes build on the previous frame's value, so Update must run once per frame with that
 * frame's duration; mouse and joystick axes compute it afresh.
 */
#include "Runtime/Input/InputAxis.h"

#include <cmath>

#include "Runtime/Input/InputManager.h"

InputAxis::InputAxis() : m_NameHash(StringHash32(""))
{
}

InputAxis::InputAxis(const std::string& name) : InputAxis()
{
    SetName(name);
}

// Name and hash must change together; assigning m_Name alone would leave GetNameHash stale.
void InputAxis::SetName(const std::string& name)
{
    m_Name = name;
    m_NameHash = StringHash32(m_Name.c_str());
}

// At rate 3 a held key takes a third of a second to go from 0 to 1, and as long to fall back.
void InputAxis::MakeKeyAxis(int32_t positive, int32_t negative, int32_t altPositive, int32_t altNegative)
{
    positiveButton = positive;
    negativeButton = negative;
    altPositiveButton = altPositive;
    altNegativeButton = altNegative;
    type = kKeyOrMouseButton;
    gravity = 3.0f;
    sensitivity = 3.0f;
    snap = true;
}

// At rate 1000 a frame of 1 ms or longer reaches the limit at once, so the axis acts as an on/off
// button.
void InputAxis::MakeButtonAxis(int32_t positive, int32_t altPositive)
{
    positiveButton = positive;
    altPositiveButton = altPositive;
    negativeButton = 0;
    altNegativeButton = 0;
    type = kKeyOrMouseButton;
    gravity = 1000.0f;
    sensitivity = 1000.0f;
    snap = false;
}

void InputAxis::MakeMouseAxis(int32_t axisNumber)
{
    type = kMouseMovement;
    axis = axisNumber;
    dead = 0.0f;
    sensitivity = 0.1f;
}

void InputAxis::MakeJoystickAxis(int32_t axisNumber)
{
    type = kJoystickAxis;
    axis = axisNumber;
    gravity = 0.0f;
    sensitivity = 1.0f;
    dead = 0.19f;
    snap = false;
    invert = false;
}

void InputAxis::ApplyGravity(float deltaTime)
{
    // Without gravity the value stays where the keys left it.
    if (gravity == 0.0f)
        return;
    if (value > 0.0f)
    {
        // With value 0.02, gravity 3 and a 0.01 s frame the result is -0.01, which is set to 0.
        value -= gravity * deltaTime;
        if (value < 0.0f)
            value = 0.0f;
    }
    else if (value < 0.0f)
    {
        value += gravity * deltaTime;
        if (value > 0.0f)
            value = 0.0f;
    }
}

void InputAxis::Update(const InputManager& input, float deltaTime)
{
    // The stored value is inverted after each update: undo it first.
    if (invert)
        value = -value;

    switch (type)
    {
        case kKeyOrMouseButton:
        {
            const bool positive = input.GetKey(positiveButton) || input.GetKey(altPositiveButton);
            const bool negative = input.GetKey(negativeButton) || input.GetKey(altNegativeButton);
            rawValue = 0.0f;
            // Opposing keys freeze value, without gravity, while rawValue reads 0.
            if (positive && negative)
                break;
            if (positive)
            {
                // Snapping uses up this frame: the value becomes 0 and starts to climb in the
                // next.
                if (snap && value < 0.0f)
                    value = 0.0f;
                else
                {
                    value += deltaTime * sensitivity;
                    // Still on the opposite side, gravity helps the reversal.
                    if (value < 0.0f)
                        value += deltaTime * gravity;
                }
                value = value < 1.0f ? value : 1.0f;
                rawValue = 1.0f;
            }
            else if (negative)
            {
                if (snap && value > 0.0f)
                    value = 0.0f;
                else
                {
                    value -= deltaTime * sensitivity;
                    if (value > 0.0f)
                        value -= deltaTime * gravity;
                }
                value = value > -1.0f ? value : -1.0f;
                rawValue = -1.0f;
            }
            else
                ApplyGravity(deltaTime);
            break;
        }
        case kMouseMovement:
        {
            float movement;
            if (axis == 0)
                movement = input.m_MouseDelta.x;
            else if (axis == 1)
                movement = input.m_MouseDelta.y;
            else if (axis == 3)
                movement = input.m_ScrollDelta.x;
            else
                movement = input.m_ScrollDelta.y;
            rawValue = movement;
            // Not scaled by deltaTime or clamped.
            value = sensitivity * movement;
            break;
        }
        case kJoystickAxis:
        {
            rawValue = input.GetJoystickPosition(joyNum, axis);
            const float v = sensitivity * rawValue;
            // The dead zone applies after sensitivity, and the rest is rescaled to start at 0:
            // with dead 0.19, v = 0.595 gives 0.405 / 0.81 = 0.5.
            if (v > 1.0f)
                value = 1.0f;
            else if (v < -1.0f)
                value = -1.0f;
            else if (-dead < v && v < dead)
                value = 0.0f;
            else if (dead >= 1.0f)
                // A dead zone of 1 or more leaves only full deflection (±1
                // exactly) outside it; rescaling would divide by zero or flip sign.
                value = v > 0.0f ? 1.0f : -1.0f;
            else if (v > 0.0f)
                value = (v - dead) / (1.0f - dead);
            else
                value = -((-v - dead) / (1.0f - dead));
            break;
        }
        default:
            break;
    }

    if (invert)
    {
        value = -value;
        rawValue = -rawValue;
    }
}
