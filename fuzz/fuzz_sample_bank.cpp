// Bytes opened as a sample bank: whatever sizes, offsets, chunks and codes
// they hold, the open answers a result code, and an opened bank has every
// sample read to its end and sought without reading outside the bytes,
// leaking or hanging. A second open of the same bytes meets the first's
// shared headers when the bank has a hash.
// Through a System the bank's sounds are decoded whole (wide ones folded to
// stereo) and played.
// Input: one control byte (bits 0-1: sample, compressed sample or stream;
// bit 2: low memory, no names; bit 3: the second open; bit 4: opened through
// a pull-mode System instead), then the bank.

#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Audio/banks/SampleBank.h"
#include "Runtime/Platform/FMOD/SoundLibrary.h"
#include "tests/Audio/SampleBanks/MemoryCodecFile.h"

namespace
{
void ReadAll(FMOD_CODEC_DESCRIPTION* codec, FMOD_CODEC_STATE* state)
{
    static unsigned char buffer[8192];
    for (int i = 0; i < state->numsubsounds; ++i)
    {
        FMOD_CODEC_WAVEFORMAT format;
        if (codec->getwaveformat(state, i, &format) != FMOD_OK)
            continue;
        if (codec->setposition(state, i, 0, FMOD_TIMEUNIT_PCM) != FMOD_OK)
            continue;
        // Each read gives at least one frame or ends the sample.
        unsigned int got = 0;
        while (codec->read(state, buffer, sizeof(buffer), &got) == FMOD_OK && got > 0)
        {
        }
        codec->setposition(state, i, format.lengthpcm / 2 + 1, FMOD_TIMEUNIT_PCM);
        codec->read(state, buffer, sizeof(buffer), &got);
        codec->setposition(state, i, 77, FMOD_TIMEUNIT_RAWBYTES);
        codec->read(state, buffer, 100, &got);
        codec->reset(state);
        codec->read(state, buffer, 100, &got);
    }
    unsigned int used = 0;
    codec->getmemoryused(state, &used);
}

// The System lives for the whole run: opens through it must leave nothing.
void OpenThroughSystem(const uint8_t* data, size_t size, FMOD_MODE mode)
{
    static FMOD::System* system = [] {
        FMOD::System* created = nullptr;
        FMOD::System_Create(&created);
        created->setOutput(FMOD_OUTPUTTYPE_PULL);
        created->init(8, FMOD_INIT_NORMAL, nullptr);
        created->registerCodec(SampleBanks::SampleBankCodec(), nullptr, 100);
        return created;
    }();
    FMOD_CREATESOUNDEXINFO info{};
    info.cbsize = sizeof(info);
    info.length = static_cast<unsigned int>(size);
    info.suggestedsoundtype = FMOD_SOUND_TYPE_FSB;
    FMOD::Sound* sound = nullptr;
    if (system->createSound(reinterpret_cast<const char*>(data), FMOD_OPENMEMORY | FMOD_SOFTWARE | mode, &info,
                            &sound) != FMOD_OK)
        return;
    int count = 0;
    FMOD::Sound* sub = nullptr;
    FMOD::Channel* channel = nullptr;
    if (sound->getNumSubSounds(&count) == FMOD_OK && count > 0 && sound->getSubSound(count - 1, &sub) == FMOD_OK &&
        system->playSound(FMOD_CHANNEL_FREE, sub, false, &channel) == FMOD_OK)
        system->pull(nullptr, 256);
    sound->release();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 1u << 20)
        return 0;
    static const FMOD_MODE kKinds[4] = {FMOD_CREATESAMPLE, FMOD_CREATECOMPRESSEDSAMPLE, FMOD_CREATESTREAM,
                                        FMOD_DEFAULT};
    const uint8_t control = data[0];
    FMOD_MODE mode = kKinds[control & 3] | ((control & 4) ? static_cast<FMOD_MODE>(FMOD_LOWMEM) : 0u);
    if (control & 16)
    {
        OpenThroughSystem(data + 1, size - 1, mode);
        return 0;
    }
    FMOD_CODEC_DESCRIPTION* codec = SampleBanks::SampleBankCodec();
    const std::vector<unsigned char> bank(data + 1, data + size);
    MemoryCodecFile first(bank), second(bank);
    const bool firstOpen = codec->open(&first.state, mode, nullptr) == FMOD_OK;
    const bool secondOpen = (control & 8) && codec->open(&second.state, mode, nullptr) == FMOD_OK;
    if (firstOpen)
    {
        ReadAll(codec, &first.state);
        codec->close(&first.state);
    }
    if (secondOpen)
    {
        ReadAll(codec, &second.state);
        codec->close(&second.state);
    }
    return 0;
}
