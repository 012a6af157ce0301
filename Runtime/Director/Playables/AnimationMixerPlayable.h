#pragma once
// The weighted mixer: the inputs of weight above 0 accumulated with their
// weights, every written value of total weight below 1 completed with the
// defaults (the sum is not divided by the total), rotations normalized,
// values no input wrote left unwritten. One input at weight exactly 1 is
// evaluated straight into the output; none resets the output.

#include "Runtime/Director/Playables/AnimationPlayable.h"

class AnimationMixerPlayable : public AnimationPlayable
{
public:
    void Evaluate(const AnimationPlayableEvaluationConstant& constant, const AnimationPlayableEvaluationInput& input,
                  kinovar::AnimationPlayableOutput& output) override;
    void CollectClipEvents(ClipEventRanges& ranges, float weight) override;
};

// Mixers pass weight x input weight on to their inputs' events.
void CollectWeightedClipEvents(const AnimationPlayable& node, ClipEventRanges& ranges, float weight);
