#pragma once
// The director area's classes: DirectorPlayer (class 320, abstract),
// RuntimeAnimatorController (93, abstract) and AnimatorController (91). The
// director manager itself is a run-time static (DirectorManager.h).

void RegisterDirectorClasses();
