#pragma once
// GUILayer (class 92, base Behaviour): the component that makes a camera
// draw the legacy GUI elements after its image effects, and answers which
// element lies under a screen position.
//
// The GUI element registry: every enabled, active GUIElement asks to join
// it (AddToManager) or leave it (RemoveFromManager); the requests wait in
// call order and take effect at the next GUILayer::Render of any camera, so
// an element enabled and disabled within one frame leaves the set as it
// was. The set holds instance IDs in ascending order; an element destroyed
// while registered leaves an ID that no longer resolves and is skipped.
// The registry lives from the class's initialisation to its clean-up.
//
// Main thread only; the registry takes no lock.

#include <cstdint>

#include "Runtime/GameObject/Behaviour.h"
#include "Runtime/Math/Vector2.h"

class Camera;
class GUIElement;

class GUILayer : public Behaviour
{
    DECLARE_OBJECT_CLASS(GUILayer, Behaviour, kClassGUILayer)
public:
    GUILayer(int32_t memoryLabel, int32_t creationMode);
    ~GUILayer() override;

    void AddToManager() override {}
    void RemoveFromManager() override {}

    // Applies the waiting registrations, then draws every registered element
    // on a layer of the camera's culling mask, by ascending local z, with
    // sRGB writes off. Nothing at all with an empty registry.
    void Render();
    // The registered element under a screen position (pixels) with the
    // greatest local z (the lower instance ID on a tie), leaving out layer
    // 2; null outside the camera's viewport or without a camera.
    GUIElement* HitTest(const Vector2f& screenPosition);

    static void InitializeClass();
    static void CleanupClass();

    template<class TransferFunction> void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }
};

// The registry's requests (GUIElement's manager pair); ignored when the
// registry does not exist.
void RequestGUIElementRegistration(int32_t instanceID, bool add);
// For tests: how many elements the set holds and how many requests wait.
size_t GetRegisteredGUIElementCount();
size_t GetPendingGUIElementChangeCount();
// Draws the enabled GUILayer of the camera's game object, when it has one
// (what the camera's GUI step runs).
void RenderGUILayerOfCamera(Camera& camera);
