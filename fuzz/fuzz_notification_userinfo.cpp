// Notification user info from fuzzed property-list trees (every number kind,
// any bytes as strings, deep nesting, large data, keys of every kind)
// converted to a Hashtable through a local notification's managed getter,
// set on a second notification through the managed setter and read back:
// conversion either succeeds or raises "Invalid key/value type." (caught by
// the invocation), never crashes, and once converted a tree survives a second
// round trip unchanged (dictionaries compared as sets; dates to the precision
// a double of seconds keeps).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingMethods.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Platform/DeviceServices/Notifications.h"
#include "ScriptFieldFuzzSupport.h"

namespace
{
// Hands out the fuzz bytes front to back. Byte returns 0 once they are used up, so decoding never
// fails; it only runs on with zeros.
struct Input
{
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    // One counter shared by the whole recursion, so it limits the total number of Read calls that
    // build something, not the size of one branch.
    int32_t budget = 2000;  // nodes per input

    bool Empty() const { return at >= size; }
    uint8_t Byte() { return at < size ? data[at++] : 0; }
    // The first byte read lands highest: Word(2) on 01 02 gives 0x0102, which is 258. Bytes
    // missing at the end of the input count as zeros.
    uint64_t Word(size_t bytes)
    {
        uint64_t value = 0;
        for (size_t i = 0; i < bytes; ++i)
            value = (value << 8) | Byte();
        return value;
    }
};

// A brace list has no hidden terminator, so sizeof is exactly 12 and the '\0' entry is a type the
// input can pick like the others.
const char kNumberTypes[] = {'c', 'd', 'f', 'i', 'q', 'Q', 'I', 's', 'l', 'B', '\0', 'C'};

PlatformValue Read(Input& in, int32_t depth);

// May return fewer than count entries, since it stops when the bytes or the budget run out. String
// keys come from 26 letters, so the same key can be offered twice, for example by bytes 0 and 26,
// which both give 'a'.
PlatformValue ReadDictionary(Input& in, int32_t depth, int32_t count)
{
    PlatformValue dictionary(PlatformValue::kDictionary);
    for (int32_t i = 0; i < count && !in.Empty() && in.budget > 0; ++i)
    {
        // Mostly string keys; every fourth key of whatever kind comes next.
        PlatformValue key = (in.Byte() & 3) != 0 ? PlatformValue::String(std::string(1, char('a' + in.Byte() % 26)))
                                                 : Read(in, depth + 1);
        // The key is read in its own statement so that its bytes come before the value's; two
        // reads in one argument list would have no fixed order.
        dictionary.SetValueForKey(std::move(key), Read(in, depth + 1));
    }
    return dictionary;
}

PlatformValue Read(Input& in, int32_t depth)
{
    // A spent budget or too deep a nesting still yields a value, an empty string, and takes no
    // input byte, so callers need no failure path.
    if (--in.budget < 0 || depth > 200)
        return PlatformValue::String("");
    // Past the end of the input Byte gives 0, which picks case 0 with length 0. Nested reads
    // therefore end in empty strings instead of recursing further.
    switch (in.Byte() % 9)
    {
        case 0:
        {
            const size_t length = in.Byte();
            const size_t available = in.size - std::min(in.at, in.size);
            // Clamped to what is left: a length byte of 200 with 10 bytes remaining takes 10,
            // which also keeps the position within the input.
            const size_t take = std::min(length, available);
            PlatformValue text = PlatformValue::String(reinterpret_cast<const char*>(in.data + in.at), take);
            in.at += take;
            return text;
        }
        case 1:
        {
            const char type = kNumberTypes[in.Byte() % sizeof(kNumberTypes)];
            const uint64_t bits = in.Word(8);
            if (type == 'd' || type == 'f')
            {
                // Copying the bit pattern, rather than converting the integer, is what lets NaN,
                // infinities and denormals through.
                double real;
                std::memcpy(&real, &bits, sizeof(real));
                return PlatformValue::Real(type, real);
            }
            // All 64 bits are passed whatever the type letter, so the value need not fit the type
            // it claims.
            return PlatformValue::Integer(type, int64_t(bits));
        }
        case 2:
        {
            const uint64_t bits = in.Word(8);
            double seconds;
            std::memcpy(&seconds, &bits, sizeof(seconds));
            return PlatformValue::Date(seconds);
        }
        case 3:
        {
            // Up to 64 KiB, the input's bytes repeated.
            const size_t length = size_t(in.Word(2));
            PlatformBytes bytes;
            bytes.resize(length);
            // Wraps around the input: with 5 bytes and the position at 3 it copies indices 3, 4,
            // 0, 1, 2, 3 and so on. The position does not move, so the same bytes are decoded
            // again as later nodes. The size test avoids a modulo by zero.
            for (size_t i = 0; i < length; ++i)
                bytes[i] = char(in.size > 0 ? in.data[(in.at + i) % in.size] : 0);
            return PlatformValue::Data(bytes.data(), bytes.size());
        }
        case 4:
        {
            PlatformValue array(PlatformValue::kArray);
            const int32_t count = in.Byte() % 8;
            // There is no budget test here, but with the budget gone each Read returns at once,
            // and at most 7 items are asked for.
            for (int32_t i = 0; i < count && !in.Empty(); ++i)
                array.Append(Read(in, depth + 1));
            return array;
        }
        case 5:
            // Depth goes in unchanged because ReadDictionary adds the level itself for its keys
            // and values.
            return ReadDictionary(in, depth, in.Byte() % 8);
        case 6:
        {
            // A chain of single-entry dictionaries around the 64-level limit.
            const int32_t levels = 56 + in.Byte() % 16;
            // The innermost value is read first and then wrapped from the inside out. The 56 to 71
            // wrappers cost neither budget nor depth; a level byte of 8 gives exactly 64.
            PlatformValue inner = Read(in, depth + 1);
            for (int32_t i = 0; i < levels; ++i)
            {
                PlatformValue outer(PlatformValue::kDictionary);
                outer.SetValueForKey(PlatformValue::String("k"), std::move(inner));
                inner = std::move(outer);
            }
            return inner;
        }
        case 7:
            return PlatformValue();
        default:
            // A lone byte of 0x80 or above is not valid UTF-8, so this also produces malformed
            // one-character strings.
            return PlatformValue::String(std::string(1, char(in.Byte())));
    }
}

// Bitwise equality tells 0.0 from -0.0, while any two NaNs match even when their payload bits
// differ.
bool SameReal(double a, double b)
{
    return std::memcmp(&a, &b, sizeof(double)) == 0 || (std::isnan(a) && std::isnan(b));
}

bool Same(const PlatformValue& a, const PlatformValue& b);

// Entry order is ignored: each key of a is searched for in b. The equal counts checked first rule
// out extra entries in b when keys are unique. A matching key with a different value does not end
// the search.
bool SameDictionary(const PlatformValue& a, const PlatformValue& b)
{
    if (a.GetEntryCount() != b.GetEntryCount())
        return false;
    for (int32_t i = 0; i < a.GetEntryCount(); ++i)
    {
        const PlatformBytes& key = a.GetKey(i).GetBytes();
        bool found = false;
        for (int32_t j = 0; j < b.GetEntryCount() && !found; ++j)
            if (b.GetKey(j).GetBytes() == key)
                found = Same(a.GetValue(i), b.GetValue(j));
        if (!found)
            return false;
    }
    return true;
}

bool Same(const PlatformValue& a, const PlatformValue& b)
{
    if (a.GetKind() != b.GetKind())
        return false;
    switch (a.GetKind())
    {
        case PlatformValue::kDictionary:
            return SameDictionary(a, b);
        case PlatformValue::kArray:
            // Sizes are compared first so that the index is valid in both arrays.
            if (a.GetItems().size() != b.GetItems().size())
                return false;
            for (size_t i = 0; i < a.GetItems().size(); ++i)
                if (!Same(a.GetItems()[i], b.GetItems()[i]))
                    return false;
            return true;
        case PlatformValue::kNumber:
            return a.GetNumberType() == b.GetNumberType() && a.GetInteger() == b.GetInteger() &&
                   SameReal(a.GetReal(), b.GetReal());
        case PlatformValue::kDate:
            // The tolerance grows with the date and never drops below 1e-6, so values near zero
            // keep some slack: 0.5 and 0.5000005 seconds count as the same.
            return std::fabs(a.GetReal() - b.GetReal()) <= 1e-6 * std::max(1.0, std::fabs(a.GetReal()));
        default:
            return a.GetBytes() == b.GetBytes();
    }
}

struct Host
{
    ScriptingClass* notificationClass = nullptr;
    ScriptingMethod* getUserInfo = nullptr;
    ScriptingMethod* setUserInfo = nullptr;
};

// Looks everything up on the first call and returns the cached result afterwards; a set
// notificationClass marks the work as done.
const Host& Start()
{
    static Host s_Host;
    if (s_Host.notificationClass != nullptr)
        return s_Host;
    StartFieldZooFuzzing(0, nullptr);
    s_Host.notificationClass = FindScriptingClass("TavixEngine.dll", "TavixEngine.iOS", "LocalNotification");
    // Stops at once, because without the class or its accessors no input would test anything.
    if (s_Host.notificationClass == nullptr)
        std::abort();
    s_Host.getUserInfo = ScriptingFindMethod(s_Host.notificationClass, "get_userInfo", 0);
    s_Host.setUserInfo = ScriptingFindMethod(s_Host.notificationClass, "set_userInfo", 1);
    if (s_Host.getUserInfo == nullptr || s_Host.setUserInfo == nullptr)
        std::abort();
    return s_Host;
}

// A managed notification holding the record.
ScriptingObject* Wrap(const Host& host, LocalNotificationRecord* record)
{
    ScriptingObject* notification = ScriptingObjectNew(host.notificationClass);
    ScriptingObjectSetNativeHandle(notification, record);
    return notification;
}

// The record's user info as a Hashtable; null when the conversion raised.
ScriptingObject* Get(const Host& host, ScriptingObject* notification)
{
    ScriptingException* exception = nullptr;
    ScriptingObject* table = ScriptingInvokeMethod(host.getUserInfo, notification, nullptr, &exception);
    // A getter that returns null without raising looks the same to the caller as one that raised.
    return exception != nullptr ? nullptr : table;
}

bool Set(const Host& host, ScriptingObject* notification, ScriptingObject* table)
{
    ScriptingArguments arguments;
    arguments.AddObject(table);
    ScriptingException* exception = nullptr;
    ScriptingInvokeMethod(host.setUserInfo, notification, &arguments, &exception);
    return exception == nullptr;
}
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    StartFieldZooFuzzing(*argc, *argv);
    Start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Host& host = Start();
    Input in{data, size};
    LocalNotificationRecord* first = CreateLocalNotification();
    LocalNotificationRecord* second = CreateLocalNotification();
    LocalNotificationRecord* third = CreateLocalNotification();
    // Asks for 1 to 16 top-level entries. With empty input the loop in ReadDictionary never runs,
    // and the tree is an empty dictionary.
    first->userInfo = std::make_unique<PlatformValue>(ReadDictionary(in, 0, 1 + in.Byte() % 16));
    ScriptingObject* a = Wrap(host, first);
    ScriptingObject* b = Wrap(host, second);
    ScriptingObject* c = Wrap(host, third);

    ScriptingObject* table = Get(host, a);
    // A refusal by either call is an accepted outcome for a fuzzed tree, so the input simply ends
    // here.
    if (table != nullptr && Set(host, b, table))
    {
        // Converted once, the tree must come back the same.
        ScriptingObject* again = Get(host, b);
        // The second and third records are compared, not the first, because only a tree that has
        // already been through one conversion is expected to stay unchanged. The null checks must
        // precede the dereferences.
        if (again == nullptr || !Set(host, c, again) || second->userInfo == nullptr || third->userInfo == nullptr ||
            !Same(*second->userInfo, *third->userInfo))
            std::abort();
    }
    // The managed objects can outlive this call, so their handles are cleared before the records
    // they point to are destroyed.
    for (ScriptingObject* notification : {a, b, c})
        ScriptingObjectSetNativeHandle(notification, nullptr);
    DestroyLocalNotification(first);
    DestroyLocalNotification(second);
    DestroyLocalNotification(third);
    return 0;
}
