// Channels: generation-checked handles onto the System's voice slots.
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "Runtime/Platform/FMOD/SoundLibraryInternal.h"

using namespace SoundLibrary;

namespace
{
// Locks the channel's System and finds its slot; slot stays null for a
// handle that names no live channel (ended, stopped, never made).
struct ChannelAccess
{
    SystemImpl* system = nullptr;
    // Set only when the handle's generation equals the slot's and the slot is not free, so a
    // handle kept from before a slot was reused finds nothing.
    ChannelSlot* slot = nullptr;
    int index = -1;

    // Decodes the handle, locks its System and then looks at the slot. When the handle decodes but
    // the slot does not match, the lock is still held until the destructor runs.
    explicit ChannelAccess(const FMOD::Channel* handle)
    {
        uint32_t generation = 0;
        if (!DecodeChannelHandle(handle, &system, &index, &generation))
        {
            // Null tells the destructor that no lock was taken.
            system = nullptr;
            return;
        }
        system->lock.Lock();
        if (system->slots != nullptr && index < system->maxChannels &&
            system->slots[index].generation.load(std::memory_order_relaxed) == generation &&
            system->slots[index].state != kChannelFree)
            slot = &system->slots[index];
    }
    // Unlocks at the end of the calling method, after its result and journal note have been
    // produced.
    ~ChannelAccess()
    {
        if (system != nullptr)
            system->lock.Unlock();
    }
    // A copy would unlock the same System a second time.
    ChannelAccess(const ChannelAccess&) = delete;
    ChannelAccess& operator=(const ChannelAccess&) = delete;
};

// The attributes sit on a separate declaration because GCC does not accept them in this place on a
// definition. Numbers 3 and 4 are the positions of the format and of its first argument, so the
// compiler checks the notes like printf calls.
FMOD_RESULT RecordCall(const ChannelAccess& access, FMOD_RESULT result, const char* format, ...)
    __attribute__((format(printf, 3, 4), noinline, cold));

// Writes one journal line and returns the result unchanged, so it can stand in a return statement.
// A success reads like "channel 3: setPaused(1)", a call on a dead handle like "channel -1: stop()
// -> 36".
FMOD_RESULT RecordCall(const ChannelAccess& access, FMOD_RESULT result, const char* format, ...)
{
    char call[192];
    va_list args;
    va_start(args, format);
    // Text beyond 191 characters is cut off; vsnprintf still terminates it.
    vsnprintf(call, sizeof(call), format, args);
    va_end(args);
    const int index = access.slot ? access.index : -1;
    if (result == FMOD_OK)
        JournalRecord("channel %d: %s", index, call);
    else
        JournalRecord("channel %d: %s -> %d", index, call, static_cast<int>(result));
    return result;
}

// Null passes, because set3DAttributes takes a null vector as "leave this one alone". A caller
// that needs a vector must test for null itself.
bool FiniteVector(const FMOD_VECTOR* v)
{
    return v == nullptr || (std::isfinite(v->x) && std::isfinite(v->y) && std::isfinite(v->z));
}
}

// The journal is off outside tests: its check stays inline, so a call pays no
// variadic frame (which spills every float register) for it.
#define TAVIX_CHANNEL_NOTE(access, result, ...) \
    (JournalOn() ? RecordCall((access), (result), __VA_ARGS__) : (result))

// Opens a channel call: `channel` names the slot; a dead handle answers 36.
#define TAVIX_CHANNEL_CALL(...)                                                  \
    ChannelAccess access(this);                                                  \
    if (access.slot == nullptr)                                                  \
        return TAVIX_CHANNEL_NOTE(access, FMOD_ERR_INVALID_HANDLE, __VA_ARGS__); \
    ChannelSlot& channel = *access.slot;                                         \
    (void)channel

// Works only after TAVIX_CHANNEL_CALL, whose access variable it uses. Setters place it before
// their first store, so a refused call leaves the channel unchanged.
#define TAVIX_CHANNEL_REFUSE(condition, ...) \
    if (condition)                           \
        return TAVIX_CHANNEL_NOTE(access, FMOD_ERR_INVALID_PARAM, __VA_ARGS__)

// Noted before the stop, so anything the end callback journals comes after this line.
FMOD_RESULT FMOD::Channel::stop()
{
    TAVIX_CHANNEL_CALL("stop()");
    TAVIX_CHANNEL_NOTE(access, FMOD_OK, "stop()");
    // Its end callback runs before stop returns (with the lock released).
    StopChannelNow(access.system, access.index);
    return FMOD_OK;
}

// A live slot in any state but kChannelPlaying answers false with FMOD_OK; a dead handle gives the
// error and leaves the output unwritten.
FMOD_RESULT FMOD::Channel::isPlaying(bool* isplaying)
{
    TAVIX_CHANNEL_CALL("isPlaying()");
    TAVIX_CHANNEL_REFUSE(isplaying == nullptr, "isPlaying()");
    *isplaying = channel.state == kChannelPlaying;
    return TAVIX_CHANNEL_NOTE(access, FMOD_OK, "isPlaying()");
}

// Sets only this channel's own flag; its group is not touched.
FMOD_RESULT FMOD::Channel::setPaused(bool paused)
{
    TAVIX_CHANNEL_CALL("setPaused(%d)", paused ? 1 : 0);
    channel.paused = paused;
    return TAVIX_CHANNEL_NOTE(access, FMOD_OK, "setPaused(%d)", paused ? 1 : 0);
}

// Reads back the channel's own flag without asking its group.
FMOD_RESULT FMOD::Channel::getPaused(bool* paused)
{
    TAVIX_CHANNEL_CALL("getPaused()");
    TAVIX_CHANNEL_REFUSE(paused == nullptr, "getPaused()");
    *paused = channel.paused;
    return TAVIX_CHANNEL_NOTE(access, FMOD_OK, "getPaused()");
}

// IsChannelVolume sets the accepted range, and a value outside it is refused rather than clamped.
FMOD_RESULT FMOD::Channel::setVolume(float volume)
{
    TAVIX_CHANNEL_CALL("setVolume(%g)", volume);
    TAVIX_CHANNEL_REFUSE(!IsChannelVolume(volume), "setVolume(%g)", volume);
    channel.volume = volume;
    return TAVIX_CHANNEL_NOTE(access, FMOD_OK, "setVolume(%g)", volume);
}

// Gives the volume last stored on the channel, not one combined with mute, group or distance.
FMOD_RESULT FMOD::Channel::getVolume(float* volume)
{
    TAVIX_CHANNEL_CALL("getVolume()");
    TAVIX_CHANNEL_REFUSE(volume == nullptr, "getVolume()");
    *volume = channel.volume;
    return TAVIX_CHANNEL_NOTE(access, FMOD_OK, "getVolume()");
}

// Mute is kept apart from the volume, so unmuting needs no saved value to restore.
FMOD_RESULT FMOD::Channel::setMute(bool mute)
{
    TAVIX_CHANNEL_CALL("setMute(%d)", mute ? 1 : 0);
    channel.mute = mute;
    return TAVIX_CHANNEL_NOTE(access, FMOD_OK, "setMute(%d)", mute ? 1 : 0);
}

FMOD_RESULT FMOD::Channel::getMute(bool* mute)
{
    TAVIX_CHANNEL_CALL("getMute()");
    TAVIX_CHANNEL_REFUSE(mute == nullptr, "getMute()");
    *mute = channel.mute;
    return TAVIX_CHANNEL_NOTE(access, FMOD_OK, "getMute()");
}

// Values outside -1 to 1 are clamped, not refused: 1.5 is stored as 1. The journal still shows the
// value as passed.
FMOD_RESULT FMOD::Channel::setPan(float pan)
{
    TAVIX_CHANNEL_CALL("setPan(%g)", pan);
    // NaN has to be caught here, since both clamp comparisons are false for it and it would be
    // stored.
    TAVIX_CHANNEL_REFUSE(std::isnan(pan), "setPan(%g)", pan);
    channel.pan = pan < -1.0f ? -1.0f : (pan > 1.0f ? 1.0f : pan);
    return TAVIX_CHANNEL_NOTE(access, FMOD_OK, "setPan(%g)", pan);
}

// Returns the clamped value, so 1 after setPan(1.5).
FMOD_RESULT FMOD::Channel::getPan(float* pan)
{
    TAVIX_CHANNEL_CALL("getPan()");
    TAVIX_CHANNEL_REFUSE(pan == nullptr, "getPan()");
    *pan = channel.pan;
    return TAVIX_CHANNEL_NOTE(access, FMOD_OK, "getPan()");
}

// Stored on the channel only. The sound's own frequency stays as it is and remains the base for
// the millisecond conversions in setPosition and getPosition.
FMOD_RESULT FMOD::Channel::setFrequency(float frequency)
{
    TAVIX_CHANNEL_CALL("setFrequency(%g)", frequency);
    TAVIX_CHANNEL_REFUSE(!IsChannelFrequency(frequency), "setFrequency(%g)", frequency);
    channel.frequency = frequency;
    return TAVIX_CHANNEL_NOTE(access, FMOD_OK, "setFrequency(%g)", frequency);
}

FMOD_RESULT FMOD::Channel::getFrequency(float* frequency)
{
    TAVIX_CHANNEL_CALL("getFrequency()");
    TAVIX_CHANNEL_REFUSE(frequency == nullptr, "getFrequency()");
    *frequency = channel.frequency;
    return TAVIX_CHANNEL_NOTE(access, FMOD_OK, "getFrequency()");
}

// Both ends count, so 0 and 256 are accepted while -1 and 257 are refused.
FMOD_RESULT FMOD::Channel::setPriority(int priority)
{
    TAVIX_CHANNEL_CALL("setPriority(%d)", priority);
    TAVIX_CHANNEL_REFUSE(priority < 0 || priority > 256, "setPriority(%d)", priority);
    channel.priority = priority;
    return TAVIX_CHANNEL_NOTE(access, FMOD_OK, "setPriority(%d)", priority);
}

FMOD_RESULT FMOD::Channel::getPriority(int* priority)
{
    TAVIX_CHANNEL_CALL("getPriority()");
    TAVIX_CHANNEL_REFUSE(priority == nullptr, "getPriority()");
    *priority = channel.priority;
    return TAVIX_CHANNEL_NOTE(access, FMOD_OK, "getPriority()");
}

// Changes only what the given bits name: a mode without loop bits keeps the loop setting, and one
// without 2D or 3D bits keeps that choice. Contradictory pairs are refused before anything is
// stored.
FMOD_RESULT FMOD::Channel::setMode(FMOD_MODE mode)
{
    TAVIX_CHANNEL_CALL("setMode(0x%x)", mode);
    TAVIX_CHANNEL_REFUSE((mode & FMOD_LOOP_OFF) && (mode & FMOD_LOOP_NORMAL), "setMode(0x%x)", mode);
    TAVIX_CHANNEL_REFUSE((mode & FMOD_2D) && (mode & FMOD_3D), "setMode(0x%x)", mode);
    if (mode & FMOD_LOOP_NORMAL)
    {
        // The loop flag and the two loop bits are changed together so that they keep agreeing.
        channel.loop = true;
        channel.mode = (channel.mode & ~FMOD_LOOP_OFF) | FMOD_LOOP_NORMAL;
    }
    if (mode & FMOD_LOOP_OFF)
    {
        channel.loop = false;
        channel.mode = (channel.mode & ~FMOD_LOOP_NORMAL) | FMOD_LOOP_OFF;
    }
    if (mode & FMOD_3D)
        channel.mode = (channel.mode & ~FMOD_2D) | FMOD_3D;
    if (mode & FMOD_2D)
        channel.mode = (channel.mode & ~FMOD_3D) | FMOD_2D;
    // This bit is only ever added here; leaving it out does not clear it.
    if (mode & FMOD_SOFTWARE)
        channel.mode |= FMOD_SOFTWARE;
    return TAVIX_CHANNEL_NOTE(access, FMOD_OK, "setMode(0x%x)", mode);
}

// Returns the merged bits, which may hold more than the last setMode passed.
FMOD_RESULT FMOD::Channel::getMode(FMOD_MODE* mode)
{
    TAVIX_CHANNEL_CALL("getMode()");
    TAVIX_CHANNEL_REFUSE(mode == nullptr, "getMode()");
    *mode = channel.mode;
    return TAVIX_CHANNEL_NOTE(access, FMOD_OK, "getMode()");
}

// Converts the position to whole frames, checks it against the sound's length and then either
// queues a seek for a stream or moves the channel at once.
FMOD_RESULT FMOD::Channel::setPosition(unsigned int position, FMOD_TIMEUNIT postype)
{
    TAVIX_CHANNEL_CALL("setPosition(%u, %u)", position, postype);
    const SoundImpl* sound = channel.sound;
    if (sound == nullptr) // a unit has no position to set
        return TAVIX_CHANNEL_NOTE(access, FMOD_OK, "setPosition(%u, %u)", position, postype);
    uint64_t frames = 0;
    // All units become frames, with fractions dropped. At 44100 Hz, 500 ms is 22050 frames; with 2
    // bytes per sample and 2 channels, byte 1003 falls in frame 250.
    if (postype == FMOD_TIMEUNIT_PCM)
        frames = position;
    else if (postype == FMOD_TIMEUNIT_MS)
        frames = static_cast<uint64_t>(static_cast<double>(position) * sound->frequency / 1000.0);
    else if (postype == FMOD_TIMEUNIT_PCMBYTES)
        frames = position / static_cast<unsigned int>(sound->bytesPerSample * sound->channels);
    else
        return TAVIX_CHANNEL_NOTE(access, FMOD_ERR_INVALID_PARAM, "setPosition(%u, %u)", position, postype);
    // The last valid frame is frames - 1: a sound of 100 frames takes 99 and refuses 100. A sound
    // with no frames refuses even 0.
    TAVIX_CHANNEL_REFUSE(frames >= sound->frames, "setPosition(%u, %u)", position, postype);
    if (sound->mode & FMOD_CREATESTREAM)
    {
        // A stream seeks on its next refill: one seek at a time.
        if (channel.queuedSeek >= 0)
            return TAVIX_CHANNEL_NOTE(access, FMOD_ERR_NOTREADY, "setPosition(%u, %u)", position, postype);
        // A negative queuedSeek means none is waiting. The channel's position is not changed here,
        // so getPosition does not show the new place merely because this call succeeded.
        channel.queuedSeek = static_cast<int64_t>(frames);
        return TAVIX_CHANNEL_NOTE(access, FMOD_OK, "setPosition(%u, %u)", position, postype);
    }
    // The high 32 bits hold the whole frame and the low 32 bits the fraction, which starts at zero
    // after a seek.
    channel.position = frames << 32;
    // A compressed sample's decoder drops what it decoded and reads from there.
    if (channel.decoder != nullptr)
        ResetStream(*channel.decoder, frames);
    return TAVIX_CHANNEL_NOTE(access, FMOD_OK, "setPosition(%u, %u)", position, postype);
}

// Takes the whole frames from the position, folds a looping stream back into its loop and converts
// to the unit asked for.
FMOD_RESULT FMOD::Channel::getPosition(unsigned int* position, FMOD_TIMEUNIT postype)
{
    TAVIX_CHANNEL_CALL("getPosition(%u)", postype);
    TAVIX_CHANNEL_REFUSE(position == nullptr, "getPosition(%u)", postype);
    // Drops the fraction in the low 32 bits. In the fold below loopEnd is inclusive, hence the +
    // 1: with a loop from 100 to 199, frame 200 becomes 100 and frame 250 becomes 150.
    uint64_t frames = channel.position >> 32;
    const SoundImpl* sound = channel.sound;
    // A looping stream's ring counts on past the loop's end: fold it back.
    if (sound != nullptr && sound->stream != nullptr && frames > sound->loopEnd && sound->loopStart < sound->loopEnd)
        frames = sound->loopStart + (frames - sound->loopStart) % (sound->loopEnd + 1 - sound->loopStart);
    // Frames can be given without a sound. Milliseconds and bytes need its format, so without one
    // they end in the invalid-parameter branch.
    if (postype == FMOD_TIMEUNIT_PCM)
        *position = static_cast<unsigned int>(frames);
    else if (postype == FMOD_TIMEUNIT_MS && sound != nullptr)
        *position = static_cast<unsigned int>(static_cast<double>(frames) * 1000.0 / sound->frequency);
    else if (postype == FMOD_TIMEUNIT_PCMBYTES && sound != nullptr)
        *position = static_cast<unsigned int>(frames * sound->bytesPerSample * sound->channels);
    else
        return TAVIX_CHANNEL_NOTE(access, FMOD_ERR_INVALID_PARAM, "getPosition(%u)", postype);
    return TAVIX_CHANNEL_NOTE(access, FMOD_OK, "getPosition(%u)", postype);
}

// Stores a 64-bit clock for one delay type, and a bit in delaySet that says whether that delay is
// in force.
FMOD_RESULT FMOD::Channel::setDelay(FMOD_DELAYTYPE delaytype, unsigned int delayhi, unsigned int delaylo)
{
    TAVIX_CHANNEL_CALL("setDelay(%d, %u, %u)", delaytype, delayhi, delaylo);
    // The type indexes delayClock and picks the bit in delaySet, so it must be in range before
    // either is used.
    TAVIX_CHANNEL_REFUSE(delaytype < FMOD_DELAYTYPE_DSPCLOCK_START || delaytype > FMOD_DELAYTYPE_DSPCLOCK_PAUSE,
                         "setDelay(%d, %u, %u)", delaytype, delayhi, delaylo);
    // The cast comes before the shift, as shifting a 32-bit value by 32 is undefined. High 1 and
    // low 2 give 4294967298.
    const uint64_t clock = (static_cast<uint64_t>(delayhi) << 32) | delaylo;
    channel.delayClock[delaytype] = clock;
    // Clock 0 clears the delay.
    if (clock != 0)
        channel.delaySet |= static_cast<uint8_t>(1u << delaytype);
    else
        channel.delaySet &= static_cast<uint8_t>(~(1u << delaytype));
    return TAVIX_CHANNEL_NOTE(access, FMOD_OK, "setDelay(%d, %u, %u)", delaytype, delayhi, delaylo);
}

// Splits the stored clock into its halves, so 4294967298 gives high 1 and low 2. Either output may
// be null, and a cleared delay reads as 0.
FMOD_RESULT FMOD::Channel::getDelay(FMOD_DELAYTYPE delaytype, unsigned int* delayhi, unsigned int* delaylo)
{
    TAVIX_CHANNEL_CALL("getDelay(%d)", delaytype);
    TAVIX_CHANNEL_REFUSE(delaytype < FMOD_DELAYTYPE_DSPCLOCK_START || delaytype > FMOD_DELAYTYPE_DSPCLOCK_PAUSE,
                         "getDelay(%d)", delaytype);
    if (delayhi)
        *delayhi = static_cast<unsigned int>(channel.delayClock[delaytype] >> 32);
    if (delaylo)
        *delaylo = static_cast<unsigned int>(channel.delayClock[delaytype]);
    return TAVIX_CHANNEL_NOTE(access, FMOD_OK, "getDelay(%d)", delaytype);
}

// Null means the System's master group, so the call never leaves the channel without the group it
// asked for.
FMOD_RESULT FMOD::Channel::setChannelGroup(ChannelGroup* channelgroup)
{
    GroupImpl* group = static_cast<GroupImpl*>(channelgroup);
    // Worked out first because the opening macro already needs the name for its note.
    const char* name = group ? group->name : "master";
    TAVIX_CHANNEL_CALL("setChannelGroup(%s)", name);
    // A group of another System is refused, as only this channel's System is locked here.
    TAVIX_CHANNEL_REFUSE(group != nullptr && group->system != access.system, "setChannelGroup(%s)", name);
    channel.group = group ? group : access.system->master;
    return TAVIX_CHANNEL_NOTE(access, FMOD_OK, "setChannelGroup(%s)", name);
}

// After setChannelGroup(null) this returns the master group, not null.
FMOD_RESULT FMOD::Channel::getChannelGroup(ChannelGroup** channelgroup)
{
    TAVIX_CHANNEL_CALL("getChannelGroup()");
    TAVIX_CHANNEL_REFUSE(channelgroup == nullptr, "getChannelGroup()");
    *channelgroup = channel.group;
    return TAVIX_CHANNEL_NOTE(access, FMOD_OK, "getChannelGroup()");
}

// Replaces the earlier callback; null removes it.
FMOD_RESULT FMOD::Channel::setCallback(FMOD_CHANNEL_CALLBACK callback)
{
    TAVIX_CHANNEL_CALL("setCallback(%s)", callback ? "set" : "null");
    channel.callback = callback;
    return TAVIX_CHANNEL_NOTE(access, FMOD_OK, "setCallback(%s)", callback ? "set" : "null");
}

FMOD_RESULT FMOD::Channel::setUserData(void* userdata)
{
    TAVIX_CHANNEL_CALL("setUserData(%s)", userdata ? "set" : "null");
    // Release order pairs with the acquire load in getUserData, which takes no lock: a thread that
    // sees this pointer also sees what was written before it was set.
    channel.userData.store(userdata, std::memory_order_release);
    return TAVIX_CHANNEL_NOTE(access, FMOD_OK, "setUserData(%s)", userdata ? "set" : "null");
}

FMOD_RESULT FMOD::Channel::getUserData(void** userdata)
{
    // No lock: the rolloff callback asks for it on the mixer thread. The
    // generation is read again after the user data, so a slot that was
    // reused meanwhile answers 36 instead of another channel's data.
    if (userdata == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    SystemImpl* system = nullptr;
    int index = -1;
    uint32_t generation = 0;
    // With no lock held, the slot array and the index are checked before the slot is touched.
    // Nothing is journaled on this path.
    if (!DecodeChannelHandle(this, &system, &index, &generation) || index >= system->maxChannels ||
        system->slots == nullptr)
        return FMOD_ERR_INVALID_HANDLE;
    ChannelSlot& channel = system->slots[index];
    if (channel.generation.load(std::memory_order_acquire) != generation)
        return FMOD_ERR_INVALID_HANDLE;
    void* value = channel.userData.load(std::memory_order_acquire);
    // The output is written only after this second check, so a failed call leaves the caller's
    // variable alone.
    if (channel.generation.load(std::memory_order_acquire) != generation)
        return FMOD_ERR_INVALID_HANDLE;
    *userdata = value;
    return FMOD_OK;
}

// Gives null with FMOD_OK for a channel that plays a unit instead of a sound.
FMOD_RESULT FMOD::Channel::getCurrentSound(Sound** sound)
{
    TAVIX_CHANNEL_CALL("getCurrentSound()");
    TAVIX_CHANNEL_REFUSE(sound == nullptr, "getCurrentSound()");
    *sound = channel.sound;
    return TAVIX_CHANNEL_NOTE(access, FMOD_OK, "getCurrentSound()");
}

// The slot number alone does not identify a channel over time, since a reused slot has the same
// index under a new generation.
FMOD_RESULT FMOD::Channel::getIndex(int* index)
{
    TAVIX_CHANNEL_CALL("getIndex()");
    TAVIX_CHANNEL_REFUSE(index == nullptr, "getIndex()");
    *index = access.index;
    return TAVIX_CHANNEL_NOTE(access, FMOD_OK, "getIndex()");
}

// Both vectors are checked before either is stored, so a bad velocity cannot leave a new position
// behind. A null vector keeps the stored value.
FMOD_RESULT FMOD::Channel::set3DAttributes(const FMOD_VECTOR* pos, const FMOD_VECTOR* vel)
{
    TAVIX_CHANNEL_CALL("set3DAttributes(%s, %s)", pos ? "pos" : "null", vel ? "vel" : "null");
    TAVIX_CHANNEL_REFUSE(!FiniteVector(pos) || !FiniteVector(vel), "set3DAttributes(%s, %s)", pos ? "pos" : "null",
                         vel ? "vel" : "null");
    if (pos)
        channel.position3D = *pos;
    if (vel)
        channel.velocity3D = *vel;
    return TAVIX_CHANNEL_NOTE(access, FMOD_OK, "set3DAttributes(%s, %s)", pos ? "pos" : "null", vel ? "vel" : "null");
}

// Either output may be null when only the other is wanted.
FMOD_RESULT FMOD::Channel::get3DAttributes(FMOD_VECTOR* pos, FMOD_VECTOR* vel)
{
    TAVIX_CHANNEL_CALL("get3DAttributes()");
    if (pos)
        *pos = channel.position3D;
    if (vel)
        *vel = channel.velocity3D;
    return TAVIX_CHANNEL_NOTE(access, FMOD_OK, "get3DAttributes()");
}

// Equal distances are accepted, zero included; a maximum below the minimum, a negative minimum,
// NaN and infinity are refused.
FMOD_RESULT FMOD::Channel::set3DMinMaxDistance(float mindistance, float maxdistance)
{
    TAVIX_CHANNEL_CALL("set3DMinMaxDistance(%g, %g)", mindistance, maxdistance);
    TAVIX_CHANNEL_REFUSE(!std::isfinite(mindistance) || !std::isfinite(maxdistance) || mindistance < 0.0f ||
                             maxdistance < mindistance,
                         "set3DMinMaxDistance(%g, %g)", mindistance, maxdistance);
    channel.minDistance = mindistance;
    channel.maxDistance = maxdistance;
    return TAVIX_CHANNEL_NOTE(access, FMOD_OK, "set3DMinMaxDistance(%g, %g)", mindistance, maxdistance);
}

// A null output is skipped, not refused, unlike in the getters that return a single value.
FMOD_RESULT FMOD::Channel::get3DMinMaxDistance(float* mindistance, float* maxdistance)
{
    TAVIX_CHANNEL_CALL("get3DMinMaxDistance()");
    if (mindistance)
        *mindistance = channel.minDistance;
    if (maxdistance)
        *maxdistance = channel.maxDistance;
    return TAVIX_CHANNEL_NOTE(access, FMOD_OK, "get3DMinMaxDistance()");
}

FMOD_RESULT FMOD::Channel::set3DPanLevel(float level)
{
    TAVIX_CHANNEL_CALL("set3DPanLevel(%g)", level);
    // Written as a negated range test so that NaN, for which both comparisons are false, is
    // refused too.
    TAVIX_CHANNEL_REFUSE(!(level >= 0.0f && level <= 1.0f), "set3DPanLevel(%g)", level);
    channel.panLevel = level;
    return TAVIX_CHANNEL_NOTE(access, FMOD_OK, "set3DPanLevel(%g)", level);
}

FMOD_RESULT FMOD::Channel::get3DPanLevel(float* level)
{
    TAVIX_CHANNEL_CALL("get3DPanLevel()");
    TAVIX_CHANNEL_REFUSE(level == nullptr, "get3DPanLevel()");
    *level = channel.panLevel;
    return TAVIX_CHANNEL_NOTE(access, FMOD_OK, "get3DPanLevel()");
}

// Takes 0 to 360 with both ends included; the negated test refuses NaN as well.
FMOD_RESULT FMOD::Channel::set3DSpread(float angle)
{
    TAVIX_CHANNEL_CALL("set3DSpread(%g)", angle);
    TAVIX_CHANNEL_REFUSE(!(angle >= 0.0f && angle <= 360.0f), "set3DSpread(%g)", angle);
    channel.spread = angle;
    return TAVIX_CHANNEL_NOTE(access, FMOD_OK, "set3DSpread(%g)", angle);
}

FMOD_RESULT FMOD::Channel::get3DSpread(float* angle)
{
    TAVIX_CHANNEL_CALL("get3DSpread()");
    TAVIX_CHANNEL_REFUSE(angle == nullptr, "get3DSpread()");
    *angle = channel.spread;
    return TAVIX_CHANNEL_NOTE(access, FMOD_OK, "get3DSpread()");
}

// Accepts 0 to 5 and refuses the rest instead of clamping, so a level of 6 leaves the old one in
// place.
FMOD_RESULT FMOD::Channel::set3DDopplerLevel(float level)
{
    TAVIX_CHANNEL_CALL("set3DDopplerLevel(%g)", level);
    TAVIX_CHANNEL_REFUSE(!(level >= 0.0f && level <= 5.0f), "set3DDopplerLevel(%g)", level);
    channel.dopplerLevel = level;
    return TAVIX_CHANNEL_NOTE(access, FMOD_OK, "set3DDopplerLevel(%g)", level);
}

FMOD_RESULT FMOD::Channel::get3DDopplerLevel(float* level)
{
    TAVIX_CHANNEL_CALL("get3DDopplerLevel()");
    TAVIX_CHANNEL_REFUSE(level == nullptr, "get3DDopplerLevel()");
    *level = channel.dopplerLevel;
    return TAVIX_CHANNEL_NOTE(access, FMOD_OK, "get3DDopplerLevel()");
}

FMOD_RESULT FMOD::Channel::set3DConeSettings(float insideconeangle, float outsideconeangle, float outsidevolume)
{
    TAVIX_CHANNEL_CALL("set3DConeSettings(%g, %g, %g)", insideconeangle, outsideconeangle, outsidevolume);
    // The inner angle may not exceed the outer one: 90 and 45 are refused, 45 and 45 accepted. One
    // bad value refuses all three, and NaN fails the comparisons.
    TAVIX_CHANNEL_REFUSE(!(insideconeangle >= 0.0f && insideconeangle <= outsideconeangle &&
                           outsideconeangle <= 360.0f && outsidevolume >= 0.0f && outsidevolume <= 1.0f),
                         "set3DConeSettings(%g, %g, %g)", insideconeangle, outsideconeangle, outsidevolume);
    channel.coneInside = insideconeangle;
    channel.coneOutside = outsideconeangle;
    channel.coneOutsideVolume = outsidevolume;
    return TAVIX_CHANNEL_NOTE(access, FMOD_OK, "set3DConeSettings(%g, %g, %g)", insideconeangle, outsideconeangle, outsidevolume);
}

FMOD_RESULT FMOD::Channel::set3DConeOrientation(FMOD_VECTOR* orientation)
{
    TAVIX_CHANNEL_CALL("set3DConeOrientation()");
    // Null needs its own test because FiniteVector lets it pass. The vector is stored as given,
    // without being normalised.
    TAVIX_CHANNEL_REFUSE(orientation == nullptr || !FiniteVector(orientation), "set3DConeOrientation()");
    channel.coneOrientation = *orientation;
    return TAVIX_CHANNEL_NOTE(access, FMOD_OK, "set3DConeOrientation()");
}

// Copies the whole struct, so the caller may reuse or free its own afterwards.
FMOD_RESULT FMOD::Channel::setReverbProperties(const FMOD_REVERB_CHANNELPROPERTIES* prop)
{
    // This note may be written before the null check below, so it must cope with a null pointer
    // itself.
    TAVIX_CHANNEL_CALL("setReverbProperties(%d)", prop ? prop->Room : 0);
    TAVIX_CHANNEL_REFUSE(prop == nullptr, "setReverbProperties(null)");
    channel.reverb = *prop;
    return TAVIX_CHANNEL_NOTE(access, FMOD_OK, "setReverbProperties(%d)", prop->Room);
}

// Copies out the whole stored struct, not only the Room value that the setter's journal note
// shows.
FMOD_RESULT FMOD::Channel::getReverbProperties(FMOD_REVERB_CHANNELPROPERTIES* prop)
{
    TAVIX_CHANNEL_CALL("getReverbProperties()");
    TAVIX_CHANNEL_REFUSE(prop == nullptr, "getReverbProperties()");
    *prop = channel.reverb;
    return TAVIX_CHANNEL_NOTE(access, FMOD_OK, "getReverbProperties()");
}
