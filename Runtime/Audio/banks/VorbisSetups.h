#pragma once
// Vorbis setups of bank samples. A bank stores Vorbis packets without the
// identification and comment headers; each sample's setup packet is stored
// in its chunk or, in compact banks, only named by its id (the CRC-32 of the
// whole packet) and taken from the built-in table. Parsed setups live in one
// process-wide cache under the library's global mutex, shared by every open
// bank by reference count.
#include <cstdint>

#include "Runtime/Platform/FMOD/SoundLibraryCodec.h"

struct vorbis_info;

namespace SampleBanks
{
enum : uint32_t
{
    kVorbisMaxPacket = 6144,      // longer packets are refused (33)
    kVorbisCompactPacketHeader = 2,
    kVorbisFullPacketHeader = 20,
    kVorbisShortBlock = 256,      // the only block sizes a bank's streams use
    kVorbisLongBlock = 2048,
};

// A built-in setup: the packet itself, or (with a base) the first `length`
// bytes of the base with `patchLength` bytes at `patchOffset` replaced by
// `bytes`.
struct VorbisSetupEntry
{
    const unsigned char* bytes;
    int32_t length;
    uint32_t id;
    const unsigned char* base;
    int32_t patchOffset;
    int32_t patchLength;
};

extern const VorbisSetupEntry kVorbisSetupTable[];
extern const int kVorbisSetupCount;
extern const int kVorbisSetupMaxBytes; // the longest assembled packet

const VorbisSetupEntry* FindBuiltinVorbisSetup(uint32_t id);
// Writes the entry's packet into `out` (kVorbisSetupMaxBytes) and returns its
// length; 0 for an entry whose patch does not fit its base.
int AssembleVorbisSetup(const VorbisSetupEntry& entry, unsigned char* out);

// Without bytes the id is looked up in the built-in table. 0, or 33 (id not
// built in), 25 (not a setup packet), 19 (libvorbis refuses it), 43.
FMOD_RESULT RegisterVorbisSetup(FMOD_CODEC_STATE* state, int channels, int rate, uint32_t id, const void* bytes,
                                unsigned int size);
// One reference more on an entry some open already registered; 33 when there
// is none (nothing is looked up in the built-in table, nothing logged).
FMOD_RESULT ReferenceVorbisSetup(FMOD_CODEC_STATE* state, uint32_t id);
// One reference less; the last frees the entry. 33 for an unknown id.
FMOD_RESULT ReleaseVorbisSetup(FMOD_CODEC_STATE* state, uint32_t id);
// The parsed setup for `channels` (33 when the id is unknown or was parsed for
// another count). The caller's own reference keeps it alive.
FMOD_RESULT FindVorbisSetup(FMOD_CODEC_STATE* state, uint32_t id, int channels, const vorbis_info** info);

// References of the id's entry (0: none), and the live entries (tests).
int VorbisSetupReferences(uint32_t id);
int VorbisSetupCount();
} // namespace SampleBanks
