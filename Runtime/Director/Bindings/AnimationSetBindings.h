#pragma once
// The union of everything the clips of a controller (or of an Animator's
// clip list) animate: every distinct GenericBinding of the clips, classified
// into value kinds, given an index in the animator's value arrays, with one
// curve-index map per clip (the animation set's clip entries, Memory/
// AnimationSet.h). Transform values that are constant, and equal bit for bit,
// in every clip that has them are moved out of sampling: their floats are
// kept once, after the animated ones.
//
// Kinds (value types): 6 position, 7 rotation (quaternion or Euler), 8 scale
// for Transform attributes 1, 2/4 and 3; 3 object reference; 10 (no value)
// for other Transform attributes and for the Animator's muscle curves
// (custom type 8); 1 float for everything else. Curves per binding: 4 for a
// quaternion, 3 for positions, Euler rotations and scales, 1 otherwise.
//
// Clips come from files: a clip with more than 32,767 curves, its own or
// those its bindings name (the maps are 16-bit), or whose constant
// transforms run past its constant curves contributes nothing (one error
// each); a clip never samples more curves than it has.
//
// Built at load or bind time (temporary work under "TempAlloc"), immutable
// afterwards, released with the allocator it was made in.

#include <cstdint>

#include "Runtime/Director/Constant/ControllerConstant.h"
#include "Runtime/Director/Controller/RuntimeAnimatorController.h"
#include "Runtime/Director/Memory/AnimationSet.h"
#include "Runtime/Modules/ModuleInterfaces.h"

class AnimationClip;

namespace kinovar
{
struct TransformBinding
{
    uint32_t path;
    uint32_t attribute;
};

struct AnimationSetBindings
{
    uint32_t floatBindingsCount = 0;
    GenericBinding* floatBindings = nullptr;
    uint32_t pptrBindingsCount = 0;
    GenericBinding* pptrBindings = nullptr;
    // Transform bindings: the animated ones first, then the constant ones.
    uint32_t animatedTransformCount = 0;
    uint32_t transformBindingsCount = 0;
    TransformBinding* transformBindings = nullptr;
    // The constant transforms' floats in their order (3 or 4 each).
    uint32_t constantValueCount = 0;
    float* constantValues = nullptr;
    AnimationSet* animationSet = nullptr;
};

// The kind of a distinct binding and its curve count.
uint32_t ClassifyBinding(const GenericBinding& binding);
uint32_t BindingCurveCount(const GenericBinding& binding);

// From clips (null entries allowed), with the layer count and the
// controller's values (or none); null when the allocator refused.
AnimationSetBindings* CreateAnimationSetBindings(AnimationClip* const* clips, uint32_t clipCount, uint32_t layerCount,
                                                 const ValueArrayConstant* controllerValues,
                                                 memory::Allocator& allocator);
// One layer, no controller values: an Animator playing clips directly.
AnimationSetBindings* CreateAnimationSetBindingsForClips(AnimationClip* const* clips, uint32_t clipCount,
                                                         memory::Allocator& allocator);
// A controller's set: its layers and values, and one value mask per layer
// from the layer's skeleton mask. Null for a null constant.
AnimationSetBindings* CreateControllerSetBindingsFromClips(const ControllerConstant* constant, AnimationClip* const* clips,
                                                           uint32_t clipCount, memory::Allocator& allocator);
// The same with the clip references resolved first (a reference that does
// not resolve is a null clip).
AnimationSetBindings* CreateControllerSetBindings(const ControllerConstant* constant, const AnimationClipVector& clips,
                                                  memory::Allocator& allocator);
// Null is ignored.
void DestroyAnimationSetBindings(AnimationSetBindings* bindings, memory::Allocator& allocator);
}
