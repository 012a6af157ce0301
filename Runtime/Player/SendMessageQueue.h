#pragma once
// Messages from native code to the scripts of named game objects.
//
// Native code outside the script runtime, on any thread, sends a message
// with TavixSendMessage (object path, method name, string argument). It is
// copied into the process-wide queue and delivered once per frame by the
// player loop (after LateUpdate and the skinned meshes, before the update
// manager): the game object is found by its hierarchy path and the method
// is called on each of its scripts with the argument made a managed object.
//
// Threads: TavixSendMessage and Push from any thread (the queue's recursive
// lock is taken only to append); Deliver on the main thread, holding the
// lock for the whole pass, so a script that sends while receiving appends
// to the same pass.

#include <cstdint>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Mono/ScriptingTypes.h"
#include "Runtime/Threads/Mutex.h"

// An owned, NUL-terminated copy of a text. Length 0 holds no buffer (the
// text reads as null); copies duplicate the buffer.
class SendMessageString
{
public:
    SendMessageString() = default;
    // The text's first `length` bytes, or strlen(text) of them for -1; a
    // null text gives the empty string.
    SendMessageString(const char* text, int64_t length);
    SendMessageString(const SendMessageString& other);
    SendMessageString(SendMessageString&& other) noexcept;
    SendMessageString& operator=(const SendMessageString& other);
    SendMessageString& operator=(SendMessageString&& other) noexcept;
    ~SendMessageString();

    uint32_t GetLength() const { return m_Length; }
    // Null for the empty string.
    const char* GetBuffer() const { return m_Buffer; }
    // "" for the empty string.
    const char* GetText() const { return m_Buffer != nullptr ? m_Buffer : ""; }

private:
    void Assign(const char* text, uint32_t length);
    void Release();

    uint32_t m_Length = 0;
    char* m_Buffer = nullptr;
};

// A message's argument. Type codes: 2 integer, 3 float, 4 string, 5 array
// (of values, deep-copied); any other code carries no argument.
struct SendMessageValue
{
    enum : int32_t
    {
        kTypeInt = 2,
        kTypeFloat = 3,
        kTypeString = 4,
        kTypeArray = 5,
    };
    // Conversions deeper than this give null: an argument nested without
    // end cannot recurse without end.
    enum : int32_t { kMaxNestingDepth = 10 };

    int32_t type = 0;
    int32_t intValue = 0;
    float floatValue = 0.0f;
    SendMessageString stringValue;
    std::vector<SendMessageValue, StlAllocator<SendMessageValue, kMemDefault>> arrayValue;

    // The managed object for the value: a boxed System.Int32 or System.Single,
    // a string, or an object array of the elements' conversions; null for
    // another type code, without a running script runtime, and past
    // kMaxNestingDepth levels (a process-wide depth counter). Main thread.
    ScriptingObject* ToScriptingObject() const;
};

struct SendMessageRecord
{
    SendMessageString objectPath;
    SendMessageString methodName;
    SendMessageValue argument;
};

class SendMessageQueue
{
public:
    // Under the lock, appends a deep copy of each record in order.
    void Push(const SendMessageRecord* records, int32_t count);
    // Appends the record itself (a sender's own copy, moved in).
    void Push(SendMessageRecord&& record);
    // Delivers every queued record in order, messages queued during the pass
    // included, then empties the queue. A path that names no game object
    // prints "SendMessage: object %s not found!\n"; an object whose scripts
    // have no such method (or an inactive one) prints "SendMessage: object %s
    // does not have receiver for function %s!\n". Main thread.
    void Deliver();

    // Records waiting (for tests).
    int32_t GetCount();
    // Drops every record undelivered (benchmarks, tests).
    void Clear();

private:
    Mutex m_Mutex;
    std::vector<SendMessageRecord, StlAllocator<SendMessageRecord, kMemDefault>> m_Records;
};

// The process-wide queue, created on first use and never destroyed.
SendMessageQueue& GetSendMessageQueue();

// Queues the message (a string argument) for the object at the path; null
// path or method count as empty, the message must not be null. Any thread.
void TavixSendMessage(const char* objectPath, const char* methodName, const char* message);

// The player loop's step: delivers the process-wide queue.
void DeliverSendMessageQueue();
