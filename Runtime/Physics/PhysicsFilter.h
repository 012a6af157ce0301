#pragma once
// The scene's simulation filter shader and the pair rules it reads: the
// manager's layer matrix and the colliders' ignore lists. Shapes carry the
// layer and contact-report bits in word 0, their collider's address in words
// 1 and 3, and in word 2 the collision-detection bits (4 continuous, 12
// continuous against dynamic shapes too), 2 for a body's shape or 1 for a
// static one, and 0x10 while the body detects no collisions.
//
// The shader runs on the job workers during a step; it only reads.

#include <cstdint>

#include "Runtime/Platform/PhysX/PxSimulationEvent.h"

PxFilterFlags PhysicsFilterShader(PxFilterObjectAttributes attributes0, PxFilterData filterData0,
                                  PxFilterObjectAttributes attributes1, PxFilterData filterData1,
                                  PxPairFlags& pairFlags, const void* constantBlock, uint32_t constantBlockSize);

// Whether the two colliders the filter data name ignore each other (false
// when either names none).
bool IsIgnoredColliderPair(const PxFilterData& filterData0, const PxFilterData& filterData1);
