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
const char kTestAssembly[] = "TavixEngine.Tests.dll";

ScriptingClass* RunnerClass()
{
    return FindScriptingClass(kTestAssembly, "TavixEngine.Tests", "TestRunner");
}

class ManagedTest : public testing::Test
{
public:
    explicit ManagedTest(std::string name) : m_Name(std::move(name)) {}

    // What the C# tests share with every other test of the process, as the
    // host set it up: the fixtures' call log empty (earlier tests, C# or
    // native, may have left calls in it) and the versioned read's basic
    // conversions in place (a persistent manager's clean-up empties them).
    void SetUp() override
    {
        ScriptingInvocation take(ManagedTestClass("CallLog"), "Take");
        take.Invoke();
        ClearConversions();
        RegisterBasicTypeConversions();
    }

    void TestBody() override
    {
        const std::vector<InstanceID> before = LiveInstanceIDs();
        std::string failure;
        if (!RunManagedTest(m_Name, failure))
            ADD_FAILURE() << failure;
        DestroyObjectsCreatedSince(before);
    }

private:
    std::string m_Name;
};
}

bool RunManagedTest(const std::string& name, std::string& failure)
{
    ScriptingInvocation run(RunnerClass(), "Run");
    run.Arguments().AddString(name.c_str());
    ScriptingException* exception = nullptr;
    ScriptingObject* report = run.Invoke(&exception);
    if (exception != nullptr)
    {
        failure = "The runner itself threw (logged).";
        return false;
    }
    failure = report != nullptr ? ScriptingStringToUTF8(reinterpret_cast<ScriptingString*>(report)) : std::string();
    return report == nullptr;
}

ScriptingClass* ManagedTestClass(const char* className, const char* nameSpace)
{
    return FindScriptingClass(kTestAssembly, nameSpace, className);
}

bool RegisterManagedTests()
{
    ScriptingClass* runner = RunnerClass();
    if (runner == nullptr)
    {
        std::fprintf(stderr, "%s has no TavixEngine.Tests.TestRunner\n", kTestAssembly);
        return false;
    }
    ScriptingInvocation list(runner, "ListTests");
    ScriptingException* exception = nullptr;
    ScriptingArray* names = ScriptingObjectAsArray(list.Invoke(&exception));
    if (names == nullptr)
    {
        std::fprintf(stderr, "Listing the tests of %s failed\n", kTestAssembly);
        return false;
    }
    for (int32_t i = 0; i < ScriptingArrayLength(names); ++i)
    {
        const std::string name =
            ScriptingStringToUTF8(reinterpret_cast<ScriptingString*>(ScriptingArrayGetObjectElement(names, i)));
        const size_t dot = name.find('.');
        testing::RegisterTest(name.substr(0, dot).c_str(), name.substr(dot + 1).c_str(), nullptr, nullptr, __FILE__,
                              __LINE__, [name]() -> testing::Test* { return new ManagedTest(name); });
    }
    return true;
}
