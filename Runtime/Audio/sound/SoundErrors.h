#pragma once
// How the sound code reports a failed sound library call: one error line
// "<file>(<line>) : Error executing <call> (<library's text>)", after which
// the caller carries on with what it has.

#include "Runtime/Platform/FMOD/SoundLibraryTypes.h"

void LogSoundLibraryError(const char* file, int line, const char* call, FMOD_RESULT result);

// The result, logged when it is a failure.
inline FMOD_RESULT CheckSoundResult(FMOD_RESULT result, const char* file, int line, const char* call)
{
    if (result != FMOD_OK)
        LogSoundLibraryError(file, line, call, result);
    return result;
}
