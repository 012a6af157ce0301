/*
 * Keeps one record per sound playback and carries its settings to the sound library's channel. A
 * record starts without a channel: setters then store values and mark them in the parameter
 * buffer, and attaching a channel sends the marked ones in a fixed order, followed by volume,
 * pitch and pause state. Once attached, setters store the value and pass it on at once. The
 * library's end callback finds the record through the channel's user data and destroys it, even
 * from inside a stop call. Record memory is recycled through a short free list, which has no lock
 * and relies on main-thread use.
 */
#include "Runtime/Audio/sound/SoundChannel.h"

#include <algorithm>
#include <new>
#include <type_traits>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

#include "Runtime/Audio/sound/CheckMainThread.h"
#include "Runtime/Audio/sound/SoundErrors.h"
#include "Runtime/Audio/sound/SoundManager.h"

namespace
{
const char kFile[] = "Runtime/Audio/sound/SoundChannel";

// __LINE__ expands where the macro is used, so the log names the line of the failing call itself.
// The expression yields the library's result, which the setters return to their callers.
#define TAVIX_SOUND_CHECK(result, callText) CheckSoundResult((result), kFile, __LINE__, (callText))

// The buffer starts zeroed. By 16-byte stores: a string store's start-up cost
// was most of a record's construction.
void ZeroParameterBuffer(SoundChannelInstance::ParameterBuffer& buffer)
{
    // may_alias permits writing the struct's bytes through another type, and aligned(1) drops any
    // alignment demand on the buffer.
    typedef char Block __attribute__((vector_size(16), may_alias, aligned(1)));
    static_assert(std::is_trivially_copyable_v<SoundChannelInstance::ParameterBuffer>);
    constexpr size_t kBlocks = sizeof(buffer) / sizeof(Block);
    char* bytes = reinterpret_cast<char*>(&buffer);
    // Unrolled at compile time into one store per index. For a buffer of 200 bytes kBlocks would
    // be 12, covering 192 bytes, and the loop after it would clear the last 8.
    [&]<size_t... I>(std::index_sequence<I...>) {
        ((*reinterpret_cast<Block*>(bytes + I * sizeof(Block)) = Block{}), ...);
    }(std::make_index_sequence<kBlocks>{});
    for (size_t i = kBlocks * sizeof(Block); i < sizeof(buffer); ++i)
        bytes[i] = 0;
}

// The kept blocks of ended records, linked through their first word. Under
// AddressSanitizer the rest of a kept block is poisoned, so a record used
// after its end is still reported.
constexpr int kKeptRecordBlocks = 32;
#if defined(__SANITIZE_ADDRESS__)
// The first word stays accessible, because it holds the link to the next kept block while the rest
// is poisoned.
void PoisonKeptRecordBlock(void* block, bool poison)
{
    char* rest = static_cast<char*>(block) + sizeof(void*);
    const size_t size = sizeof(SoundChannelInstance) - sizeof(void*);
    if (poison)
        ASAN_POISON_MEMORY_REGION(rest, size);
    else
        ASAN_UNPOISON_MEMORY_REGION(rest, size);
}
#else
void PoisonKeptRecordBlock(void*, bool) {}
#endif
// Laid over the first word of a block only after its record has been destroyed, never over a
// living record.
struct KeptRecordBlock
{
    KeptRecordBlock* next;
};
// Head of a last-in, first-out list. The count must change with each push and pop, as Destroy
// compares it with the limit.
KeptRecordBlock* s_KeptRecordBlocks = nullptr;
int s_KeptRecordBlockCount = 0;

// Each delay type has a high and a low bit, found by shifting the pair of type 0: type 2 uses both
// base bits moved up by 2. The three bits above each base bit therefore belong to types 1 to 3.
// The shift works in int, hence the cast back.
inline uint16_t DelayBits(int delaytype)
{
    return static_cast<uint16_t>((SoundChannelInstance::kDirtyDelayHi | SoundChannelInstance::kDirtyDelayLo)
                                 << delaytype);
}
}

// ---------------------------------------------------------------------------
// Life

SoundChannelInstance::SoundChannelInstance(const SoundHandle& sound, bool paused)
    : m_Sound(sound),
      m_ChannelNode(this),
      m_PendingNode(this),
      m_ManagerNode(this),
      m_IsPaused(paused),
      m_SharedData(WeakPtrSharedData::Create<SoundChannelInstance>(kMemAudio, this))
{
    TAVIX_CHECK_MAIN_THREAD();
    // Zero also means that no dirty bit is set, so nothing is sent until a setter marks it. This
    // has to run before any setter, whose marks it would wipe out.
    ZeroParameterBuffer(m_Buffer);
    // Lets FMODChannelCallback get from the channel's user data pointer back to this record.
    m_UserData.Set(this);
    if (SoundManager* manager = GetSoundManager())
        manager->m_ChannelInstances.push_back(m_ManagerNode);
}

// Pairs with Destroy: the memory comes from the labelled allocator or the kept list, so a plain
// delete on the record would be wrong.
SoundChannelInstance* SoundChannelInstance::Make(const SoundHandle& sound, bool paused)
{
    TAVIX_CHECK_MAIN_THREAD();
    void* block = s_KeptRecordBlocks;
    if (block != nullptr)
    {
        // Only the first word may be read while the block is still poisoned, and the link lies
        // there.
        s_KeptRecordBlocks = s_KeptRecordBlocks->next;
        --s_KeptRecordBlockCount;
        // Has to precede the construction below, which writes to the rest of the block.
        PoisonKeptRecordBlock(block, false);
    }
    else
        block = OperatorNewWithLabel(sizeof(SoundChannelInstance), kMemAudio, alignof(SoundChannelInstance), "",
                                     __LINE__);
    return new (block) SoundChannelInstance(sound, paused);
}

void SoundChannelInstance::Destroy(SoundChannelInstance* record)
{
    TAVIX_CHECK_MAIN_THREAD();
    if (record == nullptr)
        return;
    // The destructor is called by itself because the memory may outlive the record and serve a
    // later one.
    record->~SoundChannelInstance();
    // With 32 blocks kept, the next one goes back to the allocator. Without a sound manager
    // nothing is kept either, so records ending after it is gone add no blocks to the list.
    if (s_KeptRecordBlockCount < kKeptRecordBlocks && GetSoundManager() != nullptr)
    {
        KeptRecordBlock* block = reinterpret_cast<KeptRecordBlock*>(record);
        block->next = s_KeptRecordBlocks;
        s_KeptRecordBlocks = block;
        ++s_KeptRecordBlockCount;
        PoisonKeptRecordBlock(block, true);
        return;
    }
    OperatorDeleteWithLabel(record, kMemAudio);
}

// The kept blocks are raw memory whose records have already been destroyed, so they are freed
// without a destructor call.
void SoundChannelInstance::ReleaseKeptBlocks()
{
    TAVIX_CHECK_MAIN_THREAD();
    while (KeptRecordBlock* block = s_KeptRecordBlocks)
    {
        // The link has to be read before the block that holds it is freed.
        s_KeptRecordBlocks = block->next;
        PoisonKeptRecordBlock(block, false);
        OperatorDeleteWithLabel(block, kMemAudio);
    }
    s_KeptRecordBlockCount = 0;
}

SoundChannelInstance::~SoundChannelInstance()
{
    TAVIX_CHECK_MAIN_THREAD();
    // Comes first because the owner's hook receives m_SharedData, which is given up further down.
    TellOwner();
    // The nodes are members of this record; left in a list, they would be links into freed or
    // recycled memory.
    m_ChannelNode.RemoveFromList();
    m_PendingNode.RemoveFromList();
    m_ManagerNode.RemoveFromList();
    // The target is cleared while this record still holds its reference; after Release the shared
    // block may be gone.
    m_SharedData->ClearTarget();
    m_SharedData->Release();
    m_SharedData = nullptr;
    // Last: the sound may be disposed now that this record lets it go.
    m_Sound.Release();
}

void SoundChannelInstance::TellOwner()
{
    if (m_Owner == nullptr)
        return;
    AudioSource* owner = m_Owner;
    // Cleared before the hook runs, so a nested call from the hook, or the destructor after a
    // cancelling Stop, finds no owner and does not tell it twice.
    m_Owner = nullptr;
    if (auto tell = Seam<SoundChannelSeams>().onChannelDestroyed)
        tell(owner, m_SharedData);
}

// Null only detaches: the pointer is stored and no library call is made.
void SoundChannelInstance::SetFMODChannel(FMOD::Channel* channel)
{
    TAVIX_CHECK_MAIN_THREAD();
    m_FMODChannel = channel;
    if (channel == nullptr)
        return;
    FMOD::Channel* fmodchannel = channel;
    // The user data goes in before the callback, so that the callback can find the record from its
    // first call on.
    TAVIX_SOUND_CHECK(fmodchannel->setUserData(&m_UserData), "fmodchannel->setUserData(&m_UserData)");
    TAVIX_SOUND_CHECK(fmodchannel->setCallback(FMODChannelCallback), "fmodchannel->setCallback(FMODChannelCallback)");
    // UpdatePitch multiplies by this frequency, so it is read before the parameters are applied.
    // Read after a pitch change, it would already contain the pitch.
    TAVIX_SOUND_CHECK(fmodchannel->getFrequency(&m_BaseFrequency), "fmodchannel->getFrequency(&m_BaseFrequency)");
    ApplyBufferedParameters();
}

// Starts the sound in one of two ways. With marked settings it plays first and then goes through
// SetFMODChannel; without them a single helper call takes user data, callback, volume, pitch and
// pause state together. A failure, or a call that yields no channel, leaves m_FMODChannel as it
// was and returns the library's result.
FMOD_RESULT SoundChannelInstance::PlayAndAttach(FMOD::System* system, FMOD::Sound* sound)
{
    TAVIX_CHECK_MAIN_THREAD();
    FMOD::Channel* channel = nullptr;
    if ((m_Buffer.dirtyB & kSomethingPending) != 0)
    {
        // Buffered settings go between the base frequency and the volume.
        const FMOD_RESULT result = system->playSound(FMOD_CHANNEL_FREE, sound, true, &channel);
        // The sound was started paused so that nothing is heard before the settings arrive; the
        // last step of attaching then sets the wanted pause state.
        if (result == FMOD_OK && channel != nullptr)
            SetFMODChannel(channel);
        return result;
    }
    SoundLibraryPlaySetup setup;
    // The channel is given the address of a member, so the record must stay where it is for as
    // long as the channel refers to it.
    setup.userData = &m_UserData;
    setup.callback = FMODChannelCallback;
    setup.volume = MixVolume();
    setup.pitch = m_Pitch;
    setup.paused = m_IsPaused;
    const FMOD_RESULT result = SoundLibraryPlaySetUp(system, sound, &setup, &channel);
    if (result != FMOD_OK || channel == nullptr)
        return result;
    // SetFMODChannel is not used on this path: it would repeat the set-up and could read a base
    // frequency already multiplied by the pitch.
    m_FMODChannel = channel;
    m_BaseFrequency = setup.baseFrequency;
    // A failure to set volume or frequency is logged but does not undo the start, so the caller
    // still gets FMOD_OK.
    TAVIX_SOUND_CHECK(setup.volumeResult, "m_FMODChannel->setVolume(mixVolume)");
    TAVIX_SOUND_CHECK(setup.frequencyResult, "m_FMODChannel->setFrequency(m_Pitch * m_BaseFrequency)");
    return FMOD_OK;
}

void SoundChannelInstance::ApplyBufferedParameters()
{
    TAVIX_CHECK_MAIN_THREAD();
    if (m_FMODChannel == nullptr)
        return;
    // Apply returns early when nothing is marked, but the three updates run regardless. The pause
    // state comes last, so a channel started paused is not released before its volume and pitch
    // are set.
    m_Buffer.Apply(m_FMODChannel);
    UpdateVolume();
    UpdatePitch();
    UpdatePauseState();
}

// Without a channel nothing needs to be marked, because attaching computes the volume afresh. The
// same holds for the pitch and the pause state below.
void SoundChannelInstance::UpdateVolume()
{
    TAVIX_CHECK_MAIN_THREAD();
    if (m_FMODChannel == nullptr)
        return;
    const float mixVolume = MixVolume();
    TAVIX_SOUND_CHECK(m_FMODChannel->setVolume(mixVolume), "m_FMODChannel->setVolume(mixVolume)");
}

void SoundChannelInstance::UpdatePitch()
{
    TAVIX_CHECK_MAIN_THREAD();
    if (m_FMODChannel == nullptr)
        return;
    // The pitch is a factor on the base frequency: 1.5 on 44100 Hz sends 66150.
    TAVIX_SOUND_CHECK(m_FMODChannel->setFrequency(m_Pitch * m_BaseFrequency),
                      "m_FMODChannel->setFrequency(m_Pitch * m_BaseFrequency)");
}

void SoundChannelInstance::UpdatePauseState()
{
    TAVIX_CHECK_MAIN_THREAD();
    if (m_FMODChannel == nullptr)
        return;
    const bool paused = m_IsPaused;
    TAVIX_SOUND_CHECK(m_FMODChannel->setPaused(paused), "m_FMODChannel->setPaused(paused)");
}

void SoundChannelInstance::Stop()
{
    TAVIX_CHECK_MAIN_THREAD();
    // A pending record is not destroyed here: its owner is told at once and the record only
    // flagged as cancelled.
    if (IsPending())
    {
        TellOwner();
        m_Cancelled = true;
    }
    if (m_FMODChannel == nullptr)
        return;
    // The end callback destroys this record inside stop(): nothing of it may
    // be touched afterwards (the failure log needs only constants).
    TAVIX_SOUND_CHECK(m_FMODChannel->stop(), "m_FMODChannel->stop()");
}

// Retries positions that are still marked. A bit is cleared only once the library accepts the
// position, so a refusal keeps it for the next call. The PCM position goes before the millisecond
// one, as in the buffer's Apply.
void SoundChannelInstance::Update()
{
    TAVIX_CHECK_MAIN_THREAD();
    if (m_FMODChannel == nullptr)
        return;
    // Not logged: a stream that is not ready yet is asked again next frame.
    if ((m_Buffer.dirtyB & kDirtyPositionPCM) != 0 &&
        m_FMODChannel->setPosition(m_Buffer.position_pcm, FMOD_TIMEUNIT_PCM) == FMOD_OK)
        m_Buffer.dirtyB &= static_cast<uint16_t>(~kDirtyPositionPCM);
    if ((m_Buffer.dirtyB & kDirtyPositionMS) != 0 &&
        m_FMODChannel->setPosition(m_Buffer.position_ms, FMOD_TIMEUNIT_MS) == FMOD_OK)
        m_Buffer.dirtyB &= static_cast<uint16_t>(~kDirtyPositionMS);
}

FMOD_RESULT SoundChannelInstance::FMODChannelCallback(FMOD_CHANNEL* channel, FMOD_CHANNEL_CALLBACKTYPE type,
                                                      void* /*commanddata1*/, void* /*commanddata2*/)
{
    TAVIX_CHECK_MAIN_THREAD();
    FMOD::Channel* fmodchannel = reinterpret_cast<FMOD::Channel*>(channel);
    void* userData = nullptr;
    TAVIX_SOUND_CHECK(fmodchannel->getUserData((void**)&userData), "fmodchannel->getUserData ((void**)&userData)");
    SoundChannelInstance* record = SoundUserDataGeneric::GetOwner<SoundChannelInstance>(userData);
    // Callback types other than the end of the channel are ignored, as is a channel whose user
    // data leads to no record.
    if (record == nullptr || type != FMOD_CHANNEL_CALLBACKTYPE_END)
        return FMOD_OK;
    // The user data lies inside the record, so the channel must let go of it before the record is
    // destroyed.
    TAVIX_SOUND_CHECK(fmodchannel->setUserData(nullptr), "fmodchannel->setUserData(NULL)");
    Destroy(record);
    return FMOD_OK;
}

// ---------------------------------------------------------------------------
// Buffered setters: store; pending, mark; attached, pass on at once.

FMOD_RESULT SoundChannelInstance::set3DAttributes(const FMOD_VECTOR* pos, const FMOD_VECTOR* vel)
{
    TAVIX_CHECK_MAIN_THREAD();
    // Collects only the parts that were given; a null pointer leaves that part's buffered value
    // and mark as they were.
    uint16_t bits = 0;
    if (pos != nullptr)
    {
        m_Buffer.pos = *pos;
        bits |= kDirtyPos;
    }
    if (vel != nullptr)
    {
        m_Buffer.vel = *vel;
        bits |= kDirtyVel;
    }
    if (m_FMODChannel == nullptr)
    {
        m_Buffer.MarkA(bits);
        return FMOD_OK;
    }
    // The value goes straight to the channel, so an earlier mark must not make Apply send it
    // again. The other setters clear their own bits for the same reason.
    m_Buffer.dirtyA &= static_cast<uint16_t>(~bits);
    return TAVIX_SOUND_CHECK(m_FMODChannel->set3DAttributes(pos, vel), "m_FMODChannel->set3DAttributes(pos, vel)");
}

FMOD_RESULT SoundChannelInstance::set3DDopplerLevel(float level)
{
    TAVIX_CHECK_MAIN_THREAD();
    // Stored when attached too, so the buffer holds the last value asked for even if the library
    // refuses it.
    m_Buffer.dopplerlevel = level;
    if (m_FMODChannel == nullptr)
    {
        m_Buffer.MarkA(kDirtyDopplerLevel);
        return FMOD_OK;
    }
    m_Buffer.dirtyA &= static_cast<uint16_t>(~kDirtyDopplerLevel);
    const float dopplerlevel = level;
    return TAVIX_SOUND_CHECK(m_FMODChannel->set3DDopplerLevel(dopplerlevel),
                             "m_FMODChannel->set3DDopplerLevel(dopplerlevel)");
}

FMOD_RESULT SoundChannelInstance::set3DMinMaxDistance(float minDist, float maxDist)
{
    TAVIX_CHECK_MAIN_THREAD();
    m_Buffer.minDist = minDist;
    m_Buffer.maxDist = maxDist;
    if (m_FMODChannel == nullptr)
    {
        m_Buffer.MarkA(kDirtyMinDist | kDirtyMaxDist);
        return FMOD_OK;
    }
    m_Buffer.dirtyA &= static_cast<uint16_t>(~(kDirtyMinDist | kDirtyMaxDist));
    // The library refuses a negative minimum or a maximum below it.
    const float sentMin = minDist > 0.0f ? minDist : 0.0f;
    // A minimum of 10 with a maximum of 5 is sent as 10 and 10, and -1 with -5 as 0 and 0. The
    // comparisons also replace NaN: a NaN minimum becomes 0 and a NaN maximum becomes the minimum.
    // The buffer keeps the caller's values.
    const float sentMax = sentMin < maxDist ? maxDist : sentMin;
    return TAVIX_SOUND_CHECK(m_FMODChannel->set3DMinMaxDistance(sentMin, sentMax),
                             "m_FMODChannel->set3DMinMaxDistance(minDist, maxDist)");
}

FMOD_RESULT SoundChannelInstance::set3DPanLevel(float level)
{
    TAVIX_CHECK_MAIN_THREAD();
    m_Buffer.panlevel = level;
    if (m_FMODChannel == nullptr)
    {
        m_Buffer.MarkA(kDirtyPanLevel);
        return FMOD_OK;
    }
    m_Buffer.dirtyA &= static_cast<uint16_t>(~kDirtyPanLevel);
    // Only the value sent is limited, 1.5 becoming 1; the buffer keeps what the caller gave.
    const float panlevel = std::clamp(level, 0.0f, 1.0f);
    return TAVIX_SOUND_CHECK(m_FMODChannel->set3DPanLevel(panlevel), "m_FMODChannel->set3DPanLevel(panlevel)");
}

FMOD_RESULT SoundChannelInstance::set3DSpread(float spread)
{
    TAVIX_CHECK_MAIN_THREAD();
    m_Buffer.spread = spread;
    if (m_FMODChannel == nullptr)
    {
        m_Buffer.MarkA(kDirtySpread);
        return FMOD_OK;
    }
    m_Buffer.dirtyA &= static_cast<uint16_t>(~kDirtySpread);
    // Sends 400 as 360 and -10 as 0, again without changing the buffered value.
    const float clamped = std::clamp(spread, 0.0f, 360.0f);
    return TAVIX_SOUND_CHECK(m_FMODChannel->set3DSpread(clamped), "m_FMODChannel->set3DSpread(spread)");
}

FMOD_RESULT SoundChannelInstance::setChannelGroup(FMOD::ChannelGroup* group)
{
    TAVIX_CHECK_MAIN_THREAD();
    m_Buffer.group = group;
    if (m_FMODChannel == nullptr)
    {
        m_Buffer.MarkA(kDirtyGroup);
        return FMOD_OK;
    }
    m_Buffer.dirtyA &= static_cast<uint16_t>(~kDirtyGroup);
    return TAVIX_SOUND_CHECK(m_FMODChannel->setChannelGroup(group), "m_FMODChannel->setChannelGroup(group)");
}

FMOD_RESULT SoundChannelInstance::setDelay(FMOD_DELAYTYPE delaytype, unsigned int delayhi, unsigned int delaylo)
{
    TAVIX_CHECK_MAIN_THREAD();
    // The buffer has one slot per library delay type, 0-3.
    if (delaytype < 0 || delaytype > FMOD_DELAYTYPE_DSPCLOCK_PAUSE)
    {
        // Refused before anything is written, since the type indexes the delay arrays and sets the
        // shift in DelayBits.
        LogSoundLibraryError(kFile, __LINE__, "m_FMODChannel->setDelay(delaytype, delayhi, delaylo)",
                             FMOD_ERR_INVALID_PARAM);
        return FMOD_ERR_INVALID_PARAM;
    }
    m_Buffer.delayhi[delaytype] = delayhi;
    m_Buffer.delaylo[delaytype] = delaylo;
    if (m_FMODChannel == nullptr)
    {
        // Marks both halves of this type only, so a waiting delay of another type keeps its own
        // mark.
        m_Buffer.MarkB(DelayBits(delaytype));
        return FMOD_OK;
    }
    m_Buffer.dirtyB &= static_cast<uint16_t>(~DelayBits(delaytype));
    return TAVIX_SOUND_CHECK(m_FMODChannel->setDelay(delaytype, delayhi, delaylo),
                             "m_FMODChannel->setDelay(delaytype, delayhi, delaylo)");
}

FMOD_RESULT SoundChannelInstance::setMute(bool mute)
{
    TAVIX_CHECK_MAIN_THREAD();
    m_Buffer.mute = mute;
    if (m_FMODChannel == nullptr)
    {
        m_Buffer.MarkB(kDirtyMute);
        return FMOD_OK;
    }
    m_Buffer.dirtyB &= static_cast<uint16_t>(~kDirtyMute);
    return TAVIX_SOUND_CHECK(m_FMODChannel->setMute(mute), "m_FMODChannel->setMute(mute)");
}

FMOD_RESULT SoundChannelInstance::setPan(float pan)
{
    TAVIX_CHECK_MAIN_THREAD();
    m_Buffer.pan = pan;
    if (m_FMODChannel == nullptr)
    {
        m_Buffer.MarkB(kDirtyPan);
        return FMOD_OK;
    }
    m_Buffer.dirtyB &= static_cast<uint16_t>(~kDirtyPan);
    return TAVIX_SOUND_CHECK(m_FMODChannel->setPan(pan), "m_FMODChannel->setPan(pan)");
}

FMOD_RESULT SoundChannelInstance::setPriority(int priority)
{
    TAVIX_CHECK_MAIN_THREAD();
    m_Buffer.priority = priority;
    if (m_FMODChannel == nullptr)
    {
        m_Buffer.MarkB(kDirtyPriority);
        return FMOD_OK;
    }
    m_Buffer.dirtyB &= static_cast<uint16_t>(~kDirtyPriority);
    return TAVIX_SOUND_CHECK(m_FMODChannel->setPriority(priority), "m_FMODChannel->setPriority(priority)");
}

FMOD_RESULT SoundChannelInstance::setReverbProperties(const FMOD_REVERB_CHANNELPROPERTIES* reverbproperties)
{
    TAVIX_CHECK_MAIN_THREAD();
    // With null nothing is stored and no property bit is marked: a pending record returns FMOD_OK,
    // while an attached one passes the null on and returns the library's answer.
    uint16_t bits = 0;
    if (reverbproperties != nullptr)
    {
        m_Buffer.reverbproperties = *reverbproperties;
        bits = kDirtyReverb;
    }
    if (m_FMODChannel == nullptr)
    {
        m_Buffer.MarkB(bits);
        return FMOD_OK;
    }
    m_Buffer.dirtyB &= static_cast<uint16_t>(~bits);
    return TAVIX_SOUND_CHECK(m_FMODChannel->setReverbProperties(reverbproperties),
                             "m_FMODChannel->setReverbProperties(reverbproperties)");
}

FMOD_RESULT SoundChannelInstance::SetLoop(bool loop)
{
    TAVIX_CHECK_MAIN_THREAD();
    m_Buffer.loop = loop;
    if (m_FMODChannel == nullptr)
    {
        m_Buffer.MarkB(kDirtyLoop);
        return FMOD_OK;
    }
    m_Buffer.dirtyB &= static_cast<uint16_t>(~kDirtyLoop);
    return TAVIX_SOUND_CHECK(m_FMODChannel->setMode(loop ? FMOD_LOOP_NORMAL : FMOD_LOOP_OFF),
                             "m_FMODChannel->setMode(loop ? FMOD_LOOP_NORMAL : FMOD_LOOP_OFF)");
}

FMOD_RESULT SoundChannelInstance::SetPositionPCM(unsigned int position)
{
    TAVIX_CHECK_MAIN_THREAD();
    // Apply and Update both send the millisecond position after the PCM one, so a millisecond mark
    // left standing would override this newer position.
    m_Buffer.position_pcm = position;
    // A later PCM position replaces any waiting millisecond one.
    m_Buffer.dirtyB &= static_cast<uint16_t>(~kDirtyPositionMS);
    if (m_FMODChannel == nullptr)
    {
        m_Buffer.MarkB(kDirtyPositionPCM);
        return FMOD_OK;
    }
    m_Buffer.dirtyB &= static_cast<uint16_t>(~kDirtyPositionPCM);
    // Only a not-ready answer marks the position again, for Update to retry. Any other failure is
    // logged and the position is not tried again.
    const FMOD_RESULT result = m_FMODChannel->setPosition(position, FMOD_TIMEUNIT_PCM);
    if (result == FMOD_ERR_NOTREADY)
        m_Buffer.MarkB(kDirtyPositionPCM);
    else
        TAVIX_SOUND_CHECK(result, "result");
    return FMOD_OK;
}

// ---------------------------------------------------------------------------
// Queries

FMOD_RESULT SoundChannelInstance::getDelay(FMOD_DELAYTYPE delaytype, unsigned int* delayhi, unsigned int* delaylo)
{
    // Answers from the buffer even when a channel is attached, so the caller gets the last values
    // given to setDelay for this type, or zeros if there were none.
    TAVIX_CHECK_MAIN_THREAD();
    if (delaytype < 0 || delaytype > FMOD_DELAYTYPE_DSPCLOCK_PAUSE || delayhi == nullptr || delaylo == nullptr)
    {
        LogSoundLibraryError(kFile, __LINE__, "getDelay(delaytype, delayhi, delaylo)", FMOD_ERR_INVALID_PARAM);
        return FMOD_ERR_INVALID_PARAM;
    }
    *delayhi = m_Buffer.delayhi[delaytype];
    *delaylo = m_Buffer.delaylo[delaytype];
    return FMOD_OK;
}

FMOD_RESULT SoundChannelInstance::getReverbProperties(FMOD_REVERB_CHANNELPROPERTIES* reverbproperties)
{
    TAVIX_CHECK_MAIN_THREAD();
    if (reverbproperties == nullptr)
    {
        LogSoundLibraryError(kFile, __LINE__, "m_FMODChannel->getReverbProperties(reverbproperties)",
                             FMOD_ERR_INVALID_PARAM);
        return FMOD_ERR_INVALID_PARAM;
    }
    *reverbproperties = m_Buffer.reverbproperties;
    // For a record without a channel the buffered copy is the whole answer; otherwise the library
    // is asked next, with the struct already filled.
    if (m_FMODChannel == nullptr)
        return FMOD_OK;
    return TAVIX_SOUND_CHECK(m_FMODChannel->getReverbProperties(reverbproperties),
                             "m_FMODChannel->getReverbProperties(reverbproperties)");
}

FMOD_RESULT SoundChannelInstance::isPlaying(bool* playing)
{
    TAVIX_CHECK_MAIN_THREAD();
    if (playing == nullptr)
    {
        LogSoundLibraryError(kFile, __LINE__, "m_FMODChannel->isPlaying(playing)", FMOD_ERR_INVALID_PARAM);
        return FMOD_ERR_INVALID_PARAM;
    }
    *playing = false;
    // The false written above is the answer for a record without a channel, and it also stands if
    // the library's query fails without writing a value.
    if (m_FMODChannel == nullptr)
        return FMOD_OK;
    return TAVIX_SOUND_CHECK(m_FMODChannel->isPlaying(playing), "m_FMODChannel->isPlaying(playing)");
}

// ---------------------------------------------------------------------------
// The buffer's fixed order

void SoundChannelInstance::ParameterBuffer::Apply(FMOD::Channel* channel)
{
    // This one flag in dirtyB speaks for both words: a bit set in dirtyA or dirtyB without it
    // would not be sent here.
    if ((dirtyB & kSomethingPending) == 0)
        return;
    dirtyB &= static_cast<uint16_t>(~kSomethingPending);

    // One step: when its test bit is set, call, log a failure, clear its bits.
#define TAVIX_APPLY_STEP(word, testBit, clearBits, call, callText) \
    if ((word & (testBit)) != 0)                                    \
    {                                                               \
        TAVIX_SOUND_CHECK(channel->call, callText);                 \
        word &= static_cast<uint16_t>(~(clearBits));                \
    }

    // The steps run in the order written here, however the setters were called, and each sends
    // only the last value stored. Setting one parameter twice before attaching therefore costs one
    // library call.
    TAVIX_APPLY_STEP(dirtyB, kDirtyMute, kDirtyMute, setMute(mute), "channel->setMute(mute)")
    TAVIX_APPLY_STEP(dirtyA, kDirtyCallback, kDirtyCallback, setCallback(callback), "channel->setCallback(callback)")
    if ((dirtyB & kDirtyLoop) != 0)
    {
        channel->setMode(loop ? FMOD_LOOP_NORMAL : FMOD_LOOP_OFF);
        dirtyB &= static_cast<uint16_t>(~kDirtyLoop);
    }
    // Some of the steps from here on test one bit for a whole group. setDelay marks the high and
    // low bits of a type together, so testing the high one is enough, and DelayBits then clears
    // both; the minimum and maximum distance work the same way. A new setter for part of such a
    // group would have to mark the tested bit as well.
    TAVIX_APPLY_STEP(dirtyB, kDirtyPositionPCM, kDirtyPositionPCM, setPosition(position_pcm, FMOD_TIMEUNIT_PCM),
                     "channel->setPosition(position_pcm, FMOD_TIMEUNIT_PCM)")
    TAVIX_APPLY_STEP(dirtyB, kDirtyPositionMS, kDirtyPositionMS, setPosition(position_ms, FMOD_TIMEUNIT_MS),
                     "channel->setPosition(position_ms, FMOD_TIMEUNIT_MS)")
    TAVIX_APPLY_STEP(dirtyA, kDirtyGroup, kDirtyGroup, setChannelGroup(group), "channel->setChannelGroup(group)")
    TAVIX_APPLY_STEP(dirtyB, kDirtyPriority, kDirtyPriority, setPriority(priority), "channel->setPriority(priority)")
    TAVIX_APPLY_STEP(dirtyB, kDirtyReverb, kDirtyReverb, setReverbProperties(&reverbproperties),
                     "channel->setReverbProperties(&reverbproperties)")
    TAVIX_APPLY_STEP(dirtyB, kDirtyDelayHi << 1, DelayBits(1),
                     setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, delayhi[FMOD_DELAYTYPE_DSPCLOCK_START],
                              delaylo[FMOD_DELAYTYPE_DSPCLOCK_START]),
                     "channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, delayhi[FMOD_DELAYTYPE_DSPCLOCK_START], "
                     "delaylo[FMOD_DELAYTYPE_DSPCLOCK_START])")
    TAVIX_APPLY_STEP(dirtyB, kDirtyDelayHi << 2, DelayBits(2),
                     setDelay(FMOD_DELAYTYPE_DSPCLOCK_END, delayhi[FMOD_DELAYTYPE_DSPCLOCK_END],
                              delaylo[FMOD_DELAYTYPE_DSPCLOCK_END]),
                     "channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_END, delayhi[FMOD_DELAYTYPE_DSPCLOCK_END], "
                     "delaylo[FMOD_DELAYTYPE_DSPCLOCK_END])")
    TAVIX_APPLY_STEP(dirtyB, kDirtyDelayHi << 3, DelayBits(3),
                     setDelay(FMOD_DELAYTYPE_DSPCLOCK_PAUSE, delayhi[FMOD_DELAYTYPE_DSPCLOCK_PAUSE],
                              delaylo[FMOD_DELAYTYPE_DSPCLOCK_PAUSE]),
                     "channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_PAUSE, delayhi[FMOD_DELAYTYPE_DSPCLOCK_PAUSE], "
                     "delaylo[FMOD_DELAYTYPE_DSPCLOCK_PAUSE])")
    TAVIX_APPLY_STEP(dirtyB, kDirtyPan, kDirtyPan, setPan(pan), "channel->setPan(pan)")
    TAVIX_APPLY_STEP(dirtyA, kDirtyPos, kDirtyPos | kDirtyVel, set3DAttributes(&pos, &vel),
                     "channel->set3DAttributes(&pos, &vel)")
    TAVIX_APPLY_STEP(dirtyA, kDirtyOrientation, kDirtyOrientation, set3DConeOrientation(&orientation),
                     "channel->set3DConeOrientation(&orientation)")
    TAVIX_APPLY_STEP(dirtyA, kDirtyInsideConeAngle, kDirtyInsideConeAngle | kDirtyOutsideConeAngle | kDirtyOutsideVolume,
                     set3DConeSettings(insideconeangle, outsideconeangle, outsidevolume),
                     "channel->set3DConeSettings(insideconeangle, outsideconeangle, outsidevolume)")
    TAVIX_APPLY_STEP(dirtyA, kDirtyDopplerLevel, kDirtyDopplerLevel, set3DDopplerLevel(dopplerlevel),
                     "channel->set3DDopplerLevel(dopplerlevel)")
    TAVIX_APPLY_STEP(dirtyA, kDirtyMinDist, kDirtyMinDist | kDirtyMaxDist, set3DMinMaxDistance(minDist, maxDist),
                     "channel->set3DMinMaxDistance(minDist, maxDist)")
    TAVIX_APPLY_STEP(dirtyA, kDirtyPanLevel, kDirtyPanLevel, set3DPanLevel(panlevel), "channel->set3DPanLevel(panlevel)")
    TAVIX_APPLY_STEP(dirtyA, kDirtySpread, kDirtySpread, set3DSpread(spread), "channel->set3DSpread(spread)")
#undef TAVIX_APPLY_STEP
}
