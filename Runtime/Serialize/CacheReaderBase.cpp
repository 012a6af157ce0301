/*
 * Fallbacks for block sources that offer no contiguous memory, and the corruption message their
 * readers share.
 */
#include "Runtime/Serialize/CacheReaderBase.h"

#include <string>

#include "Runtime/Logging/LogAssert.h"

CacheReaderBase::~CacheReaderBase() = default;

void* CacheReaderBase::GetAddressOfMemory()
{
    ErrorString("GetAddressOfMemory called on CacheReaderBase which does not support it");
    return nullptr;
}

void LogCorruptedFileError(const char* pathName)
{
    std::string message = "The file '";
    // A null path leaves the quotes empty; appending a null pointer to a std::string is undefined.
    message += pathName != nullptr ? pathName : "";
    message += "' is corrupted! Remove it and launch tavix again!\n[Position out of bounds!]";
    ErrorString(message.c_str());
}
