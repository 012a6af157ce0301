#pragma once
// What an animator reports of the state and clip it plays, as plain records
// shared with the managed side (the managed AnimatorStateInfo and
// AnimatorClipInfo have these layouts): the state's hashes, time, length,
// speeds, tag and loop flag; the clip's instance ID and its weight.

#include <cstdint>

struct AnimatorStateInfo
{
    int32_t shortNameHash = 0;
    int32_t nameHash = 0;      // the state's path hash
    int32_t fullPathHash = 0;
    float normalizedTime = 0.0f;
    float length = 0.0f;
    float speed = 0.0f;
    float speedMultiplier = 0.0f;
    int32_t tagHash = 0;
    int32_t loop = 0;          // non-zero: looping
};
static_assert(sizeof(AnimatorStateInfo) == 36, "shared with the managed record");

struct AnimatorClipInfo
{
    int32_t clipInstanceID = 0;
    float weight = 0.0f;
};
static_assert(sizeof(AnimatorClipInfo) == 8, "shared with the managed record");

// The clip information as scripts see it: the clip's instance ID only when
// the clip can be found or loaded (else 0), the weight as it is. Main thread.
AnimatorClipInfo CopyAnimatorClipInfoToScripting(const AnimatorClipInfo& info);
