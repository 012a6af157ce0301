#pragma once
// The layer's own records behind the public classes. Not for callers.

#include <atomic>
#include <cmath>
#include <cstdint>
#include <new>
#include <utility>

#include "Runtime/Platform/FMOD/SoundLibrary.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"

namespace SoundLibrary
{
// Every block goes through the installed memory callbacks.
void* Allocate(size_t size, FMOD_MEMORY_TYPE type);
void Free(void* ptr, FMOD_MEMORY_TYPE type);

template<class T, class... Args>
T* NewObject(Args&&... args)
{
    void* memory = Allocate(sizeof(T), FMOD_MEMORY_NORMAL);
    return memory ? new (memory) T(std::forward<Args>(args)...) : nullptr;
}

template<class T>
void DeleteObject(T* object)
{
    if (object == nullptr)
        return;
    object->~T();
    Free(object, FMOD_MEMORY_NORMAL);
}

// A growable list of pointers, grown through the memory callbacks (only by
// calls on the caller's side, never while mixing).
template<class T>
struct PointerList
{
    T** items = nullptr;
    int count = 0;
    int capacity = 0;

    bool Push(T* item) { return Insert(count, item); }
    bool Insert(int at, T* item)
    {
        if (count == capacity)
        {
            const int newCapacity = capacity ? capacity * 2 : 4;
            T** grown = static_cast<T**>(Allocate(sizeof(T*) * newCapacity, FMOD_MEMORY_NORMAL));
            if (grown == nullptr)
                return false;
            for (int i = 0; i < count; ++i)
                grown[i] = items[i];
            Free(items, FMOD_MEMORY_NORMAL);
            items = grown;
            capacity = newCapacity;
        }
        for (int i = count; i > at; --i)
            items[i] = items[i - 1];
        items[at] = item;
        ++count;
        return true;
    }
    int IndexOf(const T* item) const
    {
        for (int i = 0; i < count; ++i)
            if (items[i] == item)
                return i;
        return -1;
    }
    void RemoveAt(int at)
    {
        for (int i = at; i + 1 < count; ++i)
            items[i] = items[i + 1];
        --count;
    }
    bool Remove(const T* item)
    {
        const int at = IndexOf(item);
        if (at < 0)
            return false;
        RemoveAt(at);
        return true;
    }
    void Release()
    {
        Free(items, FMOD_MEMORY_NORMAL);
        items = nullptr;
        count = capacity = 0;
    }
};

struct SystemImpl;
struct GroupImpl;

enum UnitKind
{
    kUnitUser,
    kUnitGroupHead, // applies its group's volume and mute
    kUnitGroupMix,  // where the group's channels are mixed
    kUnitRoot,      // what the output reads
};

struct UnitImpl : FMOD::DSP
{
    SystemImpl* system = nullptr;
    UnitKind kind = kUnitUser;
    GroupImpl* group = nullptr; // head and mix units
    FMOD_DSP_DESCRIPTION description{};
    FMOD_DSP_STATE state{};
    std::atomic<void*> userData{nullptr};
    bool bypass = false;
    PointerList<UnitImpl> inputs;
    PointerList<UnitImpl> outputs;
    // Stereo blocks of the buffer length (mixing buffers): the summed inputs
    // and the unit's output. Allocated while the System runs.
    float* inBuffer = nullptr;
    float* outBuffer = nullptr;
    uint64_t stamp = 0;       // the block it was last processed for
    float* result = nullptr;  // and what it gave then
    int playingSlot = -1;  // the channel playing it (playDSP), or -1
};

struct GroupImpl : FMOD::ChannelGroup
{
    SystemImpl* system = nullptr;
    char* name = nullptr;
    GroupImpl* parent = nullptr;
    PointerList<GroupImpl> children;
    UnitImpl* head = nullptr;
    UnitImpl* mix = nullptr;
    float volume = 1.0f;
    bool mute = false;
};

struct SyncPointImpl
{
    unsigned int frame = 0;
    bool named = false;
    char name[256] = {};
};

struct PendingOpen;
struct CodecStream;
struct CompressedData;
struct SoundImpl;

// A stream's ring of decoded frames. The stream worker (its thread, or the
// pull and update in pull mode) fills it with the lock released; the mixer
// reads what was published under the lock. Frames are counted from the
// last reset (a seek) on: frame f sits at ring offset (f - base) % capacity.
struct StreamState
{
    unsigned char* ring = nullptr; // capacity frames and a guard frame (a copy of offset 0)
    unsigned int capacity = 0;     // frames, a multiple of piece
    unsigned int piece = 0;        // frames asked of the source at a time
    unsigned int frameBytes = 0;
    uint64_t base = 0;             // frame at ring offset 0
    uint64_t written = 0;          // frames before this one are in the ring
    uint64_t consumed = 0;         // the oldest frame the mix still needs
    uint64_t end = UINT64_MAX;     // the data end here (known once the source said so)
    uint64_t sourceFrame = 0;      // the sound's frame the next read gives
    bool seekSource = false;       // the source moves to sourceFrame before its next read
    bool primed = false;           // a first piece arrived: playSound may start it
    bool filling = false;          // a read runs with the lock released
    bool waiting = false;          // the source answered 54: asked again later
    bool releaseAfterFill = false; // released meanwhile
    FMOD_SOUND_PCMREADCALLBACK userRead = nullptr;
    FMOD_SOUND_PCMSETPOSCALLBACK userSetPosition = nullptr;
    CodecStream* codec = nullptr;  // a file stream's open codec (shared by sub-sounds)
    int subsound = 0;              // the codec's index of this sound
    SoundImpl* decodes = nullptr;  // a channel's decoder of a compressed sample: its sound (the codec is its own)
    // A source of three to eight channels is read into the scratch piece and
    // folded to stereo into the ring with these speaker gains.
    unsigned int sourceFrameBytes = 0;
    int sourceChannels = 0;
    unsigned char* scratch = nullptr;
    float foldLeft[8] = {};
    float foldRight[8] = {};
};

struct SoundImpl : FMOD::Sound
{
    SystemImpl* system = nullptr;
    // FMOD_OPENSTATE; written by the open, read by getOpenState.
    std::atomic<int> openState{FMOD_OPENSTATE_READY};
    PendingOpen* pending = nullptr; // a non-blocking open not run yet
    bool opening = false;           // its open is running (no lock held)
    bool releaseAfterOpen = false;  // released meanwhile
    SoundImpl* parent = nullptr;
    PointerList<SoundImpl> subsounds;
    PointerList<SyncPointImpl> syncPoints;
    FMOD_MEMORY_TYPE dataType = FMOD_MEMORY_SAMPLEDATA;
    char name[256] = {};
    FMOD_MODE mode = 0;
    FMOD_SOUND_FORMAT format = FMOD_SOUND_FORMAT_NONE;
    int channels = 0;
    int bytesPerSample = 0;
    float frequency = 0.0f;
    unsigned int frames = 0;
    const void* data = nullptr;
    bool ownsData = false;
    unsigned int loopStart = 0;
    unsigned int loopEnd = 0; // included
    void* userData = nullptr;
    StreamState* stream = nullptr; // streams read ahead into a ring; others hold data whole
    CodecStream* codecStream = nullptr; // a file stream's open codec, owned by the sound opened
    CompressedData* compressed = nullptr; // a compressed sample's encoded bytes, on the sound opened
    int codecIndex = 0;                   // the codec's index of this sound (sub-sounds)
};

enum ChannelState
{
    kChannelFree,
    kChannelPlaying, // also paused, delayed or virtual
    kChannelEnded,   // the mix reached its end; the end callback runs in update
    kChannelEnding,  // its end callback is running
};

struct ChannelSlot
{
    // Read without the lock by getUserData: the generation names the channel
    // the slot holds (0 when free).
    std::atomic<uint32_t> generation{0};
    std::atomic<void*> userData{nullptr};
    ChannelState state = kChannelFree;
    SoundImpl* sound = nullptr;
    UnitImpl* unit = nullptr;
    GroupImpl* group = nullptr;
    uint64_t position = 0; // frames, 32.32 fixed point
    uint64_t startOrder = 0;
    float frequency = 0.0f;
    float volume = 1.0f;
    float pan = 0.0f;
    int priority = 128;
    FMOD_MODE mode = 0;
    bool paused = false;
    bool mute = false;
    bool loop = false;
    uint8_t delaySet = 0; // bit per delay type
    uint64_t delayClock[4] = {};
    FMOD_VECTOR position3D{}, velocity3D{}, coneOrientation{0, 0, 1};
    float minDistance = 1.0f, maxDistance = 10000.0f;
    float panLevel = 0.0f, spread = 0.0f, dopplerLevel = 1.0f;
    float coneInside = 360.0f, coneOutside = 360.0f, coneOutsideVolume = 1.0f;
    FMOD_REVERB_CHANNELPROPERTIES reverb{0, -10000, 0, 0, nullptr};
    FMOD_CHANNEL_CALLBACK callback = nullptr;
    bool real = false; // chosen as a mixed voice for the current block
    int64_t queuedSeek = -1; // a stream's seek (frames), taken by the next mix or update
    StreamState* decoder = nullptr; // decodes a compressed sample for this channel (from the pool)

    // Back to a fresh channel's settings; the generation and user data are
    // set by the caller (they are read without the lock).
    void ResetSettings()
    {
        state = kChannelFree;
        sound = nullptr;
        unit = nullptr;
        group = nullptr;
        position = 0;
        startOrder = 0;
        frequency = 0.0f;
        volume = 1.0f;
        pan = 0.0f;
        priority = 128;
        mode = 0;
        paused = mute = loop = real = false;
        delaySet = 0;
        for (uint64_t& clock : delayClock)
            clock = 0;
        position3D = velocity3D = FMOD_VECTOR{0, 0, 0};
        coneOrientation = FMOD_VECTOR{0, 0, 1};
        minDistance = 1.0f;
        maxDistance = 10000.0f;
        panLevel = spread = 0.0f;
        dopplerLevel = 1.0f;
        coneInside = coneOutside = 360.0f;
        coneOutsideVolume = 1.0f;
        reverb = FMOD_REVERB_CHANNELPROPERTIES{0, -10000, 0, 0, nullptr};
        callback = nullptr;
        queuedSeek = -1;
    }
};

struct OutputState;
struct LoaderState;
struct StreamerState;

struct RegisteredCodec
{
    FMOD_CODEC_DESCRIPTION description;
    unsigned int priority;
};

struct SystemImpl : FMOD::System
{
    // Guards everything below; recursive, so mixer callbacks may call in.
    Mutex lock;
    int registryIndex = -1;
    void* userData = nullptr;

    FMOD_OUTPUTTYPE output = FMOD_OUTPUTTYPE_AUTODETECT;
    FMOD_OUTPUTTYPE activeOutput = FMOD_OUTPUTTYPE_NOSOUND;
    int driver = 0;
    FMOD_SPEAKERMODE speakerMode = FMOD_SPEAKERMODE_STEREO;
    unsigned int bufferLength = 1024;
    int numBuffers = 4;
    int sampleRate = 48000;
    FMOD_SOUND_FORMAT format = FMOD_SOUND_FORMAT_PCMFLOAT;
    int numOutputChannels = 2;
    int maxInputChannels = 2;
    FMOD_DSP_RESAMPLER resampler = FMOD_DSP_RESAMPLER_LINEAR;
    int softwareChannels = 32;
    float dopplerScale = 1.0f, distanceFactor = 1.0f, rolloffScale = 1.0f;
    FMOD_VECTOR listenerPosition{}, listenerVelocity{}, listenerForward{0, 0, 1}, listenerUp{0, 1, 0};
    FMOD_SYSTEM_CALLBACK systemCallback = nullptr;
    FMOD_3D_ROLLOFFCALLBACK rolloffCallback = nullptr;

    bool initialised = false;
    bool closing = false; // end callbacks run inside close: no second close or init meanwhile
    int maxChannels = 0;
    ChannelSlot* slots = nullptr;
    int* voiceOrder = nullptr;    // scratch of the voice choice
    int* endedChannels = nullptr; // scratch of update
    uint64_t dspClock = 0;
    uint64_t startCounter = 0;
    uint64_t stamp = 0;
    GroupImpl* master = nullptr;
    UnitImpl* root = nullptr;

    // Everything made, so that release frees it all.
    PointerList<GroupImpl> groups;
    PointerList<UnitImpl> units;
    PointerList<SoundImpl> sounds;

    OutputState* outputState = nullptr;

    // Opening.
    FMOD_FILE_OPENCALLBACK fileOpen = nullptr;
    FMOD_FILE_CLOSECALLBACK fileClose = nullptr;
    FMOD_FILE_READCALLBACK fileRead = nullptr;
    FMOD_FILE_SEEKCALLBACK fileSeek = nullptr;
    PointerList<RegisteredCodec> codecs; // in priority order
    PointerList<SoundImpl> pendingOpens;      // non-blocking opens, oldest first
    LoaderState* loader = nullptr;            // the loading thread (not in pull mode)
    PointerList<SoundImpl> streams;           // sounds with a ring to fill
    PointerList<StreamState> idleDecoders;    // compressed-sample decoders no channel uses, kept for reuse
    StreamerState* streamer = nullptr;        // the stream thread (not in pull mode)
    unsigned int streamBufferSize = 16384;
    FMOD_TIMEUNIT streamBufferSizeType = FMOD_TIMEUNIT_PCMBYTES;
};

// Opening (Open.cpp). Runs the non-blocking opens queued so far, with the
// lock released around each; called by update with the lock held.
void RunPendingOpens(SystemImpl* system);
// The loading thread runs the non-blocking opens of a System whose output
// mixes in real time; in pull mode update runs them (lock held for both).
FMOD_RESULT StartLoader(SystemImpl* system);
void StopLoader(SystemImpl* system);
void WakeLoader(SystemImpl* system);
// Frees what an open made and the sound itself (lock held, channels stopped).
void DestroySound(SoundImpl* sound);

// Streams (Stream.cpp). A stream state with a ring sized for the sound's
// format; piece frames are asked of the source at a time (0: 100 ms).
StreamState* CreateStreamState(SoundImpl* sound, unsigned int piece, unsigned int mixBlock);
// Reads a new stream's first piece (before it is listed, no lock held).
FMOD_RESULT PrimeStream(SoundImpl* sound);
// Lists an opened stream and its sub-sounds for the worker (lock held).
void RegisterStream(SystemImpl* system, SoundImpl* sound);
// Unlists and frees a sound's stream state (lock held, no read running).
void DestroyStreamState(SystemImpl* system, SoundImpl* sound);
// Takes the stream channels' queued seeks and fills every ring that has
// room, with the lock released around each read (lock held on entry).
void RunStreams(SystemImpl* system);
// The stream thread serves real-time outputs; pull mode runs RunStreams in
// pull and update instead.
FMOD_RESULT StartStreamer(SystemImpl* system);
void StopStreamer(SystemImpl* system);
void WakeStreamer(SystemImpl* system);
// Compressed samples (Stream.cpp): a playing channel takes a decoder from
// the pool (one left by an earlier channel of the same sound, else a new
// one) and reads its first pieces; the mixer decodes ahead inline, from
// memory. Lock held for all.
bool IsKeptEncoded(const SoundImpl* sound);
FMOD_RESULT AttachDecoder(SystemImpl* system, int slot);
void DetachDecoder(SystemImpl* system, int slot);
void FillDecoder(SystemImpl* system, int slot);
void DestroyDecodersOf(SystemImpl* system, const SoundImpl* sound);
// Drops what a ring holds and reads on from frame.
void ResetStream(StreamState& stream, uint64_t frame);
// Folds frames of channels channels to stereo in place (Open.cpp).
void FoldFrames(void* data, unsigned int frames, int channels, FMOD_SOUND_FORMAT format, const float* left,
                const float* right);
// A decoder's own codec over the sound's encoded bytes (Open.cpp).
CodecStream* OpenDecoderCodec(SoundImpl* sound, FMOD_RESULT* result);
void CloseCodecStream(CodecStream* codec);
// A file stream's codec (Open.cpp): reads the sound's PCM from frame on,
// whole frames; runs on the stream worker with no lock held.
FMOD_RESULT ReadCodecStream(const StreamState& stream, uint64_t frame, void* buffer, unsigned int bytes,
                            unsigned int* read);
// The built-in codecs (Codecs.cpp).
extern const FMOD_CODEC_DESCRIPTION g_WavCodec;
extern const FMOD_CODEC_DESCRIPTION g_MpegCodec;
extern const FMOD_CODEC_DESCRIPTION g_RawCodec;

// What a channel's volume and frequency may be (setVolume, setFrequency).
inline bool IsChannelVolume(float volume)
{
    return std::isfinite(volume) && volume >= 0.0f;
}
// A negative rate plays the sound backwards.
inline bool IsChannelFrequency(float frequency)
{
    return std::fabs(frequency) <= 1.0e6f;
}

// Channel handles: generation << 32 | registry index << 24 | slot + 1.
FMOD::Channel* MakeChannelHandle(const SystemImpl* system, int slot);
// Channel handles name their System by its index here.
constexpr int kMaxSystems = 8;
extern std::atomic<SystemImpl*> g_Registry[kMaxSystems];
// Finds a channel's System and slot; false for a value that never named one.
// Inline: every channel call starts here.
inline bool DecodeChannelHandle(const FMOD::Channel* channel, SystemImpl** system, int* slot, uint32_t* generation)
{
    const uint64_t value = reinterpret_cast<uintptr_t>(channel);
    const int index = static_cast<int>(value & 0xFFFFFF) - 1;
    const int registry = static_cast<int>((value >> 24) & 0xFF);
    if (index < 0 || registry >= kMaxSystems)
        return false;
    SystemImpl* owner = g_Registry[registry].load(std::memory_order_acquire);
    if (owner == nullptr)
        return false;
    *system = owner;
    *slot = index;
    *generation = static_cast<uint32_t>(value >> 32);
    return true;
}

// Mixing (lock held). Mix runs blocks of at most the buffer length; out is
// interleaved stereo, null to discard.
void Mix(SystemImpl* system, float* out, unsigned int frames);
// Moves stream channels to their queued seeks.
void ApplyQueuedSeeks(SystemImpl* system);
bool AllocateUnitBuffers(SystemImpl* system, UnitImpl* unit);
void FreeUnitBuffers(UnitImpl* unit);

// Graph edits (lock held).
void DetachUnit(UnitImpl* unit);           // inputs reconnect to outputs
void DisconnectUnit(UnitImpl* unit, bool inputs, bool outputs);
bool ConnectUnit(UnitImpl* output, UnitImpl* input, int at = -1);
bool UnitFeeds(const UnitImpl* from, const UnitImpl* to); // to is reachable down from from's inputs
UnitImpl* CreateUnit(SystemImpl* system, UnitKind kind, const char* name);
void DestroyUnit(UnitImpl* unit); // graph already detached
GroupImpl* CreateGroup(SystemImpl* system, const char* name, GroupImpl* parent);
void DestroyGroup(GroupImpl* group);
bool SetGroupParent(GroupImpl* group, GroupImpl* parent);

// Channels (lock held unless said). EndChannel marks it ended for update;
// StopChannelNow runs its end callback with the lock released and frees it.
void FreeChannel(SystemImpl* system, int slot);
void StopChannelNow(SystemImpl* system, int slot);
// Stops every channel whose sound or unit is the given one.
void StopChannelsOf(SystemImpl* system, const SoundImpl* sound, const UnitImpl* unit);

// Outputs.
FMOD_RESULT OpenOutput(SystemImpl* system, void* extraDriverData);
void CloseOutput(SystemImpl* system);
int CountDrivers(SystemImpl* system, FMOD_OUTPUTTYPE output);
bool DriverName(SystemImpl* system, FMOD_OUTPUTTYPE output, int id, char* name, int nameLength);
FMOD_RESULT ReopenDriver(SystemImpl* system, int driver);
// True when the device list changed since the last look (the caller tells the System callback).
bool PollDevices(SystemImpl* system);
void ReleaseOutputState(SystemImpl* system);

// The journal (tests): records calls while switched on. Read inline: every
// call asks, and it is off outside tests.
extern std::atomic<bool> g_JournalOn;
inline bool JournalOn()
{
    return g_JournalOn.load(std::memory_order_relaxed);
}
void JournalRecord(const char* format, ...) __attribute__((format(printf, 1, 2)));
}
