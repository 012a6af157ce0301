/*
 * Decides for a pair of shapes whether PhysX handles it and what it reports. The layer matrix, the
 * colliders' ignore lists or the no-collision bit can suppress the pair; otherwise its flags are
 * built from both shapes' filter words.
 */
#include "Runtime/Physics/PhysicsFilter.h"

#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsManager.h"

bool IsIgnoredColliderPair(const PxFilterData& filterData0, const PxFilterData& filterData1)
{
    const Collider* a = GetColliderFromFilterData(filterData0.word1, filterData0.word3);
    const Collider* b = GetColliderFromFilterData(filterData1.word1, filterData1.word3);
    return a != nullptr && b != nullptr && a->IsIgnoring(b);
}

PxFilterFlags PhysicsFilterShader(PxFilterObjectAttributes attributes0, PxFilterData filterData0,
                                  PxFilterObjectAttributes attributes1, PxFilterData filterData1,
                                  PxPairFlags& pairFlags, const void* constantBlock, uint32_t constantBlockSize)
{
    (void)constantBlock, (void)constantBlockSize;
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    const bool ignoreLayers =
        manager != nullptr && manager->IgnoreCollision(int32_t(filterData0.word0 & 0xFFu), int32_t(filterData1.word0 & 0xFFu));
    const bool ignorePair = IsIgnoredColliderPair(filterData0, filterData1);
    if ((filterData0.word2 & 0x10u) != 0 || ignoreLayers || ignorePair || (filterData1.word2 & 0x10u) != 0)
        return PxFilterFlags(PxFilterFlag::eSUPPRESS);
    // A report bit set on either shape is enough for the pair.
    uint16_t flags = uint16_t((filterData0.word0 | filterData1.word0) >> 8);
    if (!PxFilterObjectIsTrigger(attributes0) && !PxFilterObjectIsTrigger(attributes1))
        flags |= PxPairFlag::eSOLVE_CONTACT | PxPairFlag::eDETECT_DISCRETE_CONTACT;
    else
        flags |= PxPairFlag::eNOTIFY_TOUCH_FOUND | PxPairFlag::eNOTIFY_TOUCH_LOST;
    // Shifting by 2 lines one shape's continuous bits up with the other's kind bits. Words 6 and 1
    // give 6 >> 2 = 1, which meets the static bit, so CCD is on; words 6 and 2 share nothing.
    const uint32_t w0 = filterData0.word2, w1 = filterData1.word2;
    if (((w0 & (w1 >> 2)) | (w1 & (w0 >> 2))) & 0x3FF3u)
        flags |= PxPairFlag::eSOLVE_CONTACT | PxPairFlag::eDETECT_CCD_CONTACT;
    pairFlags = PxPairFlags(flags);
    return PxFilterFlags(PxFilterFlag::eDEFAULT);
}
