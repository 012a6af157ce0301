// Texts of the library's results. The audio code logs them after the call's
// text, so each ends with a space.
#include "Runtime/Platform/FMOD/SoundLibraryTypes.h"

namespace
{
struct ErrorText
{
    int code;
    const char* text;
};

const ErrorText kErrorTexts[] = {
    {0, "No errors. "},
    {10, "Error trying to allocate a channel. "},
    {19, "Error loading file. "},
    {20, "Couldn't perform seek operation. "},
    {22, "End of file unexpectedly reached while trying to read essential data (truncated data?). "},
    {23, "File not found. "},
    {25, "Unsupported file or audio format. "},
    {31, "The sound system is not initialized. "},
    {32, "This operation is allowed only before the sound system is initialized. "},
    {33, "An error occured that wasn't supposed to.  Contact support. "},
    {36, "The channel, group or unit is no longer valid. "},
    {37, "An invalid parameter was passed to this function. "},
    {43, "Not enough memory or resources. "},
    {54, "Operation could not be performed because specified sound/DSP connection is not ready. "},
    {60, "Error initializing output device."},
    {80, "The operation is not supported. "},
};
}

const char* FMOD_ErrorString(FMOD_RESULT result)
{
    const int code = static_cast<int>(result);
    if (code < 0 || code > 95)
        return "Unknown error.";
    for (const ErrorText& entry : kErrorTexts)
        if (entry.code == code)
            return entry.text;
    // Codes this layer never returns still have a text of their own.
    return "The sound system reported an error. ";
}
