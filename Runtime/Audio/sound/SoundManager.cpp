/*
 * Opens library sounds, tracks each in a loading, loaded or disposed list, and starts the channels
 * that play them. Opening wraps the library sound in an instance, and IntegrateFMODSound links it
 * into the list its state calls for. From then on Update drives it: channel records first, then
 * the loading list (open state, then waiting channel starts), then the disposed list, where
 * instances are deleted. Disposal only moves an instance between lists, so callers deep inside a
 * handle or instance method do not have it deleted under them. A push_back is the whole move, with
 * no removal before it. The work on lists is bound to the main thread, while CreateSoundInstance
 * touches none of them.
 */
#include "Runtime/Audio/sound/SoundManager.h"

#include <cstdlib>
#include <cstring>

#include "Runtime/Audio/sound/CheckMainThread.h"
#include "Runtime/Audio/sound/SoundErrors.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Time/TimeSinceStartup.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
const char kFile[] = "Runtime/Audio/sound/SoundManager";
// The clip compression format whose data start 2112 samples in (the
// encoder's delay), so its loop is set to the clip's own length from there.
const int32_t kLoopedFromEncoderDelayFormat = 7;
const unsigned int kEncoderDelaySamples = 2112;
// Limit on the total running time of a guarded loop, not on one pass of it.
const double kStuckSeconds = 15.0;

// Set only by SetSoundManager and not owned here: replacing it deletes nothing.
SoundManager* s_SoundManager = nullptr;

// Null when no getter is filled in or it has no system. Openers and players turn that into
// FMOD_ERR_INITIALIZATION; the waiting loops just skip the library's update.
FMOD::System* SoundSystem()
{
    auto get = Seam<SoundManagerSeams>().getSoundSystem;
    return get != nullptr ? get() : nullptr;
}

int32_t ClipInstanceID(const SampleClip* clip)
{
    auto get = Seam<SoundManagerSeams>().getClipInstanceID;
    return clip != nullptr && get != nullptr ? get(clip) : 0;
}

// Too few channels and a stream that is not ready are logged as warnings; other results are
// errors. Callers decide from the same result whether the record is kept for a retry, so this only
// reports.
void LogPlayFailure(FMOD_RESULT result, const SampleClip* clip)
{
    const int32_t instanceID = ClipInstanceID(clip);
    if (result == FMOD_ERR_CHANNEL_ALLOC)
        LogMessage("Ran out of virtual channels. Sound will not be played.", 0, "", __LINE__, kLogScriptingWarning,
                   instanceID);
    else if (result == FMOD_ERR_NOTREADY)
        LogMessage(FormatString("Streaming system overload -- deferring playback. FMOD Error: %s",
                                FMOD_ErrorString(result)),
                   0, "", __LINE__, kLogScriptingWarning, instanceID);
    else
        LogMessage(FormatString("Sound could not be played. FMOD Error: %s", FMOD_ErrorString(result)), 0, "",
                   __LINE__, kLogError, instanceID);
}

// The library plays the sound paused on a free channel.
FMOD_RESULT PlayPaused(FMOD::Sound* sound, FMOD::Channel** channel)
{
    FMOD::System* system = SoundSystem();
    if (system == nullptr)
        return FMOD_ERR_INITIALIZATION;
    // Started paused so that volume and the buffered settings reach the channel before the pause
    // state is applied and it can be heard.
    return system->playSound(FMOD_CHANNEL_FREE, sound, true, channel);
}

bool IsOpening(SoundHandle::LoadState state)
{
    return state == SoundHandle::Opening || state == SoundHandle::OpeningSubSound;
}

// The library sound whose open an opening instance waits for; null when it
// has none, so there is nothing to wait for.
FMOD::Sound* OpeningSound(const SoundHandle::Instance* instance)
{
    // While Opening, the container in m_FSB is what opens; in OpeningSubSound the container is
    // done and the sub-sound in m_Sound is what opens.
    return instance->m_LoadState == SoundHandle::Opening ? instance->m_FSB : instance->m_Sound;
}
} // namespace

void CheckStuckInLoop(double loopStart, const char* file, int line)
{
    // Exactly 15 seconds still passes. The time runs from the loop's start, so a loop that makes
    // steady but slow progress is ended too.
    if (GetTimeSinceStartup() - loopStart <= kStuckSeconds)
        return;
    const std::string message = FormatString("Stuck in loop at %s line %d", file, line);
    PrintConsoleMessage("%s\n", message.c_str());
    LogMessage(message.c_str(), 0, "", line, kLogError, 0);
    // Does not return: callers need no way out of their loop for this case.
    std::exit(1);
}

SoundManager* GetSoundManager()
{
    TAVIX_CHECK_MAIN_THREAD();
    return s_SoundManager;
}

void SetSoundManager(SoundManager* manager)
{
    TAVIX_CHECK_MAIN_THREAD();
    s_SoundManager = manager;
    // Records ended from now on free their blocks.
    if (manager == nullptr)
        SoundChannelInstance::ReleaseKeptBlocks();
}

// ---------------------------------------------------------------------------
// Opening

FMOD_RESULT CreateSoundInstance(const char* path, FMOD_MODE mode, SampleClip* clip, uint64_t length, uint64_t offset,
                                FMOD_CREATESOUNDEXINFO* exinfo, SoundHandle::Instance** out)
{
    *out = nullptr;
    // Declared outside the block below because exinfo may point to it until the last createSound
    // call.
    FMOD_CREATESOUNDEXINFO defaultInfo;
    FMOD_RESULT result = FMOD_OK;
    if (exinfo == nullptr)
    {
        std::memset(&defaultInfo, 0, sizeof(defaultInfo));
        defaultInfo.cbsize = sizeof(defaultInfo);
        // A background open cannot be retried without the hint, so it tries
        // every codec at once.
        if ((mode & FMOD_NONBLOCKING) == 0)
            defaultInfo.suggestedsoundtype = FMOD_SOUND_TYPE_FSB;
        // These casts keep the low 32 bits, so a length of 0x100000001 would become 1. The range
        // check below turns such a value into an error before the library is called.
        defaultInfo.length = static_cast<unsigned int>(length);
        defaultInfo.fileoffset = static_cast<unsigned int>(offset);
        exinfo = &defaultInfo;
        // The library addresses 32-bit ranges: a wider one would open other bytes.
        if (length > 0xFFFFFFFFu || offset > 0xFFFFFFFFu)
            result = FMOD_ERR_INVALID_PARAM;
    }

    FMOD::System* system = SoundSystem();
    if (result == FMOD_OK && system == nullptr)
        result = FMOD_ERR_INITIALIZATION;
    // Made before the open because the library needs the address of its user data in exinfo. It is
    // made even when result is already a failure, so that one error path below logs and deletes
    // for all cases.
    SoundHandle::Instance* instance = TAVIX_NEW(SoundHandle::Instance, kMemAudio)(mode, clip);
    exinfo->userdata = &instance->m_UserData;
    FMOD::Sound* sound = nullptr;
    if (result == FMOD_OK)
    {
        result = system->createSound(path, mode, exinfo, &sound);
        // The FSB hint, or the caller's own, did not fit the data: a second try with the type
        // unknown lets the library look for a codec. Other errors are not retried.
        if (result == FMOD_ERR_FORMAT)
        {
            exinfo->suggestedsoundtype = FMOD_SOUND_TYPE_UNKNOWN;
            result = system->createSound(path, mode, exinfo, &sound);
        }
    }
    if (result != FMOD_OK)
    {
        // A memory or user-data open passes bytes, not a name: they are not text.
        // Nor is the "name" handed to caller-given file callbacks (a download).
        const bool named = (mode & (FMOD_OPENMEMORY | FMOD_OPENMEMORY_POINT | FMOD_OPENUSER)) == 0 &&
                           exinfo->useropen == nullptr;
        const char* resource = !named ? "<memory>" : path != nullptr ? path : "";
        const std::string message = FormatString("Error: Cannot create FMOD::Sound instance for resource %s, (%s)",
                                                 resource, FMOD_ErrorString(result));
        LogMessage(message.c_str(), 0, "", __LINE__, kLogError, ClipInstanceID(clip));
        // It has joined no list and has no channel or library sound yet, so its destructor skips
        // the main thread check and this path also works on a loading thread.
        TAVIX_DELETE(instance, kMemAudio);
        return result;
    }
    // The opened sound starts out as the container. The caller then settles what is playable:
    // ChooseSubSound may pick a sub-sound, while CreateSoundInternal moves the container itself to
    // m_Sound.
    instance->m_FSB = sound;
    instance->m_Sound = nullptr;
    *out = instance;
    return FMOD_OK;
}

// ---------------------------------------------------------------------------
// SoundManager

SoundManager::SoundManager()
{
    TAVIX_CHECK_MAIN_THREAD();
    // The registered function is static and finds the manager through GetSoundManager when the
    // event comes, so it holds no pointer to this object.
    GlobalCallbacks::Get().exitPlayMode.Register(&OnExitPlayModeStatic);
}

SoundManager::~SoundManager()
{
    TAVIX_CHECK_MAIN_THREAD();
    GlobalCallbacks::Get().exitPlayMode.Unregister(&OnExitPlayModeStatic);

    // Sounds still opening are waited for: their library sounds cannot be
    // released halfway.
    FMOD::System* system = SoundSystem();
    double loopStart = GetTimeSinceStartup();
    // Both updates are needed: the library's moves the opens forward, and the manager's reads
    // their state and takes finished instances out of the opening states.
    while (HasOpeningInstances())
    {
        CheckStuckInLoop(loopStart, kFile, 772);
        Update();
        if (system != nullptr)
            system->update();
    }
    // What is left in the loading list is loaded and waits for a channel start.
    loopStart = GetTimeSinceStartup();
    // DisposeSound moves the front instance to the disposed list, so each pass sees a new front.
    // The time limit is shared with the loop over the loaded list.
    while (SoundHandle::Instance* instance = m_LoadingInstances.front())
    {
        CheckStuckInLoop(loopStart, kFile, 781);
        DisposeSound(instance);
    }
    while (SoundHandle::Instance* instance = m_LoadedInstances.front())
    {
        CheckStuckInLoop(loopStart, kFile, 781);
        DisposeSound(instance);
    }
    // Deletes the instances, whose destructors end the channel records still attached to them.
    FlushDisposedSounds();

    // Records of no instance (made for an empty handle) are all that can be
    // left; one playing on the library is stopped with its user data cleared
    // first, so its end callback finds no record.
    while (SoundChannelInstance* record = m_ChannelInstances.front())
    {
        if (record->m_FMODChannel != nullptr)
        {
            record->m_FMODChannel->setUserData(nullptr);
            record->m_FMODChannel->stop();
        }
        SoundChannelInstance::Destroy(record);
    }
    m_LoadingInstances.clear();
    m_LoadedInstances.clear();
    m_DisposedInstances.clear();
    // The nodes come from the clips, which the manager does not delete; clearing only unlinks
    // them.
    m_ModifiedClips.clear();
    SoundChannelInstance::ReleaseKeptBlocks();
}

// An opening instance without a library sound is not counted, since no open would ever finish and
// the destructor's wait would run into its time limit.
bool SoundManager::HasOpeningInstances() const
{
    for (const ListNode<SoundHandle::Instance>* node = m_LoadingInstances.begin(); node != m_LoadingInstances.end();
         node = node->GetNext())
        if (IsOpening(node->GetOwner()->m_LoadState) && OpeningSound(node->GetOwner()) != nullptr)
            return true;
    return false;
}

SoundHandle SoundManager::GetHandle(const StreamedResource& resource, int32_t subSoundIndex, FMOD_MODE mode,
                                    uint32_t flags, SampleClip* clip, bool forceNew)
{
    TAVIX_CHECK_MAIN_THREAD();
    if (!forceNew)
    {
        // A loaded sound waiting in the loading list only for a deferred
        // channel start is as loaded as the others.
        for (List<SoundHandle::Instance>* list : {&m_LoadedInstances, &m_LoadingInstances})
        {
            for (ListNode<SoundHandle::Instance>* node = list->begin(); node != list->end(); node = node->GetNext())
            {
                SoundHandle::Instance* instance = node->GetOwner();
                // Sounds still opening are not shared, and the mode must match exactly: the same
                // range opened as a stream and as a sample gives two instances. Offset and size
                // are compared before the longer source string.
                if (instance->m_LoadState == SoundHandle::Loaded &&
                    (instance->m_Flags & SoundHandle::Instance::kShareable) != 0 &&
                    instance->m_SubSoundIndex == subSoundIndex && instance->m_Mode == mode &&
                    instance->m_Resource.m_Offset == resource.m_Offset &&
                    instance->m_Resource.m_Size == resource.m_Size &&
                    instance->m_Resource.m_Source == resource.m_Source)
                    return SoundHandle(instance);
            }
        }
    }

    SoundHandle::Instance* instance = nullptr;
    if (CreateSoundInstance(resource.m_Source.c_str(), mode, clip, resource.m_Size, resource.m_Offset, nullptr,
                            &instance) != FMOD_OK)
        return SoundHandle();

    SoundHandle::LoadState state = SoundHandle::Opening;
    if ((mode & FMOD_NONBLOCKING) == 0)
    {
        // ChooseSubSound reads the index, and IntegrateFMODSound sets it only later. Left at its
        // initial -1, the container itself would be chosen.
        instance->m_SubSoundIndex = subSoundIndex;
        // The result is not needed: after a blocking open the instance counts as Loaded whether a
        // sub-sound or the container plays. A background open makes this choice in
        // UpdateLoadState.
        instance->ChooseSubSound();
        state = SoundHandle::Loaded;
    }
    return IntegrateFMODSound(instance, resource, flags, subSoundIndex, state);
}

FMOD_RESULT SoundManager::CreateSoundInternal(const char* name, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo,
                                              SoundHandle& out, uint32_t flags, SampleClip* clip)
{
    TAVIX_CHECK_MAIN_THREAD();
    SoundHandle::Instance* instance = nullptr;
    // Both are used only when exinfo is null, and are 0 then; a caller's own exinfo goes to the
    // library with the range it holds.
    const uint64_t length = exinfo != nullptr ? exinfo->length : 0;
    const uint64_t offset = exinfo != nullptr ? exinfo->fileoffset : 0;
    const FMOD_RESULT result = CreateSoundInstance(name, mode, clip, length, offset, exinfo, &instance);
    if (result != FMOD_OK)
    {
        // A failure empties the caller's handle, so it does not go on naming the sound it held
        // before.
        out.Release();
        return result;
    }
    // The container is played as it is, with no search for sub-sounds. With m_FSB null, the
    // destructor releases the library sound through m_Sound, and only once.
    instance->m_Sound = instance->m_FSB;
    instance->m_FSB = nullptr;
    out = IntegrateFMODSound(instance, StreamedResource(), flags, -1, SoundHandle::Loaded);
    return FMOD_OK;
}

SoundHandle SoundManager::GetHandleFromFMODSound(SoundHandle::Instance* instance, uint32_t flags, SampleClip* clip)
{
    TAVIX_CHECK_MAIN_THREAD();
    if (instance == nullptr)
        return SoundHandle();
    FMOD::Sound* sound = instance->m_FSB != nullptr ? instance->m_FSB : instance->m_Sound;
    if (sound == nullptr)
        return SoundHandle();
    // A library sound that is already loaded gets a handle to its present instance. This also
    // covers being called again with the same instance, which would otherwise be integrated twice.
    for (ListNode<SoundHandle::Instance>* node = m_LoadedInstances.begin(); node != m_LoadedInstances.end();
         node = node->GetNext())
    {
        SoundHandle::Instance* loaded = node->GetOwner();
        if (loaded->m_LoadState == SoundHandle::Loaded && loaded->m_Sound == sound)
            return SoundHandle(loaded);
    }
    instance->m_FSB = nullptr;
    instance->m_Sound = sound;
    instance->m_Clip = clip;
    return IntegrateFMODSound(instance, StreamedResource(), flags, -1, SoundHandle::Loaded);
}

SoundHandle SoundManager::IntegrateFMODSound(SoundHandle::Instance* instance, const StreamedResource& resource,
                                             uint32_t flags, int32_t subSoundIndex, SoundHandle::LoadState state)
{
    TAVIX_CHECK_MAIN_THREAD();
    instance->m_Flags = flags;
    instance->m_SubSoundIndex = subSoundIndex;
    instance->m_LoadState = state;
    instance->m_Resource = resource;
    // Any change to the loaded list must set this, or Update keeps publishing the old count.
    m_LoadedCountStale = true;
    if (state == SoundHandle::Loaded)
        m_LoadedInstances.push_back(instance->m_Node);
    else
        m_LoadingInstances.push_back(instance->m_Node);

    // While a container is open it takes the loop points, even if a sub-sound has already been
    // chosen; otherwise the playable sound does.
    FMOD::Sound* sound = instance->m_FSB != nullptr ? instance->m_FSB : instance->m_Sound;
    auto getFormat = Seam<SoundManagerSeams>().getClipFormat;
    if (sound != nullptr && instance->m_Clip != nullptr && getFormat != nullptr)
    {
        int32_t format = 0;
        float lengthSeconds = 0.0f;
        int32_t frequency = 0;
        getFormat(instance->m_Clip, &format, &lengthSeconds, &frequency);
        if (format == kLoopedFromEncoderDelayFormat)
        {
            // A stored clip's length and rate are untrusted: the loop end
            // saturates (NaN and negative give 0) instead of overflowing.
            // (4294965248 is the first float above 2^32 - 1 - 2112.)
            const float wanted = lengthSeconds * static_cast<float>(frequency);
            // A clip of 2 seconds at 44100 Hz gives 88200 samples, so the loop runs from 2112 to
            // 90312. The test is written as a negated comparison because any comparison with NaN
            // is false, which sends NaN to 0. At the upper limit the sum below is exactly
            // 0xFFFFFFFF and does not wrap.
            const unsigned int samples = !(wanted > 0.0f)          ? 0u
                                         : wanted >= 4294965248.0f ? 0xFFFFFFFFu - kEncoderDelaySamples
                                                                   : static_cast<unsigned int>(wanted);
            CheckSoundResult(sound->setLoopPoints(kEncoderDelaySamples, FMOD_TIMEUNIT_PCM,
                                                  kEncoderDelaySamples + samples, FMOD_TIMEUNIT_PCM),
                             kFile, __LINE__, "sound->setLoopPoints(loopStart, FMOD_TIMEUNIT_PCM, loopEnd, FMOD_TIMEUNIT_PCM)");
        }
    }
    // This adds the first reference beside the instance's own. If the caller drops it while the
    // sound is opening, nothing is disposed at that moment; Update asks again once the sound has
    // loaded.
    return SoundHandle(instance);
}

void SoundManager::DisposeSound(SoundHandle::Instance* instance)
{
    TAVIX_CHECK_MAIN_THREAD();
    // The flag makes a second request harmless to the list order and stops CreateChannel from
    // playing the sound. Handles are not cleared here; Dispose does that first, and otherwise the
    // destructor does.
    if (instance == nullptr || instance->m_Disposed)
        return;
    // Takes the instance out of the loading or loaded list as well. Deletion waits for Update,
    // because the caller may be a method of this very instance, as in ReleaseIfNotReferenced.
    m_DisposedInstances.push_back(instance->m_Node);
    instance->m_Disposed = true;
    m_LoadedCountStale = true;
}

void SoundManager::UpdateChannels()
{
    TAVIX_CHECK_MAIN_THREAD();
    // The successor first: an update may end a record.
    for (ListNode<SoundChannelInstance>* node = m_ChannelInstances.begin(); node != m_ChannelInstances.end();)
    {
        ListNode<SoundChannelInstance>* next = node->GetNext();
        node->GetOwner()->Update();
        node = next;
    }
}

bool SoundManager::StartPendingChannels(SoundHandle::Instance* instance)
{
    // True is returned only when something waited and all of it was cancelled. An empty list gives
    // false, so a sound that nobody has played yet moves on to the loaded list instead of being
    // disposed.
    bool hadPending = !instance->m_PendingChannels.empty();
    bool allCancelled = true;
    // Holding the sound keeps it from being disposed halfway through its
    // own list when a destroyed record lets it go.
    SoundHandle keep(instance);
    const double loopStart = hadPending ? GetTimeSinceStartup() : 0.0;
    for (ListNode<SoundChannelInstance>* node = instance->m_PendingChannels.begin();
         node != instance->m_PendingChannels.end();)
    {
        CheckStuckInLoop(loopStart, kFile, 1058);
        // Taken first because the record may be destroyed or unlinked before the next pass.
        ListNode<SoundChannelInstance>* next = node->GetNext();
        SoundChannelInstance* record = node->GetOwner();
        node = next;
        if (record->m_Cancelled)
        {
            // Stopped while waiting: nothing will play it, and the handle it
            // holds would keep the sound alive for ever.
            SoundChannelInstance::Destroy(record);
            continue;
        }
        // Set before the play is tried: a record whose start is refused still counts as wanted, so
        // the sound is not disposed on its account here.
        allCancelled = false;
        FMOD::Channel* channel = nullptr;
        const FMOD_RESULT result = PlayPaused(instance->m_Sound, &channel);
        if (result == FMOD_OK && channel != nullptr)
        {
            // Attaching hands over the buffered settings; the pause state comes last, since the
            // channel was started paused.
            record->SetFMODChannel(channel);
            record->ApplyBufferedParameters();
            record->UpdateVolume();
            record->UpdatePauseState();
            // Ends the pending state, which is nothing more than membership in this list. The
            // record stays in m_Channels until its library channel ends.
            record->m_PendingNode.RemoveFromList();
            continue;
        }
        LogPlayFailure(result, instance->m_Clip);
        // Not ready yet (54): asked again by the next update. Refused: no
        // library channel will ever end this record, so it ends now (its
        // owner is told).
        if (result != FMOD_ERR_NOTREADY)
            SoundChannelInstance::Destroy(record);
    }
    // Dropping keep may dispose the sound now that no record holds it.
    keep.Release();
    return hadPending && allCancelled;
}

void SoundManager::Update()
{
    TAVIX_CHECK_MAIN_THREAD();
    // Runs before the starts below, so a record attached in this update has its first position
    // retry in the next one.
    UpdateChannels();

    int32_t loadingVisited = 0;
    if (!m_LoadingInstances.empty())
    {
        const double loopStart = GetTimeSinceStartup();
        for (ListNode<SoundHandle::Instance>* node = m_LoadingInstances.begin(); node != m_LoadingInstances.end();)
        {
            CheckStuckInLoop(loopStart, kFile, 1047);
            // Taken first because the instance may move to the loaded or disposed list below,
            // after which its node leads through that other list.
            ListNode<SoundHandle::Instance>* next = node->GetNext();
            SoundHandle::Instance* instance = node->GetOwner();
            ++loadingVisited;
            // Does nothing for an instance that is already Loaded and is here only because a
            // channel start was put off.
            instance->UpdateLoadState();
            if (instance->m_LoadState == SoundHandle::Loaded)
            {
                const bool allCancelled = StartPendingChannels(instance);
                if (allCancelled)
                    DisposeSound(instance);
                else if (!instance->m_Disposed && instance->m_PendingChannels.empty())
                {
                    // Reached only when no record waits any more. With one record started and
                    // another not ready, the list is not empty and the sound stays here.
                    // m_Disposed is tested because StartPendingChannels, on dropping its own
                    // handle, may already have given the sound up for disposal, and this push
                    // would pull it back out.
                    m_LoadedInstances.push_back(instance->m_Node);
                    m_LoadedCountStale = true;
                    // Nobody kept a handle while it opened: nothing will
                    // ever release it otherwise.
                    instance->ReleaseIfNotReferenced();
                }
                // Records still waiting for a stream keep it here, tried again next update.
            }
            else if (instance->m_LoadState == SoundHandle::Failed)
                DisposeSound(instance);
            node = next;
        }
    }

    int32_t disposedVisited = 0;
    int32_t disposedLeft = 0;
    if (!m_DisposedInstances.empty())
    {
        const double loopStart = GetTimeSinceStartup();
        // Comes after the loading pass, so a sound that failed or was given up there is deleted in
        // the same update.
        for (ListNode<SoundHandle::Instance>* node = m_DisposedInstances.begin(); node != m_DisposedInstances.end();)
        {
            CheckStuckInLoop(loopStart, kFile, 1110);
            ListNode<SoundHandle::Instance>* next = node->GetNext();
            SoundHandle::Instance* instance = node->GetOwner();
            ++disposedVisited;
            // A sound disposed while opening is released once its open is
            // final; until then it stays here.
            if (IsOpening(instance->m_LoadState))
                instance->UpdateLoadState();
            // The first call may only get from the container to its sub-sound; this one lets a
            // sub-sound that is already open become final in the same pass.
            if (IsOpening(instance->m_LoadState))
                instance->UpdateLoadState();
            // An opening instance with no library sound is deleted at once, since no later update
            // could change its state.
            if (IsOpening(instance->m_LoadState) && OpeningSound(instance) != nullptr)
                ++disposedLeft;
            else
                TAVIX_DELETE(instance, kMemAudio);
            node = next;
        }
    }

    m_LoadingVisited = loadingVisited;
    // size_slow is run only after a change to the lists, not on every update.
    if (m_LoadedCountStale)
    {
        m_LoadedCount = static_cast<int32_t>(m_LoadedInstances.size_slow());
        m_LoadedCountStale = false;
    }
    m_DisposedVisited = disposedVisited;
    m_DisposedLeft = disposedLeft;
}

void SoundManager::FlushDisposedSounds()
{
    TAVIX_CHECK_MAIN_THREAD();
    if (m_DisposedInstances.empty())
        return;
    FMOD::System* system = SoundSystem();
    const double loopStart = GetTimeSinceStartup();
    for (;;)
    {
        // A full update, so loading sounds advance and waiting channels may start during the flush
        // as well. The list is tested before the sleep, so a flush that finishes in its first pass
        // does not wait the 10 ms.
        Update();
        if (system != nullptr)
            system->update();
        if (m_DisposedInstances.empty())
            break;
        ThreadSleep(0.01);
        CheckStuckInLoop(loopStart, kFile, 1197);
    }
}

void SoundManager::DynamicUnload(SoundHandle::Instance* instance)
{
    TAVIX_CHECK_MAIN_THREAD();
    // Dispose takes each instance out of the ring: the walk ends with the
    // instance that was left alone in it.
    while (instance != nullptr)
    {
        // Read before Dispose, which makes the instance a ring of itself. For a ring of A, B and C
        // entered at A, disposing A leaves B and C, disposing B leaves C alone, and C is then its
        // own successor and the last.
        SoundHandle::Instance* next = instance->m_RingNext;
        const bool last = next == instance;
        instance->Dispose();
        instance = last ? nullptr : next;
    }
}

void SoundManager::RegisterModifiedClip(SampleClip* clip)
{
    TAVIX_CHECK_MAIN_THREAD();
    auto getNode = Seam<SoundManagerSeams>().getModifiedClipNode;
    ListNode<SampleClip>* node = clip != nullptr && getNode != nullptr ? getNode(clip) : nullptr;
    if (node == nullptr)
        return;
    // A clip is listed once however often it is modified, and keeps its first place in the list.
    for (ListNode<SampleClip>* it = m_ModifiedClips.begin(); it != m_ModifiedClips.end(); it = it->GetNext())
        if (it == node)
            return;
    m_ModifiedClips.push_back(*node);
}

void SoundManager::UnloadDynamicClip(SampleClip* clip)
{
    TAVIX_CHECK_MAIN_THREAD();
    if (clip == nullptr)
        return;
    const SoundManagerSeams& seams = Seam<SoundManagerSeams>();
    // Disposes every instance in the ring, including those opened for extra channels, not just the
    // one the clip names.
    if (seams.getClipSoundInstance != nullptr)
        DynamicUnload(seams.getClipSoundInstance(clip));
    // Unlinked so that leaving play mode does not reload a clip that was just unloaded.
    if (ListNode<SampleClip>* node = seams.getModifiedClipNode != nullptr ? seams.getModifiedClipNode(clip) : nullptr)
        node->RemoveFromList();
}

void SoundManager::OnExitPlayMode()
{
    TAVIX_CHECK_MAIN_THREAD();
    const SoundManagerSeams& seams = Seam<SoundManagerSeams>();
    for (ListNode<SampleClip>* node = m_ModifiedClips.begin(); node != m_ModifiedClips.end();)
    {
        ListNode<SampleClip>* next = node->GetNext();
        SampleClip* clip = node->GetOwner();
        if (seams.isClipLoadedOnDemand != nullptr && seams.isClipLoadedOnDemand(clip))
        {
            if (seams.unloadClipAudioData != nullptr)
                seams.unloadClipAudioData(clip);
        }
        else
        {
            // Unlinked before the reload: if reloading registers the clip again, its node is added
            // anew instead of being found in the list and then removed.
            node->RemoveFromList();
            if (seams.reloadClip != nullptr)
                seams.reloadClip(clip);
        }
        node = next;
    }
}

void SoundManager::OnExitPlayModeStatic()
{
    // The event may come while no manager is set, and then nothing is done.
    if (SoundManager* manager = GetSoundManager())
        manager->OnExitPlayMode();
}

// ---------------------------------------------------------------------------
// SoundHandle::Instance: the manager's side

SoundChannel SoundHandle::Instance::CreateChannel(SoundHandle& handle, bool paused)
{
    TAVIX_CHECK_MAIN_THREAD();
    if (m_LoadState == Failed)
        return SoundChannel();
    if (m_Disposed)
    {
        LogMessage("Error: Trying to play disposed sound!\n", 0, "", __LINE__, kLogError, ClipInstanceID(m_Clip));
        return SoundChannel();
    }
    SoundManager* manager = GetSoundManager();

    // The first play uses this instance; a further one, while records exist, needs its own.
    // GetHandle is called with forceNew, or its search could return this same instance for a
    // shareable sound.
    if ((m_Flags & kOneInstancePerChannel) != 0 && !m_Channels.empty() && manager != nullptr)
    {
        // Playing already: another instance of the same resource plays this one.
        SoundHandle other = manager->GetHandle(m_Resource, m_SubSoundIndex, m_Mode, m_Flags, m_Clip, true);
        Instance* instance = other.GetInstance();
        if (instance == nullptr)
            return SoundChannel();
        // The ring is how DynamicUnload reaches the extra instance, which the clip itself does not
        // name.
        InsertInRing(instance);
        if (instance->m_LoadState == Failed)
        {
            manager->DisposeSound(instance);
            return SoundChannel();
        }
        // The caller's handle now names the new instance, so the record made below holds a
        // reference to that one.
        handle = other;
        // Goes one level deep at most: the new instance has no channels yet, so it skips this
        // branch and plays itself.
        if (instance->m_LoadState == Loaded)
            return instance->CreateChannel(handle, paused);
        SoundChannel channel = SoundChannel::Create(handle, paused);
        // Still opening: the record waits in the new instance's pending list until Update finds
        // the sound loaded.
        instance->m_PendingChannels.push_back(channel->m_PendingNode);
        instance->m_Channels.push_back(channel->m_ChannelNode);
        return channel;
    }

    SoundChannel channel = SoundChannel::Create(handle, paused);
    SoundChannelInstance* record = channel.operator->();
    if (m_LoadState == Loaded)
    {
        FMOD::System* system = SoundSystem();
        const FMOD_RESULT result =
            system != nullptr ? record->PlayAndAttach(system, m_Sound) : FMOD_ERR_INITIALIZATION;
        // Success is judged by the attached channel, not the result. The record then joins only
        // m_Channels, as it was never pending.
        if (record->m_FMODChannel != nullptr)
        {
            m_Channels.push_back(record->m_ChannelNode);
            return channel;
        }
        LogPlayFailure(result, m_Clip);
        if (result != FMOD_ERR_NOTREADY)
        {
            // Returned to nobody and never ended by a library channel.
            SoundChannelInstance::Destroy(record);
            return SoundChannel();
        }
        // The update retries what waits in the loading list.
        if (!m_Disposed && manager != nullptr)
        {
            // Moves the loaded instance back to the loading list, the only one whose pending
            // records Update starts. It keeps the state Loaded, so GetHandle can still share it
            // meanwhile.
            manager->m_LoadingInstances.push_back(m_Node);
            manager->m_LoadedCountStale = true;
        }
    }
    // Reached by a sound that is still opening and by a loaded one whose start was put off; both
    // wait for Update in the same way.
    m_PendingChannels.push_back(record->m_PendingNode);
    m_Channels.push_back(record->m_ChannelNode);
    return channel;
}

void SoundHandle::Instance::Dispose()
{
    TAVIX_CHECK_MAIN_THREAD();
    // Stopped records release their handles: ours keeps the instance from
    // being disposed halfway through.
    SoundHandle self(this);
    const double loopStart = m_Channels.empty() ? 0.0 : GetTimeSinceStartup();
    for (ListNode<SoundChannelInstance>* node = m_Channels.begin(); node != m_Channels.end();)
    {
        CheckStuckInLoop(loopStart, kFile, 169);
        ListNode<SoundChannelInstance>* next = node->GetNext();
        // A playing record is destroyed before Stop returns. A pending one is only marked
        // cancelled and stays linked, to be destroyed later by the instance's destructor.
        node->GetOwner()->Stop();
        node = next;
    }
    // Must come before self goes out of scope: with the block's target cleared, dropping self no
    // longer asks the instance whether it is still referenced.
    DetachHandlesAndRing();
    if (SoundManager* manager = GetSoundManager())
        manager->DisposeSound(this);
}

void SoundHandle::Instance::UpdateLoadState()
{
    TAVIX_CHECK_MAIN_THREAD();
    // States other than ready and error leave m_LoadState as it is, and so does a failed query, so
    // the next update asks again.
    FMOD_OPENSTATE state = FMOD_OPENSTATE_LOADING;
    if (m_LoadState == OpeningSubSound)
    {
        if (m_Sound == nullptr || m_Sound->getOpenState(&state, nullptr, nullptr) != FMOD_OK)
            return;
        if (state == FMOD_OPENSTATE_READY)
        {
            // The user data given at the open belongs to the container; the sub-sound is a library
            // object of its own and is tagged once it is ready.
            CheckSoundResult(m_Sound->setUserData(&m_UserData), kFile, __LINE__, "m_Sound->setUserData(&m_UserData)");
            m_LoadState = Loaded;
        }
        else if (state == FMOD_OPENSTATE_ERROR)
            m_LoadState = Failed;
    }
    else if (m_LoadState == Opening)
    {
        // A ready container leads to OpeningSubSound if a sub-sound was chosen, which must then
        // open too, and straight to Loaded if the container itself plays.
        if (m_FSB == nullptr || m_FSB->getOpenState(&state, nullptr, nullptr) != FMOD_OK)
            return;
        if (state == FMOD_OPENSTATE_ERROR)
            m_LoadState = Failed;
        else if (state == FMOD_OPENSTATE_READY)
            m_LoadState = ChooseSubSound() ? OpeningSubSound : Loaded;
    }
}

bool SoundHandle::Instance::ChooseSubSound()
{
    // Stays 0 if the count cannot be read, which selects the container.
    int numSubSounds = 0;
    FMOD::Sound* sound = m_FSB;
    CheckSoundResult(sound->getNumSubSounds(&numSubSounds), kFile, __LINE__, "sound->getNumSubSounds (&numSubSounds)");
    FMOD::Sound* subSound = nullptr;
    // With three sub-sounds, indexes 0 to 2 are looked up; -1, 3 or a failed lookup falls back to
    // the container.
    if (numSubSounds > 0 && m_SubSoundIndex >= 0 && m_SubSoundIndex < numSubSounds &&
        sound->getSubSound(m_SubSoundIndex, &subSound) == FMOD_OK && subSound != nullptr)
    {
        // m_FSB is kept: the destructor releases the container, and the sub-sound goes with it.
        m_Sound = subSound;
        return true;
    }
    m_Sound = m_FSB;
    m_FSB = nullptr;
    return false;
}

void SoundHandle::Instance::InsertInRing(Instance* other)
{
    // Out of its own ring first (a new instance is alone in it).
    other->m_RingPrevious->m_RingNext = other->m_RingNext;
    other->m_RingNext->m_RingPrevious = other->m_RingPrevious;
    other->m_RingPrevious = this;
    // Both of other's links are set before this instance's own. In a ring of this and B the result
    // is this, other, B. m_RingNext must change last, because this step and the next one still
    // read it to find B.
    other->m_RingNext = m_RingNext;
    m_RingNext->m_RingPrevious = other;
    m_RingNext = other;
}
