#include "Runtime/GfxDevice/DynamicVBO.h"

#include <atomic>

namespace
{
std::atomic<uint32_t> s_SharedChunkCounter{0};
}

DynamicVBOChunkHandle DynamicVBO::AllocateChunkHandle()
{
    DynamicVBOChunkHandle handle;
    if (m_ChunksPerFrame)
        handle.chunkNumber = m_ChunkCounter++;
    else
    {
        // The counter wraps; the value meaning "no chunk" is skipped.
        do
            handle.chunkNumber = s_SharedChunkCounter.fetch_add(1, std::memory_order_relaxed);
        while (handle.chunkNumber == DynamicVBOChunkHandle::kInvalidChunk);
    }
    handle.frameIndex = m_FrameIndex;
    return handle;
}
