#pragma once
// The pieces of the flattened form of the run-time records (BlobWrite with
// 8-byte offsets, no sharing): a counted array is its count, then the offset
// to its elements written after the current record at their own alignment
// (0 when empty); a value array is its six parts in order.

#include <cstdint>

#include "Runtime/Animation/BlobRecords.h"
#include "Runtime/Director/Constant/ControllerConstant.h"
#include "Runtime/Serialize/BlobWrite.h"

namespace kinovar
{
// A 64-bit platform: offsets of 8 bytes, as the records hold them.
constexpr int32_t kFlatWritingPlatform = -2;

namespace flat_writing
{
template<class T>
void WriteArray(BlobWrite& writer, const BlobArray<T>& array)
{
    writer.TransferScalar(array.count);
    writer.AlignPosition(8);
    writer.TransferOffsetPtr(array.count > 0, nullptr, alignof(T));
    if (array.count > 0)
        writer.TransferScalarArray(array.begin(), array.count);
}

// The record where the offset pointer just written leads (or as the root).
inline void WriteValueArray(BlobWrite& writer, const ValueArray& values)
{
    const bool opens = writer.NextFieldOpensBlock();
    if (opens)
        writer.Push(sizeof(ValueArray), &values, alignof(ValueArray));
    WriteArray(writer, values.m_BoolValues);
    WriteArray(writer, values.m_IntValues);
    WriteArray(writer, values.m_FloatValues);
    WriteArray(writer, values.m_PositionValues);
    WriteArray(writer, values.m_QuaternionValues);
    WriteArray(writer, values.m_ScaleValues);
    if (opens)
        writer.Pop();
}
}
}
