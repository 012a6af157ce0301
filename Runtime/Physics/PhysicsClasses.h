#pragma once
// The 3D physics area's class registrations (PhysicsManager, Rigidbody).

void RegisterPhysicsClasses();
