#include "Runtime/BaseClasses/ConsistencyCheckBatch.h"

#include <algorithm>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/BaseObject.h"

namespace
{
int s_OpenBatches = 0;
// Usually empty: only corrupt data makes the checks remove objects.
std::vector<Object*, StlAllocator<Object*, kMemBaseObject>> s_SetAside;
}

ConsistencyCheckBatch::ConsistencyCheckBatch()
{
    ++s_OpenBatches;
}

ConsistencyCheckBatch::~ConsistencyCheckBatch()
{
    if (--s_OpenBatches > 0)
        return;
    // Destroying one may not set aside another (no batch is open now), but
    // take the list first all the same.
    std::vector<Object*, StlAllocator<Object*, kMemBaseObject>> setAside;
    setAside.swap(s_SetAside);
    for (Object* object : setAside)
        Object::DestroySingleObject(object);
}

bool IsConsistencyCheckBatchOpen()
{
    return s_OpenBatches > 0;
}

void DestroyObjectAfterConsistencyChecks(Object* object)
{
    if (object == nullptr)
        return;
    if (s_OpenBatches == 0)
    {
        Object::DestroySingleObject(object);
        return;
    }
    if (!IsObjectAwaitingDestruction(object))
        s_SetAside.push_back(object);
}

bool IsObjectAwaitingDestruction(const Object* object)
{
    return object != nullptr && std::find(s_SetAside.begin(), s_SetAside.end(), object) != s_SetAside.end();
}
