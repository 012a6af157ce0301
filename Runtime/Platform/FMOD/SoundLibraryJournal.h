#pragma once
// Test support of the sound library layer: a journal of every channel and
// group call (its text, with " -> result" when it failed), and a way to raise
// the device-list notification the SDL2 output raises when devices come and go.

#include <string>
#include <vector>

#include "Runtime/Platform/FMOD/SoundLibraryTypes.h"

// Starts recording (emptying the journal); stops recording.
void FMOD_Journal_Start();
void FMOD_Journal_Stop();
// The lines recorded so far, oldest first; the journal is emptied.
std::vector<std::string> FMOD_Journal_Take();

// Calls the System's callback with the device-list-changed notification on
// the calling thread, as the output does when the device list changes.
FMOD_RESULT FMOD_Test_NotifyDeviceListChanged(FMOD::System* system);
