// The managed API's test host (ManagedTestHost.h): the engine assembly and
// TavixEngine.Tests.dll, with the tests' own internal calls.
#include <gtest/gtest.h>

#include "Runtime/Mono/ScriptingInvocation.h"
#include "tests/ScriptApi/ManagedTestHost.h"
#include "tests/ScriptApi/TestInternalCalls.h"

int main(int argc, char** argv)
{
    ManagedTestHostSetup setup;
    setup.assemblies = {"TavixEngine.dll", "TavixEngine.Tests.dll"};
    setup.start = [] {
        RegisterTestInternalCalls();
        return true;
    };
    setup.dropStatics = [] { ScriptingInvocation(ManagedTestClass("GUIHost"), "DropStatics").Invoke(); };
    return RunManagedTestHost(argc, argv, setup);
}
