/*
 * Builds, copies, searches and frees value tables, each a record and its entries allocated
 * separately from one allocator. Typed creation fills its record through InitValueArrayConstant,
 * and copying starts from such a table and overwrites its entries. A table has to be destroyed
 * with the allocator that made it.
 */
#include "Runtime/Animation/ValueArrayConstant.h"

namespace kinovar
{
ValueArrayConstant* CreateValueArrayConstant(uint32_t count, memory::Allocator& allocator)
{
    ValueArrayConstant* constant = CreateBlobRecord<ValueArrayConstant>(&allocator);
    if (constant == nullptr || !ResizeBlobArray(constant->m_ValueArray, count, &allocator))
        return nullptr;
    return constant;
}

bool InitValueArrayConstant(ValueArrayConstant& constant, uint32_t type, uint32_t count, memory::Allocator& allocator)
{
    if (!ResizeBlobArray(constant.m_ValueArray, count, &allocator))
        return false;
    // Entries differ in m_Index but share ID 0, so a lookup cannot tell them apart until IDs are
    // set.
    for (uint32_t i = 0; i < count; ++i)
        constant.m_ValueArray[i] = {0, 0, type, i};
    return true;
}

ValueArrayConstant* CreateValueArrayConstant(uint32_t type, uint32_t count, memory::Allocator& allocator)
{
    ValueArrayConstant* constant = CreateBlobRecord<ValueArrayConstant>(&allocator);
    if (constant == nullptr)
        return nullptr;
    if (!InitValueArrayConstant(*constant, type, count, allocator))
    {
        allocator.Deallocate(constant);
        return nullptr;
    }
    return constant;
}

ValueArrayConstant* CopyValueArrayConstant(const ValueArrayConstant& source, uint32_t count, memory::Allocator& allocator)
{
    ValueArrayConstant* constant = CreateValueArrayConstant(kValueNoType, count, allocator);
    if (constant == nullptr)
        return nullptr;
    // With count 5 and 3 source entries, entries 3 and 4 stay as created: ID 0, no type, index 3
    // and 4.
    for (uint32_t i = 0; i < count && i < source.m_ValueArray.count; ++i)
        constant->m_ValueArray[i] = source.m_ValueArray[i];
    return constant;
}

void DestroyValueArrayConstant(ValueArrayConstant* constant, memory::Allocator& allocator)
{
    if (constant == nullptr)
        return;
    // The entry pointer is stored in the record, so the entries are freed first.
    if (!constant->m_ValueArray.data.IsNull())
        allocator.Deallocate(constant->m_ValueArray.data.Get());
    allocator.Deallocate(constant);
}

int32_t FindValueIndex(const ValueArrayConstant* constant, uint32_t id)
{
    return constant != nullptr ? FindValueIndex(*constant, id) : -1;
}

int32_t FindValueIndex(const ValueArrayConstant& constant, uint32_t id)
{
    for (uint32_t i = 0; i < constant.m_ValueArray.count; ++i)
    {
        if (constant.m_ValueArray[i].m_ID == id)
            return int32_t(i);
    }
    return -1;
}
}
