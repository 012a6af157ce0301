// The built-in codecs: WAV (PCM 8/16 and float), MPEG audio through
// libmpg123, and headerless PCM described by the extended info. Each reads
// only through the range the layer gives it, and sizes what it allocates by
// the bytes that are there, never by a length field alone.
#include <cstring>
#include <mutex>

#include <mpg123.h>

#include "Runtime/Platform/FMOD/SoundLibraryInternal.h"

namespace SoundLibrary
{
namespace
{
uint32_t ReadLE32(const unsigned char* p)
{
    // The top byte is widened to unsigned before its shift, as a value of 0x80 or more would
    // otherwise be shifted into an int's sign bit. Bytes 10 01 00 00 (hex) give 0x110, or 272.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

uint16_t ReadLE16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// Reads exactly size bytes; false on a short read or a failure.
bool ReadExactly(FMOD_CODEC_STATE* state, void* buffer, unsigned int size)
{
    unsigned int got = 0;
    const FMOD_RESULT result = state->fileread(state, buffer, size, &got);
    // End of file is accepted next to success because a read that stops exactly at the end may
    // report it; the byte count decides.
    return (result == FMOD_OK || result == FMOD_ERR_FILE_EOF) && got == size;
}

// Shared by the three open functions. bytes is the size of the stored data and frames the number
// of decoded sample frames, so for compressed input the two are unrelated.
void FillFormat(FMOD_CODEC_WAVEFORMAT* format, FMOD_SOUND_FORMAT sampleFormat, int channels, int rate,
                unsigned int bytes, unsigned int frames, int blockAlign)
{
    memset(format, 0, sizeof(*format));
    format->format = sampleFormat;
    format->channels = channels;
    format->frequency = rate;
    format->lengthbytes = bytes;
    format->lengthpcm = frames;
    format->blockalign = blockAlign;
    format->loopstart = 0;
    // The loop end is the last frame, inclusive: 100 frames loop from 0 to 99. The test for zero
    // keeps an empty sound from wrapping to a huge value.
    format->loopend = frames ? static_cast<int>(frames - 1) : 0;
    format->mode = FMOD_SOFTWARE;
}

// --- WAV -------------------------------------------------------------------

struct WavState
{
    FMOD_CODEC_WAVEFORMAT format;
    // Offset of the first sample byte in the file; WavSetPosition adds it to each seek.
    unsigned int dataStart;
    // Trimmed to whole frames, so the end of data never falls inside one.
    unsigned int dataSize; // what is present, not what the chunk claims
    unsigned int position; // bytes into the data
    // Set for 8-bit files, whose samples WavRead turns from unsigned to signed.
    bool unsigned8;
};

// Walks the RIFF chunks from byte 12 until it meets "data", which must come after "fmt ". Other
// chunks are skipped by their size. The state is allocated only after the format has passed every
// check, so the refusals before that have nothing to free.
FMOD_RESULT WavOpen(FMOD_CODEC_STATE* state, FMOD_MODE, FMOD_CREATESOUNDEXINFO*)
{
    unsigned char header[12];
    if (!ReadExactly(state, header, 12) || memcmp(header, "RIFF", 4) != 0 || memcmp(header + 8, "WAVE", 4) != 0)
        return FMOD_ERR_FORMAT;
    unsigned int offset = 12;
    bool haveFormat = false;
    int tag = 0, channels = 0, bits = 0, blockAlign = 0;
    unsigned int rate = 0;
    // The sum is done in 64 bits so an offset near 4 GB can't wrap. Passing this test also means
    // body is at most filesize, which keeps the later filesize - body from going below zero.
    while (static_cast<uint64_t>(offset) + 8 <= state->filesize)
    {
        unsigned char chunk[8];
        if (state->fileseek(state, offset) != FMOD_OK || !ReadExactly(state, chunk, 8))
            return FMOD_ERR_FILE_BAD;
        const uint32_t size = ReadLE32(chunk + 4);
        const unsigned int body = offset + 8;
        if (memcmp(chunk, "fmt ", 4) == 0)
        {
            // Zeroed, and at least 16 bytes must be present, so the five basic fields are always
            // read from the file. Whatever lies past 40 bytes is left for the chunk skip.
            unsigned char fmt[40] = {};
            if (size < 16)
                return FMOD_ERR_FORMAT;
            if (!ReadExactly(state, fmt, size < 40 ? size : 40))
                return FMOD_ERR_FILE_BAD;
            tag = ReadLE16(fmt);
            channels = ReadLE16(fmt + 2);
            rate = ReadLE32(fmt + 4);
            blockAlign = ReadLE16(fmt + 12);
            bits = ReadLE16(fmt + 14);
            // Tag 0xFFFE marks the extensible layout, where the real tag opens the sub-format at
            // byte 24; size must reach 26 for those two bytes to exist.
            if (tag == 0xFFFE && size >= 26)
                tag = ReadLE16(fmt + 24); // extensible: the sub-format's tag
            haveFormat = true;
        }
        else if (memcmp(chunk, "data", 4) == 0)
        {
            if (!haveFormat)
                return FMOD_ERR_FORMAT;
            const bool pcm = tag == 1 && (bits == 8 || bits == 16);
            const bool real = tag == 3 && bits == 32;
            // The block size must agree with the other fields: 16-bit stereo needs 2 * 16 / 8 = 4.
            // As channels and bits are above zero here, this also rules out a zero blockAlign
            // before the divisions below.
            if ((!pcm && !real) || channels < 1 || channels > 2 || rate < 1 || rate > 192000 ||
                blockAlign != channels * bits / 8)
                return FMOD_ERR_FORMAT;
            const uint64_t present = state->filesize - body;
            // The smaller of claim and reality wins. If the chunk claims 1000 bytes but 403
            // follow, dataSize is 403; with 4-byte frames that gives 100 frames, and wav->dataSize
            // becomes 400.
            const unsigned int dataSize = static_cast<unsigned int>(size < present ? size : present);
            WavState* wav = NewObject<WavState>();
            if (wav == nullptr)
                return FMOD_ERR_MEMORY;
            const FMOD_SOUND_FORMAT format =
                real ? FMOD_SOUND_FORMAT_PCMFLOAT : bits == 8 ? FMOD_SOUND_FORMAT_PCM8 : FMOD_SOUND_FORMAT_PCM16;
            FillFormat(&wav->format, format, channels, static_cast<int>(rate), dataSize, dataSize / blockAlign,
                       blockAlign);
            wav->dataStart = body;
            wav->dataSize = dataSize - dataSize % blockAlign;
            wav->position = 0;
            wav->unsigned8 = bits == 8;
            state->plugindata = wav;
            state->numsubsounds = 0;
            // WavRead never seeks by itself, so the file has to stand at the first sample when
            // open returns.
            return state->fileseek(state, body) == FMOD_OK ? FMOD_OK : FMOD_ERR_FILE_BAD;
        }
        // RIFF pads odd-sized chunks to an even length: a 5-byte chunk with its body at 44 is
        // followed by one at 50. The 64-bit sum lets a huge size end the walk instead of wrapping
        // back to an earlier offset and looping.
        const uint64_t next = static_cast<uint64_t>(body) + size + (size & 1);
        if (next > 0xFFFFFFFFu)
            break;
        offset = static_cast<unsigned int>(next);
    }
    // Tells a WAV that has a format but no data chunk apart from a file where no format was found.
    return haveFormat ? FMOD_ERR_FILE_EOF : FMOD_ERR_FORMAT;
}

FMOD_RESULT WavClose(FMOD_CODEC_STATE* state)
{
    DeleteObject(static_cast<WavState*>(state->plugindata));
    state->plugindata = nullptr;
    return FMOD_OK;
}

// Reads on from the current file position, which must match wav->position; WavOpen and
// WavSetPosition set the two together.
FMOD_RESULT WavRead(FMOD_CODEC_STATE* state, void* buffer, unsigned int size, unsigned int* read)
{
    WavState* wav = static_cast<WavState*>(state->plugindata);
    // Requests are clipped to the data chunk, so chunks that follow it are never played as sound.
    const unsigned int left = wav->dataSize - wav->position;
    if (size > left)
        size = left;
    unsigned int got = 0;
    // With nothing to read the file isn't touched, and the placeholder code isn't returned as
    // such: the last line of the function decides between OK and end of file.
    const FMOD_RESULT result = size ? state->fileread(state, buffer, size, &got) : FMOD_ERR_FILE_EOF;
    // Flipping the top bit recentres unsigned samples around zero: 128 becomes 0, 0 becomes -128
    // and 255 becomes 127. Only the bytes actually read are changed.
    if (wav->unsigned8)
        for (unsigned int i = 0; i < got; ++i)
            static_cast<unsigned char*>(buffer)[i] ^= 0x80;
    wav->position += got;
    *read = got;
    if (result != FMOD_OK && result != FMOD_ERR_FILE_EOF)
        return result;
    // End of file comes together with the last bytes, not on the call after them, so a caller must
    // use the read count even when it gets this code.
    return wav->position >= wav->dataSize ? FMOD_ERR_FILE_EOF : FMOD_OK;
}

FMOD_RESULT WavSetPosition(FMOD_CODEC_STATE* state, int subsound, unsigned int position, FMOD_TIMEUNIT postype)
{
    WavState* wav = static_cast<WavState*>(state->plugindata);
    if (subsound != 0)
        return FMOD_ERR_INVALID_POSITION;
    // Byte positions are rounded down to a frame, and any other unit is taken as a frame count.
    // With 4-byte frames, byte 10 becomes 8 while frame 10 becomes 40. The product is 64-bit, so a
    // large frame number fails the range check instead of wrapping.
    uint64_t bytes = postype == FMOD_TIMEUNIT_PCMBYTES ? position - position % wav->format.blockalign
                                                        : static_cast<uint64_t>(position) * wav->format.blockalign;
    // A position exactly at the end is allowed; the next read then returns no bytes and end of
    // file.
    if (bytes > wav->dataSize)
        return FMOD_ERR_INVALID_POSITION;
    wav->position = static_cast<unsigned int>(bytes);
    return state->fileseek(state, wav->dataStart + wav->position);
}

FMOD_RESULT WavGetWaveFormat(FMOD_CODEC_STATE* state, int index, FMOD_CODEC_WAVEFORMAT* format)
{
    // Open reports no subsounds, so index 0, the sound itself, is the only one that exists.
    if (index != 0)
        return FMOD_ERR_INVALID_PARAM;
    *format = static_cast<WavState*>(state->plugindata)->format;
    return FMOD_OK;
}

// --- headerless PCM ---------------------------------------------------------

struct RawState
{
    // Needs no data offset, unlike WavState: the samples start at byte 0 of the file.
    FMOD_CODEC_WAVEFORMAT format;
    unsigned int dataSize;
    unsigned int position;
};

// Doubles as the list of formats RawOpen accepts, since 0 means unsupported and is refused there.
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

// With no header to read, format, channel count and rate all come from exinfo, and nothing in the
// data can contradict them. It does no file access, so it counts on the file standing at its start
// for the first RawRead.
FMOD_RESULT RawOpen(FMOD_CODEC_STATE* state, FMOD_MODE, FMOD_CREATESOUNDEXINFO* exinfo)
{
    if (exinfo == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    const int bytes = BytesPerSample(exinfo->format);
    if (bytes == 0 || exinfo->numchannels < 1 || exinfo->numchannels > 2)
        return FMOD_ERR_FORMAT;
    if (exinfo->defaultfrequency <= 0)
        return FMOD_ERR_INVALID_PARAM;
    RawState* raw = NewObject<RawState>();
    if (raw == nullptr)
        return FMOD_ERR_MEMORY;
    const int blockAlign = bytes * exinfo->numchannels;
    // A partial frame at the end is dropped: 1003 bytes of 16-bit stereo leave 1000 bytes, or 250
    // frames.
    raw->dataSize = state->filesize - state->filesize % blockAlign;
    raw->position = 0;
    FillFormat(&raw->format, exinfo->format, exinfo->numchannels, exinfo->defaultfrequency, raw->dataSize,
               raw->dataSize / blockAlign, blockAlign);
    state->plugindata = raw;
    state->numsubsounds = 0;
    return FMOD_OK;
}

FMOD_RESULT RawClose(FMOD_CODEC_STATE* state)
{
    DeleteObject(static_cast<RawState*>(state->plugindata));
    state->plugindata = nullptr;
    return FMOD_OK;
}

// Works as WavRead does but passes the bytes through untouched, so 8-bit samples must already be
// signed.
FMOD_RESULT RawRead(FMOD_CODEC_STATE* state, void* buffer, unsigned int size, unsigned int* read)
{
    RawState* raw = static_cast<RawState*>(state->plugindata);
    const unsigned int left = raw->dataSize - raw->position;
    if (size > left)
        size = left;
    unsigned int got = 0;
    const FMOD_RESULT result = size ? state->fileread(state, buffer, size, &got) : FMOD_ERR_FILE_EOF;
    raw->position += got;
    *read = got;
    if (result != FMOD_OK && result != FMOD_ERR_FILE_EOF)
        return result;
    return raw->position >= raw->dataSize ? FMOD_ERR_FILE_EOF : FMOD_OK;
}

FMOD_RESULT RawSetPosition(FMOD_CODEC_STATE* state, int subsound, unsigned int position, FMOD_TIMEUNIT postype)
{
    RawState* raw = static_cast<RawState*>(state->plugindata);
    if (subsound != 0)
        return FMOD_ERR_INVALID_POSITION;
    const uint64_t bytes = postype == FMOD_TIMEUNIT_PCMBYTES
                               ? position - position % raw->format.blockalign
                               : static_cast<uint64_t>(position) * raw->format.blockalign;
    if (bytes > raw->dataSize)
        return FMOD_ERR_INVALID_POSITION;
    raw->position = static_cast<unsigned int>(bytes);
    return state->fileseek(state, raw->position);
}

FMOD_RESULT RawGetWaveFormat(FMOD_CODEC_STATE* state, int index, FMOD_CODEC_WAVEFORMAT* format)
{
    if (index != 0)
        return FMOD_ERR_INVALID_PARAM;
    *format = static_cast<RawState*>(state->plugindata)->format;
    return FMOD_OK;
}

// --- MPEG audio -------------------------------------------------------------
// The whole range is fed to libmpg123 at open and decoded to 16-bit PCM; at
// least one frame must decode, or the data are not MPEG audio.

struct MpegState
{
    FMOD_CODEC_WAVEFORMAT format;
    // Decoded samples, owned by this state: Append allocates and replaces the block, and MpegClose
    // frees it.
    unsigned char* pcm;
    // Bytes of pcm that hold samples; pcmCapacity is the size of the block, and position is the
    // read cursor, at most pcmSize.
    size_t pcmSize;
    size_t pcmCapacity;
    size_t position;
};

// Adds decoded bytes at the end, growing the buffer by doubling so that long files aren't copied
// for each frame. On failure the old block and its contents stay in place, and MpegClose can still
// free them.
bool Append(MpegState* mpeg, const unsigned char* bytes, size_t size)
{
    if (mpeg->pcmSize + size > mpeg->pcmCapacity)
    {
        // With 60000 bytes held in 65536, adding 10000 doubles the block to 131072. The loop
        // covers an addition that one doubling can't hold.
        size_t capacity = mpeg->pcmCapacity ? mpeg->pcmCapacity * 2 : 65536;
        while (capacity < mpeg->pcmSize + size)
            capacity *= 2;
        // This ceiling keeps pcmSize within 32 bits, as the frame count and read sizes derived
        // from it are unsigned int.
        if (capacity > 0xFFFFFFFFu)
            return false;
        unsigned char* grown = static_cast<unsigned char*>(Allocate(capacity, FMOD_MEMORY_NORMAL));
        if (grown == nullptr)
            return false;
        if (mpeg->pcmSize)
            memcpy(grown, mpeg->pcm, mpeg->pcmSize);
        // Freed only after its contents were copied into the new block.
        Free(mpeg->pcm, FMOD_MEMORY_NORMAL);
        mpeg->pcm = grown;
        mpeg->pcmCapacity = capacity;
    }
    memcpy(mpeg->pcm + mpeg->pcmSize, bytes, size);
    mpeg->pcmSize += size;
    return true;
}

// Also serves MpegOpen as its cleanup on failure, so it has to cope with a state that has decoded
// nothing yet.
FMOD_RESULT MpegClose(FMOD_CODEC_STATE* state)
{
    MpegState* mpeg = static_cast<MpegState*>(state->plugindata);
    if (mpeg != nullptr)
        Free(mpeg->pcm, FMOD_MEMORY_NORMAL);
    DeleteObject(mpeg);
    state->plugindata = nullptr;
    return FMOD_OK;
}

// Decodes everything fed so far into mpeg; false on an allocation failure.
bool DecodeFrames(mpg123_handle* handle, MpegState* mpeg, long* rate, int* channels)
{
    for (;;)
    {
        off_t frame = 0;
        unsigned char* audio = nullptr;
        size_t bytes = 0;
        const int result = mpg123_decode_frame(handle, &frame, &audio, &bytes);
        // This result announces the stream's layout instead of delivering samples, so rate and
        // channels are picked up here and the loop asks again. Until it arrives they keep the
        // zeros set in MpegOpen, which the check there refuses.
        if (result == MPG123_NEW_FORMAT)
        {
            int encoding = 0;
            mpg123_getformat(handle, rate, channels, &encoding);
            continue;
        }
        if (result != MPG123_OK)
            return true; // needs more data, done, or a damaged tail: what decoded stands
        // A stream whose layout changes midway keeps the first one's.
        if (bytes && !Append(mpeg, audio, bytes))
            return false;
    }
}

FMOD_RESULT MpegOpen(FMOD_CODEC_STATE* state, FMOD_MODE, FMOD_CREATESOUNDEXINFO*)
{
    static std::once_flag once;
    // mpg123_init must precede the first handle; call_once keeps two threads opening their first
    // files together from both running it.
    std::call_once(once, [] { mpg123_init(); });
    // An MPEG audio frame header alone takes 4 bytes, so anything shorter can't be one.
    if (state->filesize < 4)
        return FMOD_ERR_FORMAT;
    unsigned char* encoded = static_cast<unsigned char*>(Allocate(state->filesize, FMOD_MEMORY_NORMAL));
    if (encoded == nullptr)
        return FMOD_ERR_MEMORY;
    if (!ReadExactly(state, encoded, state->filesize))
    {
        Free(encoded, FMOD_MEMORY_NORMAL);
        return FMOD_ERR_FILE_BAD;
    }
    int error = MPG123_OK;
    mpg123_handle* handle = mpg123_new(nullptr, &error);
    // A failed handle also leaves mpeg null, so a single check covers both failures, and the
    // handle is deleted only if it exists.
    MpegState* mpeg = handle ? NewObject<MpegState>() : nullptr;
    if (mpeg == nullptr)
    {
        if (handle)
            mpg123_delete(handle);
        Free(encoded, FMOD_MEMORY_NORMAL);
        return FMOD_ERR_MEMORY;
    }
    // Append depends on these zeros: no block, no capacity and no bytes held yet.
    memset(mpeg, 0, sizeof(*mpeg));
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    // Every rate, mono or stereo, always as 16-bit samples.
    mpg123_format_none(handle);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i)
        mpg123_format(handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    long rate = 0;
    int channels = 0;
    bool ok = mpg123_open_feed(handle) == MPG123_OK;
    // Fed in pieces: the decoder keeps no more than it needs at a time.
    for (unsigned int at = 0; ok && at < state->filesize; at += 16384)
    {
        // The last piece is whatever remains: 40000 bytes are fed as 16384, 16384 and 7232. Each
        // piece is decoded fully before the next one is fed.
        const unsigned int piece = state->filesize - at < 16384 ? state->filesize - at : 16384;
        ok = mpg123_feed(handle, encoded + at, piece) == MPG123_OK && DecodeFrames(handle, mpeg, &rate, &channels);
    }
    // Neither the decoder nor the encoded bytes are needed past this point, so both go before the
    // result is judged and no later return has to free them.
    mpg123_delete(handle);
    Free(encoded, FMOD_MEMORY_NORMAL);
    // Stored before the checks because MpegClose finds what it must free through plugindata.
    state->plugindata = mpeg;
    if (!ok)
    {
        MpegClose(state);
        return FMOD_ERR_MEMORY;
    }
    // Data that never gave a frame end up here with no samples and are reported as a wrong format,
    // not as a damaged file.
    if (mpeg->pcmSize == 0 || channels < 1 || channels > 2 || rate <= 0)
    {
        MpegClose(state);
        return FMOD_ERR_FORMAT;
    }
    const int blockAlign = 2 * channels;
    mpeg->pcmSize -= mpeg->pcmSize % blockAlign;
    // The byte length is that of the encoded file, while the frame count comes from the decoded
    // samples: 400000 bytes of 16-bit stereo PCM make 100000 frames.
    FillFormat(&mpeg->format, FMOD_SOUND_FORMAT_PCM16, channels, static_cast<int>(rate), state->filesize,
               static_cast<unsigned int>(mpeg->pcmSize / blockAlign), blockAlign);
    state->numsubsounds = 0;
    return FMOD_OK;
}

// Copies from the decoded buffer and never touches the file. count is clipped to what is left, so
// at the end it copies nothing and reports end of file.
FMOD_RESULT MpegRead(FMOD_CODEC_STATE* state, void* buffer, unsigned int size, unsigned int* read)
{
    MpegState* mpeg = static_cast<MpegState*>(state->plugindata);
    const size_t left = mpeg->pcmSize - mpeg->position;
    const unsigned int count = size < left ? size : static_cast<unsigned int>(left);
    memcpy(buffer, mpeg->pcm + mpeg->position, count);
    mpeg->position += count;
    *read = count;
    return mpeg->position >= mpeg->pcmSize ? FMOD_ERR_FILE_EOF : FMOD_OK;
}

FMOD_RESULT MpegSetPosition(FMOD_CODEC_STATE* state, int subsound, unsigned int position, FMOD_TIMEUNIT postype)
{
    MpegState* mpeg = static_cast<MpegState*>(state->plugindata);
    if (subsound != 0)
        return FMOD_ERR_INVALID_POSITION;
    const uint64_t bytes = postype == FMOD_TIMEUNIT_PCMBYTES ? position - position % mpeg->format.blockalign
                                                             : static_cast<uint64_t>(position) * mpeg->format.blockalign;
    if (bytes > mpeg->pcmSize)
        return FMOD_ERR_INVALID_POSITION;
    // Moving the cursor is enough, as all samples are in memory. PCM byte positions count decoded
    // bytes, not bytes of the MPEG file.
    mpeg->position = bytes;
    return FMOD_OK;
}

FMOD_RESULT MpegGetWaveFormat(FMOD_CODEC_STATE* state, int index, FMOD_CODEC_WAVEFORMAT* format)
{
    if (index != 0)
        return FMOD_ERR_INVALID_PARAM;
    *format = static_cast<MpegState*>(state->plugindata)->format;
    return FMOD_OK;
}
}

// The entries are positional, so the functions must keep this order, with the null slot between
// set-position and get-format. The functions are local to this file and are reached from outside
// through these tables.
const FMOD_CODEC_DESCRIPTION g_WavCodec = {"WAV", 1, FMOD_SOUND_TYPE_WAV, WavOpen, WavClose, WavRead,
                                           WavSetPosition, nullptr, WavGetWaveFormat};
const FMOD_CODEC_DESCRIPTION g_MpegCodec = {"MPEG", 1, FMOD_SOUND_TYPE_MPEG, MpegOpen, MpegClose, MpegRead,
                                            MpegSetPosition, nullptr, MpegGetWaveFormat};
const FMOD_CODEC_DESCRIPTION g_RawCodec = {"Raw", 1, FMOD_SOUND_TYPE_RAW, RawOpen, RawClose, RawRead,
                                           RawSetPosition, nullptr, RawGetWaveFormat};
}
