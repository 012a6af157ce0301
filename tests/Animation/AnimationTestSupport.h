#pragma once
// A component with one field of each kind the binding tables sort out: a
// float, a float marked not animatable, a bool-flagged UInt8 and an int.
#include <cstdint>

#include "Runtime/GameObject/Component.h"

enum : int32_t
{
    kClassAnimatedProbe = 7,
};
constexpr uint32_t kAnimationTestNotAnimatable = 0x800000;

class AnimatedProbe : public Component
{
    DECLARE_OBJECT_CLASS(AnimatedProbe, Component, ClassID(kClassAnimatedProbe))
public:
    AnimatedProbe(int32_t label, int32_t mode) : Component(label, mode) {}
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    float speed = 0.0f;
    float locked = 0.0f;
    uint8_t flag = 0;
    int32_t count = 0;
};

void RegisterAnimationTestClasses();
