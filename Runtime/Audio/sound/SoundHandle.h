#pragma once
// Counted references to the sound manager's sounds and channel records.
//
// A SoundHandle names one SoundHandle::Instance (one loaded library sound)
// through the instance's weak-pointer control block: copies add a reference,
// and when the last handle held outside the instance goes, a sound that has
// finished opening is given to the sound manager for disposal. Once the
// instance is disposed or destroyed the block's target is cleared and every
// handle reads as empty. A SoundChannel is the same kind of reference to a
// SoundChannelInstance (SoundChannel.h); the library's end callback may
// destroy the record while channels to it are held, which then read null.
//
// Threads: the main thread, except copying a SoundHandle (loading threads
// copy handles; the count is atomic). Assigning, destroying and operator->
// check the thread (CheckMainThread.h).

#include <cstdint>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Audio/sound/CheckMainThread.h"
#include "Runtime/Audio/sound/SoundUserData.h"
#include "Runtime/Containers/WeakPtrSharedData.h"
#include "Runtime/Files/StreamedResource.h"
#include "Runtime/GameObject/ListNode.h"
#include "Runtime/Platform/FMOD/SoundLibrary.h"

class SampleClip;
class SoundChannel;
class SoundChannelInstance;
class SoundHandleAPI;

class SoundHandle
{
public:
    enum LoadState : int32_t
    {
        None = 0,            // no instance
        Opening = 1,         // the container opens in the background
        OpeningSubSound = 2, // the container is open, the chosen sub-sound still opening
        Loaded = 3,          // m_Sound is ready to play
        Failed = 4,          // the library reported an open error
    };

    class Instance;
    typedef WeakPtrSharedData::Typed<Instance> SharedData;

    SoundHandle() : m_Data(nullptr) {}
    // A new reference to the instance (an empty handle for null).
    explicit SoundHandle(Instance* instance);
    SoundHandle(const SoundHandle& other);
    SoundHandle& operator=(const SoundHandle& other);
    ~SoundHandle();

    // The instance as its API; null for an empty handle or once the instance
    // is disposed or destroyed.
    SoundHandleAPI* operator->() const;
    // The instance's load state; None when there is no instance (where
    // operator-> gives null).
    LoadState GetLoadState() const;
    bool IsValid() const { return GetInstance() != nullptr; }
    // Drops this reference: the handle becomes empty.
    void Release();
    // A channel record playing the sound (pending while it opens); empty for
    // an empty handle or a Failed sound. May replace this handle (a sound
    // opened once per playing channel opens another instance).
    SoundChannel CreateChannel(bool paused);

    // The instance, or null (no thread check).
    Instance* GetInstance() const { return m_Data != nullptr ? m_Data->GetTarget() : nullptr; }
    SharedData* GetSharedData() const { return m_Data; }

private:
    void Drop();
    SharedData* m_Data;
};

// What callers reach through SoundHandle::operator->.
class SoundHandleAPI
{
public:
    SoundHandle::LoadState GetLoadState() const;
    // The playable sound's length in milliseconds; 0 unless Loaded (and when
    // the library cannot tell).
    float GetLengthMS() const;

protected:
    SoundHandleAPI() = default;
    ~SoundHandleAPI() = default;
};

// One library sound of the sound manager, allocated under the audio label
// (TAVIX_NEW(SoundHandle::Instance, kMemAudio)(mode, clip)) and destroyed
// by the manager once disposed.
class SoundHandle::Instance : public SoundHandleAPI
{
public:
    // Flag bits.
    enum : uint32_t
    {
        kShareable = 1u << 0,              // a later request for the same sound may receive this instance
        kOneInstancePerChannel = 1u << 1,  // a play while channels exist opens a new instance
    };

    // User data tagged, sub-sound index -1, no channels, a ring of itself and
    // a control block holding the instance's own reference; Opening for a
    // non-blocking mode, else OpeningSubSound (callers set the real state).
    Instance(FMOD_MODE mode, SampleClip* clip);
    // Ends every channel, clears and drops the control block, leaves the ring,
    // releases the library sound (the container, else the playable sound; a
    // sub-sound goes with its container) and leaves the manager's lists.
    // Main thread, except for an instance never integrated (no channel, no
    // list): a failed open on a loading thread is destroyed there.
    ~Instance();
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    // The clip that asked for the sound (no thread check: the clip's PCM
    // callbacks come from the library's threads).
    SampleClip* GetClip() const { return m_Clip; }
    // Gives the instance to the manager's disposal when only its own
    // reference is left and its open state is final (Loaded or Failed).
    void ReleaseIfNotReferenced();
    // A record for this sound: attached when Loaded and the library gives a
    // channel, pending while it opens (or the library cannot start it yet).
    // handle is the caller's, replaced when a new instance plays instead.
    SoundChannel CreateChannel(SoundHandle& handle, bool paused);
    // Stops every channel, empties every handle to it, leaves its ring and
    // goes to the manager's disposal.
    void Dispose();
    // Clears and drops the control block (handles then read empty) and
    // leaves the ring; both disposal and destruction end this way.
    void DetachHandlesAndRing();
    // Advances Opening / OpeningSubSound from the library's open state.
    void UpdateLoadState();
    // The playable sound of an open container: the sub-sound at the index
    // (true), else the container itself (false, m_FSB cleared).
    bool ChooseSubSound();
    // Puts other right after this instance in this instance's ring.
    void InsertInRing(Instance* other);

    ListNode<Instance> m_Node;           // in one of the manager's loading, loaded or disposed lists
    SoundUserDataGeneric m_UserData;
    int32_t m_SubSoundIndex = -1;        // -1: the container itself
    List<SoundChannelInstance> m_Channels; // every record made for this sound, in creation order
    FMOD::Sound* m_FSB = nullptr;        // the container as opened (null once it is the playable sound)
    FMOD::Sound* m_Sound = nullptr;      // the playable sound
    LoadState m_LoadState;
    FMOD_MODE m_Mode;
    SampleClip* m_Clip;
    uint32_t m_Flags = 0;
    StreamedResource m_Resource;
    List<SoundChannelInstance> m_PendingChannels; // made before the sound was ready, waiting to start
    Instance* m_RingPrevious;            // the ring of instances opened for one clip resource
    Instance* m_RingNext;
    bool m_Disposed = false;
    SharedData* m_SharedData;
};

template<> inline const char* SoundUserDataGeneric::GetUserDataString<SoundHandle::Instance>()
{
    return "static const char *SoundUserDataGeneric::GetUserDataString() [T = SoundHandle::Instance]";
}

// A counted reference to a channel record. Dropping it does nothing further:
// the record lives while its library channel plays (or its sound waits).
class SoundChannel
{
public:
    typedef WeakPtrSharedData::Typed<SoundChannelInstance> SharedData;

    SoundChannel() : m_Data(nullptr) {}
    explicit SoundChannel(SharedData* data);
    SoundChannel(const SoundChannel& other);
    SoundChannel& operator=(const SoundChannel& other);
    ~SoundChannel();

    // A new record for the sound, pending (no library channel yet), wrapped
    // in a channel.
    static SoundChannel Create(const SoundHandle& sound, bool paused);

    // The record; null for an empty channel or once the record is destroyed.
    SoundChannelInstance* operator->() const
    {
        TAVIX_CHECK_MAIN_THREAD();
        return m_Data != nullptr ? m_Data->GetTarget() : nullptr;
    }
    bool IsValid() const { return m_Data != nullptr && m_Data->GetTarget() != nullptr; }
    void Release();
    SharedData* GetSharedData() const { return m_Data; }

private:
    SharedData* m_Data;
};
