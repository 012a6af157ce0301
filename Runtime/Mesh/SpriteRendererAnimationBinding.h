#pragma once
// Animation of a sprite renderer's sprite: "m_Sprite" object-reference
// curves swap the sprite through SpriteRenderer::SetSprite, so the bounds and
// the shader properties follow. The renderer has no float to animate here.
//
// Main thread only.

#include <cstdint>

#include "Runtime/Modules/ModuleInterfaces.h"

class SpriteRendererAnimationBinding : public IAnimationBinding
{
public:
    float GetFloatValue(const BoundCurve&) const override { return 0.0f; }
    void SetFloatValue(const BoundCurve&, float) const override {}
    void SetPPtrValue(const BoundCurve& bind, int32_t instanceID) const override;
    int32_t GetPPtrValue(const BoundCurve& bind) const override;
    bool GenerateBinding(const char* attributePath, bool isPPtrCurve, GenericBinding& outBinding) const override;
    // Curves bound here reference sprites.
    int32_t BindCurve(Object& target, const GenericBinding& binding, uint32_t& outAttribute) const override;
};
