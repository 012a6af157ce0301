// Streams: a ring of decoded frames per stream, read ahead of the mix by the
// stream worker from the user's PCM callback or the sound's open codec. The
// worker is a thread for real-time outputs; in pull mode the pull (before
// each block it mixes) and update do its work, so runs repeat exactly.
#include <cstring>

#include "Runtime/Platform/FMOD/SoundLibraryInternal.h"
#include "Runtime/Threads/Semaphore.h"

namespace SoundLibrary
{
struct StreamerState
{
    Thread thread;
    Semaphore wake;
};

namespace
{
// Enough for a tenth of a second of the source at a time.
constexpr unsigned int kMinimumPiece = 256;
constexpr unsigned int kLargestPiece = 1u << 20;
// Pieces asked of one stream in one pass, so that one fast source cannot
// hold the worker from the others.
constexpr int kPiecesPerPass = 16;

FMOD_SOUND* Handle(SoundImpl* sound)
{
    return reinterpret_cast<FMOD_SOUND*>(static_cast<FMOD::Sound*>(sound));
}

// The channel playing the stream (one at a time), or -1.
int StreamChannel(const SystemImpl* system, const SoundImpl* sound)
{
    for (int i = 0; i < system->maxChannels; ++i)
        if (system->slots[i].sound == sound && system->slots[i].state == kChannelPlaying)
            return i;
    return -1;
}


// Fills a ring as far as it has room (lock held on entry and exit; released
// around each read when unlock is set). slot is the channel playing it, or -1.
void FillStream(SystemImpl* system, SoundImpl* sound, StreamState& stream, int slot, bool unlock)
{
    if (stream.filling || stream.releaseAfterFill)
        return;
    ChannelSlot* channel = slot >= 0 ? &system->slots[slot] : nullptr;
    if (channel != nullptr && channel->queuedSeek >= 0)
    {
        ResetStream(stream, static_cast<uint64_t>(channel->queuedSeek));
        channel->position = static_cast<uint64_t>(channel->queuedSeek) << 32;
        channel->queuedSeek = -1;
    }
    // A loop needs a source that can move back; a user feed without a
    // set-position callback plays once.
    const bool loop = (channel != nullptr ? channel->loop : (sound->mode & FMOD_LOOP_NORMAL) != 0) &&
                      (stream.codec != nullptr || stream.userSetPosition != nullptr) &&
                      sound->loopStart < sound->loopEnd && sound->loopEnd < sound->frames;
    const uint64_t limit = loop ? static_cast<uint64_t>(sound->loopEnd) + 1 : sound->frames;
    for (int pieces = 0; pieces < kPiecesPerPass && stream.written < stream.end; ++pieces)
    {
        const unsigned int offset = static_cast<unsigned int>((stream.written - stream.base) % stream.capacity);
        const unsigned int contiguous = stream.capacity - offset;
        const unsigned int wanted = stream.piece < contiguous ? stream.piece : contiguous;
        const uint64_t room = stream.consumed + stream.capacity - stream.written;
        if (room < wanted)
            break;
        if (stream.sourceFrame >= limit)
        {
            if (!loop)
            {
                stream.end = stream.written;
                break;
            }
            stream.sourceFrame = sound->loopStart;
            stream.seekSource = true;
            continue;
        }
        const unsigned int frames =
            static_cast<unsigned int>(limit - stream.sourceFrame < wanted ? limit - stream.sourceFrame : wanted);
        const unsigned int bytes = frames * stream.frameBytes;
        unsigned char* to = stream.ring + static_cast<size_t>(offset) * stream.frameBytes;
        const bool seek = stream.seekSource;
        const uint64_t seekFrame = stream.sourceFrame;
        stream.seekSource = false;
        // The engine's PCM and file callbacks run with no lock held: the
        // mixer goes on with what the ring holds.
        if (unlock)
        {
            stream.filling = true;
            system->lock.Unlock();
        }
        FMOD_RESULT result = FMOD_OK;
        unsigned int got = 0;
        // A codec moves to the frame asked on its own.
        if (seek && stream.codec == nullptr && stream.userSetPosition != nullptr)
            result = stream.userSetPosition(Handle(sound), 0, static_cast<unsigned int>(seekFrame), FMOD_TIMEUNIT_PCM);
        if (result == FMOD_OK)
        {
            if (stream.codec != nullptr && stream.scratch != nullptr)
            {
                // Wide sources: read whole frames into the scratch piece, fold, copy.
                unsigned int read = 0;
                result = ReadCodecStream(stream, seekFrame, stream.scratch, frames * stream.sourceFrameBytes, &read);
                got = read / stream.sourceFrameBytes;
                if (got > frames)
                    got = frames;
                FoldFrames(stream.scratch, got, stream.sourceChannels, sound->format, stream.foldLeft, stream.foldRight);
                memcpy(to, stream.scratch, static_cast<size_t>(got) * stream.frameBytes);
            }
            else if (stream.codec != nullptr)
            {
                unsigned int read = 0;
                result = ReadCodecStream(stream, seekFrame, to, bytes, &read);
                got = (read > bytes ? bytes : read) / stream.frameBytes;
            }
            else
            {
                // A user read fills the whole piece or answers 54 (ask again later).
                result = stream.userRead(Handle(sound), to, bytes);
                got = result == FMOD_OK ? frames : 0;
            }
        }
        // The guard frame repeats offset 0, so the mixer's interpolation
        // reads the ring's last frame and the next lap's first in a row.
        if (offset == 0 && got > 0)
            memcpy(stream.ring + static_cast<size_t>(stream.capacity) * stream.frameBytes, stream.ring,
                   stream.frameBytes);
        if (unlock)
        {
            system->lock.Lock();
            stream.filling = false;
            if (stream.releaseAfterFill)
                return;
        }
        stream.written += got;
        stream.sourceFrame += got;
        if (got > 0)
            stream.primed = true;
        // A sub-sound of a stream opened in the background is ready with its
        // first piece.
        if (sound->openState.load() == FMOD_OPENSTATE_LOADING && result != FMOD_ERR_NOTREADY)
            sound->openState.store(got > 0 ? FMOD_OPENSTATE_READY : FMOD_OPENSTATE_ERROR);
        if (result == FMOD_ERR_NOTREADY && got == 0)
        {
            // Silence meanwhile; the seek (if any) was made.
            stream.waiting = true;
            break;
        }
        stream.waiting = false;
        if (got < frames)
        {
            // The source ended early (22 or a failure): a looping stream
            // goes back to its loop start, others end here.
            if (loop && stream.sourceFrame > sound->loopStart)
            {
                stream.sourceFrame = sound->loopStart;
                stream.seekSource = true;
                continue;
            }
            stream.end = stream.written;
            break;
        }
    }
}

void* StreamerThread(void* userData)
{
    SystemImpl* system = static_cast<SystemImpl*>(userData);
    StreamerState* streamer = system->streamer;
    bool waiting = false;
    while (!streamer->thread.IsQuitSignaled())
    {
        // A source that answered "not ready" is asked again shortly; else
        // the mixer, a new stream, a play or a seek wakes the thread.
        if (waiting)
            ThreadSleep(0.005);
        else
            streamer->wake.WaitForSignal();
        while (streamer->wake.TryWait())
        {
        }
        Mutex::AutoLock guard(system->lock);
        RunStreams(system);
        waiting = false;
        for (int i = 0; i < system->streams.count; ++i)
            waiting = waiting || system->streams.items[i]->stream->waiting;
    }
    return nullptr;
}
}

void ResetStream(StreamState& stream, uint64_t frame)
{
    stream.base = stream.written = stream.consumed = stream.sourceFrame = frame;
    stream.end = UINT64_MAX;
    stream.seekSource = true;
    stream.waiting = false;
}

StreamState* CreateStreamState(SoundImpl* sound, unsigned int piece, unsigned int mixBlock)
{
    const unsigned int frameBytes = static_cast<unsigned int>(sound->bytesPerSample * sound->channels);
    if (piece == 0)
        piece = static_cast<unsigned int>(sound->frequency / 10.0f);
    if (piece < kMinimumPiece)
        piece = kMinimumPiece;
    if (piece > kLargestPiece)
        piece = kLargestPiece;
    // Four pieces at least, and room for a few mix blocks, so that a block
    // does not wait on a ring that cannot take the next piece.
    unsigned int pieces = 4;
    while (static_cast<uint64_t>(pieces) * piece < 4ull * mixBlock)
        ++pieces;
    StreamState* stream = NewObject<StreamState>();
    if (stream == nullptr)
        return nullptr;
    stream->piece = piece;
    stream->capacity = pieces * piece;
    stream->frameBytes = frameBytes;
    stream->sourceFrameBytes = frameBytes;
    stream->sourceChannels = sound->channels;
    const size_t size = (static_cast<size_t>(stream->capacity) + 1) * frameBytes;
    stream->ring = static_cast<unsigned char*>(Allocate(size, FMOD_MEMORY_STREAM_DECODE));
    if (stream->ring == nullptr)
    {
        DeleteObject(stream);
        return nullptr;
    }
    memset(stream->ring, 0, size);
    return stream;
}

FMOD_RESULT PrimeStream(SoundImpl* sound)
{
    StreamState& stream = *sound->stream;
    const unsigned int frames = sound->frames < stream.piece ? sound->frames : stream.piece;
    unsigned int read = 0;
    unsigned char* to = stream.scratch != nullptr ? stream.scratch : stream.ring;
    const FMOD_RESULT result = ReadCodecStream(stream, 0, to, frames * stream.sourceFrameBytes, &read);
    const unsigned int got = read / stream.sourceFrameBytes;
    if (stream.scratch != nullptr)
    {
        FoldFrames(stream.scratch, got, stream.sourceChannels, sound->format, stream.foldLeft, stream.foldRight);
        memcpy(stream.ring, stream.scratch, static_cast<size_t>(got) * stream.frameBytes);
    }
    if (got == 0)
        return result == FMOD_OK ? FMOD_ERR_FILE_EOF : result;
    if (result != FMOD_OK && result != FMOD_ERR_FILE_EOF)
        return result;
    memcpy(stream.ring + static_cast<size_t>(stream.capacity) * stream.frameBytes, stream.ring, stream.frameBytes);
    stream.written = stream.sourceFrame = got;
    stream.primed = true;
    return FMOD_OK;
}

void RegisterStream(SystemImpl* system, SoundImpl* sound)
{
    if (sound->stream != nullptr && system->streams.IndexOf(sound) < 0 && system->streams.Push(sound))
        WakeStreamer(system);
    for (int i = 0; i < sound->subsounds.count; ++i)
        RegisterStream(system, sound->subsounds.items[i]);
}

void DestroyStreamState(SystemImpl* system, SoundImpl* sound)
{
    StreamState* stream = sound->stream;
    if (stream == nullptr)
        return;
    // A read in flight finishes first (it may call back in: the lock is
    // released while waiting); no further read starts.
    stream->releaseAfterFill = true;
    while (stream->filling)
    {
        system->lock.Unlock();
        ThreadSleep(0.0005);
        system->lock.Lock();
    }
    system->streams.Remove(sound);
    Free(stream->scratch, FMOD_MEMORY_STREAM_DECODE);
    Free(stream->ring, FMOD_MEMORY_STREAM_DECODE);
    DeleteObject(stream);
    sound->stream = nullptr;
}

void RunStreams(SystemImpl* system)
{
    for (int i = 0; i < system->streams.count; ++i)
    {
        SoundImpl* sound = system->streams.items[i];
        FillStream(system, sound, *sound->stream, StreamChannel(system, sound), true);
        // Reads release the lock: the list may have changed meanwhile.
        if (i >= system->streams.count || system->streams.items[i] != sound)
            i = system->streams.IndexOf(sound) >= 0 ? system->streams.IndexOf(sound) : i - 1;
    }
}

FMOD_RESULT StartStreamer(SystemImpl* system)
{
    system->streamer = NewObject<StreamerState>();
    if (system->streamer == nullptr)
        return FMOD_ERR_MEMORY;
    system->streamer->thread.SetName("SoundStream");
    if (!system->streamer->thread.Run(StreamerThread, system))
    {
        DeleteObject(system->streamer);
        system->streamer = nullptr;
        return FMOD_ERR_MEMORY;
    }
    if (system->streams.count > 0)
        system->streamer->wake.Signal();
    return FMOD_OK;
}

void StopStreamer(SystemImpl* system)
{
    StreamerState* streamer = system->streamer;
    if (streamer == nullptr)
        return;
    streamer->thread.SignalQuit();
    streamer->wake.Signal();
    // The thread takes the lock to finish the read it is running.
    system->lock.Unlock();
    streamer->thread.WaitForExit(true);
    system->lock.Lock();
    system->streamer = nullptr;
    DeleteObject(streamer);
}

void WakeStreamer(SystemImpl* system)
{
    if (system->streamer != nullptr)
        system->streamer->wake.Signal();
}
}

namespace SoundLibrary
{
namespace
{
// Decoders read a few mix blocks ahead, a block's worth at a time.
constexpr unsigned int kDecoderPiece = 1024;

void DestroyDecoder(StreamState* decoder)
{
    CloseCodecStream(decoder->codec);
    Free(decoder->ring, FMOD_MEMORY_STREAM_DECODE);
    DeleteObject(decoder);
}
}

bool IsKeptEncoded(const SoundImpl* sound)
{
    const SoundImpl* owner = sound->parent != nullptr ? sound->parent : sound;
    return owner->compressed != nullptr && sound->data == nullptr && sound->stream == nullptr &&
           sound->subsounds.count == 0 && sound->frames > 0;
}

FMOD_RESULT AttachDecoder(SystemImpl* system, int slot)
{
    ChannelSlot& channel = system->slots[slot];
    SoundImpl* sound = channel.sound;
    StreamState* decoder = nullptr;
    for (int i = system->idleDecoders.count; i-- > 0;)
        if (system->idleDecoders.items[i]->decodes == sound)
        {
            decoder = system->idleDecoders.items[i];
            system->idleDecoders.RemoveAt(i);
            break;
        }
    if (decoder == nullptr)
    {
        decoder = CreateStreamState(sound, kDecoderPiece, system->bufferLength);
        if (decoder == nullptr)
            return FMOD_ERR_MEMORY;
        FMOD_RESULT result = FMOD_OK;
        decoder->codec = OpenDecoderCodec(sound, &result);
        if (decoder->codec == nullptr)
        {
            Free(decoder->ring, FMOD_MEMORY_STREAM_DECODE);
            DeleteObject(decoder);
            return result;
        }
        decoder->subsound = sound->codecIndex;
        decoder->decodes = sound;
    }
    ResetStream(*decoder, 0);
    channel.decoder = decoder;
    FillDecoder(system, slot);
    return FMOD_OK;
}

void DetachDecoder(SystemImpl* system, int slot)
{
    StreamState* decoder = system->slots[slot].decoder;
    if (decoder == nullptr)
        return;
    system->slots[slot].decoder = nullptr;
    if (!system->idleDecoders.Push(decoder))
        DestroyDecoder(decoder);
}

void FillDecoder(SystemImpl* system, int slot)
{
    ChannelSlot& channel = system->slots[slot];
    FillStream(system, channel.sound, *channel.decoder, slot, false);
}

void DestroyDecodersOf(SystemImpl* system, const SoundImpl* sound)
{
    for (int i = system->idleDecoders.count; i-- > 0;)
        if (system->idleDecoders.items[i]->decodes == sound)
        {
            DestroyDecoder(system->idleDecoders.items[i]);
            system->idleDecoders.RemoveAt(i);
        }
    // An empty pool holds no block: the System's memory returns to what it was.
    if (system->idleDecoders.count == 0)
        system->idleDecoders.Release();
}
}
