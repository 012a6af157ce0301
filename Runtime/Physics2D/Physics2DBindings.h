#pragma once
// The managed 2D classes native code names (the collision and contact
// records the contact report makes, the hit record the ray queries return),
// looked up on first use and again after every reload of the assemblies.
// "Collision2D" missing is logged; the other two may be absent.
//
// Main thread.

#include "Runtime/Mono/ScriptingTypes.h"

struct Physics2DScriptingClasses
{
    ScriptingClass* collision2D;
    ScriptingClass* contactPoint2D;
    ScriptingClass* raycastHit2D;
    // Field offsets of Collision2D (-1 when a field is missing).
    int32_t collisionRigidbody;
    int32_t collisionCollider;
    int32_t collisionContacts;
    int32_t collisionRelativeVelocity;
    int32_t collisionEnabled;
};

const Physics2DScriptingClasses& GetPhysics2DScriptingClasses();
// Hooks the table into the assemblies' rebuild and clean-up (the module's
// creation does it once per process).
void RegisterPhysics2DScriptingClasses();
