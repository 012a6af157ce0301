#pragma once
// The classes whose code this area holds (AudioManager, SampleClip,
// AudioClip), handed to the
// class-registration table. Called by the build's class list, once, before
// RegisterAllClasses; tests call it to register this area's classes alone.

void RegisterAudioClasses();
