#pragma once
// The main of a C# test suite's host: the engine with the build's class
// list, a scene manager and the project's tags (the built-in names, for tag
// reads and comparisons); the script runtime on the suite's Managed folder
// (TAVIX_TEST_MANAGED_FOLDER, defined per host) with the engine's internal
// calls and the host's own; a script manager listing the suite's
// assemblies; then every C# test of the test assembly becomes a test case
// (ManagedTests.h). The runtime starts once per process, listing included:
// the C# tests' names come from the running assembly.

#include <string>
#include <vector>

#include "tests/ScriptApi/ManagedTests.h"

struct ManagedTestHostSetup
{
    // The script manager's list, in load order.
    std::vector<std::string> assemblies;
    // The one among them holding the [Test] methods and the runner.
    const char* testAssembly = "TavixEngine.Tests.dll";
    ManagedTestHooks hooks;
    // Once the runtime runs, before the scene manager: the host's own
    // internal calls and services. False aborts the process.
    bool (*start)() = nullptr;
    // After the tests, before the last collection: lets go of what managed
    // statics the tests filled still hold, so records their objects own are
    // finalized and freed (the runtime does not finalize at shutdown).
    void (*dropStatics)() = nullptr;
    // After the script manager is destroyed, before the runtime shuts down.
    void (*stop)() = nullptr;
};

// Runs the suite's tests in the engine; the tests' result.
int RunManagedTestHost(int argc, char** argv, const ManagedTestHostSetup& setup);
