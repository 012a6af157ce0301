/*
 * Walks strong references depth first by recursion, with the caller's set serving as both result
 * and visited mark.
 */
#include "Runtime/Serialize/CollectReferencedObjects.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Serialize/ReferenceRemap.h"

int32_t IDCollectorFunctor::GenerateInstanceID(int32_t instanceID, uint32_t metaFlags)
{
    if ((metaFlags & kStrongPPtrMask) == 0)
        return instanceID;
    Object* object = InstanceIDToObject(instanceID);
    if (object == nullptr)
        return instanceID;
    // Inserting before descending ends cycles: in A to B to A, the second A stops here. IDs
    // already in the caller's set are not followed either.
    if (!m_Collected.insert(instanceID).second)
        return instanceID;
    ReferenceRemap transfer(*this, false, 0);
    object->VirtualRedirectTransfer(transfer);
    return instanceID;
}

void CollectReferencedObjects(Object* object, std::set<int32_t>& collected)
{
    if (object == nullptr)
        return;
    IDCollectorFunctor functor(collected);
    // Passing the mask as the flags gets the root past the strong-reference test.
    functor.GenerateInstanceID(object->GetInstanceID(), kStrongPPtrMask);
}
