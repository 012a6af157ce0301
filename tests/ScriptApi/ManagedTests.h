#pragma once
// The managed API's tests are C# methods of TavixEngine.Tests.dll (or of
// another test assembly built with the same runner) marked [Test]
// (tests/ScriptApi/Runner). The host asks the assembly for their
// names and registers each as a test case of its own ("Class.Method"), whose
// body runs that one C# test through the assembly's runner; a C# failure
// (assertion or exception, with its managed stack trace) fails the case.
// Each case starts with the fixtures' call log (CallLog, where the assembly
// has one) empty and the basic
// serialization conversions in place; engine objects a case leaves behind are
// destroyed after it.
//
// Needs the runtime running with the test assembly loaded. Main thread.

#include <string>

#include "Runtime/Mono/ScriptingTypes.h"

// What a host adds around each C# test: setUp after the common set-up,
// tearDown after the objects the test left are destroyed (what setUp made
// is the host's to destroy). Either may be null.
struct ManagedTestHooks
{
    void (*setUp)() = nullptr;
    void (*tearDown)() = nullptr;
};

// Registers every C# test of the assembly (a file name in the script
// manager's list, holding the runner of tests/ScriptApi/Runner); false (with
// the reason printed) when the assembly or its runner cannot be found. One
// assembly per process: the helpers below name classes of it.
bool RegisterManagedTests(const char* assembly = "TavixEngine.Tests.dll", ManagedTestHooks hooks = ManagedTestHooks());

// Runs the public method "Class.Method" through the runner: true when it
// passes; else false with the runner's report (assertion or exception, with
// the managed stack trace) in failure.
bool RunManagedTest(const std::string& name, std::string& failure);

// A class of the test assembly (namespace TavixEngine.Tests unless given).
ScriptingClass* ManagedTestClass(const char* className, const char* nameSpace = "TavixEngine.Tests");
