/*
 * Lets animation curves read and switch a behaviour's enabled flag. GenerateBinding accepts the
 * one property path, BindCurve reports it as a bool, and the float accessors then work on the
 * bound target. The single binding object is kept in s_Binding from registration until clean-up.
 */
#include "Runtime/Mono/MonoBehaviourPropertyBinding.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Mono/MonoBehaviour.h"

namespace
{
MonoBehaviourPropertyBinding* s_Binding = nullptr;
}

float MonoBehaviourPropertyBinding::GetFloatValue(const BoundCurve& bind) const
{
    return static_cast<MonoBehaviour*>(bind.targetObject)->GetEnabled() ? 1.0f : 0.0f;
}

void MonoBehaviourPropertyBinding::SetFloatValue(const BoundCurve& bind, float value) const
{
    // Values from -0.001 to 0.001 count as zero: 0.0005 disables the behaviour, while 0.5 and -1
    // enable it.
    static_cast<MonoBehaviour*>(bind.targetObject)->SetEnabled(value > 0.001f || value < -0.001f);
}

bool MonoBehaviourPropertyBinding::GenerateBinding(const char* path, bool isPPtrCurve, GenericBinding& out) const
{
    if (isPPtrCurve || std::strcmp(path, "m_Enabled") != 0)
        return false;
    out.attribute = 0;
    return true;
}

int32_t MonoBehaviourPropertyBinding::BindCurve(Object&, const GenericBinding&, uint32_t& outAttribute) const
{
    outAttribute = 0;
    return kBindBool;
}

void RegisterMonoBehaviourPropertyBinding()
{
    IAnimation* animation = GetIAnimation();
    if (animation == nullptr)
        return;
    s_Binding = TAVIX_NEW(MonoBehaviourPropertyBinding, kMemAnimation)();
    animation->RegisterAnimationBinding(kClassMonoBehaviour, kMonoBehaviourPropertyBinding, s_Binding);
}

void UnregisterMonoBehaviourPropertyBinding()
{
    if (s_Binding != nullptr)
        TAVIX_DELETE(s_Binding, kMemAnimation);
    // Cleared so that a second clean-up doesn't free the binding twice.
    s_Binding = nullptr;
}
