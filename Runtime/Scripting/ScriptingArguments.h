#pragma once
// The argument list of a call from native code into a managed method.
//
// Native code collects the arguments here, then the script invocation hands
// GetArguments() (one pointer per argument) and GetCount() to the script
// runtime. A value argument is copied into its 8-byte value slot and its
// pointer points at that slot; a reference argument's pointer is the managed
// object itself. The record lives on the caller's stack and allocates
// nothing; only a string argument makes a managed string.
//
// At most kMaxArguments arguments: an eleventh is refused with a logged
// error and the list stays as it was.
//
// Threads: a plain value, used by one thread. AddString needs the script
// runtime's string functions (ScriptingStringSeam.h) and a thread attached to
// the script runtime.

#include <cstdint>

#include "Runtime/Scripting/ScriptingStringSeam.h"

class ScriptingArguments
{
public:
    enum { kMaxArguments = 10 };

    // The kind recorded with each argument.
    enum ArgumentKind : int32_t
    {
        kArgumentBoolean = 0,
        kArgumentInt = 1,
        kArgumentFloat = 2,
        kArgumentString = 3,
        kArgumentObject = 4,
        kArgumentStruct = 5,
        kArgumentArray = 6,
        kArgumentEnum = 7,
        kArgumentInt64 = 8,
        kArgumentIntPtr = 9,
    };

    // Every field zero, count 0.
    ScriptingArguments();
    // Copies point their value arguments at their own slots.
    ScriptingArguments(const ScriptingArguments& other);
    ScriptingArguments& operator=(const ScriptingArguments& other);

    void AddBoolean(bool value);
    void AddInt(int32_t value);
    void AddFloat(float value);
    void AddInt64(int64_t value);
    void AddIntPtr(intptr_t value);
    // Makes a managed string from zero-terminated UTF-8 text and adds it.
    // Returns the string; null (and the argument still added, as a null
    // string) when the runtime cannot make one; null and nothing added when
    // the list is full.
    ScriptingStringPtr AddString(const char* utf8);
    // Reference kinds: the pointer entry is the managed object or array
    // itself (null allowed), or the address of the caller's value-type
    // structure, which must outlive the call.
    void AddObject(ScriptingObjectPtr object);
    void AddStruct(void* address);
    void AddArray(ScriptingObjectPtr array);
    // An enumeration's 32-bit value, copied like an integer.
    void AddEnum(int32_t value);

    // Lowers the count to parameterCount when the method to be called takes
    // fewer parameters than were added, so a script method declared with
    // fewer parameters still receives the leading ones; never raises it.
    void AdjustArgumentCount(int32_t parameterCount);
    bool MatchesParameterCount(int32_t parameterCount) const { return m_Count == parameterCount; }

    void** GetArguments() { return m_Arguments; }
    void* GetArgument(int index) const { return m_Arguments[index]; }
    int32_t GetKind(int index) const { return m_Kinds[index]; }
    int32_t GetCount() const { return m_Count; }

private:
    static bool IsValueKind(int32_t kind);
    // False (with the error logged) when the list is full.
    bool HasRoom() const;
    void AddValue(const void* value, uint32_t size, ArgumentKind kind);
    void AddPointer(void* pointer, ArgumentKind kind);
    void CopyFrom(const ScriptingArguments& other);

    alignas(8) uint8_t m_Values[kMaxArguments][8];
    void* m_Arguments[kMaxArguments];
    int32_t m_Kinds[kMaxArguments];
    int32_t m_Count;
};
