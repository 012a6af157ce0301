#pragma once
// SoundManager: owns every loaded library sound (SoundHandle::Instance) and
// every channel record (SoundChannelInstance). A sound nobody references any
// more is disposed: moved to the disposed list, to be destroyed once its open
// state is final.
//
// There is one manager; its creator (the audio manager) installs it with
// SetSoundManager and GetSoundManager answers it. Main thread only.

#include <cstdint>

#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Audio/sound/SoundHandle.h"

class SoundManager
{
public:
    // Every list empty.
    SoundManager();
    // Disposes what is still loading or loaded, destroys every disposed
    // instance and then the records left over (a record playing on the
    // library is stopped first, so its callback finds no record).
    ~SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    // Once per instance (the disposed flag guards it): the instance moves to
    // the disposed list.
    void DisposeSound(SoundHandle::Instance* instance);
    // SoundChannelInstance::Update of every record, in list order.
    void UpdateChannels();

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
};

// The installed manager (null before one is installed).
SoundManager* GetSoundManager();
void SetSoundManager(SoundManager* manager);
