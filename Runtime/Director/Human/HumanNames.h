#pragma once
// The human vocabulary, written once for every table that names humanoid
// properties (the generic property table, the Animator's name lists): the
// 24 human bones, the 52 body muscles, the 5 fingers, their 3 phalanges and
// their 4 muscles, by index; and the bones the seven translation degrees of
// freedom move. The name accessors take an index in range.

#include <cstdint>

namespace kinovar
{
enum : uint32_t
{
    kHumanMuscleCount = 52,
    kFingerCount = 5,
    kPhalanxCount = 3,
    kFingerMuscleCount = 4,
    kTranslationDoFCount = 7,
};

const char* BoneName(uint32_t bone);
const char* MuscleName(uint32_t muscle);
const char* FingerName(uint32_t finger);
const char* PhalanxName(uint32_t phalanx);
const char* FingerMuscleName(uint32_t muscle);
// The bone translation degree of freedom i moves (7, 8, 9, 1, 2, 11, 12), -1
// for any other i.
int32_t TranslationDoFBone(int32_t i);
}
