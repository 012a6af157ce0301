// Opening sounds: the file a codec reads (memory, caller callbacks, the
// engine's files), the codec choice, decoding into the sound's data, user
// PCM, sub-sounds, non-blocking opens and sync points.
#include <cstring>

#include "Runtime/Platform/FMOD/SoundLibraryInternal.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileSystemTypes.h"

namespace SoundLibrary
{
// Non-blocking opens copy what the caller may free once createSound returns.
struct PendingOpen
{
    FMOD_MODE mode = 0;
    FMOD_CREATESOUNDEXINFO exinfo{};
    // False makes RunPendingOpens pass a null exinfo, so OpenInto can tell an absent exinfo from
    // one full of zeros.
    bool haveExinfo = false;
    char* name = nullptr;    // a file name
    void* memory = nullptr;  // FMOD_OPENMEMORY bytes
    size_t memorySize = 0;
    const char* point = nullptr; // FMOD_OPENMEMORY_POINT: the caller's
};

namespace
{
// InitCodecState hands this lock to codecs as the lockglobal and unlockglobal callbacks. It is
// separate from system->lock, which OpenInto does not hold while a codec runs.
Mutex g_GlobalMutex; // what codecs share between opens

void LockGlobal() { g_GlobalMutex.Lock(); }
void UnlockGlobal() { g_GlobalMutex.Unlock(); }

// The byte range a codec reads.
struct FileSource
{
    // Non-null selects plain memory and takes precedence in SourceRead. Otherwise the accessor is
    // used when there is one, and the callbacks when there is none. The bytes are not released by
    // CloseSource; they belong to the caller, to CodecStream::memoryCopy or to CompressedData.
    const unsigned char* memory = nullptr;
    FMOD_FILE_OPENCALLBACK open = nullptr;
    FMOD_FILE_CLOSECALLBACK close = nullptr;
    FMOD_FILE_READCALLBACK read = nullptr;
    FMOD_FILE_SEEKCALLBACK seek = nullptr;
    void* handle = nullptr;
    void* userData = nullptr;
    FileAccessor* accessor = nullptr;
    uint64_t start = 0;    // of the range in the file
    uint64_t size = 0;     // of the range
    // Stays within 0 to size: SourceSeek refuses anything larger and SourceRead advances by no
    // more than what is left. The subtraction size - position relies on this, as it is unsigned.
    uint64_t position = 0; // in the range
    // The starting value matches no offset that can be sought to, so the first callback read
    // always seeks.
    uint64_t filePosition = UINT64_MAX; // where the callbacks' file is (unknown at first)
    // A stream's file buffer (memory type 1): small codec reads are served
    // from it instead of each reaching the file.
    unsigned char* buffer = nullptr;
    unsigned int bufferSize = 0;
    uint64_t bufferStart = 0; // range position of its first byte
    // The buffer holds range positions bufferStart up to, but not including, bufferStart +
    // bufferFill. Zero means it holds nothing.
    unsigned int bufferFill = 0;
};

// Reads wanted bytes at range position at from the file (not memory).
FMOD_RESULT FileRead(FileSource* source, uint64_t at, void* buffer, unsigned int wanted, unsigned int* got)
{
    *got = 0;
    // The accessor takes an absolute offset with each read, so no cursor has to be tracked. The
    // callbacks share one file cursor, which filePosition mirrors.
    if (source->accessor != nullptr)
    {
        uint64_t count = 0;
        if (!source->accessor->ReadAt(source->start + at, wanted, buffer, &count))
            return FMOD_ERR_FILE_BAD;
        *got = static_cast<unsigned int>(count > wanted ? wanted : count);
        return FMOD_OK;
    }
    const uint64_t fileAt = source->start + at;
    // Reading on from where the last read ended costs no seek: after 4096 bytes at offset 0,
    // filePosition is 4096 and a read at 4096 goes straight to the read callback.
    if (source->filePosition != fileAt)
    {
        // The seek callback takes a 32-bit offset, so a target beyond that is refused instead of
        // being cut to a wrong position.
        if (fileAt > 0xFFFFFFFFu ||
            source->seek(source->handle, static_cast<unsigned int>(fileAt), source->userData) != FMOD_OK)
            return FMOD_ERR_FILE_COULDNOTSEEK;
        source->filePosition = fileAt;
    }
    const FMOD_RESULT result = source->read(source->handle, buffer, wanted, got, source->userData);
    if (*got > wanted)
        *got = wanted;
    source->filePosition += *got;
    // The end of the file is reported as success with a short count. SourceRead compares that
    // count with the request and decides itself whether to report the end.
    return result == FMOD_ERR_FILE_EOF ? FMOD_OK : result;
}

// Alternates between copying what the buffer covers and fetching more. With a 16384-byte buffer
// filled from 0, a read of 1000 at position 16000 copies 384 bytes, refills from 16384 since the
// missing 616 are fewer than a buffer, and copies those on the next pass.
FMOD_RESULT BufferedRead(FileSource* source, unsigned char* buffer, unsigned int wanted, unsigned int* got)
{
    unsigned int copied = 0;
    while (copied < wanted)
    {
        const uint64_t at = source->position + copied;
        if (at >= source->bufferStart && at < source->bufferStart + source->bufferFill)
        {
            const unsigned int inBuffer = static_cast<unsigned int>(source->bufferStart + source->bufferFill - at);
            const unsigned int count = wanted - copied < inBuffer ? wanted - copied : inBuffer;
            memcpy(buffer + copied, source->buffer + (at - source->bufferStart), count);
            copied += count;
            continue;
        }
        unsigned int count = 0;
        FMOD_RESULT result;
        // A direct read leaves the buffer and its range untouched, so what it held can still serve
        // a later seek back.
        if (wanted - copied >= source->bufferSize)
        {
            // Large reads go straight to the caller.
            result = FileRead(source, at, buffer + copied, wanted - copied, &count);
            copied += count;
        }
        else
        {
            source->bufferFill = 0;
            result = FileRead(source, at, source->buffer, source->bufferSize, &count);
            // The new range starts at the very position that missed, not at a block boundary, so
            // the next pass is sure to find its first byte there if anything was read.
            source->bufferStart = at;
            source->bufferFill = count;
        }
        if (result != FMOD_OK)
        {
            *got = copied;
            return result;
        }
        // A successful read of nothing means the file ended before the range did. Without this
        // exit the loop would ask for the same position for ever.
        if (count == 0)
            break;
    }
    *got = copied;
    return FMOD_OK;
}

// The codecs' fileread callback. It cuts the request to the range and reports FMOD_ERR_FILE_EOF
// for any short read, even one that delivered bytes: with size 100 and position 90, a request for
// 20 gives read = 10 and the EOF result. A codec must therefore look at the count as well as the
// result.
FMOD_RESULT SourceRead(FMOD_CODEC_STATE* state, void* buffer, unsigned int size, unsigned int* read)
{
    FileSource* source = static_cast<FileSource*>(state->source);
    *read = 0;
    const uint64_t left = source->size - source->position;
    const unsigned int wanted = size < left ? size : static_cast<unsigned int>(left);
    unsigned int got = 0;
    // Nothing wanted has to be settled before the kind of source is looked at: an empty compressed
    // sample leaves memory null with nothing else to read from, and would otherwise fall through
    // to FileRead.
    if (wanted == 0)
    {
    }
    else if (source->memory != nullptr)
    {
        memcpy(buffer, source->memory + source->start + source->position, wanted);
        got = wanted;
    }
    else
    {
        const FMOD_RESULT result = source->buffer != nullptr
                                       ? BufferedRead(source, static_cast<unsigned char*>(buffer), wanted, &got)
                                       : FileRead(source, source->position, buffer, wanted, &got);
        // On failure the position stays where it was and the reported count stays 0, although part
        // of the buffer may already have been written.
        if (result != FMOD_OK)
            return result;
    }
    source->position += got;
    *read = got;
    return got < size ? FMOD_ERR_FILE_EOF : FMOD_OK;
}

// Moves the range position without touching the file; the real seek, if one is needed, happens in
// FileRead. Seeking exactly to the end is allowed, and the next non-empty read then reports the
// end.
FMOD_RESULT SourceSeek(FMOD_CODEC_STATE* state, unsigned int position)
{
    FileSource* source = static_cast<FileSource*>(state->source);
    if (position > source->size)
        return FMOD_ERR_FILE_COULDNOTSEEK;
    source->position = position;
    return FMOD_OK;
}

// Each resource is cleared as it is released, so a second call finds nothing left to close. A
// codec that reads through this source has to be closed first.
void CloseSource(FileSource* source)
{
    Free(source->buffer, FMOD_MEMORY_STREAM_FILE);
    source->buffer = nullptr;
    if (source->accessor != nullptr)
    {
        source->accessor->Close();
        DeleteObject(source->accessor);
        source->accessor = nullptr;
    }
    // The close callback is optional in exinfo, and a null handle stands for a file that was not
    // opened, so both are checked.
    if (source->close != nullptr && source->handle != nullptr)
        source->close(source->handle, source->userData);
    source->handle = nullptr;
}

// Opens the range: memory of exinfo->length bytes, or a file by name.
FMOD_RESULT OpenSource(SystemImpl* system, const char* nameOrData, FMOD_MODE mode, const FMOD_CREATESOUNDEXINFO* exinfo,
                       FileSource* source)
{
    const uint64_t offset = exinfo ? exinfo->fileoffset : 0;
    const uint64_t length = exinfo ? exinfo->length : 0;
    if (mode & (FMOD_OPENMEMORY | FMOD_OPENMEMORY_POINT))
    {
        // Keeps the unsigned subtraction below from wrapping. Here length counts from the start of
        // the caller's block: length 1000 with offset 200 gives a range of 800 bytes.
        if (offset > length)
            return FMOD_ERR_INVALID_PARAM;
        source->memory = reinterpret_cast<const unsigned char*>(nameOrData);
        source->start = offset;
        source->size = length - offset;
        return FMOD_OK;
    }
    uint64_t fileSize = 0;
    // Callbacks given for this one sound go before the system's, but only when open, read and seek
    // are all there; otherwise the whole set comes from the system, so the two are not mixed.
    if (exinfo && exinfo->useropen && exinfo->userread && exinfo->userseek)
    {
        source->open = exinfo->useropen;
        source->close = exinfo->userclose;
        source->read = exinfo->userread;
        source->seek = exinfo->userseek;
    }
    else
    {
        // The four pointers are copied together under the lock because setFileSystem may replace
        // them from another thread. The source keeps its copies until it is closed, so a later
        // change does not reach a file already open.
        Mutex::AutoLock guard(system->lock);
        source->open = system->fileOpen;
        source->close = system->fileClose;
        source->read = system->fileRead;
        source->seek = system->fileSeek;
    }
    if (source->open != nullptr)
    {
        unsigned int size = 0;
        const FMOD_RESULT result = source->open(nameOrData, 0, &size, &source->handle, &source->userData);
        if (result != FMOD_OK)
        {
            // OpenInto calls CloseSource after any failure here; the null handle keeps it from
            // closing a file that was not opened.
            source->handle = nullptr;
            return result;
        }
        fileSize = size;
    }
    else
    {
        source->accessor = NewObject<FileAccessor>();
        if (source->accessor == nullptr)
            return FMOD_ERR_MEMORY;
        if (!source->accessor->Open(nameOrData, kFilePermissionRead, 0))
        {
            CloseSource(source);
            return FMOD_ERR_FILE_NOTFOUND;
        }
        fileSize = source->accessor->Size();
    }
    if (offset > fileSize)
    {
        CloseSource(source);
        return FMOD_ERR_FILE_EOF;
    }
    source->start = offset;
    source->size = fileSize - offset;
    // For a file, length counts from the offset, unlike for memory: a 1000-byte file with offset
    // 200 and length 300 gives bytes 200 to 499. Zero means up to the end of the file, and a
    // length past the end is cut.
    if (length != 0 && length < source->size)
        source->size = length;
    // Codecs see the size and seek positions as 32-bit numbers, so a longer file is cut to what
    // they can address.
    if (source->size > 0xFFFFFFFFu)
        source->size = 0xFFFFFFFFu;
    return FMOD_OK;
}

// Gives 4 for 16-bit stereo, for example. Zero marks a format that is not handled here, which
// Describe turns into FMOD_ERR_FORMAT.
int FrameBytes(const FMOD_CODEC_WAVEFORMAT& format)
{
    switch (format.format)
    {
    case FMOD_SOUND_FORMAT_PCM8: return format.channels;
    case FMOD_SOUND_FORMAT_PCM16: return 2 * format.channels;
    case FMOD_SOUND_FORMAT_PCMFLOAT: return 4 * format.channels;
    default: return 0;
    }
}

// Gives a new sound the wave format's playable layout (no data yet).
// Codecs may give up to eight channels; they are folded to stereo once
// decoded (FoldToStereo), since the mixer renders one or two.
FMOD_RESULT Describe(SoundImpl* sound, const FMOD_CODEC_WAVEFORMAT& format, int maxChannels = 2)
{
    const int frameBytes = FrameBytes(format);
    // User PCM and raw data in place use the default limit of two channels, since they are not
    // folded; LoadFromCodec passes kMaxCodecChannels. Rejecting a frame size of 0 here also
    // protects the later divisions by it.
    if (frameBytes == 0 || format.channels < 1 || format.channels > maxChannels || format.frequency <= 0)
        return FMOD_ERR_FORMAT;
    sound->format = format.format;
    sound->channels = format.channels;
    sound->bytesPerSample = frameBytes / format.channels;
    sound->frequency = static_cast<float>(format.frequency);
    memcpy(sound->name, format.name, sizeof(sound->name));
    // A codec's name may fill the whole field without a terminator.
    sound->name[sizeof(sound->name) - 1] = 0;
    return FMOD_OK;
}

// Reads a sound's decoded PCM from the codec's current sub-sound, to at
// most frames frames; the data hold what the codec gave.
FMOD_RESULT Decode(const FMOD_CODEC_DESCRIPTION& codec, FMOD_CODEC_STATE* state, SoundImpl* sound,
                   unsigned int frames)
{
    const unsigned int frameBytes = static_cast<unsigned int>(sound->bytesPerSample * sound->channels);
    if (frames == 0)
        return FMOD_ERR_FILE_EOF;
    // Computed in 64 bits so that a huge stated frame count is caught by the check below instead
    // of wrapping to a small buffer.
    const uint64_t bytes = static_cast<uint64_t>(frames) * frameBytes;
    if (bytes > 0xFFFFFFFFu)
        return FMOD_ERR_MEMORY;
    // The stated length is the codec's word, often read from the file: the
    // buffer grows with what the codec delivers, up to that length.
    constexpr uint64_t kFirstBlock = 256 * 1024;
    // For 4,000,000 stated bytes the capacity goes 262144, 524288, 1048576, 2097152 and then
    // 4000000, where the last doubling is cut to the stated length. A false length therefore costs
    // no more than about twice what was really delivered, or the first block.
    uint64_t capacity = bytes < kFirstBlock ? bytes : kFirstBlock;
    unsigned char* data = static_cast<unsigned char*>(Allocate(capacity, sound->dataType));
    if (data == nullptr)
        return FMOD_ERR_MEMORY;
    uint64_t filled = 0;
    while (filled < bytes)
    {
        if (filled == capacity)
        {
            const uint64_t grown = capacity * 2 < bytes ? capacity * 2 : bytes;
            unsigned char* larger = static_cast<unsigned char*>(Allocate(grown, sound->dataType));
            if (larger == nullptr)
            {
                Free(data, sound->dataType);
                return FMOD_ERR_MEMORY;
            }
            memcpy(larger, data, filled);
            Free(data, sound->dataType);
            data = larger;
            capacity = grown;
        }
        unsigned int got = 0;
        const FMOD_RESULT result =
            codec.read(state, data + filled, static_cast<unsigned int>(capacity - filled), &got);
        filled += got > capacity - filled ? capacity - filled : got;
        // Reaching the end is normal even when this read also gave bytes, which were counted
        // above. Success with nothing read is treated the same way, or the loop would not finish.
        if (result == FMOD_ERR_FILE_EOF || (result == FMOD_OK && got == 0))
            break;
        // Any other error discards what was decoded so far and fails the open.
        if (result != FMOD_OK)
        {
            Free(data, sound->dataType);
            return result;
        }
    }
    // Bytes of an incomplete last frame are dropped: 1001 bytes of 4-byte frames give 250 frames.
    // The check for 0 must come before loopEnd, which is inclusive and would wrap.
    const unsigned int decoded = static_cast<unsigned int>(filled / frameBytes);
    if (decoded == 0)
    {
        Free(data, sound->dataType);
        return FMOD_ERR_FILE_EOF;
    }
    sound->data = data;
    sound->ownsData = true;
    sound->frames = decoded;
    sound->loopStart = 0;
    sound->loopEnd = decoded - 1;
    return FMOD_OK;
}

// The size of the gain arrays and of the table of usual layouts; raising it needs a new table
// entry for each added count.
constexpr int kMaxCodecChannels = 8;

// The speakers of a wave format's channels, one mask bit per channel in
// channel order; a mask that does not name one speaker per channel (none,
// or a layout flag) gives the usual layout for the count.
unsigned int SpeakerMask(int channels, unsigned int channelmask)
{
    // Only the bits SpeakerGains deals with count. Six channels with mask 0x3F keep it, as it has
    // six bits; four channels with the same mask get the usual 0x33 instead.
    const unsigned int speakers = channelmask & 0x7FFu;
    if (__builtin_popcount(speakers) == channels)
        return speakers;
    // Indexed by channel count, and each entry has exactly as many bits set as its index, which
    // the loops that peel off one bit per channel depend on. The count must be 1 to 8, as Describe
    // ensures.
    static const unsigned int kUsual[kMaxCodecChannels + 1] = {0, 0x4, 0x3, 0x7, 0x33, 0x37, 0x3F, 0x70F, 0x63F};
    return kUsual[channels];
}

// Front left/right (and their inner pair) go to their side, centres to both
// at -3 dB, back and side speakers to their side at -3 dB, LFE nowhere.
void SpeakerGains(unsigned int speaker, float* left, float* right)
{
    // The gains are not scaled down to make the sum fit: a left output may take one channel at 1.0
    // and two at 0.707, 2.41 times full scale. ClampSample deals with the excess for integer
    // samples.
    constexpr float kHalfPower = 0.70710678f;
    *left = *right = 0.0f;
    switch (speaker)
    {
    case 0x1: case 0x40: *left = 1.0f; break;
    case 0x2: case 0x80: *right = 1.0f; break;
    case 0x4: case 0x100: *left = *right = kHalfPower; break;
    case 0x10: case 0x200: *left = kHalfPower; break;
    case 0x20: case 0x400: *right = kHalfPower; break;
    default: break;
    }
}

// Turns a mixed sum back into a sample. Floats pass through unchanged, even beyond full scale;
// integers are limited first, since converting a value out of range to a smaller type would not
// saturate.
template<class T>
T ClampSample(float value)
{
    if constexpr (sizeof(T) == 4)
        return value;
    else
    {
        constexpr float kMax = sizeof(T) == 1 ? 127.0f : 32767.0f;
        // The negative limit is one further out than the positive: for 16 bits 79106 becomes 32767
        // and -40000 becomes -32768. Rounding to nearest avoids the pull towards zero that a plain
        // cast has.
        const float clamped = value > kMax ? kMax : value < -kMax - 1.0f ? -kMax - 1.0f : value;
        return static_cast<T>(__builtin_lrintf(clamped));
    }
}

// In place: frame f's stereo pair lands at or before the frame's own start,
// after the frame is read.
template<class T>
void Fold(T* data, unsigned int frames, int channels, const float* left, const float* right)
{
    // Frames must go in ascending order and channels must be at least 2. With six channels, frame
    // 1 reads samples 6 to 11 and writes 2 and 3, which frame 0 is done with. With one channel,
    // frame 0 would overwrite sample 1 before frame 1 read it.
    for (unsigned int f = 0; f < frames; ++f)
    {
        const T* in = data + static_cast<size_t>(f) * channels;
        // Both sums are finished before either is stored, because frame 0 writes over its own
        // input.
        float l = 0.0f, r = 0.0f;
        for (int c = 0; c < channels; ++c)
        {
            l += static_cast<float>(in[c]) * left[c];
            r += static_cast<float>(in[c]) * right[c];
        }
        data[2 * static_cast<size_t>(f)] = ClampSample<T>(l);
        data[2 * static_cast<size_t>(f) + 1] = ClampSample<T>(r);
    }
}

// Mixes a decoded sound of three or more channels down to stereo.
void FoldToStereo(SoundImpl* sound, unsigned int channelmask)
{
    float left[kMaxCodecChannels], right[kMaxCodecChannels];
    unsigned int speakers = SpeakerMask(sound->channels, channelmask);
    for (int c = 0; c < sound->channels; ++c)
    {
        // Isolates the lowest speaker bit, and the next line clears it, so channels take speakers
        // in ascending bit order: mask 0x33 gives 0x1, 0x2, 0x10 and 0x20 to channels 0 to 3.
        const unsigned int speaker = speakers & (~speakers + 1);
        speakers &= speakers - 1;
        SpeakerGains(speaker, &left[c], &right[c]);
    }
    // The cast is valid because the data come from Decode, which allocated them for this sound.
    void* data = const_cast<void*>(sound->data);
    switch (sound->format)
    {
    case FMOD_SOUND_FORMAT_PCM8: Fold(static_cast<int8_t*>(data), sound->frames, sound->channels, left, right); break;
    case FMOD_SOUND_FORMAT_PCM16: Fold(static_cast<int16_t*>(data), sound->frames, sound->channels, left, right); break;
    default: Fold(static_cast<float*>(data), sound->frames, sound->channels, left, right); break;
    }
    // Changed last, since Fold needs the source's count. The frame count and sample size stay as
    // they were; the buffer is not shrunk, so its tail is simply unused.
    sound->channels = 2;
}

}

// The same in-place fold for callers outside this file's private part, with the gains worked out
// beforehand, as MakeStream does for a stream. Afterwards the first 2 * frames samples hold the
// packed stereo result.
void FoldFrames(void* data, unsigned int frames, int channels, FMOD_SOUND_FORMAT format, const float* left,
                const float* right)
{
    switch (format)
    {
    case FMOD_SOUND_FORMAT_PCM8: Fold(static_cast<int8_t*>(data), frames, channels, left, right); break;
    case FMOD_SOUND_FORMAT_PCM16: Fold(static_cast<int16_t*>(data), frames, channels, left, right); break;
    default: Fold(static_cast<float*>(data), frames, channels, left, right); break;
    }
}

namespace
{
// Replaces the whole-sound loop set by the caller only when the codec's loop is in order and
// inside the data. The end is inclusive, so it must be below frames, which therefore have to be
// final: with 1000 frames decoded, a loop ending at 1500 is ignored and the whole sound loops.
void ApplyLoop(SoundImpl* sound, const FMOD_CODEC_WAVEFORMAT& format)
{
    if (format.loopstart >= 0 && format.loopstart < format.loopend &&
        static_cast<unsigned int>(format.loopend) < sound->frames)
    {
        sound->loopStart = static_cast<unsigned int>(format.loopstart);
        sound->loopEnd = static_cast<unsigned int>(format.loopend);
    }
}

}

// A file stream keeps its codec and file open; its sounds (the sub-sounds
// too) read through it on the stream worker.
struct CodecStream
{
    FMOD_CODEC_DESCRIPTION codec{};
    FMOD_CODEC_STATE state{};
    FileSource source;
    bool opened = false; // the codec's open succeeded: close it
    Mutex busy;          // one read at a time (pull and update may both fill)
    int current = -1;    // the sub-sound the codec stands in, -1 unknown
    uint64_t frame = 0;  // and the frame it reads next
    unsigned char* memoryCopy = nullptr; // FMOD_OPENMEMORY bytes: the caller may free theirs
};

FMOD_RESULT ReadCodecStream(const StreamState& stream, uint64_t frame, void* buffer, unsigned int bytes,
                            unsigned int* read)
{
    CodecStream* codec = stream.codec;
    Mutex::AutoLock guard(codec->busy);
    *read = 0;
    // Sub-sounds share one codec, so a read moves it unless it continues the last one. A single
    // sound read in order is positioned just once; two sub-sounds read in turn move the codec at
    // every change.
    if (codec->current != stream.subsound || codec->frame != frame)
    {
        if (frame > 0xFFFFFFFFu)
            return FMOD_ERR_INVALID_POSITION;
        // Forgotten before the move, so that a failed setposition leaves the place unknown and the
        // next read positions the codec again.
        codec->current = -1;
        const FMOD_RESULT moved = codec->codec.setposition(&codec->state, stream.subsound,
                                                           static_cast<unsigned int>(frame), FMOD_TIMEUNIT_PCM);
        if (moved != FMOD_OK)
            return moved;
        codec->current = stream.subsound;
        codec->frame = frame;
    }
    // Codecs may give less than asked (a frame of MPEG at a time): ask on.
    unsigned char* to = static_cast<unsigned char*>(buffer);
    unsigned int total = 0;
    FMOD_RESULT result = FMOD_OK;
    while (total < bytes)
    {
        unsigned int got = 0;
        result = codec->codec.read(&codec->state, to + total, bytes - total, &got);
        total += got > bytes - total ? bytes - total : got;
        if (result != FMOD_OK || got == 0)
            break;
    }
    if (total % stream.sourceFrameBytes != 0)
    {
        // Part of a frame: the next read moves the codec to its frame again.
        total -= total % stream.sourceFrameBytes;
        // For example, 100 bytes of 12-byte frames count as 96, or 8 frames. The codec already
        // stands 4 bytes further on, so carrying on from there would shift every later sample.
        codec->current = -1;
    }
    // Counted in the source's frames, not the folded ones, because the codec's position is in
    // those.
    codec->frame += total / stream.sourceFrameBytes;
    *read = total;
    // A codec that stops giving bytes without an error has ended; callers get that as an explicit
    // result beside the bytes that did arrive.
    if (result == FMOD_OK && total < bytes)
        result = FMOD_ERR_FILE_EOF;
    return result;
}

// The codec goes first, while the file and memory it reads are still there, then the source, then
// the copied bytes. It also takes a partly opened object, and the pointer is dead afterwards.
void CloseCodecStream(CodecStream* codec)
{
    if (codec->opened && codec->codec.close != nullptr)
        codec->codec.close(&codec->state);
    CloseSource(&codec->source);
    Free(codec->memoryCopy, FMOD_MEMORY_STREAM_FILE);
    DeleteObject(codec);
}

// A compressed sample's encoded bytes (sample data, memory type 4), with
// what its channels' decoders need to open the codec on them again.
struct CompressedData
{
    const unsigned char* bytes = nullptr;
    unsigned int size = 0;
    // False for in-place memory, which the caller must keep for as long as the sound may be
    // decoded.
    bool ownsBytes = false;
    FMOD_CODEC_DESCRIPTION codec{};
    // The mode the codec was first opened with, so that each decoder opens it the same way and
    // gets the same sub-sounds and format.
    FMOD_MODE mode = 0;
    FMOD_CREATESOUNDEXINFO exinfo{};
    bool haveExinfo = false;
    int* inclusion = nullptr; // a copy of the open's inclusion list
};

namespace
{
// Also used on a half-built object when KeepEncoded runs out of memory or fails to read.
void FreeCompressedData(CompressedData* data)
{
    if (data->ownsBytes)
        Free(const_cast<unsigned char*>(data->bytes), FMOD_MEMORY_SAMPLEDATA);
    Free(data->inclusion, FMOD_MEMORY_NORMAL);
    DeleteObject(data);
}

// Called anew for each codec tried: the cleared state drops whatever a failed codec left there,
// and the rewind lets the next one read from the start of the range. The state keeps the source's
// address, so the source must not move while the codec is open.
void InitCodecState(FMOD_CODEC_STATE* state, FileSource* source)
{
    *state = FMOD_CODEC_STATE{};
    state->filesize = static_cast<unsigned int>(source->size);
    state->fileread = SourceRead;
    state->fileseek = SourceSeek;
    state->lockglobal = LockGlobal;
    state->unlockglobal = UnlockGlobal;
    state->source = source;
    source->position = 0;
}

// Reads the whole range into sample memory (in-place memory stays the
// caller's) and points the source at it: the codec then reads the bytes a
// compressed sample keeps.
FMOD_RESULT KeepEncoded(FileSource* source, FMOD_MODE mode, const FMOD_CREATESOUNDEXINFO* exinfo,
                        CompressedData** kept)
{
    CompressedData* data = NewObject<CompressedData>();
    if (data == nullptr)
        return FMOD_ERR_MEMORY;
    data->size = static_cast<unsigned int>(source->size);
    if (mode & FMOD_OPENMEMORY_POINT)
    {
        data->bytes = source->memory + source->start;
    }
    else if (data->size > 0)
    {
        unsigned char* bytes = static_cast<unsigned char*>(Allocate(data->size, FMOD_MEMORY_SAMPLEDATA));
        if (bytes == nullptr)
        {
            FreeCompressedData(data);
            return FMOD_ERR_MEMORY;
        }
        data->bytes = bytes;
        data->ownsBytes = true;
        // A throwaway state, needed only because SourceRead finds its source through one. No codec
        // is involved yet.
        FMOD_CODEC_STATE state{};
        state.source = source;
        source->position = 0;
        unsigned int read = 0;
        const FMOD_RESULT result = SourceRead(&state, bytes, data->size, &read);
        if (result != FMOD_OK && result != FMOD_ERR_FILE_EOF)
        {
            FreeCompressedData(data);
            return result;
        }
        // A file that ends sooner than its size promised keeps the bytes that came, and the size
        // follows them.
        data->size = read;
    }
    if (exinfo != nullptr)
    {
        data->exinfo = *exinfo;
        data->haveExinfo = true;
        // The kept bytes already begin at the chosen offset; leaving it in would apply it twice
        // when a decoder opens them.
        data->exinfo.fileoffset = 0;
        data->exinfo.length = data->size;
        // The caller's list may be gone when a channel opens its decoder later, so its pointer is
        // not kept; a copy replaces it below when there is a list with a positive count.
        data->exinfo.inclusionlist = nullptr;
        if (exinfo->inclusionlist != nullptr && exinfo->numsubsounds > 0)
        {
            const size_t bytes = sizeof(int) * static_cast<size_t>(exinfo->numsubsounds);
            data->inclusion = static_cast<int*>(Allocate(bytes, FMOD_MEMORY_NORMAL));
            if (data->inclusion == nullptr)
            {
                FreeCompressedData(data);
                return FMOD_ERR_MEMORY;
            }
            memcpy(data->inclusion, exinfo->inclusionlist, bytes);
            data->exinfo.inclusionlist = data->inclusion;
        }
    }
    // From here on SourceRead serves the kept bytes. A file opened by OpenSource stays open beside
    // them until CloseSource.
    source->memory = data->bytes;
    source->start = 0;
    source->size = data->size;
    *kept = data;
    return FMOD_OK;
}

// The bytes of the stream file buffer setStreamBufferSize asked for.
unsigned int FileBufferBytes(SystemImpl* system)
{
    // Held just to read the size together with its type, which setStreamBufferSize changes as a
    // pair.
    Mutex::AutoLock guard(system->lock);
    const unsigned int size = system->streamBufferSize;
    switch (system->streamBufferSizeType)
    {
    case FMOD_TIMEUNIT_RAWBYTES:
    case FMOD_TIMEUNIT_PCMBYTES: return size;
    // Time units before the format is known: as 48 kHz 16-bit stereo.
    case FMOD_TIMEUNIT_MS: return size > 0xFFFFFFFFu / 192 ? 0xFFFFFFFFu : size * 192;
    // Frame counts are taken as 4 bytes each, so 4096 frames give 16384 bytes. Both conversions
    // stop at the largest 32-bit value instead of wrapping to a small buffer.
    default: return size > 0xFFFFFFFFu / 4 ? 0xFFFFFFFFu : size * 4;
    }
}

// A stream's sound: its ring, and its first piece unless a background open
// leaves that to the worker.
FMOD_RESULT MakeStream(SystemImpl* system, CodecStream* codec, SoundImpl* sound, int subsound, bool inBackground,
                       unsigned int channelmask)
{
    unsigned int mixBlock = 0;
    {
        Mutex::AutoLock guard(system->lock);
        mixBlock = system->bufferLength;
    }
    // The mixer renders one or two channels: a wider source is folded to
    // stereo a piece at a time as it is read.
    const int sourceChannels = sound->channels;
    // Set before CreateStreamState so that it is handed the stereo sound the mixer will see; the
    // source's own width is kept beside it in the stream.
    if (sourceChannels > 2)
        sound->channels = 2;
    sound->stream = CreateStreamState(sound, 0, mixBlock);
    if (sound->stream == nullptr)
        return FMOD_ERR_MEMORY;
    if (sourceChannels > 2)
    {
        StreamState& stream = *sound->stream;
        stream.sourceChannels = sourceChannels;
        stream.sourceFrameBytes = static_cast<unsigned int>(sound->bytesPerSample * sourceChannels);
        // Room for one piece at the source's full width, as the folded ring has too little space
        // per frame. On failure the stream stays attached to the sound, and FreeSoundContents
        // disposes of it.
        stream.scratch = static_cast<unsigned char*>(
            Allocate(static_cast<size_t>(stream.piece) * stream.sourceFrameBytes, FMOD_MEMORY_STREAM_DECODE));
        if (stream.scratch == nullptr)
            return FMOD_ERR_MEMORY;
        // The same bit-by-bit walk as in FoldToStereo, but the gains are stored, since folding
        // here is repeated for every piece.
        unsigned int speakers = SpeakerMask(sourceChannels, channelmask);
        for (int c = 0; c < sourceChannels; ++c)
        {
            const unsigned int speaker = speakers & (~speakers + 1);
            speakers &= speakers - 1;
            SpeakerGains(speaker, &stream.foldLeft[c], &stream.foldRight[c]);
        }
    }
    sound->stream->codec = codec;
    sound->stream->subsound = subsound;
    if (inBackground)
    {
        sound->openState.store(FMOD_OPENSTATE_LOADING);
        return FMOD_OK;
    }
    // Filling the first piece now lets a read error fail the open itself.
    return PrimeStream(sound);
}

// Opens the codec's sounds into target (its sub-sounds when it has some).
// A stream's sounds read through codecStream later instead of decoding now.
FMOD_RESULT LoadFromCodec(SystemImpl* system, const FMOD_CODEC_DESCRIPTION& codec, FMOD_CODEC_STATE* state,
                          SoundImpl* target, CodecStream* codecStream)
{
    // Zero means the codec has a single sound, which is target itself; the loop then runs once
    // with index 0.
    const int count = state->numsubsounds;
    if (count < 0)
        return FMOD_ERR_FORMAT;
    for (int index = 0; index < (count ? count : 1); ++index)
    {
        FMOD_CODEC_WAVEFORMAT format{};
        FMOD_RESULT result = codec.getwaveformat(state, index, &format);
        if (result != FMOD_OK)
            return result;
        SoundImpl* sound = target;
        if (count)
        {
            sound = NewObject<SoundImpl>();
            if (sound == nullptr)
                return FMOD_ERR_MEMORY;
            sound->system = system;
            sound->parent = target;
            sound->mode = target->mode;
            sound->dataType = target->dataType;
            // Handed to the parent before anything else can fail, so the early returns below leave
            // it to be destroyed with the parent's contents.
            if (!target->subsounds.Push(sound))
            {
                DeleteObject(sound);
                return FMOD_ERR_MEMORY;
            }
        }
        if ((result = Describe(sound, format, kMaxCodecChannels)) != FMOD_OK)
            return result;
        // The codec learns of the sound before its data are read: it may set
        // what a read gives (a bank's sample reads with its own channel count,
        // not the bank's widest) and add sync points within the stated length.
        sound->frames = format.lengthpcm;
        if (codec.soundcreate != nullptr &&
            (result = codec.soundcreate(state, count ? index : 0,
                                        reinterpret_cast<FMOD_SOUND*>(static_cast<FMOD::Sound*>(sound)))) != FMOD_OK)
            return result;
        // A compressed sample of one or two channels keeps its bytes
        // encoded; its channels decode it (wider ones are decoded whole and
        // folded to stereo now, as the mixer renders two channels at most).
        if (target->compressed != nullptr && sound->channels <= 2)
        {
            // A length of 0 must stop here, because loopEnd is frames - 1 and would wrap.
            if (sound->frames == 0)
                return FMOD_ERR_FILE_EOF;
            sound->loopStart = 0;
            sound->loopEnd = sound->frames - 1;
            ApplyLoop(sound, format);
            // Remembered for OpenDecoderCodec, which opens the codec afresh and has to name the
            // same sub-sound to it.
            sound->codecIndex = count ? index : 0;
            continue;
        }
        if (codecStream != nullptr)
        {
            if (sound->frames == 0)
                return FMOD_ERR_FILE_EOF;
            sound->loopStart = 0;
            sound->loopEnd = sound->frames - 1;
            ApplyLoop(sound, format);
            // A sub-sound of a stream opened in the background has its own
            // state: loading until the worker brings its first piece.
            const bool inBackground = count && target->openState.load() == FMOD_OPENSTATE_LOADING;
            if ((result = MakeStream(system, codecStream, sound, count ? index : 0, inBackground,
                                     format.channelmask)) != FMOD_OK)
                return result;
            continue;
        }
        // Decode reads from wherever the codec stands, so it has to be moved to the start of this
        // sub-sound first.
        if ((result = codec.setposition(state, count ? index : 0, 0, FMOD_TIMEUNIT_PCM)) != FMOD_OK)
            return result;
        if ((result = Decode(codec, state, sound, format.lengthpcm)) != FMOD_OK)
            return result;
        if (sound->channels > 2)
            FoldToStereo(sound, format.channelmask);
        ApplyLoop(sound, format);
        // Data that ended early leave no sync point past their end.
        for (int at = sound->syncPoints.count; at-- > 0 && sound->syncPoints.items[at]->frame > sound->frames;)
        {
            // The list is in ascending frame order, as addSyncPoint inserts, so trimming from the
            // end can stop at the first point that fits. A point exactly at the end is kept, as
            // addSyncPoint allows it too.
            DeleteObject(sound->syncPoints.items[at]);
            sound->syncPoints.RemoveAt(at);
        }
    }
    if (count)
    {
        // A container has no samples of its own and takes its format from the first sub-sound; the
        // others may differ. Its frame count is left alone.
        target->channels = target->subsounds.items[0]->channels;
        target->frequency = target->subsounds.items[0]->frequency;
        target->format = target->subsounds.items[0]->format;
        target->bytesPerSample = target->subsounds.items[0]->bytesPerSample;
    }
    return FMOD_OK;
}

// User PCM: a sample reads its whole length now; a stream reads on the
// stream worker, a piece of the decode buffer size at a time.
FMOD_RESULT LoadUser(SoundImpl* sound, const FMOD_CREATESOUNDEXINFO* exinfo)
{
    if (exinfo == nullptr || exinfo->pcmreadcallback == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    FMOD_CODEC_WAVEFORMAT format{};
    format.format = exinfo->format;
    format.channels = exinfo->numchannels;
    format.frequency = exinfo->defaultfrequency;
    FMOD_RESULT result = Describe(sound, format);
    if (result != FMOD_OK)
        return result;
    const unsigned int frameBytes = static_cast<unsigned int>(sound->bytesPerSample * sound->channels);
    // The length is in bytes, and an incomplete last frame is dropped: 10 bytes of 4-byte frames
    // make 2 frames.
    const unsigned int frames = exinfo->length / frameBytes;
    if (frames == 0)
        return FMOD_ERR_FILE_EOF;
    if (sound->mode & FMOD_CREATESTREAM)
    {
        unsigned int mixBlock = 0;
        {
            Mutex::AutoLock guard(sound->system->lock);
            mixBlock = sound->system->bufferLength;
        }
        sound->stream = CreateStreamState(sound, exinfo->decodebuffersize, mixBlock);
        if (sound->stream == nullptr)
            return FMOD_ERR_MEMORY;
        sound->stream->userRead = exinfo->pcmreadcallback;
        sound->stream->userSetPosition = exinfo->pcmsetposcallback;
        sound->frames = frames;
        sound->loopStart = 0;
        sound->loopEnd = frames - 1;
        return FMOD_OK;
    }
    unsigned char* data = static_cast<unsigned char*>(Allocate(static_cast<size_t>(frames) * frameBytes, sound->dataType));
    if (data == nullptr)
        return FMOD_ERR_MEMORY;
    memset(data, 0, static_cast<size_t>(frames) * frameBytes);
    // The sound is described in full before the callback first runs, since the callback is given
    // its handle.
    sound->data = data;
    sound->ownsData = true;
    sound->frames = frames;
    sound->loopStart = 0;
    sound->loopEnd = frames - 1;
    // Asked in pieces of the decode buffer size; 22 ends the data early (the
    // rest stays silent); a piece that is not ready is asked again.
    const unsigned int piece = exinfo->decodebuffersize ? exinfo->decodebuffersize * frameBytes : 16384;
    FMOD_SOUND* handle = reinterpret_cast<FMOD_SOUND*>(static_cast<FMOD::Sound*>(sound));
    for (size_t at = 0, total = static_cast<size_t>(frames) * frameBytes; at < total;)
    {
        const unsigned int size = static_cast<unsigned int>(total - at < piece ? total - at : piece);
        result = exinfo->pcmreadcallback(handle, data + at, size);
        if (result == FMOD_ERR_NOTREADY)
            continue;
        // Every other error ends the data this way too, and the open still succeeds with the full
        // stated length.
        if (result != FMOD_OK)
            break;
        at += size;
    }
    return FMOD_OK;
}

void FreeSoundContents(SoundImpl* sound);

// The whole open of a sound object made by createSound.
FMOD_RESULT OpenInto(SystemImpl* system, SoundImpl* sound, const char* nameOrData, FMOD_CREATESOUNDEXINFO* exinfo)
{
    // Runs in stages: open the byte range, copy or buffer it as the mode needs, then try codecs
    // until one loads the sound. Call it without system->lock, which it takes for short stretches
    // itself while callbacks run outside them. After a failure the sound object still exists and
    // the caller disposes of it.
    const FMOD_MODE mode = sound->mode;
    if (mode & FMOD_OPENUSER)
        return LoadUser(sound, exinfo);
    if (nameOrData == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    if ((mode & (FMOD_OPENMEMORY | FMOD_OPENMEMORY_POINT)) && exinfo == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    // A stream keeps its file and codec for reading on; a sample's are
    // closed once decoded.
    FileSource localSource;
    FileSource* source = &localSource;
    CodecStream* codecStream = nullptr;
    if (mode & FMOD_CREATESTREAM)
    {
        codecStream = NewObject<CodecStream>();
        if (codecStream == nullptr)
            return FMOD_ERR_MEMORY;
        // A stream's source has to live in the heap object, because the codec state keeps its
        // address long after this call returns.
        source = &codecStream->source;
    }
    FMOD_RESULT result = OpenSource(system, nameOrData, mode, exinfo, source);
    if (result == FMOD_OK && codecStream != nullptr && (mode & FMOD_OPENMEMORY) && !(mode & FMOD_OPENMEMORY_POINT) &&
        source->size > 0)
    {
        // A stream reads its memory long after createSound returns: copied
        // ones keep a copy (in-place memory stays the caller's).
        codecStream->memoryCopy = static_cast<unsigned char*>(Allocate(source->size, FMOD_MEMORY_STREAM_FILE));
        if (codecStream->memoryCopy == nullptr)
            result = FMOD_ERR_MEMORY;
        else
        {
            memcpy(codecStream->memoryCopy, source->memory + source->start, source->size);
            source->memory = codecStream->memoryCopy;
            // The copy begins at the chosen offset, so the offset must not be added again.
            source->start = 0;
        }
    }
    // Streams from memory need no buffer. A null buffer makes SourceRead go to the file directly,
    // which is what samples do.
    if (result == FMOD_OK && codecStream != nullptr && source->memory == nullptr)
    {
        source->bufferSize = FileBufferBytes(system);
        source->buffer = static_cast<unsigned char*>(Allocate(source->bufferSize, FMOD_MEMORY_STREAM_FILE));
        if (source->buffer == nullptr)
            result = FMOD_ERR_MEMORY;
    }
    // When both flags are given, streaming wins.
    const bool keepEncoded = (mode & FMOD_CREATECOMPRESSEDSAMPLE) && !(mode & FMOD_CREATESTREAM);
    CompressedData* compressed = nullptr;
    if (result == FMOD_OK && keepEncoded)
        result = KeepEncoded(source, mode, exinfo, &compressed);
    if (result != FMOD_OK)
    {
        if (codecStream != nullptr)
            CloseCodecStream(codecStream);
        else
            CloseSource(source);
        return result;
    }

    // The codecs to try: raw alone for FMOD_OPENRAW, else the registered ones
    // and the built-in ones (only the suggested type's when there is one).
    const FMOD_CODEC_DESCRIPTION* candidates[64];
    int candidateCount = 0;
    const FMOD_SOUND_TYPE suggested = exinfo ? exinfo->suggestedsoundtype : 0;
    if (mode & FMOD_OPENRAW)
    {
        candidates[candidateCount++] = &g_RawCodec;
    }
    else
    {
        Mutex::AutoLock guard(system->lock);
        // Stopping at 62 leaves two places for the built-in codecs. The pointers stay valid once
        // the lock is released, as each RegisteredCodec is its own allocation and a later insert
        // shifts only the list of pointers.
        for (int i = 0; i < system->codecs.count && candidateCount < 62; ++i)
            if (suggested == 0 || system->codecs.items[i]->description.type == suggested)
                candidates[candidateCount++] = &system->codecs.items[i]->description;
        // Built-in codecs come after the registered ones, so a registered codec can claim a format
        // first.
        if (suggested == 0 || suggested == FMOD_SOUND_TYPE_WAV)
            candidates[candidateCount++] = &g_WavCodec;
        if (suggested == 0 || suggested == FMOD_SOUND_TYPE_MPEG)
            candidates[candidateCount++] = &g_MpegCodec;
    }
    // Every sound is held decoded here, each sub-sound on its own, and mixed
    // in software, so codecs are asked for software-mixed samples whatever
    // the mode: a bank would otherwise hand over a compressed sample's
    // encoded bytes, or widen a stream's sub-sounds to its widest one.
    const FMOD_MODE codecMode =
        (mode & ~static_cast<FMOD_MODE>(FMOD_CREATECOMPRESSEDSAMPLE | FMOD_CREATESTREAM)) | FMOD_SOFTWARE;
    // The answer when there is no candidate at all, for instance a suggested type that no codec
    // here has.
    result = FMOD_ERR_FORMAT;
    FMOD_CODEC_STATE localState{};
    FMOD_CODEC_STATE* state = codecStream != nullptr ? &codecStream->state : &localState;
    for (int i = 0; i < candidateCount; ++i)
    {
        const FMOD_CODEC_DESCRIPTION& codec = *candidates[i];
        InitCodecState(state, source);
        result = codec.open(state, codecMode, compressed != nullptr && compressed->haveExinfo ? &compressed->exinfo : exinfo);
        if (result == FMOD_OK)
        {
            if (codecStream != nullptr)
            {
                codecStream->codec = codec;
                codecStream->opened = true;
                // Attached before loading, as is the compressed data below; the latter tells
                // LoadFromCodec through target->compressed to keep the bytes encoded. Once loading
                // succeeds the sound owns them.
                sound->codecStream = codecStream;
            }
            if (compressed != nullptr)
            {
                compressed->codec = codec;
                compressed->mode = codecMode;
                sound->compressed = compressed;
            }
            result = LoadFromCodec(system, codec, state, sound, codecStream);
            if (result == FMOD_OK && compressed != nullptr)
            {
                if (codec.close != nullptr)
                    codec.close(state);
                CloseSource(source);
                return FMOD_OK; // the channels' decoders read the kept bytes
            }
            if (compressed != nullptr)
            {
                // Detached first, because FreeSoundContents would free the kept bytes, which the
                // next candidate still has to read.
                sound->compressed = nullptr;
                Mutex::AutoLock guard(system->lock);
                FreeSoundContents(sound);
            }
            if (result == FMOD_OK && codecStream != nullptr)
                return FMOD_OK; // the stream reads on
        }
        if (codecStream != nullptr)
        {
            // Sounds made for this codec go before the next is tried.
            sound->codecStream = nullptr;
            // The codec is closed by hand below; clearing the flag keeps CloseCodecStream from
            // closing it a second time. The stream itself is detached above so that its open file
            // serves the next candidate.
            codecStream->opened = false;
            codecStream->current = -1;
            Mutex::AutoLock guard(system->lock);
            // The sounds' stream states go while the codec they read through is still open.
            FreeSoundContents(sound);
        }
        if (codec.close != nullptr)
            codec.close(state);
        if (result == FMOD_OK)
            break;
        // A codec that recognised its format and failed inside it has the final word.
        if (result != FMOD_ERR_FORMAT)
            break;
    }
    if (codecStream != nullptr)
        CloseCodecStream(codecStream);
    else
        CloseSource(source);
    if (compressed != nullptr)
        FreeCompressedData(compressed);
    return result;
}

}

// Opens a further, independent codec on a compressed sample's kept bytes, so each decoder has its
// own position. The sound, or its parent, must have compressed data. On success the caller owns
// the result and ends it with CloseCodecStream; on failure it gets null and the reason in result.
CodecStream* OpenDecoderCodec(SoundImpl* sound, FMOD_RESULT* result)
{
    // The encoded bytes are kept once, on the top-level sound, and cover every sub-sound.
    const SoundImpl* owner = sound->parent != nullptr ? sound->parent : sound;
    const CompressedData* data = owner->compressed;
    CodecStream* codec = NewObject<CodecStream>();
    if (codec == nullptr)
    {
        *result = FMOD_ERR_MEMORY;
        return nullptr;
    }
    // Borrowed, not copied: decoders must be gone before the sound's compressed data are freed,
    // which is the order DestroySound follows.
    codec->source.memory = data->bytes;
    codec->source.size = data->size;
    codec->codec = data->codec;
    InitCodecState(&codec->state, &codec->source);
    // A copy for each open, so a codec that writes to it does not change what the next decoder
    // gets.
    FMOD_CREATESOUNDEXINFO exinfo = data->exinfo;
    *result = codec->codec.open(&codec->state, data->mode, data->haveExinfo ? &exinfo : nullptr);
    if (*result == FMOD_OK)
    {
        codec->opened = true;
        // The codec learns which sound it reads (a bank then reads with the
        // sample's own channel count); what it adds to the sound goes with
        // a scratch sound, the real one has it already.
        if (codec->codec.soundcreate != nullptr)
        {
            SoundImpl scratch;
            // These are the fields addSyncPoint works with: the system for its lock, the length
            // for its limit, and the rest to convert offsets. Without them a codec's sync points
            // would be refused and its soundcreate might fail.
            scratch.system = sound->system;
            scratch.frames = sound->frames;
            scratch.frequency = sound->frequency;
            scratch.channels = sound->channels;
            scratch.bytesPerSample = sound->bytesPerSample;
            *result = codec->codec.soundcreate(&codec->state, sound->codecIndex,
                                               reinterpret_cast<FMOD_SOUND*>(static_cast<FMOD::Sound*>(&scratch)));
            for (int i = 0; i < scratch.syncPoints.count; ++i)
                DeleteObject(scratch.syncPoints.items[i]);
            scratch.syncPoints.Release();
        }
    }
    if (*result != FMOD_OK)
    {
        CloseCodecStream(codec);
        return nullptr;
    }
    return codec;
}

namespace
{

// The in-place pointer is the caller's and is left alone.
void FreePending(PendingOpen* pending)
{
    if (pending == nullptr)
        return;
    Free(pending->name, FMOD_MEMORY_NORMAL);
    Free(pending->memory, FMOD_MEMORY_NORMAL);
    DeleteObject(pending);
}

// Empties the sound but keeps the object, so that OpenInto can try another codec on it. The calls
// shown here are made with system->lock held.
void FreeSoundContents(SoundImpl* sound)
{
    // Sub-sounds and the sound's own ring go before the codec they read.
    for (int i = 0; i < sound->subsounds.count; ++i)
        DestroySound(sound->subsounds.items[i]);
    sound->subsounds.Release();
    DestroyStreamState(sound->system, sound);
    if (sound->codecStream != nullptr)
    {
        CloseCodecStream(sound->codecStream);
        sound->codecStream = nullptr;
    }
    if (sound->compressed != nullptr)
    {
        FreeCompressedData(sound->compressed);
        sound->compressed = nullptr;
    }
    // Raw PCM used in place belongs to the caller and is merely forgotten.
    if (sound->ownsData)
        Free(const_cast<void*>(sound->data), sound->dataType);
    sound->data = nullptr;
    sound->ownsData = false;
    sound->frames = 0;
}
}

// Users go before what they use: first the channels playing the sound, then the decoders that
// borrow its encoded bytes, then the contents. Sub-sounds come back through here from
// FreeSoundContents. Taking the sound off system->sounds is up to the caller, as RunPendingOpens
// does.
void DestroySound(SoundImpl* sound)
{
    StopChannelsOf(sound->system, sound, nullptr);
    DestroyDecodersOf(sound->system, sound);
    FreeSoundContents(sound);
    for (int i = 0; i < sound->syncPoints.count; ++i)
        DeleteObject(sound->syncPoints.items[i]);
    sound->syncPoints.Release();
    FreePending(sound->pending);
    DeleteObject(sound);
}

struct LoaderState
{
    Thread thread;
    Semaphore wake;
};

namespace
{
void* LoaderThread(void* userData)
{
    SystemImpl* system = static_cast<SystemImpl*>(userData);
    LoaderState* loader = system->loader;
    while (!loader->thread.IsQuitSignaled())
    {
        // Waits without the lock, so callers can queue opens meanwhile. One pass empties the whole
        // queue, so surplus signals just find nothing to do. A quit signalled during the wait
        // still gets a last pass before the loop ends.
        loader->wake.WaitForSignal();
        Mutex::AutoLock guard(system->lock);
        RunPendingOpens(system);
    }
    return nullptr;
}
}

FMOD_RESULT StartLoader(SystemImpl* system)
{
    // Stored before the thread starts, since LoaderThread reads system->loader at once.
    system->loader = NewObject<LoaderState>();
    if (system->loader == nullptr)
        return FMOD_ERR_MEMORY;
    system->loader->thread.SetName("SoundLoader");
    if (!system->loader->thread.Run(LoaderThread, system))
    {
        DeleteObject(system->loader);
        system->loader = nullptr;
        return FMOD_ERR_MEMORY;
    }
    // Opens queued before init.
    if (system->pendingOpens.count > 0)
        system->loader->wake.Signal();
    return FMOD_OK;
}

// Call with system->lock held; it is released while waiting and held again on return, so the
// system's state may have changed in between.
void StopLoader(SystemImpl* system)
{
    LoaderState* loader = system->loader;
    if (loader == nullptr)
        return;
    // The quit comes before the wake: the other way round the thread could wake, see no quit and
    // go back to waiting.
    loader->thread.SignalQuit();
    loader->wake.Signal();
    // The thread takes the lock to finish the open it is running.
    system->lock.Unlock();
    loader->thread.WaitForExit(true);
    system->lock.Lock();
    system->loader = nullptr;
    DeleteObject(loader);
}

// Without a loader the open simply stays queued until StartLoader signals for it.
void WakeLoader(SystemImpl* system)
{
    if (system->loader != nullptr)
        system->loader->wake.Signal();
}

// Enter with system->lock held; it is held again on return but released during each open. That is
// why the count is read afresh on each round and the sound is taken off the queue before the lock
// goes.
void RunPendingOpens(SystemImpl* system)
{
    while (system->pendingOpens.count > 0)
    {
        SoundImpl* sound = system->pendingOpens.items[0];
        system->pendingOpens.RemoveAt(0);
        PendingOpen* pending = sound->pending;
        sound->pending = nullptr;
        // Marks the sound as in use while the lock is released. If releaseAfterOpen is set by the
        // time the lock is back, the destruction takes place here, once nothing is reading into
        // the sound.
        sound->opening = true;
        // The engine's file and PCM callbacks run with no lock held.
        system->lock.Unlock();
        // For user PCM all three are null, which is fine because OpenInto turns to LoadUser before
        // looking at the name.
        const char* nameOrData = pending->point ? pending->point
                                 : pending->memory ? static_cast<const char*>(pending->memory)
                                                   : pending->name;
        const FMOD_RESULT result =
            OpenInto(system, sound, nameOrData, pending->haveExinfo ? &pending->exinfo : nullptr);
        system->lock.Lock();
        // Not before the open is over, which reads the copied bytes. Nothing points to them
        // afterwards: a stream and a compressed sample have made their own copies.
        FreePending(pending);
        sound->opening = false;
        if (result != FMOD_OK)
            FreeSoundContents(sound);
        if (result == FMOD_OK)
            RegisterStream(system, sound);
        // Published last, after the contents are complete and the stream is registered:
        // getNumSubSounds and getSubSound answer FMOD_ERR_NOTREADY until they see READY here.
        sound->openState.store(result == FMOD_OK ? FMOD_OPENSTATE_READY : FMOD_OPENSTATE_ERROR);
        if (sound->releaseAfterOpen)
        {
            system->sounds.Remove(sound);
            DestroySound(sound);
        }
    }
}
}

using namespace SoundLibrary;

namespace
{
char* CopyText(const char* text)
{
    // Includes the terminator. The copy is null when memory runs out, and FreePending frees it
    // under the same memory type.
    const size_t size = strlen(text) + 1;
    char* copy = static_cast<char*>(Allocate(size, FMOD_MEMORY_NORMAL));
    if (copy)
        memcpy(copy, text, size);
    return copy;
}

SoundImpl* Impl(FMOD::Sound* sound)
{
    return static_cast<SoundImpl*>(sound);
}
}

FMOD_RESULT FMOD::System::createSound(const char* name_or_data, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo,
                                      Sound** sound)
{
    SystemImpl* system = static_cast<SystemImpl*>(this);
    if (sound == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    // The structure's size must match exactly, so one laid out differently is refused before any
    // field is read.
    if (exinfo != nullptr && exinfo->cbsize != static_cast<int>(sizeof(*exinfo)))
        return FMOD_ERR_INVALID_PARAM;
    const bool inMemory = (mode & (FMOD_OPENMEMORY | FMOD_OPENMEMORY_POINT)) != 0;
    // Memory opens need exinfo for the length of the block; user PCM gets its bytes from a
    // callback and needs no name.
    if (!(mode & FMOD_OPENUSER) && (name_or_data == nullptr || (inMemory && exinfo == nullptr)))
        return FMOD_ERR_INVALID_PARAM;

    SoundImpl* created = NewObject<SoundImpl>();
    if (created == nullptr)
        return FMOD_ERR_MEMORY;
    created->system = system;
    created->mode = mode;
    // Decoded data are allocated and freed under this type, and sub-sounds inherit it, so it must
    // not change after the open.
    created->dataType = (mode & FMOD_CREATESTREAM) ? FMOD_MEMORY_STREAM_DECODE : FMOD_MEMORY_SAMPLEDATA;
    created->userData = exinfo ? exinfo->userdata : nullptr;
    if (mode & FMOD_NONBLOCKING)
    {
        PendingOpen* pending = NewObject<PendingOpen>();
        // Failures are gathered in this flag so that one DestroySound below cleans up everything,
        // the pending copy included.
        bool ok = pending != nullptr;
        if (ok)
        {
            pending->mode = mode;
            pending->haveExinfo = exinfo != nullptr;
            if (exinfo)
                pending->exinfo = *exinfo;
            if (mode & FMOD_OPENUSER)
            {
            }
            else if (mode & FMOD_OPENMEMORY_POINT)
            {
                pending->point = name_or_data;
            }
            else if (inMemory)
            {
                pending->memorySize = exinfo->length;
                pending->memory = exinfo->length ? Allocate(exinfo->length, FMOD_MEMORY_NORMAL) : nullptr;
                // A length of 0 is not a failed allocation. The caller's pointer is then passed on
                // so that OpenInto sees a non-null name, and no byte is read through it.
                ok = exinfo->length == 0 || pending->memory != nullptr;
                if (ok && exinfo->length)
                    memcpy(pending->memory, name_or_data, exinfo->length);
                if (!pending->memory)
                    pending->point = name_or_data; // nothing to read; the open reports it
            }
            else
            {
                pending->name = CopyText(name_or_data);
                ok = pending->name != nullptr;
            }
        }
        created->pending = pending;
        created->openState.store(FMOD_OPENSTATE_LOADING);
        Mutex::AutoLock guard(system->lock);
        // Both lists are filled under one hold of the lock, so the loader cannot meet a sound that
        // is queued but not listed. If queuing fails, the listing is undone before the sound is
        // destroyed.
        if (!ok || !system->sounds.Push(created))
        {
            DestroySound(created);
            return FMOD_ERR_MEMORY;
        }
        if (!system->pendingOpens.Push(created))
        {
            system->sounds.Remove(created);
            DestroySound(created);
            return FMOD_ERR_MEMORY;
        }
        // The loader wakes but waits for the lock still held here, so the caller's pointer is
        // stored before the open can start.
        WakeLoader(system);
        *sound = created;
        return FMOD_OK;
    }

    FMOD_RESULT result = FMOD_OK;
    // This shortcut needs no codec and copies nothing, so the caller's memory must outlive the
    // sound. With an offset the open goes through OpenInto instead.
    if (inMemory && (mode & FMOD_OPENMEMORY_POINT) && (mode & FMOD_OPENRAW) && exinfo->fileoffset == 0)
    {
        // Raw PCM in place: the caller's bytes are the data.
        FMOD_CODEC_WAVEFORMAT format{};
        format.format = exinfo->format;
        format.channels = exinfo->numchannels;
        format.frequency = exinfo->defaultfrequency;
        // Checked apart so that a missing frequency is reported as a bad parameter and not as an
        // unknown format.
        result = exinfo->defaultfrequency <= 0 ? FMOD_ERR_INVALID_PARAM : Describe(created, format);
        if (result == FMOD_OK)
        {
            created->frames = exinfo->length / static_cast<unsigned int>(created->bytesPerSample * created->channels);
            created->data = name_or_data;
            created->loopEnd = created->frames ? created->frames - 1 : 0;
            if (created->frames == 0)
                result = FMOD_ERR_FILE_EOF;
        }
    }
    else
    {
        // Runs before the lock is taken: opening may take long, calls the caller's callbacks, and
        // takes the lock itself where needed.
        result = OpenInto(system, created, name_or_data, exinfo);
    }
    Mutex::AutoLock guard(system->lock);
    // A sound opened at once is listed only when it is complete, unlike a queued one, which is
    // listed while still loading.
    if (result == FMOD_OK && !system->sounds.Push(created))
        result = FMOD_ERR_MEMORY;
    if (result != FMOD_OK)
    {
        DestroySound(created);
        return result;
    }
    RegisterStream(system, created);
    *sound = created;
    return FMOD_OK;
}

FMOD_RESULT FMOD::System::createStream(const char* name_or_data, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo,
                                       Sound** sound)
{
    return createSound(name_or_data, mode | FMOD_CREATESTREAM, exinfo, sound);
}

FMOD_RESULT FMOD::System::setFileSystem(FMOD_FILE_OPENCALLBACK useropen, FMOD_FILE_CLOSECALLBACK userclose,
                                        FMOD_FILE_READCALLBACK userread, FMOD_FILE_SEEKCALLBACK userseek, int)
{
    SystemImpl* system = static_cast<SystemImpl*>(this);
    // All four callbacks or none. None restores the engine's own files, since OpenSource falls
    // back to the accessor when there is no open callback.
    const bool all = useropen && userclose && userread && userseek;
    if (!all && (useropen || userclose || userread || userseek))
        return FMOD_ERR_INVALID_PARAM;
    Mutex::AutoLock guard(system->lock);
    system->fileOpen = useropen;
    system->fileClose = userclose;
    system->fileRead = userread;
    system->fileSeek = userseek;
    return FMOD_OK;
}

FMOD_RESULT FMOD::System::registerCodec(FMOD_CODEC_DESCRIPTION* description, unsigned int* handle,
                                        unsigned int priority)
{
    SystemImpl* system = static_cast<SystemImpl*>(this);
    // These four are called without a check during an open. close and soundcreate may be missing
    // and are tested at each use.
    if (description == nullptr || description->open == nullptr || description->read == nullptr ||
        description->setposition == nullptr || description->getwaveformat == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    Mutex::AutoLock guard(system->lock);
    RegisteredCodec* codec = NewObject<RegisteredCodec>();
    if (codec == nullptr)
        return FMOD_ERR_MEMORY;
    // Copied, so the caller's description need not outlive this call.
    codec->description = *description;
    codec->priority = priority;
    int at = 0;
    // Lower numbers come first and are tried first; equal ones keep the order of registration.
    // With 0, 10 and 10 present, a new 10 goes to index 3.
    while (at < system->codecs.count && system->codecs.items[at]->priority <= priority)
        ++at;
    if (!system->codecs.Insert(at, codec))
    {
        DeleteObject(codec);
        return FMOD_ERR_MEMORY;
    }
    // The handle is the number of codecs after this one was added, so the first gets 1. It is not
    // the codec's place in the list.
    if (handle)
        *handle = static_cast<unsigned int>(system->codecs.count);
    return FMOD_OK;
}

FMOD_RESULT FMOD::System::setStreamBufferSize(unsigned int filebuffersize, FMOD_TIMEUNIT filebuffersizetype)
{
    SystemImpl* system = static_cast<SystemImpl*>(this);
    if (filebuffersize == 0 || (filebuffersizetype != FMOD_TIMEUNIT_MS && filebuffersizetype != FMOD_TIMEUNIT_PCM &&
                                filebuffersizetype != FMOD_TIMEUNIT_PCMBYTES &&
                                filebuffersizetype != FMOD_TIMEUNIT_RAWBYTES))
        return FMOD_ERR_INVALID_PARAM;
    Mutex::AutoLock guard(system->lock);
    // Affects streams opened from now on; one already open keeps the buffer it was given by
    // OpenInto.
    system->streamBufferSize = filebuffersize;
    system->streamBufferSizeType = filebuffersizetype;
    return FMOD_OK;
}

FMOD_RESULT FMOD::System::getStreamBufferSize(unsigned int* filebuffersize, FMOD_TIMEUNIT* filebuffersizetype)
{
    SystemImpl* system = static_cast<SystemImpl*>(this);
    Mutex::AutoLock guard(system->lock);
    if (filebuffersize)
        *filebuffersize = system->streamBufferSize;
    if (filebuffersizetype)
        *filebuffersizetype = system->streamBufferSizeType;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Sound::getOpenState(FMOD_OPENSTATE* openstate, unsigned int* percentbuffered, bool* starving)
{
    if (openstate == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    // Read without the lock, so a caller polling a background open is not held up by the loader.
    // The percentage knows two values: 100 when ready, otherwise 0.
    const int state = Impl(this)->openState.load();
    *openstate = static_cast<FMOD_OPENSTATE>(state);
    if (percentbuffered)
        *percentbuffered = state == FMOD_OPENSTATE_READY ? 100 : 0;
    if (starving)
        *starving = false;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Sound::getNumSubSounds(int* numsubsounds)
{
    SoundImpl* sound = Impl(this);
    if (numsubsounds == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    Mutex::AutoLock guard(sound->system->lock);
    // A failed open gives this answer too; getOpenState tells it apart from one still loading.
    if (sound->openState.load() != FMOD_OPENSTATE_READY)
        return FMOD_ERR_NOTREADY;
    *numsubsounds = sound->subsounds.count;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Sound::getSubSound(int index, Sound** subsound)
{
    SoundImpl* sound = Impl(this);
    if (subsound == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    Mutex::AutoLock guard(sound->system->lock);
    if (sound->openState.load() != FMOD_OPENSTATE_READY)
        return FMOD_ERR_NOTREADY;
    if (index < 0 || index >= sound->subsounds.count)
        return FMOD_ERR_INVALID_PARAM;
    *subsound = sound->subsounds.items[index];
    // The parent keeps ownership and destroys the sub-sound along with itself.
    return FMOD_OK;
}

FMOD_RESULT FMOD::Sound::getSubSoundParent(Sound** parentsound)
{
    if (parentsound == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *parentsound = Impl(this)->parent;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Sound::getName(char* name, int namelen)
{
    SoundImpl* sound = Impl(this);
    if (name == nullptr || namelen < 1)
        return FMOD_ERR_INVALID_PARAM;
    Mutex::AutoLock guard(sound->system->lock);
    // Longer names are cut to namelen - 1 characters; the terminator is then written by hand, as
    // strncpy adds none when it cuts.
    strncpy(name, sound->name, static_cast<size_t>(namelen) - 1);
    name[namelen - 1] = 0;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Sound::addSyncPoint(unsigned int offset, FMOD_TIMEUNIT offsettype, const char* name,
                                      FMOD_SYNCPOINT** point)
{
    SoundImpl* sound = Impl(this);
    Mutex::AutoLock guard(sound->system->lock);
    uint64_t frame = 0;
    switch (offsettype)
    {
    case FMOD_TIMEUNIT_PCM: frame = offset; break;
    // Worked out in double so the product cannot overflow, then cut to a whole frame: 500 ms at
    // 44100 Hz is frame 22050, and 1 ms is frame 44.
    case FMOD_TIMEUNIT_MS: frame = static_cast<uint64_t>(static_cast<double>(offset) * sound->frequency / 1000.0); break;
    case FMOD_TIMEUNIT_PCMBYTES:
        // The sample size is 0 until the sound's format is known, and the division needs it.
        if (sound->bytesPerSample == 0)
            return FMOD_ERR_INVALID_PARAM;
        frame = offset / static_cast<unsigned int>(sound->bytesPerSample * sound->channels);
        break;
    default: return FMOD_ERR_INVALID_PARAM;
    }
    // The position just past the last frame is allowed. The limit also guarantees that the frame
    // fits the 32-bit field below.
    if (frame > sound->frames)
        return FMOD_ERR_INVALID_POSITION;
    SyncPointImpl* sync = NewObject<SyncPointImpl>();
    if (sync == nullptr)
        return FMOD_ERR_MEMORY;
    sync->frame = static_cast<unsigned int>(frame);
    sync->named = name != nullptr;
    if (name)
        strncpy(sync->name, name, sizeof(sync->name) - 1);
    int at = 0;
    // Keeps the list in ascending order, with points at the same frame in the order they were
    // added: after 100, 200 and 200, a new 200 goes to index 3. LoadFromCodec relies on this order
    // when it trims.
    while (at < sound->syncPoints.count && sound->syncPoints.items[at]->frame <= sync->frame)
        ++at;
    if (!sound->syncPoints.Insert(at, sync))
    {
        DeleteObject(sync);
        return FMOD_ERR_MEMORY;
    }
    if (point)
        *point = reinterpret_cast<FMOD_SYNCPOINT*>(sync);
    return FMOD_OK;
}

FMOD_RESULT FMOD::Sound::getNumSyncPoints(int* numsyncpoints)
{
    SoundImpl* sound = Impl(this);
    if (numsyncpoints == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    Mutex::AutoLock guard(sound->system->lock);
    *numsyncpoints = sound->syncPoints.count;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Sound::getSyncPoint(int index, FMOD_SYNCPOINT** point)
{
    SoundImpl* sound = Impl(this);
    if (point == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    Mutex::AutoLock guard(sound->system->lock);
    if (index < 0 || index >= sound->syncPoints.count)
        return FMOD_ERR_INVALID_PARAM;
    *point = reinterpret_cast<FMOD_SYNCPOINT*>(sound->syncPoints.items[index]);
    return FMOD_OK;
}

FMOD_RESULT FMOD::Sound::getSyncPointInfo(FMOD_SYNCPOINT* point, char* name, int namelen, unsigned int* offset,
                                          FMOD_TIMEUNIT offsettype)
{
    SoundImpl* sound = Impl(this);
    Mutex::AutoLock guard(sound->system->lock);
    // The handle is looked up by address before it is followed, so one from another sound, or one
    // already deleted, gives an error instead of a read through it.
    const int at = sound->syncPoints.IndexOf(reinterpret_cast<SyncPointImpl*>(point));
    if (at < 0)
        return FMOD_ERR_INVALID_PARAM;
    const SyncPointImpl* sync = sound->syncPoints.items[at];
    if (name && namelen > 0)
    {
        strncpy(name, sync->name, static_cast<size_t>(namelen) - 1);
        name[namelen - 1] = 0;
    }
    // The unit is checked only when an offset is asked for; a caller that wants just the name may
    // pass any.
    if (offset)
    {
        switch (offsettype)
        {
        case FMOD_TIMEUNIT_PCM: *offset = sync->frame; break;
        // Cut down like the conversion in addSyncPoint, so a round trip can lose a millisecond: 1
        // ms at 44100 Hz is stored as frame 44, which is 0.998 ms and comes back as 0.
        case FMOD_TIMEUNIT_MS: *offset = static_cast<unsigned int>(static_cast<double>(sync->frame) * 1000.0 / sound->frequency); break;
        case FMOD_TIMEUNIT_PCMBYTES: *offset = sync->frame * static_cast<unsigned int>(sound->bytesPerSample * sound->channels); break;
        default: return FMOD_ERR_INVALID_PARAM;
        }
    }
    return FMOD_OK;
}
