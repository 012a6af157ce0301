#pragma once
// The animation area's classes, registered by the build's class list; the
// area's module is installed in the module list with them.

void RegisterAnimationClasses();
