// The UI library's test host (tests/ScriptApi/ManagedTestHost.h): the
// host's own internal calls, the OpenGL ES device on Mesa with the display,
// and the engine assembly, the UI library and its tests, every C# test
// running on the host's frames (UITestHost.h).
#include <gtest/gtest.h>

#include "tests/ScriptApi/ManagedTestHost.h"
#include "tests/ScriptApi/TestInternalCalls.h"
#include "tests/UI/AnimatorFakes.h"
#include "tests/UI/UITestHost.h"

int main(int argc, char** argv)
{
    ManagedTestHostSetup setup;
    setup.assemblies = {"TavixEngine.dll", "TavixEngine.UI.dll", "TavixEngine.UI.Tests.dll"};
    setup.testAssembly = "TavixEngine.UI.Tests.dll";
    setup.start = [] {
        RegisterLogTestCalls();
        RegisterUITestHostCalls();
        RegisterAnimatorFakes();
        return StartUITestHost();
    };
    setup.stop = &StopUITestHost;
    setup.hooks.setUp = &SetUpUITestFrames;
    setup.hooks.tearDown = &TearDownUITestFrames;
    return RunManagedTestHost(argc, argv, setup);
}
