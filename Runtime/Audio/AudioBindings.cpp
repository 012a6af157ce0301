// The native side of TavixEngine.AudioClip's and TavixEngine.AudioSource's
// bound members: thin calls into the clip and the source. Conventions
// (receiver rule, raising): Runtime/Mono/InternalCallConventions.h. Main
// thread.
#include "artifacts/generated/common/runtime/InternalCallPrototypes.h"

#include <cmath>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/InternalCallConventions.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingObjects.h"

namespace
{
// Play's old sample delay counted at the rate the API once fixed.
constexpr double kLegacyDelayRate = 44100.0;
}

float AudioClip_get_length(ScriptingObject* self)
{
    AudioClip* clip = GetNativeSelf<AudioClip>(self);
    return clip != nullptr ? clip->GetLength() : 0.0f;
}

ScriptingBool AudioSource_get_isPlaying(ScriptingObject* self)
{
    AudioSource* source = GetNativeSelf<AudioSource>(self);
    return source != nullptr && source->IsPlaying();
}

float AudioSource_get_pitch(ScriptingObject* self)
{
    AudioSource* source = GetNativeSelf<AudioSource>(self);
    return source != nullptr ? source->GetPitch() : 0.0f;
}

float AudioSource_get_volume(ScriptingObject* self)
{
    AudioSource* source = GetNativeSelf<AudioSource>(self);
    return source != nullptr ? source->GetVolume() : 0.0f;
}

void AudioSource_Play(ScriptingObject* self, uint64_t delay)
{
    AudioSource* source = GetNativeSelf<AudioSource>(self);
    if (source == nullptr)
        return;
    if (delay != 0)
        LogMessage("Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!", 0,
                   "", __LINE__, kLogScriptingWarning, source->GetInstanceID());
    // Negative: a delay from the manager's next update.
    source->Play(-(double(delay) / kLegacyDelayRate));
}

void AudioSource_PlayOneShot(ScriptingObject* self, ScriptingObject* clip, float volumeScale)
{
    AudioSource* source = GetNativeSelf<AudioSource>(self);
    if (source == nullptr)
        return;
    if (AudioClip* native = GetNativeObjectLenient<AudioClip>(clip))
        source->PlayOneShot(native, volumeScale);
}

void AudioSource_Stop(ScriptingObject* self)
{
    if (AudioSource* source = GetNativeSelf<AudioSource>(self))
        source->Stop(true);
}

void AudioSource_set_clip(ScriptingObject* self, ScriptingObject* value)
{
    if (AudioSource* source = GetNativeSelf<AudioSource>(self))
        source->SetAudioClip(GetNativeObjectLenient<AudioClip>(value));
}

void AudioSource_set_pitch(ScriptingObject* self, float value)
{
    AudioSource* source = GetNativeSelf<AudioSource>(self);
    if (source == nullptr)
        return;
    if (std::isinf(value))
    {
        LogMessage("Attempt to set pitch to infinite value from script ignored!", 0, "", __LINE__,
                   kLogScriptingWarning, source->GetInstanceID());
        return;
    }
    if (std::isnan(value))
    {
        LogMessage("Attempt to set pitch to NaN value from script ignored!", 0, "", __LINE__, kLogScriptingWarning,
                   source->GetInstanceID());
        return;
    }
    source->SetPitch(value);
}

void AudioSource_set_playOnAwake(ScriptingObject* self, ScriptingBool value)
{
    if (AudioSource* source = GetNativeSelf<AudioSource>(self))
        source->SetPlayOnAwake(value != 0);
}

void AudioSource_set_volume(ScriptingObject* self, float value)
{
    if (AudioSource* source = GetNativeSelf<AudioSource>(self))
        source->SetVolume(value);
}

ScriptingObject* AudioSource_get_clip(ScriptingObject* self)
{
    AudioSource* source = GetNativeSelf<AudioSource>(self);
    if (source == nullptr)
        return nullptr;
    AudioClip* clip = source->GetAudioClip();
    return clip != nullptr ? GetOrCreateScriptingWrapper(clip) : nullptr;
}
