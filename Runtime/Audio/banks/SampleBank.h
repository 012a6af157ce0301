#pragma once
// The sample-bank reader: the sound library's codec for banks ("FMOD FSB 5
// Codec", type 8). Whoever creates the System registers it. A bank is outside
// data: every size and offset in it is checked against the bytes there before
// anything is read or allocated.
#include <cstdint>

#include "Runtime/Platform/FMOD/SoundLibraryCodec.h"

namespace SampleBanks
{
FMOD_CODEC_DESCRIPTION* SampleBankCodec();

// The 64-bit value the bank's header carries for the audio code.
FMOD_RESULT GetHeaderValue(FMOD_CODEC_STATE* state, uint64_t* value);
// The data of the sample's first codec chunk; 25 when it has none.
FMOD_RESULT GetCodecChunk(FMOD_CODEC_STATE* state, int sample, const void** data, unsigned int* size);
// 44 when a decoder was set up (the caller's memory cannot be used in place).
FMOD_RESULT CanPoint(FMOD_CODEC_STATE* state);
// Shared-header entries alive in the process (for tests).
int SharedHeaderCount();
} // namespace SampleBanks
