#pragma once
// EditorExtension (class 18): adds nothing to Object. GameObject, Component
// and NamedObject derive from it.

#include "Runtime/BaseClasses/ObjectDefines.h"

class EditorExtension : public Object
{
    DECLARE_OBJECT_CLASS(EditorExtension, Object, kClassEditorExtension)
public:
    EditorExtension(int32_t memoryLabel, int32_t creationMode) : Object(memoryLabel, creationMode) {}
};
