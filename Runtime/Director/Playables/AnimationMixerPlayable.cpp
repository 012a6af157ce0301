/*
 * Mixes inputs by weight in two passes over the ports. The first pass counts the inputs that
 * matter and settles the cases of none and of one at full weight. The second clears the sums, adds
 * each weighted input either directly or by way of a scratch output, and then finishes the values,
 * motion and poses. Clearing, adding and finishing must stay in that order, because the output
 * itself holds the running sums.
 */
#include "Runtime/Director/Playables/AnimationMixerPlayable.h"

#include <optional>

#include "Runtime/Director/Memory/MotionOutput.h"
#include "Runtime/Director/Memory/ValueArrayBlend.h"

void CollectWeightedClipEvents(const AnimationPlayable& node, ClipEventRanges& ranges, float weight)
{
    for (int32_t i = 0; i < node.GetInputCount(); ++i)
    {
        // Inputs of weight 0 are called too, with a weight of 0, so leaving out silent events is
        // up to the receiver.
        if (AnimationPlayable* input = node.GetAnimationInput(i))
            input->CollectClipEvents(ranges, weight * node.GetInputWeight(i));
    }
}

void AnimationMixerPlayable::CollectClipEvents(ClipEventRanges& ranges, float weight)
{
    CollectWeightedClipEvents(*this, ranges, weight);
}

void AnimationMixerPlayable::Evaluate(const AnimationPlayableEvaluationConstant& constant,
                                      const AnimationPlayableEvaluationInput& input, kinovar::AnimationPlayableOutput& output)
{
    // The weighted inputs, in port order (counted first: no list is kept).
    int32_t weighted = 0;
    // Holds the first weighted input, which is the sole one if the count ends at 1.
    AnimationPlayable* only = nullptr;
    float onlyWeight = 0.0f;
    for (int32_t i = 0; i < GetInputCount(); ++i)
    {
        AnimationPlayable* node = GetAnimationInput(i);
        const float weight = GetInputWeight(i);
        if (node == nullptr || !(weight > 0.0f))
            continue;
        if (weighted++ == 0)
        {
            only = node;
            onlyWeight = weight;
        }
    }
    if (weighted == 0)
    {
        kinovar::ClearValueArrayMask(*output.m_ValueMask);
        ResetAnimationOutputMotionAndPoses(constant, output);
        return;
    }
    // The comparison is exact on purpose: a lone input at 0.75 has to take the long way, where the
    // defaults supply the remaining 0.25.
    if (weighted == 1 && onlyWeight == 1.0f)
    {
        only->Evaluate(constant, input, output);
        return;
    }

    const bool motion = (constant.m_RootMotion || constant.m_Humanoid) && output.m_MotionOutput != nullptr;
    const HumanoidEvaluationFunctions& human = Seam<HumanoidEvaluationFunctions>();
    // Zeroing, adding and finishing depend on each other, so poses are mixed only if all three
    // functions are present.
    const bool poses = constant.m_Humanoid && output.m_HumanPose != nullptr && human.zeroHumanPose != nullptr &&
                       human.accumulateHumanPose != nullptr && human.finishHumanPoseAccumulation != nullptr;
    kinovar::ClearValueArrayMask(*output.m_ValueMask);
    if (motion)
        kinovar::MotionOutputClearForAdd(*output.m_MotionOutput);
    if (poses)
    {
        human.zeroHumanPose(*output.m_HumanPose);
        if (output.m_SecondHumanPose != nullptr)
            human.zeroHumanPose(*output.m_SecondHumanPose);
    }
    // Inputs that can add themselves into the sum do (clip nodes, mostly);
    // the others evaluate into one scratch output, made at the first of
    // them, and are added from there.
    AnimationScratchWeights weightBlock(*output.m_Values);
    kinovar::ValueArrayWeight* weights = weightBlock.Get();
    std::optional<AnimationScratchOutput> scratch;
    float total = 0.0f;
    for (int32_t i = 0; weights != nullptr && i < GetInputCount(); ++i)
    {
        AnimationPlayable* node = GetAnimationInput(i);
        const float weight = GetInputWeight(i);
        if (node == nullptr || !(weight > 0.0f))
            continue;
        // AccumulateWeighted receives neither a motion output nor poses, so it is tried only when
        // neither is wanted. A false result sends the node through the scratch output.
        if (!motion && !poses &&
            node->AccumulateWeighted(constant, input, *output.m_Values, *weights, *output.m_ValueMask, weight))
        {
            total += weight;
            continue;
        }
        if (!scratch)
            scratch.emplace(output, false);
        kinovar::AnimationPlayableOutput* each = scratch->Get();
        // Ends the adding, but the finishing steps below still run on what has been summed so far.
        if (each == nullptr)
            break;
        node->Evaluate(constant, input, *each);
        kinovar::AccumulateValueArray(*output.m_Values, *weights, *output.m_ValueMask, *each->m_Values, *each->m_ValueMask,
                                      weight);
        if (motion && each->m_MotionOutput != nullptr)
            kinovar::MotionOutputAdd(*output.m_MotionOutput, *each->m_MotionOutput, constant.m_RootMotion, constant.m_Humanoid,
                                     input.m_HumanPoseMask, weight);
        if (poses && each->m_HumanPose != nullptr)
        {
            human.accumulateHumanPose(*output.m_HumanPose, *each->m_HumanPose, weight);
            if (output.m_SecondHumanPose != nullptr && each->m_SecondHumanPose != nullptr)
                human.accumulateHumanPose(*output.m_SecondHumanPose, *each->m_SecondHumanPose, weight);
        }
        total += weight;
    }
    // Completion goes by each value's own summed weight. With inputs at 0.5 and 0.25, a value both
    // wrote takes 0.25 from the defaults, and one only the second wrote takes 0.75. Motion and
    // poses use the common total instead.
    if (weights != nullptr)
        kinovar::FinishValueArrayAccumulation(*output.m_Values, *output.m_ValueMask, *weights, constant.m_DefaultValues);
    if (motion)
        kinovar::MotionOutputNormalize(*output.m_MotionOutput, constant.m_RootMotion, constant.m_Humanoid,
                                       input.m_HumanPoseMask, total);
    if (poses)
    {
        human.finishHumanPoseAccumulation(*output.m_HumanPose, total);
        if (output.m_SecondHumanPose != nullptr)
            human.finishHumanPoseAccumulation(*output.m_SecondHumanPose, total);
    }
}
