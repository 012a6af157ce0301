/*
 * Turns a clip's stored fields into a sound obtained from the sound manager, and controls when a
 * clip that is not preloaded loads its data and gives them back. The load type, after overrides
 * for channel count and length, feeds both the library mode and the stream kind, and CreateSound
 * hands these to the manager with the resource. LoadAudioData and UnloadAudioData share the
 * dynamicallyLoaded flag, which CreateSound tests, so the flag has to change before the sound is
 * requested. With audio disabled, loading, unloading and state queries return before they touch
 * the sound.
 */
#include "Runtime/Audio/SampleClip.h"

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/TransferUtility.h"

IMPLEMENT_OBJECT_CLASS(SampleClip, false)

template void SampleClip::Transfer<BinaryWrite>(BinaryWrite&);
template void SampleClip::Transfer<BinaryRead>(BinaryRead&);
template void SampleClip::Transfer<ReferenceRemap>(ReferenceRemap&);
template void SampleClip::Transfer<TypeTreeGenerate>(TypeTreeGenerate&);
template void SampleClip::Transfer<BinaryReadSwapped>(BinaryReadSwapped&);
template void SampleClip::Transfer<VersionedRead>(VersionedRead&);

bool IsAudioDisabled()
{
    const AudioManager* manager = GetAudioManagerPtr();
    return manager == nullptr || manager->m_DisableAudio;
}

SampleClip::SampleClip(int32_t memoryLabel, int32_t creationMode)
    : NamedObject(memoryLabel, creationMode), m_ModifiedClipNode(this)
{
}

void SampleClip::CleanupBeforeDestroy()
{
    m_ModifiedClipNode.RemoveFromList();
    // A sound may outlive its clip (shared with another clip of the same
    // resource, or kept by a channel still waiting for it): it must not
    // name the clip any more.
    if (SoundManager* manager = GetSoundManager())
        for (List<SoundHandle::Instance>* list :
             {&manager->m_LoadingInstances, &manager->m_LoadedInstances, &manager->m_DisposedInstances})
            for (ListNode<SoundHandle::Instance>* node = list->begin(); node != list->end(); node = node->GetNext())
                if (node->GetOwner()->m_Clip == this)
                    node->GetOwner()->m_Clip = nullptr;
    Super::CleanupBeforeDestroy();
}

int32_t SampleClip::GetEffectiveLoadType() const
{
    // A stored value outside the enum falls back to kDecompressOnLoad, so the callers' comparisons
    // see one of the three known types.
    int32_t loadType = m_LoadType >= kDecompressOnLoad && m_LoadType <= kStreaming ? m_LoadType : kDecompressOnLoad;
    // The length rule sits in the other branch, so a streamed clip of 6 channels stays streamed
    // however short it is. A stereo clip of 0.3 s set to stream becomes compressed in memory.
    if (m_Channels >= 3)
    {
        // Many-channel data compressed in memory would be decoded per
        // channel: stream it instead, unless it is plain PCM.
        if (loadType == kCompressedInMemory && m_CompressionFormat != 0)
            loadType = kStreaming;
    }
    else if (loadType == kStreaming && m_Length < 0.5f)
    {
        // Streaming a short clip costs more than keeping it compressed.
        loadType = kCompressedInMemory;
    }
    return loadType;
}

FMOD_MODE SampleClip::GetMode() const
{
    // Formats 4, 5 and 8 are decoded by the device itself.
    const bool hardware = m_CompressionFormat == 4 || m_CompressionFormat == 5 || m_CompressionFormat == 8;
    FMOD_MODE mode = (hardware ? FMOD_HARDWARE : FMOD_SOFTWARE) | FMOD_3D | FMOD_LOOP_NORMAL;
    if (m_IsTrackerFormat)
    {
        // Tracker files do not get FMOD_NONBLOCKING even when background loading is asked for; the
        // open then blocks and the error tells the user so.
        mode |= FMOD_ACCURATETIME;
        if (m_LoadInBackground)
            ErrorStringObject("At present background loading of tracked music files is not supported and will "
                              "therefore block the system. Consider changing the load type of the AudioClip such "
                              "that it is loaded when the scene is initialized.",
                              GetInstanceID());
    }
    else if (m_LoadInBackground)
    {
        mode |= FMOD_NONBLOCKING;
    }
    // Switches on the effective type, not m_LoadType, so the create flag agrees with the
    // overrides. The case labels leave exactly one create flag set.
    switch (GetEffectiveLoadType())
    {
    case kStreaming: mode |= FMOD_CREATESTREAM; break;
    case kCompressedInMemory: mode |= FMOD_CREATECOMPRESSEDSAMPLE; break;
    default: mode |= FMOD_CREATESAMPLE; break;
    }
    return mode;
}

uint32_t SampleClip::GetStreamKind() const
{
    // Computed from the fields rather than GetMode so the tracker error is
    // not logged a second time.
    const bool stream = GetEffectiveLoadType() == kStreaming;
    // The tracker test reads the raw m_LoadType: a tracker clip stored as compressed in memory
    // counts as a stream (2) even though GetMode does not ask for FMOD_CREATESTREAM.
    return stream || (m_IsTrackerFormat && m_LoadType == kCompressedInMemory) ? 2u : 0u;
}

void SampleClip::CreateSound()
{
    if (IsAudioDisabled() || (!m_PreloadAudioData && !dynamicallyLoaded) || m_Resource.m_Source.empty())
        return;
    SoundManager* manager = GetSoundManager();
    if (manager == nullptr)
        return;
    m_Sound = manager->GetHandle(m_Resource, m_SubsoundIndex, GetMode(), GetStreamKind(), this, false);
}

bool SampleClip::LoadAudioData()
{
    if (IsAudioDisabled())
        return true;
    if (m_PreloadAudioData || dynamicallyLoaded)
        return false;
    // Set before CreateSound, which returns without a sound for a clip that is neither preloaded
    // nor marked as dynamically loaded.
    dynamicallyLoaded = true;
    CreateSound();
    if (SoundManager* manager = GetSoundManager())
        manager->RegisterModifiedClip(this);
    // True means the request was made. CreateSound may have found no manager or no source, and a
    // background load may still be running, so GetLoadState tells the outcome.
    return true;
}

bool SampleClip::UnloadAudioData()
{
    if (IsAudioDisabled())
        return true;
    if (m_PreloadAudioData)
    {
        ErrorStringObject("Currently only clips that are not pre-loaded can be unloaded via UnloadAudioData().",
                          GetInstanceID());
        return false;
    }
    if (!dynamicallyLoaded)
        return false;
    // A failed sound counts as finished here, and an invalid handle has nothing pending, so
    // neither draws the warning. The unload goes ahead in each case.
    const SoundHandle::LoadState state = m_Sound.GetLoadState();
    if (m_Sound.IsValid() && state != SoundHandle::Loaded && state != SoundHandle::Failed)
        LogMessage("Dynamically unloading a sound that hasn't finished loading yet. If you see this message a lot, "
                   "some scripts may be doing too many dynamic load/unload operations which will negatively affect "
                   "performance.",
                   0, "", __LINE__, kLogScriptingWarning, GetInstanceID());
    // Cleared so that a later LoadAudioData passes its already-loaded test and requests the sound
    // again.
    dynamicallyLoaded = false;
    if (SoundManager* manager = GetSoundManager())
        manager->UnloadDynamicClip(this);
    return true;
}

SoundHandle::LoadState SampleClip::GetLoadState() const
{
    if (IsAudioDisabled())
        return SoundHandle::None;
    return m_Sound.GetLoadState();
}
