/*
 * Builds two lists of display names, body entries first, then the fingers of the left hand and of
 * the right, and holds them in two static pointers. A build releases the former lists first, so a
 * pointer taken from a getter is stale after a rebuild or a release. Finger names are composed
 * from a hand prefix and the tables of HumanNames.h.
 */
#include "Runtime/Director/Human/HumanNameLists.h"

#include "Runtime/Director/Human/Human.h"
#include "Runtime/Director/Human/HumanNames.h"

namespace kinovar
{
namespace
{
HumanNameList* s_MuscleNames = nullptr;
HumanNameList* s_BoneNames = nullptr;

constexpr uint32_t kHandMuscleCount = kFingerCount * kFingerMuscleCount;
constexpr uint32_t kHandBoneNameCount = kFingerCount * kPhalanxCount;

HumanName HandPrefix(bool left)
{
    return left ? HumanName("Left ") : HumanName("Right ");
}

void ReleaseList(HumanNameList*& list)
{
    if (list == nullptr)
        return;
    TAVIX_DELETE(list, kMemAnimation);
    // The pointer comes in by reference, so this null reaches the static and makes a second
    // release harmless.
    list = nullptr;
}
}

HumanName FingerMuscleName(uint32_t index, bool left)
{
    HumanName name = HandPrefix(left);
    if (index < kHandMuscleCount)
    {
        // Quotient and remainder split the flat index: 7 gives finger 7 / 4 = 1 and muscle 7 % 4 =
        // 3, "Index 3 Stretched".
        name += FingerName(index / kFingerMuscleCount);
        name += ' ';
        name += FingerMuscleName(index % kFingerMuscleCount);
    }
    return name;
}

HumanName FingerBoneName(uint32_t index, bool left)
{
    HumanName name = HandPrefix(left);
    if (index < kHandBoneNameCount)
    {
        name += FingerName(index / kPhalanxCount);
        name += ' ';
        name += PhalanxName(index % kPhalanxCount);
    }
    return name;
}

void BuildHumanNameLists()
{
    ReleaseHumanNameLists();
    s_MuscleNames = TAVIX_NEW(HumanNameList, kMemAnimation)();
    s_MuscleNames->reserve(kHumanMuscleCount + 2 * kHandMuscleCount);
    for (uint32_t k = 0; k < kHumanMuscleCount; ++k)
        s_MuscleNames->emplace_back(MuscleName(k));
    // Left goes first, so finger muscle k sits at 52 + k for the left hand and at 72 + k for the
    // right.
    for (bool left : {true, false})
        for (uint32_t k = 0; k < kHandMuscleCount; ++k)
            s_MuscleNames->push_back(FingerMuscleName(k, left));

    s_BoneNames = TAVIX_NEW(HumanNameList, kMemAnimation)();
    s_BoneNames->reserve(kHumanBoneCount + 2 * kHandBoneNameCount);
    for (uint32_t k = 0; k < kHumanBoneCount; ++k)
        s_BoneNames->emplace_back(BoneName(k));
    for (bool left : {true, false})
        for (uint32_t k = 0; k < kHandBoneNameCount; ++k)
            s_BoneNames->push_back(FingerBoneName(k, left));
}

void ReleaseHumanNameLists()
{
    ReleaseList(s_MuscleNames);
    ReleaseList(s_BoneNames);
}

const HumanNameList* GetHumanMuscleNameList()
{
    return s_MuscleNames;
}

const HumanNameList* GetHumanBoneNameList()
{
    return s_BoneNames;
}
}
