#pragma once
// Script runtime access: managed strings (UTF-16 inside the runtime, UTF-8
// in the engine).
//
// Main thread, or a thread attached to the runtime; on a thread that is not
// attached no string can be made and the makers return null.

#include <cstddef>
#include <string>

#include "Runtime/Mono/ScriptingTypes.h"

// A managed string from UTF-8 text; null for null text. Bytes that are not
// valid UTF-8 become U+FFFD each (the runtime itself would refuse the whole
// text), so engine text always reaches script code.
ScriptingString* ScriptingStringNew(const char* utf8);
ScriptingString* ScriptingStringNewWithLength(const char* utf8, size_t byteCount);
// The string in UTF-8 (surrogate pairs combined, a lone surrogate written as
// U+FFFD); empty for null.
std::string ScriptingStringToUTF8(ScriptingString* string);

// The string's UTF-16 units as they are (no conversion): their count, and
// where they are (null for null or empty). The units move with the string:
// read them before the runtime can run again.
int32_t ScriptingStringGetUTF16(ScriptingString* string, const uint16_t** units);
// A managed string from UTF-16 units.
ScriptingString* ScriptingStringNewUTF16(const uint16_t* units, int32_t length);

// How an internal call receives a managed string argument.
struct ICallString
{
    ScriptingString* str;

    std::string ToUTF8() const { return ScriptingStringToUTF8(str); }
    bool IsNull() const { return str == nullptr; }
};

// Decodes UTF-8 into UTF-16 and replaces each maximal invalid subsequence
// with U+FFFD; code points above U+FFFF become surrogate pairs. output needs
// room for byteCount units. Returns the units written.
size_t ConvertUTF8toUTF16Replacing(const char* source, size_t byteCount, uint16_t* output);
