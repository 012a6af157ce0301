#pragma once
// AudioSource (class 82): plays sound at its game object. Its clip plays on
// one main channel, any number of further clips on one-shot channels, and
// without a clip it plays the output of the script filters on its object.
// Every channel runs through the source's two groups: channel -> dry group
// (-> spatializer) -> wet group (script filters) -> the manager's
// "FX_UseVol" (or "NoFX_UseVol" when bypassing listener effects); with
// BypassEffects the dry group goes straight to that target. Every setting is
// pushed to every channel the source owns.
//
// Play hands the source to the audio manager, which starts its paused main
// channel at its next Update (at a DSP clock when the start time is not 0);
// one-shots start at once. A channel that ends (by itself, or inside a
// library update or stop) tells the source through OnChannelDestroyed, so
// across any such call the source holds handles, never records.
//
// Main thread only; every channel access checks it (SoundChannel's ->).

#include <cstdint>

#include "Runtime/Audio/AudioBehaviour.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GameObject/ListNode.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Platform/FMOD/SoundLibrary.h"

class AudioClip;
class AudioManager;

// The mixer group a source may name as its output. No mixer class exists
// here: such references are kept and stored, and never resolve.
class AudioMixerGroup
{
public:
    static const char* GetClassStringStatic() { return "AudioMixerGroup"; }
};

class AudioSource : public AudioBehaviour
{
    DECLARE_OBJECT_CLASS(AudioSource, AudioBehaviour, kClassAudioSource)
public:
    // One playing one-shot (allocated under the audio label).
    struct OneShot;

    AudioSource(int32_t memoryLabel, int32_t creationMode);
    ~AudioSource() override;

    void Reset() override;
    // Clamps every setting into its range (a non-finite one takes its
    // default) and gives empty curves their default keys.
    void CheckConsistency() override;
    void AwakeFromLoad(int32_t awakeMode) override;
    // Stored form, version 4; older versions are upgraded by the versioned
    // read and set the read-from-old-version mark.
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
    // The rolloff curve of the first stored version: the volume falling off
    // with distance by the rolloff factor, limited to [minVolume, maxVolume],
    // sampled at doubling distances up to MaxDistance.
    void BuildLegacyRolloffCurve(float rolloffFactor, float minVolume, float maxVolume);

    // Joining the manager plays on awake; leaving it stops everything and
    // releases the groups and units.
    void AddToManager() override;
    void RemoveFromManager() override;
    // The manager's walks: the 3D update in the source's velocity mode.
    void Update() override;
    void FixedUpdate() override;

    // 0 = at once, < 0 that many seconds from the manager's next Update,
    // > 0 an absolute time on the engine's DSP time line.
    void Play(double startTime = 0.0);
    void PlayOneShot(AudioClip* clip, float volumeScale);
    void Stop(bool stopOneShots);
    bool IsPlaying() const;

    float GetVolume() const { return m_Volume; }
    void SetVolume(float volume);
    float GetPitch() const { return m_Pitch; }
    void SetPitch(float pitch);
    int32_t GetPriority() const { return Priority; }
    void SetPriority(int32_t priority);
    float GetDopplerLevel() const { return DopplerLevel; }
    void SetDopplerLevel(float level);
    float GetMinDistance() const { return MinDistance; }
    void SetMinDistance(float distance);
    float GetMaxDistance() const { return MaxDistance; }
    void SetMaxDistance(float distance);
    bool GetLoop() const { return Loop; }
    void SetLoop(bool loop);
    bool GetMute() const { return Mute; }
    void SetMute(bool mute);
    bool GetSpatialize() const { return Spatialize; }
    void SetSpatialize(bool spatialize);
    bool GetPlayOnAwake() const { return m_PlayOnAwake; }
    void SetPlayOnAwake(bool playOnAwake) { m_PlayOnAwake = playOnAwake; }
    PPtr<AudioClip> GetAudioClip() const { return m_audioClip; }
    void SetAudioClip(AudioClip* clip);
    int32_t GetRolloffMode() const { return rolloffMode; }
    const AnimationCurve& GetCustomRolloffCurve() const { return rolloffCustomCurve; }

    // Every setting to every channel, in a fixed order.
    void ApplyParameters();
    // Makes the groups when missing, adds or drops the spatializer, routes.
    void SetupGroups();
    void AssignChannelGroups();
    // The filter units of the scripts on the game object, in component
    // order (made when create is set and the script reads audio); whether
    // there was any. Nothing is allocated while there is none.
    bool CollectFilterDSPs(bool create, dynamic_array<FMOD::DSP*>& units);
    // The script filter units onto the wet group.
    void SetupFilters();
    // Every channel's pause from the manager's pauses; a pending scheduled
    // start moves by the time spent paused.
    void UpdatePauseState();
    // Places every channel in 3D (one-shots, then the main channel), then
    // pushes the volume once.
    void UpdateChannels();
    // Places one channel and pushes the volume to every channel.
    void UpdateChannel3D(const SoundChannel& channel);
    // Attenuation 0..1 at a distance from the listener, by the rolloff mode.
    float CalculateRolloff(float distance);
    // The rolloff at the source's distance from the active listener, or what
    // the spatializer's distance callback makes of it.
    float CalculateAttenuation();
    // The library's rolloff callback (mixer thread): the attenuation the
    // channel's last 3D update stored; 1 for any other channel.
    static float RolloffCallback(FMOD_CHANNEL* channel, float distance);
    // A channel of this source ended (its record is going away).
    void OnChannelDestroyed(SoundChannel::SharedData* channel);
    // Stops everything and releases groups, units and the spatializer.
    void Cleanup();

    // Fills the channel records' end seam (start-up).
    static void InitializeClass();
    static void CleanupClass();

    // The manager's view.
    ListNode<AudioSource>& GetPlayingNode() { return m_PlayingNode; }
    ListNode<AudioSource>& GetScheduledNode() { return m_ScheduledNode; }
    bool IsScheduled() const { return m_ScheduledNode.IsInList(); }
    double GetScheduledStartTime() const { return m_ScheduledStartTime; }
    // The manager starts the scheduled source: the main channel waits for
    // the start clock when delayed, then runs unless paused.
    void StartScheduled(bool delayed, uint64_t startClock);

    const SoundChannel& GetMainChannel() const { return m_Channel; }
    FMOD::ChannelGroup* GetDryGroup() const { return m_dryGroup; }
    FMOD::ChannelGroup* GetWetGroup() const { return m_wetGroup; }
    // The spatializer effect's data block (null without one).
    const float* GetSpatializerData() const { return m_SpatializerData; }
    // One-shot records alive now.
    int32_t GetOneShotCount() const { return int32_t(m_OneShots.size_slow()); }
    const List<OneShot>& GetOneShots() const { return m_OneShots; }
    bool HasScheduledStartDelay() const { return m_HasScheduledStartDelay; }
    // Stored data of an older layout (upgraded when read).
    void SetReadFromOldVersion(bool old) { m_ReadFromOldVersion = old; }
    bool IsReadFromOldVersion() const { return m_ReadFromOldVersion; }

    struct OneShot
    {
        OneShot() : node(this) {}
        ListNode<OneShot> node;
        SoundChannel channel;
    };

    // Settings: read freely; where a setter exists, write through it so
    // the channels follow.
    AnimationCurve panLevelCustomCurve;
    AnimationCurve reverbZoneMixCustomCurve;
    AnimationCurve spreadCustomCurve;
    AnimationCurve rolloffCustomCurve;
    int32_t Priority;
    float DopplerLevel;
    float MinDistance;
    float MaxDistance;
    float Pan2D;
    float m_Pitch;
    float m_Volume;
    int32_t rolloffMode;
    bool Loop;
    bool Mute;
    bool Spatialize;
    bool BypassEffects;
    bool BypassListenerEffects;
    bool BypassReverbZones;

private:
    friend class AudioManager;
    bool IsActiveAndEnabled() const;
    Vector3f GetWorldPosition() const;
    void ShiftScheduledDelays(uint64_t ticks);
    // What one 3D update places every channel with.
    struct Placement
    {
        Vector3f position;
        Vector3f velocity;
        float distance;
        float attenuation;
    };
    Placement ComputePlacement();
    // The audio manager is asked once per placement and passed down.
    float DistanceToListener(const Vector3f& position, const AudioManager* manager) const;
    float RolloffAt(float distance, const AudioManager* manager);
    float AttenuationAt(float distance, const AudioManager* manager);
    float SampleCurve(AnimationCurve& curve, float distance);
    void PlaceChannel(SoundChannelInstance& channel, const Placement& placement);
    void ApplySpatialParameters(SoundChannelInstance& channel, float distance);
    void ApplyReverbZoneMix(SoundChannelInstance& channel, float distance);
    void UpdateSpatializerMatrices();
    void PlayFilterUnit();
    void FreeOneShot(OneShot* record);
    template<class Function> void ForEachChannel(Function function);

    // Run-time state.
    List<OneShot> m_OneShots;
    PPtr<AudioClip> m_audioClip;
    // Kept and stored; no mixer group class exists, so it never resolves.
    PPtr<AudioMixerGroup> OutputAudioMixerGroup;
    ListNode<AudioSource> m_PlayingNode;
    SoundChannel m_Channel;
    ListNode<AudioSource> m_ScheduledNode;
    double m_ScheduledStartTime = 0.0;
    FMOD::ChannelGroup* m_dryGroup = nullptr;
    FMOD::ChannelGroup* m_wetGroup = nullptr;
    bool m_PlayOnAwake;
    bool m_HasScheduledStartDelay = false;
    int32_t m_VelocityUpdateMode = 0;
    Vector3f m_LastPosition;
    uint64_t m_PauseStartClock = 0;
    // A pause can start at DSP clock 0, so "paused" is its own flag.
    bool m_PauseStartRecorded = false;
    bool m_Paused = true;
    FMOD::DSP* m_PlayingDSP = nullptr;
    FMOD::DSP* m_SpatializerDSP = nullptr;
    float* m_SpatializerData = nullptr;
    bool m_ReadFromOldVersion = false;
};
