#pragma once
// The renderer's custom animation bindings: material references by index
// ("m_Materials.Array.data[i]", custom type 21) and material properties
// ("material.<name>" or "material.<name>.<component>", custom type 22).
// Animated property values go to the renderer's own property sheet, so the
// shared materials are never modified.
//
// Attribute of a property binding: bits 0-27 the property (the name's
// CRC-32 in a generic binding, its property-name ID once bound), bits 28-29
// the component, bit 30 a colour ("r" "g" "b" "a"), bit 31 a float.
//
// Main thread only.

#include <cstdint>

#include "Runtime/Modules/ModuleInterfaces.h"

enum : int32_t
{
    kRendererMaterialReferenceBinding = 21,
    kRendererMaterialPropertyBinding = 22,
};

class RendererAnimationBinding : public IAnimationBinding
{
public:
    float GetFloatValue(const BoundCurve&) const override { return 0.0f; }
    void SetFloatValue(const BoundCurve&, float) const override {}
    void SetPPtrValue(const BoundCurve& bind, int32_t instanceID) const override;
    int32_t GetPPtrValue(const BoundCurve& bind) const override;
    bool GenerateBinding(const char* attributePath, bool isPPtrCurve, GenericBinding& outBinding) const override;
    int32_t BindCurve(Object& target, const GenericBinding& binding, uint32_t& outAttribute) const override;
};

class RendererMaterialAnimationBinding : public IAnimationBinding
{
public:
    float GetFloatValue(const BoundCurve& bind) const override;
    void SetFloatValue(const BoundCurve& bind, float value) const override;
    void SetPPtrValue(const BoundCurve&, int32_t) const override {}
    int32_t GetPPtrValue(const BoundCurve&) const override { return 0; }
    bool GenerateBinding(const char* attributePath, bool isPPtrCurve, GenericBinding& outBinding) const override;
    int32_t BindCurve(Object& target, const GenericBinding& binding, uint32_t& outAttribute) const override;
};

// Made and handed to the animation module when there is one (class
// initialisation); freed at class clean-up.
void RegisterRendererAnimationBindings();
void UnregisterRendererAnimationBindings();
