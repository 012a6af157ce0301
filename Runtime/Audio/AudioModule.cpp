/*
 * Connects the engine core to the audio manager and the sound manager through one module object.
 * RegisterAudioModule hands over the callbacks that make and free it; while it exists, GetIAudio
 * answers it and scene loading reaches it through a seam. The forwarding calls look their manager
 * up afresh and do nothing, or answer false, when it is absent. Clip creation and the
 * script-filter calls do their work without that lookup.
 */
#include "Runtime/Audio/AudioModule.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Loading/LoadingHooks.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Mono/MonoBehaviour.h"

namespace
{
// Owned here, from CreateAudioModule to DestroyAudioModule; the pointer given to SetIAudio is the
// same object, not a second owner.
AudioModule* s_Module = nullptr;

// Video textures would register here; the list stays empty, so the hooks
// walk nothing.
int32_t s_VideoTextureCount = 0;

void EmptyAudioModuleCallback() {}

// Scene loading reaches the module's hook C through its seam.
void SceneChange()
{
    // Looked up at call time, so a scene change after the module is gone does nothing.
    if (IAudio* audio = GetIAudio())
        audio->OnSceneLoaded();
}
}

void RegisterAudioModule(ModuleCallbackBlock& block)
{
    block.AddCreation(&CreateAudioModule);
    block.AddPerModule(&EmptyAudioModuleCallback);
    block.AddCleanup(&DestroyAudioModule);
}

void CreateAudioModule()
{
    // A repeated call keeps the existing object and merely registers it again.
    if (s_Module == nullptr)
        s_Module = TAVIX_NEW(AudioModule, kMemAudio)();
    SetIAudio(s_Module);
    // Taken only while empty, so a handler that was installed earlier stays in place.
    if (Seam<LoadingHooks>().audioSceneChange == nullptr)
        Seam<LoadingHooks>().audioSceneChange = &SceneChange;
}

void DestroyAudioModule()
{
    // Both registrations are undone only while they still point at this module, so a replacement
    // set in the meantime survives. They are cleared before the delete; otherwise GetIAudio could
    // answer a freed object.
    if (GetIAudio() == s_Module)
        SetIAudio(nullptr);
    if (Seam<LoadingHooks>().audioSceneChange == &SceneChange)
        Seam<LoadingHooks>().audioSceneChange = nullptr;
    if (s_Module != nullptr)
        TAVIX_DELETE(s_Module, kMemAudio);
    s_Module = nullptr;
}

int32_t GetVideoTextureCount() { return s_VideoTextureCount; }

void AudioModule::SetScriptPause(bool paused)
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->SetPause(paused);
}

void AudioModule::SetPause(bool paused)
{
    // The names cross over here: this is the player's pause, while the manager's own SetPause is
    // the script pause and is reached through SetScriptPause.
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->SetPlayerPause(paused);
}

void AudioModule::FixedUpdate()
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->FixedUpdate();
}

void AudioModule::Update()
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->Update();
    // Checked separately from the audio manager, so sounds are still updated when only that one is
    // missing.
    if (SoundManager* sounds = GetSoundManager())
        sounds->Update();
}

void AudioModule::OnApplicationQuit() {}
void AudioModule::EndOfFrame() {}
void AudioModule::OnSceneLoaded() {}
void AudioModule::VideoTextureHookD() {}
void AudioModule::VideoTextureHookE() {}

void AudioModule::AwakeAudioManager(int32_t awakeMode)
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->AwakeFromLoad(awakeMode);
}

bool AudioModule::SetOutputDevice(const uint8_t* guid)
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr && manager->SetOutputDevice(guid);
}

void AudioModule::SetOutputDeviceGUID(const uint8_t* guid)
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->SetOutputDeviceGUID(guid);
}

AudioClip* AudioModule::CreateAudioClipFromWWW(WWW* download, const void* movie, bool stream, bool compressed,
                                               int32_t audioType)
{
    AudioClip* clip = static_cast<AudioClip*>(
        Object::Produce(kClassAudioClip, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    if (clip == nullptr)
        return nullptr;
    clip->CreateLegacyData();
    clip->Reset();
    // InitStream needs the legacy data and the reset values set up above. If it fails the clip is
    // destroyed here, so the caller gets an initialised clip or null.
    if (!clip->InitStream(download, movie, stream, compressed, audioType))
    {
        Object::DestroySingleObject(clip);
        return nullptr;
    }
    return clip;
}

bool AudioModule::IsURLPlayable(const char* url) { return IsAudioTypeSupportedForURL(url); }

void* AudioModule::GetOrCreateScriptAudioFilterDSP(void* filter)
{
    return filter != nullptr ? static_cast<AudioCustomFilter*>(filter)->GetOrCreateDSP() : nullptr;
}

void* AudioModule::CreateScriptAudioFilter(void* behaviour)
{
    if (behaviour == nullptr)
        return nullptr;
    // Must be freed through ReleaseScriptAudioFilter, which uses the same memory label.
    return TAVIX_NEW(AudioCustomFilter, kMemNewDelete)(static_cast<MonoBehaviour*>(behaviour));
}

void AudioModule::ReleaseScriptAudioFilter(void* filter)
{
    if (filter != nullptr)
        TAVIX_DELETE(static_cast<AudioCustomFilter*>(filter), kMemNewDelete);
}

void* AudioModule::GetScriptAudioFilterDSP(void* filter)
{
    return filter != nullptr ? static_cast<AudioCustomFilter*>(filter)->GetDSP() : nullptr;
}

void AudioModule::SetScriptAudioFilterBypass(void* dsp, bool bypass)
{
    if (dsp == nullptr)
        return;
    // Script filter units carry their filter as user data.
    void* filter = nullptr;
    auto* unit = static_cast<FMOD::DSP*>(dsp);
    // The user data is cast unchecked, so pass only script filter units or units without user
    // data. Units made by AudioPluginWrapper carry an AudioEffectState there, which this cast
    // would misread.
    if (unit->getUserData(&filter) == FMOD_OK && filter != nullptr)
        static_cast<AudioCustomFilter*>(filter)->SetOwnerEnabledBypass(bypass);
    else
        unit->setBypass(bypass);
}

void TavixUpdateWebCamFrame(intptr_t nativeHandle, WebCamFrameRecord* record)
{
    if (record == nullptr)
        return;
    record->nativeHandle = nativeHandle;
    record->newFrame = true;
    // Without a graphics device the record still takes the handle and the new-frame flag; only the
    // texture registration is skipped.
    if (IsGfxDevice())
        GetGfxDevice().RegisterNativeTexture(record->textureID, nativeHandle, kTexDim2D);
}
