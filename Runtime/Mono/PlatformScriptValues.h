#pragma once
// Conversion between the device's property-list values (PlatformValue) and
// script values, for notification user info.
//
// Device to script: a dictionary becomes a System.Collections.Hashtable
// (string keys only), an array an ArrayList (elements that convert to null
// left out), a string a string, data an ArrayList of boxed bytes, a date a
// DateTime, a number by its type character ('c' Boolean, 'd' Double,
// 'f' Single, 'i' Int32, 'q' Int64; any other gives null, and its entry is
// skipped).
// Script to device: IDictionary (string keys only) to a dictionary, IList to
// data when its first item is a byte (every item then must be one) else to an
// array, string, DateTime (as universal time), Int32, Int64, Single, Double
// and Boolean.
//
// Anything else, a key that is no string, or nesting deeper than
// kMaxPlatformValueDepth (a dictionary holding itself) raises the engine
// exception "Invalid key/value type." at the first offence; the caller
// returns at once (the partial result is dropped).
//
// Main thread, with the script manager's classes loaded.

#include "Runtime/Mono/ScriptingTypes.h"
#include "Runtime/Platform/DeviceServices/PlatformValue.h"

enum { kMaxPlatformValueDepth = 64 };

// A new Hashtable; null with the exception pending on failure.
ScriptingObject* TavixDictionaryToScript(const PlatformValue& dictionary);
// The script value, or null (with the exception pending when it failed).
ScriptingObject* TavixObjectToScript(const PlatformValue& value, bool& failed);
// False, with the exception pending, on failure.
bool TavixScriptDictionaryToNS(ScriptingObject* dictionary, PlatformValue& output);
// False, with the exception pending, on failure; a value that converts to
// nothing gives true and a kOther value.
bool TavixScriptObjectToNS(ScriptingObject* object, PlatformValue& output);
PlatformValue TavixScriptStringToNS(ScriptingString* string);
