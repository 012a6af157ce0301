#pragma once
// The skinning job the animation module hands to skinned mesh renderers:
// bone matrices from an optimized Animator's skeleton pose (an Animator
// without a transform hierarchy), relative to the root bone's rigid frame
// and times the bind poses. It runs on a job worker after the Animator's
// evaluation (its fence) and only reads the Animator's output pose and
// avatar constant; its temporary pose comes from the worker's temporary
// memory.

#include "Runtime/Animation/AnimatorSkinningJobData.h"
#include "Runtime/Director/Human/Skeleton.h"

namespace kinovar
{
// The inverse of a global matrix's rigid frame: the rotation of its first
// column and its second made orthogonal to it (the identity axes when
// either is not longer than 1e-6), transposed, with the translation brought
// back through it.
SkeletonMatrix InverseRigidFrame(const SkeletonMatrix& matrix);
}

// A JobFunc over AnimatorSkinningJobData (which it frees).
void AnimatorSkinningJob(void* jobData);
