/*
 * Composes the generic property names in index order, hashes them and keeps {index, hash} pairs
 * sorted by hash. The initialise callback builds the table and then publishes the hash look-up in
 * the Animator seam; cleanup withdraws it. A name's position in the name array is its index, so
 * the order of the build loops is the layout that users of the indices depend on.
 */
#include "Runtime/Director/Evaluation/GenericPropertyTable.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Runtime/Animation/AnimatorSeams.h"
#include "Runtime/Director/Human/HumanNames.h"
#include "Runtime/Utilities/Crc32.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

namespace kinovar
{
namespace
{
char s_Names[kGenericPropertyCount][kGenericPropertyNameSize];
GenericPropertyPair s_Pairs[kGenericPropertyCount];
bool s_Built = false;

// Name i of the table, from two or three parts, truncated at 127 characters.
void SetGenericPropertyName(uint32_t i, const char* a, const char* b, const char* c = "")
{
    std::snprintf(s_Names[i], kGenericPropertyNameSize, "%s%s%s", a, b, c);
}

const char* const kTransformParts[7] = {"T.x", "T.y", "T.z", "Q.x", "Q.y", "Q.z", "Q.w"};
// Part p of goal g has index 14 + 7g + p: Q.x of the right foot is 14 + 7 + 3 = 24.
const uint32_t kGoalBones[4] = {5, 6, 17, 18};

void InitializeGenericPropertyTable(void*)
{
    BuildGenericPropertyTable();
    Seam<AnimatorSeams>().findAnimatorPropertyIndex = &FindGenericPropertyIndex;
}

// Leaves the entry alone if another function has replaced it; the table itself stays built.
void CleanupGenericPropertyTable(void*)
{
    if (Seam<AnimatorSeams>().findAnimatorPropertyIndex == &FindGenericPropertyIndex)
        Seam<AnimatorSeams>().findAnimatorPropertyIndex = nullptr;
}

RuntimeInitializeAndCleanup s_GenericPropertyTableLifetime(&InitializeGenericPropertyTable, &CleanupGenericPropertyTable, 0);
}

void BuildGenericPropertyTable()
{
    // The loops must fill exactly kGenericPropertyCount names: 7 + 7 + 28 + 52 + 40 + 21 = 155.
    uint32_t i = 0;
    for (const char* part : kTransformParts)
        SetGenericPropertyName(i++, "Motion", part);
    for (const char* part : kTransformParts)
        SetGenericPropertyName(i++, "Root", part);
    for (uint32_t bone : kGoalBones)
    {
        for (const char* part : kTransformParts)
            SetGenericPropertyName(i++, BoneName(bone), part);
    }
    for (uint32_t muscle = 0; muscle < kHumanMuscleCount; ++muscle)
        SetGenericPropertyName(i++, MuscleName(muscle), "");
    for (const char* hand : {"LeftHand.", "RightHand."})
    {
        for (uint32_t finger = 0; finger < kFingerCount; ++finger)
        {
            for (uint32_t muscle = 0; muscle < kFingerMuscleCount; ++muscle)
            {
                char name[kGenericPropertyNameSize];
                // With the dot the name has four parts, one more than the setter takes, so the
                // prefix is joined first.
                std::snprintf(name, sizeof(name), "%s%s.", hand, FingerName(finger));
                SetGenericPropertyName(i++, name, FingerMuscleName(muscle));
            }
        }
    }
    for (int32_t dof = 0; dof < int32_t(kTranslationDoFCount); ++dof)
    {
        for (const char* axis : {".x", ".y", ".z"})
            SetGenericPropertyName(i++, BoneName(uint32_t(TranslationDoFBone(dof))), "TDOF", axis);
    }
    // The pair carries its index because sorting moves it away from that position.
    for (uint32_t index = 0; index < kGenericPropertyCount; ++index)
        s_Pairs[index] = {index, ComputeCrc32(s_Names[index], std::strlen(s_Names[index]))};
    std::sort(s_Pairs, s_Pairs + kGenericPropertyCount,
              [](const GenericPropertyPair& a, const GenericPropertyPair& b) { return a.hash < b.hash; });
    s_Built = true;
}

const char* GetGenericPropertyName(uint32_t index)
{
    return index < kGenericPropertyCount ? s_Names[index] : "";
}

const GenericPropertyPair* GetGenericPropertyPairs()
{
    return s_Pairs;
}

int32_t FindGenericPropertyIndex(uint32_t hash)
{
    // Before the build the pairs are all {0, 0}, and a hash of 0 would match index 0.
    if (!s_Built)
        return -1;
    for (const GenericPropertyPair& pair : s_Pairs)
    {
        if (pair.hash == hash)
            return int32_t(pair.index);
    }
    return -1;
}
}
