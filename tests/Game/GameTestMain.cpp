// The game's test host (tests/ScriptApi/ManagedTestHost.h): the log
// recorder, driven frames, fresh folders and recorded natives (GameHost.h),
// and the engine assembly, the UI and tween libraries, the game's assembly
// and its tests.
#include <gtest/gtest.h>

#include "tests/Game/GameHost.h"
#include "tests/ScriptApi/ManagedTestHost.h"
#include "tests/ScriptApi/TestInternalCalls.h"

int main(int argc, char** argv)
{
    ManagedTestHostSetup setup;
    setup.assemblies = {"TavixEngine.dll", "TavixEngine.UI.dll", "TavixTween.dll", "TavixGestures.dll", "TavixGame.dll",
                        "TavixGame.Tests.dll"};
    setup.testAssembly = "TavixGame.Tests.dll";
    setup.start = [] {
        RegisterLogTestCalls();
        RegisterGameHost();
        return true;
    };
    setup.hooks.setUp = &SetUpGameFrames;
    setup.hooks.tearDown = &TearDownGameFrames;
    return RunManagedTestHost(argc, argv, setup);
}
