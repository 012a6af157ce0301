/*
 * Feeds the sound library the position, velocity and orientation of a listener's game object, and
 * hangs the object's script filter units on the manager's effects group. AddToManager seeds the
 * last position, links the listener and pushes a first update; after that the manager's frame or
 * fixed-step walk reaches DoUpdate, whichever the velocity mode selects. The last position is
 * carried from one update to the next to give the velocity. ApplyFilters runs on enable, when a
 * component is added and after a restart of the sound system.
 */
#include "Runtime/Audio/AudioListener.h"

#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/sound/SoundErrors.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"

IMPLEMENT_OBJECT_CLASS(AudioListener, false)

namespace
{
constexpr const char* kSourceFile = "Runtime/Audio/AudioListener";

void OnDidAddComponentMessage(void* receiver, int32_t, MessageData&)
{
    static_cast<AudioListener*>(receiver)->ApplyFilters();
}

Vector3f WorldPosition(const Component& component)
{
    const GameObject* go = component.GetGameObjectPtr();
    const Transform* transform = go != nullptr ? go->GetTransformPtr() : nullptr;
    return transform != nullptr ? transform->GetPosition() : Vector3f::zero;
}
}

AudioListener::AudioListener(int32_t memoryLabel, int32_t creationMode)
    : AudioBehaviour(memoryLabel, creationMode), lastPosition(Vector3f::zero), velocityUpdateMode(0), m_Node(this)
{
    worldMatrix.SetIdentity();
}

void AudioListener::InitializeClass()
{
    GameObject::RegisterMessageHandler(kClassAudioListener, kDidAddComponent, &OnDidAddComponentMessage,
                                       kDidAddComponent.parameterType);
}

void AudioListener::AddToManager()
{
    // Seeded before the first DoUpdate so that the velocity starts at zero. Otherwise a listener
    // enabled at x = 100 would report a jump of 100 units within one frame.
    lastPosition = WorldPosition(*this);
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->AddAudioListener(this);
    ApplyFilters();
    DoUpdate();
}

void AudioListener::RemoveFromManager()
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveAudioListener(this);
    // RemoveAudioListener unlinks this same node; the call here covers the case without a manager.
    m_Node.RemoveFromList();
}

void AudioListener::ResolveVelocityUpdateMode()
{
    // 0 means not resolved yet. The answer is kept, so the walk up the parents is not repeated
    // every frame.
    if (velocityUpdateMode == 0 && GetGameObjectPtr() != nullptr)
        velocityUpdateMode = AudioManager::GetVelocityUpdateMode(GetGameObject());
}

void AudioListener::Update()
{
    ResolveVelocityUpdateMode();
    if (velocityUpdateMode == 2)
        DoUpdate();
}

void AudioListener::FixedUpdate()
{
    ResolveVelocityUpdateMode();
    if (velocityUpdateMode == 1)
        DoUpdate();
}

void AudioListener::DoUpdate()
{
    const GameObject* go = GetGameObjectPtr();
    const Transform* transform = go != nullptr ? go->GetTransformPtr() : nullptr;
    if (transform == nullptr)
        return;
    const Vector3f position = transform->GetPosition();
    worldMatrix = transform->GetWorldToLocalMatrix();
    const TimeManager* time = GetTimeManagerPtr();
    const float invDeltaTime = time != nullptr ? time->GetInvDeltaTime() : 1.0f;
    // Distance since the last update times the inverse frame time: 0.5 units in 0.02 s is 0.5 * 50
    // = 25 units per second.
    const Vector3f velocity = (position - lastPosition) * invDeltaTime;
    const Vector3f forward = NormalizeSafe(transform->TransformDirection(Vector3f(0.0f, 0.0f, 1.0f)));
    const Vector3f up = NormalizeSafe(transform->TransformDirection(Vector3f(0.0f, 1.0f, 0.0f)));
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->UpdateListenerAttributes(position, velocity, forward, up);
    // Stored last, because the velocity above needs the previous value.
    lastPosition = position;
}

void AudioListener::ApplyFilters()
{
    AudioManager* manager = GetAudioManagerPtr();
    GameObject* go = GetGameObjectPtr();
    // Without the group there is nothing to hang units on; ShutdownReinitialize calls this again
    // once new groups exist.
    if (manager == nullptr || go == nullptr || manager->GetChannelGroup_FX_IgnoreVolume() == nullptr)
        return;
    for (int32_t i = 0; i < go->GetComponentCount(); ++i)
    {
        if (!IsDerivedFrom(go->GetComponentClassIDAtIndex(i), kClassMonoBehaviour))
            continue;
        MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(go->GetComponentAtIndex(i));
        FMOD::DSP* dsp = static_cast<FMOD::DSP*>(behaviour.GetOrCreateAudioFilterDSP());
        if (dsp == nullptr)
            continue;
        void* userData = nullptr;
        dsp->getUserData(&userData);
        AudioCustomFilter* filter = static_cast<AudioCustomFilter*>(userData);
        // A unit has one user at a time. One that a source plays as its sound stays there, and the
        // conflict is logged.
        if (filter != nullptr && filter->m_PlayingSource != nullptr)
        {
            LogMessage(kAudioFilterOwnerConflict, 0, "", 143, kLogScriptingWarning, GetInstanceID());
            continue;
        }
        if (filter != nullptr)
            filter->m_UsingListener = this;
        // Taken out of its present place first, so that a repeated call, such as one for each
        // added component, moves the unit instead of connecting it twice.
        CheckSoundResult(dsp->remove(), kSourceFile, 150, "dsp->remove()");
        CheckSoundResult(manager->GetChannelGroup_FX_IgnoreVolume()->addDSP(dsp, 0), kSourceFile, 151,
                         "GetAudioManager().GetChannelGroup_FX_IgnoreVolume()->addDSP(dsp, 0)");
    }
}
