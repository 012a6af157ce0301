#pragma once
// The managed API's tests are C# methods of TavixEngine.Tests.dll marked
// [Test] (tests/ScriptApi/Runner). The host asks the assembly for their
// names and registers each as a test case of its own ("Class.Method"), whose
// body runs that one C# test through the assembly's runner; a C# failure
// (assertion or exception, with its managed stack trace) fails the case.
// Each case starts with the fixtures' call log (CallLog) empty and the basic
// serialization conversions in place; engine objects a case leaves behind are
// destroyed after it.
//
// Needs the runtime running with TavixEngine.Tests.dll loaded. Main thread.

#include <string>

#include "Runtime/Mono/ScriptingTypes.h"

// Registers every C# test; false (with the reason printed) when the
// assembly or its runner cannot be found.
bool RegisterManagedTests();

// Runs the public method "Class.Method" through the runner: true when it
// passes; else false with the runner's report (assertion or exception, with
// the managed stack trace) in failure.
bool RunManagedTest(const std::string& name, std::string& failure);

// A class of TavixEngine.Tests.dll (namespace TavixEngine.Tests unless given).
ScriptingClass* ManagedTestClass(const char* className, const char* nameSpace = "TavixEngine.Tests");
