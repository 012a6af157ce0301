// The build's internal calls against the engine assembly, the runtime's
// look-up of them, the generated stubs and the binding conventions.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Mono/InternalCallConventions.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Player/InternalCalls/InternalCallRegistration.h"
#include "tests/Mono/MonoTestSupport.h"
#include "tests/Support/ObjectCleanup.h"

namespace
{
// Assigning into the invocation leaves the caller's arguments as they were, so a test can pass the
// same list to several calls. With null the invocation keeps the empty list it was made with.
ScriptingObject* InternalCallInvokeStatic(ScriptingClass* klass, const char* method, ScriptingArguments* arguments = nullptr)
{
    ScriptingInvocation invocation(klass, method);
    if (arguments != nullptr)
        invocation.Arguments() = *arguments;
    return invocation.Invoke();
}

// The cast is unchecked, so the managed method called here must return a string. Exceptions are
// compared as text too, as in "System.NullReferenceException:GetRef", so the managed method has to
// catch them and return that text itself.
std::string InvokeForString(ScriptingClass* klass, const char* method, ScriptingArguments* arguments = nullptr)
{
    return ScriptingStringToUTF8(reinterpret_cast<ScriptingString*>(InternalCallInvokeStatic(klass, method, arguments)));
}
}

// Builds one map from the native table and one from the managed declarations and compares them
// whole. A call present on one side only, or present on both with different look-up forms, fails
// the last check.
TEST(InternalCalls, TheEngineAssemblyDeclaresExactlyTheRegisteredCallsWithTheirLookupForms)
{
    int32_t count = 0;
    const InternalCallEntry* table = GetInternalCalls(count);
    std::map<std::string, std::string> registered;
    std::set<std::string> classes;
    for (int32_t i = 0; i < count; ++i)
    {
        // emplace leaves an existing key alone and returns false in second, so a name registered
        // twice is reported here instead of being silently merged.
        EXPECT_TRUE(registered.emplace(table[i].name, table[i].lookupForm).second) << "twice: " << table[i].name;
        const std::string name = table[i].name;
        // Cuts the method off: "TavixEngine.GameObject::SetActive" counts towards the class
        // "TavixEngine.GameObject", and the set keeps each class once.
        classes.insert(name.substr(0, name.find("::")));
    }
    // The counts are exact on purpose: adding or removing a row means changing them here. Rows and
    // distinct names must agree, which again rules out duplicates.
    EXPECT_EQ(590, count);
    EXPECT_EQ(590u, registered.size());
    EXPECT_EQ(88u, classes.size());

    ScriptingArray* survey =
        reinterpret_cast<ScriptingArray*>(InternalCallInvokeStatic(TestClass("InternalCallSurvey"), "List"));
    // Must stop the test when the call gave nothing, since the loop below reads the array's
    // length.
    ASSERT_NE(survey, nullptr);
    std::map<std::string, std::string> declared;
    for (int32_t i = 0; i < ScriptingArrayLength(survey); ++i)
    {
        const std::string line =
            ScriptingStringToUTF8(reinterpret_cast<ScriptingString*>(ScriptingArrayGetObjectElement(survey, i)));
        // A line is the call's name, a tab and its look-up form. Without a tab, find gives npos
        // and npos + 1 wraps to 0, so the whole line would become both key and value and the final
        // comparison would fail.
        const size_t tab = line.find('\t');
        EXPECT_TRUE(declared.emplace(line.substr(0, tab), line.substr(tab + 1)).second) << "twice: " << line;
    }
    EXPECT_EQ(registered, declared);
}

// The look-up: the whole declared form first, then the name cut before "(".
// The table registers names without parameters, so the second search finds them.
TEST(InternalCalls, ADeclarationWithParametersReachesTheFunctionRegisteredWithoutThem)
{
    // Static, because a lambda with captures could not become a plain function pointer. The start
    // value -1 differs from the argument 7, so a call that never arrives is noticed.
    static int32_t s_Value = -1;
    void (*cut)(int32_t) = [](int32_t value) { s_Value = value; };
    ScriptingAddInternalCall("TavixTests.LookupForms::CutAtParameters", reinterpret_cast<const void*>(cut));

    ScriptingArguments arguments;
    arguments.AddInt(7);
    InternalCallInvokeStatic(TestClass("LookupForms"), "CallCutAtParameters", &arguments);
    EXPECT_EQ(s_Value, 7);
}

// The runtime spells the whole form with its own short names of the
// primitive types ("bool", "int", "single", "string").
TEST(InternalCalls, TheWholeDeclaredFormIsLookedUpFirst)
{
    // Stays 0 if neither function is reached; 1 means the bare name was used, 2 the form with
    // parameters.
    static int s_Reached;
    void (*byName)(int32_t) = [](int32_t) { s_Reached = 1; };
    void (*byForm)(int32_t) = [](int32_t) { s_Reached = 2; };
    ScriptingAddInternalCall("TavixTests.LookupForms::WholeFormFirst", reinterpret_cast<const void*>(byName));
    // The bare name is registered before this one, so a search that took the first fitting row
    // would end with 1.
    ScriptingAddInternalCall("TavixTests.LookupForms::WholeFormFirst(int)", reinterpret_cast<const void*>(byForm));

    ScriptingArguments arguments;
    arguments.AddInt(1);
    InternalCallInvokeStatic(TestClass("LookupForms"), "CallWholeFormFirst", &arguments);
    EXPECT_EQ(s_Reached, 2);
}

// The text is compared whole: the managed method reports just the exception's type here, without
// the colon and message that the receiver tests see.
TEST(InternalCalls, ANameDifferingOnlyInLetterCaseDoesNotResolve)
{
    // TavixEngine.mesh::Clear: TavixEngine.Mesh::Clear is registered (a stub).
    EXPECT_EQ(InvokeForString(TestClass("CaseMismatch"), "Call"), "System.MissingMethodException");
}

// Every row of the table is implemented now (no stub is generated): an
// engine declaration reaches the function its row names.
TEST(InternalCalls, AnEngineDeclarationReachesTheFunctionItsRowNames)
{
    // The hash comes back as decimal text. It is below 2^31, so it prints the same whether the
    // managed side holds it signed or unsigned.
    EXPECT_EQ(InvokeForString(TestClass("EngineCalls"), "HashStateName"), "2081823275");  // CRC-32 of "Idle"
}

// The receiver rule through a real declaration: a call on a destroyed object
// raises an empty NullReferenceException before the native operation runs.
TEST(InternalCalls, AnInstanceCallOnADestroyedObjectRaisesAnEmptyNullReferenceAndChangesNothing)
{
    // Counts calls that got past the receiver check. The increment must stay behind the null
    // return, or the refused calls below would count as well.
    static int s_Operations;
    void (*setActive)(ScriptingObject*, ScriptingBool) = [](ScriptingObject* self, ScriptingBool value) {
        // For a destroyed or null receiver this gives null and the managed caller sees the
        // exception. The function still has to return at once, before it touches the object.
        GameObject* gameObject = GetNativeSelf<GameObject>(self);
        if (gameObject == nullptr)
            return;
        ++s_Operations;
        gameObject->SetActive(value != 0);
    };
    // Uses the name of the engine's own declaration, so the managed SetActive calls below run
    // through the counting function.
    ScriptingAddInternalCall("TavixEngine.GameObject::SetActive", reinterpret_cast<const void*>(setActive));

    GameObject* gameObject = CreateGameObjectWithComponents("Receiver", "Transform", nullptr);
    // The wrapper is fetched while the object lives; the same managed object serves as the
    // destroyed receiver later.
    ScriptingObject* wrapper = GetOrCreateScriptingWrapper(gameObject);
    ScriptingArguments live;
    live.AddObject(wrapper);
    live.AddBoolean(false);
    // "called" is the managed method's answer when the call came back without an exception.
    EXPECT_EQ(InvokeForString(TestClass("EngineCalls"), "SetActive", &live), "called");
    EXPECT_EQ(s_Operations, 1);
    EXPECT_FALSE(gameObject->IsSelfActive());

    DestroyHierarchy(gameObject);
    ScriptingArguments destroyed;
    destroyed.AddObject(wrapper);
    destroyed.AddBoolean(true);
    // Nothing follows the colon, which shows that the message is empty.
    EXPECT_EQ(InvokeForString(TestClass("EngineCalls"), "SetActive", &destroyed), "System.NullReferenceException:");
    EXPECT_EQ(s_Operations, 1);

    ScriptingArguments none;
    none.AddObject(nullptr);
    none.AddBoolean(true);
    // rfind with position 0 can match only at the start, so this is a prefix test. For a null
    // reference the message is left open, unlike for the destroyed object above.
    EXPECT_EQ(InvokeForString(TestClass("EngineCalls"), "SetActive", &none).rfind("System.NullReferenceException", 0), 0u);
    EXPECT_EQ(s_Operations, 1);
}

TEST(InternalCallConventions, OptionalObjectArgumentsReadWithoutRaising)
{
    GameObject* gameObject = CreateGameObjectWithComponents("Optional", "Transform", nullptr);
    ScriptingObject* wrapper = GetOrCreateScriptingWrapper(gameObject);
    // Copied now because the native object cannot be asked for its ID once it is destroyed.
    const InstanceID id = gameObject->GetInstanceID();
    EXPECT_EQ(GetNativeObjectLenient<GameObject>(wrapper), gameObject);
    EXPECT_EQ(GetInstanceIDLenient(wrapper), id);
    DestroyHierarchy(gameObject);
    // Destroying the object cleared both of the wrapper's fields.
    EXPECT_EQ(GetNativeObjectLenient<GameObject>(wrapper), nullptr);
    // A cleared wrapper and a null reference both read as ID 0, so callers cannot tell them apart
    // by the ID.
    EXPECT_EQ(GetInstanceIDLenient(wrapper), 0);
    EXPECT_EQ(GetNativeObjectLenient<GameObject>(nullptr), nullptr);
    EXPECT_EQ(GetInstanceIDLenient(nullptr), 0);
}

// An array handed in longer than the result keeps no stale element.
TEST(InternalCallConventions, ObjectArraysHoldWrappersAndNullsNothingStale)
{
    GameObject* a = CreateGameObjectWithComponents("A", "Transform", nullptr);
    GameObject* b = CreateGameObjectWithComponents("B", "Transform", nullptr);
    ScriptingClass* gameObjectClass = TestClass("GameObject", "TavixEngine");
    Object* objects[] = {a, b};

    ScriptingArray* array = CreateScriptingArrayOfWrappers(gameObjectClass, objects, 2);
    ASSERT_EQ(ScriptingArrayLength(array), 2);
    // Comparing pointers works because asking again for an object's wrapper returns the one it
    // already has.
    EXPECT_EQ(ScriptingArrayGetObjectElement(array, 0), GetOrCreateScriptingWrapper(a));
    EXPECT_EQ(ScriptingArrayGetObjectElement(array, 1), GetOrCreateScriptingWrapper(b));

    // Each of the four slots first holds b's wrapper. Filling with one object must then put a's
    // wrapper in slot 0 and null in slots 1 to 3; a slot that was skipped would still show b.
    ScriptingArray* handedIn = ScriptingArrayNew(gameObjectClass, int32_t(sizeof(ScriptingObject*)), 4);
    for (int32_t i = 0; i < 4; ++i)
        ScriptingArraySetObjectElement(handedIn, i, GetOrCreateScriptingWrapper(b));
    FillScriptingArrayWithWrappers(handedIn, objects, 1);
    EXPECT_EQ(ScriptingArrayGetObjectElement(handedIn, 0), GetOrCreateScriptingWrapper(a));
    for (int32_t i = 1; i < 4; ++i)
        EXPECT_EQ(ScriptingArrayGetObjectElement(handedIn, i), nullptr) << i;

    // A null source is accepted when the count is 0, and the result is an empty array rather than
    // null.
    EXPECT_EQ(ScriptingArrayLength(CreateScriptingArrayOfWrappers(gameObjectClass, nullptr, 0)), 0);
    DestroyHierarchy(a);
    DestroyHierarchy(b);
}

TEST(InternalCallConventions, ValueArraysAndArrayArguments)
{
    ScriptingClass* int32Class = GetScriptingManager().GetCommonScriptingClasses().int32;
    const int32_t values[] = {7, -1, 9};
    ScriptingArray* array = CreateScriptingArrayOfValues(int32Class, values, 3);
    const ScriptingArrayArgument<int32_t> argument = GetScriptingArrayArgument<int32_t>(array);
    ASSERT_EQ(argument.length, 3);
    EXPECT_EQ(argument.data[0], 7);
    EXPECT_EQ(argument.data[2], 9);

    // A null array reads as null data with length 0, so a loop over the length needs no null check
    // of its own.
    const ScriptingArrayArgument<int32_t> none = GetScriptingArrayArgument<int32_t>(nullptr);
    EXPECT_EQ(none.data, nullptr);
    EXPECT_EQ(none.length, 0);
    // The element type is spelled out because nullptr gives the template nothing to deduce it
    // from.
    EXPECT_EQ(GetScriptingArrayArgument<int32_t>(CreateScriptingArrayOfValues<int32_t>(int32Class, nullptr, 0)).length,
              0);
}

// A list's items in use, not its capacity; anything else reads as empty.
TEST(InternalCallConventions, GenericListsReadAsTheirItemsInUse)
{
    ScriptingObject* list = InternalCallInvokeStatic(TestClass("ConventionInputs"), "ListOfThree");
    const ScriptingListItems items = GetScriptingListItems(list);
    ASSERT_EQ(items.count, 3);
    // The backing array has room for at least 8 elements while 3 are in use. Code that loops over
    // the array's length instead of count would read unused slots.
    ASSERT_GE(ScriptingArrayLength(items.items), 8);
    // Index 2 with an element size of 4 bytes is the third and last item in use.
    EXPECT_EQ(*static_cast<int32_t*>(ScriptingArrayElementAddress(items.items, 2, 4)), 6);

    for (ScriptingObject* other : {static_cast<ScriptingObject*>(nullptr),
                                   InternalCallInvokeStatic(TestClass("ConventionInputs"), "NotAList")})
    {
        const ScriptingListItems empty = GetScriptingListItems(other);
        EXPECT_EQ(empty.items, nullptr);
        EXPECT_EQ(empty.count, 0);
    }
}

// A native-handle class's record is its first field; a missing one raises
// the class's message.
TEST(InternalCallConventions, NativeHandlesSitInTheFirstField)
{
    int32_t (*readRecord)(ScriptingObject*) = [](ScriptingObject* holder) {
        // The text passed here becomes the exception's message. After raising, the result is null,
        // and the 0 returned for it never reaches the managed caller as a value.
        const int32_t* record = GetNativeHandleOrRaise<int32_t>(holder, "GetRef");
        return record != nullptr ? *record : 0;
    };
    ScriptingAddInternalCall("TavixTests.HandleReads::ReadRecord", reinterpret_cast<const void*>(readRecord));

    ScriptingObject* gradient = InternalCallInvokeStatic(TestClass("ConventionInputs"), "GradientWithoutRecord");
    ASSERT_NE(gradient, nullptr);
    ScriptingArguments arguments;
    arguments.AddObject(gradient);
    EXPECT_EQ(InvokeForString(TestClass("HandleReads"), "Read", &arguments), "System.NullReferenceException:GetRef");

    int32_t record = 5;
    // Stores the address itself, not a copy, so the record must stay alive for as long as the
    // handle points to it.
    ScriptingObjectSetNativeHandle(gradient, &record);
    EXPECT_EQ(GetNativeHandle<int32_t>(gradient), &record);
    EXPECT_EQ(InvokeForString(TestClass("HandleReads"), "Read", &arguments), "5");
    // The record is a local variable. Clearing the handle keeps the managed object, which may live
    // longer than this test, from pointing at a dead stack slot.
    ScriptingObjectSetNativeHandle(gradient, nullptr);

    ScriptingArguments none;
    none.AddObject(nullptr);
    EXPECT_EQ(InvokeForString(TestClass("HandleReads"), "Read", &none), "System.NullReferenceException:GetRef");
    // The plain getter answers a null holder with null where the raising one throws.
    EXPECT_EQ(GetNativeHandle<int32_t>(nullptr), nullptr);
}
