#pragma once
// A captured pose replayed: the first output the node is given to prepare
// after a capture request is copied (values, mask, motion output and human
// poses as the constant's flags select), and every evaluation copies it out
// again, whatever the inputs do meanwhile.

#include "Runtime/Director/Playables/AnimationPlayable.h"

class AnimationPosePlayable : public AnimationPlayable
{
public:
    AnimationPosePlayable();
    ~AnimationPosePlayable() override;

    void ReleaseScriptingHandle() override;
    void AllocateMemory(const AnimationPlayableEvaluationConstant& constant) override;
    void PrepareEvaluation(const AnimationPlayableEvaluationConstant& constant, kinovar::AnimationPlayableOutput& output) override;
    void Evaluate(const AnimationPlayableEvaluationConstant& constant, const AnimationPlayableEvaluationInput& input,
                  kinovar::AnimationPlayableOutput& output) override;

    // The next preparation captures again.
    void RequestCapture()
    {
        m_CapturePending = true;
        AdvanceAnimationPreparationEpoch();
    }
    bool IsCapturePending() const { return m_CapturePending; }

private:
    void ReleasePose();

    kinovar::AnimationPlayableOutput* m_Pose;
    bool m_CapturePending;
};
