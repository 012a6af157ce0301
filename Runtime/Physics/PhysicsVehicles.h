#pragma once
// The vehicle support every scene carries: the vehicle list (up to 256), one
// wheel-query result per vehicle, the dirty list with its 256-bit set, the
// wheel count and the wheel raycast block (a header, then capacity raycast
// results and capacity hits, in one allocation under label Physics) with its
// batch query, and the tire-friction table. Nothing in this engine makes a
// vehicle, so the lists stay empty and UpdateVehicles stops after its
// bookkeeping.
//
// Main thread only.

#include <cstdint>

#include "Runtime/Platform/PhysX/PxQuery.h"

class PxScene;
class PxShape;
class PxVehicleWheels;

void CreateVehicleSupport(PxScene& scene);
void ReleaseVehicleSupport();
// The three lists' storage, at shutdown.
void FreeVehicleListStorage();

void AddDirtyVehicle(uint32_t index);
// Clears every wheel hit naming the shape.
void ClearWheelHitsOfCollider(const PxShape* shape);
void UpdateVehicles(float dt);

// The wheel rays' pre-filter: no hit on the wheel's own vehicle (the same
// non-zero stamp in the upper 16 bits of word 2), for a query without words
// 1 and 3, on a trigger collider, on layers or colliders that ignore each
// other, or when either word 2 carries 0x10; else block.
PxQueryHitType::Enum VehicleRaycastPreFilter(PxFilterData queryFilterData, PxFilterData objectFilterData,
                                             const void* constantBlock, uint32_t constantBlockSize,
                                             PxHitFlags& hitFlags);

// For tests.
uint32_t GetVehicleCount();
uint32_t GetWheelRaycastCapacity();
uint32_t GetDirtyVehicleCount();
bool HasVehicleBatchQuery();
bool HasTireFrictionTable();
