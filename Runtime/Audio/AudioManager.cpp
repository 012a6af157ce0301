/*
 * Owns the FMOD system and what hangs on it: the output setup, the channel groups, the master
 * unit, the sound manager, and the callbacks through which FMOD allocates and opens files.
 * AwakeFromLoad brings the system up and restarts it when the stored output settings differ from
 * the active ones. Update then starts scheduled sources, walks listeners and sources, runs the
 * library's update and acts on the atomic flags SystemCallback raised. A restart closes in a fixed
 * order (sources, groups, clips, sound manager, system) and brings clips back before the sources
 * that play them.
 */
#include "Runtime/Audio/AudioManager.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/AudioScriptCache.h"
#include "Runtime/Audio/ScriptBufferSet.h"
#include "Runtime/Audio/banks/SampleBank.h"
#include "Runtime/Audio/sound/SoundErrors.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/CommandLine.h"
#include "Runtime/Utilities/StringUtilities.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileUtilities.h"

IMPLEMENT_OBJECT_CLASS(AudioManager, false)

namespace
{
constexpr const char* kSourceFile = "Runtime/Audio/AudioManager";
constexpr float kDefaultVolume = 1.0f;
constexpr float kDefaultRolloffScale = 1.0f;
constexpr float kDefaultDopplerFactor = 1.0f;
constexpr int32_t kDefaultSpeakerMode = 2;
constexpr int32_t kDefaultVirtualVoices = 512;
constexpr int32_t kDefaultRealVoices = 32;

FMOD_OUTPUTTYPE s_OutputOverride = FMOD_OUTPUTTYPE_AUTODETECT;
AudioManager::ConfigurationChangedHandler s_ConfigurationChanged = &InvokeOnAudioConfigurationChanged;

// Passes the call's own source text along and yields the call's result, so a check can stand
// inside a condition. The second form takes the text from the caller.
#define AUDIO_CHECK(call) CheckSoundResult((call), kSourceFile, __LINE__, #call)
#define AUDIO_CHECK_TEXT(call, text) CheckSoundResult((call), kSourceFile, __LINE__, (text))

// Infinity goes to the fallback too, not to the nearer bound: a rolloff scale of 12 becomes 10, an
// infinite one becomes 1.
float ClampFinite(float value, float low, float high, float fallback)
{
    if (!std::isfinite(value))
        return fallback;
    return value < low ? low : (value > high ? high : value);
}

int32_t Clamp(int32_t value, int32_t low, int32_t high) { return value < low ? low : (value > high ? high : value); }

// The first matching bit decides, so a type that carries both a stream bit and the sample-data bit
// is counted as stream memory.
int MemoryLabelForType(FMOD_MEMORY_TYPE type)
{
    if ((type & (FMOD_MEMORY_STREAM_FILE | FMOD_MEMORY_STREAM_DECODE)) != 0)
        return kMemFMODStream;
    if ((type & FMOD_MEMORY_SAMPLEDATA) != 0)
        return kMemFMODSample;
    if ((type & FMOD_MEMORY_DSP_BUFFER) != 0)
        return kMemFMODExtraDSP;
    return kMemFMOD;
}

void* MemoryAlloc(unsigned int size, FMOD_MEMORY_TYPE type, const char*)
{
    return TAVIX_MALLOC_ALIGNED(MemoryLabelForType(type), size, 16);
}
void* MemoryRealloc(void* pointer, unsigned int size, FMOD_MEMORY_TYPE type, const char*)
{
    // Uses the alignment and label mapping of MemoryAlloc, so a block stays under one label as
    // long as the library passes the same type for it.
    return ReallocateMemory(pointer, size, 16, MemoryLabelForType(type), 0, "", __LINE__);
}
void MemoryFree(void* pointer, FMOD_MEMORY_TYPE type, const char*) { TAVIX_FREE(MemoryLabelForType(type), pointer); }

FMOD::System* SoundSystemForSoundManager()
{
    // Looked up on each call, so that the sound manager gets the present system, or null when
    // there is none.
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr ? manager->GetFMODSystem() : nullptr;
}

// Runs f on every member of the list; f may unlink the member it is given.
template<class T, class Function>
void ForEachInList(List<T>& list, Function f)
{
    // The successor is read before f runs, because an unlinked node no longer leads on. f must
    // leave that successor in the list.
    for (ListNode<T>* node = list.begin(); node != list.end();)
    {
        ListNode<T>* next = node->GetNext();
        f(*node->GetOwner());
        node = next;
    }
}

bool IsRefusedAudioPath(const std::string& path)
{
    // Only whole ".." components are refused: "a/../b", "../b" and "a/.." fail, while "..a/b" and
    // "a..b" pass. The empty test comes first so that path[0] exists.
    return path.empty() || path[0] == '/' || path == ".." || path.compare(0, 3, "../") == 0 ||
           path.find("/../") != std::string::npos ||
           (path.size() >= 3 && path.compare(path.size() - 3, 3, "/..") == 0);
}
}

AudioManager::AudioManager(int32_t memoryLabel, int32_t creationMode)
    : GlobalGameManager(memoryLabel, creationMode), m_Volume(kDefaultVolume), m_RolloffScale(kDefaultRolloffScale),
      m_DopplerFactor(kDefaultDopplerFactor), m_DefaultSpeakerMode(kDefaultSpeakerMode), m_SampleRate(0),
      m_DSPBufferSize(0), m_VirtualVoiceCount(kDefaultVirtualVoices), m_RealVoiceCount(kDefaultRealVoices),
      m_DisableAudio(false)
{
    // CleanupBeforeDestroy takes this registration back.
    GlobalCallbacks::Get().scriptsReloaded.Register(&AudioManager::RefreshScriptBufferSet);
}

// Reloaded scripts free the old arrays' domain: make the set anew.
void AudioManager::RefreshScriptBufferSet()
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->GetScriptBufferSet().Init();
}

ScriptBufferSet& AudioManager::GetScriptBufferSet()
{
    // Made on first use without a lock, so the first call has to come before the mixer thread can
    // ask; a custom filter's Init sees to that.
    if (m_ScriptBufferSet == nullptr)
    {
        m_ScriptBufferSet = TAVIX_NEW(ScriptBufferSet, kMemAudio)();
        m_ScriptBufferSet->Init();
    }
    return *m_ScriptBufferSet;
}

// Read by InitFMODOutput, so a change made while the system runs waits for the next restart.
void AudioManager::SetOutputTypeOverride(FMOD_OUTPUTTYPE output) { s_OutputOverride = output; }
void AudioManager::SetConfigurationChangedHandler(ConfigurationChangedHandler handler)
{
    // Null restores the default handler instead of silencing the notification.
    s_ConfigurationChanged = handler != nullptr ? handler : &InvokeOnAudioConfigurationChanged;
}

void AudioManager::Reset()
{
    Super::Reset();
    m_Volume = kDefaultVolume;
    m_RolloffScale = kDefaultRolloffScale;
    m_DopplerFactor = kDefaultDopplerFactor;
    m_DefaultSpeakerMode = kDefaultSpeakerMode;
    m_SampleRate = 0;
    m_DSPBufferSize = 0;
    m_VirtualVoiceCount = kDefaultVirtualVoices;
    m_RealVoiceCount = kDefaultRealVoices;
    m_SpatializerPlugin.clear();
    m_DisableAudio = false;
}

void AudioManager::CheckConsistency()
{
    Super::CheckConsistency();
    // NaN passes every comparison of a clamp: a non-finite value is the default.
    m_Volume = ClampFinite(m_Volume, 0.0f, 1.0f, kDefaultVolume);
    m_RolloffScale = ClampFinite(m_RolloffScale, 0.0f, 10.0f, kDefaultRolloffScale);
    m_DopplerFactor = ClampFinite(m_DopplerFactor, 0.0f, 10.0f, kDefaultDopplerFactor);
    m_DefaultSpeakerMode = Clamp(m_DefaultSpeakerMode, 1, 7);
    // Zero is a legal value here and for the buffer size below: InitFMODOutput then keeps the
    // library's own rate and leaves the buffer length alone.
    m_SampleRate = Clamp(m_SampleRate, 0, 96000);
    m_DSPBufferSize = Clamp(m_DSPBufferSize, 0, 8192);
    m_VirtualVoiceCount = Clamp(m_VirtualVoiceCount, 1, 4095);
    m_RealVoiceCount = Clamp(m_RealVoiceCount, 1, 255);
}

AudioOutputSettings AudioManager::GetOutputSettings() const
{
    AudioOutputSettings settings;
    settings.speakerMode = m_DefaultSpeakerMode;
    settings.sampleRate = m_SampleRate;
    settings.dspBufferSize = m_DSPBufferSize;
    settings.virtualVoiceCount = m_VirtualVoiceCount;
    settings.realVoiceCount = m_RealVoiceCount;
    return settings;
}

bool AudioManager::CheckFMODResult(FMOD_RESULT result, const char* prefix)
{
    // Success leaves the last error as it was, so it describes the latest failure and not the
    // latest call.
    if (result == FMOD_OK)
        return true;
    m_LastError = FMOD_ErrorString(result);
    m_LastErrorCode = result;
    ErrorString((std::string(prefix) + m_LastError).c_str());
    return false;
}

// Works in stages: create the system object, set up its output, then callbacks, groups and the
// sound manager. In a restart the object still exists, since CloseFMOD closes it without releasing
// it, and the first stage is skipped.
bool AudioManager::InitFMOD()
{
    if (m_DisableAudio)
        return false;
    // An empty value gives level 0, and atoi turns text without leading digits into 0 as well.
    const std::string level = GetFirstValueForCommandLineArgument("fmoddebuglevel");
    FMOD::Debug_SetLevel(level.empty() ? 0u : unsigned(atoi(level.c_str())));

    if (m_FMODSystem == nullptr)
    {
        // FMOD accepts its allocator only before the first system is created.
        FMOD_Memory_Initialize(&MemoryAlloc, &MemoryRealloc, &MemoryFree);
        if (!CheckFMODResult(FMOD::System_Create(&m_FMODSystem), "FMOD failed to initialize ... "))
        {
            m_FMODSystem = nullptr;
            return false;
        }
        // Sounds opened by path read through these. A downloaded clip replaces them with its own
        // callbacks in CreateFMODSoundFromWWW.
        m_FMODSystem->setFileSystem(&AudioFileOpen, &AudioFileClose, &AudioFileRead, &AudioFileSeek, -1);
        // Sample banks (with their Vorbis samples) open through the engine's
        // own codec, registered before any sound opens.
        unsigned int codec = 0;
        CheckFMODResult(m_FMODSystem->registerCodec(SampleBanks::SampleBankCodec(), &codec, 0),
                        "FMOD failed to register the sample bank codec ... ");
    }

    if (!InitFMODOutput())
    {
        // CloseFMOD copes with a half-built system by skipping the pointers that are still null.
        // Setting m_DisableAudio afterwards makes later InitFMOD and AwakeFromLoad calls return
        // early instead of trying the failed output again.
        CloseFMOD();
        m_FMODSystem->release();
        m_FMODSystem = nullptr;
        m_DisableAudio = true;
        return false;
    }

    if (!CheckFMODResult(m_FMODSystem->setStreamBufferSize(64000, FMOD_TIMEUNIT_RAWBYTES),
                         "FMOD failed to initialize ... ") ||
        !CheckFMODResult(m_FMODSystem->setCallback(&SystemCallback), "FMOD failed to setup system callbacks ... ") ||
        !CheckFMODResult(m_FMODSystem->set3DRolloffCallback(&AudioSource::RolloffCallback),
                         "FMOD failed to setup channel callbacks ... ") ||
        !CheckFMODResult(m_FMODSystem->getMasterChannelGroup(&m_ChannelGroup_FMODMaster),
                         "FMOD failed to setup channel groups ... "))
        return false;

    AudioSharedState& shared = GetAudioSharedState();
    int rate = 0;
    FMOD_SOUND_FORMAT format;
    int outputChannels = 0, inputChannels = 0, bits = 0;
    FMOD_DSP_RESAMPLER resampler;
    // The rate is read back and not taken from the settings, because InitFMODOutput may have
    // fallen back to another one.
    m_FMODSystem->getSoftwareFormat(&rate, &format, &outputChannels, &inputChannels, &resampler, &bits);
    shared.sampleRate.store(rate, std::memory_order_relaxed);
    shared.dspBufferLength.store(m_DSPBufferSize, std::memory_order_relaxed);
    shared.dspTick.store(GetDSPClock(), std::memory_order_relaxed);

    // The wrapper is kept through restarts and freed in CleanupBeforeDestroy; only the unit it
    // creates is made anew for each system.
    if (m_MasterWrapper == nullptr)
        m_MasterWrapper = TAVIX_NEW(AudioPluginWrapper, kMemAudio)(GetMasterDSPDefinition(), false);
    m_MasterDSP = m_MasterWrapper->CreateDSP(m_FMODSystem, &shared, nullptr, nullptr);
    if (m_MasterDSP != nullptr)
        AUDIO_CHECK(m_ChannelGroup_FMODMaster->addDSP(m_MasterDSP, NULL));

    const char* kGroupPrefix = "FMOD failed to setup channel groups ... ";
    // Builds two branches under the master: FX_IgnoreVol holding FX_UseVol, and NoFX_IgnoreVol
    // holding NoFX_UseVol. The listener volume is set on the two UseVol groups and listener
    // filters sit on FX_IgnoreVol. At volume 0.5 a sound in FX_UseVol is halved and one in
    // FX_IgnoreVol is not, yet both pass through the filters.
    if (!CheckFMODResult(m_FMODSystem->createChannelGroup("FX_IgnoreVol", &m_ChannelGroup_FX_IgnoreVol), kGroupPrefix) ||
        !CheckFMODResult(m_FMODSystem->createChannelGroup("FX_UseVol", &m_ChannelGroup_FX_UseVol), kGroupPrefix) ||
        !CheckFMODResult(m_FMODSystem->createChannelGroup("NoFX_IgnoreVol", &m_ChannelGroup_NoFX_IgnoreVol),
                         kGroupPrefix) ||
        !CheckFMODResult(m_FMODSystem->createChannelGroup("NoFX_UseVol", &m_ChannelGroup_NoFX_UseVol), kGroupPrefix) ||
        !CheckFMODResult(m_ChannelGroup_FMODMaster->addGroup(m_ChannelGroup_FX_IgnoreVol), kGroupPrefix) ||
        !CheckFMODResult(m_ChannelGroup_FX_IgnoreVol->addGroup(m_ChannelGroup_FX_UseVol), kGroupPrefix) ||
        !CheckFMODResult(m_ChannelGroup_FMODMaster->addGroup(m_ChannelGroup_NoFX_IgnoreVol), kGroupPrefix) ||
        !CheckFMODResult(m_ChannelGroup_NoFX_IgnoreVol->addGroup(m_ChannelGroup_NoFX_UseVol), kGroupPrefix))
        return false;

    RerouteSFXReverb();

    // Replaces the possibly reduced speaker mode that InitFMODOutput recorded with the stored
    // settings. AwakeFromLoad compares against these to see whether the settings changed; with
    // stored mode 6 on a driver of mode 2, keeping the 2 would restart the system at every awake.
    m_ActiveOutput = GetOutputSettings();
    // A getter that is already installed is kept.
    if (Seam<SoundManagerSeams>().getSoundSystem == nullptr)
        Seam<SoundManagerSeams>().getSoundSystem = &SoundSystemForSoundManager;
    AudioClip::InstallSoundManagerSeams();
    m_SoundManager = TAVIX_NEW(SoundManager, kMemAudio)();
    SetSoundManager(m_SoundManager);
    return true;
}

// Runs before and up to the system's init, which has to be the last step: FMOD takes the speaker
// mode, buffer size, software format and channel count only while the system is not initialised.
bool AudioManager::InitFMODOutput()
{
    if (s_OutputOverride != FMOD_OUTPUTTYPE_AUTODETECT)
        m_FMODSystem->setOutput(s_OutputOverride);
    int drivers = 0;
    if (!CheckFMODResult(m_FMODSystem->getNumDrivers(&drivers), "FMOD failed to get number of drivers ... "))
        return false;
    // On the null output the library still runs and its sounds advance, though nothing is heard.
    if (drivers == 0 || m_DisableAudio)
    {
        if (!CheckFMODResult(m_FMODSystem->setOutput(FMOD_OUTPUTTYPE_NOSOUND),
                             "FMOD failed to initialize nosound device ... "))
            return false;
    }
    int driver = 0;
    FMOD_CAPS caps = FMOD_CAPS_NONE;
    int controlPanelRate = 0;
    FMOD_SPEAKERMODE driverMode = FMOD_SPEAKERMODE_STEREO;
    if (!CheckFMODResult(m_FMODSystem->getDriver(&driver), "FMOD failed to get driver capabilities ... ") ||
        !CheckFMODResult(m_FMODSystem->getDriverCaps(driver, &caps, &controlPanelRate, &driverMode),
                         "FMOD failed to get driver capabilities ... "))
        return false;
    m_DriverCaps = int32_t(caps);
    m_DriverSpeakerMode = int32_t(driverMode);

    m_ActiveOutput = GetOutputSettings();
    // Modes are compared by number, so a stored mode 6 on a driver of mode 2 runs as 2, while a
    // stored mode below the driver's is kept. PROLOGIC is exempt because FMOD encodes it into
    // plain stereo output.
    if (m_DriverSpeakerMode < m_DefaultSpeakerMode && m_DefaultSpeakerMode != FMOD_SPEAKERMODE_PROLOGIC)
        m_ActiveOutput.speakerMode = m_DriverSpeakerMode;

    // The session data of the platform the settings come from; this output
    // has no audio session, so they are worked out and go unused.
    const PlayerSettings* player = GetPlayerSettingsPtr();
    const bool recording = player != nullptr && player->prepareIOSForRecording;
    const bool overrideMusic = player != nullptr && player->overrideIPodMusic;
    (void)recording;
    (void)overrideMusic;

    // A refused mode is not fatal: stereo is tried next, and only its failure ends the setup.
    if (m_FMODSystem->setSpeakerMode(FMOD_SPEAKERMODE(m_ActiveOutput.speakerMode)) != FMOD_OK)
    {
        WarningString("FMOD could not set speaker mode to the one specified in the project settings. Falling back "
                      "to stereo.");
        if (!CheckFMODResult(m_FMODSystem->setSpeakerMode(FMOD_SPEAKERMODE_STEREO), "FMOD failed to set speaker mode ... "))
            return false;
    }

    if (m_DSPBufferSize != 0)
    {
        unsigned int length = 0;
        int count = 0;
        // The present block count is read so that it can be handed back unchanged; only the block
        // length is replaced.
        if (!CheckFMODResult(m_FMODSystem->getDSPBufferSize(&length, &count), "FMOD failed to get DSP Buffer size ... ") ||
            !CheckFMODResult(m_FMODSystem->setDSPBufferSize(unsigned(m_DSPBufferSize), count),
                             "FMOD failed to set DSP Buffer size ... "))
            return false;
    }

    int rate = 0, outputChannels = 0, inputChannels = 0, bits = 0;
    FMOD_SOUND_FORMAT format;
    FMOD_DSP_RESAMPLER resampler;
    if (!CheckFMODResult(m_FMODSystem->getSoftwareFormat(&rate, &format, &outputChannels, &inputChannels, &resampler, &bits),
                         "FMOD failed to get driver capabilities ... "))
        return false;
    // A stored rate of 0 means the library's current one. With 48000 current, a stored 96000 that
    // is refused as an invalid parameter falls back to 48000; another error ends the setup.
    const int wanted = m_ActiveOutput.sampleRate != 0 ? m_ActiveOutput.sampleRate : rate;
    FMOD_RESULT result = m_FMODSystem->setSoftwareFormat(wanted, format, 0, 8, resampler);
    if (result == FMOD_ERR_INVALID_PARAM)
        result = m_FMODSystem->setSoftwareFormat(rate, format, 0, 8, resampler);
    if (!CheckFMODResult(result, "FMOD failed to get driver capabilities ... "))
        return false;

    if (!CheckFMODResult(m_FMODSystem->setSoftwareChannels(m_RealVoiceCount), "FMOD failed to set software channel count ... "))
        return false;

    // A device that cannot be opened gets one more try on the null output, so the rest of the
    // engine still has a working system.
    if (m_FMODSystem->init(m_VirtualVoiceCount, FMOD_INIT_NORMAL, nullptr) != FMOD_OK)
    {
        ErrorString("FMOD failed to initialize the output device, attempting to initialize the null output.");
        m_FMODSystem->setOutput(FMOD_OUTPUTTYPE_NOSOUND);
        if (!CheckFMODResult(m_FMODSystem->init(m_VirtualVoiceCount, FMOD_INIT_NORMAL, nullptr),
                             "FMOD failed to initialize ... "))
            return false;
    }
    return true;
}

void AudioManager::CloseFMOD()
{
    // Leaves the system object closed but allocated: InitFMOD uses it again in a restart, and
    // callers that are done with it release it themselves.
    if (m_FMODSystem == nullptr)
        return;
    // Script filters keep their bypass through the restart. Sources let
    // their channels, groups and units go before the groups they hang on
    // do; clips release their sounds after.
    SaveScriptFilterBypass();
    std::vector<Object*> sources;
    Object::FindAllDerivedObjects(kClassAudioSource, sources, false);
    for (Object* source : sources)
        static_cast<AudioSource*>(source)->Cleanup();
    FMOD::ChannelGroup** groups[] = {&m_ChannelGroup_FX_IgnoreVol, &m_ChannelGroup_NoFX_IgnoreVol,
                                     &m_ChannelGroup_FX_UseVol, &m_ChannelGroup_NoFX_UseVol};
    for (FMOD::ChannelGroup** group : groups)
    {
        if (*group != nullptr)
            (*group)->release();
        *group = nullptr;
    }
    if (m_MasterDSP != nullptr)
        m_MasterDSP->release();
    m_MasterDSP = nullptr;
    // The master group belongs to the system, so it is only forgotten here. Null also tells
    // AwakeFromLoad that setup has to run again.
    m_ChannelGroup_FMODMaster = nullptr;
    std::vector<Object*> clips;
    Object::FindAllDerivedObjects(kClassAudioClip, clips, false);
    for (Object* clip : clips)
        static_cast<AudioClip*>(clip)->m_Sound.Release();
    if (m_SoundManager != nullptr)
    {
        // The global pointer is cleared before the deletion, and only when it names this manager's
        // object, so no one finds a deleted sound manager through it.
        if (::GetSoundManager() == m_SoundManager)
            SetSoundManager(nullptr);
        TAVIX_DELETE(m_SoundManager, kMemAudio);
        m_SoundManager = nullptr;
    }
    m_FMODSystem->close();
}

void AudioManager::SaveScriptFilterBypass()
{
    // Runs ahead of the sources' Cleanup, because the bypass can be read only while the units
    // still exist.
    std::vector<Object*> behaviours;
    Object::FindAllDerivedObjects(kClassMonoBehaviour, behaviours, false);
    for (Object* object : behaviours)
    {
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(object);
        AudioCustomFilter* customFilter = static_cast<AudioCustomFilter*>(behaviour->GetAudioFilter());
        if (customFilter == nullptr)
            continue;
        FMOD::DSP* dsp = customFilter->GetDSP();
        // A filter whose unit a source already released comes back as its
        // behaviour's state says, not as some earlier restart left it.
        if (dsp == nullptr)
        {
            customFilter->m_SavedBypassState = !behaviour->GetEnabled();
            continue;
        }
        void* userData = nullptr;
        if (AUDIO_CHECK_TEXT(dsp->getUserData(&userData), "result = dsp->getUserData((void**)&customFilter)") !=
                FMOD_OK ||
            userData == nullptr)
            continue;
        AUDIO_CHECK_TEXT(dsp->getBypass(&customFilter->m_SavedBypassState),
                         "result = dsp->getBypass(&customFilter->m_SavedBypassState)");
    }
}

void AudioManager::RestoreScriptFilterBypass()
{
    std::vector<Object*> behaviours;
    Object::FindAllDerivedObjects(kClassMonoBehaviour, behaviours, false);
    for (Object* object : behaviours)
    {
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(object);
        // A unit made by this call starts bypassed, so the state saved before the restart has to
        // be written onto it; without that an enabled filter would stay silent-through.
        FMOD::DSP* dsp = static_cast<FMOD::DSP*>(behaviour->GetOrCreateAudioFilterDSP());
        if (dsp == nullptr)
            continue;
        void* userData = nullptr;
        if (dsp->getUserData(&userData) == FMOD_OK && userData != nullptr)
            AUDIO_CHECK_TEXT(dsp->setBypass(static_cast<AudioCustomFilter*>(userData)->m_SavedBypassState),
                             "dsp->setBypass(customFilter->m_SavedBypassState)");
        else
            AUDIO_CHECK_TEXT(dsp->setBypass(!behaviour->GetEnabled()), "dsp->setBypass(!behaviour->GetEnabled())");
    }
}

void AudioManager::ShutdownReinitialize()
{
    // A system that never came up is not restarted from here; AwakeFromLoad does the first setup.
    if (m_FMODSystem == nullptr)
        return;
    // InitFMOD must follow a full close, since it sets output properties that a running system
    // refuses.
    CloseFMOD();
    InitFMOD();
    // Every clip is read again from its file (its preloaded sound opened in
    // the new system); sources rebuild their channel state, listeners hang
    // their filters on the new groups.
    std::vector<Object*> clips;
    Object::FindAllDerivedObjects(kClassAudioClip, clips, true);
    for (Object* clip : clips)
        static_cast<AudioClip*>(clip)->ReloadFromDisk();
    std::vector<Object*> sources;
    Object::FindAllDerivedObjects(kClassAudioSource, sources, false);
    for (Object* source : sources)
        source->AwakeFromLoad(0);
    // Follows the sources' awakening, so a unit that a source has claimed as its sound is already
    // marked and is skipped.
    ForEachInList(m_Listeners, [](AudioListener& listener) { listener.ApplyFilters(); });
    RestoreScriptFilterBypass();
    // Set and consumed at once, so the handler hears of this restart too. It is told of a device
    // change only if SystemCallback had raised that flag.
    m_ConfigChangedPending.store(true);
    ProcessConfigurationChanged();
}

// Moves FMOD's "SFX Reverb" unit from beside the master group to a place beneath it, so that the
// reverb's output also passes through the master's units. From the master head it takes the parent
// (output 0) and a target two inputs down, finds the reverb by name among the parent's inputs and
// connects it to the target. A failing step ends the walk.
void AudioManager::RerouteSFXReverb()
{
    if (m_FMODSystem == nullptr || m_ChannelGroup_FMODMaster == nullptr)
        return;
    m_FMODSystem->update();
    FMOD::DSP* dspMaster = nullptr;
    FMOD::DSP* dspMasterParent = nullptr;
    FMOD::DSP* dspTarget = nullptr;
    if (AUDIO_CHECK(m_ChannelGroup_FMODMaster->getDSPHead(&dspMaster)) != FMOD_OK || dspMaster == nullptr)
        return;
    if (AUDIO_CHECK(dspMaster->getOutput(0, &dspMasterParent, NULL)) != FMOD_OK || dspMasterParent == nullptr)
        return;
    if (AUDIO_CHECK(dspMaster->getInput(0, &dspTarget, NULL)) != FMOD_OK || dspTarget == nullptr)
        return;
    if (AUDIO_CHECK(dspTarget->getInput(0, &dspTarget, NULL)) != FMOD_OK || dspTarget == nullptr)
        return;
    int numInputs = 0;
    if (AUDIO_CHECK(dspMasterParent->getNumInputs(&numInputs)) != FMOD_OK)
        return;
    for (int n = 0; n < numInputs; ++n)
    {
        FMOD::DSP* dspToBeRerouted = nullptr;
        if (AUDIO_CHECK(dspMasterParent->getInput(n, &dspToBeRerouted, NULL)) != FMOD_OK || dspToBeRerouted == nullptr)
            return;
        char namebuf[32] = {};
        if (AUDIO_CHECK(dspToBeRerouted->getInfo(namebuf, NULL, NULL, NULL, NULL)) != FMOD_OK)
            return;
        if (strcmp(namebuf, "SFX Reverb") != 0)
            continue;
        // Cuts outputs only (the first argument stands for inputs), so whatever feeds the reverb
        // stays connected.
        if (AUDIO_CHECK(dspToBeRerouted->disconnectAll(false, true)) != FMOD_OK)
            return;
        AUDIO_CHECK(dspTarget->addInput(dspToBeRerouted, NULL));
        // Leaving after the first match also matters for the loop: the parent has just lost an
        // input, so numInputs and n no longer fit it.
        return;
    }
}

void AudioManager::AwakeFromLoad(int32_t awakeMode)
{
    Super::AwakeFromLoad(awakeMode);
    if (m_DisableAudio)
        return;
    // Covers the first load as well as a system that was closed or failed before its master group
    // was known.
    if (m_FMODSystem == nullptr || m_ChannelGroup_FMODMaster == nullptr)
    {
        InitFMOD();
        m_ScriptPaused = false;
    }
    // Right after a successful InitFMOD both sides are equal, so a first load does not restart.
    // When setup failed and released the system, ShutdownReinitialize returns at once.
    if (!(m_ActiveOutput == GetOutputSettings()))
        ShutdownReinitialize();
    // Set after a possible restart, because the groups are then new ones. The IgnoreVol groups are
    // left out on purpose of their role: their direct sounds keep full level.
    m_CurrentVolume = m_Volume;
    if (m_ChannelGroup_FX_UseVol != nullptr)
        AUDIO_CHECK(m_ChannelGroup_FX_UseVol->setVolume(m_CurrentVolume));
    if (m_ChannelGroup_NoFX_UseVol != nullptr)
        AUDIO_CHECK(m_ChannelGroup_NoFX_UseVol->setVolume(m_CurrentVolume));
    // The middle argument is FMOD's distance factor: 1 makes one unit one metre for the Doppler
    // calculation.
    if (m_FMODSystem != nullptr)
        AUDIO_CHECK(m_FMODSystem->set3DSettings(m_DopplerFactor, 1.0f, m_RolloffScale));
}

void AudioManager::CleanupBeforeDestroy()
{
    m_Sources.clear();
    m_ScheduledSources.clear();
    m_Listeners.clear();
    if (m_FMODSystem != nullptr)
    {
        CloseFMOD();
        m_FMODSystem->release();
        m_FMODSystem = nullptr;
    }
    // Deleted only after CloseFMOD has released the unit that was made from it.
    if (m_MasterWrapper != nullptr)
        TAVIX_DELETE(m_MasterWrapper, kMemAudio);
    m_MasterWrapper = nullptr;
    AudioPluginWrapper::ClearList();
    // Unregistered before the set is deleted; a script reload afterwards would otherwise make a
    // new set through GetScriptBufferSet.
    GlobalCallbacks::Get().scriptsReloaded.Unregister(&AudioManager::RefreshScriptBufferSet);
    if (m_ScriptBufferSet != nullptr)
        TAVIX_DELETE(m_ScriptBufferSet, kMemAudio);
    m_ScriptBufferSet = nullptr;
    Super::CleanupBeforeDestroy();
}

void AudioManager::UpdateListenerAttributes(const Vector3f& position, const Vector3f& velocity,
                                            const Vector3f& forward, const Vector3f& up)
{
    if (m_FMODSystem == nullptr)
        return;
    const FMOD_VECTOR p{position.x, position.y, position.z};
    const FMOD_VECTOR v{velocity.x, velocity.y, velocity.z};
    const FMOD_VECTOR f{forward.x, forward.y, forward.z};
    const FMOD_VECTOR u{up.x, up.y, up.z};
    AUDIO_CHECK(m_FMODSystem->set3DListenerAttributes(0, &p, &v, &f, &u));
}

uint64_t AudioManager::GetDSPClock() const
{
    if (m_FMODSystem == nullptr)
        return 0;
    unsigned int hi = 0, lo = 0;
    if (m_FMODSystem->getDSPClock(&hi, &lo) != FMOD_OK)
        return 0;
    // The library gives the clock in two halves: hi = 1 and lo = 5 make 4294967301. The widening
    // has to come before the shift, which would otherwise lose the upper half.
    return (uint64_t(hi) << 32) | lo;
}

// The sign of t selects the base. A positive t is an absolute time in seconds, moved on by the
// ticks spent paused; a negative one is a delay from now. At rate 48000, t = 2 with 1000 paused
// ticks gives 96000 + 1000 = 97000, and t = -0.5 at clock 10000 gives 10000 + 24000 = 34000.
uint64_t AudioManager::ComputeScheduledStartClock(double t, int32_t rate, uint64_t pausedTicks, uint64_t now)
{
    // A script may ask for any delay: the product is taken in double and a
    // clock past the 64-bit range saturates instead of wrapping.
    const double ticks = (t > 0 ? t : -t) * double(rate);
    // A time that is not a number starts the source now; compared further down, it would slip past
    // the limit test into an undefined cast.
    if (std::isnan(ticks))
        return now;
    const double base = t > 0 ? double(pausedTicks) : double(now);
    const double clock = base + ticks;
    constexpr double kLimit = 18446744073709551616.0;  // 2^64
    if (clock >= kLimit)
        return UINT64_MAX;
    // The sum is done again in integers because a double holds 53 bits exactly and would round a
    // large clock. The cast is in range, as ticks is no greater than the clock just tested. The
    // last test catches a sum that rounding had kept just under the limit.
    const uint64_t offset = uint64_t(ticks);
    const uint64_t start = t > 0 ? pausedTicks : now;
    return offset > UINT64_MAX - start ? UINT64_MAX : start + offset;
}

void AudioManager::ProcessScheduledSources()
{
    if (m_ScheduledSources.empty())
        return;
    // Read once for the whole batch, so sources scheduled in the same frame share a base: two with
    // a delay of 0.5 s start on the same tick.
    const uint64_t now = GetDSPClock();
    while (AudioSource* source = m_ScheduledSources.front())
    {
        // Unlinked before anything else, which is what lets the loop reach the end of the list.
        source->GetScheduledNode().RemoveFromList();
        const double t = source->GetScheduledStartTime();
        uint64_t startClock = 0;
        // Exactly 0 means start at once; the clock then stays 0 and is passed as not delayed.
        const bool delayed = t != 0.0;
        if (delayed)
        {
            int rate = 0;
            FMOD_SOUND_FORMAT format;
            int outputChannels = 0, inputChannels = 0, bits = 0;
            FMOD_DSP_RESAMPLER resampler;
            m_FMODSystem->getSoftwareFormat(&rate, &format, &outputChannels, &inputChannels, &resampler, &bits);
            startClock = ComputeScheduledStartClock(t, rate, m_PausedDSPTicks, now);
        }
        // From here on Update, FixedUpdate and UpdatePauseState reach the source.
        m_Sources.push_back(source->GetPlayingNode());
        source->StartScheduled(delayed, startClock);
    }
}

void AudioManager::AddPlayingSource(AudioSource* source) { m_Sources.push_back(source->GetPlayingNode()); }

void AudioManager::ScheduleSource(AudioSource* source, double time)
{
    // Scheduling again moves the source to the back with its new time, so it is never queued
    // twice.
    source->GetScheduledNode().RemoveFromList();
    source->m_ScheduledStartTime = time;
    m_ScheduledSources.push_back(source->GetScheduledNode());
}

void AudioManager::UnscheduleSource(AudioSource* source) { source->GetScheduledNode().RemoveFromList(); }

void AudioManager::RemoveSource(AudioSource* source)
{
    // Takes the source out of both lists, unlike UnscheduleSource, which leaves a playing source
    // linked.
    source->GetScheduledNode().RemoveFromList();
    source->GetPlayingNode().RemoveFromList();
}

void AudioManager::AddAudioListener(AudioListener* listener) { m_Listeners.push_back(listener->GetListNode()); }
void AudioManager::RemoveAudioListener(AudioListener* listener) { listener->GetListNode().RemoveFromList(); }

int32_t AudioManager::GetVelocityUpdateMode(const GameObject& gameObject)
{
    // A body moves in fixed steps, so velocity measured per frame would jitter. At 5 units per
    // second with 0.02 s steps and 0.01 s frames, it moves 0.1 every second frame and would read
    // as 0 and 10 in turn. The parents are searched as well, because a child is carried along by a
    // body above it.
    if (gameObject.QueryComponent(kClassRigidbody) != nullptr)
        return 1;
    const Transform* transform = gameObject.GetTransformPtr();
    for (const Transform* t = transform != nullptr ? transform->GetParent() : nullptr; t != nullptr; t = t->GetParent())
        if (t->GetGameObjectPtr() != nullptr && t->GetGameObject().QueryComponent(kClassRigidbody) != nullptr)
            return 1;
    return 2;
}

void AudioManager::Update()
{
    if (m_FMODSystem == nullptr)
        return;
    // Comes first so that sources started in this frame are already updated in it. Listeners
    // follow ahead of the sources, which measure from the listener's new position.
    ProcessScheduledSources();
    ForEachInList(m_Listeners, [](AudioListener& listener) { listener.Update(); });
    ForEachInList(m_Sources, [](AudioSource& source) { source.Update(); });
    AudioSharedState& shared = GetAudioSharedState();
    int rate = 0;
    FMOD_SOUND_FORMAT format;
    int outputChannels = 0, inputChannels = 0, bits = 0;
    FMOD_DSP_RESAMPLER resampler;
    if (m_FMODSystem->getSoftwareFormat(&rate, &format, &outputChannels, &inputChannels, &resampler, &bits) == FMOD_OK)
        shared.sampleRate.store(rate, std::memory_order_relaxed);
    const uint32_t flags = shared.stateFlags.load(std::memory_order_relaxed);
    // Rewrites the two lowest bits and keeps the others: bit 0 is set, bit 1 follows the player's
    // pause. Flags of 4 become 7 while the player is paused and 5 otherwise. A pause by scripts
    // does not show here.
    shared.stateFlags.store((flags & ~3u) | 1u | (m_PlayerPaused ? 2u : 0u), std::memory_order_relaxed);
    AUDIO_CHECK(m_FMODSystem->update());
    // The exchange takes and clears the request in one step, so one raised during the restart
    // stays for the next frame. The restart already reports the change, and the call below then
    // finds nothing unless a new one came in.
    if (m_ResetRequested.exchange(false))
        ShutdownReinitialize();
    ProcessConfigurationChanged();
}

void AudioManager::FixedUpdate()
{
    if (m_FMODSystem == nullptr)
        return;
    // The library itself is not updated here; what the walks set takes effect with the update in
    // the next frame.
    ForEachInList(m_Listeners, [](AudioListener& listener) { listener.FixedUpdate(); });
    ForEachInList(m_Sources, [](AudioSource& source) { source.FixedUpdate(); });
}

void AudioManager::SetPause(bool paused)
{
    if (m_ScriptPaused == paused)
        return;
    m_ScriptPaused = paused;
    UpdatePauseState();
}

void AudioManager::SetPlayerPause(bool paused)
{
    if (m_PlayerPaused == paused)
        return;
    m_PlayerPaused = paused;
    UpdatePauseState();
}

bool AudioManager::ShouldPause(uint32_t sourceFlags) const
{
    // Bit 0 exempts a source from the scripts' pause but not from the player's: with flags 1, a
    // script pause leaves it playing and a player pause stops it.
    return m_PlayerPaused || (m_ScriptPaused && (sourceFlags & 1u) == 0);
}

void AudioManager::UpdatePauseState()
{
    if (m_FMODSystem == nullptr)
        return;
    // Both pauses count as one span. Script pause at tick 1000, player pause at 2000, script
    // resume at 3000 and player resume at 5000 add 4000 ticks once. The total moves absolute start
    // times on by as long as the sound stood still.
    const bool paused = m_PlayerPaused || m_ScriptPaused;
    // A separate flag marks the open span, since 0 is a possible clock value and cannot serve as
    // "not recorded".
    if (paused && !m_PauseStartRecorded)
    {
        m_PauseStartDSPClock = GetDSPClock();
        m_PauseStartRecorded = true;
    }
    else if (!paused && m_PauseStartRecorded)
    {
        m_PausedDSPTicks += GetDSPClock() - m_PauseStartDSPClock;
        m_PauseStartDSPClock = 0;
        m_PauseStartRecorded = false;
    }
    ForEachInList(m_Sources, [](AudioSource& source) { source.UpdatePauseState(); });
}

void AudioManager::ProcessConfigurationChanged()
{
    // Cleared before the handler runs, so a change the handler makes raises the flag anew and is
    // not lost.
    if (!m_ConfigChangedPending.exchange(false))
        return;
    const bool deviceWasChanged = m_DeviceWasChanged.exchange(false);
    // The handler runs at depths 0 and 1. If it restarts the system each time, the third nested
    // call finds depth 2 and logs the error, which breaks the loop. The increment happens in
    // either branch and is matched by the decrement at the end.
    if (m_ConfigChangedDepth++ < 2)
    {
        if (s_ConfigurationChanged != nullptr)
            s_ConfigurationChanged(deviceWasChanged);
    }
    else
        ErrorString("It appears that OnAudioConfigurationChanged is being called recursively and therefore the calls "
                    "have been aborted after two recursions. Use the deviceWasChanged argument to only call "
                    "AudioSettings.SetConfiguration in response to device changes.");
    --m_ConfigChangedDepth;
}

FMOD_RESULT AudioManager::SystemCallback(FMOD_SYSTEM* system, FMOD_SYSTEM_CALLBACKTYPE type, void*, void*)
{
    // Other callback types are acknowledged and ignored.
    if (type != FMOD_SYSTEM_CALLBACKTYPE_DEVICELISTCHANGED)
        return FMOD_OK;
    AudioManager* manager = GetAudioManagerPtr();
    FMOD::System* fmod = reinterpret_cast<FMOD::System*>(system);
    FMOD_RESULT result = FMOD_OK;
    int drivers = 0;
    // Driver 0 is the system's default device in FMOD. With no driver left the result stays
    // FMOD_OK, so the change is reported but no reset is asked for.
    if (fmod->getNumDrivers(&drivers) == FMOD_OK && drivers > 0)
        result = fmod->setDriver(0);
    if (manager == nullptr)
        return result;
    // Only flags are raised here. Update does the work later, because a restart closes the very
    // system that is making this call.
    manager->m_ConfigChangedPending.store(true);
    manager->m_DeviceWasChanged.store(true);
    if (result != FMOD_OK)
    {
        WarningString(FormatString("Default audio device was changed, but the audio system failed to initialize it "
                                   "(%s). Attempting to reset sound system.",
                                   FMOD_ErrorString(result))
                          .c_str());
        manager->m_ResetRequested.store(true);
    }
    return result;
}

bool AudioManager::SetOutputDevice(const uint8_t* guid)
{
    if (m_FMODSystem == nullptr)
        return false;
    // Null selects the default driver and reports success whatever the library answers.
    if (guid == nullptr)
    {
        m_FMODSystem->setDriver(0);
        return true;
    }
    int drivers = 0;
    if (m_FMODSystem->getNumDrivers(&drivers) != FMOD_OK)
        return false;
    for (int i = 0; i < drivers; ++i)
    {
        char name[64];
        FMOD_GUID driverGUID;
        if (m_FMODSystem->getDriverInfo(i, name, sizeof(name), &driverGUID) != FMOD_OK ||
            memcmp(&driverGUID, guid, sizeof(driverGUID)) != 0)
            continue;
        // The present driver is noted first, so that a device that fails to open can be undone and
        // sound goes on where it was.
        int previous = 0;
        m_FMODSystem->getDriver(&previous);
        const FMOD_RESULT result = m_FMODSystem->setDriver(i);
        if (result == FMOD_ERR_OUTPUT_INIT)
            m_FMODSystem->setDriver(previous);
        return result == FMOD_OK;
    }
    return false;
}

void AudioManager::SetOutputDeviceGUID(const uint8_t* guid)
{
    // Stores the bytes only; SetOutputDevice is what switches the driver.
    if (guid != nullptr)
        memcpy(m_OutputDeviceGUID, guid, sizeof(m_OutputDeviceGUID));
    else
        memset(m_OutputDeviceGUID, 0, sizeof(m_OutputDeviceGUID));
}

AudioPluginWrapper** AudioManager::GetPluginWrappers(int32_t* count) const
{
    return AudioPluginWrapper::RefreshList(count);
}

AudioPluginWrapper* AudioManager::GetSpatializerPlugin() const
{
    if (m_SpatializerPlugin.empty())
        return nullptr;
    int32_t count = 0;
    AudioPluginWrapper** wrappers = AudioPluginWrapper::RefreshList(&count);
    // strncmp compares 32 characters at most, so a 33-character setting that shares its first 32
    // with a plugin's name would match; the length test refuses it.
    for (int32_t i = 0; i < count; ++i)
        if (wrappers[i]->IsSpatializer() &&
            strncmp(wrappers[i]->GetDefinition().name, m_SpatializerPlugin.c_str(), 32) == 0 &&
            m_SpatializerPlugin.size() <= 32)
            return wrappers[i];
    return nullptr;
}

SoundHandle::Instance* AudioManager::CreateFMODSoundFromWWW(WWW* download, int32_t audioType, int32_t format,
                                                           int32_t frequency, int32_t channels, bool stream,
                                                           bool compressed, AudioClip* clip)
{
    if (m_FMODSystem == nullptr || download == nullptr)
        return nullptr;
    FMOD_CREATESOUNDEXINFO exinfo;
    std::memset(&exinfo, 0, sizeof(exinfo));
    // FMOD reads the structure's size to tell its layout and refuses one without it.
    exinfo.cbsize = sizeof(exinfo);
    exinfo.decodebuffersize = 16384;
    exinfo.suggestedsoundtype = FMOD_SOUND_TYPE(audioType);
    exinfo.format = FMOD_SOUND_FORMAT(format);
    exinfo.defaultfrequency = frequency;
    exinfo.numchannels = channels;
    exinfo.useropen = &AudioClipDownloadOpen;
    exinfo.userclose = &AudioClipDownloadClose;
    exinfo.userread = &AudioClipDownloadRead;
    exinfo.userseek = &AudioClipDownloadSeek;
    // MPEG data may start with bytes that are no audio frame, so the library is told to search for
    // the first one; for the other types tags are skipped.
    FMOD_MODE mode = audioType == FMOD_SOUND_TYPE_MPEG ? FMOD_MPEGSEARCH | FMOD_SOFTWARE | FMOD_3D | FMOD_LOOP_OFF
                                                       : FMOD_IGNORETAGS | FMOD_SOFTWARE | FMOD_3D | FMOD_LOOP_OFF;
    // Streaming wins when both stream and compressed are asked for.
    mode |= stream ? FMOD_CREATESTREAM : compressed ? FMOD_CREATECOMPRESSEDSAMPLE : FMOD_CREATESAMPLE;
    // Raw data have no header, so the library relies on the format, frequency and channel count
    // set above.
    if (audioType == FMOD_SOUND_TYPE_RAW)
        mode |= FMOD_OPENRAW;
    // The library passes the "name" to the open callback: it is the download.
    SoundHandle::Instance* instance = nullptr;
    const FMOD_RESULT result = CreateSoundInstance(reinterpret_cast<const char*>(download), mode, clip, 0, 0,
                                                   &exinfo, &instance);
    if (result != FMOD_OK)
    {
        // The error is kept for the caller to ask for but, unlike in CheckFMODResult, not written
        // to the log here.
        m_LastError = FMOD_ErrorString(result);
        m_LastErrorCode = result;
        return nullptr;
    }
    return instance;
}

SoundHandle::Instance* AudioManager::CreateFMODSoundFromMovie(AudioClip* clip)
{
    if (m_FMODSystem == nullptr)
        return nullptr;
    FMOD_CREATESOUNDEXINFO exinfo;
    std::memset(&exinfo, 0, sizeof(exinfo));
    exinfo.cbsize = sizeof(exinfo);
    // The movie's length is not known in advance, so the stream gets the largest possible one and
    // lasts as long as the movie read callback delivers.
    exinfo.length = 0xFFFFFFFFu;
    // Counted in samples: 4096 at 22050 Hz are about 0.19 s, or 8192 bytes of 16-bit mono.
    exinfo.decodebuffersize = 4096;
    exinfo.format = FMOD_SOUND_FORMAT_PCM16;
    exinfo.defaultfrequency = 22050;
    exinfo.numchannels = 1;
    exinfo.pcmreadcallback = &AudioClip::moviepcmread;
    const FMOD_MODE mode = FMOD_IGNORETAGS | FMOD_OPENUSER | FMOD_CREATESTREAM | FMOD_SOFTWARE | FMOD_3D | FMOD_LOOP_OFF;
    SoundHandle::Instance* instance = nullptr;
    // No name is needed with FMOD_OPENUSER, since the samples come from the read callback.
    const FMOD_RESULT result = CreateSoundInstance(nullptr, mode, clip, 0, 0, &exinfo, &instance);
    if (result != FMOD_OK)
    {
        m_LastError = FMOD_ErrorString(result);
        m_LastErrorCode = result;
        return nullptr;
    }
    return instance;
}

// Needs an existing manager; code that may run without one uses the pointer form and tests it.
AudioManager& GetAudioManager() { return *GetAudioManagerPtr(); }
AudioManager* GetAudioManagerPtr()
{
    return static_cast<AudioManager*>(GetManagerFromContext(ManagerContext::kAudioManager));
}

FMOD_RESULT AudioFileOpen(const char* name, int, unsigned int* fileSize, void** handle, void**)
{
    // A stored clip names the file: only files beside the data are opened.
    if (name == nullptr || IsRefusedAudioPath(name))
        return FMOD_ERR_FILE_NOTFOUND;
    FileAccessor* file = TAVIX_NEW(FileAccessor, kMemAudio)();
    if (file == nullptr)
        return FMOD_ERR_MEMORY;
    const std::string path = ToAbsolutePath(name);
    // On success the accessor becomes the library's handle and lives until AudioFileClose; on
    // failure it is deleted here, because close is not called for a file that did not open.
    if (!file->Open(path.c_str(), kFilePermissionRead, 0))
    {
        TAVIX_DELETE(file, kMemAudio);
        return FMOD_ERR_FILE_NOTFOUND;
    }
    // FMOD takes a 32-bit size, so a file of 4 GB or more is reported as 4294967295 bytes instead
    // of wrapping to a small number.
    const uint64_t size = file->Size();
    *fileSize = size > 0xFFFFFFFFu ? 0xFFFFFFFFu : unsigned(size);
    *handle = file;
    return FMOD_OK;
}

FMOD_RESULT AudioFileClose(void* handle, void*)
{
    FileAccessor* file = static_cast<FileAccessor*>(handle);
    if (file == nullptr)
        return FMOD_ERR_INTERNAL;
    // The accessor is deleted whether or not closing worked, so a failure is reported without
    // leaking it.
    const bool closed = file->Close();
    TAVIX_DELETE(file, kMemAudio);
    return closed ? FMOD_OK : FMOD_ERR_FILE_BAD;
}

FMOD_RESULT AudioFileRead(void* handle, void* buffer, unsigned int size, unsigned int* bytesRead, void*)
{
    FileAccessor* file = static_cast<FileAccessor*>(handle);
    if (file == nullptr)
        return FMOD_ERR_INTERNAL;
    uint64_t read = 0;
    if (!file->Read(size, buffer, &read))
        return FMOD_ERR_FILE_BAD;
    if (bytesRead != nullptr)
        *bytesRead = unsigned(read);
    // A short read is reported as end of file with the count already stored: 4096 bytes asked with
    // 100 left give 100 and FMOD_ERR_FILE_EOF, and the library still uses those 100.
    return read < size ? FMOD_ERR_FILE_EOF : FMOD_OK;
}

FMOD_RESULT AudioFileSeek(void* handle, unsigned int position, void*)
{
    FileAccessor* file = static_cast<FileAccessor*>(handle);
    if (file == nullptr)
        return FMOD_ERR_INTERNAL;
    // The position is widened before the call, so offsets above 2147483647 stay positive.
    return file->Seek(int64_t(position), 0) ? FMOD_OK : FMOD_ERR_FILE_BAD;
}
