#pragma once
// The part of engine start-up the data builder needs: memory, run-time
// initialisations, the class registry with every class of the build, the
// manager context, the animation module and the class passes; and the
// matching shutdown. Used by the builder program and its tests. Main thread.

void InitializeDataBuilderEngine();
void CleanupDataBuilderEngine();
