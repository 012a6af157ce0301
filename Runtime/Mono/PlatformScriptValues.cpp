#include "Runtime/Mono/PlatformScriptValues.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingMethods.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"

namespace
{
const char kInvalidType[] = "Invalid key/value type.";

// Ticks of DateTime from 0001-01-01 to 2001-01-01, and DateTime's range.
constexpr int64_t kReferenceDateTicks = 631139040000000000LL;
constexpr int64_t kMaxDateTimeTicks = 3155378975999999999LL;
constexpr uint64_t kDateTimeTicksMask = 0x3FFFFFFFFFFFFFFFULL;

// The collection interfaces' methods, dispatched on each object's class.
struct CollectionMethods
{
    const CommonScriptingClasses* common = nullptr;
    ScriptingClass* iDictionaryEnumerator = nullptr;
    ScriptingMethod* hashtableAdd = nullptr;
    ScriptingMethod* arrayListAdd = nullptr;
    ScriptingMethod* getEnumerator = nullptr;      // IEnumerable
    ScriptingMethod* dictionaryEnumerator = nullptr;  // IDictionary
    ScriptingMethod* moveNext = nullptr;           // IEnumerator
    ScriptingMethod* current = nullptr;            // IEnumerator
    ScriptingMethod* key = nullptr;                // IDictionaryEnumerator
    ScriptingMethod* value = nullptr;              // IDictionaryEnumerator
    ScriptingMethod* count = nullptr;              // ICollection
    ScriptingMethod* item = nullptr;               // IList
    ScriptingMethod* toUniversalTime = nullptr;    // DateTime

    bool Load()
    {
        const ScriptingManager* manager = GetScriptingManagerPtr();
        if (manager == nullptr)
            return false;
        common = &manager->GetCommonScriptingClasses();
        if (common->hashtable == nullptr || common->arrayList == nullptr || common->iDictionary == nullptr ||
            common->iList == nullptr || common->dateTime == nullptr)
            return false;
        ScriptingImage* corlib = ScriptingGetCorlibImage();
        ScriptingClass* enumerable = ScriptingClassFromNameInImage(corlib, "System.Collections", "IEnumerable");
        ScriptingClass* collection = ScriptingClassFromNameInImage(corlib, "System.Collections", "ICollection");
        iDictionaryEnumerator = ScriptingClassFromNameInImage(corlib, "System.Collections", "IDictionaryEnumerator");
        if (enumerable == nullptr || collection == nullptr || iDictionaryEnumerator == nullptr)
            return false;
        hashtableAdd = ScriptingFindMethod(common->hashtable, "Add", 2);
        arrayListAdd = ScriptingFindMethod(common->arrayList, "Add", 1);
        getEnumerator = ScriptingFindMethod(enumerable, "GetEnumerator", 0);
        dictionaryEnumerator = ScriptingFindMethod(common->iDictionary, "GetEnumerator", 0);
        moveNext = common->iEnumeratorMoveNext;
        current = common->iEnumeratorGetCurrent;
        key = ScriptingFindMethod(iDictionaryEnumerator, "get_Key", 0);
        value = ScriptingFindMethod(iDictionaryEnumerator, "get_Value", 0);
        count = ScriptingFindMethod(collection, "get_Count", 0);
        item = ScriptingFindMethod(common->iList, "get_Item", 1);
        toUniversalTime = ScriptingFindMethod(common->dateTime, "ToUniversalTime", 0);
        return hashtableAdd != nullptr && arrayListAdd != nullptr && getEnumerator != nullptr &&
               dictionaryEnumerator != nullptr && moveNext != nullptr && current != nullptr && key != nullptr &&
               value != nullptr && count != nullptr && item != nullptr && toUniversalTime != nullptr;
    }
};

bool Fail()
{
    RaiseTavixException("%s", kInvalidType);
    return false;
}

// Calls an interface or class method on the object's own implementation; a
// value-type object is passed unboxed. False when it threw (the exception is
// then raised again for the script) or cannot be called.
bool Call(ScriptingMethod* method, ScriptingObject* target, ScriptingArguments* arguments, ScriptingObject*& result)
{
    result = nullptr;
    if (target == nullptr || method == nullptr)
        return Fail();
    ScriptingMethod* implementation = ScriptingObjectGetVirtualMethod(target, method);
    if (implementation == nullptr)
        return Fail();
    ScriptingObject* self = target;
    if (ScriptingClassIsValueType(ScriptingObjectGetClass(target)))
        self = static_cast<ScriptingObject*>(ScriptingObjectUnbox(target));
    ScriptingException* exception = nullptr;
    result = ScriptingInvokeMethod(implementation, self, arguments, &exception);
    if (exception != nullptr)
        return Fail();
    return true;
}

ScriptingObject* NewCollection(ScriptingClass* klass)
{
    ScriptingObject* collection = ScriptingObjectNew(klass);
    if (collection != nullptr)
        ScriptingObjectRunConstructor(collection);
    return collection;
}

class ToScript
{
public:
    explicit ToScript(CollectionMethods& methods) : m(methods) {}

    ScriptingObject* Dictionary(const PlatformValue& dictionary, int32_t depth)
    {
        if (depth > kMaxPlatformValueDepth)
            return FailNull();
        ScriptingObject* table = NewCollection(m.common->hashtable);
        if (table == nullptr)
            return FailNull();
        for (int32_t i = 0; i < dictionary.GetEntryCount(); ++i)
        {
            const PlatformValue& key = dictionary.GetKey(i);
            if (key.GetKind() != PlatformValue::kString)
                return FailNull();
            ScriptingObject* value = Value(dictionary.GetValue(i), depth + 1);
            if (failed)
                return nullptr;
            if (value == nullptr)
                continue;
            ScriptingArguments arguments;
            arguments.AddObject(reinterpret_cast<ScriptingObject*>(
                ScriptingStringNewWithLength(key.GetBytes().data(), key.GetBytes().size())));
            arguments.AddObject(value);
            ScriptingObject* ignored;
            if (!Call(m.hashtableAdd, table, &arguments, ignored))
                return MarkFailed();
        }
        return table;
    }

    ScriptingObject* Value(const PlatformValue& value, int32_t depth)
    {
        const CommonScriptingClasses& common = *m.common;
        switch (value.GetKind())
        {
            case PlatformValue::kDictionary:
                return Dictionary(value, depth);
            case PlatformValue::kArray:
            {
                if (depth > kMaxPlatformValueDepth)
                    return FailNull();
                ScriptingObject* list = NewCollection(common.arrayList);
                for (const PlatformValue& element : value.GetItems())
                {
                    ScriptingObject* converted = Value(element, depth + 1);
                    if (failed)
                        return nullptr;
                    if (converted != nullptr && !Add(list, converted))
                        return nullptr;
                }
                return list;
            }
            case PlatformValue::kString:
                return reinterpret_cast<ScriptingObject*>(
                    ScriptingStringNewWithLength(value.GetBytes().data(), value.GetBytes().size()));
            case PlatformValue::kData:
            {
                ScriptingObject* list = NewCollection(common.arrayList);
                for (char byte : value.GetBytes())
                {
                    const uint8_t unsignedByte = uint8_t(byte);
                    if (!Add(list, ScriptingValueBox(common.byteType, &unsignedByte)))
                        return nullptr;
                }
                return list;
            }
            case PlatformValue::kDate:
            {
                // Whole ticks of the seconds, added in integers (a double
                // cannot hold every tick of the range); a date DateTime
                // cannot hold is refused.
                const double offset = std::trunc(value.GetReal() * 10000000.0);
                if (!(offset >= -double(kReferenceDateTicks) &&
                      offset <= double(kMaxDateTimeTicks - kReferenceDateTicks)))
                    return FailNull();
                int64_t whole = int64_t(offset) + kReferenceDateTicks;
                if (whole < 0 || whole > kMaxDateTimeTicks)
                    return FailNull();
                const uint64_t dateData = uint64_t(whole);  // kind unspecified, as DateTime(long) makes it
                return ScriptingValueBox(common.dateTime, &dateData);
            }
            case PlatformValue::kNumber:
                return Number(value);
            case PlatformValue::kOther:
                break;
        }
        return FailNull();
    }

    bool failed = false;

private:
    ScriptingObject* Number(const PlatformValue& value)
    {
        const CommonScriptingClasses& common = *m.common;
        switch (value.GetNumberType())
        {
            case 'c':
            {
                const uint8_t flag = value.GetInteger() != 0 ? 1 : 0;
                return ScriptingValueBox(common.boolean, &flag);
            }
            case 'd':
            {
                const double real = value.GetReal();
                return ScriptingValueBox(common.doubleType, &real);
            }
            case 'f':
            {
                const float single = float(value.GetReal());
                return ScriptingValueBox(common.single, &single);
            }
            case 'i':
            {
                const int32_t integer = int32_t(uint32_t(uint64_t(value.GetInteger())));
                return ScriptingValueBox(common.int32, &integer);
            }
            case 'q':
            {
                const int64_t integer = value.GetInteger();
                return ScriptingValueBox(common.int64, &integer);
            }
            default:
                return nullptr;
        }
    }

    bool Add(ScriptingObject* list, ScriptingObject* element)
    {
        ScriptingArguments arguments;
        arguments.AddObject(element);
        ScriptingObject* ignored;
        if (Call(m.arrayListAdd, list, &arguments, ignored))
            return true;
        failed = true;
        return false;
    }

    ScriptingObject* FailNull()
    {
        Fail();
        return MarkFailed();
    }

    ScriptingObject* MarkFailed()
    {
        failed = true;
        return nullptr;
    }

    CollectionMethods& m;
};

class ToPlatform
{
public:
    explicit ToPlatform(CollectionMethods& methods) : m(methods) {}

    bool Dictionary(ScriptingObject* dictionary, PlatformValue& output, int32_t depth)
    {
        if (depth > kMaxPlatformValueDepth)
            return Fail();
        output = PlatformValue(PlatformValue::kDictionary);
        ScriptingObject* enumerator;
        if (!Call(m.dictionaryEnumerator, dictionary, nullptr, enumerator))
            return false;
        if (enumerator == nullptr)
            return Fail();
        for (;;)
        {
            ScriptingObject* more;
            if (!Call(m.moveNext, enumerator, nullptr, more))
                return false;
            if (more == nullptr || *static_cast<uint8_t*>(ScriptingObjectUnbox(more)) == 0)
                return true;
            ScriptingObject* key;
            ScriptingObject* value;
            if (!Call(m.key, enumerator, nullptr, key) || !Call(m.value, enumerator, nullptr, value))
                return false;
            if (key == nullptr || ScriptingObjectGetClass(key) != m.common->string)
                return Fail();
            PlatformValue converted;
            if (!Value(value, converted, depth + 1))
                return false;
            if (converted.GetKind() != PlatformValue::kOther)
                output.SetValueForKey(TavixScriptStringToNS(reinterpret_cast<ScriptingString*>(key)),
                                      std::move(converted));
        }
    }

    bool Value(ScriptingObject* object, PlatformValue& output, int32_t depth)
    {
        output = PlatformValue();
        if (object == nullptr)
            return true;
        const CommonScriptingClasses& common = *m.common;
        ScriptingClass* klass = ScriptingObjectGetClass(object);
        if (ScriptingClassIsSubclassOf(klass, common.iDictionary))
            return Dictionary(object, output, depth);
        if (ScriptingClassIsSubclassOf(klass, common.iList))
            return List(object, output, depth);
        if (klass == common.string)
        {
            output = TavixScriptStringToNS(reinterpret_cast<ScriptingString*>(object));
            return true;
        }
        if (klass == common.dateTime)
        {
            ScriptingObject* universal;
            if (!Call(m.toUniversalTime, object, nullptr, universal))
                return false;
            if (universal == nullptr)
                return Fail();
            const uint64_t dateData = *static_cast<uint64_t*>(ScriptingObjectUnbox(universal));
            const int64_t ticks = int64_t(dateData & kDateTimeTicksMask);
            output = PlatformValue::Date(double(ticks - kReferenceDateTicks) / 10000000.0);
            return true;
        }
        void* data = ScriptingObjectUnbox(object);
        if (klass == common.int32)
            output = PlatformValue::Integer('i', *static_cast<int32_t*>(data));
        else if (klass == common.int64)
            output = PlatformValue::Integer('q', *static_cast<int64_t*>(data));
        else if (klass == common.single)
            output = PlatformValue::Real('f', *static_cast<float*>(data));
        else if (klass == common.doubleType)
            output = PlatformValue::Real('d', *static_cast<double*>(data));
        else if (klass == common.boolean)
            output = PlatformValue::Integer('c', *static_cast<uint8_t*>(data) != 0 ? 1 : 0);
        else
            return Fail();
        return true;
    }

private:
    bool List(ScriptingObject* list, PlatformValue& output, int32_t depth)
    {
        if (depth > kMaxPlatformValueDepth)
            return Fail();
        const CommonScriptingClasses& common = *m.common;
        ScriptingObject* countObject;
        if (!Call(m.count, list, nullptr, countObject))
            return false;
        if (countObject == nullptr)
            return Fail();
        const int32_t count = *static_cast<int32_t*>(ScriptingObjectUnbox(countObject));
        bool bytes = false;
        if (count > 0)
        {
            ScriptingArguments arguments;
            arguments.AddInt(0);
            ScriptingObject* first;
            if (!Call(m.item, list, &arguments, first))
                return false;
            bytes = first != nullptr && ScriptingObjectGetClass(first) == common.byteType;
        }
        output = PlatformValue(bytes ? PlatformValue::kData : PlatformValue::kArray);
        PlatformBytes data;
        ScriptingObject* enumerator;
        if (!Call(m.getEnumerator, list, nullptr, enumerator))
            return false;
        if (enumerator == nullptr)
            return Fail();
        for (;;)
        {
            ScriptingObject* more;
            if (!Call(m.moveNext, enumerator, nullptr, more))
                return false;
            if (more == nullptr || *static_cast<uint8_t*>(ScriptingObjectUnbox(more)) == 0)
                break;
            ScriptingObject* element;
            if (!Call(m.current, enumerator, nullptr, element))
                return false;
            if (bytes)
            {
                if (element == nullptr || ScriptingObjectGetClass(element) != common.byteType)
                    return Fail();
                data.push_back(char(*static_cast<uint8_t*>(ScriptingObjectUnbox(element))));
                continue;
            }
            PlatformValue converted;
            if (!Value(element, converted, depth + 1))
                return false;
            if (converted.GetKind() != PlatformValue::kOther)
                output.Append(std::move(converted));
        }
        if (bytes)
            output = PlatformValue::Data(data.data(), data.size());
        return true;
    }

    CollectionMethods& m;
};
}

ScriptingObject* TavixDictionaryToScript(const PlatformValue& dictionary)
{
    CollectionMethods methods;
    if (!methods.Load())
    {
        Fail();
        return nullptr;
    }
    ToScript convert(methods);
    return convert.Dictionary(dictionary, 1);
}

ScriptingObject* TavixObjectToScript(const PlatformValue& value, bool& failed)
{
    CollectionMethods methods;
    if (!methods.Load())
    {
        failed = true;
        Fail();
        return nullptr;
    }
    ToScript convert(methods);
    ScriptingObject* result = convert.Value(value, 1);
    failed = convert.failed;
    return result;
}

bool TavixScriptDictionaryToNS(ScriptingObject* dictionary, PlatformValue& output)
{
    CollectionMethods methods;
    if (!methods.Load())
        return Fail();
    if (dictionary == nullptr || !ScriptingClassIsSubclassOf(ScriptingObjectGetClass(dictionary),
                                                             methods.common->iDictionary))
        return Fail();
    ToPlatform convert(methods);
    return convert.Dictionary(dictionary, output, 1);
}

bool TavixScriptObjectToNS(ScriptingObject* object, PlatformValue& output)
{
    CollectionMethods methods;
    if (!methods.Load())
        return Fail();
    ToPlatform convert(methods);
    return convert.Value(object, output, 1);
}

PlatformValue TavixScriptStringToNS(ScriptingString* string)
{
    return PlatformValue::String(ScriptingStringToUTF8(string));
}
