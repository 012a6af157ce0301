#pragma once
// The value tables of the animation blobs: ValueConstant describes one
// animated value {"m_ID", "m_TypeID", "m_Type", "m_Index"} ("unsigned int"
// each; a new one has type 10, no type yet), ValueArrayConstant lists them
// ("m_ValueArray", a blob array), ValueDelta holds a value's start and stop
// ("m_Start", "m_Stop"). Clip muscle constants and the animator's controller
// and avatar constants share them (BlobRecords.h gives the blob rules).
//
// Value types (m_Type): 1 float, 3 int, 4 bool, 6 position, 7 rotation,
// 8 scale, 9 trigger (a bool), 10 none yet; m_TypeID is the CRC-32 of a
// value type name ("PositionX", "QuaternionX", "ScaleX", ...).

#include <cstdint>

#include "Runtime/Animation/BlobRecords.h"

namespace kinovar
{
enum ValueConstantType : uint32_t
{
    kValueFloat = 1,
    kValueInt = 3,
    kValueBool = 4,
    kValuePosition = 6,
    kValueRotation = 7,
    kValueScale = 8,
    kValueTrigger = 9,
    kValueNoType = 10,
};

struct ValueConstant
{
    uint32_t m_ID = 0;
    uint32_t m_TypeID = 0;
    uint32_t m_Type = kValueNoType;
    uint32_t m_Index = 0;

    bool operator==(const ValueConstant& other) const = default;

    static const char* GetTypeString() { return "ValueConstant"; }
    static constexpr size_t kMinimumStoredSize = 16;
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ID, "m_ID");
        transfer.Transfer(m_TypeID, "m_TypeID");
        transfer.Transfer(m_Type, "m_Type");
        transfer.Transfer(m_Index, "m_Index");
    }
};

struct ValueArrayConstant
{
    BlobArray<ValueConstant> m_ValueArray;

    static const char* GetTypeString() { return "ValueArrayConstant"; }
    static constexpr size_t kMinimumStoredSize = 4;
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ValueArray, "m_ValueArray");
    }
};

struct ValueDelta
{
    float m_Start = 0.0f;
    float m_Stop = 0.0f;

    bool operator==(const ValueDelta& other) const = default;

    static const char* GetTypeString() { return "ValueDelta"; }
    static constexpr size_t kMinimumStoredSize = 8;
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Start, "m_Start");
        transfer.Transfer(m_Stop, "m_Stop");
    }
};

// A table of count new values (type 10) from the allocator; null when refused.
ValueArrayConstant* CreateValueArrayConstant(uint32_t count, memory::Allocator& allocator);
// A table of count values of one type, entry i at index i, IDs 0; null
// when refused. Init does the same on an existing record (false when
// refused).
ValueArrayConstant* CreateValueArrayConstant(uint32_t type, uint32_t count, memory::Allocator& allocator);
bool InitValueArrayConstant(ValueArrayConstant& constant, uint32_t type, uint32_t count, memory::Allocator& allocator);
// A new table of the first count entries of source (count within its
// entries); null when refused.
ValueArrayConstant* CopyValueArrayConstant(const ValueArrayConstant& source, uint32_t count, memory::Allocator& allocator);
// Frees the entries, then the record; null is ignored. For tables made by
// the operations above, not for a part of a blob.
void DestroyValueArrayConstant(ValueArrayConstant* constant, memory::Allocator& allocator);
// The position of the first entry with the ID (not its m_Index), -1 when
// none, or for a null or empty table.
int32_t FindValueIndex(const ValueArrayConstant& constant, uint32_t id);
int32_t FindValueIndex(const ValueArrayConstant* constant, uint32_t id);
}
