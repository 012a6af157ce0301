#pragma once
#include <cstddef>

// What the player asks of the text natives beyond their internal calls.

// Frees the native generators whose managed TextGenerator was finalised: the
// finaliser runs on the script runtime's own thread, where the generator
// (its arrays, the font it last used) must not be touched, so Dispose_cpp
// there only queues it. Main thread; the player's delayed-call pass calls it.
// Answers how many it freed.
size_t ReleaseTextGeneratorsFinalizedByScripts();
