#pragma once
// TempBufferPool: render targets that passes need for a frame or two
// (image effects, shadow and depth maps, grab passes). A request names size,
// depth and colour format, options, read/write mode and anti-aliasing; a
// released texture with exactly those properties is handed out again,
// otherwise a new one is made. Released textures wait on a free list,
// oldest first, stamped with the collection count of their release, and
// GarbageCollect destroys the ones idle for longer than it is told.
//
// Pool textures are hidden and never saved, and only the pool destroys
// them: ReleaseAll runs before the pool goes (engine clean-up).
//
// One pool per process, made at engine start-up. Main thread only.

#include <cstdint>

#include "Runtime/Allocator/FixedBlockPool.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/InstanceID.h"
#include "Runtime/Containers/DynamicArray.h"

class RenderTexture;

enum TempBufferOptions : uint32_t
{
    kTempBufferCubeMap = 0x1,         // dimension cube; equal power-of-two sides, given explicitly
    kTempBufferContentsNotKept = 0x2, // made lazily; a reused one has its contents discarded
    kTempBufferCreationFlag = 0x4,    // the render texture's creation-option byte; part of the match
};

enum TempBufferReadWrite : int32_t
{
    kTempBufferReadWriteDefault = 0, // sRGB when the active colour space is linear
    kTempBufferReadWriteLinear = 1,
    kTempBufferReadWriteSRGB = 2,
};

class TempBufferPool
{
public:
    TempBufferPool();
    // Gives the list entries back without destroying a texture: ReleaseAll
    // first.
    ~TempBufferPool();
    TempBufferPool(const TempBufferPool&) = delete;
    TempBufferPool& operator=(const TempBufferPool&) = delete;

    // Null for anti-aliasing other than 1, 2, 4, 8, a cube that is not an
    // explicit square power of two, or a size below 1 without a current
    // camera (such sizes take the camera's pixel size: 0 or more the whole
    // size, -n a 1/n share).
    RenderTexture* GetTempBuffer(int32_t width, int32_t height, int32_t depthFormat, int32_t colorFormat,
                                 uint32_t options, int32_t readWrite, int32_t antiAliasing);
    // Null is ignored; a texture the pool did not hand out is logged and
    // left alone.
    void ReleaseTempBuffer(RenderTexture* texture);
    // Counts one collection, then destroys the free textures released more
    // than maxAge collections ago (0: every free one).
    void GarbageCollect(int32_t maxAge);
    // Destroys every texture of the pool, taken or free.
    void ReleaseAll();

    int32_t GetFreeCount() const { return int32_t(m_FreeCount); }
    int32_t GetTakenCount() const { return int32_t(m_Taken.size()); }
    int32_t GetFrameCounter() const { return m_FrameCounter; }

private:
    // A free texture with the key of its properties taken at release, so
    // that requests skip other entries without resolving their textures.
    struct FreeEntry
    {
        FreeEntry* previous;
        FreeEntry* next;
        int32_t stamp;
        InstanceID texture;
        uint64_t key;
    };
    void Unlink(FreeEntry* entry);
    void AddTaken(InstanceID texture);
    void DestroyTexture(InstanceID texture);

    // The free entries' keys and the entries, in list order, so that a
    // request scans one contiguous array of keys, four at a time, instead of
    // chasing the list's links (each step of the walk waited on the load
    // before it).
    size_t FindFreeKey(uint64_t key, size_t from) const;
    void RemoveFreeSlot(size_t slot);

    // Circular, with the sentinel's next the oldest entry.
    FreeEntry m_Free;
    uint64_t m_FreeCount = 0;
    FixedBlockPool m_Entries;
    dynamic_array<uint64_t> m_FreeKeys;
    dynamic_array<FreeEntry*> m_FreeEntries;
    // Sorted instance IDs: a handful at a time, and no allocation per
    // request once it has grown.
    dynamic_array<InstanceID> m_Taken;
    int32_t m_CreatedCount = 0;
    int32_t m_FrameCounter = 0;
};

// The pool's depth format (0 none, 1 16-bit, 2 24-bit with stencil) for a
// depth buffer asked for in bits, as command buffers and grab passes ask:
// none for 0 or less, 16-bit up to 16, 24-bit above. Callers that hold bits
// convert here, never pass bits as a format.
int32_t TempBufferDepthFormatFromBits(int32_t depthBits);

// Null before CreateTempBufferPool and after DestroyTempBufferPool.
TempBufferPool* GetTempBufferPool();
void CreateTempBufferPool();
void DestroyTempBufferPool();
