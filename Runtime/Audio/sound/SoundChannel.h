#pragma once
// SoundChannelInstance: the engine's record of one playing (or about to
// play) sound, between an audio source and one library channel.
//
// A record exists before its library channel does, since a channel may be
// asked for while its sound still opens: every setting is then kept in the
// ParameterBuffer (with a dirty bit) and handed to the library channel, in a
// fixed order, the moment one is attached. Once attached, settings go to the
// library at once. When the library channel ends (naturally, or inside
// Channel::stop), the library's end callback destroys the record; so after
// Stop the caller must not touch the record, and SoundChannel handles to it
// read null.
//
// The setters return the library's result (0 when no channel is attached) and
// log a failure as "Runtime/Audio/sound/SoundChannel(<line>) : Error
// executing <call> (<text>)". The audio source writes m_ChannelVolume,
// m_OneShotScale, m_UseOneShotScale, m_Pitch, m_IsPaused and m_Owner itself
// and then calls the matching Update operation.
//
// Threads: main thread only; every operation checks (CheckMainThread.h).

#include <atomic>
#include <cstdint>

#include "Runtime/Audio/sound/SoundHandle.h"
#include "Runtime/Utilities/Seam.h"

class AudioSource;

// Who learns that a record ended. The audio source fills it at start-up.
TAVIX_SEAMS(SoundChannelSeams,
    // AudioSource::OnChannelDestroyed: the record of the source's channel
    // (named by its control block) is going away. Null: nobody is told.
    void (*onChannelDestroyed)(AudioSource* owner, SoundChannel::SharedData* channel);
)

class SoundChannelInstance
{
public:
    // Bits of dirty word A.
    enum : uint16_t
    {
        kDirtyPos = 1u << 0,
        kDirtyVel = 1u << 1,
        kDirtyOrientation = 1u << 2,
        kDirtyInsideConeAngle = 1u << 3,
        kDirtyOutsideConeAngle = 1u << 4,
        kDirtyOutsideVolume = 1u << 5,
        kDirtyDopplerLevel = 1u << 6,
        kDirtyMinDist = 1u << 7,
        kDirtyMaxDist = 1u << 8,
        kDirtyPanLevel = 1u << 9,
        kDirtySpread = 1u << 10,
        kDirtyCallback = 1u << 11,
        kDirtyGroup = 1u << 12,
    };
    // Bits of dirty word B (bits 0-3 delayhi, 4-7 delaylo of delay types 0-3).
    enum : uint16_t
    {
        kDirtyDelayHi = 1u << 0,
        kDirtyDelayLo = 1u << 4,
        kDirtyPan = 1u << 8,
        kDirtyPositionPCM = 1u << 9,
        kDirtyPositionMS = 1u << 10,
        kDirtyPriority = 1u << 11,
        kDirtyReverb = 1u << 12,
        kDirtyMute = 1u << 13,
        kDirtyLoop = 1u << 14,
        kSomethingPending = 1u << 15,
    };

    // Settings kept while no library channel is attached, named after the
    // library's parameters.
    struct ParameterBuffer
    {
        FMOD_VECTOR pos;
        FMOD_VECTOR vel;
        FMOD_VECTOR orientation;
        float insideconeangle;
        float outsideconeangle;
        float outsidevolume;
        float dopplerlevel;
        float minDist;
        float maxDist;
        float panlevel;
        float spread;
        FMOD_CHANNEL_CALLBACK callback;
        FMOD::ChannelGroup* group;
        unsigned int delayhi[4]; // by delay type 0-3
        unsigned int delaylo[4];
        float pan;
        unsigned int position_pcm;
        unsigned int position_ms;
        int priority;
        FMOD_REVERB_CHANNELPROPERTIES reverbproperties;
        bool mute;
        bool loop;
        uint16_t dirtyA;
        uint16_t dirtyB;

        // Marks fields of word A or B as waiting (and that something waits).
        void MarkA(uint16_t bits) { dirtyA |= bits; dirtyB |= kSomethingPending; }
        void MarkB(uint16_t bits) { dirtyB |= bits | kSomethingPending; }
        // Hands every waiting setting to the channel in the fixed order and
        // clears its bits; failures are logged and the next step taken.
        // Values go as stored (the setters' clamping is the immediate path's).
        void Apply(FMOD::Channel* channel);
    };

    // Pending (no library channel) for the sound; linked at the end of the
    // sound manager's channel list.
    SoundChannelInstance(const SoundHandle& sound, bool paused);
    // A record made under the audio label, and its end. Every play makes one
    // and every channel end destroys one: while a sound manager exists, the
    // blocks of a few ended records are kept for the next (main thread only).
    // A block may also be freed with TAVIX_DELETE.
    static SoundChannelInstance* Make(const SoundHandle& sound, bool paused);
    static void Destroy(SoundChannelInstance* record);
    // Frees the kept blocks (the sound manager's end).
    static void ReleaseKeptBlocks();
    // Tells the owner, leaves every list, clears the control block (channels
    // to the record read null) and releases the sound handle, which may
    // dispose the sound.
    virtual ~SoundChannelInstance();
    SoundChannelInstance(const SoundChannelInstance&) = delete;
    SoundChannelInstance& operator=(const SoundChannelInstance&) = delete;

    // Buffered setters. pos, vel and the reverb record may be null (then
    // neither stored nor marked; the library receives the pointer given).
    FMOD_RESULT set3DAttributes(const FMOD_VECTOR* pos, const FMOD_VECTOR* vel);
    FMOD_RESULT set3DDopplerLevel(float level);
    // Attached: the library gets min' = max(min, 0) and max' = max when
    // min' < max, else min'.
    FMOD_RESULT set3DMinMaxDistance(float minDist, float maxDist);
    // Attached: clamped to 0..1 for the library; the stored value is as given.
    FMOD_RESULT set3DPanLevel(float level);
    // Degrees; attached: clamped to 0..360 for the library.
    FMOD_RESULT set3DSpread(float spread);
    FMOD_RESULT setChannelGroup(FMOD::ChannelGroup* group);
    // Delay types 1-3 (type 0 is stored but never passed on); 37 for others.
    FMOD_RESULT setDelay(FMOD_DELAYTYPE delaytype, unsigned int delayhi, unsigned int delaylo);
    FMOD_RESULT setMute(bool mute);
    FMOD_RESULT setPan(float pan);
    FMOD_RESULT setPriority(int priority);
    FMOD_RESULT setReverbProperties(const FMOD_REVERB_CHANNELPROPERTIES* reverbproperties);
    FMOD_RESULT SetLoop(bool loop);
    // Always 0: a stream that cannot seek yet (54) keeps the position for
    // Update to retry every frame; other failures are logged.
    FMOD_RESULT SetPositionPCM(unsigned int position);

    // The buffered delay of a type (the library is not asked).
    FMOD_RESULT getDelay(FMOD_DELAYTYPE delaytype, unsigned int* delayhi, unsigned int* delaylo);
    // The buffered record, then (attached) the library's.
    FMOD_RESULT getReverbProperties(FMOD_REVERB_CHANNELPROPERTIES* reverbproperties);
    // False without a library channel.
    FMOD_RESULT isPlaying(bool* playing);

    // Attaches the library channel: user data, end callback, its frequency as
    // the base frequency, then every buffered setting. Null detaches.
    void SetFMODChannel(FMOD::Channel* channel);
    // Plays the sound paused on a new library channel of the system and
    // attaches it as SetFMODChannel does; with nothing buffered the play and
    // the attach are one library call. The play's result (nothing attached
    // unless 0).
    FMOD_RESULT PlayAndAttach(FMOD::System* system, FMOD::Sound* sound);
    // With a channel: the buffer, then volume, pitch and pause state.
    void ApplyBufferedParameters();
    void UpdateVolume();
    void UpdatePitch();
    void UpdatePauseState();
    // Pending: the owner is told at once and the record marked cancelled.
    // Attached: the library stops the channel, and its end callback destroys
    // the record before Stop returns.
    void Stop();
    // Once per frame: retries the positions the library was not ready for.
    void Update();

    // The library's channel callback: a channel's end (type 0) destroys its
    // record. Runs inside System::update and Channel::stop.
    static FMOD_RESULT FMODChannelCallback(FMOD_CHANNEL* channel, FMOD_CHANNEL_CALLBACKTYPE type,
                                           void* commanddata1, void* commanddata2);

    bool IsPending() const { return m_PendingNode.IsInList(); }
    SoundChannel::SharedData* GetSharedData() const { return m_SharedData; }

    ParameterBuffer m_Buffer;
    SoundUserDataGeneric m_UserData;
    FMOD::Channel* m_FMODChannel = nullptr;
    SoundHandle m_Sound;
    ListNode<SoundChannelInstance> m_ChannelNode;  // in the sound instance's channel list
    ListNode<SoundChannelInstance> m_PendingNode;  // in its pending list: linked while pending
    ListNode<SoundChannelInstance> m_ManagerNode;  // in the sound manager's channel list
    float m_ChannelVolume = 1.0f;
    float m_OneShotScale = 1.0f;
    float m_Pitch = 1.0f;
    float m_BaseFrequency = 1.0f;
    bool m_IsPaused;
    bool m_Cancelled = false;
    AudioSource* m_Owner = nullptr;
    uint32_t m_UseOneShotScale = 0; // bit 0: m_OneShotScale takes part in the volume
    SoundChannel::SharedData* m_SharedData;
    // The distance attenuation the owner computed at its last 3D update; the
    // library's rolloff callback reads it on the mixer thread.
    std::atomic<float> m_Attenuation{1.0f};

private:
    void TellOwner();
    float MixVolume() const { return m_ChannelVolume * ((m_UseOneShotScale & 1u) != 0 ? m_OneShotScale : 1.0f); }
};
