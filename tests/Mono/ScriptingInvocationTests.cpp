/*
 * Exercises calls from native code into managed methods: finding the method, filling the argument
 * list, invoking, and reading the result or the exception. Most tests go through
 * ScriptingInvocation, which keeps the method, its arguments and the last exception together; the
 * later ones call ScriptingInvokeWithArguments directly, with and without argument conversion. Log
 * output is watched through CapturedLog, because whether a failure is logged, and how often, is
 * part of what is checked. The managed counterparts are mainly the static methods of the fixture
 * class Calls.
 */
#include <gtest/gtest.h>

#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingLookup.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingMethods.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "tests/Mono/MonoTestSupport.h"

TEST(ScriptingInvocation, ReturnsValuesAndPassesArguments)
{
    ScriptingClass* calls = TestClass("Calls");
    ScriptingInvocation add(calls, "Add");
    add.Arguments().AddInt(2);
    add.Arguments().AddInt(40);
    ScriptingException* exception = nullptr;
    EXPECT_EQ(add.InvokeReturningInt(&exception), 42);
    EXPECT_EQ(exception, nullptr);

    ScriptingInvocation yes(calls, "ReturnsTrue");
    EXPECT_TRUE(yes.InvokeReturningBool());

    ScriptingInvocation echo(calls, "Echo");
    // Five characters in six bytes: the text is converted to a managed string and back, and the
    // two-byte character has to survive both ways.
    echo.Arguments().AddString("h\xC3\xA9llo");
    EXPECT_EQ(ScriptingStringToUTF8(reinterpret_cast<ScriptingString*>(echo.Invoke())), "h\xC3\xA9llo");

    // Looked up with a parameter count of 0. A method without a result gives null even when it
    // succeeds, so the exception field is what tells success from failure.
    ScriptingInvocationNoArgs nothing(ScriptingFindMethod(calls, "Nothing", 0));
    EXPECT_EQ(nothing.Invoke(), nullptr);
    EXPECT_EQ(nothing.exception, nullptr);
}

TEST(ScriptingInvocation, AThrowingMethodIsLoggedOnceAndGivesFalse)
{
    ScriptingInvocation throws(TestClass("Calls"), "Throws");
    throws.objectInstanceID = -1234;
    CapturedLog log;
    ScriptingException* exception = nullptr;
    EXPECT_FALSE(throws.InvokeReturningBool(&exception));
    EXPECT_NE(exception, nullptr);
    // The exception is handed out through the pointer and also kept in the invocation, so a caller
    // that passes no pointer can still find it.
    EXPECT_EQ(throws.exception, exception);

    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].message, "InvalidOperationException: boom");
    EXPECT_EQ(log.entries[0].logType, kLogTypeException);
    EXPECT_NE(log.entries[0].stackTrace.find("TavixTests.Calls.Throws ()"), std::string::npos)
        << log.entries[0].stackTrace;
    EXPECT_NE(log.entries[0].stackTrace.find("Calls.cs:"), std::string::npos) << log.entries[0].stackTrace;
    EXPECT_NE(log.console.find("(Filename: currently not available on corvan Line: -1)"), std::string::npos)
        << log.console;

    // Switched off: kept, not logged.
    ScriptingInvocation quiet(TestClass("Calls"), "Throws");
    quiet.logException = false;
    // A failed call gives 0, which a method could also return, so callers need the exception to
    // tell the two apart. The capture is still the one from above: its count staying at 1 shows
    // that nothing new was logged.
    EXPECT_EQ(quiet.InvokeReturningInt(&exception), 0);
    EXPECT_NE(quiet.exception, nullptr);
    EXPECT_EQ(log.entries.size(), 1u);
}

TEST(ScriptingInvocation, ArgumentCountIsAdjustedAndChecked)
{
    // Twice takes one argument and gets two. Check refuses that and InvokeChecked returns null
    // without a result; after AdjustArgumentCount the surplus 99 is gone, the first argument
    // stays, and 21 gives 42.
    ScriptingInvocation twice(TestClass("Calls"), "Twice");
    twice.Arguments().AddInt(21);
    twice.Arguments().AddInt(99);
    EXPECT_FALSE(twice.Check());
    EXPECT_EQ(twice.InvokeChecked(), nullptr);
    twice.AdjustArgumentCount();
    EXPECT_TRUE(twice.Check());
    ScriptingObject* result = twice.InvokeChecked();
    ASSERT_NE(result, nullptr);
    // Unboxing gives the address of the value inside the managed object, hence the cast to a
    // pointer before the read.
    EXPECT_EQ(*static_cast<int32_t*>(ScriptingObjectUnbox(result)), 42);

    // A method without parameters loses both arguments, so the adjustment goes down to 0 and is
    // not limited to dropping one.
    ScriptingInvocation nothing(TestClass("Calls"), "Nothing");
    nothing.Arguments().AddInt(1);
    nothing.Arguments().AddInt(2);
    nothing.AdjustArgumentCount();
    EXPECT_EQ(nothing.Arguments().GetCount(), 0);
    EXPECT_TRUE(nothing.Check());
}

TEST(ScriptingInvocation, LookupsByName)
{
    CapturedLog log;
    // Constructing an invocation for an unknown class is no error in itself: the method stays null
    // and nothing is logged. A caller has to test the method before invoking.
    ScriptingInvocation missing("Game.dll", "Nowhere", "Nothing", "Run");
    EXPECT_EQ(missing.method, nullptr);
    EXPECT_EQ(FindOptionalScriptingClass("Game.dll", "Nowhere", "Nothing"), nullptr);
    EXPECT_TRUE(log.entries.empty());

    // The OrError variants return the same null but log one entry each. When the class is already
    // missing, the method lookup reports only the method, so the two calls make two entries and
    // not three.
    EXPECT_EQ(FindScriptingMethodOrError("Game.dll", "Nowhere", "Nothing", "Run"), nullptr);
    EXPECT_EQ(FindScriptingClassOrError("Game.dll", "Nowhere", "Nothing"), nullptr);
    ASSERT_EQ(log.entries.size(), 2u);
    EXPECT_EQ(log.entries[0].message, "Unable to find method Run in [Game.dll]Nowhere.Nothing");
    EXPECT_EQ(log.entries[1].message, "Unable to find type [Game.dll]Nowhere.Nothing");
    EXPECT_EQ(log.entries[0].logType, kLogTypeError);

    ScriptingInvocation found("TavixTests.dll", "TavixTests", "Duplicate", "Where");
    EXPECT_EQ(ScriptingStringToUTF8(reinterpret_cast<ScriptingString*>(found.Invoke())), "first");
}

TEST(ScriptingExceptionLog, PrefixAndNestedExceptions)
{
    ScriptingInvocation throws(TestClass("Calls"), "Throws");
    // Logging is off for both calls so that the exceptions are only kept. They are then logged by
    // hand, which makes the three entries below come from LogScriptingException alone.
    throws.logException = false;
    throws.Invoke();
    ScriptingInvocation nested(TestClass("Calls"), "Nested");
    nested.logException = false;
    nested.Invoke();

    CapturedLog log;
    // The prefix is put in front of the text as it is, so it brings its own colon and space.
    LogScriptingException(throws.exception, 0, "In Update: ");
    LogScriptingException(throws.exception, 0, "");
    LogScriptingException(nested.exception, 0, "");
    ASSERT_EQ(log.entries.size(), 3u);
    EXPECT_EQ(log.entries[0].message, "In Update: InvalidOperationException: boom");
    EXPECT_EQ(log.entries[1].message, "InvalidOperationException: boom");
    // The innermost exception's text; the trace names the outer one.
    EXPECT_EQ(log.entries[2].message, "ArgumentException: inner");
    EXPECT_NE(log.entries[2].stackTrace.find("Rethrow as InvalidOperationException: outer"), std::string::npos)
        << log.entries[2].stackTrace;

    ScriptingExceptionText text;
    ExtractExceptionStrings(throws.exception, text);
    // The same placeholder and line -1 that the console prints for a thrown exception, so a reader
    // of this structure must not take the file for a real path.
    EXPECT_EQ(text.file, "currently not available on corvan");
    EXPECT_EQ(text.line, -1);
    EXPECT_EQ(text.errorNumber, 0);
    // The raw trace keeps the runtime's form; the processed one reads "(at file:line)".
    EXPECT_NE(text.stackTrace.find("[0x"), std::string::npos) << text.stackTrace;
    EXPECT_EQ(text.processedStackTrace.find("[0x"), std::string::npos) << text.processedStackTrace;
    EXPECT_NE(text.processedStackTrace.find(" (at "), std::string::npos) << text.processedStackTrace;
}

TEST(ScriptingInvocation, ConvertedArgumentsAreUnboxedToTheParameterTypes)
{
    ScriptingMethod* add = ScriptingFindMethod(TestClass("Calls"), "Add", 2);
    ASSERT_NE(add, nullptr);
    // Int32 comes from the core library's image, not from one of the script assemblies. The boxes
    // need that exact type for the unboxing to fit Add's parameters.
    ScriptingClass* int32Class = ScriptingClassFromNameInImage(ScriptingGetCorlibImage(), "System", "Int32");
    const int32_t two = 2, forty = 40;
    ScriptingArguments arguments;
    arguments.AddObject(ScriptingValueBox(int32Class, &two));
    arguments.AddObject(ScriptingValueBox(int32Class, &forty));
    ScriptingException* exception = nullptr;
    // The last argument switches the conversion on: each boxed object is unboxed to what the
    // parameter wants before the call. There is no target object, as Add is called without an
    // instance.
    ScriptingObject* result = ScriptingInvokeWithArguments(add, ScriptingNullObject(), arguments, &exception, true);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(*static_cast<int32_t*>(ScriptingObjectUnbox(result)), 42);

    // Without conversion the slots go to the runtime as they are.
    ScriptingArguments plain;
    plain.AddInt(5);
    plain.AddInt(6);
    result = ScriptingInvokeWithArguments(add, nullptr, plain, &exception);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(*static_cast<int32_t*>(ScriptingObjectUnbox(result)), 11);
    // A null array counts as empty, so callers can take its length without a test of their own.
    EXPECT_EQ(ScriptingArrayLength(nullptr), 0);
}

// Values added as values (not as boxed objects) are boxed for the converting
// invoke: as the parameter's type, or as their own for an object parameter.
TEST(ScriptingInvocation, ConvertedValueArgumentsAreBoxedFirst)
{
    ScriptingMethod* add = ScriptingFindMethod(TestClass("Calls"), "Add", 2);
    ScriptingMethod* describe = ScriptingFindMethod(TestClass("Calls"), "Describe", 4);
    ASSERT_NE(add, nullptr);
    ASSERT_NE(describe, nullptr);
    ScriptingException* exception = nullptr;
    ScriptingArguments numbers;
    numbers.AddInt(5);
    numbers.AddInt(6);
    ScriptingObject* result = ScriptingInvokeWithArguments(add, nullptr, numbers, &exception, true);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(*static_cast<int32_t*>(ScriptingObjectUnbox(result)), 11);

    // Four kinds of value in one list. The joined text shows that each kept its own type: the
    // boolean prints as "True" and not as 1, and the float as 1.5.
    ScriptingArguments mixed;
    mixed.AddInt(7);
    mixed.AddFloat(1.5f);
    mixed.AddBoolean(true);
    mixed.AddString("x");
    result = ScriptingInvokeWithArguments(describe, nullptr, mixed, &exception, true);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(ScriptingStringToUTF8(reinterpret_cast<ScriptingString*>(result)), "7|1.5|True|x");
}
