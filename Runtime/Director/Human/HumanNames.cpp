/*
 * Fixed name tables with accessors that return pointers to string literals, so callers own nothing
 * and may keep the pointers. The name accessors index without a check, while the translation
 * lookup answers -1 outside its range. The order of the entries is a contract: pose and muscle
 * code addresses bones and muscles by position, so moving a row changes behaviour and not just
 * text.
 */
#include "Runtime/Director/Human/HumanNames.h"

#include "Runtime/Director/Human/Human.h"

namespace kinovar
{
namespace
{
const char* const kBoneNames[kHumanBoneCount] = {
    "Hips",         "LeftUpperLeg",  "RightUpperLeg", "LeftLowerLeg", "RightLowerLeg", "LeftFoot",
    "RightFoot",    "Spine",         "Chest",         "Neck",         "Head",          "LeftShoulder",
    "RightShoulder", "LeftUpperArm", "RightUpperArm", "LeftLowerArm", "RightLowerArm", "LeftHand",
    "RightHand",    "LeftToes",      "RightToes",     "LeftEye",      "RightEye",      "Jaw",
};

// Muscles 0-17 are the trunk, head, eyes and jaw, 18-25 the left leg, 26-33 the right leg, 34-42
// the left arm and 43-51 the right arm. Both sides list their muscles in the same order, which
// lets MirrorHumanPose swap them by a fixed offset.
const char* const kMuscleNames[kHumanMuscleCount] = {
    "Spine Front-Back",
    "Spine Left-Right",
    "Spine Twist Left-Right",
    "Chest Front-Back",
    "Chest Left-Right",
    "Chest Twist Left-Right",
    "Neck Nod Down-Up",
    "Neck Tilt Left-Right",
    "Neck Turn Left-Right",
    "Head Nod Down-Up",
    "Head Tilt Left-Right",
    "Head Turn Left-Right",
    "Left Eye Down-Up",
    "Left Eye In-Out",
    "Right Eye Down-Up",
    "Right Eye In-Out",
    "Jaw Close",
    "Jaw Left-Right",
    "Left Upper Leg Front-Back",
    "Left Upper Leg In-Out",
    "Left Upper Leg Twist In-Out",
    "Left Lower Leg Stretch",
    "Left Lower Leg Twist In-Out",
    "Left Foot Up-Down",
    "Left Foot Twist In-Out",
    "Left Toes Up-Down",
    "Right Upper Leg Front-Back",
    "Right Upper Leg In-Out",
    "Right Upper Leg Twist In-Out",
    "Right Lower Leg Stretch",
    "Right Lower Leg Twist In-Out",
    "Right Foot Up-Down",
    "Right Foot Twist In-Out",
    "Right Toes Up-Down",
    "Left Shoulder Down-Up",
    "Left Shoulder Front-Back",
    "Left Arm Down-Up",
    "Left Arm Front-Back",
    "Left Arm Twist In-Out",
    "Left Forearm Stretch",
    "Left Forearm Twist In-Out",
    "Left Hand Down-Up",
    "Left Hand In-Out",
    "Right Shoulder Down-Up",
    "Right Shoulder Front-Back",
    "Right Arm Down-Up",
    "Right Arm Front-Back",
    "Right Arm Twist In-Out",
    "Right Forearm Stretch",
    "Right Forearm Twist In-Out",
    "Right Hand Down-Up",
    "Right Hand In-Out",
};

const char* const kFingerNames[kFingerCount] = {"Thumb", "Index", "Middle", "Ring", "Little"};
const char* const kPhalanxNames[kPhalanxCount] = {"Proximal", "Intermediate", "Distal"};
const char* const kFingerMuscleNames[kFingerMuscleCount] = {"1 Stretched", "Spread", "2 Stretched", "3 Stretched"};
// Indices into kBoneNames: spine, chest, neck, then the upper legs and the shoulders as left and
// right pairs. MirrorHumanPose swaps entries 3 with 4 and 5 with 6 on the strength of this order.
const int32_t kTranslationDoFBones[kTranslationDoFCount] = {7, 8, 9, 1, 2, 11, 12};
}

const char* BoneName(uint32_t bone)
{
    return kBoneNames[bone];
}

const char* MuscleName(uint32_t muscle)
{
    return kMuscleNames[muscle];
}

const char* FingerName(uint32_t finger)
{
    return kFingerNames[finger];
}

const char* PhalanxName(uint32_t phalanx)
{
    return kPhalanxNames[phalanx];
}

const char* FingerMuscleName(uint32_t muscle)
{
    return kFingerMuscleNames[muscle];
}

int32_t TranslationDoFBone(int32_t i)
{
    // The sign is tested before the table is read, so a negative i yields -1 as well.
    return i >= 0 && i < int32_t(kTranslationDoFCount) ? kTranslationDoFBones[i] : -1;
}
}
