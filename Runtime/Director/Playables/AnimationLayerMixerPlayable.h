#pragma once
// The layer mixer: each input is a layer evaluated on its own and blended
// over the layers below it with its weight, in port order: an override
// layer moves the values toward its own (replacing them from weight 1 on),
// an additive layer adds its weighted values; a layer writes only the values
// its value mask admits, and a value no layer below wrote starts from the
// default. Motion outputs blend for override layers; human poses through
// the layer's human pose mask. A single input is evaluated straight into
// the output whatever its weight. With keep-layer-outputs each layer
// evaluates into an output of its own, kept between frames (its values are
// the layer's reference values).

#include "Runtime/Director/Playables/AnimationPlayable.h"

struct LayerMixerLayerInfo
{
    bool m_RootMotionLayer = false;
    bool m_Additive = false;
    const kinovar::ValueArrayMask* m_LayerValueMask = nullptr;
    // Null: the evaluation input's mask.
    const kinovar::HumanPoseMask* m_HumanPoseMask = nullptr;
};

class AnimationLayerMixerPlayable : public AnimationPlayable
{
public:
    AnimationLayerMixerPlayable();
    ~AnimationLayerMixerPlayable() override;

    // A connected input grows the layer infos to the input count.
    bool SetInputConnection(Playable* node, int32_t port) override;
    void ReleaseScriptingHandle() override;

    void AllocateMemory(const AnimationPlayableEvaluationConstant& constant) override;
    void Evaluate(const AnimationPlayableEvaluationConstant& constant, const AnimationPlayableEvaluationInput& input,
                  kinovar::AnimationPlayableOutput& output) override;
    void CollectClipEvents(ClipEventRanges& ranges, float weight) override;

    // ---- Appended operations ----
    virtual const LayerMixerLayerInfo& GetLayerInfo(int32_t layer) const;
    virtual LayerMixerLayerInfo& GetLayerInfo(int32_t layer);

    void SetKeepLayerOutputs(bool keep) { m_KeepLayerOutputs = keep; }
    bool GetKeepLayerOutputs() const { return m_KeepLayerOutputs; }
    uint32_t GetLayerOutputCount() const { return uint32_t(m_LayerOutputs.size()); }
    kinovar::AnimationPlayableOutput* GetLayerOutput(uint32_t layer) const { return m_LayerOutputs[layer]; }

private:
    void ReleaseLayerOutputs();
    // The record layer i is evaluated with.
    AnimationPlayableEvaluationInput LayerInput(const AnimationPlayableEvaluationInput& input, uint32_t layer) const;

    dynamic_array<kinovar::AnimationPlayableOutput*> m_LayerOutputs;
    dynamic_array<LayerMixerLayerInfo> m_LayerInfos;
    bool m_KeepLayerOutputs;
};
