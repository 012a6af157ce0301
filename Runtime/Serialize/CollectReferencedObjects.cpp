#include "Runtime/Serialize/CollectReferencedObjects.h"

#include "Runtime/Serialize/PPtrResolver.h"
#include "Runtime/Serialize/ReferenceRemap.h"

int32_t IDCollectorFunctor::GenerateInstanceID(int32_t instanceID, uint32_t metaFlags)
{
    if ((metaFlags & kStrongPPtrMask) == 0)
        return instanceID;
    Object* object = InstanceIDToObject(instanceID);
    if (object == nullptr)
        return instanceID;
    if (!m_Collected.insert(instanceID).second)
        return instanceID;
    const PPtrResolver& resolver = GetPPtrResolver();
    if (resolver.transferReferenceRemap != nullptr)
    {
        ReferenceRemap transfer(*this, false, 0);
        resolver.transferReferenceRemap(*object, transfer);
    }
    return instanceID;
}

void CollectReferencedObjects(Object* object, std::set<int32_t>& collected)
{
    IDCollectorFunctor functor(collected);
    functor.GenerateInstanceID(ObjectToInstanceID(object), kStrongPPtrMask);
}
