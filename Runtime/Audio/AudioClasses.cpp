#include "Runtime/Audio/AudioClasses.h"

#include "Runtime/Audio/AudioBehaviour.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/BaseClasses/ClassRegistration.h"

namespace
{
void InitializeAudioManagerClass() {}
void CleanupAudioManagerClass() {}

// Here rather than beside the module: the class list links this file, so
// the module is installed whenever the audio classes are.
struct InstallAudioModule
{
    InstallAudioModule() { SetModuleRegistrationFunction(kModuleAudio, &RegisterAudioModule); }
} s_InstallAudioModule;
}

void RegisterAudioClasses()
{
    AddClassRegistration<AudioManager>(&InitializeAudioManagerClass, nullptr, &CleanupAudioManagerClass);
    AddClassRegistration<SampleClip>();
    AddClassRegistration<AudioClip>();
    AddClassRegistration<AudioBehaviour>();
    AddClassRegistration<AudioListener>(&AudioListener::InitializeClass, nullptr, &AudioListener::CleanupClass);
    AddClassRegistration<AudioSource>(&AudioSource::InitializeClass, nullptr, &AudioSource::CleanupClass);
}
