#include "Runtime/PersistentManager/ResourceImage.h"

#include <string>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/VirtualFileSystem/FileUtilities.h"

ResourceImage::ResourceImage(const char* path) : m_Data(nullptr), m_Size(0)
{
    const uint64_t length = GetFileLength(path);
    // A missing file also measures 0 bytes: it is an error, not an empty image.
    if (length == 0 && !IsFileCreated(path))
    {
        ErrorString(std::string("Resource file '") + path + "' could not be read.");
        return;
    }
    if (length > 0xFFFFFFFFu)
    {
        ErrorString(std::string("Resource file '") + path + "' is too large to be loaded.");
        return;
    }
    // An unread block would hand stale bytes to every object reading from
    // it: keep the image empty unless the whole file arrived.
    uint8_t* data = static_cast<uint8_t*>(TAVIX_MALLOC(kMemResource, length != 0 ? length : 1));
    if (length != 0 && !ReadFromFile(path, data, 0, length))
    {
        TAVIX_FREE(kMemResource, data);
        ErrorString(std::string("Resource file '") + path + "' could not be read.");
        return;
    }
    m_Data = data;
    m_Size = uint32_t(length);
}

ResourceImage::~ResourceImage()
{
    if (m_Data != nullptr)
        TAVIX_FREE(kMemResource, m_Data);
}
