/*
 * Builds the pointer list for a managed call in fixed arrays that share one count as the next free
 * index. Values go through AddValue, which copies them into a slot and points at that slot;
 * references go through AddPointer or AddString, which store the pointer itself. All three ask
 * HasRoom before touching the arrays and raise the count last, so a refused argument leaves no
 * trace. Because value pointers aim into the record itself, copying goes through CopyFrom.
 */
#include "Runtime/Scripting/ScriptingArguments.h"

#include <cstring>

#include "Runtime/Logging/LogAssert.h"

ScriptingArguments::ScriptingArguments()
{
    std::memset(m_Values, 0, sizeof(m_Values));
    std::memset(m_Arguments, 0, sizeof(m_Arguments));
    std::memset(m_Kinds, 0, sizeof(m_Kinds));
    m_Count = 0;
}

ScriptingArguments::ScriptingArguments(const ScriptingArguments& other) { CopyFrom(other); }

ScriptingArguments& ScriptingArguments::operator=(const ScriptingArguments& other)
{
    // Self-assignment would hand memcpy identical source and destination ranges, which it does not
    // allow.
    if (this != &other)
        CopyFrom(other);
    return *this;
}

void ScriptingArguments::CopyFrom(const ScriptingArguments& other)
{
    std::memcpy(m_Values, other.m_Values, sizeof(m_Values));
    // Right as it stands for reference kinds: both records then name the same object, array or
    // caller's structure. Value kinds are redirected below.
    std::memcpy(m_Arguments, other.m_Arguments, sizeof(m_Arguments));
    std::memcpy(m_Kinds, other.m_Kinds, sizeof(m_Kinds));
    m_Count = other.m_Count;
    // A copied pointer would still point into the other record's slots.
    for (int i = 0; i < m_Count; ++i)
    {
        if (IsValueKind(m_Kinds[i]))
            m_Arguments[i] = m_Values[i];
    }
}

bool ScriptingArguments::IsValueKind(int32_t kind)
{
    switch (kind)
    {
    case kArgumentBoolean:
    case kArgumentInt:
    case kArgumentFloat:
    case kArgumentEnum:
    case kArgumentInt64:
    case kArgumentIntPtr:
        return true;
    default:
        return false;
    }
}

bool ScriptingArguments::HasRoom() const
{
    if (m_Count < kMaxArguments)
        return true;
    ErrorString("A script call takes at most 10 arguments; the eleventh was not added.");
    return false;
}

void ScriptingArguments::AddValue(const void* value, uint32_t size, ArgumentKind kind)
{
    if (!HasRoom())
        return;
    // The size must fit the 8-byte slot. An int added third copies 4 bytes into m_Values[2], and
    // m_Arguments[2] then points there.
    std::memcpy(m_Values[m_Count], value, size);
    m_Arguments[m_Count] = m_Values[m_Count];
    m_Kinds[m_Count] = kind;
    ++m_Count;
}

void ScriptingArguments::AddBoolean(bool value)
{
    // Stored as one byte holding exactly 0 or 1, whatever the size of the compiler's bool.
    const uint8_t byte = value ? 1 : 0;
    AddValue(&byte, 1, kArgumentBoolean);
}

void ScriptingArguments::AddInt(int32_t value) { AddValue(&value, sizeof(value), kArgumentInt); }
void ScriptingArguments::AddFloat(float value) { AddValue(&value, sizeof(value), kArgumentFloat); }
void ScriptingArguments::AddInt64(int64_t value) { AddValue(&value, sizeof(value), kArgumentInt64); }
void ScriptingArguments::AddIntPtr(intptr_t value) { AddValue(&value, sizeof(value), kArgumentIntPtr); }

ScriptingStringPtr ScriptingArguments::AddString(const char* utf8)
{
    // Checked before the string is made, so a full list does not create a managed string that
    // nobody receives.
    if (!HasRoom())
        return nullptr;
    const ScriptingStringFunctions& functions = Seam<ScriptingStringFunctions>();
    ScriptingStringPtr string = functions.stringNew != nullptr ? functions.stringNew(utf8) : nullptr;
    m_Arguments[m_Count] = string;
    m_Kinds[m_Count] = kArgumentString;
    ++m_Count;
    return string;
}

void ScriptingArguments::AddPointer(void* pointer, ArgumentKind kind)
{
    if (!HasRoom())
        return;
    m_Arguments[m_Count] = pointer;
    m_Kinds[m_Count] = kind;
    ++m_Count;
}

void ScriptingArguments::AddObject(ScriptingObjectPtr object) { AddPointer(object, kArgumentObject); }
void ScriptingArguments::AddStruct(void* address) { AddPointer(address, kArgumentStruct); }
void ScriptingArguments::AddArray(ScriptingObjectPtr array) { AddPointer(array, kArgumentArray); }
void ScriptingArguments::AddEnum(int32_t value) { AddValue(&value, sizeof(value), kArgumentEnum); }

void ScriptingArguments::AdjustArgumentCount(int32_t parameterCount)
{
    // Dropped arguments stay in the arrays but are no longer counted: with 3 added and 2 wanted,
    // the count becomes 2. A negative parameter count changes nothing.
    if (parameterCount >= 0 && parameterCount < m_Count)
        m_Count = parameterCount;
}
