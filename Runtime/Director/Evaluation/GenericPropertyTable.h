#pragma once
// The generic property table: the 155 names a clip's root-motion, root,
// goal, muscle, finger and translation-DoF curves carry ("MotionT.x",
// "RootQ.w", "LeftFootT.y", "Spine Front-Back", "LeftHand.Thumb.Spread",
// "ChestTDOF.z"), composed from the human vocabulary (Human/HumanNames.h),
// with the CRC-32 of each name; the {index, hash} pairs sorted by hash. A
// clip's muscle constant names its curves by these indices (m_IndexArray).
//
// Indices: 0-6 motion T.x-Q.w, 7-13 root, 14-41 the goals left foot, right
// foot, left hand, right hand (T.x, T.y, T.z, Q.x, Q.y, Q.z, Q.w each),
// 42-93 the muscles, 94-113 and 114-133 the fingers of the left and right
// hand, 134-154 the translation degrees of freedom.
//
// Built once at run-time initialisation (which also publishes the look-up
// as the Animator property seam entry of Runtime/Animation/AnimatorSeams.h);
// read-only afterwards, from any thread.

#include <cstdint>

namespace kinovar
{
enum : uint32_t
{
    kGenericPropertyCount = 155,
    kGenericPropertyNameSize = 128,
    kMotionPropertyFirst = 0,
    kRootPropertyFirst = 7,
    kGoalPropertyFirst = 14,
    kMusclePropertyFirst = 42,
    kFingerPropertyFirst = 94,
    kTDoFPropertyFirst = 134,
};

struct GenericPropertyPair
{
    uint32_t index;
    uint32_t hash;
};

// Builds both arrays (again: the same result).
void BuildGenericPropertyTable();
// The name of index 0-154.
const char* GetGenericPropertyName(uint32_t index);
// The pairs in ascending unsigned hash order; kGenericPropertyCount of them.
const GenericPropertyPair* GetGenericPropertyPairs();
// The index of the name with that CRC-32, -1 when none.
int32_t FindGenericPropertyIndex(uint32_t hash);
}
