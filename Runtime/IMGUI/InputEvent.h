#pragma once
// One immediate-mode GUI input event: a mouse or key event of one display.
// The record owns its command name. Main thread only.

#include <cstdint>

class InputEvent
{
public:
    // Event types the queue and its users rely on.
    enum Type : uint64_t
    {
        kMouseDown = 0,
        kMouseUp = 1,
        kMouseMove = 2,
        kMouseDrag = 3,
        kRepaint = 7,
        kIgnore = 11,  // a newly constructed record; never queued
        kUsed = 12,    // consumed by the GUI code
        kIgnoredType16 = 16,  // never queued either
    };

    explicit InputEvent(int32_t displayIndex = 0);
    InputEvent(const InputEvent& other);
    InputEvent& operator=(const InputEvent& other);
    ~InputEvent();

    const char* GetCommandName() const { return commandName; }
    // Stores a copy of name (null clears it).
    void SetCommandName(const char* name);

    uint64_t type;
    float mousePositionX, mousePositionY;  // pixels, y from the top edge
    float deltaX, deltaY;
    int32_t button;
    int32_t modifiers;
    float pressure;
    int32_t clickCount;
    uint16_t character;
    uint16_t keyCode;
    int32_t displayIndex;

private:
    char* commandName;
};
