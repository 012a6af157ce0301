#pragma once
// FlareLayer (class 124, base Behaviour): a camera with an enabled flare
// layer on its game object draws lens flares after its scene. While enabled
// and active it gives the flare manager the camera of its game object (null
// when there is none: a key no rendering camera matches), whose faded
// values then restart at 0. No fields of its own; stored as a Behaviour.
//
// Main thread only.

#include "Runtime/GameObject/Behaviour.h"

class Camera;

class FlareLayer : public Behaviour
{
    DECLARE_OBJECT_CLASS(FlareLayer, Behaviour, kClassFlareLayer)
public:
    FlareLayer(int32_t memoryLabel, int32_t creationMode) : Behaviour(memoryLabel, creationMode) {}

    void AddToManager() override;
    void RemoveFromManager() override;

    // The area's start-up and shutdown, run as this class's: the halo
    // manager and the lights' halo and flare seam.
    static void InitializeClass();
    static void CleanupClass();

private:
    Camera* GetCamera() const;
};

// After a camera's scene: its flares, when its game object has an enabled
// FlareLayer and the camera uses no replacement shader (the player fills
// CameraSeams::renderFlareLayer with it).
void RenderCameraFlareLayer(Camera& camera);
