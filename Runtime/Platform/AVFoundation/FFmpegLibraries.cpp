/*
 * Opens FFmpeg's four libraries with dlopen, fills a table of function pointers from them and
 * hands out that table for the rest of the run. LoadFFmpeg opens every library before it looks up
 * the first function, and stops at the first failure. The result sits in a static local, so
 * callers share one table and one outcome.
 */
#include "Runtime/Platform/AVFoundation/FFmpegLibraries.h"

#include <dlfcn.h>

extern "C" {
#include <libavutil/log.h>
#include <libavutil/macros.h>
}

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
// The versions the engine was built against: another major version has
// another interface.
const char* const kFFmpegLibraryNames[] = {
    "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR),
    "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR),
    "libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR),
    "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR),
};
constexpr int kFFmpegLibraryCount = int(sizeof(kFFmpegLibraryNames) / sizeof(kFFmpegLibraryNames[0]));

// A failed look-up leaves functions partly filled, so loaded, which is set last, decides whether
// the table may be used.
struct LoadedFFmpeg
{
    FFmpegFunctions functions{};
    bool loaded = false;
};

// dlsym also searches a handle's dependencies, so av_malloc may already be found through
// libavformat's handle.
void* FindFFmpegFunction(void* const* libraries, const char* name)
{
    for (int i = 0; i < kFFmpegLibraryCount; ++i)
        if (void* function = dlsym(libraries[i], name))
            return function;
    return nullptr;
}

LoadedFFmpeg LoadFFmpeg()
{
    LoadedFFmpeg result;
    // Kept open for the rest of the run: frames and contexts of theirs may
    // live until the end.
    void* libraries[kFFmpegLibraryCount] = {};
    for (int i = 0; i < kFFmpegLibraryCount; ++i)
    {
        // RTLD_NOW resolves the symbols at the open, so a missing one is reported here and not in
        // the middle of a decode. RTLD_LOCAL keeps the libraries' symbols out of the global
        // look-up.
        libraries[i] = dlopen(kFFmpegLibraryNames[i], RTLD_NOW | RTLD_LOCAL);
        if (libraries[i] == nullptr)
        {
            const char* reason = dlerror();
            ErrorString(FormatString("FFmpeg's library %s cannot be loaded: %s", kFFmpegLibraryNames[i],
                                     reason != nullptr ? reason : "unknown error"));
            return result;
        }
    }
#define TAVIX_FFMPEG_FIND(name)                                                                                        \
    result.functions.name = reinterpret_cast<decltype(&::name)>(FindFFmpegFunction(libraries, #name));               \
    if (result.functions.name == nullptr)                                                                              \
    {                                                                                                                  \
        ErrorString(FormatString("FFmpeg's function %s cannot be found.", #name));                                    \
        return result;                                                                                                 \
    }
    TAVIX_FFMPEG_FUNCTIONS(TAVIX_FFMPEG_FIND)
#undef TAVIX_FFMPEG_FIND
    // The libraries' own messages are not the engine's: failures come back
    // as error texts.
    result.functions.av_log_set_level(AV_LOG_QUIET);
    result.loaded = true;
    return result;
}
}

const FFmpegFunctions* LoadFFmpegLibraries()
{
    // A failed load is remembered as well: later calls return null at once, without another
    // attempt or log line.
    static const LoadedFFmpeg s_FFmpeg = LoadFFmpeg();
    return s_FFmpeg.loaded ? &s_FFmpeg.functions : nullptr;
}
