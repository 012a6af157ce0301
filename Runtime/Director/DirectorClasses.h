#pragma once
// The director area's classes: DirectorPlayer (class 320, abstract). The
// director manager itself is a run-time static (DirectorManager.h).

void RegisterDirectorClasses();
