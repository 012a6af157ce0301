#pragma once
// What the scene and asynchronous-operation natives need of the player.
//
// A managed AsyncOperation holds one reference of its native operation; its
// finaliser runs on the script runtime's finaliser thread, where the native
// side only queues the operation. The main thread releases the queued ones
// at its next delayed-call pass (the player's loop calls this), where the
// operation's last release may run its clean-up.
void ReleaseAsyncOperationsFinalizedByScripts();
