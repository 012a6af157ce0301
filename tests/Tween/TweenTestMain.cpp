// The tween library's test host (tests/ScriptApi/ManagedTestHost.h): the log
// recorder, the gizmo recorder, driven frames and recorded natives
// (TweenHost.h), and the engine assembly, the tween library and its tests.
#include <gtest/gtest.h>

#include "tests/ScriptApi/ManagedTestHost.h"
#include "tests/ScriptApi/TestInternalCalls.h"
#include "tests/Tween/GizmoRecorder.h"
#include "tests/Tween/TweenHost.h"

int main(int argc, char** argv)
{
    ManagedTestHostSetup setup;
    setup.assemblies = {"TavixEngine.dll", "TavixTween.dll", "TavixTween.Tests.dll"};
    setup.testAssembly = "TavixTween.Tests.dll";
    setup.start = [] {
        RegisterLogTestCalls();
        RegisterGizmoRecorder();
        RegisterTweenHost();
        return true;
    };
    setup.hooks.setUp = [] {
        ClearGizmoRecord();
        SetUpTweenFrames();
    };
    setup.hooks.tearDown = &TearDownTweenFrames;
    return RunManagedTestHost(argc, argv, setup);
}
