/*
 * Implements copying and clean-up for an event record that owns its command name as a heap string.
 * Construction from another event, assignment and SetCommandName all go through DuplicateName, so
 * no two records share the same bytes and each destructor frees its own.
 */
#include "Runtime/IMGUI/InputEvent.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"

namespace
{
char* DuplicateName(const char* name)
{
    if (name == nullptr)
        return nullptr;
    // The extra byte holds the terminator: a name of four characters takes five bytes. An empty
    // name still gets its own one-byte string and stays distinct from null.
    const size_t length = std::strlen(name);
    char* copy = static_cast<char*>(TAVIX_MALLOC(kMemInput, length + 1));
    std::memcpy(copy, name, length + 1);
    return copy;
}
}

InputEvent::InputEvent(int32_t display)
    : type(kIgnore), mousePositionX(0), mousePositionY(0), deltaX(0), deltaY(0), button(0), modifiers(0),
      pressure(0), clickCount(0), character(0), keyCode(0), displayIndex(display), commandName(nullptr)
{
}

InputEvent::InputEvent(const InputEvent& other)
    : type(other.type), mousePositionX(other.mousePositionX), mousePositionY(other.mousePositionY),
      deltaX(other.deltaX), deltaY(other.deltaY), button(other.button), modifiers(other.modifiers),
      pressure(other.pressure), clickCount(other.clickCount), character(other.character), keyCode(other.keyCode),
      displayIndex(other.displayIndex), commandName(DuplicateName(other.commandName))
{
}

InputEvent& InputEvent::operator=(const InputEvent& other)
{
    if (this == &other)
        return *this;
    // Copy the name first: other may own the bytes being freed.
    char* name = DuplicateName(other.commandName);
    TAVIX_FREE(kMemInput, commandName);
    type = other.type;
    mousePositionX = other.mousePositionX;
    mousePositionY = other.mousePositionY;
    deltaX = other.deltaX;
    deltaY = other.deltaY;
    button = other.button;
    modifiers = other.modifiers;
    pressure = other.pressure;
    clickCount = other.clickCount;
    character = other.character;
    keyCode = other.keyCode;
    displayIndex = other.displayIndex;
    commandName = name;
    return *this;
}

InputEvent::~InputEvent()
{
    TAVIX_FREE(kMemInput, commandName);
}

void InputEvent::SetCommandName(const char* name)
{
    // Copied before the old name is freed, because the argument may be this record's own
    // GetCommandName().
    char* copy = DuplicateName(name);
    TAVIX_FREE(kMemInput, commandName);
    commandName = copy;
}
