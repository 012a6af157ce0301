/*
 * Keeps parsed libvorbis setups in a linked list, one entry per id, counted by reference.
 * RegisterVorbisSetup parses a packet, given by the caller or assembled from the built-in table,
 * or adds a reference to an existing entry; each successful register or reference needs one
 * release, and the last frees the entry. These calls and FindVorbisSetup hold the library's global
 * lock while they touch the list. An entry joins the list only when fully parsed, so those who
 * find it just read it.
 */
#include "Runtime/Audio/banks/VorbisSetups.h"

#include <atomic>
#include <cstring>
#include <new>

#include <vorbis/codec.h>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"

namespace SampleBanks
{
namespace
{
struct SetupEntry
{
    SetupEntry* next;
    uint32_t id;
    int channels;
    int references;
    vorbis_info info; // filled by libvorbis's own parser; its tables are libvorbis's
};

SetupEntry* g_Setups = nullptr; // under the library's global mutex
// Atomic because ReleaseVorbisSetup lowers it after unlocking and VorbisSetupCount reads it
// without the lock.
std::atomic<int> g_SetupCount{0};

FMOD_RESULT Fail(FMOD_RESULT result, const char* why)
{
    ErrorString(std::string("Vorbis setup: ") + why);
    return result;
}

SetupEntry* Find(uint32_t id)
{
    for (SetupEntry* entry = g_Setups; entry != nullptr; entry = entry->next)
        if (entry->id == id)
            return entry;
    return nullptr;
}

// libvorbis parses a setup only after an identification and a comment
// header: both are made here from the sample's channels and rate, with the
// bank's fixed block sizes.
FMOD_RESULT Parse(vorbis_info* info, int channels, int rate, unsigned char* setup, unsigned int size)
{
    // Bytes not set below stay 0: the version at 7 to 10 and the three bitrates at 16 to 27.
    unsigned char identification[30] = {1, 'v', 'o', 'r', 'b', 'i', 's'};
    identification[11] = static_cast<unsigned char>(channels);
    // Little-endian: 44100 is 0xAC44 and is stored as 44 AC 00 00.
    for (int i = 0; i < 4; ++i)
        identification[12 + i] = static_cast<unsigned char>(static_cast<uint32_t>(rate) >> (8 * i));
    // The low four bits hold the short block's exponent, 8, and the high four the long block's,
    // 11.
    identification[28] = 0xB8; // log2 of 256 and 2048
    identification[29] = 1;    // framing
    // An empty vendor string, a comment count of 0 and the framing bit: 7 + 4 + 4 + 1 bytes.
    unsigned char comment[16] = {3, 'v', 'o', 'r', 'b', 'i', 's', 0, 0, 0, 0, 0, 0, 0, 0, 1};
    vorbis_comment comments;
    vorbis_comment_init(&comments);
    ogg_packet packet{};
    packet.packet = identification;
    packet.bytes = sizeof(identification);
    // libvorbis takes an identification header only from a packet flagged as the first of its
    // stream.
    packet.b_o_s = 1;
    int result = vorbis_synthesis_headerin(info, &comments, &packet);
    if (result == 0)
    {
        packet = ogg_packet{};
        packet.packet = comment;
        packet.bytes = sizeof(comment);
        packet.packetno = 1;
        result = vorbis_synthesis_headerin(info, &comments, &packet);
    }
    if (result == 0)
    {
        packet = ogg_packet{};
        packet.packet = setup;
        packet.bytes = size;
        packet.packetno = 2;
        result = vorbis_synthesis_headerin(info, &comments, &packet);
    }
    // The comments are needed only while parsing and go on success and failure alike. info is the
    // caller's to clear when this function fails.
    vorbis_comment_clear(&comments);
    if (result != 0)
        return Fail(FMOD_ERR_FILE_BAD, "libvorbis refuses the setup");
    // The decode tables are built on the first synthesis start: done here,
    // under the mutex, so the entry is only read once banks bind it.
    vorbis_dsp_state dsp;
    if (vorbis_synthesis_init(&dsp, info) != 0)
        return Fail(FMOD_ERR_FILE_BAD, "libvorbis cannot decode with the setup");
    // Only the trial state is dropped; the decode tables belong to info and stay with it.
    vorbis_dsp_clear(&dsp);
    return FMOD_OK;
}
} // namespace

const VorbisSetupEntry* FindBuiltinVorbisSetup(uint32_t id)
{
    for (int i = 0; i < kVorbisSetupCount; ++i)
        if (kVorbisSetupTable[i].id == id)
            return &kVorbisSetupTable[i];
    return nullptr;
}

int AssembleVorbisSetup(const VorbisSetupEntry& entry, unsigned char* out)
{
    if (entry.length <= 0 || entry.length > kVorbisSetupMaxBytes)
        return 0;
    if (entry.base == nullptr)
    {
        memcpy(out, entry.bytes, static_cast<size_t>(entry.length));
        return entry.length;
    }
    // Subtracting keeps the test free of overflow, since length is positive and patchLength not
    // negative. With length 4000 and patchLength 10, offset 3990 fits and 3991 does not.
    if (entry.patchOffset < 0 || entry.patchLength < 0 || entry.patchOffset > entry.length - entry.patchLength)
        return 0;
    // base must hold at least length bytes; bytes holds just the patch here, not a whole packet.
    memcpy(out, entry.base, static_cast<size_t>(entry.length));
    memcpy(out + entry.patchOffset, entry.bytes, static_cast<size_t>(entry.patchLength));
    return entry.length;
}

FMOD_RESULT RegisterVorbisSetup(FMOD_CODEC_STATE* state, int channels, int rate, uint32_t id, const void* bytes,
                                unsigned int size)
{
    // The identification header made in Parse has a single byte for the channel count, hence the
    // limit of 255.
    if (channels < 1 || channels > 255 || rate <= 0)
        return Fail(FMOD_ERR_FORMAT, "a sample without channels or rate");
    // Held through the whole parse, so two callers with the same new id cannot both miss it and
    // add it twice. Each way out below has to unlock.
    state->lockglobal();
    if (SetupEntry* entry = Find(id))
    {
        // The entry is kept as first parsed: the channels, rate and bytes of this call are
        // ignored. A differing channel count shows up in FindVorbisSetup.
        ++entry->references;
        state->unlockglobal();
        return FMOD_OK;
    }
    FMOD_RESULT result = FMOD_OK;
    unsigned char* packet = nullptr;
    if (bytes == nullptr)
    {
        const VorbisSetupEntry* builtin = FindBuiltinVorbisSetup(id);
        packet = builtin ? static_cast<unsigned char*>(TAVIX_MALLOC_NULL(kMemFMOD, kVorbisSetupMaxBytes)) : nullptr;
        // size now means the assembled length. It is 0 when the id is not built in, memory ran out
        // or the patch does not fit, and the chain below tells these apart.
        size = builtin && packet ? static_cast<unsigned int>(AssembleVorbisSetup(*builtin, packet)) : 0;
        result = builtin == nullptr ? Fail(FMOD_ERR_INTERNAL, "the setup id is not built in")
                 : packet == nullptr ? FMOD_ERR_MEMORY
                 : size == 0         ? Fail(FMOD_ERR_INTERNAL, "a built-in setup does not assemble")
                                     : FMOD_OK;
    }
    else
    {
        // libvorbis reads the packet through a non-const pointer.
        packet = static_cast<unsigned char*>(TAVIX_MALLOC_NULL(kMemFMOD, size ? size : 1));
        if (packet == nullptr)
            result = FMOD_ERR_MEMORY;
        else
            memcpy(packet, bytes, size);
    }
    // The size is tested first, so the 7 marker bytes are read only when they are there. Type 5 is
    // Vorbis's setup header.
    if (result == FMOD_OK && (size < 7 || packet[0] != 5 || memcmp(packet + 1, "vorbis", 6) != 0))
        result = Fail(FMOD_ERR_FORMAT, "not a setup packet");
    SetupEntry* entry = nullptr;
    if (result == FMOD_OK)
    {
        entry = static_cast<SetupEntry*>(TAVIX_MALLOC_NULL(kMemFMOD, sizeof(SetupEntry)));
        if (entry == nullptr)
            result = FMOD_ERR_MEMORY;
        else
        {
            // The first reference belongs to the caller that registers.
            new (entry) SetupEntry{nullptr, id, channels, 1, {}};
            vorbis_info_init(&entry->info);
            result = Parse(&entry->info, channels, rate, packet, size);
            if (result != FMOD_OK)
            {
                vorbis_info_clear(&entry->info);
                TAVIX_FREE(kMemFMOD, entry);
                entry = nullptr;
            }
        }
    }
    // entry is null after any failure, so the list and the count change only for a parsed setup.
    if (entry != nullptr)
    {
        entry->next = g_Setups;
        g_Setups = entry;
        ++g_SetupCount;
    }
    state->unlockglobal();
    if (packet != nullptr)
        TAVIX_FREE(kMemFMOD, packet);
    return result;
}

FMOD_RESULT ReferenceVorbisSetup(FMOD_CODEC_STATE* state, uint32_t id)
{
    state->lockglobal();
    SetupEntry* entry = Find(id);
    if (entry != nullptr)
        ++entry->references;
    state->unlockglobal();
    return entry != nullptr ? FMOD_OK : FMOD_ERR_INTERNAL;
}

FMOD_RESULT ReleaseVorbisSetup(FMOD_CODEC_STATE* state, uint32_t id)
{
    state->lockglobal();
    SetupEntry* entry = nullptr;
    bool last = false; // decided under the mutex: the entry is not ours to read after it
    // link is the address of the pointer that leads to the entry, so unlinking the first entry
    // works like unlinking a later one.
    for (SetupEntry** link = &g_Setups; *link != nullptr; link = &(*link)->next)
        if ((*link)->id == id)
        {
            entry = *link;
            last = --entry->references == 0;
            if (last)
                *link = entry->next;
            break;
        }
    state->unlockglobal();
    if (entry == nullptr)
        return Fail(FMOD_ERR_INTERNAL, "release of an unknown setup id");
    // An unlinked entry can no longer be found, so the holder of the last reference frees it
    // outside the lock.
    if (last)
    {
        vorbis_info_clear(&entry->info);
        TAVIX_FREE(kMemFMOD, entry);
        --g_SetupCount;
    }
    return FMOD_OK;
}

FMOD_RESULT FindVorbisSetup(FMOD_CODEC_STATE* state, uint32_t id, int channels, const vorbis_info** info)
{
    state->lockglobal();
    const SetupEntry* entry = Find(id);
    const bool usable = entry != nullptr && entry->channels == channels;
    if (usable)
        *info = &entry->info;
    state->unlockglobal();
    // After unlocking, entry is only compared with null; its fields were read under the lock. info
    // is left unwritten on failure.
    if (entry == nullptr)
        return Fail(FMOD_ERR_INTERNAL, "bind of an unknown setup id");
    if (!usable)
        return Fail(FMOD_ERR_INTERNAL, "the setup was parsed for another channel count");
    return FMOD_OK;
}

int VorbisSetupReferences(uint32_t id)
{
    const SetupEntry* entry = Find(id);
    return entry ? entry->references : 0;
}

int VorbisSetupCount()
{
    return g_SetupCount.load();
}
} // namespace SampleBanks
