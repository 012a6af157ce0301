#pragma once
// The physics kit layer: our own small kit with the calls the engine's 3D
// physics makes, over Debian's Bullet. See each header for what it maps and
// how.

#include "Runtime/Platform/PhysX/PxActor.h"
#include "Runtime/Platform/PhysX/PxControllerManager.h"
#include "Runtime/Platform/PhysX/PxCooking.h"
#include "Runtime/Platform/PhysX/PxFoundation.h"
#include "Runtime/Platform/PhysX/PxGeometry.h"
#include "Runtime/Platform/PhysX/PxMaterial.h"
#include "Runtime/Platform/PhysX/PxMeshes.h"
#include "Runtime/Platform/PhysX/PxPhysics.h"
#include "Runtime/Platform/PhysX/PxQuery.h"
#include "Runtime/Platform/PhysX/PxScene.h"
#include "Runtime/Platform/PhysX/PxShape.h"
#include "Runtime/Platform/PhysX/PxSimulationEvent.h"
#include "Runtime/Platform/PhysX/PxTask.h"
#include "Runtime/Platform/PhysX/PxTypes.h"
#include "Runtime/Platform/PhysX/PxVehicle.h"
