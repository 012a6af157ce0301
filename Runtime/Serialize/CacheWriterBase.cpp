/*
 * Fallbacks for block sinks: asking one without contiguous memory logs and yields null.
 */
#include "Runtime/Serialize/CacheWriterBase.h"

#include "Runtime/Logging/LogAssert.h"

CacheWriterBase::~CacheWriterBase() = default;

void* CacheWriterBase::GetAddressOfMemory()
{
    ErrorString("GetAddressOfMemory called on CacheWriterBase which does not support it");
    return nullptr;
}
