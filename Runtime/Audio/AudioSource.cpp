/*
 * Plays a clip, or a script filter's own unit, on one main channel beside any number of one-shot
 * channels, and pushes the source's settings to them. Play and PlayOneShot prepare groups,
 * channel, filters and settings in that order and start the sound last: Play hands its start to
 * the manager's schedule, PlayOneShot calls UpdatePauseState itself. Updates compute one placement
 * and store its attenuation on the channel records, where the mixer thread's RolloffCallback reads
 * it. A channel that ends reports through OnChannelDestroyed, which empties handles and frees
 * one-shot records in the middle of other calls, so Stop works on copies.
 */
#include "Runtime/Audio/AudioSource.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/sound/SoundErrors.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Serialize/TransferPPtr.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/StringUtilities.h"

IMPLEMENT_OBJECT_CLASS(AudioSource, false)

namespace
{
constexpr const char* kSourceFile = "Runtime/Audio/AudioSource";

constexpr float kDefaultPitch = 1.0f;
constexpr float kDefaultVolume = 1.0f;
constexpr int32_t kDefaultPriority = 128;
constexpr float kDefaultDopplerLevel = 1.0f;
constexpr float kDefaultMinDistance = 1.0f;
constexpr float kDefaultMaxDistance = 500.0f;

// Yields the result of the call, so a check can stand inside a condition, as it does in
// SetupGroups and AssignChannelGroups.
#define SOURCE_CHECK(call, line, text) CheckSoundResult((call), kSourceFile, (line), (text))

void WarnWithSource(const char* message, int32_t line, InstanceID source)
{
    LogMessage(message, 0, "", line, kLogScriptingWarning, source);
}

// Infinity takes the fallback as well, not the nearer limit: with limits 0 and 1 and fallback 0, a
// value of 7 gives 1 but +inf gives 0.
float ClampFinite(float value, float low, float high, float fallback)
{
    if (!std::isfinite(value))
        return fallback;
    return std::clamp(value, low, high);
}

// Curves of the source hold at their ends and keep the default order.
void SetCurveDefaults(AnimationCurve& curve)
{
    curve.SetPreInfinity(kCurveWrapClamp);
    curve.SetPostInfinity(kCurveWrapClamp);
    curve.SetRotationOrder(kEulerOrderDefault);
}

void SetKeys(AnimationCurve& curve, std::initializer_list<Keyframe> keys)
{
    curve.Assign(keys.begin(), keys.end());
}

// A lone key's value is the curve's whole answer: keep it in range.
void ClampSingleKey(AnimationCurve& curve, float high, float fallback)
{
    // Curves with several keys are left alone here; their samples are brought into range where
    // they are read, in ApplySpatialParameters, ApplyReverbZoneMix and RolloffAt.
    if (curve.GetKeyCount() != 1)
        return;
    Keyframe key = curve.GetKey(0);
    key.value = ClampFinite(key.value, 0.0f, high, fallback);
    curve.Assign(&key, &key + 1);
}

// The spatializer's data block: two matrices, then these floats, then the
// distance callback's pointer.
constexpr int kSpatializerBlend = 32;
constexpr int kSpatializerReverbMix = 33;
constexpr int kSpatializerSpread = 34;
constexpr int kSpatializerPan = 35;
// This is a byte offset, unlike the float indices above: 16 + 16 + 4 floats of 4 bytes make 144,
// and the 8-byte pointer that follows ends the block at 152, which is kSpatializerDataSize.
constexpr size_t kSpatializerCallbackOffset = 144;
typedef int32_t (*SpatializerDistanceCallback)(AudioEffectState* state, float distance, float attenuationIn,
                                               float* attenuationOut);

// Room of the reverb send in millibels, truncated toward zero.
int ReverbRoom(float mix)
{
    // Above 1 the scale is linear: a mix of 1.1 gives about 1000. At exactly 1 the logarithmic
    // branch below gives 0, so the two meet without a jump.
    if (mix > 1.0f)
        return int((mix - 1.0f) * 10000.0f);
    // A mix of 0.5 has a logarithm of about -0.301 and gives -602. Zero must not get here, since
    // its logarithm is minus infinity; it takes the -10000 at the end instead.
    if (mix > 0.0f)
        return int(std::log10(mix) * 2000.0f);
    return -10000;
}

void OnChannelDestroyedSeam(AudioSource* owner, SoundChannel::SharedData* channel)
{
    owner->OnChannelDestroyed(channel);
}

// The added component may be a script with an audio filter, so the filter units are hung up again.
// Before SetupGroups has made the wet group this does nothing, and Play sets the filters up later.
void OnDidAddComponentMessage(void* receiver, int32_t, MessageData&)
{
    static_cast<AudioSource*>(receiver)->SetupFilters();
}

FMOD::System* SoundSystem()
{
    const AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr ? manager->GetFMODSystem() : nullptr;
}

// Play and PlayOneShot do nothing without a running sound system.
bool SoundSystemUnavailable() { return IsAudioDisabled() || SoundSystem() == nullptr; }
}

AudioSource::AudioSource(int32_t memoryLabel, int32_t creationMode)
    : AudioBehaviour(memoryLabel, creationMode), Priority(kDefaultPriority), DopplerLevel(kDefaultDopplerLevel),
      MinDistance(kDefaultMinDistance), MaxDistance(kDefaultMaxDistance), Pan2D(0.0f), m_Pitch(kDefaultPitch),
      m_Volume(kDefaultVolume), rolloffMode(0), Loop(false), Mute(false), Spatialize(false), BypassEffects(false),
      BypassListenerEffects(false), BypassReverbZones(false), m_PlayingNode(this), m_ScheduledNode(this),
      m_PlayOnAwake(true), m_LastPosition(Vector3f::zero)
{
    for (AnimationCurve* curve : {&panLevelCustomCurve, &reverbZoneMixCustomCurve, &spreadCustomCurve, &rolloffCustomCurve})
        SetCurveDefaults(*curve);
    // The rolloff curve gets no keys here; CheckConsistency gives an empty one its ramp from 1 to
    // 0. The blend starts at 1, fully 3D, which differs from the 0 that CheckConsistency puts into
    // an empty blend curve.
    SetKeys(panLevelCustomCurve, {Keyframe(0.0f, 1.0f)});
    SetKeys(spreadCustomCurve, {Keyframe(0.0f, 0.0f)});
    SetKeys(reverbZoneMixCustomCurve, {Keyframe(0.0f, 1.0f)});
}

AudioSource::~AudioSource()
{
    // Both nodes are embedded in this object, so a list that still linked them would point into
    // freed memory.
    m_ScheduledNode.RemoveFromList();
    m_PlayingNode.RemoveFromList();
    // Records that outlive the source must not tell it of their end.
    if (m_Channel.IsValid())
        m_Channel->m_Owner = nullptr;
    m_Channel.Release();
    while (OneShot* record = m_OneShots.front())
    {
        if (record->channel.IsValid())
            record->channel->m_Owner = nullptr;
        // Unlinks the record as well, so front() moves on and the loop ends once the list is
        // empty.
        FreeOneShot(record);
    }
}

void AudioSource::InitializeClass()
{
    SoundChannelSeams& seams = Seam<SoundChannelSeams>();
    // A hook that is already installed stays, and CleanupClass takes out only this file's own
    // function, so a replacement set by other code survives both calls.
    if (seams.onChannelDestroyed == nullptr)
        seams.onChannelDestroyed = &OnChannelDestroyedSeam;
    GameObject::RegisterMessageHandler(kClassAudioSource, kDidAddComponent, &OnDidAddComponentMessage,
                                       kDidAddComponent.parameterType);
}

void AudioSource::CleanupClass()
{
    SoundChannelSeams& seams = Seam<SoundChannelSeams>();
    if (seams.onChannelDestroyed == &OnChannelDestroyedSeam)
        seams.onChannelDestroyed = nullptr;
}

void AudioSource::Reset()
{
    Super::Reset();
    m_Pitch = kDefaultPitch;
    m_Volume = kDefaultVolume;
    Priority = kDefaultPriority;
    DopplerLevel = kDefaultDopplerLevel;
    MinDistance = kDefaultMinDistance;
    MaxDistance = kDefaultMaxDistance;
    Pan2D = 0.0f;
    rolloffMode = 0;
    Loop = Mute = Spatialize = false;
    BypassEffects = BypassListenerEffects = BypassReverbZones = false;
    m_PlayOnAwake = true;
    // The curves are emptied rather than filled, because CheckConsistency below supplies the
    // defaults. A reset source therefore ends with a blend of 0, while a newly constructed one has
    // 1.
    for (AnimationCurve* curve : {&panLevelCustomCurve, &reverbZoneMixCustomCurve, &spreadCustomCurve, &rolloffCustomCurve})
        curve->EraseKeys(0, curve->GetKeyCount());
    CheckConsistency();
}

void AudioSource::CheckConsistency()
{
    Super::CheckConsistency();
    // NaN passes every comparison of a clamp: a non-finite value takes its
    // default.
    m_Volume = ClampFinite(m_Volume, 0.0f, 1.0f, kDefaultVolume);
    Priority = std::clamp(Priority, 0, 256);
    m_Pitch = ClampFinite(m_Pitch, -3.0f, 3.0f, kDefaultPitch);
    DopplerLevel = ClampFinite(DopplerLevel, 0.0f, 5.0f, kDefaultDopplerLevel);
    if (!std::isfinite(MinDistance))
        MinDistance = kDefaultMinDistance;
    // The minimum has to be settled first, since the maximum is bounded by it below.
    MinDistance = std::max(MinDistance, 0.0f);
    if (!std::isfinite(MaxDistance))
        MaxDistance = kDefaultMaxDistance;
    // With a minimum of 0 the maximum is at least 0.000001, which keeps the divisions by
    // MaxDistance defined. With a large minimum such as 500 the addition is lost to float rounding
    // and both can be equal; RolloffAt tests the span itself for that case.
    MaxDistance = std::max(MaxDistance, MinDistance + 0.000001f);
    if (!std::isfinite(Pan2D))
        Pan2D = 0.0f;

    // A key with a non-finite time, value or slope makes every evaluation
    // NaN: such keys go before the empty curves get their defaults.
    for (AnimationCurve* curve : {&panLevelCustomCurve, &reverbZoneMixCustomCurve, &spreadCustomCurve, &rolloffCustomCurve})
    {
        AnimationCurve::KeyframeContainer& keys = curve->GetKeysForEditing();
        keys.erase(std::remove_if(keys.begin(), keys.end(),
                                  [](const Keyframe& key) {
                                      return !std::isfinite(key.time) || !std::isfinite(key.value) ||
                                             !std::isfinite(key.inSlope) || !std::isfinite(key.outSlope);
                                  }),
                   keys.end());
        // The keys were edited in place, behind the curve's back, so whatever it had cached from
        // them is dropped.
        curve->InvalidateCache();
    }

    // This comes after the erasing on purpose: a curve whose only key was non-finite arrives here
    // empty and receives its default, where it would otherwise stay without keys.
    if (rolloffCustomCurve.GetKeyCount() == 0)
        SetKeys(rolloffCustomCurve, {Keyframe(0.0f, 1.0f), Keyframe(1.0f, 0.0f)});
    if (panLevelCustomCurve.GetKeyCount() == 0)
        SetKeys(panLevelCustomCurve, {Keyframe(0.0f, 0.0f)});
    if (spreadCustomCurve.GetKeyCount() == 0)
        SetKeys(spreadCustomCurve, {Keyframe(0.0f, 0.0f)});
    if (reverbZoneMixCustomCurve.GetKeyCount() == 0)
        SetKeys(reverbZoneMixCustomCurve, {Keyframe(0.0f, 1.0f)});
    ClampSingleKey(rolloffCustomCurve, 1.0f, 1.0f);
    ClampSingleKey(panLevelCustomCurve, 1.0f, 0.0f);
    ClampSingleKey(spreadCustomCurve, 1.0f, 0.0f);
    // The reverb mix may go up to 1.1, the same limit ApplyReverbZoneMix uses, because ReverbRoom
    // turns the part above 1 into a boost.
    ClampSingleKey(reverbZoneMixCustomCurve, 1.1f, 1.0f);

    // Data from before spatial blend curves: a clip that was 2D stays 2D.
    if (m_ReadFromOldVersion && panLevelCustomCurve.GetKeyCount() == 1)
    {
        // Only a clip can tell whether the sound was 2D, so a source without one keeps its curves.
        const AudioClip* clip = m_audioClip;
        if (clip != nullptr && !clip->m_Legacy3D)
        {
            for (AnimationCurve* curve : {&panLevelCustomCurve, &reverbZoneMixCustomCurve})
            {
                // The changes are made in a copy, so Assign does not read from the storage it is
                // replacing. The blend curve has a single key here, but the reverb curve may have
                // several, and all of them go to 0.
                AnimationCurve::KeyframeContainer keys = curve->GetKeys();
                for (Keyframe& key : keys)
                    key.value = 0.0f;
                curve->Assign(keys.data(), keys.data() + keys.size());
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Stored form

template<class TransferFunction>
void AudioSource::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(4);
    // Sets the flag CheckConsistency uses to recognise older data. It is only raised here, not
    // cleared, so it stays set on an object that has read an older record.
    if constexpr (TransferFunction::kIsReading)
        if (!transfer.IsCurrentVersion())
            m_ReadFromOldVersion = true;

    if (transfer.IsStoredVersion(1))
    {
        // The first layout: volume limits and a rolloff factor in place of
        // the curves. A limit the record lacks, or a non-finite one, takes
        // the neutral value.
        float minVolume = 0.0f, maxVolume = 1.0f, rolloffFactor = 1.0f;
        transfer.Transfer(m_audioClip, "m_audioClip");
        transfer.Transfer(m_PlayOnAwake, "m_PlayOnAwake", 0x800);
        transfer.Transfer(m_Volume, "m_Volume");
        transfer.Transfer(m_Pitch, "m_Pitch");
        transfer.Transfer(minVolume, "m_MinVolume");
        transfer.Transfer(maxVolume, "m_MaxVolume");
        transfer.Transfer(rolloffFactor, "m_RolloffFactor");
        transfer.Transfer(Loop, "Loop");
        // The gain is built from m_Volume, so the volume must have been read before this call.
        BuildLegacyRolloffCurve(std::isfinite(rolloffFactor) ? rolloffFactor : 1.0f,
                                std::isfinite(minVolume) ? minVolume : 0.0f,
                                std::isfinite(maxVolume) ? maxVolume : 1.0f);
        // Mode 2 is the one in which RolloffAt evaluates rolloffCustomCurve; the other modes would
        // ignore the curve just built.
        rolloffMode = 2;
        return;
    }

    transfer.Transfer(OutputAudioMixerGroup, "OutputAudioMixerGroup");
    transfer.Transfer(m_audioClip, "m_audioClip");
    transfer.Transfer(m_PlayOnAwake, "m_PlayOnAwake", 0x800);
    transfer.Align();
    transfer.Transfer(m_Volume, "m_Volume");
    transfer.Transfer(m_Pitch, "m_Pitch");
    transfer.Transfer(Loop, "Loop");
    transfer.Transfer(Mute, "Mute");
    transfer.Transfer(Spatialize, "Spatialize");
    // The alignment belongs to the stored layout: it closes the run of flags before the wider
    // fields. Moving a flag across it, or reordering the fields, changes what the binary readers
    // expect.
    transfer.Align();
    transfer.Transfer(Priority, "Priority");
    transfer.Transfer(DopplerLevel, "DopplerLevel");
    transfer.Transfer(MinDistance, "MinDistance");
    transfer.Transfer(MaxDistance, "MaxDistance");
    transfer.Transfer(Pan2D, "Pan2D");
    transfer.Transfer(rolloffMode, "rolloffMode");
    transfer.Transfer(BypassEffects, "BypassEffects");
    transfer.Transfer(BypassListenerEffects, "BypassListenerEffects");
    transfer.Transfer(BypassReverbZones, "BypassReverbZones");
    transfer.Align();
    transfer.Transfer(rolloffCustomCurve, "rolloffCustomCurve");
    transfer.Transfer(panLevelCustomCurve, "panLevelCustomCurve");
    transfer.Transfer(spreadCustomCurve, "spreadCustomCurve");
    transfer.Transfer(reverbZoneMixCustomCurve, "reverbZoneMixCustomCurve");

    // The second layout kept curve times in world distances. A maximum
    // distance that is not a positive number leaves them as they are.
    if (transfer.IsStoredVersion(2) && MaxDistance > 0.0f && std::isfinite(MaxDistance))
    {
        // The samplers evaluate at distance / MaxDistance, so a key at 250 with a maximum of 500
        // moves to 0.5. MaxDistance has to be read before this point.
        const float factor = 1.0f / MaxDistance;
        rolloffCustomCurve.ScaleTimeAxis(factor);
        panLevelCustomCurve.ScaleTimeAxis(factor);
        spreadCustomCurve.ScaleTimeAxis(factor);
    }
}

// The body of Transfer is visible only in this file, so a transfer type used elsewhere needs its
// own instantiation here or the program does not link.
template void AudioSource::Transfer<BinaryWrite>(BinaryWrite&);
template void AudioSource::Transfer<BinaryRead>(BinaryRead&);
template void AudioSource::Transfer<ReferenceRemap>(ReferenceRemap&);
template void AudioSource::Transfer<TypeTreeGenerate>(TypeTreeGenerate&);
template void AudioSource::Transfer<BinaryReadSwapped>(BinaryReadSwapped&);
template void AudioSource::Transfer<VersionedRead>(VersionedRead&);

void AudioSource::BuildLegacyRolloffCurve(float rolloffFactor, float minVolume, float maxVolume)
{
    const float volume = m_Volume;
    auto gain = [&](float t) {
        // With a factor of 1 and a volume of 1, t = 2 gives 1 / 2 = 0.5. At t = 0.1 the quotient
        // is 10 and is cut to maxVolume. A denominator of zero or less, such as -0.8 for factor 2
        // at t = 0.1, leaves the volume undivided. Where the two limits cross, minVolume wins, as
        // it is applied last.
        const float denominator = (t - 1.0f) * rolloffFactor + 1.0f;
        float g = volume * (denominator > 0.0f ? 1.0f / denominator : 1.0f);
        g = std::min(g, maxVolume);
        return std::max(g, minVolume);
    };
    rolloffCustomCurve.EraseKeys(0, rolloffCustomCurve.GetKeyCount());
    rolloffCustomCurve.AddKey(Keyframe(0.0f, gain(0.0f)));
    // Key times double from 0.1, which puts them densest near the source, where the gain changes
    // fastest. For a MaxDistance of 500 the last one is 409.6, so 13 keys lie between the two end
    // keys.
    for (float t = 0.1f; t < MaxDistance; t *= 2.0f)
    {
        const float step = t / 10.0f;
        Keyframe key(t, gain(t));
        // The slopes are one-sided differences over a tenth of the key's time, so a kink at the
        // key, where a volume limit sets in, keeps a different slope on each side.
        key.inSlope = (gain(t) - gain(t - step)) / step;
        key.outSlope = (gain(t + step) - gain(t)) / step;
        rolloffCustomCurve.AddKey(key);
    }
    rolloffCustomCurve.AddKey(Keyframe(MaxDistance, gain(MaxDistance)));
}

bool AudioSource::IsActiveAndEnabled() const
{
    const GameObject* go = GetGameObjectPtr();
    return GetEnabled() && go != nullptr && go->IsActive();
}

Vector3f AudioSource::GetWorldPosition() const
{
    const GameObject* go = GetGameObjectPtr();
    const Transform* transform = go != nullptr ? go->GetTransformPtr() : nullptr;
    return transform != nullptr ? transform->GetPosition() : Vector3f::zero;
}

void AudioSource::AwakeFromLoad(int32_t awakeMode)
{
    if (IsActiveAndEnabled())
    {
        ApplyParameters();
        // m_LastPosition starts at the origin. Taking the current position here keeps the first
        // placement from reading the way from the origin as motion. Other awake modes keep the old
        // position.
        if ((awakeMode & (0x1 | 0x4 | 0x8)) != 0)
            m_LastPosition = GetWorldPosition();
    }
    Super::AwakeFromLoad(awakeMode);
}

void AudioSource::AddToManager()
{
    if (m_PlayOnAwake && IsWorldPlaying())
        Play(0.0);
}

void AudioSource::RemoveFromManager()
{
    Stop(true);
    Cleanup();
}

void AudioSource::Update()
{
    // Mode 0 means undecided and is resolved by whichever of Update and FixedUpdate runs first.
    // Mode 2 places the channels here and mode 1 in FixedUpdate, so only one of the two loops
    // moves the source and measures its velocity.
    if (m_VelocityUpdateMode == 0 && GetGameObjectPtr() != nullptr)
        m_VelocityUpdateMode = AudioManager::GetVelocityUpdateMode(GetGameObject());
    if (m_VelocityUpdateMode == 2 && IsActiveAndEnabled())
        UpdateChannels();
}

void AudioSource::FixedUpdate()
{
    if (m_VelocityUpdateMode == 0 && GetGameObjectPtr() != nullptr)
        m_VelocityUpdateMode = AudioManager::GetVelocityUpdateMode(GetGameObject());
    if (m_VelocityUpdateMode == 1 && IsActiveAndEnabled())
        UpdateChannels();
}

// ---------------------------------------------------------------------------
// 3D placement

float AudioSource::DistanceToListener(const Vector3f& position, const AudioManager* manager) const
{
    const AudioListener* listener = manager != nullptr ? manager->GetActiveListener() : nullptr;
    // Without a listener the distance is 0, as if the source were at the ear.
    return listener != nullptr ? Magnitude(position - listener->GetPosition()) : 0.0f;
}

// Reads m_LastPosition but leaves it alone; the callers advance it after placing their channels.
// Once it has been advanced, another call from the same position yields no velocity unless a body
// supplies one.
AudioSource::Placement AudioSource::ComputePlacement()
{
    Placement placement;
    placement.position = GetWorldPosition();
    // A source on a 3D body moves with the body's velocity; any other
    // measures its motion from positions.
    GameObject* gameObject = GetGameObjectPtr();
    Object* body = gameObject != nullptr ? gameObject->QueryComponentExactClassID(kClassRigidbody) : nullptr;
    IPhysics* physics = GetIPhysics();
    if (body != nullptr && physics != nullptr)
    {
        float velocity[3];
        physics->GetRigidbodyVelocity(*body, velocity);
        placement.velocity = Vector3f(velocity[0], velocity[1], velocity[2]);
    }
    else
    {
        const TimeManager* time = GetTimeManagerPtr();
        const float invDeltaTime = time != nullptr ? time->GetInvDeltaTime() : 1.0f;
        // A move of 0.5 units in a step of 0.02 seconds has an inverse step of 50 and gives 25
        // units per second.
        placement.velocity = (placement.position - m_LastPosition) * invDeltaTime;
    }
    const AudioManager* manager = GetAudioManagerPtr();
    placement.distance = DistanceToListener(placement.position, manager);
    placement.attenuation = AttenuationAt(placement.distance, manager);
    return placement;
}

void AudioSource::UpdateChannels()
{
    if (!m_Channel.IsValid() && m_OneShots.empty())
        return;
    // One placement for every channel: all of them move with the source
    // (each taking the last position again would leave all but the first
    // without velocity).
    const Placement placement = ComputePlacement();
    for (ListNode<OneShot>* node = m_OneShots.begin(); node != m_OneShots.end(); node = node->GetNext())
        if (SoundChannelInstance* channel = node->GetOwner()->channel.operator->())
            PlaceChannel(*channel, placement);
    if (SoundChannelInstance* channel = m_Channel.operator->())
        PlaceChannel(*channel, placement);
    m_LastPosition = placement.position;
    // Once for all channels: the volume depends on the source alone.
    SetVolume(m_Volume);
}

void AudioSource::UpdateChannel3D(const SoundChannel& handle)
{
    SoundChannelInstance* channel = handle.operator->();
    if (channel == nullptr)
        return;
    const Placement placement = ComputePlacement();
    PlaceChannel(*channel, placement);
    m_LastPosition = placement.position;
    SetVolume(m_Volume);
}

void AudioSource::PlaceChannel(SoundChannelInstance& channel, const Placement& placement)
{
    // A channel the library no longer knows is skipped without a word.
    bool playing = false;
    // Only a handle the library rejects leads out here. A record without a library channel goes on
    // and takes the settings through its own setters.
    if (channel.m_FMODChannel != nullptr && channel.m_FMODChannel->isPlaying(&playing) == FMOD_ERR_INVALID_HANDLE)
        return;
    const FMOD_VECTOR pos{placement.position.x, placement.position.y, placement.position.z};
    const FMOD_VECTOR vel{placement.velocity.x, placement.velocity.y, placement.velocity.z};
    channel.set3DAttributes(&pos, &vel);
    ApplySpatialParameters(channel, placement.distance);
    ApplyReverbZoneMix(channel, placement.distance);
    UpdateSpatializerMatrices();
    // The mixer thread reads this in RolloffCallback. Relaxed order is enough, because the value
    // stands alone and no other data is published with it.
    channel.m_Attenuation.store(placement.attenuation, std::memory_order_relaxed);
}

float AudioSource::SampleCurve(AnimationCurve& curve, float distance)
{
    // A sample at distance 250 with a MaxDistance of 500 is taken at time 0.5. A curve with one
    // key is constant and is answered from the key without evaluation, and so is the first key of
    // any curve when MaxDistance is not positive. No keys give 0.
    if (MaxDistance > 0.0f && curve.GetKeyCount() != 1)
        return curve.GetKeyCount() == 0 ? 0.0f : curve.Evaluate(distance / MaxDistance);
    return curve.GetKeyCount() > 0 ? curve.GetKey(0).value : 0.0f;
}

void AudioSource::ApplySpatialParameters(SoundChannelInstance& channel, float distance)
{
    const float spatialBlendLevel = ClampFinite(SampleCurve(panLevelCustomCurve, distance), 0.0f, 1.0f, 0.0f);
    const float spread = SampleCurve(spreadCustomCurve, distance);
    // The negated comparison also catches NaN, which becomes 0. A spread of 0.5 gives 180 degrees,
    // and anything above 1 is held at 360.
    const float spreadDegrees = !(spread >= 0.0f) ? 0.0f : (spread > 1.0f ? 360.0f : spread * 360.0f);
    const float stereoPan = ClampFinite(Pan2D, -1.0f, 1.0f, 0.0f);
    // A pan level of 0 takes the library's own 3D panning and attenuation out of the channel. The
    // distance attenuation then reaches the sound through SetVolume, weighted by the blend.
    if (m_SpatializerDSP != nullptr)
    {
        // The spatializer places the sound itself.
        SOURCE_CHECK(channel.set3DPanLevel(0.0f), 812, "channel->set3DPanLevel (0.0f)");
        SOURCE_CHECK(channel.set3DSpread(180.0f), 813, "channel->set3DSpread (180.0f)");
        SOURCE_CHECK(channel.setPan(0.0f), 814, "channel->setPan (0.0f)");
    }
    else
    {
        SOURCE_CHECK(channel.set3DPanLevel(spatialBlendLevel), 818, "channel->set3DPanLevel (spatialBlendLevel)");
        SOURCE_CHECK(channel.set3DSpread(spreadDegrees), 819, "channel->set3DSpread (spread * 360.0f)");
        SOURCE_CHECK(channel.setPan(stereoPan), 820, "channel->setPan (stereoPan)");
    }
    if (m_SpatializerData != nullptr)
    {
        // The block receives the source's real values even though the channel itself was given
        // neutral ones. SetVolume reads the blend back from here, so placement has to come before
        // the volume.
        m_SpatializerData[kSpatializerBlend] = spatialBlendLevel;
        m_SpatializerData[kSpatializerSpread] = spreadDegrees;
        m_SpatializerData[kSpatializerPan] = stereoPan;
    }
}

void AudioSource::ApplyReverbZoneMix(SoundChannelInstance& channel, float distance)
{
    const float mix =
        BypassReverbZones ? 0.0f : ClampFinite(SampleCurve(reverbZoneMixCustomCurve, distance), 0.0f, 1.1f, 0.0f);
    FMOD_REVERB_CHANNELPROPERTIES props;
    std::memset(&props, 0, sizeof(props));
    // The current properties are read first so that only Room changes. The zeroing above gives the
    // structure defined contents even if this read fails.
    SOURCE_CHECK(channel.getReverbProperties(&props), 845, "channel->getReverbProperties (&props)");
    props.Room = ReverbRoom(mix);
    SOURCE_CHECK(channel.setReverbProperties(&props), 854, "channel->setReverbProperties(&props)");
    if (m_SpatializerData != nullptr)
        m_SpatializerData[kSpatializerReverbMix] = mix;
}

void AudioSource::UpdateSpatializerMatrices()
{
    if (m_SpatializerDSP == nullptr || m_SpatializerData == nullptr)
        return;
    const GameObject* go = GetGameObjectPtr();
    const Transform* transform = go != nullptr ? go->GetTransformPtr() : nullptr;
    const Matrix4x4f source = transform != nullptr ? transform->GetLocalToWorldMatrix() : Matrix4x4f::identity();
    const AudioManager* manager = GetAudioManagerPtr();
    const AudioListener* listener = manager != nullptr ? manager->GetActiveListener() : nullptr;
    const Transform* listenerTransform =
        listener != nullptr && listener->GetGameObjectPtr() != nullptr ? listener->GetGameObject().GetTransformPtr()
                                                                       : nullptr;
    // The listener's matrix comes first in the block and the source's second. Without a listener
    // the source's matrix fills both places, which puts the source at the ear.
    const Matrix4x4f ear = listenerTransform != nullptr ? listenerTransform->GetLocalToWorldMatrix() : source;
    std::memcpy(m_SpatializerData, ear.GetPtr(), 16 * sizeof(float));
    std::memcpy(m_SpatializerData + 16, source.GetPtr(), 16 * sizeof(float));
}

// Gives the source's own rolloff only. CalculateAttenuation also lets the spatializer's distance
// callback change the result.
float AudioSource::CalculateRolloff(float distance)
{
    return RolloffAt(distance, GetAudioManagerPtr());
}

float AudioSource::RolloffAt(float distance, const AudioManager* manager)
{
    const float minDistance = MinDistance;
    const float maxDistance = MaxDistance;
    float attenuation = 1.0f;
    switch (rolloffMode)
    {
        case 0:
        {
            // The scale stretches only the part beyond the minimum distance. With a minimum of 1
            // and a distance of 4 the result is 1 / 4; a scale of 2 makes the distance 1 + 2 * 3 =
            // 7 and the result 1 / 7. Closer than the minimum the quotient exceeds 1 and the final
            // clamp holds it there.
            const float scale = manager != nullptr ? manager->m_RolloffScale : 1.0f;
            if (scale != 1.0f && distance > minDistance)
                distance = minDistance + scale * (distance - minDistance);
            attenuation = minDistance / std::max(distance, 0.000001f);
            break;
        }
        case 1:
            // Falls in a straight line: with limits 10 and 110, a distance of 60 gives 50 / 100 =
            // 0.5. Beyond the maximum the value turns negative and is clamped to 0. An empty span
            // keeps the attenuation at 1 and avoids a division by zero.
            if (maxDistance - minDistance > 0.0f)
                attenuation = (maxDistance - distance) / (maxDistance - minDistance);
            break;
        case 2:
            if (maxDistance > 0.0f)
                attenuation = rolloffCustomCurve.Evaluate(distance / maxDistance);
            break;
        default:
            break;
    }
    // A non-finite result counts as full level, so a NaN does not travel on into the channel
    // volume.
    return ClampFinite(attenuation, 0.0f, 1.0f, 1.0f);
}

float AudioSource::AttenuationAt(float distance, const AudioManager* manager)
{
    const float attenuation = RolloffAt(distance, manager);
    if (m_SpatializerDSP == nullptr || m_SpatializerData == nullptr)
        return attenuation;
    SpatializerDistanceCallback callback = nullptr;
    // The pointer lies inside a block of floats, so its bytes are copied out; reading it through a
    // cast float pointer would break the aliasing rules.
    std::memcpy(&callback, reinterpret_cast<const uint8_t*>(m_SpatializerData) + kSpatializerCallbackOffset,
                sizeof(callback));
    if (callback == nullptr)
        return attenuation;
    void* state = nullptr;
    if (m_SpatializerDSP->getUserData(&state) != FMOD_OK || state == nullptr)
        return attenuation;
    // Preset with the source's own value, so a callback that succeeds without writing an answer
    // changes nothing. A nonzero return discards whatever it wrote.
    float answer = attenuation;
    return callback(static_cast<AudioEffectState*>(state), distance, attenuation, &answer) == 0 ? answer
                                                                                                 : attenuation;
}

float AudioSource::CalculateAttenuation()
{
    const AudioManager* manager = GetAudioManagerPtr();
    return AttenuationAt(DistanceToListener(GetWorldPosition(), manager), manager);
}

// The distance the library passes is ignored, because the stored attenuation was already computed
// from the source's own distance and may include a spatializer's answer. If no record can be found
// the sound plays at full level.
float AudioSource::RolloffCallback(FMOD_CHANNEL* channel, float)
{
    // Mixer thread: nothing of the source is read here, only the value its
    // last update stored on the channel's record.
    void* userData = nullptr;
    if (channel == nullptr || reinterpret_cast<FMOD::Channel*>(channel)->getUserData(&userData) != FMOD_OK)
        return 1.0f;
    const SoundChannelInstance* instance = SoundUserDataGeneric::GetOwner<SoundChannelInstance>(userData);
    return instance != nullptr ? instance->m_Attenuation.load(std::memory_order_relaxed) : 1.0f;
}

// The second argument is true for the main channel and false for one-shots. The function must not
// end a channel: OnChannelDestroyed would free the one-shot record whose node the loop still needs
// for its next step.
template<class Function>
void AudioSource::ForEachChannel(Function function)
{
    if (SoundChannelInstance* channel = m_Channel.operator->())
        function(*channel, true);
    for (ListNode<OneShot>* node = m_OneShots.begin(); node != m_OneShots.end(); node = node->GetNext())
        if (SoundChannelInstance* channel = node->GetOwner()->channel.operator->())
            function(*channel, false);
}

// ---------------------------------------------------------------------------
// Playing

void AudioSource::Play(double startTime)
{
    if (SoundSystemUnavailable())
        return;
    if (!IsActiveAndEnabled())
    {
        WarnWithSource("Can not play a disabled audio source", 436, GetInstanceID());
        return;
    }
    // The groups come before the channel, since m_dryGroup is assigned to it below and
    // SetupFilters needs the wet group.
    SetupGroups();
    AudioClip* clip = m_audioClip;
    if (clip != nullptr && clip->GetLoadState() == SoundHandle::None)
        clip->LoadAudioData();

    if (m_Channel.IsValid())
    {
        if (m_dryGroup != nullptr)
            m_Channel->setChannelGroup(m_dryGroup);
        if (m_Channel->m_IsPaused)
        {
            // Paused by a pause of the engine, or still waiting for its
            // start: it goes on with the same channel.
            ApplyParameters();
            m_Paused = false;
            UpdatePauseState();
            return;
        }
        // Playing again restarts the main sound from its beginning, while one-shots that are still
        // sounding go on.
        Stop(false);
    }

    if (!m_Channel.IsValid())
    {
        if (clip != nullptr)
        {
            m_Channel = clip->CreateChannel(true);
            if (!m_Channel.IsValid())
                return;
            // With the owner set, the end of the channel is reported to this source, which then
            // empties m_Channel.
            m_Channel->m_Owner = this;
        }
        else
            PlayFilterUnit();
    }

    if (!m_Channel.IsValid())
        return;
    if (m_dryGroup != nullptr)
        m_Channel->setChannelGroup(m_dryGroup);
    // Runs after PlayFilterUnit has set m_PlayingDSP, so that the unit being played as the sound
    // is left out of the effect chain.
    SetupFilters();
    ApplyParameters();
    m_Paused = false;
    m_Channel->SetPositionPCM(0);
    // Last on purpose: from here the source can be started, and by then its groups, filters,
    // settings and position are in place.
    GetAudioManager().ScheduleSource(this, startTime);
}

void AudioSource::PlayFilterUnit()
{
    dynamic_array<FMOD::DSP*> units(kMemTempAlloc);
    // The first unit found becomes the sound itself; SetupFilters hangs the remaining ones on the
    // wet group as effects.
    if (!CollectFilterDSPs(true, units))
        return;
    FMOD::System* system = SoundSystem();
    void* userData = nullptr;
    units[0]->getUserData(&userData);
    AudioCustomFilter* filter = static_cast<AudioCustomFilter*>(userData);
    if (filter != nullptr && filter->m_UsingListener != nullptr)
    {
        WarnWithSource(kAudioFilterOwnerConflict, 494, GetInstanceID());
        return;
    }
    // The filter and this source are tied together before the attempt to play. Stop undoes both
    // ties through m_PlayingDSP, also when the attempt fails and no channel comes of it.
    if (filter != nullptr)
        filter->m_PlayingSource = this;
    m_PlayingDSP = units[0];
    // The unit may still hang in an effect chain from earlier use, and it has to leave that before
    // it can act as a source.
    SOURCE_CHECK(m_PlayingDSP->remove(), 499, "m_PlayingDSP->remove()");
    FMOD::Channel* fmodChannel = nullptr;
    // The third argument starts the channel paused, so its mode and frequency can be set before
    // anything is heard.
    const FMOD_RESULT result = system->playDSP(FMOD_CHANNEL_FREE, m_PlayingDSP, true, &fmodChannel);
    if (result == FMOD_ERR_CHANNEL_ALLOC)
    {
        WarnWithSource("Ran out of virtual channels. Sound will not be played.", 503, GetInstanceID());
        return;
    }
    if (result != FMOD_OK || fmodChannel == nullptr)
    {
        LogMessage(FormatString("Sound could not be played. FMOD Error: %s", FMOD_ErrorString(result)), 0, "", 505,
                   kLogError, GetInstanceID());
        return;
    }
    const FMOD_MODE mode = FMOD_SOFTWARE | FMOD_3D | FMOD_LOOP_NORMAL;
    SOURCE_CHECK(fmodChannel->setMode(mode), 509, "fmodChannel->setMode (mode)");
    int samplerate = 0;
    SOURCE_CHECK(system->getSoftwareFormat(&samplerate, NULL, NULL, NULL, NULL, NULL), 512,
                 "GetAudioManager().GetFMODSystem()->getSoftwareFormat(&samplerate, NULL, NULL, NULL, NULL, NULL)");
    // The unit produces at the output rate: pitch 1 is that frequency.
    SOURCE_CHECK(fmodChannel->setFrequency(float(samplerate)), 513, "fmodChannel->setFrequency(samplerate)");
    // The record carries an empty sound handle, because the samples come from the unit and not
    // from a clip.
    m_Channel = SoundChannel::Create(SoundHandle(), true);
    m_Channel->SetFMODChannel(fmodChannel);
    m_Channel->m_Owner = this;
}

void AudioSource::PlayOneShot(AudioClip* clip, float volumeScale)
{
    if (SoundSystemUnavailable())
        return;
    if (!IsActiveAndEnabled())
    {
        WarnWithSource("Can not play a disabled audio source", 1670, GetInstanceID());
        return;
    }
    if (clip == nullptr)
        return;
    SetupGroups();
    if (clip->GetLoadState() == SoundHandle::None)
        clip->LoadAudioData();

    OneShot* record = TAVIX_NEW(OneShot, kMemAudio)();
    record->channel = clip->CreateChannel(true);
    SoundChannelInstance* channel = record->channel.operator->();
    if (channel == nullptr)
    {
        FreeOneShot(record);
        return;
    }
    channel->m_UseOneShotScale |= 1u;
    channel->m_OneShotScale = volumeScale;
    // The one-shot scale and its flag are set before this call, so the volume it computes can take
    // them into account.
    channel->UpdateVolume();
    // A looping one-shot would never end by itself, and its record would stay in the list until a
    // stop. SetLoop holds to the same rule later.
    channel->SetLoop(false);
    channel->m_Owner = this;

    SetupFilters();
    if (m_dryGroup != nullptr)
        channel->setChannelGroup(m_dryGroup);
    const Vector3f position = GetWorldPosition();
    const FMOD_VECTOR pos{position.x, position.y, position.z};
    channel->set3DAttributes(&pos, nullptr);
    // The record joins the list before ApplyParameters, because ForEachChannel reaches only linked
    // records and the new channel would miss pitch, priority, mute and the rest.
    m_OneShots.push_back(record->node);

    ApplyParameters();
    UpdateChannel3D(record->channel);
    GetAudioManager().AddPlayingSource(this);
    // The pause flag belongs to the whole source, so clearing it releases a main channel that it
    // was holding as well.
    m_Paused = false;
    // One-shots are never scheduled: this starts the new channel now.
    UpdatePauseState();
}

void AudioSource::FreeOneShot(OneShot* record)
{
    // Unlinked before the handle is released: should that release end the channel,
    // OnChannelDestroyed no longer finds this record and cannot free it a second time.
    record->node.RemoveFromList();
    record->channel.Release();
    TAVIX_DELETE(record, kMemAudio);
}

void AudioSource::Stop(bool stopOneShots)
{
    m_HasScheduledStartDelay = false;
    // A stop ends the record inside the call and tells this source, which
    // empties the handle it stopped through: hold a copy across it.
    if (m_Channel.IsValid())
    {
        SoundChannel channel = m_Channel;
        channel->Stop();
    }
    // Covers a channel that ended without reporting to this source; after a report the handle is
    // already empty.
    m_Channel.Release();

    if (stopOneShots && !m_OneShots.empty())
    {
        // Each stop frees its record: gather the distinct handles first.
        std::vector<SoundChannel, StlAllocator<SoundChannel, kMemTempAlloc>> stopList;
        stopList.reserve(m_OneShots.size_slow());
        for (ListNode<OneShot>* node = m_OneShots.begin(); node != m_OneShots.end(); node = node->GetNext())
        {
            const SoundChannel& channel = node->GetOwner()->channel;
            // Handles are compared by their shared data, so a channel held by two records is
            // stopped once.
            const bool seen = std::any_of(stopList.begin(), stopList.end(), [&](const SoundChannel& other) {
                return other.GetSharedData() == channel.GetSharedData();
            });
            if (!seen)
                stopList.push_back(channel);
        }
        for (SoundChannel& channel : stopList)
            if (channel.IsValid())
                channel->Stop();
        // Records whose channel had already gone without telling.
        while (OneShot* record = m_OneShots.front())
            FreeOneShot(record);
    }

    if (m_PlayingDSP != nullptr)
    {
        SOURCE_CHECK(m_PlayingDSP->remove(), 716, "m_PlayingDSP->remove()");
        void* filter = nullptr;
        // The filter must forget this source, or it would keep a pointer to a source that no
        // longer plays it.
        if (SOURCE_CHECK(m_PlayingDSP->getUserData(&filter), 720, "m_PlayingDSP->getUserData((void**)&filter)") ==
                FMOD_OK &&
            filter != nullptr)
            static_cast<AudioCustomFilter*>(filter)->m_PlayingSource = nullptr;
        m_PlayingDSP = nullptr;
    }

    // While one-shots still sound, as after Stop(false), the filters stay in the chain and the
    // source stays in the manager's lists. Otherwise those sounds would lose their effects and the
    // source its updates.
    if (m_OneShots.empty())
    {
        dynamic_array<FMOD::DSP*> units(kMemTempAlloc);
        // Asks only for units that exist already; creating some just to remove them would be
        // wasted work.
        CollectFilterDSPs(false, units);
        for (FMOD::DSP* dsp : units)
            SOURCE_CHECK(dsp->remove(), 735, "dsp->remove()");
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->RemoveSource(this);
        m_ScheduledNode.RemoveFromList();
        m_PlayingNode.RemoveFromList();
    }
}

bool AudioSource::IsPlaying() const
{
    // A source waiting for its scheduled start already counts as playing.
    if (IsScheduled() && !m_Paused)
        return true;
    if (!m_OneShots.empty() && !m_Paused)
        return true;
    SoundChannelInstance* channel = m_Channel.operator->();
    if (channel == nullptr)
        return false;
    bool playing = false;
    if (channel->isPlaying(&playing) != FMOD_OK)
        return false;
    // While the source itself is not paused, a channel that answers at all counts as playing,
    // whatever isPlaying reported. A pause of the whole engine therefore does not turn the answer
    // to false. The reported value matters only when m_Paused is set.
    if (!m_Paused)
        return true;
    return playing && !channel->m_IsPaused;
}

void AudioSource::StartScheduled(bool delayed, uint64_t startClock)
{
    if (delayed && m_Channel.IsValid())
    {
        // The library takes the 64-bit clock as two 32-bit halves, high one first: 0x100000005 is
        // passed as 1 and 5.
        m_Channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, unsigned(startClock >> 32), unsigned(startClock));
        m_HasScheduledStartDelay = true;
    }
    // The channel is placed before UpdatePauseState lets it run, so its first samples already have
    // position, velocity and attenuation.
    UpdateChannels();
    UpdatePauseState();
}

void AudioSource::OnChannelDestroyed(SoundChannel::SharedData* channel)
{
    if (channel == nullptr)
        return;
    // Compared by shared record, not by handle, since several handles may refer to one channel.
    if (channel == m_Channel.GetSharedData())
    {
        // The handle is emptied here in the middle of whatever call ended the channel, so code up
        // the stack must not go on using m_Channel without testing it.
        m_Channel.Release();
        m_HasScheduledStartDelay = false;
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->UnscheduleSource(this);
        m_ScheduledNode.RemoveFromList();
        return;
    }
    for (ListNode<OneShot>* node = m_OneShots.begin(); node != m_OneShots.end();)
    {
        // The successor is taken before the record is freed, because the node lies inside the
        // record.
        ListNode<OneShot>* next = node->GetNext();
        if (node->GetOwner()->channel.GetSharedData() == channel)
            FreeOneShot(node->GetOwner());
        node = next;
    }
}

// ---------------------------------------------------------------------------
// Pause

void AudioSource::UpdatePauseState()
{
    AudioManager* manager = GetAudioManagerPtr();
    // The engine's pause and the source's own are kept apart: only the first is timed below, while
    // either one holds the channels.
    const bool paused = manager != nullptr && manager->ShouldPause(0);
    if (paused && !m_PauseStartRecorded)
    {
        // The clock is noted once, on the first call that finds the engine paused. Later calls
        // during the same pause must not move it, or the shift on resuming would come out too
        // short.
        m_PauseStartClock = manager->GetDSPClock();
        m_PauseStartRecorded = true;
    }
    else if (!paused && m_PauseStartRecorded)
    {
        // A start still ahead must not fire early for the time spent paused.
        if (m_HasScheduledStartDelay && manager != nullptr)
            ShiftScheduledDelays(manager->GetDSPClock() - m_PauseStartClock);
        m_PauseStartClock = 0;
        m_PauseStartRecorded = false;
    }
    const bool channelPaused = paused || m_Paused;
    ForEachChannel([channelPaused](SoundChannelInstance& channel, bool) {
        // Applied to the main channel and the one-shots alike, so the two kinds do not drift apart
        // across a pause.
        channel.m_IsPaused = channelPaused;
        channel.UpdatePauseState();
    });
}

// Only the main channel can carry a scheduled start, as StartScheduled sets the delay on no other.
void AudioSource::ShiftScheduledDelays(uint64_t ticks)
{
    SoundChannelInstance* channel = m_Channel.operator->();
    if (channel == nullptr)
        return;
    unsigned int hi = 0, lo = 0;
    if (channel->getDelay(FMOD_DELAYTYPE_DSPCLOCK_START, &hi, &lo) != FMOD_OK)
        return;
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    // A start at 120000 with a pause from 48000 to 96000 moves by 48000 to 168000.
    const uint64_t clock = ((uint64_t(hi) << 32) | lo) + ticks;
    channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, unsigned(clock >> 32), unsigned(clock));
}

// ---------------------------------------------------------------------------
// Settings

void AudioSource::SetVolume(float volume)
{
    if (!std::isfinite(volume))
        return;
    m_Volume = std::clamp(volume, 0.0f, 1.0f);
    // Only the pushed value is attenuated; m_Volume keeps what was set, so repeated calls do not
    // compound. With an attenuation of 0.25 and a blend of 0.5 the factor is 1 - 0.75 * 0.5 =
    // 0.625. A blend of 0 leaves the volume alone, and a blend of 1 applies the attenuation in
    // full.
    float pushed = m_Volume;
    // The spatializer attenuates only the 3D share of the sound.
    if (m_SpatializerData != nullptr)
        pushed *= 1.0f + (CalculateAttenuation() - 1.0f) * m_SpatializerData[kSpatializerBlend];
    ForEachChannel([pushed](SoundChannelInstance& channel, bool) {
        channel.m_ChannelVolume = pushed;
        channel.UpdateVolume();
    });
}

void AudioSource::SetPitch(float pitch)
{
    if (std::isinf(pitch))
    {
        WarnWithSource("Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!", 1062,
                       GetInstanceID());
        return;
    }
    if (std::isnan(pitch))
    {
        WarnWithSource("Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!", 1067, GetInstanceID());
        return;
    }
    if (pitch < 0.0f)
    {
        // Compressed data decoded while playing cannot run backwards.
        const AudioClip* clip = m_audioClip;
        if (clip != nullptr && clip->m_CompressionFormat != 0 && clip->m_LoadType != 0)
        {
            WarnWithSource("Attempt to set pitch to a negative value in AudioSource::SetPitch ignored! This is only "
                           "supported for AudioClips which are stored in an uncompressed format or will be "
                           "decompressed at load time.",
                           1074, GetInstanceID());
            return;
        }
    }
    // The value is stored as given; the range from -3 to 3 is applied by CheckConsistency, not
    // here. Rejected values return above, so the previous pitch stays in force.
    m_Pitch = pitch;
    ForEachChannel([pitch](SoundChannelInstance& channel, bool) {
        channel.m_Pitch = pitch;
        channel.UpdatePitch();
    });
}

void AudioSource::SetPriority(int32_t priority)
{
    Priority = std::clamp(priority, 0, 256);
    const int32_t pushed = Priority;
    ForEachChannel([pushed](SoundChannelInstance& channel, bool) { channel.setPriority(pushed); });
}

void AudioSource::SetDopplerLevel(float level)
{
    if (!std::isfinite(level))
        return;
    DopplerLevel = std::clamp(level, 0.0f, 5.0f);
    const float pushed = DopplerLevel;
    ForEachChannel([pushed](SoundChannelInstance& channel, bool) { channel.set3DDopplerLevel(pushed); });
}

void AudioSource::SetMinDistance(float distance)
{
    if (!std::isfinite(distance))
        return;
    MinDistance = std::max(distance, 0.0f);
    // The library takes both limits in one call, so either setter has to send the pair.
    const float minDist = MinDistance, maxDist = MaxDistance;
    ForEachChannel([=](SoundChannelInstance& channel, bool) { channel.set3DMinMaxDistance(minDist, maxDist); });
}

void AudioSource::SetMaxDistance(float distance)
{
    if (!std::isfinite(distance))
        return;
    // The maximum is raised to the minimum if need be: with a minimum of 10, a request for 4
    // stores 10.
    MaxDistance = std::max(distance, MinDistance);
    const float minDist = MinDistance, maxDist = MaxDistance;
    ForEachChannel([=](SoundChannelInstance& channel, bool) { channel.set3DMinMaxDistance(minDist, maxDist); });
}

void AudioSource::SetLoop(bool loop)
{
    Loop = loop;
    // Loops only the main channel; one-shots are told not to loop whatever the setting.
    ForEachChannel([loop](SoundChannelInstance& channel, bool main) { channel.SetLoop(main && loop); });
}

void AudioSource::SetMute(bool mute)
{
    Mute = mute;
    ForEachChannel([mute](SoundChannelInstance& channel, bool) { channel.setMute(mute); });
}

void AudioSource::SetSpatialize(bool spatialize)
{
    const bool changed = spatialize != Spatialize;
    Spatialize = spatialize;
    // Compares the wish with the unit that exists, not with the old flag, so a unit that could not
    // be made earlier is tried again. ApplyParameters passes the stored value on each run, and
    // this ends most of those calls early.
    if (spatialize == (m_SpatializerDSP != nullptr))
        return;
    // Without a plugin another set-up would only repeat its warning: a play
    // warns once.
    if (spatialize && !changed && GetAudioManager().GetSpatializerPlugin() == nullptr)
        return;
    SetupGroups();
}

void AudioSource::SetAudioClip(AudioClip* clip)
{
    // Comparing instance IDs avoids resolving the stored reference, and setting the same clip
    // again leaves its sound playing.
    const InstanceID id = clip != nullptr ? clip->GetInstanceID() : kInstanceIDNone;
    if (id == m_audioClip.GetInstanceID())
        return;
    // Ends the main sound and the one-shots before the clip changes, so no channel of the old clip
    // plays on under the new one.
    Stop(true);
    m_audioClip = PPtr<AudioClip>::FromInstanceID(id);
}

void AudioSource::ApplyParameters()
{
    AssignChannelGroups();
    SetDopplerLevel(DopplerLevel);
    SetPitch(m_Pitch);
    SetPriority(Priority);
    // The minimum goes first, because SetMaxDistance raises the maximum to it where necessary.
    SetMinDistance(MinDistance);
    SetMaxDistance(MaxDistance);
    Pan2D = ClampFinite(Pan2D, -1.0f, 1.0f, 0.0f);
    UpdateChannels();
    // UpdateChannels returns before its own SetVolume when there is no channel. This call still
    // brings m_Volume into range then.
    SetVolume(m_Volume);
    SetLoop(Loop);
    SetMute(Mute);
    // May create or release the spatializer through SetupGroups, which places the channels again.
    // SetupGroups does not call ApplyParameters, so the two cannot recurse.
    SetSpatialize(Spatialize);
}

// ---------------------------------------------------------------------------
// Groups and filters

void AudioSource::SetupGroups()
{
    FMOD::System* system = SoundSystem();
    if (system == nullptr)
        return;
    // Groups are made on first need and kept until Cleanup. A failed creation leaves null, which
    // the users of the groups test for, and the next call tries again.
    if (m_dryGroup == nullptr &&
        SOURCE_CHECK(system->createChannelGroup("ASrcDryGroup", &m_dryGroup), 317,
                     "GetAudioManager().GetFMODSystem()->createChannelGroup(\"ASrcDryGroup\", &m_dryGroup)") != FMOD_OK)
        m_dryGroup = nullptr;
    if (m_wetGroup == nullptr &&
        SOURCE_CHECK(system->createChannelGroup("ASrcWetGroup", &m_wetGroup), 324,
                     "GetAudioManager().GetFMODSystem()->createChannelGroup(\"ASrcWetGroup\", &m_wetGroup)") != FMOD_OK)
        m_wetGroup = nullptr;

    if (!Spatialize)
    {
        // The block belongs to the unit, so the pointer is dropped together with it; a later write
        // through it would reach released memory.
        m_SpatializerData = nullptr;
        if (m_SpatializerDSP != nullptr)
            m_SpatializerDSP->release();
        m_SpatializerDSP = nullptr;
    }
    else if (m_SpatializerDSP == nullptr)
    {
        if (AudioPluginWrapper* plugin = GetAudioManager().GetSpatializerPlugin())
        {
            m_SpatializerDSP = plugin->CreateDSP(system, this, nullptr, &m_SpatializerData);
            // The unit sits on the dry group, so it still shapes the sound when BypassEffects
            // takes the wet group out of the path.
            if (m_SpatializerDSP != nullptr && m_dryGroup != nullptr)
                m_dryGroup->addDSP(m_SpatializerDSP, NULL);
        }
        else
            LogMessage("Failed to initialize spatializer. No plugin has been selected. Please check that the project "
                       "audio settings and the plugin importer settings have been set up correctly.",
                       0, "", 340, kLogScriptingWarning, 0);
    }
    AssignChannelGroups();
    // Gaining or losing the spatializer changes what the channels need for pan level, spread and
    // pan, so they are placed anew at once.
    UpdateChannels();
}

void AudioSource::AssignChannelGroups()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (m_dryGroup == nullptr || m_wetGroup == nullptr || manager == nullptr)
        return;
    // The usual path runs from the channel to the dry group, the wet group with the script
    // filters, and then one of these two manager groups. BypassListenerEffects picks the one
    // without effects.
    FMOD::ChannelGroup* newParentGroup =
        BypassListenerEffects ? manager->GetChannelGroup_NoFX_UseVolume() : manager->GetChannelGroup_FX_UseVolume();
    if (newParentGroup == nullptr)
        return;
    FMOD::ChannelGroup* parentGroup = nullptr;
    // The dry group is hung directly under the manager's group, so the sound goes past the wet
    // group and its filters. Parents are compared first here and below, so groups already in place
    // are not attached again.
    if (BypassEffects)
    {
        if (SOURCE_CHECK(m_dryGroup->getParentGroup(&parentGroup), 395, "m_dryGroup->getParentGroup(&parentGroup)") ==
                FMOD_OK &&
            parentGroup != newParentGroup)
            SOURCE_CHECK(newParentGroup->addGroup(m_dryGroup), 398, "newParentGroup->addGroup(m_dryGroup)");
        return;
    }
    if (SOURCE_CHECK(m_dryGroup->getParentGroup(&parentGroup), 406, "m_dryGroup->getParentGroup(&parentGroup)") ==
            FMOD_OK &&
        parentGroup != m_wetGroup)
        SOURCE_CHECK(m_wetGroup->addGroup(m_dryGroup), 409, "m_wetGroup->addGroup(m_dryGroup)");
    if (SOURCE_CHECK(m_wetGroup->getParentGroup(&parentGroup), 411, "m_wetGroup->getParentGroup(&parentGroup)") ==
            FMOD_OK &&
        parentGroup != newParentGroup)
        SOURCE_CHECK(newParentGroup->addGroup(m_wetGroup), 414, "newParentGroup->addGroup(m_wetGroup)");
}

bool AudioSource::CollectFilterDSPs(bool create, dynamic_array<FMOD::DSP*>& units)
{
    GameObject* go = GetGameObjectPtr();
    if (go == nullptr)
        return false;
    for (int32_t i = 0; i < go->GetComponentCount(); ++i)
    {
        // Only scripts can carry a filter, and this test is what makes the cast below valid. Units
        // are gathered in component order, which decides which one PlayFilterUnit plays.
        if (!IsDerivedFrom(go->GetComponentClassIDAtIndex(i), kClassMonoBehaviour))
            continue;
        MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(go->GetComponentAtIndex(i));
        void* dsp = create ? behaviour.GetOrCreateAudioFilterDSP() : behaviour.GetAudioFilterDSP();
        if (dsp != nullptr)
            units.push_back(static_cast<FMOD::DSP*>(dsp));
    }
    return !units.empty();
}

void AudioSource::SetupFilters()
{
    if (m_wetGroup == nullptr)
        return;
    dynamic_array<FMOD::DSP*> units(kMemTempAlloc);
    CollectFilterDSPs(true, units);
    for (FMOD::DSP* dsp : units)
    {
        // This unit is the source of the sound, so it must not also be placed in the chain that
        // processes it.
        if (dsp == m_PlayingDSP)
            continue;
        // Each unit is taken out before it is added, so repeated calls do not link it twice, and
        // the chain follows the component order even after scripts were added.
        SOURCE_CHECK(dsp->remove(), 1658, "dsp->remove()");
        SOURCE_CHECK(m_wetGroup->addDSP(dsp, 0), 1659, "m_wetGroup->addDSP(dsp, 0)");
    }
}

void AudioSource::Cleanup()
{
    // Playback ends first, because Stop still needs the filter units and the link from
    // m_PlayingDSP to its filter.
    Stop(true);
    // Units are released with the groups they hang from; the next use makes
    // them again.
    if (GameObject* go = GetGameObjectPtr())
        for (int32_t i = 0; i < go->GetComponentCount(); ++i)
            if (IsDerivedFrom(go->GetComponentClassIDAtIndex(i), kClassMonoBehaviour))
                if (void* filter = static_cast<MonoBehaviour&>(go->GetComponentAtIndex(i)).GetAudioFilter())
                    static_cast<AudioCustomFilter*>(filter)->Cleanup();
    m_SpatializerData = nullptr;
    if (m_SpatializerDSP != nullptr)
        m_SpatializerDSP->release();
    m_SpatializerDSP = nullptr;
    // The dry group, which normally hangs inside the wet one, goes first. Both pointers end as
    // null, so the next SetupGroups makes new groups.
    if (m_dryGroup != nullptr)
        SOURCE_CHECK(m_dryGroup->release(), 662, "m_dryGroup->release()");
    m_dryGroup = nullptr;
    if (m_wetGroup != nullptr)
        SOURCE_CHECK(m_wetGroup->release(), 668, "m_wetGroup->release()");
    m_wetGroup = nullptr;
}
