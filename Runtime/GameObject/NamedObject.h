#pragma once
// NamedObject (class 130, abstract): the base of every asset that carries a
// name of its own (meshes, textures, materials, clips ...). Main thread,
// except that loading threads read the name through the transfer functions.

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/Serialize/ConstantString.h"

class NamedObject : public EditorExtension
{
    DECLARE_OBJECT_CLASS(NamedObject, EditorExtension, kClassNamedObject)
public:
    NamedObject(int32_t memoryLabel, int32_t creationMode) : EditorExtension(memoryLabel, creationMode) {}

    const char* GetName() const override { return m_Name.c_str(); }
    // Nothing happens when the text equals the current name.
    void SetName(const char* name) override;

    template<class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    ConstantString m_Name;
};
