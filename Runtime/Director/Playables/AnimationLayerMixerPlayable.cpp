/*
 * Merges stacked animation layers, lowest port first, into one output. For a layer that takes
 * part, LayerInput derives the record its input is evaluated with, the input writes a result, the
 * layer's value mask trims it and the blend folds it into the running output. Results go to kept
 * outputs once AllocateMemory has built one per input, and otherwise to a shared scratch output.
 * The base class's ready flag guards the kept outputs: AllocateMemory sets it after building them,
 * and ReleaseScriptingHandle frees them while it is still set.
 */
#include "Runtime/Director/Playables/AnimationLayerMixerPlayable.h"

#include "Runtime/Director/Human/Human.h"
#include "Runtime/Director/Memory/MotionOutput.h"
#include "Runtime/Director/Memory/ValueArrayBlend.h"
#include "Runtime/Director/Playables/AnimationMixerPlayable.h"

namespace
{
constexpr uint32_t kLeftHandBit = 57;
constexpr uint32_t kRightHandBit = 58;

// The layer's human mask without the hands the avatar's human lacks.
kinovar::HumanPoseMask EffectiveHumanMask(const AnimationPlayableEvaluationConstant& constant, kinovar::HumanPoseMask mask)
{
    // Without an avatar or a human both hand bits are dropped. Bits are only cleared here, so a
    // hand the layer already excludes stays excluded.
    const kinovar::Human* human = constant.m_Avatar != nullptr ? constant.m_Avatar->m_Human.Get() : nullptr;
    if (human == nullptr || !human->m_HasLeftHand)
        mask.Set(kLeftHandBit, false);
    if (human == nullptr || !human->m_HasRightHand)
        mask.Set(kRightHandBit, false);
    return mask;
}
}

AnimationLayerMixerPlayable::AnimationLayerMixerPlayable()
    : m_LayerOutputs(kMemDynamicArray), m_LayerInfos(kMemDynamicArray), m_KeepLayerOutputs(true)
{
}

AnimationLayerMixerPlayable::~AnimationLayerMixerPlayable()
{
    ReleaseLayerOutputs();
}

void AnimationLayerMixerPlayable::ReleaseLayerOutputs()
{
    for (kinovar::AnimationPlayableOutput* output : m_LayerOutputs)
        kinovar::DestroyAnimationPlayableOutput(output, GetAllocator());
    // Emptying the list makes its size differ from any nonzero input count, so the next
    // AllocateMemory builds the outputs anew.
    m_LayerOutputs.clear();
}

bool AnimationLayerMixerPlayable::SetInputConnection(Playable* node, int32_t port)
{
    if (!AnimationPlayable::SetInputConnection(node, port))
        return false;
    // Evaluate indexes the infos by port, so they have to keep up with the input count. Going from
    // 2 to 4 inputs adds infos 2 and 3 as override layers without masks; infos 0 and 1 keep their
    // settings.
    if (m_LayerInfos.size() < size_t(GetInputCount()))
        m_LayerInfos.resize_initialized(size_t(GetInputCount()), LayerMixerLayerInfo());
    return true;
}

void AnimationLayerMixerPlayable::ReleaseScriptingHandle()
{
    // Has to precede the base call, which clears the flag tested here.
    if (IsMemoryReady())
        ReleaseLayerOutputs();
    AnimationPlayable::ReleaseScriptingHandle();
}

const LayerMixerLayerInfo& AnimationLayerMixerPlayable::GetLayerInfo(int32_t layer) const
{
    return m_LayerInfos[size_t(layer)];
}

LayerMixerLayerInfo& AnimationLayerMixerPlayable::GetLayerInfo(int32_t layer)
{
    return m_LayerInfos[size_t(layer)];
}

void AnimationLayerMixerPlayable::AllocateMemory(const AnimationPlayableEvaluationConstant& constant)
{
    // Once ready, further calls change nothing: switching keep-layer-outputs on takes effect here
    // only after the flag has been cleared.
    if (IsMemoryReady())
        return;
    if (m_KeepLayerOutputs)
    {
        const size_t count = size_t(GetInputCount());
        if (m_LayerOutputs.size() != count)
        {
            ReleaseLayerOutputs();
            for (size_t i = 0; i < count; ++i)
            {
                kinovar::AnimationPlayableOutput* output = kinovar::CreateAnimationPlayableOutput(
                    *constant.m_ValueArrayConstant, constant.m_RootMotion, constant.m_Humanoid, constant.m_SingleHumanPose,
                    GetAllocator());
                // LayerInput offers these values as reference values before the layer has ever
                // written them, so they start from the defaults.
                if (output != nullptr && constant.m_DefaultValues != nullptr)
                    kinovar::CopyValueArray(*constant.m_DefaultValues, *output->m_Values);
                // A failed creation is stored as null to keep index and port equal: if output 1 of
                // 3 fails, port 2 still finds its own at index 2.
                m_LayerOutputs.push_back(output);
            }
        }
    }
    SetMemoryReady(true);
}

AnimationPlayableEvaluationInput AnimationLayerMixerPlayable::LayerInput(const AnimationPlayableEvaluationInput& input,
                                                                         uint32_t layer) const
{
    AnimationPlayableEvaluationInput layerInput = input;
    const LayerMixerLayerInfo* info = layer < m_LayerInfos.size() ? &m_LayerInfos[layer] : nullptr;
    // Taken from the layer alone, so an additive flag received from a node above is not passed
    // down.
    layerInput.m_Additive = info != nullptr && info->m_Additive;
    if (info != nullptr && info->m_HumanPoseMask != nullptr)
        layerInput.m_HumanPoseMask = *info->m_HumanPoseMask;
    const bool kept = m_KeepLayerOutputs && IsMemoryReady() && layer < m_LayerOutputs.size() && m_LayerOutputs[layer] != nullptr;
    if (kept)
        layerInput.m_ReferenceValues = m_LayerOutputs[layer]->m_Values;
    return layerInput;
}

void AnimationLayerMixerPlayable::Evaluate(const AnimationPlayableEvaluationConstant& constant,
                                           const AnimationPlayableEvaluationInput& input,
                                           kinovar::AnimationPlayableOutput& output)
{
    const HumanoidEvaluationFunctions& human = Seam<HumanoidEvaluationFunctions>();
    // Comparing the counts catches an input added after AllocateMemory: with 2 outputs and 3
    // inputs, all layers use the scratch output.
    const bool kept = m_KeepLayerOutputs && IsMemoryReady() && m_LayerOutputs.size() == size_t(GetInputCount());
    if (GetInputCount() == 1)
    {
        AnimationPlayable* layer = GetAnimationInput(0);
        if (layer == nullptr)
        {
            kinovar::ClearValueArrayMask(*output.m_ValueMask);
            return;
        }
        const AnimationPlayableEvaluationInput layerInput = LayerInput(input, 0);
        layer->Evaluate(constant, layerInput, output);
        const LayerMixerLayerInfo* info = m_LayerInfos.empty() ? nullptr : &m_LayerInfos[0];
        // The input has written its own mask straight into the output, so the layer's mask can be
        // applied only now.
        if (info != nullptr && info->m_LayerValueMask != nullptr)
            kinovar::AndValueArrayMask(*output.m_ValueMask, *info->m_LayerValueMask);
        if (constant.m_Humanoid && output.m_HumanPose != nullptr && human.applyHumanPoseMask != nullptr)
            human.applyHumanPoseMask(*output.m_HumanPose, layerInput.m_HumanPoseMask);
        // Copied after masking, so the reference values of the next evaluation come from the
        // trimmed result.
        if (kept && m_LayerOutputs[0] != nullptr)
            kinovar::CopyAnimationPlayableOutput(output, *m_LayerOutputs[0], constant.m_RootMotion, constant.m_Humanoid,
                                                 layerInput.m_HumanPoseMask);
        return;
    }

    // While blending a set flag means "no layer wrote this yet".
    kinovar::FillValueArrayMask(*output.m_ValueMask, true);
    ResetAnimationOutputMotionAndPoses(constant, output);
    // Without kept outputs every layer evaluates into one scratch output.
    AnimationScratchOutput scratch(output, false, !kept);
    kinovar::AnimationPlayableOutput* shared = scratch.Get();
    for (int32_t i = 0; i < GetInputCount(); ++i)
    {
        AnimationPlayable* layer = GetAnimationInput(i);
        const float weight = GetInputWeight(i);
        kinovar::AnimationPlayableOutput* result = kept ? m_LayerOutputs[size_t(i)] : shared;
        // The negated comparison also skips a NaN weight. A skipped layer's kept output retains
        // what its last evaluation left there.
        if (layer == nullptr || !(weight > 0.0f) || result == nullptr)
            continue;
        const AnimationPlayableEvaluationInput layerInput = LayerInput(input, uint32_t(i));
        const LayerMixerLayerInfo& info = m_LayerInfos[size_t(i)];
        layer->Evaluate(constant, layerInput, *result);
        if (info.m_LayerValueMask != nullptr)
            kinovar::AndValueArrayMask(*result->m_ValueMask, *info.m_LayerValueMask);
        kinovar::BlendValueArrayLayer(*constant.m_DefaultValues, *result->m_Values, *result->m_ValueMask, info.m_Additive,
                                      *output.m_Values, *output.m_ValueMask, weight);
        // Additive layers leave the motion output alone, and an override layer contributes root
        // motion only if it is flagged as a root motion layer.
        if (!info.m_Additive && output.m_MotionOutput != nullptr && result->m_MotionOutput != nullptr)
            kinovar::MotionOutputBlend(*output.m_MotionOutput, *result->m_MotionOutput,
                                       constant.m_RootMotion && info.m_RootMotionLayer, constant.m_Humanoid,
                                       layerInput.m_HumanPoseMask, weight);
        if (constant.m_Humanoid && output.m_HumanPose != nullptr && result->m_HumanPose != nullptr)
        {
            const kinovar::HumanPoseMask mask = EffectiveHumanMask(constant, layerInput.m_HumanPoseMask);
            // A missing pose function skips just the pose step; values and motion have been
            // blended by then.
            auto blend = info.m_Additive ? human.addHumanPoseLayer : human.blendHumanPoseLayer;
            if (blend != nullptr)
            {
                blend(*output.m_HumanPose, *result->m_HumanPose, mask, weight);
                if (output.m_SecondHumanPose != nullptr && result->m_SecondHumanPose != nullptr &&
                    mask.Test(kinovar::kHumanPoseMaskRootBit))
                    blend(*output.m_SecondHumanPose, *result->m_SecondHumanPose, mask, weight);
            }
        }
    }
    // Restores the usual meaning, where a set flag marks a written value. If layers wrote the
    // first two of three values, the flags 0, 0, 1 become 1, 1, 0.
    kinovar::InvertValueArrayMask(*output.m_ValueMask);
}

void AnimationLayerMixerPlayable::CollectClipEvents(ClipEventRanges& ranges, float weight)
{
    // Masks and layers above do not reduce a layer's event weight: from weight 1, layers at 1 and
    // 0.5 pass on 1 and 0.5.
    CollectWeightedClipEvents(*this, ranges, weight);
}
