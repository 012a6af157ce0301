#pragma once
// One immediate-mode GUI input event: a mouse or key event of one display
// (0-7). A new record has type kIgnore, everything else zero and no command
// name. The record owns its command name. Main thread only.

#include <cstdint>

class InputEvent
{
public:
    // Event types; the numbers are shared with scripts.
    enum Type : uint64_t
    {
        kMouseDown = 0,
        kMouseUp = 1,
        kMouseMove = 2,     // not delivered to GUI passes from the queue
        kMouseDrag = 3,
        kKeyDown = 4,
        kKeyUp = 5,
        kScrollWheel = 6,   // its delta is a scroll amount, never re-expressed by clips
        kRepaint = 7,
        kLayout = 8,
        kPointerEvent9 = 9,     // routed to the window under the pointer
        kPointerEvent10 = 10,
        kIgnore = 11,       // a newly constructed record; never queued
        kUsed = 12,         // consumed by the GUI code
        kCommandEvent13 = 13,   // carries a command name
        kCommandEvent14 = 14,
        kPointerEvent15 = 15,
        kPointerEvent16 = 16,   // never queued either
    };
    enum { kMaxDisplays = 8 };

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
