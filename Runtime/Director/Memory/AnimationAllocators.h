#pragma once
// The allocators every run-time animation record comes from (beside the
// chained allocator of the constant blobs, Runtime/Animation/
// ChainedAllocator.h):
// - KinovarAllocator: the engine's memory under one label ("Animation" for
//   the nodes, "TempAlloc" for evaluation scratch, the owner's for the
//   Animator); Deallocate gives a block back under the same label.
// - InPlaceAllocator: bump allocation inside one block given to it; a request
//   that would end past the block's end answers null and changes nothing;
//   Deallocate does nothing.
// Neither locks: one thread uses an allocator at a time.

#include <cstddef>
#include <cstdint>

#include "Runtime/Animation/ChainedAllocator.h"

namespace kinovar
{
namespace memory
{
class KinovarAllocator final : public Allocator
{
public:
    // Label "Animation" blocks of up to kLargestPooledBlock bytes (aligned to
    // at most 16) come from a process-wide pool and go back to it, so the
    // playable nodes a transition start makes and the one it ends frees
    // cost the heap nothing once the pool holds them. Any thread.
    explicit KinovarAllocator(int32_t memoryLabel) : m_Label(memoryLabel) {}
    void* Allocate(size_t size, size_t alignment) override;
    void Deallocate(void* pointer) override;
    int32_t GetMemoryLabel() const { return m_Label; }

private:
    int32_t m_Label;
};

enum : size_t { kLargestPooledBlock = 4096 };
// Frees every pooled "Animation" block (blocks in use stay their owners');
// shut-down, and tests that count the label's blocks.
void PurgePooledBlocks();
// Blocks ever made for the pool and not purged, and those now in the pool.
int32_t GetPooledBlocksCreated();
int32_t GetPooledBlocksFree();

class InPlaceAllocator final : public Allocator
{
public:
    InPlaceAllocator(void* block, size_t size) : m_Current(static_cast<uint8_t*>(block)), m_Start(m_Current), m_Size(size) {}
    void* Allocate(size_t size, size_t alignment) override;
    void Deallocate(void*) override {}
    // Bytes used from the block's start.
    size_t GetUsed() const { return size_t(m_Current - m_Start); }

private:
    uint8_t* m_Current;
    uint8_t* m_Start;
    size_t m_Size;
};
}
}
