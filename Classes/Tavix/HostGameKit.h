#pragma once
// The host's side of the game-services kit (Runtime/Platform/GameKit): its
// views (the sign-in view, the Game Center view) are shown over the game's
// root view controller as an overlay that takes the touches, until an input
// line "gamecenter done" dismisses them; the kit's completions run on the
// main thread in the next frame, where the textures of photos are made.
//
// Main thread only.

void InstallHostGameKit();
// The kit's view the host shows (none: false).
bool HostGameKitViewShown();
