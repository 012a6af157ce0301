// Bytes opened as a bank of Vorbis samples: whatever its setups (embedded in
// the chunks or named by id), seek tables and packets hold, registration,
// binding, reading and positioning answer a result code without reading
// outside the bytes, leaking or hanging, and every setup reference is given
// back at close.
// Input: one control byte (bit 0: a second open of the same bytes while the
// first is open, sharing its setups), four bytes of seek target, then the
// bank; its codec field is forced to Vorbis.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Runtime/Audio/banks/SampleBank.h"
#include "Runtime/Audio/banks/VorbisSetups.h"
#include "Runtime/Platform/FMOD/SoundLibrary.h"
#include "tests/Audio/SampleBanks/MemoryCodecFile.h"

namespace
{
void Exercise(FMOD_CODEC_DESCRIPTION* codec, FMOD_CODEC_STATE* state, uint32_t target)
{
    static unsigned char buffer[8192];
    for (int i = 0; i < state->numsubsounds; ++i)
    {
        FMOD_CODEC_WAVEFORMAT format;
        if (codec->getwaveformat(state, i, &format) != FMOD_OK)
            continue;
        unsigned int got = 0;
        if (codec->setposition(state, i, 0, FMOD_TIMEUNIT_PCM) == FMOD_OK)
            while (codec->read(state, buffer, sizeof(buffer), &got) == FMOD_OK && got > 0)
            {
            }
        const uint32_t span = format.lengthpcm + 2u * static_cast<uint32_t>(format.frequency) + 1;
        if (codec->setposition(state, i, target % span, FMOD_TIMEUNIT_PCM) == FMOD_OK)
            codec->read(state, buffer, sizeof(buffer), &got);
        if (codec->setposition(state, i, format.lengthpcm / 2, FMOD_TIMEUNIT_PCM) == FMOD_OK)
            codec->read(state, buffer, 1000, &got);
        if (codec->setposition(state, i, target % 4096, FMOD_TIMEUNIT_RAWBYTES) == FMOD_OK)
            codec->read(state, buffer, sizeof(buffer), &got);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 5 + 60 || size > 1u << 20)
        return 0;
    const uint8_t control = data[0];
    uint32_t target;
    memcpy(&target, data + 1, 4);
    std::vector<uint8_t> bank(data + 5, data + size);
    bank[24] = 15, bank[25] = bank[26] = bank[27] = 0;
    FMOD_CODEC_DESCRIPTION* codec = SampleBanks::SampleBankCodec();
    MemoryCodecFile first(bank), second(bank);
    const bool firstOpen = codec->open(&first.state, FMOD_CREATESAMPLE, nullptr) == FMOD_OK;
    const bool secondOpen = (control & 1) && codec->open(&second.state, FMOD_CREATESAMPLE, nullptr) == FMOD_OK;
    if (firstOpen)
        Exercise(codec, &first.state, target);
    if (secondOpen)
    {
        Exercise(codec, &second.state, target ^ 0x5A5A);
        codec->close(&second.state);
    }
    if (firstOpen)
        codec->close(&first.state);
    // Every reference was given back: the cache is empty between inputs.
    if (SampleBanks::VorbisSetupCount() != 0)
        abort();
    return 0;
}
