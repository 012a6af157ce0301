#pragma once
// The simulation filter shader and the simulation event callback.
//
// The filter shader decides every pair of shapes (during the step, on the
// thread running it; it must only read): suppressed or killed pairs make no
// contacts; the pair flags say what is solved and reported. It is asked
// again for every touching pair at the end of each step, and a pair is
// decided anew when a shape's filter data or flags change.
//
// Reports come from comparing each step's touching shape pairs with the
// previous step's: found, persists, lost. A pair needs a non-kinematic
// dynamic actor on one side. They reach the callback inside
// PxScene::fetchResults on the fetching thread: first onTrigger with every
// trigger pair, then onContact once per contact pair; lost pairs before the
// others, each group in the order the pairs were first found. A shape
// detached or released while touching is reported lost at the next fetch
// with its removed-shape flag (and its actor's deleted flag when the actor
// was released).

#include <cstdint>

#include "Runtime/Platform/PhysX/PxTypes.h"

class PxShape;
class PxActor;
class PxRigidActor;
class PxConstraint;

struct PxFilterObjectType
{
    enum Enum : uint32_t
    {
        eRIGID_STATIC = 0,
        eRIGID_DYNAMIC = 1,
    };
};

struct PxFilterObjectFlag
{
    enum Enum : uint32_t
    {
        eKINEMATIC = 1 << 4,
        eTRIGGER = 1 << 5,
    };
};
typedef uint32_t PxFilterObjectAttributes;

inline bool PxFilterObjectIsTrigger(PxFilterObjectAttributes attributes)
{
    return (attributes & PxFilterObjectFlag::eTRIGGER) != 0;
}
inline bool PxFilterObjectIsKinematic(PxFilterObjectAttributes attributes)
{
    return (attributes & PxFilterObjectFlag::eKINEMATIC) != 0;
}

struct PxFilterFlag
{
    enum Enum : uint16_t
    {
        eKILL = 1 << 0,
        eSUPPRESS = 1 << 1,
        eCALLBACK = 1 << 2,
        eDEFAULT = 0,
    };
};
typedef PxFlags<PxFilterFlag::Enum, uint16_t> PxFilterFlags;

struct PxPairFlag
{
    enum Enum : uint16_t
    {
        eSOLVE_CONTACT = 1 << 0,
        eMODIFY_CONTACTS = 1 << 1,
        eNOTIFY_TOUCH_FOUND = 1 << 2,
        eNOTIFY_TOUCH_PERSISTS = 1 << 3,
        eNOTIFY_TOUCH_LOST = 1 << 4,
        eNOTIFY_TOUCH_CCD = 1 << 5,
        eNOTIFY_THRESHOLD_FORCE_FOUND = 1 << 6,
        eNOTIFY_THRESHOLD_FORCE_PERSISTS = 1 << 7,
        eNOTIFY_THRESHOLD_FORCE_LOST = 1 << 8,
        eNOTIFY_CONTACT_POINTS = 1 << 9,
        eDETECT_DISCRETE_CONTACT = 1 << 10,
        eDETECT_CCD_CONTACT = 1 << 11,
        ePRE_SOLVER_VELOCITY = 1 << 12,
        ePOST_SOLVER_VELOCITY = 1 << 13,
        eCONTACT_EVENT_POSE = 1 << 14,
        eCONTACT_DEFAULT = eSOLVE_CONTACT | eDETECT_DISCRETE_CONTACT,
        eTRIGGER_DEFAULT = eNOTIFY_TOUCH_FOUND | eNOTIFY_TOUCH_LOST | eDETECT_DISCRETE_CONTACT,
    };
};
typedef PxFlags<PxPairFlag::Enum, uint16_t> PxPairFlags;

typedef PxFilterFlags (*PxSimulationFilterShader)(PxFilterObjectAttributes attributes0, PxFilterData filterData0,
                                                   PxFilterObjectAttributes attributes1, PxFilterData filterData1,
                                                   PxPairFlags& pairFlags, const void* constantBlock,
                                                   uint32_t constantBlockSize);

// Solves every pair, reports nothing (triggers: found and lost).
PxFilterFlags PxDefaultSimulationFilterShader(PxFilterObjectAttributes attributes0, PxFilterData filterData0,
                                              PxFilterObjectAttributes attributes1, PxFilterData filterData1,
                                              PxPairFlags& pairFlags, const void* constantBlock,
                                              uint32_t constantBlockSize);

struct PxContactPairHeaderFlag
{
    enum Enum : uint16_t
    {
        eDELETED_ACTOR_0 = 1 << 0,
        eDELETED_ACTOR_1 = 1 << 1,
    };
};
typedef PxFlags<PxContactPairHeaderFlag::Enum, uint16_t> PxContactPairHeaderFlags;

struct PxContactPairHeader
{
    PxRigidActor* actors[2] = {nullptr, nullptr};
    PxContactPairHeaderFlags flags;
};

struct PxContactPairFlag
{
    enum Enum : uint16_t
    {
        eREMOVED_SHAPE_0 = 1 << 0,
        eREMOVED_SHAPE_1 = 1 << 1,
        eACTOR_PAIR_HAS_FIRST_TOUCH = 1 << 2,
        eACTOR_PAIR_LOST_TOUCH = 1 << 3,
        eINTERNAL_HAS_IMPULSES = 1 << 4,
    };
};
typedef PxFlags<PxContactPairFlag::Enum, uint16_t> PxContactPairFlags;

// One contact point: the normal points from shape 1 to shape 0; impulse is
// the impulse applied along the normal at the point (a vector).
struct PxContactPairPoint
{
    PxVec3 position;
    float separation = 0.0f;
    PxVec3 normal;
    uint32_t internalFaceIndex0 = 0;
    PxVec3 impulse;
    uint32_t internalFaceIndex1 = 0;
};

struct PxContactPair
{
    PxShape* shapes[2] = {nullptr, nullptr};
    uint16_t contactCount = 0;
    PxContactPairFlags flags;
    PxPairFlags events;
    // Copies up to bufferSize points (contact-point pairs only); the count.
    uint32_t extractContacts(PxContactPairPoint* userBuffer, uint32_t bufferSize) const;

    const PxContactPairPoint* contactPoints = nullptr;
};

struct PxTriggerPairFlag
{
    enum Enum : uint8_t
    {
        eREMOVED_SHAPE_TRIGGER = 1 << 0,
        eREMOVED_SHAPE_OTHER = 1 << 1,
    };
};
typedef PxFlags<PxTriggerPairFlag::Enum, uint8_t> PxTriggerPairFlags;

struct PxTriggerPair
{
    PxShape* triggerShape = nullptr;
    PxRigidActor* triggerActor = nullptr;
    PxShape* otherShape = nullptr;
    PxRigidActor* otherActor = nullptr;
    PxPairFlag::Enum status = PxPairFlag::eNOTIFY_TOUCH_FOUND;
    PxTriggerPairFlags flags;
};

struct PxConstraintInfo
{
    PxConstraint* constraint = nullptr;
    void* externalReference = nullptr;
    uint32_t type = 0;
};

class PxSimulationEventCallback
{
public:
    virtual ~PxSimulationEventCallback() = default;
    virtual void onConstraintBreak(PxConstraintInfo* constraints, uint32_t count) = 0;
    virtual void onWake(PxActor** actors, uint32_t count) = 0;
    virtual void onSleep(PxActor** actors, uint32_t count) = 0;
    virtual void onContact(const PxContactPairHeader& pairHeader, const PxContactPair* pairs, uint32_t nbPairs) = 0;
    virtual void onTrigger(PxTriggerPair* pairs, uint32_t count) = 0;
};
