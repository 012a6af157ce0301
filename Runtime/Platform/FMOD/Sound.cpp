// Sounds: raw PCM in memory (copied, or used in place).
#include <cstring>

#include "Runtime/Platform/FMOD/SoundLibraryInternal.h"

using namespace SoundLibrary;

namespace
{
SoundImpl* Impl(FMOD::Sound* sound)
{
    return static_cast<SoundImpl*>(sound);
}

int BytesPerSample(FMOD_SOUND_FORMAT format)
{
    switch (format)
    {
    case FMOD_SOUND_FORMAT_PCM8: return 1;
    case FMOD_SOUND_FORMAT_PCM16: return 2;
    case FMOD_SOUND_FORMAT_PCMFLOAT: return 4;
    default: return 0;
    }
}

// Converts a time in the given unit to frames; false for units not known.
bool ToFrames(const SoundImpl* sound, unsigned int value, FMOD_TIMEUNIT unit, uint64_t* frames)
{
    switch (unit)
    {
    case FMOD_TIMEUNIT_PCM: *frames = value; return true;
    case FMOD_TIMEUNIT_MS: *frames = static_cast<uint64_t>(static_cast<double>(value) * sound->frequency / 1000.0); return true;
    case FMOD_TIMEUNIT_PCMBYTES: *frames = value / static_cast<unsigned int>(sound->bytesPerSample * sound->channels); return true;
    default: return false;
    }
}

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

FMOD_RESULT FMOD::System::createSound(const char* name_or_data, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo,
                                      Sound** sound)
{
    SystemImpl* system = static_cast<SystemImpl*>(this);
    if (sound == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    const bool inMemory = (mode & (FMOD_OPENMEMORY | FMOD_OPENMEMORY_POINT)) != 0;
    if (!inMemory || !(mode & FMOD_OPENRAW))
        return FMOD_ERR_FORMAT; // files and codecs are not opened by this layer yet
    if (name_or_data == nullptr || exinfo == nullptr || exinfo->cbsize != static_cast<int>(sizeof(*exinfo)))
        return FMOD_ERR_INVALID_PARAM;
    const int bytesPerSample = BytesPerSample(exinfo->format);
    if (bytesPerSample == 0 || exinfo->numchannels < 1 || exinfo->numchannels > 2)
        return FMOD_ERR_FORMAT;
    if (exinfo->defaultfrequency <= 0)
        return FMOD_ERR_INVALID_PARAM;
    const unsigned int frameBytes = static_cast<unsigned int>(bytesPerSample * exinfo->numchannels);
    const unsigned int frames = exinfo->length / frameBytes;
    if (frames == 0)
        return FMOD_ERR_FILE_EOF;

    Mutex::AutoLock guard(system->lock);
    SoundImpl* created = NewObject<SoundImpl>();
    if (created == nullptr)
        return FMOD_ERR_MEMORY;
    if (mode & FMOD_OPENMEMORY_POINT)
    {
        created->data = name_or_data;
    }
    else
    {
        void* copy = Allocate(static_cast<size_t>(frames) * frameBytes, FMOD_MEMORY_SAMPLEDATA);
        if (copy == nullptr)
        {
            DeleteObject(created);
            return FMOD_ERR_MEMORY;
        }
        memcpy(copy, name_or_data, static_cast<size_t>(frames) * frameBytes);
        created->data = copy;
        created->ownsData = true;
    }
    if (!system->sounds.Push(created))
    {
        if (created->ownsData)
            Free(const_cast<void*>(created->data), FMOD_MEMORY_SAMPLEDATA);
        DeleteObject(created);
        return FMOD_ERR_MEMORY;
    }
    created->system = system;
    created->mode = mode;
    created->format = exinfo->format;
    created->channels = exinfo->numchannels;
    created->bytesPerSample = bytesPerSample;
    created->frequency = static_cast<float>(exinfo->defaultfrequency);
    created->frames = frames;
    created->loopStart = 0;
    created->loopEnd = frames - 1;
    created->userData = exinfo->userdata;
    *sound = created;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Sound::release()
{
    SoundImpl* sound = Impl(this);
    SystemImpl* system = sound->system;
    Mutex::AutoLock guard(system->lock);
    StopChannelsOf(system, sound, nullptr);
    system->sounds.Remove(sound);
    if (sound->ownsData)
        Free(const_cast<void*>(sound->data), FMOD_MEMORY_SAMPLEDATA);
    DeleteObject(sound);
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
    if (!ToFrames(sound, loopstart, loopstarttype, &start) || !ToFrames(sound, loopend, loopendtype, &end) ||
        start > end || end >= sound->frames)
        return FMOD_ERR_INVALID_PARAM;
    sound->loopStart = static_cast<unsigned int>(start);
    sound->loopEnd = static_cast<unsigned int>(end);
    return FMOD_OK;
}

FMOD_RESULT FMOD::Sound::getLoopPoints(unsigned int* loopstart, FMOD_TIMEUNIT loopstarttype, unsigned int* loopend,
                                       FMOD_TIMEUNIT loopendtype)
{
    SoundImpl* sound = Impl(this);
    Mutex::AutoLock guard(sound->system->lock);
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
