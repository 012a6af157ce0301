#pragma once
// Instance IDs name live or loadable objects: 0 is no object, negative IDs
// belong to objects created at run time (stepping down by 2 from -10),
// positive IDs to objects of serialized files (given by the persistent
// manager).

#include <cstdint>

typedef int32_t InstanceID;

enum : int32_t
{
    kInstanceIDNone = 0,
    // Keys the instance-ID table reserves for its empty and deleted buckets;
    // no object can be registered under them.
    kInstanceIDTableEmptyKey = -1,
    kInstanceIDTableDeletedKey = -2,
};
