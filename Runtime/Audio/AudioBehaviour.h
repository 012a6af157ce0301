#pragma once
// AudioBehaviour (class 180, abstract): the common base of the audio
// components (listener, source). It adds nothing to Behaviour: its stored
// form and its switch are Behaviour's.

#include "Runtime/GameObject/Behaviour.h"

class AudioBehaviour : public Behaviour
{
    DECLARE_OBJECT_CLASS(AudioBehaviour, Behaviour, kClassAudioBehaviour)
public:
    AudioBehaviour(int32_t memoryLabel, int32_t creationMode) : Behaviour(memoryLabel, creationMode) {}
};
