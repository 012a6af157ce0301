#pragma once
// The behaviour's one animatable engine property, "m_Enabled" (custom
// binding type 24): a curve reads 1 or 0 and switches the behaviour on for
// any value away from 0.

#include "Runtime/Modules/ModuleInterfaces.h"

enum : int32_t
{
    kMonoBehaviourPropertyBinding = 24,
};

class MonoBehaviourPropertyBinding : public IAnimationBinding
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
void RegisterMonoBehaviourPropertyBinding();
void UnregisterMonoBehaviourPropertyBinding();
