#pragma once
// The process-wide physics kit state: foundation, physics, cooking, the one
// simulation scene with its two built-in materials (index 0 the default
// 1 / 1 / 0.01, index 1 frictionless 0 / 0 / 1 with friction disabled), the
// character-controller manager and the vehicle support of the scene.
//
// InitializePhysX is the manager class's start-up: the field rename, then
// the kit (foundation with the error level that drops codes 2 and 128,
// physics with tolerances length 1, mass 1000, speed 10, extensions,
// cooking, vehicle SDK), the first scene (flags 4) and its controller
// manager. A kit that cannot be made logs "Couldn't load physics" and leaves
// physics absent (GetPhysXPhysics null); the later steps are skipped.
// CleanupPhysX releases everything in reverse order.
//
// Main thread only.

class PxFoundation;
class PxPhysics;
class PxScene;
class PxCooking;
class PxMaterial;
class PxControllerManager;

PxPhysics* GetPhysXPhysics();
PxScene* GetPhysXScene();
PxCooking* GetPhysXCooking();
PxFoundation* GetPhysXFoundation();
// Whether the kit was made (the physics object exists).
bool IsPhysXLoaded();
PxMaterial* GetPhysXDefaultMaterial();
PxMaterial* GetPhysXFrictionlessMaterial();

void InitializePhysX();
void CleanupPhysX();

// The scene with gravity (0, -9.81, 0), flags 4 (20 with adaptiveForce),
// the engine's dispatcher and filter shader, both built-in materials
// (re-used when they exist) and the vehicle support.
void CreatePhysicsScene(bool adaptiveForce);
void ReleasePhysicsScene();

PxControllerManager* GetControllerManager();
void CreateControllerManager();
void ReleaseControllerManager();
// Releases the manager and makes one for the current scene, when one exists.
void RecreateControllerManager();
