#pragma once
// The 2D physics area's classes (Physics2DSettings, Rigidbody2D) and its
// module: the module's creation makes the Physics2DManager and publishes it
// as the 2D physics interface; the settings' class start-up makes the world.

void RegisterPhysics2DClasses();
