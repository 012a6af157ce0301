#pragma once
// AudioListener (class 81): the ear of the sound system. While enabled it
// is linked into the audio manager's listener list (the most recently
// enabled one is the active listener), feeds its game object's position,
// velocity and orientation to the library's listener 0 every frame (or
// every fixed step when a Rigidbody on its object or a parent moves it),
// keeps its transform's matrix for the sources' 3D work, and hangs the
// script filter units of its game object on "FX_IgnoreVol", so they process
// every source that does not bypass listener effects.
//
// Stored form: Behaviour's. Main thread only.

#include <cstdint>

#include "Runtime/Audio/AudioBehaviour.h"
#include "Runtime/GameObject/ListNode.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

class AudioListener : public AudioBehaviour
{
    DECLARE_OBJECT_CLASS(AudioListener, AudioBehaviour, kClassAudioListener)
public:
    AudioListener(int32_t memoryLabel, int32_t creationMode);

    void AddToManager() override;
    void RemoveFromManager() override;
    // The manager's frame and fixed-step walks: DoUpdate in the listener's
    // velocity mode (per frame 2, fixed step 1), resolved once.
    void Update() override;
    void FixedUpdate() override;

    // Pushes position, velocity (from the last update's position over the
    // frame time), forward and up to the library's listener.
    void DoUpdate();
    // Moves the script filter units of the game object onto "FX_IgnoreVol".
    void ApplyFilters();

    const Matrix4x4f& GetWorldMatrix() const { return worldMatrix; }
    // The position pushed at the last update (sources measure from it).
    const Vector3f& GetPosition() const { return lastPosition; }
    ListNode<AudioListener>& GetListNode() { return m_Node; }

    // Registers the "OnDidAddComponent" handler (filters re-applied).
    static void InitializeClass();
    static void CleanupClass() {}

private:
    void ResolveVelocityUpdateMode();

    Vector3f lastPosition;
    int32_t velocityUpdateMode;
    Matrix4x4f worldMatrix;
    ListNode<AudioListener> m_Node;
};
