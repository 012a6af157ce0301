#pragma once
// The connection blocks of playable nodes and their process-wide pool.
//
// A block of size class c (0-4) is created with room for 4 << c inputs and
// as many outputs. Blocks are taken and given back through one lock-free
// free list per class, so building and growing graphs allocates nothing in
// steady state: when a class had to allocate (the grew flag), the per-frame
// refill (the director's frame time update) gives every class that has
// blocks but an empty free list as many new blocks as it ever created, so a
// starved class doubles once per frame instead of allocating per request.
//
// Threads: Take and Return from any thread (lock-free stacks, atomic
// counters); Refill and Purge on the main thread. Memory label "Director".

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Threads/AtomicNode.h"

class Playable;

struct PlayableInput
{
    float weight;
    Playable* node;
};

struct PlayableOutput
{
    Playable* node;
};

struct PlayableConnections
{
    AtomicNode link;  // the free-list link, used only while pooled
    dynamic_array<PlayableInput> inputs;
    dynamic_array<PlayableOutput> outputs;
    uint32_t sizeClass;

    explicit PlayableConnections(uint32_t sizeClass);
};

enum { kPlayableConnectionsSizeClassCount = 5 };

struct PlayableConnectionsPoolStats
{
    int32_t created;
    int32_t inUse;
    int32_t free;
};

namespace PlayableConnectionsPool
{
// A block of the class with no inputs and no outputs (new when the class's
// free list is empty; the grew flag is then set).
PlayableConnections* Take(uint32_t sizeClass);
void Return(PlayableConnections* block);
// Once per frame: doubles every starved class when the grew flag is set.
void Refill();
// Frees every pooled block (they no longer count as created); blocks in use
// stay theirs. Shut-down, and tests that start from an empty pool.
void Purge();

PlayableConnectionsPoolStats GetStats(uint32_t sizeClass);
bool GetGrewFlag();
}
