#pragma once
// The sound library layer: a software mixer behind the System, Sound,
// Channel, ChannelGroup and DSP objects the audio code calls. Every call
// returns an FMOD_RESULT (0 success) and never throws; out-parameters are
// left untouched on failure.
//
// Our choices:
// - Output: 48000 Hz stereo float, mixed in blocks of the DSP buffer length
//   (1024 frames; 4 buffers of latency for the device output). Speaker mode,
//   output channel counts, the resampler choice, reverb properties, doppler,
//   cones and spread are stored and answered, not mixed.
// - Resampling is linear. A mono sound pans with equal power (centre
//   0.7071 each side); a stereo sound pans as a balance (centre 1.0 each side).
// - 3D: a channel in FMOD_3D mode with pan level L > 0 blends its 2D pan with
//   the listener-relative direction (left-handed: +x right, +y up, +z
//   forward) by L, and its volume with the rolloff callback's attenuation
//   (1 without a callback) by L; the callback is asked only above level 0.
// - Voices: init's channel count is the number of virtual voices; with all
//   taken playSound answers 10 (nothing is stolen). Of the unpaused channels
//   the setSoftwareChannels (default 32) most important are mixed: lower
//   priority number first, then the earlier start; the others run silent and
//   advance.
// - Channel handles are generation-checked values, not pointers: a channel
//   that ended answers 36 and no freed memory is touched.
// - The unit graph: each group has a head unit (getDSPHead) above a mix unit
//   that its channels and child groups' heads feed; addDSP makes the unit the
//   head's input 0 over the head's former inputs. The master head's output 0
//   is the root unit the output reads.
// - Opening (createSound): a name is read through the extended info's file
//   callbacks, else setFileSystem's, else the engine's FileAccessor; memory
//   (FMOD_OPENMEMORY copied, FMOD_OPENMEMORY_POINT in place) is length bytes.
//   The file offset and length confine the codec to that byte range. Codecs
//   (SoundLibraryCodec.h): the registered ones, then WAV (PCM8/16, float)
//   and MPEG (libmpg123); FMOD_OPENRAW is headerless PCM described by the
//   extended info. A suggested type tries that codec only (25 when it
//   refuses or none reads it: trackers and Ogg answer 25). Samples are
//   decoded whole at open (sample data memory type 4); user PCM
//   (FMOD_OPENUSER) samples read their length at creation. Compressed
//   samples keep their encoded bytes (type 4, one block for a container and
//   its sub-sounds; in-place memory stays the caller's): each channel that
//   plays one takes a decoder (the codec opened again on those bytes, and a
//   ring of type 2) from the System's pool, where an ended channel leaves it
//   for the sound's next play, and the mixer decodes ahead inline; they play
//   forwards. Compressed samples of three or more channels are decoded whole
//   and folded to stereo like samples.
// - Streams (files and user PCM) keep their source open and read ahead into
//   a ring of decoded frames (memory type 2; a file's reads go through a
//   stream file buffer of setStreamBufferSize bytes, type 1), a piece at a
//   time (the decode buffer size for user PCM, else 100 ms), on the stream
//   thread ("SoundStream"; in pull mode inside pull, before each block, and
//   update) with no lock held. A file stream's open reads its first piece;
//   a user stream's first piece comes from the worker, and playSound answers
//   54 until it is there. A read answering 54 is asked again later: the
//   channel plays silence meanwhile and its position waits. Streams play
//   forwards (sources of three to eight channels folded to stereo a piece
//   at a time, as samples are at open), on one channel at a time (a second play
//   ends the first; a file stream played again starts over); a stream
//   channel's setPosition is taken by the worker (54 while one waits). The
//   sub-sounds of a stream opened in the background stay loading (state 1)
//   until the worker has their first piece.
// - FMOD_NONBLOCKING returns the sound at once in state 1 (loading); the
//   loading thread opens it (in pull mode the next System::update does), with
//   no lock held, so file and PCM callbacks may call back in; playSound
//   answers 54 until it is ready.
//
// Threads: every call may come from any thread; one lock per System guards
// its state. Unit reads and the rolloff callback run on the mixer thread
// (SDL's audio thread, our own for the null and WAV outputs, the caller's in
// pull mode) with that lock held, so they may call back in (the lock is
// recursive); Channel::getUserData and DSP::getUserData take no lock. End
// callbacks run on the calling thread, with no lock held, inside
// System::update (channels that ended in the mix) and inside Channel::stop.
// Mixing allocates nothing; every block the layer allocates comes from the
// memory callbacks (FMOD_Memory_Initialize), by default the engine's
// allocator under the "FMOD" labels.

#include "Runtime/Platform/FMOD/SoundLibraryCodec.h"
#include "Runtime/Platform/FMOD/SoundLibraryTypes.h"

// Installs the memory callbacks (all three, or none for the defaults).
// Allowed only while no System exists (else 32).
FMOD_RESULT FMOD_Memory_Initialize(FMOD_MEMORY_ALLOCCALLBACK alloc, FMOD_MEMORY_REALLOCCALLBACK realloc,
                                   FMOD_MEMORY_FREECALLBACK free);

namespace FMOD
{
FMOD_RESULT System_Create(System** system);
// Debug output level; stored only (the layer prints nothing).
FMOD_RESULT Debug_SetLevel(unsigned int level);

class System
{
public:
    FMOD_RESULT release();

    // Before init.
    FMOD_RESULT setOutput(FMOD_OUTPUTTYPE output);
    FMOD_RESULT getOutput(FMOD_OUTPUTTYPE* output);
    // The device output (and auto-detection) lists SDL's devices, 0 when it
    // lists none; the null, WAV and pull outputs have one driver each.
    FMOD_RESULT getNumDrivers(int* numdrivers);
    FMOD_RESULT getDriverInfo(int id, char* name, int namelen, FMOD_GUID* guid);
    FMOD_RESULT getDriverCaps(int id, FMOD_CAPS* caps, int* controlpaneloutputrate,
                              FMOD_SPEAKERMODE* controlpanelspeakermode);
    // Also while running: the device output reopens on the new driver (60
    // when it cannot; the output then stays closed until a driver opens).
    FMOD_RESULT setDriver(int driver);
    FMOD_RESULT getDriver(int* driver);
    FMOD_RESULT setSpeakerMode(FMOD_SPEAKERMODE speakermode);
    FMOD_RESULT getSpeakerMode(FMOD_SPEAKERMODE* speakermode);
    FMOD_RESULT setDSPBufferSize(unsigned int bufferlength, int numbuffers);
    FMOD_RESULT getDSPBufferSize(unsigned int* bufferlength, int* numbuffers);
    // Rates outside 8000-192000 answer 37.
    FMOD_RESULT setSoftwareFormat(int samplerate, FMOD_SOUND_FORMAT format, int numoutputchannels,
                                  int maxinputchannels, FMOD_DSP_RESAMPLER resamplemethod);
    FMOD_RESULT getSoftwareFormat(int* samplerate, FMOD_SOUND_FORMAT* format, int* numoutputchannels,
                                  int* maxinputchannels, FMOD_DSP_RESAMPLER* resamplemethod, int* bits);
    FMOD_RESULT setSoftwareChannels(int numsoftwarechannels);
    FMOD_RESULT getSoftwareChannels(int* numsoftwarechannels);

    // maxchannels (1-4095) virtual voices. The WAV output writes the file
    // named by extradriverdata (a path).
    FMOD_RESULT init(int maxchannels, FMOD_INITFLAGS flags, void* extradriverdata);
    // Stops every channel (end callbacks run), closes the output, frees the
    // master group; groups, units and sounds made by the caller stay until
    // released. init may follow.
    FMOD_RESULT close();
    // Per frame: end callbacks of channels that ended, device-list checks.
    FMOD_RESULT update();

    FMOD_RESULT setCallback(FMOD_SYSTEM_CALLBACK callback);
    FMOD_RESULT set3DRolloffCallback(FMOD_3D_ROLLOFFCALLBACK callback);
    FMOD_RESULT set3DSettings(float dopplerscale, float distancefactor, float rolloffscale);
    FMOD_RESULT get3DSettings(float* dopplerscale, float* distancefactor, float* rolloffscale);
    // One listener (index 0); null vectors are left as they are.
    FMOD_RESULT set3DListenerAttributes(int listener, const FMOD_VECTOR* pos, const FMOD_VECTOR* vel,
                                        const FMOD_VECTOR* forward, const FMOD_VECTOR* up);
    FMOD_RESULT get3DListenerAttributes(int listener, FMOD_VECTOR* pos, FMOD_VECTOR* vel, FMOD_VECTOR* forward,
                                        FMOD_VECTOR* up);

    FMOD_RESULT getMasterChannelGroup(ChannelGroup** channelgroup);
    FMOD_RESULT createChannelGroup(const char* name, ChannelGroup** channelgroup);
    // exinfo may be null for files. Safe from any thread.
    FMOD_RESULT createSound(const char* name_or_data, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo, Sound** sound);
    FMOD_RESULT createStream(const char* name_or_data, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo, Sound** sound);
    // The file callbacks every open by name uses (all four, or none for the
    // engine's files); blockalign is stored only.
    FMOD_RESULT setFileSystem(FMOD_FILE_OPENCALLBACK useropen, FMOD_FILE_CLOSECALLBACK userclose,
                              FMOD_FILE_READCALLBACK userread, FMOD_FILE_SEEKCALLBACK userseek, int blockalign);
    // Tried before the built-in codecs, lower priority first. The description
    // is copied.
    FMOD_RESULT registerCodec(FMOD_CODEC_DESCRIPTION* description, unsigned int* handle, unsigned int priority);
    // Stored and answered.
    FMOD_RESULT setStreamBufferSize(unsigned int filebuffersize, FMOD_TIMEUNIT filebuffersizetype);
    FMOD_RESULT getStreamBufferSize(unsigned int* filebuffersize, FMOD_TIMEUNIT* filebuffersizetype);
    FMOD_RESULT createDSP(FMOD_DSP_DESCRIPTION* description, DSP** dsp);
    // The library's built-in units are not provided: 80.
    FMOD_RESULT createDSPByType(FMOD_DSP_TYPE type, DSP** dsp);
    // channelid FMOD_CHANNEL_FREE only. 10 when every virtual voice is taken.
    FMOD_RESULT playSound(FMOD_CHANNELINDEX channelid, Sound* sound, bool paused, Channel** channel);
    // The unit generates at the output rate (its inputs, if any, feed it).
    FMOD_RESULT playDSP(FMOD_CHANNELINDEX channelid, DSP* dsp, bool paused, Channel** channel);
    // Frames mixed since init.
    FMOD_RESULT getDSPClock(unsigned int* hi, unsigned int* lo);
    FMOD_RESULT getChannelsPlaying(int* channels);

    // Pull mode (FMOD_OUTPUTTYPE_PULL) only, else 80: mixes frames frames of
    // interleaved stereo into out (null: mixed and discarded); the DSP clock
    // moves by frames.
    FMOD_RESULT pull(float* out, unsigned int frames);

    FMOD_RESULT setUserData(void* userdata);
    FMOD_RESULT getUserData(void** userdata);

protected:
    System() = default;
    ~System() = default;
};

class Sound
{
public:
    // Stops its channels first (their end callbacks run); a container
    // releases its sub-sounds. A sound still opening is released when its
    // open ends.
    FMOD_RESULT release();
    // state: 0 ready, 1 loading, 2 failed. percentbuffered, starving may be null.
    FMOD_RESULT getOpenState(FMOD_OPENSTATE* openstate, unsigned int* percentbuffered, bool* starving);
    FMOD_RESULT getNumSubSounds(int* numsubsounds);
    FMOD_RESULT getSubSound(int index, Sound** subsound);
    FMOD_RESULT getSubSoundParent(Sound** parentsound);
    FMOD_RESULT getName(char* name, int namelen);
    // Sync points, kept in order of their offset; name may be null.
    FMOD_RESULT addSyncPoint(unsigned int offset, FMOD_TIMEUNIT offsettype, const char* name, FMOD_SYNCPOINT** point);
    FMOD_RESULT getNumSyncPoints(int* numsyncpoints);
    FMOD_RESULT getSyncPoint(int index, FMOD_SYNCPOINT** point);
    FMOD_RESULT getSyncPointInfo(FMOD_SYNCPOINT* point, char* name, int namelen, unsigned int* offset,
                                 FMOD_TIMEUNIT offsettype);
    FMOD_RESULT getLength(unsigned int* length, FMOD_TIMEUNIT lengthtype);
    // The loop runs from loopstart to loopend, both included.
    FMOD_RESULT setLoopPoints(unsigned int loopstart, FMOD_TIMEUNIT loopstarttype, unsigned int loopend,
                              FMOD_TIMEUNIT loopendtype);
    FMOD_RESULT getLoopPoints(unsigned int* loopstart, FMOD_TIMEUNIT loopstarttype, unsigned int* loopend,
                              FMOD_TIMEUNIT loopendtype);
    FMOD_RESULT getDefaults(float* frequency, int* priority);
    FMOD_RESULT getFormat(FMOD_SOUND_FORMAT* format, int* channels, int* bits);
    FMOD_RESULT getMode(FMOD_MODE* mode);
    FMOD_RESULT setUserData(void* userdata);
    FMOD_RESULT getUserData(void** userdata);
    FMOD_RESULT getSystemObject(System** system);

protected:
    Sound() = default;
    ~Sound() = default;
};

class Channel
{
public:
    FMOD_RESULT stop();
    FMOD_RESULT isPlaying(bool* isplaying);
    FMOD_RESULT setPaused(bool paused);
    FMOD_RESULT getPaused(bool* paused);
    FMOD_RESULT setVolume(float volume); // 0 or more
    FMOD_RESULT getVolume(float* volume);
    FMOD_RESULT setMute(bool mute);
    FMOD_RESULT getMute(bool* mute);
    FMOD_RESULT setPan(float pan); // clamped to -1..1
    FMOD_RESULT getPan(float* pan);
    FMOD_RESULT setFrequency(float frequency); // Hz; negative plays backwards
    FMOD_RESULT getFrequency(float* frequency);
    FMOD_RESULT setPriority(int priority); // 0 (most important) .. 256
    FMOD_RESULT getPriority(int* priority);
    // Loop bits (FMOD_LOOP_OFF, FMOD_LOOP_NORMAL) and FMOD_2D / FMOD_3D.
    FMOD_RESULT setMode(FMOD_MODE mode);
    FMOD_RESULT getMode(FMOD_MODE* mode);
    FMOD_RESULT setPosition(unsigned int position, FMOD_TIMEUNIT postype);
    FMOD_RESULT getPosition(unsigned int* position, FMOD_TIMEUNIT postype);
    // Types 1-3 act on their exact sample of the DSP clock: start (silent and
    // held until then), end (the channel ends), pause (it pauses).
    FMOD_RESULT setDelay(FMOD_DELAYTYPE delaytype, unsigned int delayhi, unsigned int delaylo);
    FMOD_RESULT getDelay(FMOD_DELAYTYPE delaytype, unsigned int* delayhi, unsigned int* delaylo);
    FMOD_RESULT setChannelGroup(ChannelGroup* channelgroup); // null: the master group
    FMOD_RESULT getChannelGroup(ChannelGroup** channelgroup);
    FMOD_RESULT setCallback(FMOD_CHANNEL_CALLBACK callback);
    FMOD_RESULT setUserData(void* userdata);
    FMOD_RESULT getUserData(void** userdata);
    FMOD_RESULT getCurrentSound(Sound** sound);
    FMOD_RESULT getIndex(int* index);

    FMOD_RESULT set3DAttributes(const FMOD_VECTOR* pos, const FMOD_VECTOR* vel);
    FMOD_RESULT get3DAttributes(FMOD_VECTOR* pos, FMOD_VECTOR* vel);
    FMOD_RESULT set3DMinMaxDistance(float mindistance, float maxdistance);
    FMOD_RESULT get3DMinMaxDistance(float* mindistance, float* maxdistance);
    FMOD_RESULT set3DPanLevel(float level); // 0..1
    FMOD_RESULT get3DPanLevel(float* level);
    FMOD_RESULT set3DSpread(float angle); // 0..360
    FMOD_RESULT get3DSpread(float* angle);
    FMOD_RESULT set3DDopplerLevel(float level); // 0..5
    FMOD_RESULT get3DDopplerLevel(float* level);
    FMOD_RESULT set3DConeSettings(float insideconeangle, float outsideconeangle, float outsidevolume);
    FMOD_RESULT set3DConeOrientation(FMOD_VECTOR* orientation);
    FMOD_RESULT setReverbProperties(const FMOD_REVERB_CHANNELPROPERTIES* prop);
    FMOD_RESULT getReverbProperties(FMOD_REVERB_CHANNELPROPERTIES* prop);

protected:
    Channel() = default;
    ~Channel() = default;
};

class ChannelGroup
{
public:
    // The master group is the System's (37). Channels and child groups move
    // to the master group; the group's units are detached.
    FMOD_RESULT release();
    // Moves the child under this group (37 when it would make a loop).
    FMOD_RESULT addGroup(ChannelGroup* group);
    FMOD_RESULT getParentGroup(ChannelGroup** group);
    FMOD_RESULT getNumGroups(int* numgroups);
    FMOD_RESULT getGroup(int index, ChannelGroup** group);
    FMOD_RESULT setVolume(float volume); // 0 or more; multiplies down the tree
    FMOD_RESULT getVolume(float* volume);
    FMOD_RESULT setMute(bool mute);
    FMOD_RESULT getMute(bool* mute);
    // Detaches the unit, then makes it the head's input 0 over the head's
    // former inputs. connection is set to null.
    FMOD_RESULT addDSP(DSP* dsp, DSPConnection** connection);
    FMOD_RESULT getDSPHead(DSP** dsp);
    FMOD_RESULT getName(char* name, int namelen);
    FMOD_RESULT getNumChannels(int* numchannels);

protected:
    ChannelGroup() = default;
    ~ChannelGroup() = default;
};

class DSP
{
public:
    // Detaches the unit, stops a channel playing it, runs its release
    // callback and frees it. A group's own units answer 37.
    FMOD_RESULT release();
    FMOD_RESULT getInput(int index, DSP** input, DSPConnection** inputconnection);
    FMOD_RESULT getOutput(int index, DSP** output, DSPConnection** outputconnection);
    FMOD_RESULT getNumInputs(int* numinputs);
    FMOD_RESULT getNumOutputs(int* numoutputs);
    // 37 when it would make a loop.
    FMOD_RESULT addInput(DSP* target, DSPConnection** connection);
    FMOD_RESULT disconnectFrom(DSP* target);
    FMOD_RESULT disconnectAll(bool inputs, bool outputs);
    // Takes the unit out of the graph, connecting its inputs to its outputs.
    FMOD_RESULT remove();
    FMOD_RESULT setBypass(bool bypass);
    FMOD_RESULT getBypass(bool* bypass);
    FMOD_RESULT setUserData(void* userdata);
    FMOD_RESULT getUserData(void** userdata);
    FMOD_RESULT getInfo(char* name, unsigned int* version, int* channels, int* configwidth, int* configheight);
    FMOD_RESULT setParameter(int index, float value);
    FMOD_RESULT getParameter(int index, float* value, char* valuestr, int valuestrlen);
    FMOD_RESULT getNumParameters(int* numparams);
    FMOD_RESULT reset();
    FMOD_RESULT getSystemObject(System** system);

protected:
    DSP() = default;
    ~DSP() = default;
};
}

// Our own addition: a channel started with its first settings in one locked
// step instead of seven calls (an engine play makes them all).
struct SoundLibraryPlaySetup
{
    void* userData = nullptr;
    FMOD_CHANNEL_CALLBACK callback = nullptr;
    float volume = 1.0f;
    float pitch = 1.0f; // the channel's frequency = pitch x the sound's
    bool paused = true;
    // Out: the channel's frequency as played, and what setVolume and
    // setFrequency answered.
    float baseFrequency = 0.0f;
    FMOD_RESULT volumeResult = FMOD_OK;
    FMOD_RESULT frequencyResult = FMOD_OK;
};

// Equals playSound(FMOD_CHANNEL_FREE, sound, true, channel) and, when that
// succeeds, on the new channel: setUserData(userData), setCallback(callback),
// getFrequency(&baseFrequency), setVolume(volume), setFrequency(pitch x
// baseFrequency), setPaused(paused); the journal records those calls. The
// result is playSound's.
FMOD_RESULT SoundLibraryPlaySetUp(FMOD::System* system, FMOD::Sound* sound, SoundLibraryPlaySetup* setup,
                                  FMOD::Channel** channel);
