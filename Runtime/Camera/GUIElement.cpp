/*
 * Queues a component's instance ID to join or leave the GUI registry, and tests points against the
 * rectangle its subclass computes.
 */
#include "Runtime/Camera/GUIElement.h"

#include "Runtime/Camera/GUILayer.h"
#include "Runtime/Serialize/TransferUtility.h"

IMPLEMENT_OBJECT_CLASS(GUIElement, true)

GUIElement::GUIElement(int32_t memoryLabel, int32_t creationMode) : Behaviour(memoryLabel, creationMode)
{
}

GUIElement::~GUIElement() = default;

void GUIElement::AddToManager() { RequestGUIElementRegistration(GetInstanceID(), true); }

void GUIElement::RemoveFromManager() { RequestGUIElementRegistration(GetInstanceID(), false); }

bool GUIElement::HitTest(const Vector2f& point, const Rectf& cameraRect)
{
    const Rectf r = GetScreenRect(cameraRect);
    // Half-open on both axes, so a rectangle of zero width or height is never hit.
    return r.x <= point.x && point.x < r.x + r.width && r.y <= point.y && point.y < r.y + r.height;
}
