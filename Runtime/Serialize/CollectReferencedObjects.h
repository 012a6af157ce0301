#pragma once
// Collection of everything an object references through references marked
// kStrongPPtrMask (loading targets that are not in memory). Main thread.

#include <cstdint>
#include <set>

#include "Runtime/Serialize/GenerateIDFunctor.h"

class Object;

class IDCollectorFunctor : public GenerateIDFunctor
{
public:
    explicit IDCollectorFunctor(std::set<int32_t>& collected) : m_Collected(collected) {}
    // Follows a strong reference once: adds its ID and collects from its
    // target. Returns the ID unchanged.
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t metaFlags) override;

private:
    std::set<int32_t>& m_Collected;
};

// Adds the object's instance ID and, recursively, the IDs of every object
// reachable through strong references.
void CollectReferencedObjects(Object* object, std::set<int32_t>& collected);
