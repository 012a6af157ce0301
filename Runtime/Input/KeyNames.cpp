/*
 * Translates key codes to names and back. A constant table, filled on first use, holds the name of
 * each code, and a heap-allocated map derived from it answers the reverse question. Clean-up frees
 * only the map; the table stays, so references from KeyToString remain valid and the map can be
 * built again.
 */
#include "Runtime/Input/KeyNames.h"

#include <cstdio>
#include <map>

#include "Runtime/Allocator/MemoryMacros.h"

namespace
{
struct KeyNameTable
{
    // Indexed by key code. Entries not filled by the constructor stay empty, which marks a code
    // without a name.
    std::string names[kKeyCodeCount];

    KeyNameTable()
    {
        static const struct { int32_t code; const char* name; } kSpecial[] = {
            {8, "backspace"}, {9, "tab"}, {12, "clear"}, {13, "return"}, {19, "pause"}, {27, "escape"},
            {32, "space"}, {127, "delete"},
            {266, "[.]"}, {267, "[/]"}, {268, "[*]"}, {269, "[-]"}, {270, "[+]"}, {271, "enter"}, {272, "equals"},
            {273, "up"}, {274, "down"}, {275, "right"}, {276, "left"}, {277, "insert"}, {278, "home"},
            {279, "end"}, {280, "page up"}, {281, "page down"},
        };
        for (const auto& entry : kSpecial)
            names[entry.code] = entry.name;
        // Printable ASCII keys are named by their own character (37 '%' has no key).
        for (int32_t c = 33; c <= 64; ++c)
            if (c != 37)
                names[c] = std::string(1, char(c));
        // Starting at 91 leaves out the capitals, 65 to 90: letter keys are named in lower case,
        // "a" being 97 and "z" 122.
        for (int32_t c = 91; c <= 122; ++c)
            names[c] = std::string(1, char(c));
        char buffer[32];
        for (int32_t n = 0; n <= 95; ++n)
        {
            std::snprintf(buffer, sizeof(buffer), "world %d", n);
            names[160 + n] = buffer;
        }
        // Fills 256 to 265, directly below "[.]" at 266.
        for (int32_t n = 0; n <= 9; ++n)
        {
            std::snprintf(buffer, sizeof(buffer), "[%d]", n);
            names[256 + n] = buffer;
        }
        // Counts from 1, so "f1" lands on 282, just after "page down", and "f15" on 296.
        for (int32_t n = 1; n <= 15; ++n)
        {
            std::snprintf(buffer, sizeof(buffer), "f%d", n);
            names[281 + n] = buffer;
        }
        // Position decides the code: "numlock" is 300 and "undo" 322, the last one before the
        // mouse buttons. Inserting a name would shift all those after it.
        static const char* const kModifiers[] = {
            "numlock", "caps lock", "scroll lock", "right shift", "left shift", "right ctrl", "left ctrl",
            "right alt", "left alt", "right cmd", "left cmd", "left super", "right super", "alt gr",
            "compose", "help", "print screen", "sys req", "break", "menu", "power", "euro", "undo"};
        for (int32_t i = 0; i < 23; ++i)
            names[300 + i] = kModifiers[i];
        for (int32_t b = 0; b <= 6; ++b)
        {
            std::snprintf(buffer, sizeof(buffer), "mouse %d", b);
            names[kMouseButton0 + b] = buffer;
        }
        for (int32_t b = 0; b < 20; ++b)
        {
            std::snprintf(buffer, sizeof(buffer), "joystick button %d", b);
            names[kJoystickButton0 + b] = buffer;
        }
        // Each joystick has a block of 20 codes: joystick 3 button 7 is 330 + 60 + 7 = 397. The
        // last, joystick 11 button 19, is 569, the top of the table.
        for (int32_t j = 1; j <= 11; ++j)
            for (int32_t b = 0; b < 20; ++b)
            {
                std::snprintf(buffer, sizeof(buffer), "joystick %d button %d", j, b);
                names[kJoystickButton0 + 20 * j + b] = buffer;
            }
    }
};

const KeyNameTable& GetKeyNameTable()
{
    static const KeyNameTable s_Table;
    return s_Table;
}

typedef std::map<std::string, int32_t> KeyNameMap;
KeyNameMap* s_KeyNameMap = nullptr;
}

void BuildKeyNameMap()
{
    if (s_KeyNameMap != nullptr)
        return;
    s_KeyNameMap = TAVIX_NEW(KeyNameMap, kMemInput)();
    const KeyNameTable& table = GetKeyNameTable();
    // Increasing order, later codes overwriting: only the empty name repeats.
    for (int32_t code = 0; code < kKeyCodeCount; ++code)
        (*s_KeyNameMap)[table.names[code]] = code;
}

void CleanupKeyNameMap()
{
    TAVIX_DELETE(s_KeyNameMap, kMemInput);
    // Null tells BuildKeyNameMap and StringToKey to build a new map; a stale pointer would have
    // them use freed memory.
    s_KeyNameMap = nullptr;
}

int32_t StringToKey(const std::string& name)
{
    // Has to return before the lookup: unnamed codes share the empty name in the map, which would
    // answer the highest of them, 299.
    if (name.empty())
        return 0;
    // Callers before class initialisation (tools, tests) still get an answer.
    if (s_KeyNameMap == nullptr)
        BuildKeyNameMap();
    KeyNameMap::const_iterator found = s_KeyNameMap->find(name);
    return found == s_KeyNameMap->end() ? 0 : found->second;
}

const std::string& KeyToString(int32_t key)
{
    // Static because the function returns a reference, which must outlive the call.
    static const std::string s_Empty;
    if (key < 0 || key >= kKeyCodeCount)
        return s_Empty;
    return GetKeyNameTable().names[key];
}
