/*
 * Carries an animated object reference to the renderer its curve is bound to. GenerateBinding
 * accepts the one path, BindCurve reports the class the curve refers to, and the value methods
 * pass instance IDs to and from the renderer.
 */
#include "Runtime/Mesh/SpriteRendererAnimationBinding.h"

#include <cstring>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Mesh/SpriteRenderer.h"

namespace
{
SpriteRenderer* TargetRenderer(const BoundCurve& bind)
{
    // The cast is unchecked: the bound target must be a SpriteRenderer.
    return static_cast<SpriteRenderer*>(bind.targetObject);
}
}

void SpriteRendererAnimationBinding::SetPPtrValue(const BoundCurve& bind, int32_t instanceID) const
{
    TargetRenderer(bind)->SetSprite(instanceID);
}

int32_t SpriteRendererAnimationBinding::GetPPtrValue(const BoundCurve& bind) const
{
    return TargetRenderer(bind)->GetSpriteID();
}

bool SpriteRendererAnimationBinding::GenerateBinding(const char* path, bool isPPtrCurve, GenericBinding& out) const
{
    if (!isPPtrCurve || std::strcmp(path, "m_Sprite") != 0)
        return false;
    out.attribute = 0;
    return true;
}

int32_t SpriteRendererAnimationBinding::BindCurve(Object&, const GenericBinding& binding, uint32_t& outAttribute) const
{
    outAttribute = binding.attribute;
    return kClassSprite;
}
