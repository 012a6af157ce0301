/*
 * Exercises the native layer through which the engine reaches the managed runtime: finding classes
 * and methods, reading fields, and making objects, arrays, handles and strings. Expected values
 * come from well-known core library types and from small classes in the test assemblies, which the
 * tests look up by name. Many checks pin down raw memory facts, such as header sizes, field
 * offsets and element sizes, because native code computes addresses from them. Others fix what
 * happens on null, out-of-range or malformed input. The tests share only two small lookup helpers.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <vector>

#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingFields.h"
#include "Runtime/Mono/ScriptingGC.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingMethods.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "tests/Mono/MonoTestSupport.h"

namespace
{
// Looks the class up directly in the core library image, so it gives an independent answer to
// compare the general search with.
ScriptingClass* Corlib(const char* nameSpace, const char* className)
{
    return ScriptingClassFromNameInImage(ScriptingGetCorlibImage(), nameSpace, className);
}

// Tells which class in a hierarchy a method was found in. A null method gives "(none)", so a
// failure message can be built even when nothing was found.
std::string DeclaringClassName(ScriptingMethod* method)
{
    return method != nullptr ? ScriptingClassGetName(ScriptingMethodGetClass(method)) : "(none)";
}
}

TEST(ScriptingLookup, FindsClassesInTheCoreLibraryThenTheAssembliesInListOrder)
{
    // The core library is searched whatever assembly name is passed.
    EXPECT_EQ(FindScriptingClass("ignored.dll", "System", "String"), Corlib("System", "String"));
    ScriptingClass* duplicate = FindScriptingClass("TavixTestsB.dll", "TavixTests", "Duplicate");
    ASSERT_NE(duplicate, nullptr);
    // The class was asked for in TavixTestsB.dll but comes from TavixTests. The assembly name does
    // not select the assembly: the first one in the list that has the class wins.
    EXPECT_STREQ(ScriptingClassGetAssemblyName(duplicate), "TavixTests");
    EXPECT_EQ(FindScriptingClass("", "TavixTests", "Missing"), nullptr);
    // Names are case-sensitive, for the namespace as well as the class.
    EXPECT_EQ(FindScriptingClass("", "tavixtests", "Duplicate"), nullptr);
}

TEST(ScriptingLookup, MethodSearchFollowsCountFlagsAndBases)
{
    ScriptingClass* derived = TestClass("LookupDerived");
    // One search and its answer. A parameter count of -1 accepts any count, and a null foundIn
    // means that nothing may be found.
    struct Case
    {
        const char* name;
        int32_t parameters;
        int32_t flags;
        const char* foundIn;
        int32_t foundParameters;
    };
    // The search tries the derived class first and moves to the base only when nothing there fits
    // both count and flags. Mixed with one parameter shows this: the plain request for a static
    // one stops at LookupDerived, while the request for an instance one passes it by and ends at
    // LookupBase.
    const Case cases[] = {
        // The derived class's one-parameter Pick is the first match...
        {"Pick", -1, 0, "LookupDerived", 1},
        // ...parameterless-only skips it and finds the base's,
        {"Pick", -1, kScriptingMethodParameterless, "LookupBase", 0},
        // which this-class-only then does not reach.
        {"Pick", -1, kScriptingMethodParameterless | kScriptingMethodThisClassOnly, nullptr, 0},
        {"Pick", 0, 0, "LookupBase", 0},
        {"OnlyInBase", -1, 0, "LookupBase", 1},
        {"OnlyInBase", -1, kScriptingMethodThisClassOnly, nullptr, 0},
        {"Mixed", 1, kScriptingMethodInstanceOnly, "LookupBase", 1},
        {"Mixed", 1, kScriptingMethodStaticOnly, "LookupDerived", 1},
        {"Mixed", 2, 0, "LookupDerived", 2},
        // An open generic method never matches: the base's plain Gen does.
        {"Gen", 0, 0, "LookupBase", 0},
        {"pick", -1, 0, nullptr, 0},
    };
    for (const Case& c : cases)
    {
        ScriptingMethod* method = ScriptingFindMethodInHierarchy(derived, c.name, c.parameters, c.flags);
        SCOPED_TRACE(std::string(c.name) + " flags " + std::to_string(c.flags));
        if (c.foundIn == nullptr)
        {
            EXPECT_EQ(method, nullptr) << DeclaringClassName(method);
            // There is no method to ask for its class or its parameters, so the remaining checks
            // are skipped.
            continue;
        }
        EXPECT_EQ(DeclaringClassName(method), c.foundIn);
        EXPECT_EQ(ScriptingMethodGetParamCount(method), c.foundParameters);
    }
    // The class given as the limit is not searched itself, so a method declared only there is not
    // found. With a null limit the search runs through all the bases.
    EXPECT_EQ(ScriptingFindMethodUpToClass("OnlyInBase", derived, TestClass("LookupBase")), nullptr);
    EXPECT_EQ(DeclaringClassName(ScriptingFindMethodUpToClass("OnlyInBase", derived, nullptr)), "LookupBase");
}

TEST(ScriptingLookup, ClassTests)
{
    ScriptingClass* list = Corlib("System.Collections.Generic", "List`1");
    ScriptingClass* closes = TestClass("ClosesGeneric");
    // ClosesGeneric is an ordinary class whose base is Generic with its type parameter filled in,
    // so its parent is the closed form that the checks below need.
    ScriptingClass* closed = ScriptingClassGetParent(closes);
    // An open definition such as List`1 counts as generic but not inflated, and a closed one as
    // inflated but not generic. A class deriving from a closed one is not generic at all.
    EXPECT_TRUE(ScriptingClassIsGeneric(list));
    EXPECT_FALSE(ScriptingClassIsInflated(list));
    EXPECT_TRUE(ScriptingClassIsInflated(closed));
    EXPECT_FALSE(ScriptingClassIsGeneric(closed));
    EXPECT_FALSE(ScriptingClassIsGeneric(closes));
    // The search also passes over the starting class when that is generic, and so arrives at
    // System.Object.
    EXPECT_EQ(ScriptingClassFirstNonGenericAncestor(TestClass("Generic`1"), nullptr), Corlib("System", "Object"));

    EXPECT_TRUE(ScriptingClassHasAttribute(TestClass("Marked"), TestClass("Marker")));
    // An attribute also matches when asked for by one of its base classes: Marked carries a
    // Marker, and that is a System.Attribute.
    EXPECT_TRUE(ScriptingClassHasAttribute(TestClass("Marked"), Corlib("System", "Attribute")));
    EXPECT_FALSE(ScriptingClassHasAttribute(TestClass("Unmarked"), TestClass("Marker")));
    // A class counts as its own parent here, so this test alone does not tell a class from its
    // subclasses.
    EXPECT_TRUE(ScriptingClassHasParent(closes, closes));
    EXPECT_TRUE(ScriptingClassHasParent(closes, closed));
    // The parent test follows base classes only, whereas the subclass test also accepts
    // interfaces. String implements IComparable and so passes only the second.
    EXPECT_FALSE(ScriptingClassHasParent(Corlib("System", "String"), Corlib("System", "IComparable")));
    EXPECT_TRUE(ScriptingClassIsSubclassOf(Corlib("System", "String"), Corlib("System", "IComparable")));
    EXPECT_EQ(ScriptingClassGetDeclaringType(TestClass("Outer/Inner")), TestClass("Outer"));
    EXPECT_EQ(ScriptingClassGetDeclaringType(TestClass("Outer")), nullptr);
    EXPECT_TRUE(ScriptingClassIsEnum(TestClass("Flags")));
    EXPECT_TRUE(ScriptingClassIsInterface(TestClass("IMark")));
    EXPECT_TRUE(ScriptingClassIsAbstract(Corlib("System", "Array")));

    ScriptingClass* arrayClass = ScriptingClassGetArrayClass(Corlib("System", "Single"), 1);
    EXPECT_EQ(ScriptingTypeGetKind(ScriptingClassGetType(arrayClass)), kScriptingTypeSZArray);
    // For an array type this gives the class of the element, not the array class, so the kind has
    // to be checked first to tell the two apart.
    EXPECT_EQ(ScriptingTypeGetClass(ScriptingClassGetType(arrayClass)), Corlib("System", "Single"));
    EXPECT_EQ(ScriptingClassGetArrayElementSize(arrayClass), 4);
    EXPECT_EQ(ScriptingClassFromSystemType(ScriptingClassGetSystemType(closes)), closes);
    EXPECT_EQ(ScriptingClassGetSystemType(nullptr), nullptr);
    EXPECT_EQ(ScriptingClassGetElementType(closes), nullptr);
    // The element type of an enum is its underlying integer type. For an ordinary class, as
    // checked just before, there is none.
    EXPECT_EQ(ScriptingClassFromType(ScriptingClassGetElementType(TestClass("Flags"))), Corlib("System", "UInt16"));

    // The name is allocated for the caller, who must give it back with ScriptingFree once it has
    // been compared.
    char* name = ScriptingTypeGetName(ScriptingClassGetType(closed));
    EXPECT_STREQ(name, "TavixTests.Generic<System.Int32>");
    ScriptingFree(name);
}

// The size is what one element takes in an array or a field. A reference type therefore counts as
// the 8 bytes of the reference, however large the object is.
TEST(ScriptingLookup, ElementSizes)
{
    struct Case
    {
        const char* nameSpace;
        const char* className;
        int32_t size;
    };
    // Flags is an enum over UInt16 and takes its 2 bytes. Pair holds a 4-byte and an 8-byte
    // integer, and the second must be aligned to 8, so it takes 4 + 4 of padding + 8 = 16.
    const Case cases[] = {
        {"System", "Boolean", 1}, {"System", "Byte", 1},   {"System", "Char", 2},     {"System", "Int16", 2},
        {"System", "Int32", 4},   {"System", "Single", 4}, {"System", "Double", 8},   {"System", "Int64", 8},
        {"System", "String", 8},  {"System", "Object", 8}, {"System", "IntPtr", 8},   {"System", "Void", 0},
        {"TavixTests", "Flags", 2}, {"TavixTests", "Pair", 16},
    };
    for (const Case& c : cases)
    {
        ScriptingClass* klass = FindScriptingClass("", c.nameSpace, c.className);
        ASSERT_NE(klass, nullptr) << c.className;
        EXPECT_EQ(ScriptingTypeGetElementSize(klass), c.size) << c.className;
    }
}

TEST(ScriptingFields, OffsetsFlagsAndListItems)
{
    ScriptingClass* object = FindScriptingClass("TavixEngine.dll", "TavixEngine", "Object");
    // Native code reads and writes these two fields at fixed offsets, without asking the runtime,
    // so the constants must match the real layout.
    EXPECT_EQ(ScriptingFieldGetOffset(ScriptingClassGetField(object, "m_InstanceID")), kScriptingWrapperInstanceIDOffset);
    EXPECT_EQ(ScriptingFieldGetOffset(ScriptingClassGetField(object, "m_CachedPtr")), kScriptingWrapperCachedPtrOffset);

    ScriptingClass* fields = TestClass("Fields");
    std::vector<ScriptingField*> all;
    // The fields arrive in the order of their declaration, and the indexes used below rely on
    // that.
    ScriptingClassCollectFields(fields, all);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_STREQ(ScriptingFieldGetName(all[0]), "publicField");
    EXPECT_TRUE(ScriptingFieldIsPublic(ScriptingFieldGetFlags(all[0])));
    EXPECT_FALSE(ScriptingFieldIsPublic(ScriptingFieldGetFlags(all[1])));
    EXPECT_EQ(ScriptingFieldGetParent(all[0]), fields);

    // The type is a closed List, which counts as a generic list. The class holding the field does
    // not.
    ScriptingClass* listOfString = ScriptingClassFromType(ScriptingFieldGetType(all[3]));
    EXPECT_TRUE(ScriptingClassIsGenericList(listOfString));
    EXPECT_FALSE(ScriptingClassIsGenericList(fields));
    // The list's storage is a plain one-dimensional array, so native code can reach the elements
    // through this field. A class that is not a list has no such field, and the answer is null.
    ScriptingField* items = ScriptingListGetItemsField(listOfString);
    EXPECT_EQ(ScriptingTypeGetKind(ScriptingFieldGetType(items)), kScriptingTypeSZArray);
    EXPECT_EQ(ScriptingListGetItemsField(fields), nullptr);

    // The message names the enum's underlying type, not the enum, because the size of that type is
    // what is not supported.
    EXPECT_EQ(FormatUnsupportedEnumFieldMessage(all[2]),
              "Unsupported enum type 'System.UInt16' used for field 'shortEnum' in class 'Fields'");
}

TEST(ScriptingObjects, NewBoxUnboxAndConstructors)
{
    ScriptingClass* pairClass = TestClass("Pair");
    // Laid out like the managed Pair: 4 bytes, 4 of padding, then 8. Boxing copies from this
    // memory as it stands, so the members must keep the same order and sizes.
    const struct
    {
        int32_t a;
        int64_t b;
    } pair = {7, -9};
    ScriptingObject* boxed = ScriptingValueBox(pairClass, &pair);
    EXPECT_EQ(std::memcmp(ScriptingObjectUnbox(boxed), &pair, sizeof(pair)), 0);
    // The value starts right behind the 16-byte object header, and unboxing returns a pointer into
    // the box, not a copy.
    EXPECT_EQ(ScriptingObjectUnbox(boxed), reinterpret_cast<uint8_t*>(boxed) + 16);

    ScriptingClass* constructed = TestClass("Constructed");
    ScriptingObject* object = ScriptingObjectNew(constructed);
    // For a class the field offset already includes the object header, so it is added to the
    // address of the object itself.
    int32_t* value = reinterpret_cast<int32_t*>(reinterpret_cast<uint8_t*>(object) +
                                                ScriptingFieldGetOffset(ScriptingClassGetField(constructed, "value")));
    EXPECT_EQ(*value, 0);  // no constructor run
    // Making an object only allocates zeroed memory. The constructor is a separate step, which is
    // why the value changes from 0 to 42 only here.
    ScriptingObjectRunConstructor(object);
    EXPECT_EQ(*value, 42);

    ScriptingObject* throwing = ScriptingObjectNew(TestClass("ThrowingConstructor"));
    ScriptingException* exception = nullptr;
    // This form hands the exception to the caller, while ScriptingInvokeDefaultConstructor below
    // logs it instead.
    ScriptingObjectRunConstructorWithException(throwing, &exception);
    EXPECT_NE(exception, nullptr);
    {
        CapturedLog log;
        ScriptingInvokeDefaultConstructor(throwing);
        ScriptingInvokeDefaultConstructor(nullptr);
        // One entry for two calls: the throwing constructor is logged as an exception, and the
        // null object is passed over silently.
        ASSERT_EQ(log.entries.size(), 1u);
        EXPECT_EQ(log.entries[0].logType, kLogTypeException);
    }
    EXPECT_EQ(ScriptingObjectNew(nullptr), nullptr);
}

TEST(ScriptingObjects, WrapperFields)
{
    ScriptingObject* wrapper = ScriptingObjectNew(TestClass("Wrapped"));
    ScriptingObjectSetInstanceID(wrapper, -42);
    // A made-up address that is only stored and compared. Nothing may follow it, so the wrapper
    // must not be used as a real engine object.
    Object* native = reinterpret_cast<Object*>(uintptr_t(0x1234560));
    ScriptingObjectSetCachedPtr(wrapper, native);
    EXPECT_EQ(ScriptingObjectGetInstanceID(wrapper), -42);
    EXPECT_EQ(ScriptingObjectGetCachedPtr(wrapper), native);
    // What the managed side reads.
    ScriptingInvocation getID(TestClass("Object", "TavixEngine"), "GetInstanceID");
    // Setting the object makes this an instance call. The managed method must read the same field
    // that native code wrote, so a wrong offset would show up as a different ID.
    getID.object = wrapper;
    EXPECT_EQ(getID.InvokeReturningInt(&getID.exception), -42);
    // Without a wrapper the answers are the same as for a destroyed object: ID 0 and no pointer.
    EXPECT_EQ(ScriptingObjectGetInstanceID(nullptr), 0);
    EXPECT_EQ(ScriptingObjectGetCachedPtr(nullptr), nullptr);
}

TEST(ScriptingArrays, ElementsAreCheckedAndStoredThroughTheBarrier)
{
    ScriptingClass* objectClass = Corlib("System", "Object");
    // The arguments are the element size and the length: three references of 8 bytes each.
    ScriptingArray* array = ScriptingArrayNew(objectClass, 8, 3);
    ASSERT_EQ(ScriptingArrayLength(array), 3);
    ScriptingString* text = ScriptingStringNew("element");
    ScriptingArraySetObjectElement(array, 2, reinterpret_cast<ScriptingObject*>(text));
    EXPECT_EQ(ScriptingArrayGetObjectElement(array, 2), reinterpret_cast<ScriptingObject*>(text));
    // Elements start 32 bytes into the array, behind its header and length. Element 1 is therefore
    // at 32 + 1 * 8 = 40.
    EXPECT_EQ(ScriptingArrayObjectElementAddress(array, 1),
              reinterpret_cast<ScriptingObject**>(reinterpret_cast<uint8_t*>(array) + 32 + 8));
    // Survives a collection (the store was seen by the collector).
    ScriptingGCCollect();
    // The array holds the only reference the collector can follow to the string, so a store it had
    // missed could lose the text here.
    EXPECT_EQ(ScriptingStringToUTF8(reinterpret_cast<ScriptingString*>(ScriptingArrayGetObjectElement(array, 2))),
              "element");

    // Reads, addresses and writes outside the array are refused with one log entry each and leave
    // memory alone. Three such calls and the wrongly sized one below make the four entries
    // counted.
    CapturedLog log;
    EXPECT_EQ(ScriptingArrayGetObjectElement(array, 3), nullptr);
    EXPECT_EQ(ScriptingArrayObjectElementAddress(array, -1), nullptr);
    ScriptingArraySetObjectElement(array, 7, nullptr);
    ScriptingArray* shorts = ScriptingArrayNew(Corlib("System", "Int16"), 2, 4);
    // The array has 4 * 2 = 8 bytes of elements. Element 3 covers bytes 6 to 8 and fits.
    EXPECT_NE(ScriptingArrayElementAddress(shorts, 3, 2), nullptr);
    // The index is valid, but with a size of 4 the element would start at byte 12 of 8. The check
    // uses the byte range, not just the index.
    EXPECT_EQ(ScriptingArrayElementAddress(shorts, 3, 4), nullptr);  // past the end with a wrong size
    EXPECT_EQ(log.entries.size(), 4u);
    EXPECT_EQ(ScriptingArrayNew(objectClass, 8, -1), nullptr);
    EXPECT_EQ(ScriptingArrayLength(nullptr), 0);
}

// Lengths and element sizes are kept per array class on the thread (a few
// classes at a time): arrays of more classes than are kept, asked in turn
// and twice over, still answer their own length and size.
TEST(ScriptingArrays, LengthsAndSizesStayRightAcrossManyArrayClasses)
{
    // Twelve classes, each with its true element size, so a value kept for one class and used for
    // another is noticed.
    const struct
    {
        const char* name;
        int32_t size;
    } kinds[] = {{"Byte", 1},   {"Int16", 2},  {"Int32", 4},   {"Int64", 8},  {"Double", 8}, {"Single", 4},
                 {"Char", 2},   {"Boolean", 1}, {"UInt16", 2}, {"UInt32", 4}, {"Object", 8}, {"String", 8}};
    // Native memory does not keep managed objects alive, so each array also gets a handle that
    // holds it until the end of the test.
    std::vector<ScriptingArray*> arrays;
    std::vector<ScriptingGCHandle> handles;
    for (size_t i = 0; i < std::size(kinds); ++i)
    {
        // The length grows with the index, from 3 for Byte to 14 for String. No two arrays have
        // the same length, so an answer belonging to another array is always wrong.
        arrays.push_back(ScriptingArrayNew(Corlib("System", kinds[i].name), kinds[i].size, int32_t(3 + i)));
        handles.push_back(ScriptingGCHandleNew(reinterpret_cast<ScriptingObject*>(arrays.back())));
    }
    // In the second pass the early classes are asked for again after all the others, when their
    // kept values may have been replaced.
    for (int pass = 0; pass < 2; ++pass)
    {
        for (size_t i = 0; i < std::size(kinds); ++i)
        {
            SCOPED_TRACE(testing::Message() << kinds[i].name << ", pass " << pass);
            ScriptingArray* array = arrays[i];
            const int32_t length = int32_t(3 + i);
            const int32_t size = kinds[i].size;
            EXPECT_EQ(length, ScriptingArrayLength(array));
            // The last element checks both values at once. For Int32, with index 2, the length is
            // 3 + 2 = 5 and the address is 32 + 4 * 4 = 48 bytes into the array.
            EXPECT_EQ(reinterpret_cast<uint8_t*>(array) + 32 + (length - 1) * size,
                      ScriptingArrayElementAddress(array, length - 1, size));
            // The whole array as one element fits; one byte more does not.
            EXPECT_NE(nullptr, ScriptingArrayElementAddress(array, 0, length * size));
            // Capturing starts after the valid accesses, so the count covers only the two
            // refusals: one byte past the end, and the index equal to the length.
            CapturedLog log;
            EXPECT_EQ(nullptr, ScriptingArrayElementAddress(array, 0, length * size + 1));
            EXPECT_EQ(nullptr, ScriptingArrayElementAddress(array, length, size));
            EXPECT_EQ(2u, log.entries.size());
        }
    }
    // A handle holds its object until it is freed, so leaving these would keep the arrays alive
    // for the rest of the run.
    for (ScriptingGCHandle handle : handles)
        ScriptingGCHandleFree(handle);
}

TEST(ScriptingGC, HandlesKeepTheirObject)
{
    // The string is stored nowhere else, so the handle is what must carry it through the
    // collection.
    ScriptingGCHandle handle = ScriptingGCHandleNew(reinterpret_cast<ScriptingObject*>(ScriptingStringNew("kept")));
    ASSERT_NE(handle, 0u);
    ScriptingGCCollect();
    // The target is asked for again after the collection, not remembered from before it.
    EXPECT_EQ(ScriptingStringToUTF8(reinterpret_cast<ScriptingString*>(ScriptingGCHandleGetTarget(handle))), "kept");
    ScriptingGCHandleFree(handle);
    // Handle 0 stands for no handle, and its target is null.
    EXPECT_EQ(ScriptingGCHandleGetTarget(0), nullptr);
}

TEST(ScriptingStrings, RoundTripsAndReplacesInvalidBytes)
{
    // The input with its length in bytes, the length the managed side must report in UTF-16 units,
    // and the UTF-8 text that must come back.
    struct Case
    {
        const char* utf8;
        size_t length;
        int32_t managedLength;
        const char* back;
    };
    // Invalid input is replaced, not rejected. A cut sequence gives one replacement character, but
    // each byte of an encoded surrogate or an overlong form gives its own: three bytes in become
    // three units, and 3 * 3 = 9 bytes back.
    const Case cases[] = {
        {"plain", 5, 5, "plain"},
        {"\xF0\x9F\x98\x80", 4, 2, "\xF0\x9F\x98\x80"},     // a surrogate pair, 4 bytes again
        {"a\xFF" "b", 3, 3, "a\xEF\xBF\xBD" "b"},           // a stray byte
        {"\xE2\x82", 2, 1, "\xEF\xBF\xBD"},                 // a cut sequence: one replacement
        {"\xED\xA0\x80", 3, 3, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // an encoded surrogate
        {"\xC0\xAF", 2, 2, "\xEF\xBF\xBD\xEF\xBF\xBD"},     // overlong
        {"", 0, 0, ""},
    };
    ScriptingClass* calls = TestClass("Calls");
    for (const Case& c : cases)
    {
        ScriptingString* string = ScriptingStringNewWithLength(c.utf8, c.length);
        ASSERT_NE(string, nullptr) << c.utf8;
        // The length is asked of managed code, so it shows what a script would see and not what
        // the native conversion believes.
        ScriptingInvocation length(calls, "Length");
        length.Arguments().AddObject(reinterpret_cast<ScriptingObject*>(string));
        EXPECT_EQ(length.InvokeReturningInt(&length.exception), c.managedLength) << c.back;
        EXPECT_EQ(ScriptingStringToUTF8(string), c.back);
        // Strings passed to native calls are converted through this type, and both ways must give
        // the same text.
        EXPECT_EQ(ICallString{string}.ToUTF8(), c.back);
    }
    // Zero bytes inside a counted text are characters like any other.
    const std::string withNulls("a\0b\0", 4);
    // The length is passed explicitly here, since a search for the terminating zero would end the
    // text after its first character.
    EXPECT_EQ(ScriptingStringToUTF8(ScriptingStringNewWithLength(withNulls.data(), withNulls.size())), withNulls);
    // Null stays null on the way in, but becomes an empty text on the way out. A caller that must
    // tell null from empty has to ask IsNull.
    EXPECT_EQ(ScriptingStringNew(nullptr), nullptr);
    EXPECT_EQ(ScriptingStringToUTF8(nullptr), "");
    EXPECT_TRUE(ICallString{nullptr}.IsNull());

    // Around the short-text pass's 64 units: a non-ASCII last unit, and one
    // ASCII unit too many for it.
    for (const std::string& edge : {std::string(63, 'a') + "\xC3\xA9", std::string(65, 'a')})
        EXPECT_EQ(ScriptingStringToUTF8(ScriptingStringNewWithLength(edge.data(), edge.size())), edge);

    // Long texts convert outside the stack buffer.
    const std::string longText(10000, 'q');
    // This text is also passed without a length, so it must be measured up to its terminating zero
    // first.
    EXPECT_EQ(ScriptingStringToUTF8(ScriptingStringNew(longText.c_str())), longText);
}
