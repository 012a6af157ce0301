// The start-up methods' script hooks as the script runtime fills them.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Settings/RuntimeInitializeOnLoadManager.h"
#include "tests/Mono/MonoTestSupport.h"
#include "tests/Support/LogCapture.h"

namespace
{
// The text is gathered on the managed side and reading it does not clear it: the test below reads
// the same five entries twice.
std::string StartupLog()
{
    ScriptingInvocation invocation(TestClass("StartupMethodsBase"), "Log");
    return ScriptingStringToUTF8(reinterpret_cast<ScriptingString*>(invocation.Invoke()));
}
}

// Only a static method without parameters is called: anything else of the
// name is reported (a call without target and arguments would be wrong).
TEST(StartupMethodHooks, CallOnlyStaticMethodsWithoutParameters)
{
    // The asserts on the hook and on the class stop the test before a null pointer would be called
    // or passed on.
    const RuntimeInitializeScriptHooks& hooks = Seam<RuntimeInitializeScriptHooks>();
    ASSERT_NE(hooks.findClass, nullptr);
    void* klass = hooks.findClass("TavixTests.dll", "TavixTests", "StartupMethods");
    ASSERT_NE(klass, nullptr);
    EXPECT_EQ(hooks.findClass("TavixTests.dll", "TavixTests", "Missing"), nullptr);

    {
        LogCapture log;
        // "Throws" runs fourth, so the last "fine " in the log shows that a throwing method is
        // reported and does not keep later ones from running. "Fine" appears twice because a
        // method may be looked up and called again.
        for (const char* name : {"Fine", "FromBase", "Overloaded", "Throws", "Fine"})
        {
            void* method = hooks.findMethod(klass, name);
            ASSERT_NE(method, nullptr) << name;
            hooks.invokeStatic(method);
        }
        EXPECT_EQ(StartupLog(), "fine base overload throws fine ");
        EXPECT_NE(log.Text().find("start-up failure"), std::string::npos) << log.Text();
    }
    for (const char* name : {"Instance", "WithParameter"})
    {
        LogCapture log;
        EXPECT_EQ(hooks.findMethod(klass, name), nullptr) << name;
        EXPECT_NE(log.Text().find(std::string("TavixTests.StartupMethods.") + name +
                                  " is not a static method without parameters"),
                  std::string::npos)
            << log.Text();
    }
    // A name that does not exist gives null in silence, unlike a method of the wrong shape, which
    // is reported. The log of calls is still the earlier one, so none of the refused lookups ran
    // anything.
    LogCapture log;
    EXPECT_EQ(hooks.findMethod(klass, "Missing"), nullptr);
    EXPECT_EQ(log.Text(), "");
    EXPECT_EQ(StartupLog(), "fine base overload throws fine ");
}
