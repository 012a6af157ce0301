#pragma once
// SoundManager: owns every loaded library sound (SoundHandle::Instance) and
// every channel record (SoundChannelInstance). It finds or opens the sound of
// a resource, hides background opening behind pending channel records (made
// at once, started by the update that sees the sound ready), and disposes of
// sounds nobody references: a disposed sound is destroyed by an update once
// its open state is final, so neither a sound nor a record outlives its
// owners.
//
// There is one manager; its creator (the audio manager) installs it with
// SetSoundManager and GetSoundManager answers it. Main thread only, except
// CreateSoundInstance (loading threads open sounds for their clips).

#include <cstdint>

#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Audio/sound/SoundHandle.h"
#include "Runtime/Utilities/Seam.h"

TAVIX_SEAMS(SoundManagerSeams,
    // The audio manager's sound library System. Null: nothing opens (opens
    // fail with 31) and the library is not updated.
    FMOD::System* (*getSoundSystem)();
    // The clip's instance ID for log messages.
    int32_t (*getClipInstanceID)(const SampleClip* clip);
    // The clip's compression format, length in seconds and frequency (Hz).
    void (*getClipFormat)(const SampleClip* clip, int32_t* compressionFormat, float* lengthSeconds,
                          int32_t* frequency);
    // The clip's link in the modified-clip list.
    ListNode<SampleClip>* (*getModifiedClipNode)(SampleClip* clip);
    // The instance the clip's sound handle names (null when none).
    SoundHandle::Instance* (*getClipSoundInstance)(SampleClip* clip);
    // True when the clip's audio data were loaded on demand and it is not preloaded.
    bool (*isClipLoadedOnDemand)(SampleClip* clip);
    // The clip's unload of its audio data.
    void (*unloadClipAudioData)(SampleClip* clip);
    // The clip's reload.
    void (*reloadClip)(SampleClip* clip);
)

class SoundManager
{
public:
    // Every list empty; OnExitPlayModeStatic joins the exit-play-mode callbacks.
    SoundManager();
    // Waits for the sounds still opening, disposes every sound and destroys
    // them all (FlushDisposedSounds).
    ~SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    // The sound of a resource's sub-sound (-1: the container itself) opened
    // with the mode: a Loaded instance flagged shareable (flags bit 0) for
    // the same request unless forceNew, else a new one (Opening for a
    // non-blocking mode, else Loaded). Empty when the open fails.
    SoundHandle GetHandle(const StreamedResource& resource, int32_t subSoundIndex, FMOD_MODE mode, uint32_t flags,
                          SampleClip* clip, bool forceNew = false);
    // Opens a sound from caller-filled extended info (PCM callbacks, memory):
    // out names a Loaded instance playing the created sound itself, or is
    // emptied on failure. Returns the library's result.
    FMOD_RESULT CreateSoundInternal(const char* name, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo, SoundHandle& out,
                                    uint32_t flags, SampleClip* clip);
    // Adopts a library sound opened elsewhere (the instance's container, else
    // its playable sound): a Loaded instance already playing that sound, else
    // the given instance, Loaded.
    SoundHandle GetHandleFromFMODSound(SoundHandle::Instance* instance, uint32_t flags, SampleClip* clip);
    // Finishes a new instance: its flags, sub-sound, state and resource; the
    // loaded list when Loaded, else the loading list.
    SoundHandle IntegrateFMODSound(SoundHandle::Instance* instance, const StreamedResource& resource, uint32_t flags,
                                   int32_t subSoundIndex, SoundHandle::LoadState state);

    // Once per instance (the disposed flag guards it): the instance moves to
    // the disposed list.
    void DisposeSound(SoundHandle::Instance* instance);
    // Once per frame: channel updates, load states and pending starts of the
    // loading list, destruction of disposed sounds whose open is final.
    void Update();
    // SoundChannelInstance::Update of every record, in list order.
    void UpdateChannels();
    // Updates (with the library) until every disposed sound is destroyed.
    void FlushDisposedSounds();
    // Disposes the instance and every other of its ring.
    void DynamicUnload(SoundHandle::Instance* instance);

    void RegisterModifiedClip(SampleClip* clip);
    void UnloadDynamicClip(SampleClip* clip);
    // Gives every modified clip back: unloaded when loaded on demand, else reloaded.
    void OnExitPlayMode();
    static void OnExitPlayModeStatic();

    List<SoundChannelInstance> m_ChannelInstances;
    List<SoundHandle::Instance> m_LoadingInstances;
    List<SoundHandle::Instance> m_LoadedInstances;
    List<SoundHandle::Instance> m_DisposedInstances;
    // Written by each update.
    int32_t m_LoadingVisited = 0;
    int32_t m_LoadedCount = 0;
    int32_t m_DisposedVisited = 0;
    int32_t m_DisposedLeft = 0;
    List<SampleClip> m_ModifiedClips;
    // The loaded list is counted again only after the manager changed it, so
    // a frame with nothing loading walks no sound.
    bool m_LoadedCountStale = true;

private:
    // Starts the pending records of a Loaded instance; true when it had
    // pending records and every one had been cancelled.
    bool StartPendingChannels(SoundHandle::Instance* instance);
    bool HasOpeningInstances() const;
};

// The installed manager (null before one is installed).
SoundManager* GetSoundManager();
void SetSoundManager(SoundManager* manager);

// Opens a library sound for a new, not yet integrated instance (*out). Without
// extended info a zeroed one is used with the length, the file offset and the
// sample-bank type suggested (blocking opens only: 25 is retried once with no
// suggested type). Failure: logged, no instance, the library's result.
// Any thread: an instance whose open fails is destroyed where it was made.
FMOD_RESULT CreateSoundInstance(const char* path, FMOD_MODE mode, SampleClip* clip, uint64_t length, uint64_t offset,
                                FMOD_CREATESOUNDEXINFO* exinfo, SoundHandle::Instance** out);

// A loop that must end: more than 15 s after loopStart it prints and logs
// "Stuck in loop at <file> line <line>" and ends the process with status 1.
void CheckStuckInLoop(double loopStart, const char* file, int line);
