/*
 * Formats a failed library call, with the library's own text for the result, into one line logged
 * as an error.
 */
#include "Runtime/Audio/sound/SoundErrors.h"

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringUtilities.h"

void LogSoundLibraryError(const char* file, int line, const char* call, FMOD_RESULT result)
{
    const std::string message =
        FormatString("%s(%d) : Error executing %s (%s)", file, line, call, FMOD_ErrorString(result));
    LogMessage(message.c_str(), 0, "", line, kLogError, 0);
}
