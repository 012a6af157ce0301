/*
 * Reads the kept identifier, accepts it only in exact UUID form, and otherwise makes a random one
 * that is returned only once it has been written. TavixGetUniqueIdentifier runs this once per
 * process and holds on to the result.
 */
#include "Classes/Tavix/VendorIdentifier.h"

#include <sys/random.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "Classes/Tavix/HostFolders.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
const size_t kUUIDLength = 36;

bool IsUUID(const std::string& text)
{
    // The length must match exactly: a file with a trailing newline has 37 characters and is
    // replaced.
    if (text.size() != kUUIDLength)
        return false;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i])))
            return false;
    }
    return true;
}

// A version 4 (random) UUID in upper case, as the system's own are written.
std::string RandomUUID()
{
    unsigned char bytes[16];
    if (getrandom(bytes, sizeof(bytes), 0) != ssize_t(sizeof(bytes)))
        return std::string();
    // Sets the version and variant bits the UUID format fixes: a byte 6 of F3 becomes 43, a byte 8
    // of FF becomes BF.
    bytes[6] = (bytes[6] & 0x0F) | 0x40;
    bytes[8] = (bytes[8] & 0x3F) | 0x80;
    char text[kUUIDLength + 1];
    std::snprintf(text, sizeof(text), "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", bytes[0],
                  bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9], bytes[10],
                  bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return text;
}
}

std::string HostVendorIdentifier(const std::string& folder)
{
    if (folder.empty())
        return std::string();
    const std::string path = AppendPathName(folder, "vendor-identifier");
    // Read before the engine's file system exists: plain files here.
    std::ifstream in(path, std::ios::binary);
    const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (IsUUID(kept))
        return kept;
    const std::string made = RandomUUID();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << made;
    // Closing flushes the text, so a failed write shows in the stream state tested next. An
    // identifier that was not stored must not be handed out, since the next start would make a
    // different one.
    out.close();
    if (made.empty() || !out)
        return std::string();
    return made;
}

const char* TavixGetUniqueIdentifier()
{
    // An empty result is kept too, so a failure is not retried before the next start.
    static const std::string identifier =
        HostVendorIdentifier(TavixGetDocumentsPath() != nullptr ? TavixGetDocumentsPath() : "");
    return identifier.empty() ? nullptr : identifier.c_str();
}
