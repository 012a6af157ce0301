/*
 * Asks a loaded C# test assembly's TestRunner for its test names and registers each with
 * GoogleTest, so that a case's body calls back into the same runner by name. RegisterManagedTests
 * must run first, since it stores the assembly name that the runner and the helper classes are
 * looked up by. Each case then restores the shared state, notes the live objects, runs the C#
 * method and destroys what appeared since. A null report from the runner means a pass; a string is
 * the failure text.
 */
#include "tests/ScriptApi/ManagedTests.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Serialize/SerializeConversions.h"
#include "tests/Support/ObjectCleanup.h"

namespace
{
// Read at each lookup, not captured per case: registering a second assembly would redirect the
// cases already registered.
std::string s_TestAssembly = "TavixEngine.Tests.dll";

ScriptingClass* RunnerClass()
{
    return FindScriptingClass(s_TestAssembly.c_str(), "TavixEngine.Tests", "TestRunner");
}

class ManagedTest : public testing::Test
{
public:
    ManagedTest(std::string name, ManagedTestHooks hooks) : m_Name(std::move(name)), m_Hooks(hooks) {}

    // What the C# tests share with every other test of the process, as the
    // host set it up: the fixtures' call log empty (earlier tests, C# or
    // native, may have left calls in it) and the versioned read's basic
    // conversions in place (a persistent manager's clean-up empties them).
    void SetUp() override
    {
        if (ScriptingClass* callLog = ManagedTestClass("CallLog"))
        {
            ScriptingInvocation take(callLog, "Take");
            take.Invoke();
        }
        ClearConversions();
        RegisterBasicTypeConversions();
        if (m_Hooks.setUp != nullptr)
            m_Hooks.setUp();
        // Taken last, so objects made by the host's setUp count as already there and are left for
        // its tearDown.
        m_Before = LiveInstanceIDs();
    }

    void TestBody() override
    {
        std::string failure;
        if (!RunManagedTest(m_Name, failure))
            ADD_FAILURE() << failure;
    }

    void TearDown() override
    {
        DestroyObjectsCreatedSince(m_Before);
        if (m_Hooks.tearDown != nullptr)
            m_Hooks.tearDown();
    }

private:
    std::string m_Name;
    ManagedTestHooks m_Hooks;
    std::vector<InstanceID> m_Before;
};
}

bool RunManagedTest(const std::string& name, std::string& failure)
{
    ScriptingInvocation run(RunnerClass(), "Run");
    run.Arguments().AddString(name.c_str());
    ScriptingException* exception = nullptr;
    ScriptingObject* report = run.Invoke(&exception);
    // A failing test comes back as a report string; only an exception that escapes Run itself
    // lands here.
    if (exception != nullptr)
    {
        failure = "The runner itself threw (logged).";
        return false;
    }
    // A pass also clears failure, so a caller may reuse the same string for several runs.
    failure = report != nullptr ? ScriptingStringToUTF8(reinterpret_cast<ScriptingString*>(report)) : std::string();
    return report == nullptr;
}

ScriptingClass* ManagedTestClass(const char* className, const char* nameSpace)
{
    return FindScriptingClass(s_TestAssembly.c_str(), nameSpace, className);
}

bool RegisterManagedTests(const char* assembly, ManagedTestHooks hooks)
{
    s_TestAssembly = assembly;
    ScriptingClass* runner = RunnerClass();
    if (runner == nullptr)
    {
        std::fprintf(stderr, "%s has no TavixEngine.Tests.TestRunner\n", assembly);
        return false;
    }
    ScriptingInvocation list(runner, "ListTests");
    ScriptingException* exception = nullptr;
    ScriptingArray* names = ScriptingObjectAsArray(list.Invoke(&exception));
    if (names == nullptr)
    {
        std::fprintf(stderr, "Listing the tests of %s failed\n", assembly);
        return false;
    }
    for (int32_t i = 0; i < ScriptingArrayLength(names); ++i)
    {
        const std::string name =
            ScriptingStringToUTF8(reinterpret_cast<ScriptingString*>(ScriptingArrayGetObjectElement(names, i)));
        // "RunnerProbe.Passes" becomes suite RunnerProbe, case Passes. Without a dot, npos + 1
        // wraps to 0 and both parts are the whole name.
        const size_t dot = name.find('.');
        // The lambda holds copies of name and hooks because GoogleTest calls it after this
        // function has returned.
        testing::RegisterTest(name.substr(0, dot).c_str(), name.substr(dot + 1).c_str(), nullptr, nullptr, __FILE__,
                              __LINE__, [name, hooks]() -> testing::Test* { return new ManagedTest(name, hooks); });
    }
    return true;
}
