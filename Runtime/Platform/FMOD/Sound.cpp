// Sounds: length, loop points, format and user data of an opened sound.
#include <cstring>

#include "Runtime/Platform/FMOD/SoundLibraryInternal.h"

using namespace SoundLibrary;

namespace
{
// The cast is unchecked, so the pointer must be a live sound whose object really is a SoundImpl.
SoundImpl* Impl(FMOD::Sound* sound)
{
    return static_cast<SoundImpl*>(sound);
}

// Converts a time in the given unit to frames; false for units not known.
bool ToFrames(const SoundImpl* sound, unsigned int value, FMOD_TIMEUNIT unit, uint64_t* frames)
{
    // On an unknown unit the output is left unwritten, and callers must not use it.
    switch (unit)
    {
    case FMOD_TIMEUNIT_PCM: *frames = value; return true;
    // The product is taken in double and the fraction is cut off: at 44100 Hz, 1 ms is 44.1 and
    // gives 44 frames.
    case FMOD_TIMEUNIT_MS: *frames = static_cast<uint64_t>(static_cast<double>(value) * sound->frequency / 1000.0); return true;
    // A partial frame is dropped: with 2 bytes per sample and 2 channels, 10 bytes give 2 frames.
    // Both factors must be non-zero.
    case FMOD_TIMEUNIT_PCMBYTES: *frames = value / static_cast<unsigned int>(sound->bytesPerSample * sound->channels); return true;
    default: return false;
    }
}

// The inverse of ToFrames, also rounding down, so a round trip can lose a unit: 1 ms at 44100 Hz
// becomes 44 frames, which read back as 0 ms.
bool FromFrames(const SoundImpl* sound, uint64_t frames, FMOD_TIMEUNIT unit, unsigned int* value)
{
    switch (unit)
    {
    case FMOD_TIMEUNIT_PCM: *value = static_cast<unsigned int>(frames); return true;
    case FMOD_TIMEUNIT_MS: *value = static_cast<unsigned int>(static_cast<double>(frames) * 1000.0 / sound->frequency); return true;
    case FMOD_TIMEUNIT_PCMBYTES: *value = static_cast<unsigned int>(frames * sound->bytesPerSample * sound->channels); return true;
    default: return false;
    }
}
}

FMOD_RESULT FMOD::Sound::release()
{
    SoundImpl* sound = Impl(this);
    SystemImpl* system = sound->system;
    // Taken before the opening flag is read, so that the test and the unlinking below are one step
    // to other holders of the lock.
    Mutex::AutoLock guard(system->lock);
    if (sound->opening)
    {
        // Its open runs without the lock: the open frees it when it ends.
        sound->releaseAfterOpen = true;
        return FMOD_OK;
    }
    // Every list that may point at the sound lets go of it before it is destroyed. A sub-sound is
    // listed by its parent, any other sound by the system.
    system->pendingOpens.Remove(sound);
    if (sound->parent != nullptr)
        sound->parent->subsounds.Remove(sound);
    else
        system->sounds.Remove(sound);
    DestroySound(sound);
    return FMOD_OK;
}

FMOD_RESULT FMOD::Sound::getLength(unsigned int* length, FMOD_TIMEUNIT lengthtype)
{
    SoundImpl* sound = Impl(this);
    if (length == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    Mutex::AutoLock guard(sound->system->lock);
    return FromFrames(sound, sound->frames, lengthtype, length) ? FMOD_OK : FMOD_ERR_INVALID_PARAM;
}

FMOD_RESULT FMOD::Sound::setLoopPoints(unsigned int loopstart, FMOD_TIMEUNIT loopstarttype, unsigned int loopend,
                                       FMOD_TIMEUNIT loopendtype)
{
    SoundImpl* sound = Impl(this);
    Mutex::AutoLock guard(sound->system->lock);
    uint64_t start = 0, end = 0;
    // The end is the last frame played, so it must lie below the length: with 1000 frames, 0 to
    // 999 is accepted and an end of 1000 is refused. Equal points make a loop of one frame, and a
    // sound of no frames refuses every pair. A refusal keeps the former loop.
    if (!ToFrames(sound, loopstart, loopstarttype, &start) || !ToFrames(sound, loopend, loopendtype, &end) ||
        start > end || end >= sound->frames)
        return FMOD_ERR_INVALID_PARAM;
    // Both points change under the lock that the mixer holds for a block, so no block sees a new
    // start with an old end.
    sound->loopStart = static_cast<unsigned int>(start);
    sound->loopEnd = static_cast<unsigned int>(end);
    return FMOD_OK;
}

FMOD_RESULT FMOD::Sound::getLoopPoints(unsigned int* loopstart, FMOD_TIMEUNIT loopstarttype, unsigned int* loopend,
                                       FMOD_TIMEUNIT loopendtype)
{
    SoundImpl* sound = Impl(this);
    Mutex::AutoLock guard(sound->system->lock);
    // Converted into locals first, so a bad unit for either point leaves both outputs untouched.
    // Each unit is checked even when its pointer is null.
    unsigned int start = 0, end = 0;
    if (!FromFrames(sound, sound->loopStart, loopstarttype, &start) ||
        !FromFrames(sound, sound->loopEnd, loopendtype, &end))
        return FMOD_ERR_INVALID_PARAM;
    if (loopstart)
        *loopstart = start;
    if (loopend)
        *loopend = end;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Sound::getDefaults(float* frequency, int* priority)
{
    SoundImpl* sound = Impl(this);
    if (frequency)
        *frequency = sound->frequency;
    // The priority is the same for every sound; only the frequency comes from the sound itself.
    if (priority)
        *priority = 128;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Sound::getFormat(FMOD_SOUND_FORMAT* format, int* channels, int* bits)
{
    SoundImpl* sound = Impl(this);
    if (format)
        *format = sound->format;
    if (channels)
        *channels = sound->channels;
    // The width follows from the stored sample size: 2 bytes answer 16 bits.
    if (bits)
        *bits = sound->bytesPerSample * 8;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Sound::getMode(FMOD_MODE* mode)
{
    if (mode == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *mode = Impl(this)->mode;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Sound::setUserData(void* userdata)
{
    SoundImpl* sound = Impl(this);
    Mutex::AutoLock guard(sound->system->lock);
    sound->userData = userdata;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Sound::getUserData(void** userdata)
{
    SoundImpl* sound = Impl(this);
    if (userdata == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    Mutex::AutoLock guard(sound->system->lock);
    *userdata = sound->userData;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Sound::getSystemObject(System** system)
{
    if (system == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *system = Impl(this)->system;
    return FMOD_OK;
}
