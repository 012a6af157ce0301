#pragma once
// What the reference-remap transfer calls for every reference it visits.

#include <cstdint>

class GenerateIDFunctor
{
public:
    // Returns the instance ID to store in place of the visited one (stored
    // only when the remap context writes back).
    virtual int32_t GenerateInstanceID(int32_t instanceID, uint32_t metaFlags) = 0;
    virtual ~GenerateIDFunctor() {}
};
