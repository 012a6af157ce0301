#include "Runtime/WebRequest/CurlLibrary.h"

#include <dlfcn.h>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringUtilities.h"

const char kCurlNotLoaded[] = "libcurl cannot be loaded.";

namespace
{
// The library's name for its current interface (curl 7 and 8 alike).
const char kCurlLibraryName[] = "libcurl.so.4";

struct LoadedCurl
{
    CurlFunctions functions{};
    bool loaded = false;
};

LoadedCurl LoadCurl()
{
    LoadedCurl result;
    // Kept open for the rest of the run: handles of its may live until the end.
    void* library = dlopen(kCurlLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
    {
        const char* reason = dlerror();
        ErrorString(
            FormatString("%s cannot be loaded: %s", kCurlLibraryName, reason != nullptr ? reason : "unknown error"));
        return result;
    }
#define TAVIX_CURL_FIND(name)                                                                                          \
    result.functions.name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name));                               \
    if (result.functions.name == nullptr)                                                                              \
    {                                                                                                                  \
        ErrorString(FormatString("libcurl's function %s cannot be found.", #name));                                   \
        return result;                                                                                                 \
    }
    TAVIX_CURL_FUNCTIONS(TAVIX_CURL_FIND)
#undef TAVIX_CURL_FIND
    if (result.functions.curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
    {
        ErrorString("libcurl's global set-up failed.");
        return result;
    }
    result.loaded = true;
    return result;
}
}

const CurlFunctions* LoadCurlLibrary()
{
    static const LoadedCurl s_Curl = LoadCurl();
    return s_Curl.loaded ? &s_Curl.functions : nullptr;
}
