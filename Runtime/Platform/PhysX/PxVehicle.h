#pragma once
// What the engine's vehicle support keeps of vehicles: the SDK's start and
// stop, the vehicle and wheel-query records, and the tire-friction table.
// Nothing in this engine makes a vehicle, so the layer runs no vehicle
// simulation; these are the records scene creation makes and clears.

#include <cstdint>

#include "Runtime/Platform/PhysX/PxTypes.h"

class PxPhysics;
class PxMaterial;
class PxShape;
class PxRigidActor;
class PxRigidDynamic;

bool PxInitVehicleSDK(PxPhysics& physics);
void PxCloseVehicleSDK();

// A vehicle: its actor and, per wheel, the query filter data of the wheel's
// suspension ray.
class PxVehicleWheels
{
public:
    PxRigidDynamic* getRigidDynamicActor() const { return mActor; }
    uint32_t getNbWheels() const { return mNbWheels; }
    PxFilterData getSceneQueryFilterData(uint32_t wheel) const { return mWheelQueryFilterData[wheel]; }
    void setSceneQueryFilterData(uint32_t wheel, const PxFilterData& data) { mWheelQueryFilterData[wheel] = data; }
    // Frees the record (its actor is the caller's).
    void release();

protected:
    PxRigidDynamic* mActor = nullptr;
    uint32_t mNbWheels = 0;
    PxFilterData* mWheelQueryFilterData = nullptr;
};

// The last suspension hit of one wheel.
struct PxWheelQueryResult
{
    PxShape* tireContactShape = nullptr;
    PxRigidActor* tireContactActor = nullptr;
    bool isInAir = true;
};

struct PxVehicleWheelQueryResult
{
    PxWheelQueryResult* wheelQueryResults = nullptr;
    uint32_t nbWheelQueryResults = 0;
};

struct PxVehicleDrivableSurfaceType
{
    uint32_t mType = 0;
};

class PxVehicleDrivableSurfaceToTireFrictionPairs
{
public:
    // Room for the given numbers of tire and surface types; null for none.
    static PxVehicleDrivableSurfaceToTireFrictionPairs* allocate(uint32_t maxNbTireTypes,
                                                                 uint32_t maxNbSurfaceTypes);
    // Every pair's friction starts at 1.
    void setup(uint32_t nbTireTypes, uint32_t nbSurfaceTypes, const PxMaterial** drivableSurfaceMaterials,
               const PxVehicleDrivableSurfaceType* drivableSurfaceTypes);
    uint32_t getNbTireTypes() const { return mNbTireTypes; }
    uint32_t getNbSurfaceTypes() const { return mNbSurfaceTypes; }
    float getTypePairFriction(uint32_t surfaceType, uint32_t tireType) const;
    void release();

private:
    PxVehicleDrivableSurfaceToTireFrictionPairs() = default;
    uint32_t mMaxNbTireTypes = 0;
    uint32_t mMaxNbSurfaceTypes = 0;
    uint32_t mNbTireTypes = 0;
    uint32_t mNbSurfaceTypes = 0;
    float* mPairs = nullptr;
    const PxMaterial** mMaterials = nullptr;
    PxVehicleDrivableSurfaceType* mSurfaceTypes = nullptr;
};
