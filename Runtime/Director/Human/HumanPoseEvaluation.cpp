// Hands the human pose operations to the animation playables' humanoid
// steps at start-up (and takes them back at clean-up), with the humanoid
// root motion, the additive reference pose and the generic root-motion
// bone's motion removal.
#include "Runtime/Director/Evaluation/HumanoidRootMotion.h"
#include "Runtime/Director/Evaluation/RootMotionBone.h"
#include "Runtime/Director/Human/HumanPoseOperations.h"
#include "Runtime/Director/Playables/AnimationPlayable.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

namespace kinovar
{
namespace
{
// HumanPoseFromCurveValues is overloaded; this wrapper fixes the float version behind one plain
// signature.
void EvaluationPoseFromCurves(const ClipMuscleConstant& clip, const float* curves, uint32_t count, HumanPose& pose)
{
    HumanPoseFromCurveValues(clip, curves, count, pose);
}

void EvaluationSubtractHumanPose(const HumanPose& reference, HumanPose& pose)
{
    // The table passes the reference first, the operation wants the output first. The pose is both
    // output and minuend, which works because SubtractHumanPose finishes reading an element before
    // it writes that element.
    SubtractHumanPose(pose, pose, reference);
}

void EvaluationCopyHumanPose(const HumanPose& source, HumanPose& destination, const HumanPoseMask& mask)
{
    // Only the argument order changes here: source first in the table, destination first in the
    // operation. Both are HumanPose references, so a swap of the two would be caught only by
    // const.
    CopyHumanPoseMasked(destination, source, mask);
}

// One function fills and clears the table, so that an entry added here is also taken back at
// clean-up. After a clear the entries are null.
void SetHumanPoseEvaluationFunctions(bool fill)
{
    HumanoidEvaluationFunctions& functions = Seam<HumanoidEvaluationFunctions>();
    functions.humanPoseFromCurveValues = fill ? &EvaluationPoseFromCurves : nullptr;
    functions.evaluateHumanoidRootMotion = fill ? &EvaluateHumanoidRootMotion : nullptr;
    functions.humanPoseFromReference = fill ? &HumanPoseFromReference : nullptr;
    functions.mirrorHumanPose = fill ? &MirrorHumanPose : nullptr;
    functions.subtractHumanPose = fill ? &EvaluationSubtractHumanPose : nullptr;
    functions.resetHumanPose = fill ? &ResetHumanPose : nullptr;
    functions.zeroHumanPose = fill ? &ZeroHumanPose : nullptr;
    functions.copyHumanPose = fill ? &EvaluationCopyHumanPose : nullptr;
    functions.accumulateHumanPose = fill ? &AccumulateHumanPose : nullptr;
    functions.finishHumanPoseAccumulation = fill ? &FinishHumanPoseAccumulation : nullptr;
    functions.applyHumanPoseMask = fill ? &ApplyHumanPoseMask : nullptr;
    functions.blendHumanPoseLayer = fill ? &BlendHumanPoseLayer : nullptr;
    functions.addHumanPoseLayer = fill ? &AddHumanPoseLayer : nullptr;
    functions.removeRootMotionBoneMotion = fill ? &RemoveRootMotionBoneMotion : nullptr;
}

// The static object ties both calls to the runtime's start-up and clean-up; its lambdas capture
// nothing, so they can serve as plain function pointers.
RuntimeInitializeAndCleanup s_HumanPoseEvaluationLifetime([](void*) { SetHumanPoseEvaluationFunctions(true); },
                                                          [](void*) { SetHumanPoseEvaluationFunctions(false); }, 0);
}
}
