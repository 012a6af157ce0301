// Bytes opened from memory as a sound and played: whatever they hold (a WAV
// with any chunk sizes, MPEG frames or garbage, headerless PCM of any
// layout), the open answers a result code, and an opened sound plays 4,096
// frames, seeks and plays again without reading outside its data, leaking
// or hanging.
// Input: one control byte (bits 0-1: suggested codec all, WAV, MPEG or raw;
// bits 2-3: sample, compressed sample or stream; bit 4: in the background;
// bits 5-6: raw format PCM8, PCM16, float; bit 7: raw stereo), then the
// bytes of the sound.

#include <cstdint>
#include <cstring>

#include "Runtime/Platform/FMOD/SoundLibrary.h"

namespace
{
FMOD::System* PullSystem()
{
    static FMOD::System* system = [] {
        FMOD::System* made = nullptr;
        FMOD::System_Create(&made);
        made->setOutput(FMOD_OUTPUTTYPE_PULL);
        made->init(8, FMOD_INIT_NORMAL, nullptr);
        return made;
    }();
    return system;
}

void PlayAndSeek(FMOD::System* system, FMOD::Sound* sound)
{
    static float out[2 * 4096];
    FMOD::Channel* channel = nullptr;
    if (system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel) != FMOD_OK)
        return;
    system->pull(out, 4096);
    unsigned int length = 0;
    sound->getLength(&length, FMOD_TIMEUNIT_PCM);
    channel->setPosition(length / 2, FMOD_TIMEUNIT_PCM);
    channel->setPosition(length, FMOD_TIMEUNIT_PCM);
    system->pull(out, 1024);
    channel->stop();
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    FMOD::System* system = PullSystem();
    const uint8_t control = data[0];
    static const FMOD_SOUND_TYPE kTypes[4] = {0, FMOD_SOUND_TYPE_WAV, FMOD_SOUND_TYPE_MPEG, FMOD_SOUND_TYPE_RAW};
    static const FMOD_MODE kKinds[4] = {FMOD_CREATESAMPLE, FMOD_CREATECOMPRESSEDSAMPLE, FMOD_CREATESTREAM,
                                        FMOD_CREATESAMPLE | FMOD_LOOP_NORMAL};
    static const FMOD_SOUND_FORMAT kFormats[4] = {FMOD_SOUND_FORMAT_PCM8, FMOD_SOUND_FORMAT_PCM16,
                                                  FMOD_SOUND_FORMAT_PCMFLOAT, FMOD_SOUND_FORMAT_PCM16};
    FMOD_CREATESOUNDEXINFO info{};
    info.cbsize = sizeof(info);
    info.length = static_cast<unsigned int>(size - 1);
    info.suggestedsoundtype = kTypes[control & 3];
    info.format = kFormats[(control >> 5) & 3];
    info.numchannels = (control & 0x80) ? 2 : 1;
    info.defaultfrequency = 44100;
    FMOD_MODE mode = FMOD_OPENMEMORY | kKinds[(control >> 2) & 3];
    if (info.suggestedsoundtype == FMOD_SOUND_TYPE_RAW)
        mode |= FMOD_OPENRAW;
    if (control & 0x10)
        mode |= FMOD_NONBLOCKING;
    FMOD::Sound* sound = nullptr;
    if (system->createSound(reinterpret_cast<const char*>(data + 1), mode, &info, &sound) != FMOD_OK)
        return 0;
    system->update();
    int subsounds = 0;
    if (sound->getNumSubSounds(&subsounds) == FMOD_OK)
    {
        PlayAndSeek(system, sound);
        for (int i = 0; i < subsounds; ++i)
        {
            FMOD::Sound* subsound = nullptr;
            if (sound->getSubSound(i, &subsound) == FMOD_OK)
                PlayAndSeek(system, subsound);
        }
    }
    system->update();
    sound->release();
    return 0;
}
