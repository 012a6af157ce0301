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
