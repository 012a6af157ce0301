#pragma once
// The managed methods and classes the audio code calls, looked up once per
// script domain (rebuilt when assemblies reload, freed at the runtime's
// clean-up). Main thread.

#include "Runtime/Mono/ScriptingTypes.h"

struct AudioScriptCache
{
    ScriptingMethod* invokePCMReaderCallback;
    ScriptingMethod* invokePCMSetPositionCallback;
    ScriptingMethod* invokeOnAudioConfigurationChanged;
    ScriptingClass* webCamDevice;  // null when the assembly has none
};

// Built on first use; null while the script runtime is not running.
const AudioScriptCache* GetAudioScriptCache();

// Raises the scripts' OnAudioConfigurationChanged(deviceWasChanged); nothing
// while the script runtime is not running. The audio manager's default.
void InvokeOnAudioConfigurationChanged(bool deviceWasChanged);
