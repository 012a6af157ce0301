#include "Runtime/Camera/GUIElement.h"

#include "Runtime/Serialize/TransferUtility.h"

IMPLEMENT_OBJECT_CLASS(GUIElement, true)

GUIElement::GUIElement(int32_t memoryLabel, int32_t creationMode) : Behaviour(memoryLabel, creationMode)
{
}

GUIElement::~GUIElement() = default;
