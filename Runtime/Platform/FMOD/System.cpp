// The System: settings, start-up and close, per-frame update, object
// creation and play.
#include <cmath>
#include <cstring>

#include "Runtime/Platform/FMOD/SoundLibraryInternal.h"
#include "Runtime/Platform/FMOD/SoundLibraryJournal.h"

namespace SoundLibrary
{
// Raised once a System holds a registry entry and lowered at the end of release, after the object
// is deleted.
std::atomic<int> g_LiveSystems{0};
// A System's index here becomes its registryIndex and is part of each channel handle. An entry is
// claimed by compare-exchange in System_Create and set back to null in release before the object
// is deleted.
std::atomic<SystemImpl*> g_Registry[kMaxSystems];

namespace
{
// One counter serves the channels of all Systems, so two plays get the same generation only after
// the 32-bit count has wrapped. It starts at 1 because 0 marks a free slot.
std::atomic<uint32_t> g_NextGeneration{1};
unsigned int g_DebugLevel = 0;

SystemImpl* Impl(FMOD::System* system)
{
    return static_cast<SystemImpl*>(system);
}

// Gives each new channel its stamp. With the counter at 0xFFFFFFFF the call returns that value and
// the counter wraps to 0; the next call fetches 0, drops it and returns 1.
uint32_t NextGeneration()
{
    uint32_t generation = g_NextGeneration.fetch_add(1);
    if (generation == 0) // wrapped: 0 marks a free slot
        generation = g_NextGeneration.fetch_add(1);
    return generation;
}
}

// Packs a channel's identity into a number shaped like a pointer; it is not the address of a
// ChannelSlot and must not be read through. The generation fills the upper 32 bits, the registry
// index starts at bit 24 and slot + 1 sits below. Generation 5, registry index 1 and slot 2 give
// 0x0000000501000003. init allows at most 4095 channels, so slot + 1 stays clear of the index
// bits.
FMOD::Channel* MakeChannelHandle(const SystemImpl* system, int slot)
{
    const uint64_t generation = system->slots[slot].generation.load(std::memory_order_relaxed);
    const uint64_t value = (generation << 32) | (static_cast<uint64_t>(system->registryIndex) << 24) |
                           static_cast<uint64_t>(slot + 1);
    return reinterpret_cast<FMOD::Channel*>(static_cast<uintptr_t>(value));
}


// Empties a slot without running its end callback; StopChannelNow is the way to end a channel that
// may have one. The caller holds the System's lock.
void FreeChannel(SystemImpl* system, int slot)
{
    ChannelSlot& channel = system->slots[slot];
    // The unit's back link is cleared only while it still names this slot, so a unit that already
    // plays elsewhere keeps its newer link.
    if (channel.unit != nullptr && channel.unit->playingSlot == slot)
        channel.unit->playingSlot = -1;
    DetachDecoder(system, slot);
    // NextGeneration never returns 0, so from here on no handle made for this channel matches the
    // slot.
    channel.generation.store(0, std::memory_order_release);
    channel.userData.store(nullptr, std::memory_order_relaxed);
    channel.state = kChannelFree;
    channel.sound = nullptr;
    channel.unit = nullptr;
    channel.callback = nullptr;
}

// Ends a channel at once: without a callback the slot is simply freed, otherwise the callback runs
// first with the lock released. The caller must hold the lock and, on return, must not rely on
// what it read before: the callback may have started or stopped channels or closed the System.
void StopChannelNow(SystemImpl* system, int slot)
{
    ChannelSlot& channel = system->slots[slot];
    // A callback that stops its own channel arrives here with the state at kChannelEnding and
    // returns, so the callback runs once and does not recurse.
    if (channel.state == kChannelEnding || channel.state == kChannelFree)
        return;
    const FMOD_CHANNEL_CALLBACK callback = channel.callback;
    if (callback == nullptr)
    {
        FreeChannel(system, slot);
        return;
    }
    // The handle stays valid while its callback runs, so the callback can
    // read the user data; the engine calls back in, so no lock is held.
    channel.state = kChannelEnding;
    // Remembered across the unlocked stretch. If the slot was freed and reused meanwhile, its
    // generation differs and the new channel is left alone.
    const uint32_t generation = channel.generation.load(std::memory_order_relaxed);
    FMOD::Channel* handle = MakeChannelHandle(system, slot);
    system->lock.Unlock();
    callback(reinterpret_cast<FMOD_CHANNEL*>(handle), FMOD_CHANNEL_CALLBACKTYPE_END, nullptr, nullptr);
    system->lock.Lock();
    // The callback may have closed (and even restarted) the System.
    if (system->slots != nullptr && slot < system->maxChannels &&
        system->slots[slot].generation.load() == generation)
        FreeChannel(system, slot);
}

// Ends every channel that plays the given sound or the given unit; a caller passes null for the
// one it does not mean.
void StopChannelsOf(SystemImpl* system, const SoundImpl* sound, const UnitImpl* unit)
{
    // The array and its length are read afresh on every turn because StopChannelNow can let a
    // callback close the System, which sets slots to null and maxChannels to 0.
    for (int i = 0; system->slots != nullptr && i < system->maxChannels; ++i)
    {
        const ChannelSlot& channel = system->slots[i];
        if (channel.state == kChannelFree)
            continue;
        // The null tests matter: a channel playing a unit has a null sound and one playing a sound
        // has a null unit, so a bare comparison with a null argument would match the wrong
        // channels.
        if ((sound != nullptr && channel.sound == sound) || (unit != nullptr && channel.unit == unit))
            StopChannelNow(system, i);
    }
}
}

using namespace SoundLibrary;

namespace
{
// Range checks alone let NaN through, since NaN < 0 and NaN <= 0 are both false; set3DSettings
// therefore tests this first.
bool Finite(float value)
{
    return std::isfinite(value);
}

// Starts the mixer's objects: channel slots, the root unit and the master
// group. The output opens afterwards.
FMOD_RESULT StartMixer(SystemImpl* system, int maxChannels)
{
    // A failure anywhere in this function returns with the work half done. init then calls
    // StopMixer, which accepts members that are still null.
    system->slots = static_cast<ChannelSlot*>(Allocate(sizeof(ChannelSlot) * maxChannels, FMOD_MEMORY_NORMAL));
    system->voiceOrder = static_cast<int*>(Allocate(sizeof(int) * maxChannels, FMOD_MEMORY_NORMAL));
    system->endedChannels = static_cast<int*>(Allocate(sizeof(int) * maxChannels, FMOD_MEMORY_NORMAL));
    if (!system->slots || !system->voiceOrder || !system->endedChannels)
        return FMOD_ERR_MEMORY;
    for (int i = 0; i < maxChannels; ++i)
        new (&system->slots[i]) ChannelSlot();
    // Set only after every slot has been constructed, because StopMixer runs the destructor on
    // exactly maxChannels slots. If an allocation above failed, the count has not been raised and
    // no raw memory is destroyed.
    system->maxChannels = maxChannels;
    system->dspClock = 0;
    system->root = CreateUnit(system, kUnitRoot, "Output");
    if (system->root == nullptr)
        return FMOD_ERR_MEMORY;
    // Units made before init get their buffers now.
    for (int i = 0; i < system->units.count; ++i)
        if (!AllocateUnitBuffers(system, system->units.items[i]))
            return FMOD_ERR_MEMORY;
    system->master = CreateGroup(system, "FMOD master group", nullptr);
    if (system->master == nullptr)
        return FMOD_ERR_MEMORY;
    // Groups made before init hang under the master group.
    for (int i = 0; i < system->groups.count; ++i)
    {
        // Only groups without a parent move; a group below another one comes along with its
        // parent. The master has no parent either and is skipped, or it would be hung under
        // itself.
        GroupImpl* group = system->groups.items[i];
        if (group != system->master && group->parent == nullptr)
            SetGroupParent(group, system->master);
    }
    return FMOD_OK;
}

// Undoes StartMixer, both for close and for an init that failed midway, so each part is checked or
// may be null. Groups and units made by the caller outlive it and are picked up again by the next
// init.
void StopMixer(SystemImpl* system)
{
    if (system->master != nullptr)
    {
        // Caller-made groups stay, detached, until released.
        while (system->master->children.count > 0)
        {
            // Item 0 is taken each time because RemoveAt(0) shortens the list. Setting parent to
            // null is what makes the next StartMixer hang the group under the new master.
            GroupImpl* child = system->master->children.items[0];
            DisconnectUnit(child->head, false, true);
            child->parent = nullptr;
            system->master->children.RemoveAt(0);
        }
        DestroyGroup(system->master);
        system->master = nullptr;
    }
    if (system->root != nullptr)
    {
        DisconnectUnit(system->root, true, true);
        DestroyUnit(system->root);
        system->root = nullptr;
    }
    // The units still listed lose just their buffers here; StartMixer allocates them again when
    // the System is next started.
    for (int i = 0; i < system->units.count; ++i)
        FreeUnitBuffers(system->units.items[i]);
    if (system->slots != nullptr)
    {
        // The slots were built with placement new in raw memory, so their destructors have to be
        // called by hand before the memory is freed.
        for (int i = 0; i < system->maxChannels; ++i)
            system->slots[i].~ChannelSlot();
    }
    Free(system->slots, FMOD_MEMORY_NORMAL);
    Free(system->voiceOrder, FMOD_MEMORY_NORMAL);
    Free(system->endedChannels, FMOD_MEMORY_NORMAL);
    // StopChannelNow and StopChannelsOf read a null slots pointer as a sign that the System was
    // closed during a callback.
    system->slots = nullptr;
    system->voiceOrder = nullptr;
    system->endedChannels = nullptr;
    system->maxChannels = 0;
}

// Returns the lowest free index, or -1 when there is none. A channel that has ended but whose
// callback has not finished still counts as taken.
int FindFreeSlot(SystemImpl* system)
{
    for (int i = 0; i < system->maxChannels; ++i)
        if (system->slots[i].state == kChannelFree)
            return i;
    return -1;
}

// Claims a slot and returns it to its starting settings; no playing channel is pushed out, so a
// full table gives -1. The caller still has to fill in the sound or the unit before it releases
// the lock.
int TakeSlot(SystemImpl* system, GroupImpl* group, bool paused)
{
    const int slot = FindFreeSlot(system);
    if (slot < 0)
        return -1;
    ChannelSlot& channel = system->slots[slot];
    channel.ResetSettings();
    channel.userData.store(nullptr, std::memory_order_relaxed);
    channel.state = kChannelPlaying;
    channel.group = group;
    channel.paused = paused;
    // Grows with every play, so of two channels the one with the larger number started later.
    channel.startOrder = ++system->startCounter;
    // Stored last and with release order, so a thread that acquires the new generation also sees
    // the cleared user data rather than that of the slot's earlier channel.
    channel.generation.store(NextGeneration(), std::memory_order_release);
    return slot;
}
}

// Builds the object first and then claims the first empty registry entry for it. When all
// kMaxSystems entries are taken, the object is deleted again and the result is FMOD_ERR_MEMORY;
// the caller's pointer is written only on success.
FMOD_RESULT FMOD::System_Create(System** system)
{
    if (system == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    SystemImpl* created = NewObject<SystemImpl>();
    if (created == nullptr)
        return FMOD_ERR_MEMORY;
    for (int i = 0; i < kMaxSystems; ++i)
    {
        // Must be reset on every turn: a failed compare-exchange writes the pointer it found into
        // expected, and the next try would then compare against that instead of null.
        SystemImpl* expected = nullptr;
        if (g_Registry[i].compare_exchange_strong(expected, created))
        {
            created->registryIndex = i;
            g_LiveSystems.fetch_add(1);
            *system = created;
            return FMOD_OK;
        }
    }
    DeleteObject(created);
    return FMOD_ERR_MEMORY;
}

FMOD_RESULT FMOD::Debug_SetLevel(unsigned int level)
{
    g_DebugLevel = level;
    return FMOD_OK;
}

// Closes the System first, so end callbacks run while the sounds, groups and units they may refer
// to still exist, and then takes down what the caller left unreleased.
FMOD_RESULT FMOD::System::release()
{
    SystemImpl* system = Impl(this);
    close();
    {
        // The inner scope drops the lock before DeleteObject, since the mutex is a member of the
        // object being deleted.
        Mutex::AutoLock guard(system->lock);
        // Each loop takes item 0 until the list is empty, so it depends on the release or destroy
        // call removing that item from the list.
        while (system->sounds.count > 0)
            static_cast<FMOD::Sound*>(system->sounds.items[0])->release();
        while (system->groups.count > 0)
            DestroyGroup(system->groups.items[0]);
        while (system->units.count > 0)
        {
            UnitImpl* unit = system->units.items[0];
            DisconnectUnit(unit, true, true);
            // Only units from createDSP carry a caller's description. Their release callback runs
            // once the unit is disconnected but before it is destroyed, so its state can still be
            // used.
            if (unit->kind == kUnitUser && unit->description.release != nullptr)
                unit->description.release(&unit->state);
            DestroyUnit(unit);
        }
        for (int i = 0; i < system->codecs.count; ++i)
            DeleteObject(system->codecs.items[i]);
        system->codecs.Release();
        system->pendingOpens.Release();
        system->streams.Release();
        system->idleDecoders.Release();
        system->groups.Release();
        system->units.Release();
        system->sounds.Release();
        ReleaseOutputState(system);
    }
    // The entry is emptied before the object goes, so a lookup by registry index does not find a
    // deleted System.
    g_Registry[system->registryIndex].store(nullptr, std::memory_order_release);
    DeleteObject(system);
    g_LiveSystems.fetch_sub(1);
    return FMOD_OK;
}

// For settings that are fixed once the System runs. It declares the guard in the function's own
// scope, so the lock is held from the check to the write that follows and init cannot slip in
// between. Use it as a plain statement in a function body, not under an if without braces.
#define TAVIX_BEFORE_INIT(system)         \
    Mutex::AutoLock guard((system)->lock); \
    if ((system)->initialised)             \
        return FMOD_ERR_INITIALIZED;

FMOD_RESULT FMOD::System::setOutput(FMOD_OUTPUTTYPE output)
{
    SystemImpl* system = Impl(this);
    TAVIX_BEFORE_INIT(system);
    if (output < FMOD_OUTPUTTYPE_AUTODETECT || output > FMOD_OUTPUTTYPE_PULL)
        return FMOD_ERR_INVALID_PARAM;
    system->output = output;
    // A driver index has meaning only within one output type, so changing the type goes back to
    // the first driver.
    system->driver = 0;
    return FMOD_OK;
}

// Before init this gives the type that was asked for, afterwards the type in activeOutput. The
// driver calls below choose in the same way.
FMOD_RESULT FMOD::System::getOutput(FMOD_OUTPUTTYPE* output)
{
    SystemImpl* system = Impl(this);
    if (output == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    Mutex::AutoLock guard(system->lock);
    *output = system->initialised ? system->activeOutput : system->output;
    return FMOD_OK;
}

FMOD_RESULT FMOD::System::getNumDrivers(int* numdrivers)
{
    SystemImpl* system = Impl(this);
    if (numdrivers == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    Mutex::AutoLock guard(system->lock);
    *numdrivers = CountDrivers(system, system->initialised ? system->activeOutput : system->output);
    return FMOD_OK;
}

// Both results are optional. The id counts within the current output type, and an id without a
// driver gives FMOD_ERR_INVALID_PARAM.
FMOD_RESULT FMOD::System::getDriverInfo(int id, char* name, int namelen, FMOD_GUID* guid)
{
    SystemImpl* system = Impl(this);
    Mutex::AutoLock guard(system->lock);
    const FMOD_OUTPUTTYPE output = system->initialised ? system->activeOutput : system->output;
    char driverName[256];
    if (id < 0 || !DriverName(system, output, id, driverName, sizeof(driverName)))
        return FMOD_ERR_INVALID_PARAM;
    if (name != nullptr && namelen > 0)
    {
        // strncpy adds no terminator when it cuts a name, so one is written by hand in the last
        // place: with namelen 4, "Speakers" becomes "Spe".
        strncpy(name, driverName, static_cast<size_t>(namelen) - 1);
        name[namelen - 1] = '\0';
    }
    if (guid != nullptr)
    {
        // Stable per device name: two 64-bit FNV-1a hashes of it.
        uint64_t halves[2] = {0xcbf29ce484222325ull, 0x84222325cbf29ce4ull};
        // Both halves hash the same bytes from different starting values. The id depends on
        // nothing but the name, so two devices with the same name get the same GUID.
        for (uint64_t& half : halves)
            for (const char* c = driverName; *c; ++c)
                half = (half ^ static_cast<uint8_t>(*c)) * 0x100000001b3ull;
        static_assert(sizeof(halves) == sizeof(FMOD_GUID), "a GUID is 16 bytes");
        memcpy(guid, halves, sizeof(FMOD_GUID));
    }
    return FMOD_OK;
}

// The answer is the same for every valid id: no capabilities, 48000 and stereo. The device itself
// is not asked.
FMOD_RESULT FMOD::System::getDriverCaps(int id, FMOD_CAPS* caps, int* controlpaneloutputrate,
                                        FMOD_SPEAKERMODE* controlpanelspeakermode)
{
    SystemImpl* system = Impl(this);
    Mutex::AutoLock guard(system->lock);
    const FMOD_OUTPUTTYPE output = system->initialised ? system->activeOutput : system->output;
    if (id < 0 || id >= CountDrivers(system, output))
        return FMOD_ERR_INVALID_PARAM;
    if (caps)
        *caps = FMOD_CAPS_NONE;
    if (controlpaneloutputrate)
        *controlpaneloutputrate = 48000;
    if (controlpanelspeakermode)
        *controlpanelspeakermode = FMOD_SPEAKERMODE_STEREO;
    return FMOD_OK;
}

// Before init the index is only stored, to be used when the output opens; on a running System the
// output is reopened on the new driver.
FMOD_RESULT FMOD::System::setDriver(int driver)
{
    SystemImpl* system = Impl(this);
    Mutex::AutoLock guard(system->lock);
    const FMOD_OUTPUTTYPE output = system->initialised ? system->activeOutput : system->output;
    const int count = CountDrivers(system, output);
    // With three drivers 0 to 2 are accepted. With none, 0 still is, so choosing the default works
    // on a machine without a device.
    if (driver < 0 || (count > 0 && driver >= count) || (count == 0 && driver != 0))
        return FMOD_ERR_INVALID_PARAM;
    if (!system->initialised)
    {
        system->driver = driver;
        return FMOD_OK;
    }
    return ReopenDriver(system, driver);
}

FMOD_RESULT FMOD::System::getDriver(int* driver)
{
    SystemImpl* system = Impl(this);
    if (driver == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    Mutex::AutoLock guard(system->lock);
    *driver = system->driver;
    return FMOD_OK;
}

FMOD_RESULT FMOD::System::setSpeakerMode(FMOD_SPEAKERMODE speakermode)
{
    SystemImpl* system = Impl(this);
    TAVIX_BEFORE_INIT(system);
    if (speakermode < FMOD_SPEAKERMODE_RAW || speakermode > FMOD_SPEAKERMODE_PROLOGIC)
        return FMOD_ERR_INVALID_PARAM;
    system->speakerMode = speakermode;
    return FMOD_OK;
}

FMOD_RESULT FMOD::System::getSpeakerMode(FMOD_SPEAKERMODE* speakermode)
{
    SystemImpl* system = Impl(this);
    if (speakermode == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    Mutex::AutoLock guard(system->lock);
    *speakermode = system->speakerMode;
    return FMOD_OK;
}

FMOD_RESULT FMOD::System::setDSPBufferSize(unsigned int bufferlength, int numbuffers)
{
    SystemImpl* system = Impl(this);
    TAVIX_BEFORE_INIT(system);
    // The length is also the largest block pull mixes in one turn, so it must not be 0: pull would
    // then take nothing off its frame count and loop for good.
    if (bufferlength < 16 || bufferlength > 16384 || numbuffers < 2 || numbuffers > 16)
        return FMOD_ERR_INVALID_PARAM;
    system->bufferLength = bufferlength;
    system->numBuffers = numbuffers;
    return FMOD_OK;
}

FMOD_RESULT FMOD::System::getDSPBufferSize(unsigned int* bufferlength, int* numbuffers)
{
    SystemImpl* system = Impl(this);
    Mutex::AutoLock guard(system->lock);
    if (bufferlength)
        *bufferlength = system->bufferLength;
    if (numbuffers)
        *numbuffers = system->numBuffers;
    return FMOD_OK;
}

FMOD_RESULT FMOD::System::setSoftwareFormat(int samplerate, FMOD_SOUND_FORMAT format, int numoutputchannels,
                                            int maxinputchannels, FMOD_DSP_RESAMPLER resamplemethod)
{
    SystemImpl* system = Impl(this);
    TAVIX_BEFORE_INIT(system);
    if (samplerate < 8000 || samplerate > 192000 || numoutputchannels < 0 || numoutputchannels > 8 ||
        maxinputchannels < 0 || maxinputchannels > 16 || resamplemethod < FMOD_DSP_RESAMPLER_NOINTERP ||
        resamplemethod > FMOD_DSP_RESAMPLER_SPLINE)
        return FMOD_ERR_INVALID_PARAM;
    system->sampleRate = samplerate;
    system->format = format;
    // 0 asks for the default of two channels, and getSoftwareFormat then reports 2 rather than 0.
    // The input count works the same way.
    system->numOutputChannels = numoutputchannels == 0 ? 2 : numoutputchannels;
    system->maxInputChannels = maxinputchannels == 0 ? 2 : maxinputchannels;
    system->resampler = resamplemethod;
    return FMOD_OK;
}

FMOD_RESULT FMOD::System::getSoftwareFormat(int* samplerate, FMOD_SOUND_FORMAT* format, int* numoutputchannels,
                                            int* maxinputchannels, FMOD_DSP_RESAMPLER* resamplemethod, int* bits)
{
    SystemImpl* system = Impl(this);
    Mutex::AutoLock guard(system->lock);
    if (samplerate)
        *samplerate = system->sampleRate;
    if (format)
        *format = system->format;
    if (numoutputchannels)
        *numoutputchannels = system->numOutputChannels;
    if (maxinputchannels)
        *maxinputchannels = system->maxInputChannels;
    if (resamplemethod)
        *resamplemethod = system->resampler;
    // Reports 32 whatever format was set.
    if (bits)
        *bits = 32;
    return FMOD_OK;
}

// This limit is kept apart from the number of channel slots, which comes from init's maxchannels.
FMOD_RESULT FMOD::System::setSoftwareChannels(int numsoftwarechannels)
{
    SystemImpl* system = Impl(this);
    TAVIX_BEFORE_INIT(system);
    if (numsoftwarechannels < 0 || numsoftwarechannels > 4095)
        return FMOD_ERR_INVALID_PARAM;
    system->softwareChannels = numsoftwarechannels;
    return FMOD_OK;
}

FMOD_RESULT FMOD::System::getSoftwareChannels(int* numsoftwarechannels)
{
    SystemImpl* system = Impl(this);
    if (numsoftwarechannels == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    Mutex::AutoLock guard(system->lock);
    *numsoftwarechannels = system->softwareChannels;
    return FMOD_OK;
}

// Builds the System in the order mixer, output, worker threads, and on a failure takes down in
// reverse what was started, so that init can be tried again.
FMOD_RESULT FMOD::System::init(int maxchannels, FMOD_INITFLAGS, void* extradriverdata)
{
    SystemImpl* system = Impl(this);
    Mutex::AutoLock guard(system->lock);
    // The closing flag is tested too, so an end callback that runs during close cannot start the
    // System again while it is being taken down.
    if (system->initialised || system->closing)
        return FMOD_ERR_INITIALIZED;
    if (maxchannels < 1 || maxchannels > 4095)
        return FMOD_ERR_INVALID_PARAM;
    FMOD_RESULT result = StartMixer(system, maxchannels);
    if (result == FMOD_OK)
        result = OpenOutput(system, extradriverdata);
    // Pull output gets no worker threads. loader and streamer then stay null, which tells update
    // to do that work on the caller's thread; pull runs the streams itself before each block.
    if (result == FMOD_OK && system->activeOutput != FMOD_OUTPUTTYPE_PULL)
    {
        // Background opens and stream reads have threads of their own.
        result = StartLoader(system);
        if (result == FMOD_OK && (result = StartStreamer(system)) != FMOD_OK)
            StopLoader(system);
        if (result != FMOD_OK)
            CloseOutput(system);
    }
    if (result != FMOD_OK)
    {
        StopMixer(system);
        return result;
    }
    // Set last, so calls that need a running System are refused until every part is in place.
    system->initialised = true;
    return FMOD_OK;
}

// Returns FMOD_OK when there is nothing to close or a close is under way, so it may be called
// twice or from an end callback.
FMOD_RESULT FMOD::System::close()
{
    SystemImpl* system = Impl(this);
    Mutex::AutoLock guard(system->lock);
    if (!system->initialised || system->closing)
        return FMOD_OK;
    // Must be set before the loop below, whose callbacks run with the lock released. A nested
    // close returns at once and init is refused, so the slots are not freed while the loop walks
    // them.
    system->closing = true;
    StopStreamer(system);
    StopLoader(system);
    CloseOutput(system);
    // The engine's records of playing channels go with their end callbacks.
    for (int i = 0; i < system->maxChannels; ++i)
        if (system->slots[i].state == kChannelPlaying || system->slots[i].state == kChannelEnded)
            StopChannelNow(system, i);
    // Cleared only after the end callbacks have run, so during them the System still answers as a
    // running one.
    system->initialised = false;
    StopMixer(system);
    system->closing = false;
    return FMOD_OK;
}

// The per-frame call: does the loader's and streamer's work where they have no threads, applies
// queued seeks, reports device changes and finally runs the end callbacks of channels that ended
// since the last call. A channel in kChannelEnded keeps its slot until then.
FMOD_RESULT FMOD::System::update()
{
    SystemImpl* system = Impl(this);
    Mutex::AutoLock guard(system->lock);
    if (!system->initialised)
        return FMOD_ERR_INITIALIZATION;
    if (system->loader == nullptr)
        RunPendingOpens(system);
    // Checked again because the System may have been closed during the pending opens. That is no
    // failure of update, so the result is FMOD_OK.
    if (!system->initialised)
        return FMOD_OK;
    if (system->streamer == nullptr)
        RunStreams(system);
    ApplyQueuedSeeks(system);
    // PollDevices stands first so that it runs on every update, even when no callback is set.
    if (PollDevices(system) && system->systemCallback != nullptr)
    {
        // The engine reselects a driver from the callback: no lock held.
        const FMOD_SYSTEM_CALLBACK callback = system->systemCallback;
        system->lock.Unlock();
        callback(reinterpret_cast<FMOD_SYSTEM*>(static_cast<FMOD::System*>(system)),
                 FMOD_SYSTEM_CALLBACKTYPE_DEVICELISTCHANGED, nullptr, nullptr);
        system->lock.Lock();
        if (!system->initialised)
            return FMOD_OK;
    }
    // Collect first: the callbacks may play and stop channels.
    int ended = 0;
    // The list has maxChannels entries, so it holds every slot even if all channels ended at once.
    for (int i = 0; i < system->maxChannels; ++i)
        if (system->slots[i].state == kChannelEnded)
            system->endedChannels[ended++] = i;
    const int* endedChannels = system->endedChannels;
    for (int i = 0; i < ended; ++i)
    {
        // A callback that closed the System took the scratch list with it.
        if (system->endedChannels != endedChannels)
            break;
        const int slot = endedChannels[i];
        // Looked at again because an earlier callback may have freed this slot or started a new
        // channel in it; a channel that is now playing must not be stopped.
        if (slot < system->maxChannels && system->slots[slot].state == kChannelEnded)
            StopChannelNow(system, slot);
    }
    return FMOD_OK;
}

// Allowed before and after init. A null callback turns the notices off, as update tests for it.
FMOD_RESULT FMOD::System::setCallback(FMOD_SYSTEM_CALLBACK callback)
{
    SystemImpl* system = Impl(this);
    Mutex::AutoLock guard(system->lock);
    system->systemCallback = callback;
    return FMOD_OK;
}

FMOD_RESULT FMOD::System::set3DRolloffCallback(FMOD_3D_ROLLOFFCALLBACK callback)
{
    SystemImpl* system = Impl(this);
    Mutex::AutoLock guard(system->lock);
    system->rolloffCallback = callback;
    return FMOD_OK;
}

FMOD_RESULT FMOD::System::set3DSettings(float dopplerscale, float distancefactor, float rolloffscale)
{
    SystemImpl* system = Impl(this);
    // All three values are tested before any is stored, so a bad one leaves the old settings
    // whole. The two scales may be 0, the distance factor may not.
    if (!Finite(dopplerscale) || !Finite(distancefactor) || !Finite(rolloffscale) || dopplerscale < 0 ||
        distancefactor <= 0 || rolloffscale < 0)
        return FMOD_ERR_INVALID_PARAM;
    Mutex::AutoLock guard(system->lock);
    system->dopplerScale = dopplerscale;
    system->distanceFactor = distancefactor;
    system->rolloffScale = rolloffscale;
    return FMOD_OK;
}

FMOD_RESULT FMOD::System::get3DSettings(float* dopplerscale, float* distancefactor, float* rolloffscale)
{
    SystemImpl* system = Impl(this);
    Mutex::AutoLock guard(system->lock);
    if (dopplerscale)
        *dopplerscale = system->dopplerScale;
    if (distancefactor)
        *distancefactor = system->distanceFactor;
    if (rolloffscale)
        *rolloffscale = system->rolloffScale;
    return FMOD_OK;
}

// Null counts as valid because in set3DListenerAttributes it means that the value is to stay as it
// is.
static bool FiniteVector(const FMOD_VECTOR* v)
{
    return v == nullptr || (std::isfinite(v->x) && std::isfinite(v->y) && std::isfinite(v->z));
}

// There is one listener, with index 0. One bad vector refuses the whole call, and the forward and
// up vectors are stored as given, without being normalised.
FMOD_RESULT FMOD::System::set3DListenerAttributes(int listener, const FMOD_VECTOR* pos, const FMOD_VECTOR* vel,
                                                  const FMOD_VECTOR* forward, const FMOD_VECTOR* up)
{
    SystemImpl* system = Impl(this);
    if (listener != 0 || !FiniteVector(pos) || !FiniteVector(vel) || !FiniteVector(forward) || !FiniteVector(up))
        return FMOD_ERR_INVALID_PARAM;
    Mutex::AutoLock guard(system->lock);
    if (pos)
        system->listenerPosition = *pos;
    if (vel)
        system->listenerVelocity = *vel;
    if (forward)
        system->listenerForward = *forward;
    if (up)
        system->listenerUp = *up;
    return FMOD_OK;
}

FMOD_RESULT FMOD::System::get3DListenerAttributes(int listener, FMOD_VECTOR* pos, FMOD_VECTOR* vel,
                                                  FMOD_VECTOR* forward, FMOD_VECTOR* up)
{
    SystemImpl* system = Impl(this);
    if (listener != 0)
        return FMOD_ERR_INVALID_PARAM;
    Mutex::AutoLock guard(system->lock);
    if (pos)
        *pos = system->listenerPosition;
    if (vel)
        *vel = system->listenerVelocity;
    if (forward)
        *forward = system->listenerForward;
    if (up)
        *up = system->listenerUp;
    return FMOD_OK;
}

// The master group exists only from init to close. StopMixer destroys it, so a pointer kept from
// before a close must be fetched again after the next init.
FMOD_RESULT FMOD::System::getMasterChannelGroup(ChannelGroup** channelgroup)
{
    SystemImpl* system = Impl(this);
    if (channelgroup == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    Mutex::AutoLock guard(system->lock);
    if (system->master == nullptr)
        return FMOD_ERR_INITIALIZATION;
    *channelgroup = system->master;
    return FMOD_OK;
}

FMOD_RESULT FMOD::System::createChannelGroup(const char* name, ChannelGroup** channelgroup)
{
    SystemImpl* system = Impl(this);
    if (channelgroup == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    Mutex::AutoLock guard(system->lock);
    // Before init master is null and the group starts without a parent; StartMixer hangs it under
    // the master later.
    GroupImpl* group = CreateGroup(system, name ? name : "", system->master);
    if (group == nullptr)
        return FMOD_ERR_MEMORY;
    *channelgroup = group;
    if (JournalOn())
        JournalRecord("system: createChannelGroup(\"%s\")", name ? name : "");
    return FMOD_OK;
}

FMOD_RESULT FMOD::System::createDSP(FMOD_DSP_DESCRIPTION* description, DSP** dsp)
{
    SystemImpl* system = Impl(this);
    if (description == nullptr || dsp == nullptr || description->numparameters < 0 ||
        (description->numparameters > 0 && description->paramdesc == nullptr))
        return FMOD_ERR_INVALID_PARAM;
    Mutex::AutoLock guard(system->lock);
    UnitImpl* unit = CreateUnit(system, kUnitUser, nullptr);
    if (unit == nullptr)
        return FMOD_ERR_MEMORY;
    // The structure is copied, so the caller's own may go away afterwards. The copy still points
    // to the caller's paramdesc array, which is not duplicated here.
    unit->description = *description;
    unit->description.name[sizeof(unit->description.name) - 1] = '\0';
    unit->userData.store(description->userdata, std::memory_order_relaxed);
    // The callback comes after the description and user data are in place so it can use them. If
    // it fails, the unit is destroyed without its release callback and the caller's pointer is not
    // written.
    if (unit->description.create != nullptr)
    {
        const FMOD_RESULT result = unit->description.create(&unit->state);
        if (result != FMOD_OK)
        {
            DestroyUnit(unit);
            return result;
        }
    }
    *dsp = unit;
    return FMOD_OK;
}

// No unit is made for any type, and the result pointer is not touched.
FMOD_RESULT FMOD::System::createDSPByType(FMOD_DSP_TYPE, DSP**)
{
    return FMOD_ERR_UNSUPPORTED;
}

namespace
{
// playSound's work once the System is locked: the slot of the new channel.
FMOD_RESULT PlaySoundLocked(SystemImpl* system, SoundImpl* source, bool paused, int* playedSlot)
{
    if (!system->initialised)
        return FMOD_ERR_INITIALIZATION;
    if (source->system != system)
        return FMOD_ERR_INVALID_PARAM;
    // A sound that is still loading gives FMOD_ERR_NOTREADY, which invites another try; any other
    // state short of ready gives FMOD_ERR_FORMAT.
    if (source->openState.load() != FMOD_OPENSTATE_READY)
        return source->openState.load() == FMOD_OPENSTATE_LOADING ? FMOD_ERR_NOTREADY : FMOD_ERR_FORMAT;
    const bool keptEncoded = IsKeptEncoded(source);
    if (source->data == nullptr && source->stream == nullptr && !keptEncoded)
        return FMOD_ERR_FORMAT; // a container: its sub-sounds play
    // A stream starts once its worker filled the first piece.
    if (source->stream != nullptr && !source->stream->primed)
        return FMOD_ERR_NOTREADY;
    if (source->mode & FMOD_CREATESTREAM)
    {
        // A stream plays on one channel at a time: the earlier one ends (its
        // callback runs in the next update).
        for (int i = 0; i < system->maxChannels; ++i)
            if (system->slots[i].sound == source && system->slots[i].state == kChannelPlaying)
                system->slots[i].state = kChannelEnded;
    }
    // A stream's earlier channel, just marked as ended, holds its slot until update has run its
    // callback, so playing the stream again needs another free slot.
    const int slot = TakeSlot(system, system->master, paused);
    if (slot < 0)
        return FMOD_ERR_CHANNEL_ALLOC;
    ChannelSlot& voice = system->slots[slot];
    voice.sound = source;
    // The channel gets its own copies, so changing its frequency later does not alter the sound or
    // other channels that play it.
    voice.frequency = source->frequency;
    voice.mode = source->mode;
    voice.loop = (source->mode & FMOD_LOOP_NORMAL) != 0;
    if (keptEncoded)
    {
        const FMOD_RESULT result = AttachDecoder(system, slot);
        if (result != FMOD_OK)
        {
            // The slot was already claimed, so it has to be given back here or it would stay taken
            // with nothing to play.
            FreeChannel(system, slot);
            return result;
        }
    }
    if (source->stream != nullptr)
    {
        // Plays on from what the ring holds (a user feed has no start to go
        // back to); a file stream played again starts over through a seek.
        voice.position = source->stream->consumed << 32;
        // A stream with no codec is fed by the user and cannot be rewound. With nothing consumed
        // yet the ring already begins at the start, so the seek is needed only when consumed is
        // not 0.
        if (source->stream->codec != nullptr && source->stream->consumed != 0)
            voice.queuedSeek = 0;
        WakeStreamer(system);
    }
    if (JournalOn())
        JournalRecord("channel %d: playSound(paused %d)", slot, paused ? 1 : 0);
    *playedSlot = slot;
    return FMOD_OK;
}
}

// The System picks the slot itself, so any channelid other than FMOD_CHANNEL_FREE is refused.
// channel may be null if the caller needs no handle.
FMOD_RESULT FMOD::System::playSound(FMOD_CHANNELINDEX channelid, Sound* sound, bool paused, Channel** channel)
{
    SystemImpl* system = Impl(this);
    if (sound == nullptr)
        return FMOD_ERR_INVALID_HANDLE;
    if (channelid != FMOD_CHANNEL_FREE)
        return FMOD_ERR_INVALID_PARAM;
    Mutex::AutoLock guard(system->lock);
    int slot = -1;
    const FMOD_RESULT result = PlaySoundLocked(system, static_cast<SoundImpl*>(sound), paused, &slot);
    if (result == FMOD_OK && channel)
        *channel = MakeChannelHandle(system, slot);
    return result;
}

// Starts a sound and applies its settings under one hold of the lock. The channel begins paused
// and gets the wanted pause state last. A volume or frequency out of range does not fail the call:
// the channel keeps its starting value and the setup structure carries the error.
FMOD_RESULT SoundLibraryPlaySetUp(FMOD::System* system, FMOD::Sound* sound, SoundLibraryPlaySetup* setup,
                                  FMOD::Channel** channel)
{
    if (system == nullptr || sound == nullptr)
        return FMOD_ERR_INVALID_HANDLE;
    if (setup == nullptr || channel == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    SystemImpl* impl = Impl(system);
    Mutex::AutoLock guard(impl->lock);
    int slot = -1;
    const FMOD_RESULT result = PlaySoundLocked(impl, static_cast<SoundImpl*>(sound), true, &slot);
    if (result != FMOD_OK)
        return result;
    FMOD::Channel* played = MakeChannelHandle(impl, slot);
    *channel = played;
    if (JournalOn())
    {
        // The calls one by one, so the journal reads as if they were made
        // (the lock is recursive).
        played->setUserData(setup->userData);
        played->setCallback(setup->callback);
        played->getFrequency(&setup->baseFrequency);
        setup->volumeResult = played->setVolume(setup->volume);
        setup->frequencyResult = played->setFrequency(setup->pitch * setup->baseFrequency);
        played->setPaused(setup->paused);
        return FMOD_OK;
    }
    // Writes the same settings straight into the slot as the calls above do, so a setting added to
    // one branch belongs in the other as well.
    ChannelSlot& voice = impl->slots[slot];
    voice.userData.store(setup->userData, std::memory_order_release);
    voice.callback = setup->callback;
    // The channel is new, so this is still the sound's own frequency, before any pitch.
    setup->baseFrequency = voice.frequency;
    setup->volumeResult = IsChannelVolume(setup->volume) ? FMOD_OK : FMOD_ERR_INVALID_PARAM;
    if (setup->volumeResult == FMOD_OK)
        voice.volume = setup->volume;
    // Pitch is a factor on the sound's own frequency: 1.5 on 44100 gives 66150.
    const float frequency = setup->pitch * setup->baseFrequency;
    setup->frequencyResult = IsChannelFrequency(frequency) ? FMOD_OK : FMOD_ERR_INVALID_PARAM;
    if (setup->frequencyResult == FMOD_OK)
        voice.frequency = frequency;
    voice.paused = setup->paused;
    return FMOD_OK;
}

FMOD_RESULT FMOD::System::playDSP(FMOD_CHANNELINDEX channelid, DSP* dsp, bool paused, Channel** channel)
{
    SystemImpl* system = Impl(this);
    if (dsp == nullptr)
        return FMOD_ERR_INVALID_HANDLE;
    if (channelid != FMOD_CHANNEL_FREE)
        return FMOD_ERR_INVALID_PARAM;
    UnitImpl* unit = static_cast<UnitImpl*>(dsp);
    Mutex::AutoLock guard(system->lock);
    if (!system->initialised)
        return FMOD_ERR_INITIALIZATION;
    // Besides units of another System this refuses the mixer's own units, such as the root.
    if (unit->system != system || unit->kind != kUnitUser)
        return FMOD_ERR_INVALID_PARAM;
    // One channel plays a unit at a time: a new play takes it over.
    if (unit->playingSlot >= 0)
        StopChannelNow(system, unit->playingSlot);
    // If the end callback run just above closed the System, maxChannels is 0, no slot is found and
    // the call ends here with FMOD_ERR_CHANNEL_ALLOC.
    const int slot = TakeSlot(system, system->master, paused);
    if (slot < 0)
        return FMOD_ERR_CHANNEL_ALLOC;
    ChannelSlot& voice = system->slots[slot];
    voice.unit = unit;
    // A unit has no frequency of its own as a sound does, so its channel starts at the System's
    // sample rate.
    voice.frequency = static_cast<float>(system->sampleRate);
    // The link back from the unit lets the next playDSP find and stop this channel; FreeChannel
    // resets it to -1.
    unit->playingSlot = slot;
    if (channel)
        *channel = MakeChannelHandle(system, slot);
    if (JournalOn())
        JournalRecord("channel %d: playDSP(paused %d)", slot, paused ? 1 : 0);
    return FMOD_OK;
}

// Splits the 64-bit clock in two: 0x100000005 gives hi 1 and lo 5. Ask for both halves in one
// call, since the clock may carry from lo into hi between two calls.
FMOD_RESULT FMOD::System::getDSPClock(unsigned int* hi, unsigned int* lo)
{
    SystemImpl* system = Impl(this);
    Mutex::AutoLock guard(system->lock);
    if (hi)
        *hi = static_cast<unsigned int>(system->dspClock >> 32);
    if (lo)
        *lo = static_cast<unsigned int>(system->dspClock);
    return FMOD_OK;
}

// Paused channels count, because pause is a flag beside the state; channels that ended and await
// update do not. On a closed System maxChannels is 0 and so is the answer.
FMOD_RESULT FMOD::System::getChannelsPlaying(int* channels)
{
    SystemImpl* system = Impl(this);
    if (channels == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    Mutex::AutoLock guard(system->lock);
    int playing = 0;
    for (int i = 0; i < system->maxChannels; ++i)
        if (system->slots[i].state == kChannelPlaying)
            ++playing;
    *channels = playing;
    return FMOD_OK;
}

// Mixes on the caller's thread, for the pull output only. The request is cut into blocks of at
// most bufferLength: 2500 frames with a length of 1024 run as 1024, 1024 and 452.
FMOD_RESULT FMOD::System::pull(float* out, unsigned int frames)
{
    SystemImpl* system = Impl(this);
    Mutex::AutoLock guard(system->lock);
    if (!system->initialised)
        return FMOD_ERR_INITIALIZATION;
    if (system->activeOutput != FMOD_OUTPUTTYPE_PULL)
        return FMOD_ERR_UNSUPPORTED;
    // The stream worker's turn comes before every block mixed.
    while (frames > 0)
    {
        const unsigned int block = frames < system->bufferLength ? frames : system->bufferLength;
        RunStreams(system);
        // The System may have been closed while the streams ran. Mixing must not go on without its
        // slots, so the call ends and the rest of out stays unwritten.
        if (!system->initialised)
            return FMOD_OK;
        Mix(system, out, block);
        // Two floats per frame, left and right in turn, whatever numOutputChannels says.
        if (out != nullptr)
            out += 2 * block;
        frames -= block;
    }
    return FMOD_OK;
}

FMOD_RESULT FMOD::System::setUserData(void* userdata)
{
    SystemImpl* system = Impl(this);
    Mutex::AutoLock guard(system->lock);
    system->userData = userdata;
    return FMOD_OK;
}

FMOD_RESULT FMOD::System::getUserData(void** userdata)
{
    SystemImpl* system = Impl(this);
    if (userdata == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    Mutex::AutoLock guard(system->lock);
    *userdata = system->userData;
    return FMOD_OK;
}

// Runs the device-list callback directly on the calling thread, without polling devices or needing
// init, and hands back the callback's own result.
FMOD_RESULT FMOD_Test_NotifyDeviceListChanged(FMOD::System* system)
{
    if (system == nullptr)
        return FMOD_ERR_INVALID_HANDLE;
    SystemImpl* impl = static_cast<SystemImpl*>(system);
    FMOD_SYSTEM_CALLBACK callback;
    {
        // The lock is held only to copy the pointer. The callback then runs without it, as it does
        // in update, so it can call back into the System.
        Mutex::AutoLock guard(impl->lock);
        callback = impl->systemCallback;
    }
    if (callback == nullptr)
        return FMOD_OK;
    return callback(reinterpret_cast<FMOD_SYSTEM*>(system), FMOD_SYSTEM_CALLBACKTYPE_DEVICELISTCHANGED, nullptr,
                    nullptr);
}
