#pragma once
// An animation set's bindings resolved against an Animator's hierarchy: the
// transform, float and object-reference values bound to their targets
// (Runtime/Animation/GenericAnimationBinding.h), with the defaults read from
// the scene into the set's value memory, constant transform values that
// already match the scene dropped, and, each frame, the writers of the
// evaluated values back into transforms, fields and properties.
//
// Two variants: the hierarchy one (an Animator keeping its transforms) and
// the optimized one (a hierarchy flattened to a skeleton, only exposed
// transforms left; a field curve binds on the transform of its path's
// skeleton node, and a path that is no node stays unbound). A curve whose
// path finds no transform, a human bone, a
// missing component or field, or a destroyed target stays unbound: it keeps
// its place (value indices stay aligned) and is skipped on every read and
// write. Nothing is logged.
//
// Writes run each frame on the main thread after the Animator's fence: no
// allocation, no lock. A set with a RectTransform writes transforms through
// the change-checking setters; any other stores them directly with their
// change flags and leaves the announcements to one ApplyTransformChanges
// from the root.

#include <cstdint>

#include "Runtime/Animation/GenericAnimationBinding.h"
#include "Runtime/Director/Bindings/AnimationSetBindings.h"
#include "Runtime/Director/Bindings/SkeletonTransformBinding.h"

class Transform;

namespace kinovar
{
struct BoundValueMemory
{
    // The first values of the set's table (all but the dropped constant
    // transforms, its last entries), and their values with the defaults.
    ValueArrayConstant* valueConstant = nullptr;
    ValueArray* values = nullptr;
    // Per skeleton node {position, rotation, scale} value indices (-1 none);
    // null without a skeleton.
    uint32_t skeletonNodeCount = 0;
    int32_t* skeletonIndices = nullptr;
    // Per controller layer: 1 when its mask is empty or weighs the avatar's
    // root-motion bone; null without a controller.
    uint8_t* layerRootMotion = nullptr;
    uint32_t layerCount = 0;
    const AvatarConstant* avatar = nullptr;
    const ControllerConstant* controller = nullptr;
    const AnimationSet* animationSet = nullptr;
};

struct BoundCurveSet
{
    uint32_t transformCurveCount = 0;
    BoundCurve* transformCurves = nullptr;
    uint32_t floatCurveCount = 0;
    BoundCurve* floatCurves = nullptr;
    uint32_t pptrCurveCount = 0;
    BoundCurve* pptrCurves = nullptr;
    // Optimized variant: per exposed transform, whether its node or one above
    // carries an animated scale.
    uint32_t scaleUnderCount = 0;
    uint8_t* scaleUnder = nullptr;
    uint32_t transformChangeFlags = 0;
    bool hasRectTransform = false;
    BoundValueMemory* valueMemory = nullptr;
    bool allConstantsAtDefault = false;
    int32_t rootPositionIndex = -1;
    int32_t rootRotationIndex = -1;
    int32_t rootScaleIndex = -1;
};

// Transform bindings to bind: the animated ones, and the constant ones up to
// the last whose constants differ (beyond 0.00001) from its default (Euler
// angles in degrees, order 4); a binding without a default is passed over.
// Hierarchy: the default is the local value of targets[i] (per transform
// binding, null for none). Optimized: the avatar's default pose at the
// binding's skeleton node.
uint32_t CountTransformBindingsToBind(const AnimationSetBindings& bindings, Transform* const* targets);
uint32_t CountTransformBindingsToBind(const AnimationSetBindings& bindings, const AvatarConstant& avatar);

BoundCurveSet* CreateBoundCurveSet(const AnimationSetBindings& bindings, Transform& root, const AvatarConstant& avatar,
                                   const ControllerConstant* controller, bool dropConstants,
                                   memory::Allocator& allocator);
BoundCurveSet* CreateBoundCurveSetOptimized(const AnimationSetBindings& bindings, Transform& root,
                                            const AvatarConstant& avatar, const ControllerConstant* controller,
                                            const SkeletonTransformBinding& exposed, bool dropConstants,
                                            memory::Allocator& allocator);
// Removes the destroy notifications first; null is ignored.
void DestroyBoundCurveSet(BoundCurveSet* set, memory::Allocator& allocator);

// Float curve i from float value i; each object whose directly written fields
// changed gets one AwakeFromLoad(16) per run of consecutive changed curves on
// it (a RectTransform its animated-change mark first).
void WriteBoundFloats(const BoundCurveSet& set, const ValueArray& values);
// Object-reference curve i from int value i (instance IDs), same run rule.
void WriteBoundObjectReferences(const BoundCurveSet& set, const ValueArray& values);
bool IsRootTransformAnimated(const BoundCurveSet& set, bool rootMotionApplied);
// The root's own values (position and rotation only without root motion,
// scale always), then its hierarchy's pending changes.
void WriteRootTransform(const BoundCurveSet& set, const ValueArray& values, Transform& root, bool rootMotionApplied);
// Every transform curve but those of no target or of the root.
void WriteTransformCurves(const BoundCurveSet& set, const ValueArray& values, Transform& root);
void ApplyTransformChanges(Transform& transform);
}
