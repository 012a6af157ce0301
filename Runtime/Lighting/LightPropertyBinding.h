#pragma once
// LightPropertyBinding: the twelve light properties animation clips can
// drive ("m_Color.r" ... "m_SpotAngle"), recognised by the CRC-32 of their
// paths. Writes go through the light's own setters (unsharing first, then
// validating and recomputing what the property feeds); the three shadow
// values are stored as they come. Registered with the animation module for
// class 108 under custom binding type 25 when a module exists.
//
// Main thread (animation evaluation).

#include <cstdint>

#include "Runtime/Modules/ModuleInterfaces.h"

enum : int32_t
{
    kLightCustomBindingType = 25,
    kLightBindingPropertyCount = 12,
};

class LightPropertyBinding : public IAnimationBinding
{
public:
    LightPropertyBinding();

    float GetFloatValue(const BoundCurve& bind) const override;
    void SetFloatValue(const BoundCurve& bind, float value) const override;
    void SetPPtrValue(const BoundCurve&, int32_t) const override {}
    int32_t GetPPtrValue(const BoundCurve&) const override { return 0; }
    bool GenerateBinding(const char* attributePath, bool isPPtrCurve, GenericBinding& outBinding) const override;
    int32_t BindCurve(Object& target, const GenericBinding& binding, uint32_t& outAttribute) const override;

    // The property index of a key, -1 when it is none of the twelve.
    int32_t FindProperty(uint32_t key) const;

private:
    uint32_t m_Keys[kLightBindingPropertyCount];
};

// Made and registered at the light class's set-up when an animation module
// exists; freed at its clean-up.
void CreateLightPropertyBinding();
void DestroyLightPropertyBinding();
const LightPropertyBinding* GetLightPropertyBinding();
