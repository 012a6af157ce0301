#pragma once
// AudioManager (class 11, manager-context slot 3): owns the sound library's
// System for the whole engine. It holds the project's audio settings,
// starts, closes and restarts the System, builds the fixed group tree every
// sound plays into (master <- "FX_IgnoreVol" <- "FX_UseVol", master <-
// "NoFX_IgnoreVol" <- "NoFX_UseVol"; only the "UseVol" pair follows the
// global volume), carries "MasterDSP" and the DSP time line, applies both
// pauses, follows output-device changes and raises the scripts'
// configuration-changed message.
//
// Threads: main thread, except the System callback (writes the three flag
// bytes, atomics), the file callbacks and the master unit's read (the shared
// tick counter) which run on the library's threads.

#include <atomic>
#include <cstdint>
#include <string>

#include "Runtime/Audio/AudioPluginWrapper.h"
#include "Runtime/Audio/sound/SoundHandle.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/GameObject/ListNode.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Platform/FMOD/SoundLibrary.h"

class AudioClip;
class AudioListener;
class AudioSource;
class GameObject;
class SoundManager;
class WWW;

// The five settings whose change needs a restart of the System.
struct AudioOutputSettings
{
    int32_t speakerMode = 2;
    int32_t sampleRate = 0;
    int32_t dspBufferSize = 0;
    int32_t virtualVoiceCount = 512;
    int32_t realVoiceCount = 32;
    bool operator==(const AudioOutputSettings&) const = default;
};

class ScriptBufferSet;

class AudioManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(AudioManager, GlobalGameManager, kClassAudioManager)
public:
    AudioManager(int32_t memoryLabel, int32_t creationMode);

    void Reset() override;
    // Clamps every setting into its range; a non-finite volume, rolloff or
    // doppler takes its default.
    void CheckConsistency() override;
    // Starts the System when needed, restarts it when an output setting
    // changed, then applies the volume and the 3D settings.
    void AwakeFromLoad(int32_t awakeMode) override;
    void CleanupBeforeDestroy() override;
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    bool InitFMOD();
    bool InitFMODOutput();
    void CloseFMOD();
    void ShutdownReinitialize();
    void RerouteSFXReverb();

    void Update();
    void FixedUpdate();
    void ProcessScheduledSources();
    void UpdatePauseState();
    void ProcessConfigurationChanged();

    void SetPause(bool paused);        // the scripts' (listener) pause
    void SetPlayerPause(bool paused);  // the player's pause
    bool GetPause() const { return m_ScriptPaused; }
    bool GetPlayerPause() const { return m_PlayerPaused; }
    // Whether a source with these flags is paused (bit 0: it ignores the
    // listener pause).
    bool ShouldPause(uint32_t sourceFlags) const;
    uint64_t GetDSPClock() const;
    // The library's listener 0; nothing without a System.
    void UpdateListenerAttributes(const Vector3f& position, const Vector3f& velocity, const Vector3f& forward,
                                  const Vector3f& up);
    uint64_t GetPausedDSPTicks() const { return m_PausedDSPTicks; }

    // Sources the frame updates (playing) and sources waiting for the next
    // Update to start them (scheduled, with their start time in seconds: > 0
    // absolute on the engine's DSP time line, < 0 a delay from that Update,
    // 0 at once). Scheduling again replaces the time.
    void AddPlayingSource(AudioSource* source);
    void ScheduleSource(AudioSource* source, double time);
    void UnscheduleSource(AudioSource* source);
    void RemoveSource(AudioSource* source);  // from both lists
    // Enabled listeners, in the order they were enabled; the last is the
    // active one (null without any).
    void AddAudioListener(AudioListener* listener);
    void RemoveAudioListener(AudioListener* listener);
    AudioListener* GetActiveListener() const { return m_Listeners.back(); }
    // 1 (fixed step) when the object or a parent carries a Rigidbody, else 2
    // (per frame): where listeners and sources take their velocities.
    static int32_t GetVelocityUpdateMode(const GameObject& gameObject);

    // The DSP clock at which a source scheduled at t seconds starts: t > 0 an
    // absolute time on the engine's time line (paused ticks excluded), t < 0
    // a delay from now. Computed in double: NaN starts now, too large
    // saturates.
    static uint64_t ComputeScheduledStartClock(double t, int32_t rate, uint64_t pausedTicks, uint64_t now);

    // Sounds of clips fed at run time, as new instances for the sound
    // manager to adopt (null, with lastError set, on failure): a download
    // read through the download file callbacks, or a movie's PCM queue.
    SoundHandle::Instance* CreateFMODSoundFromWWW(WWW* download, int32_t audioType, int32_t format, int32_t frequency,
                                                  int32_t channels, bool stream, bool compressed, AudioClip* clip);
    SoundHandle::Instance* CreateFMODSoundFromMovie(AudioClip* clip);

    bool SetOutputDevice(const uint8_t* guid);
    void SetOutputDeviceGUID(const uint8_t* guid);

    FMOD::System* GetFMODSystem() const { return m_FMODSystem; }
    FMOD::ChannelGroup* GetChannelGroup_FMODMaster() const { return m_ChannelGroup_FMODMaster; }
    FMOD::ChannelGroup* GetChannelGroup_FX_IgnoreVolume() const { return m_ChannelGroup_FX_IgnoreVol; }
    FMOD::ChannelGroup* GetChannelGroup_FX_UseVolume() const { return m_ChannelGroup_FX_UseVol; }
    FMOD::ChannelGroup* GetChannelGroup_NoFX_IgnoreVolume() const { return m_ChannelGroup_NoFX_IgnoreVol; }
    FMOD::ChannelGroup* GetChannelGroup_NoFX_UseVolume() const { return m_ChannelGroup_NoFX_UseVol; }
    FMOD::DSP* GetMasterDSP() const { return m_MasterDSP; }
    SoundManager* GetSoundManager() const { return m_SoundManager; }
    AudioPluginWrapper* GetSpatializerPlugin() const;
    AudioPluginWrapper** GetPluginWrappers(int32_t* count) const;
    // The managed arrays script filters and script-filled clips fill; made
    // on first use (and refreshed whenever the scripts reload).
    ScriptBufferSet& GetScriptBufferSet();

    const AudioOutputSettings& GetActiveOutput() const { return m_ActiveOutput; }
    AudioOutputSettings GetOutputSettings() const;
    const std::string& GetLastError() const { return m_LastError; }
    int32_t GetLastErrorCode() const { return m_LastErrorCode; }
    float GetCurrentVolume() const { return m_CurrentVolume; }

    // The output the System is asked for before its drivers are counted.
    // The engine leaves it to detection; headless hosts and tests that mix
    // by hand choose the pull output.
    static void SetOutputTypeOverride(FMOD_OUTPUTTYPE output);
    // Raises the scripts' OnAudioConfigurationChanged(deviceWasChanged): the
    // managed call unless a host or test installs another (null: back to it).
    typedef void (*ConfigurationChangedHandler)(bool deviceWasChanged);
    static void SetConfigurationChangedHandler(ConfigurationChangedHandler handler);

    // Settings (serialized in this order).
    float m_Volume;
    float m_RolloffScale;
    float m_DopplerFactor;
    int32_t m_DefaultSpeakerMode;
    int32_t m_SampleRate;
    int32_t m_DSPBufferSize;
    int32_t m_VirtualVoiceCount;
    int32_t m_RealVoiceCount;
    std::string m_SpatializerPlugin;
    bool m_DisableAudio;

    // Set from the library's threads, handled by the next Update.
    std::atomic<bool> m_ConfigChangedPending{false};
    std::atomic<bool> m_DeviceWasChanged{false};
    std::atomic<bool> m_ResetRequested{false};

private:
    bool CheckFMODResult(FMOD_RESULT result, const char* prefix);
    static void RefreshScriptBufferSet();
    // Around a restart: each script filter's bypass kept, then given back to
    // its (re-made) unit.
    void SaveScriptFilterBypass();
    void RestoreScriptFilterBypass();
    static FMOD_RESULT SystemCallback(FMOD_SYSTEM* system, FMOD_SYSTEM_CALLBACKTYPE type, void*, void*);

    float m_CurrentVolume = 1.0f;
    bool m_ScriptPaused = false;
    bool m_PlayerPaused = false;
    FMOD::System* m_FMODSystem = nullptr;
    FMOD::ChannelGroup* m_ChannelGroup_FMODMaster = nullptr;
    FMOD::ChannelGroup* m_ChannelGroup_FX_IgnoreVol = nullptr;
    FMOD::ChannelGroup* m_ChannelGroup_FX_UseVol = nullptr;
    FMOD::ChannelGroup* m_ChannelGroup_NoFX_IgnoreVol = nullptr;
    FMOD::ChannelGroup* m_ChannelGroup_NoFX_UseVol = nullptr;
    int32_t m_DriverCaps = 0;
    int32_t m_DriverSpeakerMode = 2;
    AudioOutputSettings m_ActiveOutput;
    std::string m_LastError;
    int32_t m_LastErrorCode = 0;
    uint64_t m_PausedDSPTicks = 0;
    uint64_t m_PauseStartDSPClock = 0;
    // A pause can start at clock 0, so "paused" is its own flag.
    bool m_PauseStartRecorded = false;
    SoundManager* m_SoundManager = nullptr;
    int32_t m_ConfigChangedDepth = 0;
    FMOD::DSP* m_MasterDSP = nullptr;
    AudioPluginWrapper* m_MasterWrapper = nullptr;
    uint8_t m_OutputDeviceGUID[16] = {};
    List<AudioSource> m_Sources;
    List<AudioListener> m_Listeners;
    List<AudioSource> m_ScheduledSources;
    ScriptBufferSet* m_ScriptBufferSet = nullptr;
};

AudioManager& GetAudioManager();
AudioManager* GetAudioManagerPtr();

// The file callbacks the System opens named files through: paths relative to
// the data only (never absolute, never climbing out through "..").
FMOD_RESULT AudioFileOpen(const char* name, int unicode, unsigned int* fileSize, void** handle, void** userData);
FMOD_RESULT AudioFileClose(void* handle, void* userData);
FMOD_RESULT AudioFileRead(void* handle, void* buffer, unsigned int size, unsigned int* bytesRead, void* userData);
FMOD_RESULT AudioFileSeek(void* handle, unsigned int position, void* userData);

template<class TransferFunction>
void AudioManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Volume, "m_Volume", 2048);
    transfer.Transfer(m_RolloffScale, "Rolloff Scale");
    transfer.Transfer(m_DopplerFactor, "Doppler Factor");
    transfer.Transfer(m_DefaultSpeakerMode, "Default Speaker Mode");
    transfer.Transfer(m_SampleRate, "m_SampleRate");
    transfer.Transfer(m_DSPBufferSize, "m_DSPBufferSize");
    transfer.Transfer(m_VirtualVoiceCount, "m_VirtualVoiceCount");
    transfer.Transfer(m_RealVoiceCount, "m_RealVoiceCount");
    transfer.Transfer(m_SpatializerPlugin, "m_SpatializerPlugin");
    transfer.Transfer(m_DisableAudio, "m_DisableAudio");
    transfer.Align();
}
