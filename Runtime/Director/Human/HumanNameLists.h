#pragma once
// The display names of the human rig, built once at the Animator's class
// initialisation and released at its clean-up: the muscle list (92: the 52
// body muscles, then the 20 finger muscles of the left hand and of the
// right) and the bone list (54: the 24 body bones, then the 15 finger bones
// of each hand), engine strings under the "Animation" label. Main thread.

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Allocator/MemoryMacros.h"

namespace kinovar
{
using HumanName = std::basic_string<char, std::char_traits<char>, StlAllocator<char, kMemAnimation>>;
using HumanNameList = std::vector<HumanName, StlAllocator<HumanName, kMemAnimation>>;

// "Left " or "Right ", then for index 0-19 the finger and its muscle
// ("Left Thumb 1 Stretched"); above 19 only the prefix.
HumanName FingerMuscleName(uint32_t index, bool left);
// The same prefix, then for index 0-14 the finger and its phalanx ("Right
// Little Distal"); above 14 only the prefix.
HumanName FingerBoneName(uint32_t index, bool left);

// Builds the muscle list, then the bone list (again: the same lists).
void BuildHumanNameLists();
// Releases the lists that exist; twice, or before a build, does nothing.
void ReleaseHumanNameLists();
// The lists, null while not built.
const HumanNameList* GetHumanMuscleNameList();
const HumanNameList* GetHumanBoneNameList();
}
