/*
 * Implements the FMOD codec callbacks for FSB5 sample banks. Open checks the header, loads or
 * shares the sample headers, unpacks them into one Sample per included sound and prepares the
 * decoder the codec needs. SetPosition then picks a sample and seeks to it, and Read delivers PCM
 * or the stored compressed bytes from there, so both work on the one current sample and position
 * kept in the Bank. Headers can be shared between opens through a list guarded by FMOD's global
 * lock, with a user count that decides who frees them. Failures after the Bank exists go through
 * Destroy, which accepts a half-built one.
 */
#include "Runtime/Audio/banks/SampleBank.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

#include <mpg123.h>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Audio/banks/ImaAdpcm.h"
#include "Runtime/Audio/banks/VorbisDecoder.h"
#include "Runtime/Audio/banks/VorbisSetups.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Platform/FMOD/SoundLibrary.h"

namespace SampleBanks
{
namespace
{
enum : uint32_t
{
    kHeaderBytes = 60,
    kOldHeaderBytes = 64,
    kFlagBigEndian = 1,
    kFlagHardware = 2,
    kCodecPCM8 = 1,
    kCodecPCM16 = 2,
    kCodecFloat = 5,
    kCodecIma = 7,
    kCodecMpeg = 11,
    kCodecVorbis = 15,
    kMaxName = 256,
    kImaRunBlocks = 32, // blocks read from the file at once
};

// Indexed by the 4-bit rate field of a sample header. WalkSample refuses the values 11 to 15 for
// an included sample, even if a chunk would give the rate.
const int kRates[11] = {4000, 8000, 11000, 12000, 16000, 22050, 24000, 32000, 44100, 48000, 96000};
// The 2-bit channel field can express only these four counts; any other comes from a type 1 chunk.
const int kChannelCodes[4] = {1, 2, 6, 8};

uint32_t LE32(const unsigned char* p)
{
    // Built byte by byte, so it works at any alignment and host byte order. The top byte is
    // widened to unsigned first because shifting 0x80 or more into an int's sign bit is not
    // portable.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

uint64_t LE64(const unsigned char* p)
{
    return LE32(p) | (static_cast<uint64_t>(LE32(p + 4)) << 32);
}

void* Alloc(size_t size)
{
    // A zero size asks for one byte, so a null result means failure and not an empty region.
    return TAVIX_MALLOC_NULL(kMemFMOD, size == 0 ? 1 : size);
}

void Release(void* p)
{
    if (p != nullptr)
        TAVIX_FREE(kMemFMOD, p);
}

FMOD_RESULT Fail(FMOD_RESULT result, const char* why)
{
    ErrorString(std::string("Sample bank: ") + why);
    return result;
}

// Parsed headers shared by every open of one bank (same header bytes and a
// non-zero hash): streams open a bank once per playing channel.
struct SharedHeaders
{
    SharedHeaders* next;
    // The bank's header bytes with the sample count replaced by the number of included samples.
    unsigned char key[kHeaderBytes];
    unsigned char* headers;
    unsigned char* names;
    // Changed under the global lock once the entry is in the list; the open that drops it to zero
    // frees the entry.
    int users;
    std::atomic<int> state; // 0 being filled, 1 filled, 2 failed
};

// Walked and changed only while FMOD's global lock is held.
SharedHeaders* g_Shared = nullptr;
// Atomic because it is changed and read outside the global lock.
std::atomic<int> g_SharedCount{0};

struct Sample
{
    uint32_t headerOffset;
    int channels;
    int rate;
    uint32_t length; // samples per channel
    uint32_t dataOffset;
    uint32_t dataSize;
    uint32_t loopStart, loopEnd;
    bool hasLoop;
    unsigned int layout;
    uint32_t namedMarkers, namedCount; // offsets into the headers
    uint32_t plainMarkers, plainCount;
    // An offset into the headers, like the marker fields, and valid as long as the Bank holds
    // them.
    uint32_t codecChunk, codecChunkSize;
    bool hasCodecChunk;
    int index; // in the bank, for the name
    // Vorbis: the setup id, its seek table (offset into the headers),
    // whether the sample only names its setup (full packing without the
    // setup stored) and whether this open holds a reference on the setup.
    uint32_t setupId;
    uint32_t seekTable, seekEntries;
    bool setupByReference;
    bool setupRegistered;
};

// One open of a bank, kept as the codec's plugin data. It is zero-filled on creation, so null
// pointers and zero counts mark what has not been set up yet.
struct Bank
{
    FMOD_MODE mode;
    uint32_t codec, flags, headerSize, headersSize, namesSize, dataSize, dataStart;
    int sampleCount;
    uint64_t headerValue;
    unsigned char* headers;
    unsigned char* names; // null: no names
    // When set, the entry owns the headers and names, and the pointers above only borrow them.
    SharedHeaders* shared;
    bool filledShared;    // this open read the headers the entry holds
    Sample* samples;      // the included ones
    int count;
    int channels;         // the largest of the included samples
    int outChannels;      // what a read widens to
    bool keepCompressed;
    // Current sample and where reading is in its data.
    int current;
    // Counted in bytes from the start of the current sample's data, not from the start of the
    // file.
    uint32_t position;
    int16_t* decoded;     // one ADPCM block, kept while the caller takes it in pieces
    // Equal values mean the block buffer is used up, which is also the state after zeroing both.
    unsigned int decodedFrames, decodedTaken;
    unsigned char* block;
    // Null also when MPEG data are handed over still compressed, so code tests this pointer, not
    // the codec, to learn whether to decode.
    mpg123_handle* mpeg; // MPEG samples decoded to 16-bit
    VorbisDecoder* vorbis;
    int vorbisBound;     // the sample the Vorbis decoder is bound to; -1 none
};

Bank* Of(FMOD_CODEC_STATE* state)
{
    return static_cast<Bank*>(state->plugindata);
}

bool ReadAll(FMOD_CODEC_STATE* state, void* buffer, unsigned int size)
{
    unsigned int got = 0;
    const FMOD_RESULT result = state->fileread(state, buffer, size, &got);
    // End of file is accepted along with success because a read that finishes exactly at the end
    // may report it; the byte count decides.
    return (result == FMOD_OK || result == FMOD_ERR_FILE_EOF) && got == size;
}

void ReleaseShared(FMOD_CODEC_STATE* state, SharedHeaders* entry, bool failed)
{
    state->lockglobal();
    // Marking the entry failed and unlinking it happen under one lock, so no later open can find
    // it. Opens already waiting still hold a user count, and the last of them frees it.
    if (failed)
    {
        // Unlinked so later opens read their own; waiters see the failure.
        for (SharedHeaders** link = &g_Shared; *link != nullptr; link = &(*link)->next)
            if (*link == entry)
            {
                *link = entry->next;
                break;
            }
        entry->next = nullptr;
        entry->state.store(2);
    }
    const bool last = --entry->users == 0;
    // An entry already unlinked by a failure is simply not found here.
    if (last)
        for (SharedHeaders** link = &g_Shared; *link != nullptr; link = &(*link)->next)
            if (*link == entry)
            {
                *link = entry->next;
                break;
            }
    state->unlockglobal();
    if (last)
    {
        // Freed after the lock is dropped: with no users left and no link in the list, no other
        // open can reach the entry.
        Release(entry->headers);
        Release(entry->names);
        // The entry was built with placement new in raw memory, so its destructor is called by
        // hand before the memory goes back.
        entry->~SharedHeaders();
        Release(entry);
        --g_SharedCount;
    }
}

void Destroy(FMOD_CODEC_STATE* state, Bank* bank, bool failed)
{
    // Headers of a shared bank must not be released directly, since other opens may still read
    // them.
    if (bank->shared != nullptr)
        ReleaseShared(state, bank->shared, failed);
    else
    {
        Release(bank->headers);
        Release(bank->names);
    }
    Release(bank->decoded);
    Release(bank->block);
    if (bank->mpeg != nullptr)
        mpg123_delete(bank->mpeg);
    // The decoder first: libvorbis's state reads the setup it was bound to.
    DestroyVorbisDecoder(bank->vorbis);
    // The count stays zero until Open has filled the samples, so an earlier failure skips this
    // loop. The flag limits the release to setups this open really holds.
    for (int i = 0; i < bank->count; ++i)
        if (bank->samples[i].setupRegistered)
            ReleaseVorbisSetup(state, bank->samples[i].setupId);
    Release(bank->samples);
    Release(bank);
    state->plugindata = nullptr;
}

// Walks one sample header at *offset; fills info when it is included.
FMOD_RESULT WalkSample(Bank* bank, uint32_t* offset, Sample* info, bool included, bool stream)
{
    const unsigned char* h = bank->headers;
    const uint32_t end = bank->headersSize;
    // The offset never passes the end, so the unsigned subtraction cannot wrap. Each step below
    // checks the room left before it moves on.
    if (end - *offset < 8)
        return Fail(FMOD_ERR_FILE_BAD, "a sample header runs past the headers");
    // Bit 0 says chunks follow, bits 1-4 hold the rate, 5-6 the channels, 7-33 the data offset in
    // 32-byte units and the top 30 the length. Low bits 0x1B0 with 64 in the top field give rate
    // index 8 (44100), 2 channels, offset 3 * 32 = 96, 64 samples and no chunks.
    const uint64_t word = LE64(h + *offset);
    *offset += 8;
    const uint32_t rateIndex = (word >> 1) & 15;
    if (included && rateIndex > 10)
        return Fail(FMOD_ERR_INTERNAL, "unknown sample rate");
    Sample s{};
    s.channels = kChannelCodes[(word >> 5) & 3];
    s.rate = rateIndex <= 10 ? kRates[rateIndex] : 0;
    s.dataOffset = static_cast<uint32_t>(((word >> 7) & 0x7FFFFFF) * 32);
    s.length = static_cast<uint32_t>(word >> 34);
    bool more = word & 1;
    while (more)
    {
        if (end - *offset < 4)
            return Fail(FMOD_ERR_FILE_BAD, "a chunk runs past the headers");
        // Bit 0 says another chunk follows, the next 24 bits are the size and the top 7 the type.
        // 0x06000010 is thus a final chunk of type 3 with 8 bytes.
        const uint32_t chunk = LE32(h + *offset);
        *offset += 4;
        more = chunk & 1;
        const uint32_t size = (chunk >> 1) & 0xFFFFFF;
        const uint32_t type = chunk >> 25;
        if (end - *offset < size)
            return Fail(FMOD_ERR_FILE_BAD, "a chunk runs past the headers");
        const unsigned char* data = h + *offset;
        // Chunks of a sample left out are stepped over unread, so an unsupported type there does
        // not stop the open.
        if (included)
        {
            static const uint32_t kSizes[9] = {4, 1, 4, 8, 0, 0, 0, 0, 1};
            // The cases below read fixed sizes without further checks, so a shorter chunk would
            // make them read beyond its data.
            if ((type <= 3 || type == 8) && size != kSizes[type])
                return Fail(FMOD_ERR_INTERNAL, "a chunk has the wrong size");
            switch (type)
            {
            case 0: break;
            // Replaces the count from the header word; the range check after the loop covers the
            // new value too.
            case 1: s.channels = data[0]; break;
            case 2: s.rate = static_cast<int>(LE32(data)); break;
            case 3:
                s.loopStart = LE32(data);
                s.loopEnd = LE32(data + 4);
                s.hasLoop = true;
                break;
            case 4:
                // The first non-empty chunk wins. Each record takes 260 bytes, a 4-byte position
                // and a 256-byte name, so 520 bytes hold two markers and a remainder is ignored.
                if (s.namedCount == 0)
                {
                    s.namedMarkers = *offset;
                    s.namedCount = size / 260;
                }
                break;
            case 5:
                if (s.plainCount == 0)
                {
                    s.plainMarkers = *offset;
                    s.plainCount = size / 4;
                }
                break;
            case 8:
                // An unlisted value leaves 0, and GetWaveFormat then chooses the mask from the
                // channel count.
                s.layout = data[0] == 0 ? 0x10000000u : data[0] == 1 ? 0x20000000u : data[0] == 2 ? 0x40000000u : 0;
                break;
            case 11:
                // Keeps the first codec chunk only. What it holds is checked later, in
                // RegisterSetups.
                if (!s.hasCodecChunk)
                {
                    s.hasCodecChunk = true;
                    s.codecChunk = *offset;
                    s.codecChunkSize = size;
                }
                break;
            default: return Fail(FMOD_ERR_FORMAT, "unsupported chunk type");
            }
        }
        *offset += size;
    }
    if (included)
    {
        // The decode buffers are sized for kImaMaxChannels, and Read divides by the channel count,
        // so both limits have to hold before a sample is accepted.
        if (s.channels < 1 || s.channels > kImaMaxChannels || s.rate <= 0)
            return Fail(FMOD_ERR_FORMAT, "a sample has no channels or rate");
        if (bank->codec == kCodecMpeg && s.channels > 2 && !stream)
            return Fail(FMOD_ERR_TOOMANYCHANNELS, "an MPEG sample has more than 2 channels");
        *info = s;
    }
    else
        info->dataOffset = s.dataOffset;
    return FMOD_OK;
}

// Reads each included sample's Vorbis chunk and registers its setup: the
// chunk's own (full packing, when it stores one) or a built-in one by id
// (compact packing). A full-packing sample that stores no setup only refers
// to one already known (another sample's or another bank's): once the
// samples that store theirs are registered, it takes a reference on that
// entry when there is one. Without one only that sample fails, when it is
// bound; the bank's other samples stay readable.
FMOD_RESULT RegisterSetups(FMOD_CODEC_STATE* state, Bank* bank, bool compact)
{
    for (int i = 0; i < bank->count; ++i)
    {
        Sample& s = bank->samples[i];
        if (!s.hasCodecChunk)
            continue; // read and positioned it answers 25
        const unsigned char* chunk = bank->headers + s.codecChunk;
        const uint32_t size = s.codecChunkSize;
        const void* setup = nullptr;
        uint32_t setupSize = 0;
        if (compact)
        {
            // The compact form has 8 bytes ahead of its 8-byte seek entries; checking first keeps
            // size - 8 from wrapping.
            if (size < 8)
                return Fail(FMOD_ERR_FILE_BAD, "a Vorbis chunk is too short");
            s.setupId = LE32(chunk);
            s.seekTable = s.codecChunk + 8;
            s.seekEntries = (size - 8) / 8;
        }
        else
        {
            if (size < 16)
                return Fail(FMOD_ERR_FILE_BAD, "a Vorbis chunk is too short");
            s.setupId = LE32(chunk + 4);
            const uint32_t table = LE32(chunk + 8);
            setupSize = LE32(chunk + 12);
            // Added in 64 bits so two large fields cannot wrap to a small sum. A 116-byte chunk
            // with a 40-byte table and a 60-byte setup fits exactly, has 5 seek entries and its
            // setup starts at byte 56.
            if (static_cast<uint64_t>(table) + setupSize > size - 16)
                return Fail(FMOD_ERR_FILE_BAD, "a Vorbis chunk's seek table and setup run past it");
            s.seekTable = s.codecChunk + 16;
            s.seekEntries = table / 8;
            setup = chunk + 16 + table;
        }
        // A full-packing chunk with an empty setup names an id only and is left for the second
        // loop.
        s.setupByReference = !compact && setupSize < 1;
        if (s.setupByReference)
            continue;
        const FMOD_RESULT result =
            RegisterVorbisSetup(state, s.channels, s.rate, s.setupId, compact ? nullptr : setup, setupSize);
        if (result != FMOD_OK)
            return result;
        // Set right after each success, so when a later sample fails Destroy gives back just the
        // setups registered so far.
        s.setupRegistered = true;
    }
    // The reference keeps the entry alive while this bank decodes with it,
    // whichever bank registered it.
    for (int i = 0; i < bank->count; ++i)
    {
        Sample& s = bank->samples[i];
        if (s.hasCodecChunk && s.setupByReference)
            s.setupRegistered = ReferenceVorbisSetup(state, s.setupId) == FMOD_OK;
    }
    return FMOD_OK;
}

// Binds the Vorbis decoder to the current sample. A sample that only names
// its setup takes the reference now when a bank opened since registered it.
FMOD_RESULT BindCurrent(FMOD_CODEC_STATE* state, Bank* bank)
{
    Sample& s = bank->samples[bank->current];
    if (!s.hasCodecChunk)
        return Fail(FMOD_ERR_FORMAT, "a Vorbis sample without its chunk");
    // Cleared before the steps that can fail: if binding does not succeed, Read finds no match and
    // tries again, and does not decode with an outdated binding.
    bank->vorbisBound = -1;
    if (!s.setupRegistered)
    {
        if (ReferenceVorbisSetup(state, s.setupId) != FMOD_OK)
            return Fail(FMOD_ERR_INTERNAL, "a Vorbis sample names a setup it does not store and no open bank holds");
        s.setupRegistered = true;
    }
    // The data position passed on is absolute in the file, while s.dataOffset counts from the
    // start of the bank's data region.
    const VorbisSample sample{s.channels,   s.rate,    s.setupId, bank->dataStart + s.dataOffset,
                              s.dataSize,   s.length,  bank->headers + s.seekTable,
                              s.seekEntries};
    const FMOD_RESULT result = BindVorbisSetup(state, bank->vorbis, sample);
    if (result == FMOD_OK)
        bank->vorbisBound = bank->current;
    return result;
}

FMOD_RESULT Open(FMOD_CODEC_STATE* state, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo)
{
    unsigned char header[kOldHeaderBytes];
    // Answers without logging, because FMOD offers a file to its codecs in turn and a file of
    // another kind is an ordinary case here.
    if (state->fileseek(state, 0) != FMOD_OK || !ReadAll(state, header, kHeaderBytes) ||
        memcmp(header, "FSB5", 4) != 0 || LE32(header + 4) > 1)
        return FMOD_ERR_FORMAT;
    // Read as signed, so counts of 0x80000000 and up turn negative and fail the test below.
    const int32_t count = static_cast<int32_t>(LE32(header + 8));
    if (count < 1)
        return Fail(FMOD_ERR_FILE_BAD, "the bank has no samples");
    const uint32_t headersSize = LE32(header + 12), namesSize = LE32(header + 16), dataSize = LE32(header + 20);
    // The header's own size is what the three regions leave of the file: 10000 - 100 - 40 - 9796 =
    // 64. Signed 64-bit arithmetic lets regions larger than the file show up as a negative result.
    const int64_t headerSize = static_cast<int64_t>(state->filesize) - headersSize - namesSize - dataSize;
    if (headerSize < kHeaderBytes)
        return Fail(FMOD_ERR_FILE_BAD, "the bank's regions run past its end");
    const uint32_t flags = LE32(header + 32);
    uint64_t headerValue = LE64(header + 36);
    if (headerSize == kOldHeaderBytes)
    {
        // Reading goes on at byte 60, where the first read stopped. In the 64-byte header the
        // value and the hash lie 4 bytes later than in the 60-byte one.
        if (!ReadAll(state, header + kHeaderBytes, 4))
            return Fail(FMOD_ERR_FILE_BAD, "short header");
        headerValue = LE64(header + 40);
    }
    const unsigned char* hash = header + (headerSize == kOldHeaderBytes ? 48 : 44);
    const uint32_t codec = LE32(header + 24);
    if ((flags & kFlagHardware) && (mode & (FMOD_SOFTWARE | FMOD_CREATESTREAM)))
        return Fail(FMOD_ERR_FORMAT, "the bank is for the hardware decoder");
    // Big-endian samples have their bytes swapped in Read, so they cannot be used directly from
    // the caller's memory.
    if ((mode & FMOD_OPENMEMORY_POINT) && codec >= 2 && codec <= 5 && (flags & kFlagBigEndian))
        return FMOD_ERR_MEMORY_CANTPOINT;
    if (codec != kCodecPCM8 && codec != kCodecPCM16 && codec != kCodecFloat && codec != kCodecIma &&
        codec != kCodecMpeg && codec != kCodecVorbis)
        return Fail(FMOD_ERR_FORMAT, "unsupported codec");
    // At least 8 bytes per sample header: checked before the table is sized.
    if (static_cast<uint64_t>(count) * 8 > headersSize)
        return Fail(FMOD_ERR_FILE_BAD, "more samples than the headers hold");

    int included = count;
    const int* list = nullptr;
    if (exinfo != nullptr && exinfo->inclusionlist != nullptr && exinfo->numsubsounds > 0)
    {
        list = exinfo->inclusionlist;
        included = exinfo->numsubsounds;
        // The entries index the table of all samples further down, so each is checked before
        // anything is allocated.
        for (int i = 0; i < included; ++i)
            if (list[i] < 0 || list[i] >= count)
                return Fail(FMOD_ERR_INVALID_PARAM, "an included sample is not in the bank");
    }

    Bank* bank = static_cast<Bank*>(Alloc(sizeof(Bank)));
    if (bank == nullptr)
        return FMOD_ERR_MEMORY;
    // Zeroing lets Destroy run after a failure at any later point.
    memset(bank, 0, sizeof(*bank));
    // Zero would mean that sample 0 is already bound.
    bank->vorbisBound = -1;
    bank->mode = mode;
    bank->codec = codec;
    bank->flags = flags;
    bank->headerSize = static_cast<uint32_t>(headerSize);
    bank->headersSize = headersSize;
    bank->namesSize = namesSize;
    bank->dataSize = dataSize;
    // The regions follow one another: with a 64-byte header, 100 bytes of sample headers and 40 of
    // names, the data start at 204.
    bank->dataStart = static_cast<uint32_t>(headerSize) + headersSize + namesSize;
    bank->sampleCount = count;
    bank->headerValue = headerValue;
    state->plugindata = bank;

    // Shared headers.
    static const unsigned char kZero[16] = {};
    const bool sharable = memcmp(hash, kZero, 16) != 0;
    unsigned char key[kHeaderBytes];
    memcpy(key, header, kHeaderBytes);
    // Overwrites the sample count, low byte first, with the number of included samples. Opens that
    // include different numbers of samples therefore use separate entries.
    key[8] = included & 0xFF, key[9] = (included >> 8) & 0xFF, key[10] = (included >> 16) & 0xFF,
    key[11] = (included >> 24) & 0xFF;
    SharedHeaders* found = nullptr;
    if (sharable)
    {
        state->lockglobal();
        for (SharedHeaders* entry = g_Shared; entry != nullptr; entry = entry->next)
            if (memcmp(entry->key, key, kHeaderBytes) == 0)
            {
                found = entry;
                // Counted while the lock is held, so the entry cannot be freed during the wait
                // that follows.
                ++entry->users;
                break;
            }
        state->unlockglobal();
        if (found != nullptr)
        {
            // The open that made the entry stores 1 at the end of a successful Open, or 2 through
            // ReleaseShared when it fails.
            while (found->state.load() == 0)
                std::this_thread::sleep_for(std::chrono::microseconds(5));
            if (found->state.load() == 2)
            {
                // Gives back the user count taken above; the entry is already out of the list.
                // This open then reads the headers itself.
                ReleaseShared(state, found, false);
                found = nullptr;
            }
        }
    }
    const bool lowMemory = (mode & FMOD_LOWMEM) != 0;
    if (found != nullptr)
    {
        bank->shared = found;
        bank->headers = found->headers;
        bank->names = found->names;
    }
    else
    {
        bank->headers = static_cast<unsigned char*>(Alloc(headersSize));
        // The comma runs Destroy first and returns the value after it; the failure paths below use
        // the same form.
        if (bank->headers == nullptr)
            return Destroy(state, bank, true), FMOD_ERR_MEMORY;
        if (state->fileseek(state, bank->headerSize) != FMOD_OK || !ReadAll(state, bank->headers, headersSize))
            return Destroy(state, bank, true), Fail(FMOD_ERR_FILE_BAD, "short sample headers");
        // In low-memory mode the names are not loaded, and GetWaveFormat then leaves the name
        // empty.
        if (namesSize != 0 && !lowMemory)
        {
            bank->names = static_cast<unsigned char*>(Alloc(namesSize));
            if (bank->names == nullptr)
                return Destroy(state, bank, true), FMOD_ERR_MEMORY;
            // No seek is needed because the names directly follow the sample headers just read.
            if (!ReadAll(state, bank->names, namesSize))
                return Destroy(state, bank, true), Fail(FMOD_ERR_FILE_BAD, "short name table");
        }
        if (sharable)
        {
            bank->filledShared = true;
            SharedHeaders* entry = static_cast<SharedHeaders*>(Alloc(sizeof(SharedHeaders)));
            if (entry == nullptr)
                return Destroy(state, bank, true), FMOD_ERR_MEMORY;
            // Constructed in place because the entry holds an atomic, which raw memory does not
            // initialise.
            new (entry) SharedHeaders();
            memcpy(entry->key, key, kHeaderBytes);
            entry->headers = bank->headers;
            entry->names = bank->names;
            entry->users = 1;
            entry->state.store(0);
            ++g_SharedCount;
            // From here on the entry owns the headers and names, and Destroy releases them through
            // it.
            bank->shared = entry;
            state->lockglobal();
            // Linked only after the key, pointers and user count are set, so an open that finds it
            // sees a complete entry in state 0 and waits.
            entry->next = g_Shared;
            g_Shared = entry;
            state->unlockglobal();
        }
    }

    // Walk every header (their lengths vary); keep the included ones.
    bank->samples = static_cast<Sample*>(Alloc(sizeof(Sample) * included));
    // Samples left out need a slot as well, since a sample's data end where the next one in the
    // bank begins.
    Sample* all = static_cast<Sample*>(Alloc(sizeof(Sample) * count));
    if (bank->samples == nullptr || all == nullptr)
        return Release(all), Destroy(state, bank, true), FMOD_ERR_MEMORY;
    const bool stream = (mode & FMOD_CREATESTREAM) != 0;
    uint32_t offset = 0;
    FMOD_RESULT result = FMOD_OK;
    for (int i = 0; i < count && result == FMOD_OK; ++i)
    {
        bool wanted = list == nullptr;
        for (int k = 0; list != nullptr && k < included; ++k)
            wanted = wanted || list[k] == i;
        all[i].headerOffset = offset;
        result = WalkSample(bank, &offset, &all[i], wanted, stream);
        // Set after the walk, which replaces the whole record of an included sample.
        all[i].index = i;
    }
    for (int i = 0; i < count && result == FMOD_OK; ++i)
    {
        // Offsets 0, 96 and 256 in 400 bytes of data give sizes 96, 160 and 144. Offsets that go
        // backwards or past the data are refused, so the subtraction below cannot wrap in an
        // accepted bank.
        const uint32_t end = i + 1 < count ? all[i + 1].dataOffset : dataSize;
        if (all[i].dataOffset > end || end > dataSize)
            result = Fail(FMOD_ERR_FILE_BAD, "sample data outside the bank's data");
        all[i].dataSize = end - all[i].dataOffset;
    }
    if (result != FMOD_OK)
        return Release(all), Destroy(state, bank, true), result;
    bank->count = included;
    for (int i = 0; i < included; ++i)
    {
        // Subsounds take the order of the list: with {5, 2}, subsound 0 is the bank's sample 5.
        // The index stored in the record still leads to the right name.
        bank->samples[i] = all[list != nullptr ? list[i] : i];
        if (bank->samples[i].channels > bank->channels)
            bank->channels = bank->samples[i].channels;
    }
    Release(all);

    bank->keepCompressed = (mode & FMOD_CREATECOMPRESSEDSAMPLE) != 0;
    if (codec == kCodecIma)
    {
        // One decoded block of 64 16-bit samples for 8 channels takes 1024 bytes; the read buffer
        // below holds 32 blocks of 8 channels, 9216 bytes.
        bank->decoded = static_cast<int16_t*>(Alloc(kImaBlockSamples * 2 * kImaMaxChannels));
        bank->block = static_cast<unsigned char*>(Alloc(kImaBlockBytes * kImaMaxChannels * kImaRunBlocks));
        if (bank->decoded == nullptr || bank->block == nullptr)
            return Destroy(state, bank, true), FMOD_ERR_MEMORY;
    }
    else if (codec == kCodecVorbis)
    {
        // A non-zero word at byte 28 selects the compact packing, for the setups and the decoder
        // alike.
        if ((result = RegisterSetups(state, bank, LE32(header + 28) != 0)) != FMOD_OK)
            return Destroy(state, bank, true), result;
        bank->vorbis = CreateVorbisDecoder(LE32(header + 28) != 0);
        if (bank->vorbis == nullptr)
            return Destroy(state, bank, true), FMOD_ERR_MEMORY;
    }
    else if (codec == kCodecMpeg && !(bank->keepCompressed && !stream))
    {
        static std::once_flag once;
        // Library-wide initialisation runs once, even when several threads open banks at the same
        // time.
        std::call_once(once, [] { mpg123_init(); });
        int error = 0;
        bank->mpeg = mpg123_new(nullptr, &error);
        if (bank->mpeg == nullptr)
            return Destroy(state, bank, true), FMOD_ERR_MEMORY;
        mpg123_param(bank->mpeg, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
        // All output formats are cleared and only signed 16-bit added back for each rate, because
        // Read counts two bytes per channel and sample.
        mpg123_format_none(bank->mpeg);
        const long* rates = nullptr;
        size_t rateCount = 0;
        mpg123_rates(&rates, &rateCount);
        for (size_t i = 0; i < rateCount; ++i)
            mpg123_format(bank->mpeg, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
        if (mpg123_open_feed(bank->mpeg) != MPG123_OK)
            return Destroy(state, bank, true), Fail(FMOD_ERR_INTERNAL, "the MPEG decoder does not start");
    }
    if (bank->keepCompressed && codec == kCodecIma && bank->channels >= 3)
        return Destroy(state, bank, true), FMOD_ERR_TOOMANYCHANNELS;
    // Lets waiting opens go on. It is done by the open that filled the entry, and only after its
    // last step that can fail.
    if (bank->shared != nullptr && found == nullptr)
        bank->shared->state.store(1);
    // Read widens narrower samples to this count, so subsounds of one stream come out with equal
    // frames. SoundCreated lowers it for sounds that are not streams.
    bank->outChannels = bank->channels;
    state->numsubsounds = included;
    return FMOD_OK;
}

FMOD_RESULT Close(FMOD_CODEC_STATE* state)
{
    if (Bank* bank = Of(state))
        Destroy(state, bank, false);
    return FMOD_OK;
}

int OutputFormat(const Bank* bank)
{
    if (bank->codec == kCodecIma)
        return bank->keepCompressed ? FMOD_SOUND_FORMAT_IMAADPCM : FMOD_SOUND_FORMAT_PCM16;
    // The compressed codec is reported only when bit 0x200 is set and bit 0x80 is clear; otherwise
    // the format is the 16-bit PCM that Read decodes to.
    if (bank->codec == kCodecMpeg || bank->codec == kCodecVorbis)
        return (bank->mode & 0x280) == 0x200 ? static_cast<int>(bank->codec) : FMOD_SOUND_FORMAT_PCM16;
    return static_cast<int>(bank->codec);
}

FMOD_RESULT GetWaveFormat(FMOD_CODEC_STATE* state, int index, FMOD_CODEC_WAVEFORMAT* format)
{
    Bank* bank = Of(state);
    if (index < 0 || index >= bank->count)
        return FMOD_ERR_INVALID_PARAM;
    const Sample& s = bank->samples[index];
    memset(format, 0, sizeof(*format));
    format->mode = FMOD_SOFTWARE;
    // The table starts with one 4-byte offset per sample, so sample 3's is at byte 12. The sum is
    // in 64 bits and the test makes sure the whole entry lies inside.
    if (bank->names != nullptr && bank->namesSize >= 4 * static_cast<uint64_t>(s.index) + 4)
    {
        const uint32_t at = LE32(bank->names + 4 * s.index);
        // Stops at the terminator, at the end of the table or after 255 characters. The zeroed
        // format ends the string, and an offset outside the table leaves it empty.
        for (uint32_t i = 0; at < bank->namesSize && i < bank->namesSize - at && i < kMaxName - 1 &&
                             bank->names[at + i] != 0;
             ++i)
            format->name[i] = static_cast<char>(bank->names[at + i]);
    }
    const int fmt = OutputFormat(bank);
    format->format = static_cast<FMOD_SOUND_FORMAT>(fmt);
    if (fmt == kCodecMpeg || fmt == kCodecVorbis)
        format->mode |= FMOD_CREATECOMPRESSEDSAMPLE;
    format->channels = s.channels;
    format->frequency = s.rate;
    format->lengthbytes = s.dataSize;
    format->lengthpcm = s.length;
    static const int kBits[6] = {0, 8, 16, 24, 32, 32};
    // For stereo this gives 4 bytes with 16-bit PCM, 72 with ADPCM and 4608 with MPEG.
    format->blockalign = fmt >= 1 && fmt <= 5 ? s.channels * kBits[fmt] / 8
                         : fmt == kCodecIma   ? kImaBlockBytes * s.channels
                         : fmt == kCodecMpeg  ? 2304 * s.channels
                                              : 1;
    uint32_t loopStart = s.loopStart;
    // Compressed MPEG loops start at a multiple of 576 samples, so a start of 1000 moves back to
    // 576.
    if (s.hasLoop && bank->keepCompressed && bank->codec == kCodecMpeg)
        loopStart -= loopStart % 576;
    // Without a usable loop the whole sample is the loop. An empty sample gets 0, since length - 1
    // would wrap.
    if (!s.hasLoop || loopStart >= s.loopEnd)
    {
        format->loopstart = 0;
        format->loopend = s.length ? static_cast<int>(s.length - 1) : 0;
    }
    else
    {
        format->loopstart = static_cast<int>(loopStart);
        format->loopend = static_cast<int>(s.loopEnd);
    }
    format->channelmask = s.layout ? s.layout : s.channels == 6 ? 0x3Fu : s.channels == 4 ? 0x33u : 0u;
    return FMOD_OK;
}

// Spreads frames of `from` channels over `to`, last frame first (in place).
void Widen(unsigned char* data, unsigned int frames, int from, int to, int bytes)
{
    // Going backwards keeps unread frames intact, as each widened frame lands at or after its
    // source. From 2 to 4 channels of 16 bits, frame 3 moves from byte 12 to byte 24.
    for (unsigned int f = frames; f-- > 0;)
    {
        unsigned char* out = data + static_cast<size_t>(f) * to * bytes;
        const unsigned char* in = data + static_cast<size_t>(f) * from * bytes;
        // The frame is copied out first because its old and new places can overlap.
        unsigned char frame[4 * kImaMaxChannels];
        memcpy(frame, in, static_cast<size_t>(from) * bytes);
        for (int c = 0; c < to; ++c)
        {
            // Mono is repeated on every output channel; a wider source keeps its channels and the
            // extra ones are silent.
            if (from == 1)
                memcpy(out + c * bytes, frame, bytes);
            else if (c < from)
                memcpy(out + c * bytes, frame + c * bytes, bytes);
            else
                memset(out + c * bytes, 0, bytes);
        }
    }
}

FMOD_RESULT Read(FMOD_CODEC_STATE* state, void* buffer, unsigned int size, unsigned int* read)
{
    Bank* bank = Of(state);
    *read = 0;
    const Sample& s = bank->samples[bank->current];
    // Never below the sample's own channel count, so Read does not drop channels.
    const int out = bank->outChannels > s.channels ? bank->outChannels : s.channels;
    unsigned char* dst = static_cast<unsigned char*>(buffer);
    if (bank->vorbis != nullptr)
    {
        if (bank->vorbisBound != bank->current)
            if (const FMOD_RESULT bound = BindCurrent(state, bank); bound != FMOD_OK)
                return bound;
        const unsigned int frameOut = 2u * out;
        unsigned int got = 0;
        // Asks only for what still fits after widening: 4096 bytes of stereo output from a mono
        // sample are 1024 frames, so 2048 bytes are decoded and then spread in place.
        const FMOD_RESULT result =
            ReadVorbis(state, bank->vorbis, dst, size / frameOut * 2u * s.channels, &got);
        const unsigned int frames = got / (2u * s.channels);
        if (out != s.channels)
            Widen(dst, frames, s.channels, out, 2);
        *read = frames * frameOut;
        return result;
    }
    if (bank->mpeg != nullptr)
    {
        // Frames of the sample's own data are fed as the decoder asks.
        const unsigned int frameOut = 2u * out;
        const size_t want = static_cast<size_t>(size / frameOut) * 2u * s.channels;
        size_t done = 0;
        while (done < want)
        {
            size_t got = 0;
            const int result = mpg123_read(bank->mpeg, dst + done, want - done, &got);
            done += got;
            // A format notice may arrive without any audio, so the loop simply asks again.
            if (result == MPG123_NEW_FORMAT || (result == MPG123_OK && got))
                continue;
            if (result != MPG123_NEED_MORE && result != MPG123_OK && result != MPG123_DONE)
                return Fail(FMOD_ERR_FILE_BAD, "damaged MPEG frames");
            unsigned char piece[4096];
            // Limited to the sample's remaining bytes, so the decoder is not fed the next sample's
            // frames.
            uint32_t feed = s.dataSize - bank->position;
            feed = feed < sizeof(piece) ? feed : sizeof(piece);
            unsigned int read = 0;
            if (feed == 0 || (state->fileread(state, piece, feed, &read), read == 0))
                break;
            bank->position += read;
            if (mpg123_feed(bank->mpeg, piece, read) != MPG123_OK)
                return Fail(FMOD_ERR_FILE_BAD, "damaged MPEG frames");
        }
        // Audio decoded before the data ran out is still delivered; end of file is reported only
        // when there is not a single frame.
        const unsigned int frames = static_cast<unsigned int>(done / (2u * s.channels));
        if (out != s.channels)
            Widen(dst, frames, s.channels, out, 2);
        *read = frames * frameOut;
        return frames ? FMOD_OK : FMOD_ERR_FILE_EOF;
    }
    if (bank->codec == kCodecIma && !bank->keepCompressed)
    {
        const unsigned int frameOut = 2u * out;
        unsigned int frames = 0;
        const uint32_t blockBytes = kImaBlockBytes * s.channels;
        // Whole blocks straight into the caller's buffer, read from the file
        // a run at a time; what is left goes through the one-block buffer.
        if (out == s.channels && bank->decodedTaken == bank->decodedFrames)
            while (size / frameOut - frames >= kImaBlockSamples)
            {
                // The run is limited by the room left, the sample's remaining data and the buffer.
                // A 16384-byte stereo request has room for 64 blocks and is read as two runs of
                // 32, data permitting.
                uint32_t blocks = (size / frameOut - frames) / kImaBlockSamples;
                const uint32_t available = (s.dataSize - bank->position) / blockBytes;
                blocks = blocks < available ? blocks : available;
                blocks = blocks < kImaRunBlocks ? blocks : kImaRunBlocks;
                unsigned int got = 0;
                if (blocks == 0 || (state->fileread(state, bank->block, blocks * blockBytes, &got),
                                    got < blockBytes))
                    break;
                // After a short read only the blocks that arrived whole are decoded.
                blocks = got / blockBytes;
                bank->position += blocks * blockBytes;
                for (uint32_t b = 0; b < blocks; ++b, frames += kImaBlockSamples)
                    if (!DecodeImaBlock(bank->block + b * blockBytes, s.channels,
                                        reinterpret_cast<int16_t*>(dst) + static_cast<size_t>(frames) * s.channels))
                        return Fail(FMOD_ERR_FILE_BAD, "bad ADPCM step index");
                if (got % blockBytes)
                {
                    // A short read at the end of the file: nothing follows.
                    bank->position = s.dataSize;
                    break;
                }
            }
        while (frames < size / frameOut)
        {
            if (bank->decodedTaken == bank->decodedFrames)
            {
                // An incomplete block at the end of the data is dropped.
                if (s.dataSize - bank->position < blockBytes)
                    break;
                if (!ReadAll(state, bank->block, blockBytes))
                    break;
                bank->position += blockBytes;
                if (!DecodeImaBlock(bank->block, s.channels, bank->decoded))
                    return Fail(FMOD_ERR_FILE_BAD, "bad ADPCM step index");
                bank->decodedFrames = kImaBlockSamples;
                bank->decodedTaken = 0;
            }
            unsigned int take = bank->decodedFrames - bank->decodedTaken;
            if (take > size / frameOut - frames)
                take = size / frameOut - frames;
            // Frames are packed here at the sample's own width; Widen spreads them all once the
            // loop is done.
            memcpy(dst + static_cast<size_t>(frames) * 2 * s.channels,
                   bank->decoded + static_cast<size_t>(bank->decodedTaken) * s.channels, take * 2u * s.channels);
            bank->decodedTaken += take;
            frames += take;
        }
        if (out != s.channels)
            Widen(dst, frames, s.channels, out, 2);
        *read = frames * frameOut;
        return frames ? FMOD_OK : FMOD_ERR_FILE_EOF;
    }
    // Raw data (PCM, or ADPCM kept compressed): bytes per sample frame.
    const unsigned int bytes = bank->codec == kCodecPCM8 ? 1 : bank->codec == kCodecPCM16 ? 2 : 4;
    const bool pcm = bank->codec == kCodecPCM8 || bank->codec == kCodecPCM16 || bank->codec == kCodecFloat;
    // ADPCM kept compressed is passed on byte by byte, so a frame is one byte and no widening
    // applies.
    const unsigned int frameIn = pcm ? bytes * s.channels : 1;
    const unsigned int frameOut = pcm ? bytes * out : 1;
    unsigned int frames = size / frameOut;
    // Tested before subtracting so the unsigned difference cannot wrap.
    const uint32_t left = s.dataSize > bank->position ? s.dataSize - bank->position : 0;
    if (frames > left / frameIn)
        frames = left / frameIn;
    unsigned int got = 0;
    FMOD_RESULT result = frames ? state->fileread(state, dst, frames * frameIn, &got) : FMOD_ERR_FILE_EOF;
    if (result != FMOD_OK && result != FMOD_ERR_FILE_EOF)
        return result;
    frames = got / frameIn;
    bank->position += got;
    if (bank->codec == kCodecPCM8)
        for (unsigned int i = 0; i < frames * s.channels; ++i)
            dst[i] = static_cast<unsigned char>(dst[i] - 128);
    else if (pcm && (bank->flags & kFlagBigEndian))
        for (unsigned int i = 0; i < frames * frameIn; i += bytes)
            for (unsigned int a = 0, b = bytes - 1; a < b; ++a, --b)
            {
                // Swaps from the outside in: bytes 0 and 1 of a 16-bit sample, or 0 with 3 and 1
                // with 2 of a 32-bit one.
                const unsigned char t = dst[i + a];
                dst[i + a] = dst[i + b];
                dst[i + b] = t;
            }
    if (pcm && out != s.channels)
        Widen(dst, frames, s.channels, out, static_cast<int>(bytes));
    *read = frames * frameOut;
    return frames ? FMOD_OK : FMOD_ERR_FILE_EOF;
}

FMOD_RESULT SetPosition(FMOD_CODEC_STATE* state, int subsound, unsigned int position, FMOD_TIMEUNIT unit)
{
    Bank* bank = Of(state);
    if (subsound < 0 || subsound >= bank->count)
        return FMOD_ERR_INVALID_POSITION;
    bank->current = subsound;
    // The decoded block belongs to the old position and must not be played after the seek.
    bank->decodedFrames = bank->decodedTaken = 0;
    const Sample& s = bank->samples[subsound];
    const uint64_t base = static_cast<uint64_t>(bank->dataStart) + s.dataOffset;
    uint64_t bytes = position;
    unsigned int discard = 0;
    if (bank->vorbis != nullptr)
    {
        // Bound anew on each seek, even when the sample stays the same.
        const FMOD_RESULT bound = BindCurrent(state, bank);
        if (bound != FMOD_OK)
            return bound;
        return unit == FMOD_TIMEUNIT_RAWBYTES ? SetVorbisByteOffset(state, bank->vorbis, position)
                                              : SetVorbisPosition(state, bank->vorbis, position);
    }
    if (unit != FMOD_TIMEUNIT_RAWBYTES)
    {
        const int fmt = OutputFormat(bank);
        const uint64_t c = static_cast<uint64_t>(s.channels);
        if (bank->mpeg != nullptr)
        {
            bytes = 0; // from the sample's start, decoding and dropping frames
            discard = position;
        }
        else if (bank->codec == kCodecIma && !bank->keepCompressed)
        {
            // Only whole blocks can be sought. Position 100 in a stereo sample goes to byte 72,
            // the second block, and 36 frames are then dropped.
            bytes = c * (position / kImaBlockSamples) * kImaBlockBytes;
            discard = position % kImaBlockSamples;
        }
        else if (fmt >= 1 && fmt <= 5)
        {
            static const int kBits[6] = {0, 8, 16, 24, 32, 32};
            // Position 100 in 16-bit stereo is byte 2 * 100 * 16 / 8 = 400.
            bytes = c * position * kBits[fmt] / 8;
        }
        else if (fmt == kCodecIma)
            bytes = c * ((static_cast<uint64_t>(position) + 63) / 64) * kImaBlockBytes;
        else if (fmt == kCodecMpeg)
            bytes = position;

        else
            return FMOD_ERR_FORMAT;
    }
    // Past the sample's data there is nothing to read; the file is not asked.
    bank->position = bytes > s.dataSize ? s.dataSize : static_cast<uint32_t>(bytes);
    const FMOD_RESULT result = state->fileseek(state, static_cast<unsigned int>(base + bank->position));
    if (result != FMOD_OK)
        return result;
    // Closing and reopening the feed discards input and decoder state left from the old position.
    if (bank->mpeg != nullptr && (mpg123_close(bank->mpeg), mpg123_open_feed(bank->mpeg)) != MPG123_OK)
        return Fail(FMOD_ERR_INTERNAL, "the MPEG decoder does not restart");
    if (discard)
    {
        // Decode and drop what lies before the position, at most 1000 bytes
        // at a time.
        unsigned char scratch[1000];
        // Widening is switched off while frames are dropped, because the scratch buffer and the
        // counts below use the sample's own width. Every way out of the loop restores the value.
        const int saved = bank->outChannels;
        bank->outChannels = s.channels;
        // For stereo, 1000 bytes hold 250 frames.
        const unsigned int step = sizeof(scratch) / (2u * s.channels);
        for (unsigned int left = discard; left > 0;)
        {
            const unsigned int frames = left < step ? left : step;
            unsigned int got = 0;
            const FMOD_RESULT r = Read(state, scratch, frames * 2u * s.channels, &got);
            // Capped so that the unsigned count stops at zero.
            left -= got / (2u * s.channels) < left ? got / (2u * s.channels) : left;
            if (r != FMOD_OK)
            {
                bank->outChannels = saved;
                // A position beyond the last frame is still a successful seek; the following Read
                // then reports the end of the file.
                return r == FMOD_ERR_FILE_EOF ? FMOD_OK : r;
            }
        }
        bank->outChannels = saved;
    }
    return FMOD_OK;
}

FMOD_RESULT SoundCreated(FMOD_CODEC_STATE* state, int subsound, FMOD_SOUND* sound)
{
    Bank* bank = Of(state);
    if (subsound < 0 || subsound >= bank->count)
        return FMOD_ERR_INVALID_PARAM;
    const Sample& s = bank->samples[subsound];
    FMOD::Sound* target = reinterpret_cast<FMOD::Sound*>(sound);
    for (uint32_t i = 0; i < s.namedCount; ++i)
    {
        const unsigned char* marker = bank->headers + s.namedMarkers + i * 260;
        // One byte longer than the stored name, so a name that fills all 256 bytes is still
        // terminated.
        char name[kMaxName + 1] = {};
        memcpy(name, marker + 4, kMaxName);
        // A marker the library refuses costs only a warning; the sound is kept.
        if (target->addSyncPoint(LE32(marker), FMOD_TIMEUNIT_PCM, name, nullptr) != FMOD_OK)
            WarningString("Sample bank: a marker lies past its sample's end");
    }
    for (uint32_t i = 0; i < s.plainCount; ++i)
        if (target->addSyncPoint(LE32(bank->headers + s.plainMarkers + i * 4), FMOD_TIMEUNIT_PCM, nullptr,
                                 nullptr) != FMOD_OK)
            WarningString("Sample bank: a marker lies past its sample's end");
    // A sound that is not a stream has its own format, so its data are delivered with the sample's
    // own channel count.
    if (!(bank->mode & FMOD_CREATESTREAM))
        bank->outChannels = s.channels;
    return FMOD_OK;
}

// Only 4-bit GameCube-style ADPCM maps file bytes to samples by a ratio, and
// banks of it are refused: no unit has an answer.
FMOD_RESULT GetPosition(FMOD_CODEC_STATE*, unsigned int*, FMOD_TIMEUNIT)
{
    return FMOD_ERR_INVALID_PARAM;
}

FMOD_RESULT Reset(FMOD_CODEC_STATE* state)
{
    Bank* bank = Of(state);
    // Clears decoder leftovers only. The current sample, the byte position and the file position
    // stay where they are.
    bank->decodedFrames = bank->decodedTaken = 0;
    if (bank->mpeg != nullptr && (mpg123_close(bank->mpeg), mpg123_open_feed(bank->mpeg)) != MPG123_OK)
        return Fail(FMOD_ERR_INTERNAL, "the MPEG decoder does not restart");
    if (bank->vorbis != nullptr)
        ResetVorbisDecoder(bank->vorbis);
    return FMOD_OK;
}

// The libmpg123 handle is left out: the library does not tell its size.
FMOD_RESULT GetMemoryUsed(FMOD_CODEC_STATE* state, unsigned int* bytes)
{
    const Bank* bank = Of(state);
    uint64_t used = sizeof(Bank) + sizeof(Sample) * static_cast<uint64_t>(bank->count);
    // Shared headers are counted by the open that read them, so several opens of one bank do not
    // report them repeatedly.
    if (bank->shared == nullptr || bank->filledShared)
        used += bank->headersSize + (bank->names != nullptr ? bank->namesSize : 0);
    if (bank->filledShared)
        used += sizeof(SharedHeaders);
    if (bank->decoded != nullptr)
        used += kImaBlockSamples * 2 * kImaMaxChannels + kImaBlockBytes * kImaMaxChannels * kImaRunBlocks;
    if (bank->vorbis != nullptr)
        used += VorbisDecoderBytes();
    // Adds to the value the caller passed in, and stops at the 32-bit maximum when the sum is
    // larger.
    used += *bytes;
    *bytes = used > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<unsigned int>(used);
    return FMOD_OK;
}

// The callbacks are matched by position, so their order must follow the library's structure.
FMOD_CODEC_DESCRIPTION g_Codec = {"FMOD FSB 5 Codec", 0x00010000, FMOD_SOUND_TYPE_FSB, Open,  Close,
                                  Read, SetPosition, SoundCreated, GetWaveFormat, GetPosition, Reset, GetMemoryUsed};
} // namespace

FMOD_CODEC_DESCRIPTION* SampleBankCodec()
{
    return &g_Codec;
}

FMOD_RESULT GetHeaderValue(FMOD_CODEC_STATE* state, uint64_t* value)
{
    *value = Of(state)->headerValue;
    return FMOD_OK;
}

FMOD_RESULT GetCodecChunk(FMOD_CODEC_STATE* state, int sample, const void** data, unsigned int* size)
{
    // The pointer handed out below leads into the bank's headers and must not be used after the
    // codec is closed.
    Bank* bank = Of(state);
    if (sample < 0 || sample >= bank->count || !bank->samples[sample].hasCodecChunk)
        return FMOD_ERR_FORMAT;
    *data = bank->headers + bank->samples[sample].codecChunk;
    *size = bank->samples[sample].codecChunkSize;
    return FMOD_OK;
}

FMOD_RESULT CanPoint(FMOD_CODEC_STATE* state)
{
    const Bank* bank = Of(state);
    // ADPCM and MPEG banks refuse to be used in place in the caller's memory.
    return bank->codec == kCodecIma || bank->codec == kCodecMpeg ? FMOD_ERR_MEMORY_CANTPOINT : FMOD_OK;
}

int SharedHeaderCount()
{
    // Counts entries until they are freed, including a failed one that has left the list but still
    // has users.
    return g_SharedCount.load();
}
} // namespace SampleBanks
