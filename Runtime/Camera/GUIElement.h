#pragma once
// GUIElement (class 133, abstract, base Behaviour): a component that draws
// itself in screen space over a camera's frame. While enabled and active it
// is registered with the GUI layer, which asks each element to draw for the
// camera's pixel rectangle and, for hit tests, for the screen rectangle it
// covers. It has no fields of its own.
//
// Main thread only.

#include "Runtime/GameObject/Behaviour.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

class GUIElement : public Behaviour
{
    DECLARE_OBJECT_CLASS(GUIElement, Behaviour, kClassGUIElement)
public:
    GUIElement(int32_t memoryLabel, int32_t creationMode);
    ~GUIElement() override;

    // Ask to join and to leave the GUI element registry (GUILayer.h); the
    // request takes effect at the next GUI layer render.
    void AddToManager() override;
    void RemoveFromManager() override;
    // Whether the point (pixels, relative to the camera rectangle's corner)
    // lies in GetScreenRect(cameraRect), right and top edges excluded.
    bool HitTest(const Vector2f& point, const Rectf& cameraRect);

    // Draws the element for a camera whose pixel rectangle is cameraRect.
    virtual void RenderGUIElement(const Rectf& cameraRect) = 0;
    // The pixels the element covers, relative to the camera rectangle's corner.
    virtual Rectf GetScreenRect(const Rectf& cameraRect) = 0;

    template<class TransferFunction> void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }
};
