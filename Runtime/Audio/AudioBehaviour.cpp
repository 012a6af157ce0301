#include "Runtime/Audio/AudioBehaviour.h"

IMPLEMENT_OBJECT_CLASS(AudioBehaviour, true)
