/*
 * Builds ScriptingArguments records through their Add methods, then reads back the count, the kind
 * numbers and the argument pointers, including after a copy, an overfull record and a lowered
 * count. The fixture routes console output into s_Log through the console hook, so a test can
 * search the text of a refused call. Strings are made by whatever function table sits in the seam:
 * a test that needs them installs kFakeStrings first, and the others run with an empty table. The
 * log, the string counter and the seam are globals shared by the tests, so set-up and tear-down
 * reset them around each one.
 */
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/ScriptingArguments.h"

namespace
{
std::string s_Log;
// Appends the formatted text as it comes and adds no line break, so tests look for a substring
// rather than whole lines. Text beyond 1023 characters is cut off.
int CaptureLine(int32_t, const char* format, va_list args)
{
    char line[1024];
    std::vsnprintf(line, sizeof(line), format, args);
    s_Log += line;
    return 0;
}

// Stands in for the script runtime: a "managed string" is a copy of the text.
std::string s_Strings[16];
// Index of the next free entry, and so also the number of strings made since SetUp.
int s_StringCount;
// Returns the address of an array entry, which stays valid while later strings are made because
// the array never moves. One test can make at most 16.
ScriptingStringPtr FakeStringNew(const char* utf8)
{
    s_Strings[s_StringCount] = utf8;
    return &s_Strings[s_StringCount++];
}
const ScriptingStringFunctions kFakeStrings = {&FakeStringNew};

class ScriptingArgumentsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_Log.clear();
        s_StringCount = 0;
        m_PreviousHook = GetConsoleHook();
        SetConsoleHook(&CaptureLine);
    }
    void TearDown() override
    {
        SetConsoleHook(m_PreviousHook);
        // StringWithoutAScriptRuntimeIsANullArgument installs no table of its own and relies on
        // this reset after tests that install the fake one.
        Seam<ScriptingStringFunctions>() = ScriptingStringFunctions{};
    }
    LogConsoleHook m_PreviousHook = nullptr;
};

// Copies the bytes out instead of casting the pointer, so the slot's alignment and declared type
// don't matter. T must fit the kind that was added, and the argument must not be null.
template<class T>
T SlotValue(const ScriptingArguments& arguments, int index)
{
    T value;
    std::memcpy(&value, arguments.GetArgument(index), sizeof(T));
    return value;
}
}

TEST_F(ScriptingArgumentsTest, NewRecordIsAllZero)
{
    ScriptingArguments arguments;
    EXPECT_EQ(arguments.GetCount(), 0);
    for (int i = 0; i < ScriptingArguments::kMaxArguments; ++i)
    {
        EXPECT_EQ(arguments.GetArgument(i), nullptr);
        EXPECT_EQ(arguments.GetKind(i), 0);
    }
}

TEST_F(ScriptingArgumentsTest, ValueKindsPointAtConsecutiveSlotsHoldingTheValue)
{
    ScriptingArguments arguments;
    arguments.AddBoolean(true);
    arguments.AddInt(7);
    arguments.AddFloat(2.5f);
    arguments.AddInt64(-0x123456789LL);
    arguments.AddIntPtr(static_cast<intptr_t>(0x7FFF00001234));
    ASSERT_EQ(arguments.GetCount(), 5);

    // In the order of the Add calls: boolean 0, int 1, float 2, 64-bit integer 8 and IntPtr 9.
    const int32_t kinds[] = {0, 1, 2, 8, 9};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(arguments.GetKind(i), kinds[i]);
    // Slots are 8 bytes apart, in order.
    const uint8_t* first = static_cast<const uint8_t*>(arguments.GetArgument(0));
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ(static_cast<const uint8_t*>(arguments.GetArgument(i)), first + 8 * i);

    EXPECT_EQ(SlotValue<uint8_t>(arguments, 0), 1);
    EXPECT_EQ(SlotValue<int32_t>(arguments, 1), 7);
    EXPECT_EQ(SlotValue<float>(arguments, 2), 2.5f);
    EXPECT_EQ(SlotValue<int64_t>(arguments, 3), -0x123456789LL);
    EXPECT_EQ(SlotValue<intptr_t>(arguments, 4), static_cast<intptr_t>(0x7FFF00001234));
}

TEST_F(ScriptingArgumentsTest, StringArgumentIsTheManagedString)
{
    Seam<ScriptingStringFunctions>() = kFakeStrings;
    ScriptingArguments arguments;
    arguments.AddInt(1);
    // The two escaped bytes are one character in UTF-8. The second escape ends before the l, which
    // is no hex digit.
    ScriptingStringPtr string = arguments.AddString("h\xc3\xa9llo");
    ASSERT_NE(string, nullptr);
    EXPECT_EQ(*static_cast<std::string*>(string), "h\xc3\xa9llo");
    // For a string the argument is the managed pointer itself, not the address of a slot as for an
    // int.
    EXPECT_EQ(arguments.GetArgument(1), string);
    EXPECT_EQ(arguments.GetKind(1), ScriptingArguments::kArgumentString);
    EXPECT_EQ(arguments.GetCount(), 2);
}

TEST_F(ScriptingArgumentsTest, StringWithoutAScriptRuntimeIsANullArgument)
{
    ScriptingArguments arguments;
    EXPECT_EQ(arguments.AddString("text"), nullptr);
    // The failed string still takes its position, so arguments added after it would keep their
    // index.
    EXPECT_EQ(arguments.GetCount(), 1);
    EXPECT_EQ(arguments.GetArgument(0), nullptr);
    EXPECT_EQ(arguments.GetKind(0), ScriptingArguments::kArgumentString);
}

TEST_F(ScriptingArgumentsTest, EleventhArgumentIsRefusedWithAnError)
{
    Seam<ScriptingStringFunctions>() = kFakeStrings;
    ScriptingArguments arguments;
    for (int i = 0; i < 10; ++i)
        arguments.AddInt(i);
    EXPECT_EQ(s_Log, "");

    arguments.AddInt(10);
    arguments.AddBoolean(true);
    EXPECT_EQ(arguments.AddString("no room"), nullptr);
    EXPECT_EQ(s_StringCount, 0);  // no managed string made for nothing
    EXPECT_EQ(arguments.GetCount(), 10);
    // The last slot still holds the 9 from the loop, so none of the three refused calls wrote over
    // it.
    EXPECT_EQ(SlotValue<int32_t>(arguments, 9), 9);
    EXPECT_NE(s_Log.find("at most 10 arguments"), std::string::npos) << s_Log;
}

TEST_F(ScriptingArgumentsTest, CopyPointsValueArgumentsAtItsOwnSlots)
{
    Seam<ScriptingStringFunctions>() = kFakeStrings;
    ScriptingArguments original;
    original.AddInt(42);
    ScriptingStringPtr string = original.AddString("s");
    original.AddFloat(1.5f);

    ScriptingArguments copy(original);
    // Adds a fourth argument to the original only; both copies must still count 3.
    original.AddInt(0);  // the original changes; the copy must not follow
    ScriptingArguments assigned;
    assigned = copy;
    for (ScriptingArguments* arguments : {&copy, &assigned})
    {
        ASSERT_EQ(arguments->GetCount(), 3);
        // A copy that merely duplicated the pointer would still refer to the original's slot and
        // fail here.
        EXPECT_NE(arguments->GetArgument(0), original.GetArgument(0));
        EXPECT_EQ(SlotValue<int32_t>(*arguments, 0), 42);
        EXPECT_EQ(arguments->GetArgument(1), string);
        EXPECT_EQ(SlotValue<float>(*arguments, 2), 1.5f);
        EXPECT_EQ(arguments->GetArguments()[2], arguments->GetArgument(2));
    }
}

TEST_F(ScriptingArgumentsTest, ReferenceKindsPassThePointerAndEnumsCopyTheValue)
{
    int object = 0, array = 0;
    double structure = 0.0;
    ScriptingArguments arguments;
    arguments.AddObject(&object);
    arguments.AddStruct(&structure);
    arguments.AddArray(&array);
    arguments.AddEnum(-3);
    arguments.AddObject(nullptr);
    ASSERT_EQ(arguments.GetCount(), 5);

    // The last 4 belongs to the null object: it is counted and keeps its kind although its pointer
    // is null.
    const int32_t kinds[] = {4, 5, 6, 7, 4};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(arguments.GetKind(i), kinds[i]);
    EXPECT_EQ(arguments.GetArgument(0), &object);
    EXPECT_EQ(arguments.GetArgument(1), &structure);
    EXPECT_EQ(arguments.GetArgument(2), &array);
    EXPECT_EQ(SlotValue<int32_t>(arguments, 3), -3);
    EXPECT_EQ(arguments.GetArgument(4), nullptr);

    // A copy keeps the references and re-points the enum at its own slot.
    ScriptingArguments copy(arguments);
    EXPECT_EQ(copy.GetArgument(1), &structure);
    EXPECT_NE(copy.GetArgument(3), arguments.GetArgument(3));
    EXPECT_EQ(SlotValue<int32_t>(copy, 3), -3);
}

TEST_F(ScriptingArgumentsTest, AdjustArgumentCountOnlyLowers)
{
    struct Case
    {
        int added;
        int parameters;
        int count;
    };
    // With 3 added and 1 parameter the count drops to 1; with 1 added and 4 parameters it stays 1.
    // A negative parameter count leaves the record as it was.
    const Case cases[] = {{2, 0, 0}, {3, 1, 1}, {1, 4, 1}, {2, 2, 2}, {2, -1, 2}};
    for (const Case& c : cases)
    {
        ScriptingArguments arguments;
        for (int i = 0; i < c.added; ++i)
            arguments.AddInt(i);
        arguments.AdjustArgumentCount(c.parameters);
        EXPECT_EQ(arguments.GetCount(), c.count) << c.added << " added, " << c.parameters << " parameters";
        // After adjusting, the match fails just where the count could not be lowered to fit: 1
        // against 4, and 2 against -1.
        EXPECT_EQ(arguments.MatchesParameterCount(c.parameters), c.count == c.parameters);
    }
}
