#pragma once
// DataBufferGLES: the OpenGL ES device's buffer object (vertex, index,
// dynamic geometry and compute data), with its usage, size and the frames it
// was last allocated, written and used in. BufferManagerGLES recycles
// released buffers by size once the GPU can no longer be reading them (4
// frames after their last use) and destroys idle pooled ones, large ones
// sooner. Both reach GL through g_ApiGLES.
//
// Threads: the GL thread only; the manager is one process-wide instance
// without locks.

#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"

class BufferManagerGLES;

// Usages 0-10: 0-2 vertex data (static, dynamic, stream), 3 copy target,
// 4-6 index data (static, dynamic, stream), 7-10 compute and other data.
enum
{
    kDataBufferUsageCountGLES = 11,
};

class DataBufferGLES
{
public:
    uint32_t GetSize() const { return m_Size; }
    int32_t GetUsage() const { return m_Usage; }
    GLenum GetGLUsage() const { return m_GLUsage; }
    GLuint GetBuffer() const { return m_Buffer; }
    bool IsAllocated() const { return m_Allocated; }
    // The target index its uploads go to.
    BufferTargetGLES GetTarget() const { return m_Target; }

    // (Re)defines the storage with the data (null: undefined contents).
    void Allocate(uint32_t size, const void* data);
    // Re-allocates without data unless allocated with at least that size.
    void EnsureSize(uint32_t size);
    // A whole-buffer upload into an unallocated buffer allocates with the
    // data; any other upload allocates first when needed.
    void Upload(uint32_t offset, uint32_t size, const void* data);
    void* Map(uint32_t offset, uint32_t size, GLbitfield access);
    void Flush(uint32_t offset, uint32_t size);
    void Unmap();
    void CopyFrom(const DataBufferGLES& source, uint32_t sourceOffset, uint32_t destinationOffset, uint32_t size);
    // Zeroes the whole buffer (allocating it first when needed).
    void Clear();

    void MarkWritten();
    void MarkUsed();
    // Used by a frame the GPU may still be drawing.
    bool IsInFlight() const;
    uint32_t GetLastAllocationFrame() const { return m_LastAllocationFrame; }
    uint32_t GetLastWriteFrame() const { return m_LastWriteFrame; }
    uint32_t GetLastUseFrame() const { return m_LastUseFrame; }

    // Hands the buffer back to its manager; the caller must not use it again.
    void Release();

private:
    friend class BufferManagerGLES;
    template<class T>
    friend void DeleteWithLabel(T* ptr, int32_t label);
    // An invalid usage prints "ERROR: Invalid DataBufferGLES usage: %d" and
    // behaves as GL_DYNAMIC_DRAW.
    DataBufferGLES(BufferManagerGLES& manager, uint32_t size, int32_t usage, bool clear);
    ~DataBufferGLES();
    DataBufferGLES(const DataBufferGLES&) = delete;
    DataBufferGLES& operator=(const DataBufferGLES&) = delete;

    BufferManagerGLES& m_Manager;
    GLuint m_Buffer = 0;
    uint32_t m_Size;
    int32_t m_Usage;
    GLenum m_GLUsage;
    BufferTargetGLES m_Target;
    bool m_Allocated = false;
    bool m_ReadOnlyMapping = false;
    uint32_t m_LastAllocationFrame;
    uint32_t m_LastWriteFrame;
    uint32_t m_LastUseFrame;
};

class BufferManagerGLES
{
public:
    // The manager, created on first use.
    static BufferManagerGLES& Get();
    // Deletes every pending and pooled buffer and the manager.
    static void Destroy();

    // The smallest pooled buffer of the usage holding at least `size` bytes
    // and fewer than twice that (it keeps its larger size), else a new one.
    // With clear, its contents are zeroed.
    DataBufferGLES* Acquire(uint32_t size, int32_t usage, bool clear);
    // Once per frame: buffers idle for 4 frames reach their pools; every 10th
    // frame idle pooled buffers are deleted (small ones after 59 idle frames,
    // ones of 300000 bytes or more after 9).
    void AdvanceFrame();
    // Deletes every pending and pooled buffer, keeping the manager.
    void ReleaseAll();

    uint32_t GetFrame() const { return m_Frame; }
    size_t GetPendingCount() const { return m_Pending.size(); }
    size_t GetPooledCount() const;

private:
    friend class DataBufferGLES;
    template<class T>
    friend void DeleteWithLabel(T* ptr, int32_t label);
    BufferManagerGLES() = default;
    ~BufferManagerGLES();
    void Release(DataBufferGLES* buffer);
    void AddToPool(DataBufferGLES* buffer);
    static void DeleteBuffer(DataBufferGLES* buffer);

    typedef std::multimap<uint32_t, DataBufferGLES*, std::less<uint32_t>,
                          StlAllocator<std::pair<const uint32_t, DataBufferGLES*>, kMemGfxDevice>>
        Pool;
    uint32_t m_Frame = 0;
    std::vector<DataBufferGLES*, StlAllocator<DataBufferGLES*, kMemGfxDevice>> m_Pending;
    Pool m_Pools[kDataBufferUsageCountGLES];
};
