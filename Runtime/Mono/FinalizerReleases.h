#pragma once
// Native records that managed finalisers give up. Finalisers run on the
// script runtime's finaliser thread, where records owned by the main thread
// (host keyboards, notifications, banners, culling groups, downloads) must
// not be touched: the binding clears the managed handle and hands the record
// here. On the main thread the release runs at once; from any other thread it
// is queued and run by the main thread's next delayed-call pass.
//
// Threads: ReleaseOnMainThread from any thread; RunReleasesQueuedByFinalizers
// on the main thread.

// Runs release(record) on the main thread, now when called there.
void ReleaseOnMainThread(void (*release)(void* record), void* record);

// Runs the queued releases in the order they were queued (the player's
// delayed-call pass calls it each frame).
void RunReleasesQueuedByFinalizers();
