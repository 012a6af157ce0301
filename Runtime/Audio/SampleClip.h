#pragma once
// SampleClip (class 271, base NamedObject): one sound's data and the
// SoundHandle it is played through. The data normally lie in a sample bank
// inside the player data (m_Resource); the sound manager opens them when the
// clip is loaded (preloaded clips) or first played (the others). AudioClip
// (AudioClip.h) is the asset scripts and sources use; the stored fields are
// transferred by it, a SampleClip itself stores only its name.
//
// Main thread, except the after-read hook of AudioClip (loading thread).

#include <cstdint>

#include "Runtime/Audio/sound/SoundHandle.h"
#include "Runtime/Files/StreamedResource.h"
#include "Runtime/GameObject/ListNode.h"
#include "Runtime/GameObject/NamedObject.h"
#include "Runtime/Platform/FMOD/SoundLibrary.h"

class SampleClip : public NamedObject
{
    DECLARE_OBJECT_CLASS(SampleClip, NamedObject, kClassSampleClip)
public:
    enum LoadType : int32_t
    {
        kDecompressOnLoad = 0,
        kCompressedInMemory = 1,
        kStreaming = 2,
    };

    SampleClip(int32_t memoryLabel, int32_t creationMode);

    // Leaves the sound manager's modified-clip list.
    void CleanupBeforeDestroy() override;
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    // Loads a clip that is not preloaded (the source calls it before
    // playing): false when preloaded or already loaded; true at once when
    // audio is disabled.
    bool LoadAudioData();
    // Gives the data of a clip loaded by LoadAudioData back; a preloaded
    // clip logs and answers false.
    bool UnloadAudioData();
    // The sound's load state (None without a sound or with audio disabled).
    SoundHandle::LoadState GetLoadState() const;
    int32_t GetCompressionFormat() const { return m_CompressionFormat; }
    bool IsDynamicallyLoaded() const { return dynamicallyLoaded; }
    ListNode<SampleClip>& GetModifiedClipNode() { return m_ModifiedClipNode; }

    // The library mode of a resource clip and whether the manager must treat
    // its sound as a stream (2) or not (0).
    FMOD_MODE GetMode() const;
    uint32_t GetStreamKind() const;
    // The load type after the channel-count and length overrides.
    int32_t GetEffectiveLoadType() const;

    // The resource's sound from the sound manager (shared between clips of
    // one resource, sub-sound and mode); nothing when audio is disabled, the
    // data are neither preloaded nor loaded on demand, or no file is named.
    void CreateSound();

    int32_t m_Frequency = 0;
    int32_t m_Channels = 0;
    int32_t m_BitsPerSample = 0;
    bool m_IsTrackerFormat = false;
    float m_Length = 0.0f;
    int32_t m_LoadType = kDecompressOnLoad;
    SoundHandle m_Sound;
    int32_t m_SubsoundIndex = 0;
    bool m_PreloadAudioData = true;
    bool m_LoadInBackground = false;
    bool m_Legacy3D = false;
    StreamedResource m_Resource;
    int32_t m_CompressionFormat = 0;
    ListNode<SampleClip> m_ModifiedClipNode;
    bool dynamicallyLoaded = false;
};

// True when no audio manager runs a sound system the clips may use
// (no manager, or its m_DisableAudio).
bool IsAudioDisabled();

template<class TransferFunction>
void SampleClip::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
